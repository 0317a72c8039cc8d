#pragma once

// What the benchmarks of the wizard window share: a probe of how long the window
// did not answer, waits on its signals and the event loop, private folders for
// its profile and user data, and the window opened on the folder page of a
// database.

#include "platform/msgbox/headless_message_box.h"
#include "platform/screen/offscreen_settings.h"
#include "wizard/folder_page.h"
#include "wizard/main_frame.h"
#include "wizard/main_view.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <memory>

namespace bench {

// The longest gap between two ticks of a 1 ms timer on the thread that starts it,
// and the most processor time that thread used within one gap: on a busy machine
// a gap may be mostly the wait for a processor.
class StallProbe
{
public:
    StallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longestNs = std::max(m_longestNs, m_sinceTick.nsecsElapsed());
            m_sinceTick.restart();
            const qint64 cpu = ThreadCpuNs();
            m_busiestNs = std::max(m_busiestNs, cpu - m_cpuAtTick);
            m_cpuAtTick = cpu;
        });
        m_sinceTick.start();
        m_cpuAtTick = ThreadCpuNs();
        m_timer.start();
    }
    double LongestMs() const { return m_longestNs / 1e6; }
    double BusiestMs() const { return m_busiestNs / 1e6; }

private:
    static qint64 ThreadCpuNs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longestNs = 0;
    qint64 m_cpuAtTick = 0;
    qint64 m_busiestNs = 0;
};

inline constexpr int kWaitMs = 30 * 60 * 1000;

// Runs the event loop until the signal comes; false after the time-out.
template <typename Sender, typename Signal>
bool WaitFor(Sender *sender, Signal signal, int timeoutMs = kWaitMs)
{
    QEventLoop loop;
    bool came = false;
    const QMetaObject::Connection connection = QObject::connect(sender, signal, &loop, [&] {
        came = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    return came;
}

// Lets the event loop run for a while (paints, deferred layouts).
inline void Settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The profile, user and temporary folders of the wizard, below the folder given.
inline void UsePrivateFolders(const QString &root)
{
    for (const char *name : {"home", "config", "data", "tmp"})
        QDir().mkpath(root + u'/' + QLatin1String(name));
    const auto set = [&](const char *variable, const char *name) {
        qputenv(variable, QFile::encodeName(root + u'/' + QLatin1String(name)));
    };
    set("FERRYMAIL_HOME", "home");
    set("XDG_CONFIG_HOME", "config");
    set("XDG_DATA_HOME", "data");
    set("TMPDIR", "tmp");
    qunsetenv("XDG_RUNTIME_DIR");
}

// Before the application is made: the wizard's folders below root and, unless
// QT_QPA_PLATFORM names a platform, the offscreen one.
inline void PrepareWizardProcess(const QString &root)
{
    UsePrivateFolders(root);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ferry::leaveDesktopSettingsOffscreen();
}

// The wizard window, 1200 x 760 with headless message boxes, moved on to the
// folder page of the database once the page has listed its folders. Null, with
// what failed in *failure, when the window cannot be made or the folders are not
// listed.
inline C2FenraFolderTreeView *OpenFolderPage(CMainFrame &frame, const QString &database, const char **failure)
{
    ferry::MessageBoxService::setInstance(std::make_shared<ferry::HeadlessMessageBoxService>());
    if (!frame.OnCreate()) {
        *failure = "the wizard window cannot be created";
        return nullptr;
    }
    frame.resize(1200, 760);
    frame.show();
    C2FenraFolderTreeView *page = frame.MainView()->FolderPage();
    frame.SetSourceMode(1);
    frame.SetSourcePath(database);
    frame.SetSourceServer(QString());
    frame.GoToNextPage(0);
    if (page->IsBusy() && !WaitFor(page, &C2FenraFolderTreeView::listingFinished)) {
        *failure = "the folders were not listed";
        return nullptr;
    }
    return page;
}

} // namespace bench
