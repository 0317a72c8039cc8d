// Draws the screenshots of docs/images offscreen: the three wizard pages, with
// two small sample databases listed, previewed and saved into PST files by the
// test engine. Works in a private sandbox folder, so the user's own data is
// never touched.
//
//   wizard_screenshots <output folder>

#include "engine_recording.h"
#include "platform/msgbox/scripted_message_box.h"
#include "platform/notes/database_builder.h"
#include "wizard/controls/mail_item_list.h"
#include "wizard/folder_page.h"
#include "wizard/main_frame.h"
#include "wizard/main_view.h"
#include "wizard/modal_runner.h"
#include "wizard/saving_page.h"
#include "wizard/source_page.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>

namespace {

// Builds a database at path with one view folder for each pair, in the given order. Each folder
// holds one mail per subject, and every mail has the same From and SendTo. Each document is added
// before the folder that lists it, and finish() runs only after all folders are added.
void WriteDatabase(const QString &path, const QList<QPair<QString, QStringList>> &folders)
{
    notesrt::DatabaseBuilder builder(path);
    for (const auto &[name, subjects] : folders) {
        QList<notesrt::EntrySpec> entries;
        for (const QString &subject : subjects) {
            notesrt::DocumentSpec mail;
            mail.items = {notesrt::ItemSpec::text(QStringLiteral("Subject"), subject),
                          notesrt::ItemSpec::text(QStringLiteral("From"), QStringLiteral("CN=Ann Lee/O=Acme")),
                          notesrt::ItemSpec::text(QStringLiteral("SendTo"), QStringLiteral("bob@example.com"))};
            entries << notesrt::EntrySpec::document(builder.addDocument(mail));
        }
        builder.addViewFolder(name, true, entries);
    }
    builder.finish();
}

bool Save(QWidget &window, const QString &path)
{
    // The wait is needed because grab() copies what is already painted.
    QTest::qWait(100);  // lets the last changes paint before the picture is taken
    // A false result makes main end with exit code 1 at the next step, so a missing picture is
    // never passed over silently.
    if (window.grab().save(path))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // Exactly one argument is expected. A usage error returns 2, which keeps it apart from the
    // code 1 used for every other failure.
    if (argc != 2) {
        std::fprintf(stderr, "usage: wizard_screenshots <output folder>\n");
        return 2;
    }
    // The sandbox folder and everything written into it are removed when this object goes out of
    // scope at the end of main.
    QTemporaryDir sandbox;
    if (!sandbox.isValid())
        return 1;
    // Each variable points to its own subfolder named after it, for example
    // <sandbox>/XDG_CONFIG_HOME. This way settings and data written during the run land in the
    // sandbox.
    for (const char *variable : {"FERRYMAIL_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        qputenv(variable, QFile::encodeName(sandbox.path() + u'/' + QLatin1String(variable)));
    // An offscreen screen large enough for the window.
    QFile screen(sandbox.path() + QStringLiteral("/screen.json"));
    // The screen file and QT_QPA_PLATFORM must both exist before QApplication is constructed,
    // because the platform plugin is loaded then.
    if (!screen.open(QIODevice::WriteOnly))
        return 1;
    // 1280 by 820 leaves room around the 1200 by 760 window set up further down.
    screen.write(R"({ "screens": [ { "name": "Screen", "x": 0, "y": 0, "width": 1280, "height": 820,
                     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] })");
    screen.close();
    qputenv("QT_QPA_PLATFORM", QFile::encodeName(QStringLiteral("offscreen:configfile=") + screen.fileName()));
    QApplication application(argc, argv);
    // A relative output folder is resolved against the current directory. The trailing slash lets
    // picture names be appended directly.
    const QString output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + u'/';

    // This is set before the frame exists, so any box raised while the pages are driven goes to
    // the scripted service.
    ferry::MessageBoxService::setInstance(std::make_shared<ferry::ScriptedMessageBoxService>());
    // Every dialog handed to the script is accepted at once and reported as Accepted, so no modal
    // dialog waits for input.
    ferry::wizard::SetDialogScript([](QDialog &dialog) {
        dialog.accept();
        return int(QDialog::Accepted);
    });
    const QString data = sandbox.path() + QStringLiteral("/Mail/");
    QDir().mkpath(data);
    // jdoe.nsf gets three folders holding 3, 2 and 1 mails. archive2019.nsf gets one folder
    // holding 2 mails.
    WriteDatabase(data + "jdoe.nsf", {{"($Inbox)", {"Quarterly figures", "Lunch on Friday?", "Re: Project plan"}},
                                      {"Projects", {"Kick-off notes", "Budget 2020"}},
                                      {"($Sent)", {"Holiday request"}}});
    WriteDatabase(data + "archive2019.nsf", {{"($Inbox)", {"Old report", "Minutes"}}});
    // Every file request is answered with both databases, so OnAddFiles below lists jdoe.nsf first
    // and archive2019.nsf second.
    ferry::wizard::SetFileScript([&](const ferry::wizard::FileRequest &) {
        return QStringList{data + "jdoe.nsf", data + "archive2019.nsf"};
    });

    CMainFrame frame;
    // The program folder is set before OnCreate, which may fail and end the run with 1.
    frame.SetProgramFolder(ferrytest::engine::testEngineFolder());
    if (!frame.OnCreate())
        return 1;
    frame.resize(1200, 760);
    frame.show();

    C1FenraWelcomeView &source = *frame.MainView()->SourcePage();
    source.OnAddFiles();
    // This adds a third row with a server name next to the two local files, so the picture shows
    // both kinds of source.
    source.OnServerFiles(QStringLiteral("CN=Mail01/O=Acme"), {QStringLiteral("mail\\asmith.nsf")});
    if (!Save(frame, output + "wizard-source-page.png"))
        return 1;

    C2FenraFolderTreeView &folders = *frame.MainView()->FolderPage();
    // The spy is created before OnPreview so that a listingFinished emitted during the preview is
    // still counted. The first wait covers listing the folders, the second covers the Inbox mails.
    // Neither return value is checked, so after 30 s the picture is taken anyway.
    QSignalSpy listed(&folders, &C2FenraFolderTreeView::listingFinished);
    // Row 0 is jdoe.nsf, the first file the script returned.
    source.SourceList()->setCurrentItem(source.SourceList()->topLevelItem(0));
    source.OnPreview();
    listed.wait(30000);
    folders.OnFolderClicked(QStringLiteral("($Inbox)\\"));
    listed.wait(30000);
    // Row 1 of the Inbox list is shown in the preview pane.
    folders.OnPreviewItem(folders.ItemList()->GetRowData(1), 1);
    if (!Save(frame, output + "wizard-folder-page.png"))
        return 1;

    // Steps back one page, then sets all saving choices on the frame before GoToNextPage(1) moves
    // forward.
    frame.GoToNextPage(-1);
    frame.SetSourceMode(2);
    frame.SetAdvancedMode(0);
    frame.SetTargetKind(1);
    frame.SetMappedSourceFiles({data + "jdoe.nsf", data + "archive2019.nsf"});
    // The three mapped lists go together by index. Entry 0 maps jdoe.nsf with an empty server to
    // JDOE.pst, and both targets are written into the sandbox Mail folder.
    frame.SetMappedFileServers({QString(), QString()});
    frame.SetMappedTargets({data + "JDOE.pst", data + "ARCHIVE2019.pst"});
    frame.SetFolderFilters(0, 0, 0, 0);
    frame.SetSaveMails(1);
    C3FenraSaveNsfToPst &saving = *frame.MainView()->SavingPage();
    // The spy must exist before GoToNextPage(1) starts the run, or a quick runFinished would be
    // missed.
    QSignalSpy finished(&saving, &C3FenraSaveNsfToPst::runFinished);
    frame.GoToNextPage(1);
    finished.wait(60000);
    // The exit code is 0 only if the last picture is written.
    return Save(frame, output + "wizard-saving-page.png") ? 0 : 1;
}
