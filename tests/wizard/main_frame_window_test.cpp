// The wizard's main window as a user meets it: start-up, closing, help, the
// shell opener and the About box.

#include "engine_recording.h"
#include "planted_fifo_watch.h"
#include "platform/folders/user_folders.h"
#include "platform/instance/single_instance_lock.h"
#include "platform/notes/fault_injection.h"
#include "platform/notes/lnstatus.h"
#include "platform/settings/profile_settings.h"
#include "wizard/about_dialog.h"
#include "wizard/ferrymail_app.h"
#include "wizard/help_window.h"
#include "wizard/main_frame.h"
#include "wizard/main_view.h"
#include "wizard/saving_page.h"
#include "wizard_test_util.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using wizardtest::AnsweringBoxes;
using wizardtest::RecordingOpener;

namespace {

// The program folder with help pages and Sample CSV.csv, taken from FERRY_BIN_FOLDER. File names
// are appended to it directly, so it must end in a separator.
const QString kBinFolder = QStringLiteral(FERRY_BIN_FOLDER);

class MainWindowTest : public ::testing::Test
{
protected:
    MainWindowTest()
    {
        // Both services are installed before any window is opened in a test.
        ferry::MessageBoxService::setInstance(boxes);
        ferry::wizard::ShellOpener::setInstance(opener);
    }
    ~MainWindowTest() override
    {
        // The window goes first, while the services it may call are still installed. Member order
        // alone would destroy it only after they were cleared.
        frame.reset();
        ferry::MessageBoxService::setInstance(nullptr);
        ferry::wizard::ShellOpener::setInstance(nullptr);
    }

    // A main window over the program folder, shown and active.
    void OpenFrame(const QString &programFolder)
    {
        // A second call destroys the previous window. The ASSERTs here return only from this
        // helper, so the calling test carries on after a failure.
        frame = std::make_unique<CMainFrame>();
        frame->SetProgramFolder(programFolder);
        ASSERT_TRUE(frame->OnCreate());
        frame->show();
        ASSERT_TRUE(wizardtest::Activate(frame.get()));
    }
    // A key pressed where the window has its focus.
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : frame.get();
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
    QAction *MenuAction(const QString &text) const
    {
        // Expects every menu-bar action to carry a menu. The text must match exactly, & included,
        // and nullptr comes back when nothing does.
        for (QAction *menu : frame->menuBar()->actions())
            for (QAction *action : menu->menu()->actions())
                if (action->text() == text)
                    return action;
        return nullptr;
    }

    std::shared_ptr<AnsweringBoxes> boxes = std::make_shared<AnsweringBoxes>();
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    wizardtest::DialogScript dialogs;
    std::unique_ptr<CMainFrame> frame;
};

} // namespace

TEST_F(MainWindowTest, StartUpRefusesASecondCopyAndAMissingNotesAndElseShowsTheWizard)
{
    {
        // Holding the instance lock within this block makes the next app see a running copy;
        // leaving the block releases the lock.
        ferry::SingleInstanceLock running(ferry::kFerrymailInstanceName);
        ASSERT_EQ(running.tryAcquire(), ferry::SingleInstanceLock::Result::Acquired);
        CFerrymailApp second;
        EXPECT_FALSE(second.InitInstance());
        EXPECT_EQ(second.MainFrame(), nullptr);
        EXPECT_EQ(boxes->Texts(), QStringList{"Another Instance of Ferrymail is running"});
    }
    boxes->Clear();
    {
        // The fault is cleared right after InitInstance, so it affects only this start and not the
        // later apps.
        notesrt::faults::inject(QStringLiteral("LNNotesSession::Init"), LNERR_NOT_INITIALIZED);
        CFerrymailApp app;
        const bool started = app.InitInstance();
        notesrt::faults::clear();
        EXPECT_FALSE(started);
        EXPECT_EQ(app.MainFrame(), nullptr);
        EXPECT_EQ(boxes->Texts(), QStringList{"Unable to locate Lotus notes, please install lotusnotes on this computer"});
    }
    boxes->Clear();
    CFerrymailApp app;
    ASSERT_TRUE(app.InitInstance());
    CMainFrame *window = app.MainFrame();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(window->windowTitle(), "Ferrymail");
    EXPECT_EQ(window->MainView()->currentIndex(), 0);
    // The wizard opens at step 1, on the first page of the view.
    EXPECT_EQ(window->m_nWizardStep, 1);
    EXPECT_TRUE(boxes->Texts().isEmpty());
    // While it runs, the copy holds the instance.
    CFerrymailApp third;
    // Refused because app, still alive, holds the instance lock.
    EXPECT_FALSE(third.InitInstance());
}

// Another process of the user may put a FIFO under the name of the wizard's
// profile, which its frame reads as it is created: the wizard starts all the
// same, with its defaults, and tells once which file it cannot read and why.
TEST_F(MainWindowTest, StartUpGoesOnWithTheDefaultsWhenTheProfileIsAFifo)
{
    const QString profile = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Local AppWizard-Generated Applications/Ferrymail.ini");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(profile).path()));
    // mkfifo fails when the path already exists, so any earlier profile is removed first.
    QFile::remove(profile);
    ASSERT_EQ(::mkfifo(QFile::encodeName(profile).constData(), 0600), 0);
    {
        CFerrymailApp app;
        bool started = false;
        // Opening a FIFO for reading blocks until a writer appears. InitInstance is therefore run
        // under runsWithin with a sixty-second limit, which is also given the profile path.
        EXPECT_TRUE(ferrytest::runsWithin(std::chrono::seconds(60), {profile}, [&] { started = app.InitInstance(); }));
        EXPECT_TRUE(started);
        ASSERT_NE(app.MainFrame(), nullptr);
        EXPECT_TRUE(app.MainFrame()->isVisible());
        EXPECT_EQ(boxes->Texts(), QStringList{QStringLiteral("The program's settings cannot be read: \"%1\" is a FIFO, "
                                                             "not a regular file. The program goes on with its default "
                                                             "settings.")
                                                  .arg(profile)});
    }
    // Removes the FIFO so later tests find no such file at the profile path.
    QFile::remove(profile);
}

TEST_F(MainWindowTest, ClosingAsksFirstAndIsRefusedWhileARunGoesOn)
{
    OpenFrame(kBinFolder);
    const QString work = ferry::workFolder().path;
    // The closing case comes last, because a later key press would reach a hidden window.
    const struct {
        const char *name;
        bool running;
        ferry::MessageAnswer answer;
        QStringList texts;
        bool closed;
    } cases[] = {
        {"run in progress", true, ferry::MessageAnswer::Yes,
         {"Please stop the current saving process and then exit."}, false},
        {"user says no", false, ferry::MessageAnswer::No, {"Are you sure , you want to close the application?"}, false},
        {"user says yes", false, ferry::MessageAnswer::Yes, {"Are you sure , you want to close the application?"}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boxes->Clear();
        boxes->answer = [&](const ferry::MessageBoxRequest &) { return c.answer; };
        // With m_bWaitShown at 1, the frame asks for the run to be stopped and stays open whatever
        // the answer.
        frame->m_bWaitShown = c.running ? 1 : 0;
        // In every case the X key starts the close request.
        Press(Qt::Key_X);
        EXPECT_EQ(boxes->Texts(), c.texts);
        EXPECT_EQ(frame->isVisible(), !c.closed);
    }
    // The work folder went with the window, and the window's layout was kept.
    EXPECT_FALSE(QFileInfo::exists(work));
    // The layout is stored as the State binary under CommandBars in the profile.
    EXPECT_FALSE(ferry::GetProfileBinary(QStringLiteral("CommandBars"), QStringLiteral("State")).isEmpty());
}

TEST_F(MainWindowTest, HelpOpensAtTheTopicOrSaysThePagesAreMissing)
{
    // A program folder without help pages.
    OpenFrame(wizardtest::FreshFolder(QStringLiteral("no-help")));
    // The key press and the topic call each show the message, whose two texts differ only by a
    // trailing space; no help window is made.
    Press(Qt::Key_H);
    frame->OnHelpTopic(100);
    EXPECT_EQ(boxes->Texts(), (QStringList{"Ferrymail.chm file not exist, please reinstall software",
                                           "Ferrymail.chm file not exist, please reinstall software "}));
    EXPECT_EQ(frame->HelpWindow(), nullptr);

    boxes->Clear();
    // Reopening replaces the window made over the folder without help pages.
    OpenFrame(kBinFolder);
    // Map ids 100 and 105 open their own pages, while 7 is expected to open index.html.
    const struct {
        int mapId;
        const char *page;
    } topics[] = {{100, "advanced-mode.html"}, {105, "exchange-manual.html"}, {7, "index.html"}};
    for (const auto &topic : topics) {
        frame->OnHelpTopic(topic.mapId);
        ASSERT_NE(frame->HelpWindow(), nullptr);
        EXPECT_TRUE(frame->HelpWindow()->isVisible());
        EXPECT_EQ(frame->HelpWindow()->CurrentPage(), topic.page) << topic.mapId;
    }
    // The help window has just been shown, so the frame is made active again for Alt+H to reach
    // it.
    ASSERT_TRUE(wizardtest::Activate(frame.get()));
    Press(Qt::Key_H, Qt::AltModifier);
    EXPECT_EQ(frame->HelpWindow()->CurrentPage(), "index.html");
    EXPECT_TRUE(boxes->Texts().isEmpty());
}

TEST_F(MainWindowTest, TheShellOpensOnlyWhatTheProgramMeansToOpen)
{
    OpenFrame(kBinFolder);
    const QString logs = ferry::logFolder().path;
    // A file inside the log folder: the only OpenEngineLog case expected to open.
    const QString log = logs + QStringLiteral("ARCHIVE_01.txt");
    QFile(log).open(QIODevice::WriteOnly);
    const QString outside = wizardtest::FreshFolder(QStringLiteral("outside")) + QStringLiteral("secret.txt");
    QFile(outside).open(QIODevice::WriteOnly);
    // QFile::link does not replace an existing file, so any old link is removed first.
    QFile::remove(logs + QStringLiteral("link.txt"));
    // link.txt lies inside the log folder but points at the file outside it.
    QFile::link(outside, logs + QStringLiteral("link.txt"));
    auto &shell = *ferry::wizard::ShellOpener::instance();
    const struct {
        const char *name;
        std::function<bool()> open;
        QString opened;  // "" when refused
    } cases[] = {
        {"engine log", [&] { return shell.OpenEngineLog(log); }, log},
        {"no log yet", [&] { return shell.OpenEngineLog(QString()); }, ""},
        {"file outside the log folder", [&] { return shell.OpenEngineLog(outside); }, ""},
        {"climbing out of the log folder", [&] { return shell.OpenEngineLog(logs + "../outside/secret.txt"); }, ""},
        {"link out of the log folder", [&] { return shell.OpenEngineLog(logs + "link.txt"); }, ""},
        {"the log folder itself", [&] { return shell.OpenEngineLog(logs); }, ""},
        {"sample CSV", [&] { return shell.OpenSampleCsv(kBinFolder); }, kBinFolder + "Sample CSV.csv"},
        {"sample CSV missing", [&] { return shell.OpenSampleCsv(logs); }, ""},
        {"existing folder", [&] { return shell.OpenFolder(logs); }, logs},
        {"missing folder", [&] { return shell.OpenFolder(logs + "none"); }, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        opener->opened.clear();
        boxes->Clear();
        // Each refused case opens nothing and shows exactly one box; each accepted case opens one
        // file and shows no box.
        EXPECT_EQ(c.open(), !c.opened.isEmpty());
        if (c.opened.isEmpty()) {
            EXPECT_TRUE(opener->opened.isEmpty());
            EXPECT_EQ(boxes->Texts().size(), 1);
        } else {
            ASSERT_EQ(opener->opened.size(), 1);
            // Compared by canonical path, so a different spelling of the same file still matches.
            EXPECT_EQ(QFileInfo(opener->opened[0].toLocalFile()).canonicalFilePath(), QFileInfo(c.opened).canonicalFilePath());
            EXPECT_TRUE(boxes->Texts().isEmpty());
        }
    }
    // A desktop that cannot open the file is told.
    opener->answer = false;
    boxes->Clear();
    // When the opener answers false, OpenEngineLog returns false and names the file in its
    // message.
    EXPECT_FALSE(shell.OpenEngineLog(log));
    EXPECT_EQ(boxes->Texts(), QStringList{log + " could not be opened."});
}

TEST_F(MainWindowTest, TheEngineNamesItsLogAndTheSavingPageOpensIt)
{
    OpenFrame(kBinFolder);
    const QString log = ferry::logFolder().path + QStringLiteral("NAMES_02.txt");
    QFile(log).open(QIODevice::WriteOnly);
    // The reply is 600 zero bytes. The path's UTF-16 units are copied to the start, so the zeros
    // after them end it; the path must stay under 300 units to leave one.
    QByteArray reply(600, '\0');
    const QString path = log;
    memcpy(reply.data(), path.utf16(), size_t(path.size()) * 2);
    // Both replies return 1, and the log path afterwards is the one copied in.
    EXPECT_EQ(frame->OnCopyData(1131, reply), 1);
    EXPECT_EQ(frame->OnCopyData(1129, QByteArray()), 1);
    EXPECT_EQ(frame->GetEngineLogPath(), log);
    frame->MainView()->SavingPage()->OnViewLogs();
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_EQ(opener->opened[0].toLocalFile(), log);

    // A path without its terminator is read within its slot only.
    QByteArray unterminated;
    // 300 pairs of A and a zero byte make 600 bytes: 300 UTF-16 units, each read as A, with no
    // zero unit among them.
    for (int i = 0; i < 300; ++i)
        unterminated.append("A\0", 2);
    EXPECT_EQ(frame->OnCopyData(1131, unterminated), 1);
    // The whole 600-byte slot, 300 units of A, becomes the path.
    EXPECT_EQ(frame->GetEngineLogPath(), QString(300, u'A'));
    frame->MainView()->SavingPage()->OnViewLogs();
    // OnViewLogs opens nothing for this path, so the count stays at the earlier single open.
    EXPECT_EQ(opener->opened.size(), 1);
}

TEST_F(MainWindowTest, MenuCommandsOpenTheAboutBoxAndTheHomePage)
{
    OpenFrame(kBinFolder);
    QString version;
    // The scripted handler reads the version label and accepts the box when it opens.
    dialogs.Expect<CAboutDlg>([&](CAboutDlg &about) {
        version = about.VersionLabel()->text();
        return int(QDialog::Accepted);
    });
    MenuAction(QStringLiteral("&About Ferrymail"))->trigger();
    EXPECT_EQ(version, "Version 20.8");
    EXPECT_EQ(dialogs.titles, QStringList{"About Ferrymail"});
    MenuAction(QStringLiteral("Software home page"))->trigger();
    // The home-page item opens just ProductLinkUrl(HomePage) through the opener.
    EXPECT_EQ(opener->opened, QList<QUrl>{ferry::wizard::ProductLinkUrl(ferry::wizard::ProductLink::HomePage)});
    // Advance Settings belongs to the first page only.
    EXPECT_TRUE(frame->IsOnFirstPage());
    frame->GoToNextPage(0);
    EXPECT_FALSE(frame->IsOnFirstPage());
    EXPECT_FALSE(frame->AdvanceSettingsAction()->isEnabled());
}
