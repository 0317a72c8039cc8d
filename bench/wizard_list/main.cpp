// Benchmark of the folder page's item list: the real wizard window, offscreen, on a
// database. The page lists the file's folders; then, timed, it lists the folder's
// documents, previews the first row and sorts by the date (twice), size, subject
// and sender columns by clicks on the header. A timer of 1 ms on the user-interface
// thread measures the longest time the window did not answer meanwhile.
//   wizard_list [FILE [FOLDER]]
// Prints "listing N s", "longest stall N ms" and "peak memory N MiB" (goals at
// 200,000 rows: no stall over 100 ms, under 200 MiB), with the rows, the preview,
// each sort and the most processor time the window's thread used within one stall
// (a stall much longer than that was a wait for a processor). FOLDER is a Notes folder or view name (default "($All)"). FILE is
// generated with nsfgen when it does not exist: 200,000 mails besides the sample set
// of every kind, every fifth with an attachment (default "wizard_list-200000.nsf").
// The wizard's profile and user folders go to a temporary folder of their own.

#include "common/bench_figures.h"
#include "platform/msgbox/headless_message_box.h"
#include "wizard/controls/mail_item_list.h"
#include "wizard/folder_page.h"
#include "wizard/main_frame.h"
#include "wizard/main_view.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QHeaderView>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr int kDocuments = 200000;
constexpr int kWaitMs = 30 * 60 * 1000;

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
void Settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool Generate(const QString &path)
{
    std::printf("generating %s (%d documents) ...\n", qPrintable(path), kDocuments);
    return QProcess::execute(QStringLiteral(FERRY_NSFGEN),
                             {QStringLiteral("mailbox"), path, QStringLiteral("--documents"), QString::number(kDocuments),
                              QStringLiteral("--attachment-bytes"), QStringLiteral("1000"),
                              QStringLiteral("--attachment-every"), QStringLiteral("5")})
        == 0;
}

// The profile, user and temporary folders of the wizard, below the folder given.
void UsePrivateFolders(const QString &root)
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

int Fail(const char *what)
{
    std::fprintf(stderr, "wizard_list: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("wizard_list-%1.nsf").arg(kDocuments);
    QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("($All)");
    if (!folder.endsWith(u'\\'))
        folder += u'\\';
    if (!QFileInfo::exists(file) && !Generate(file))
        return Fail("nsfgen failed");
    const QString database = QFileInfo(file).absoluteFilePath();

    QTemporaryDir privateFolders;
    if (!privateFolders.isValid())
        return Fail("no temporary folder");
    UsePrivateFolders(privateFolders.path());
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ferry::MessageBoxService::setInstance(std::make_shared<ferry::HeadlessMessageBoxService>());

    CMainFrame frame;
    if (!frame.OnCreate())
        return Fail("the wizard window cannot be created");
    frame.resize(1200, 760);
    frame.show();
    C2FenraFolderTreeView &page = *frame.MainView()->FolderPage();
    frame.SetSourceMode(1);
    frame.SetSourcePath(database);
    frame.SetSourceServer(QString());
    frame.GoToNextPage(0);
    if (page.IsBusy() && !WaitFor(&page, &C2FenraFolderTreeView::listingFinished))
        return Fail("the folders were not listed");
    Settle(200);

    const StallProbe probe;
    CMailItemList &list = *page.ItemList();
    QTableView *grid = list.Grid();
    QElapsedTimer timer;
    timer.start();
    page.OnFolderClicked(folder);
    if (page.IsBusy() && !WaitFor(&page, &C2FenraFolderTreeView::listingFinished))
        return Fail("the documents were not listed");
    const double listingSeconds = timer.nsecsElapsed() / 1e9;
    const int rows = list.GetDataRowCount();
    std::printf("rows %d in %s\n", rows, qPrintable(folder));
    std::printf("longest stall while listing %.0f ms (processor time within a stall at most %.0f ms)\n",
                probe.LongestMs(), probe.BusiestMs());
    if (rows == 0)
        return Fail("the folder holds no documents");
    Settle(200);

    timer.restart();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
    std::printf("preview %.3f s\n", timer.nsecsElapsed() / 1e9);
    Settle(200);

    QHeaderView *columns = grid->horizontalHeader();
    for (const int column : {CMailItemList::ColumnDate, CMailItemList::ColumnDate, CMailItemList::ColumnSize,
                             CMailItemList::ColumnSubject, CMailItemList::ColumnFrom}) {
        // The rows are in their new order when the model says that its layout or
        // its data changed, during the click or after it.
        QEventLoop loop;
        bool sorted = false;
        const auto done = [&] {
            sorted = true;
            loop.quit();
        };
        const QMetaObject::Connection connections[] = {
            QObject::connect(grid->model(), &QAbstractItemModel::layoutChanged, &loop, done),
            QObject::connect(grid->model(), &QAbstractItemModel::dataChanged, &loop, done)};
        timer.restart();
        QTest::mouseClick(columns->viewport(), Qt::LeftButton, {},
                          QPoint(columns->sectionViewportPosition(column) + columns->sectionSize(column) / 2,
                                 columns->height() / 2));
        if (!sorted) {
            QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
        for (const QMetaObject::Connection &connection : connections)
            QObject::disconnect(connection);
        if (!sorted)
            return Fail("a sort did not end");
        std::printf("sort by %s %.3f s\n", qPrintable(list.GetCellText(0, column)), timer.nsecsElapsed() / 1e9);
        Settle(100);
    }

    std::printf("listing %.2f s\n", listingSeconds);
    std::printf("longest stall %.0f ms\n", probe.LongestMs());
    std::printf("processor time within a stall at most %.0f ms\n", probe.BusiestMs());
    std::printf("peak memory %.0f MiB\n", bench::peakMemoryMiB());
    return 0;
}
