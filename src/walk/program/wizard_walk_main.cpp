// wizard_walk: walks through the wizard's windows offscreen on the site that
// FERRYMAIL_SITE names (the bundled site when it is not set), as a person
// clicks through them: the site's local sample mailbox and the Domino server's
// databases into PST files, then the same files into the users' Exchange
// mailboxes with the demonstration administrator's logon. Prints how each walk
// ended; exit code 0 when every file of every walk was saved whole.
//
//   wizard_walk --pst-folder FOLDER [--screenshots FOLDER]

#include "platform/folders/program_folder.h"
#include "platform/outlook/directory.h"
#include "platform/screen/offscreen_settings.h"
#include "walk/wizard_walk.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

void Print(const QString &text)
{
    std::fputs(qPrintable(text + u'\n'), stdout);
    std::fflush(stdout);
}

// One line of a box text that may hold line ends.
QString OneLine(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').simplified();
}

void PrintReport(int number, const walk::WalkReport &report)
{
    Print(QStringLiteral("== Walk %1: into %2").arg(number).arg(report.name));
    if (!report.failure.isEmpty())
        Print(QStringLiteral("   stopped: ") + report.failure);
    Print(QStringLiteral("   end: ") + OneLine(report.caption));
    for (const QString &status : report.fileStatuses)
        Print(QStringLiteral("   ") + OneLine(status));
    for (const QString &box : report.boxes)
        Print(QStringLiteral("   message: ") + OneLine(box));
    if (!report.engineLog.isEmpty())
        Print(QStringLiteral("   engine log: ") + report.engineLog);
    if (!report.screenshots.isEmpty())
        Print(QStringLiteral("   pictures: %1 in %2")
                  .arg(report.screenshots.size())
                  .arg(QFileInfo(report.screenshots.first()).absolutePath()));
}

// The offscreen platform's notes about window hints it cannot follow say
// nothing about the walk; every other message goes on to standard error.
void DropOffscreenNotes(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!message.contains(QLatin1String("does not support propagateSizeHints")))
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char **argv)
{
    // The walk runs offscreen, on a screen large enough for the window.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::fputs("wizard_walk: no temporary folder for the offscreen screen\n", stderr);
        return 2;
    }
    QFile screen(scratch.filePath(QStringLiteral("screen.json")));
    if (!screen.open(QIODevice::WriteOnly)
        || screen.write(R"({ "screens": [ { "name": "Screen", "x": 0, "y": 0, "width": 1280, "height": 820,
                           "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] })")
            < 0) {
        std::fputs("wizard_walk: the offscreen screen cannot be described\n", stderr);
        return 2;
    }
    screen.close();
    qputenv("QT_QPA_PLATFORM", QFile::encodeName(QStringLiteral("offscreen:configfile=") + screen.fileName()));
    ferry::leaveDesktopSettingsOffscreen();
    qInstallMessageHandler(DropOffscreenNotes);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ferrymail"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Walks through the Ferrymail wizard offscreen on the site."));
    parser.addHelpOption();
    const QCommandLineOption pstFolder(QStringLiteral("pst-folder"), QStringLiteral("Folder of the PST files."),
                                       QStringLiteral("folder"));
    const QCommandLineOption screenshots(QStringLiteral("screenshots"),
                                         QStringLiteral("Folder for the pictures of the pages and dialogs."),
                                         QStringLiteral("folder"));
    parser.addOptions({pstFolder, screenshots});
    parser.process(application);
    if (!parser.isSet(pstFolder)) {
        std::fputs("wizard_walk: --pst-folder is needed\n", stderr);
        return 2;
    }

    walk::WalkSettings settings;
    settings.programFolder = ferry::programFolder();
    settings.localFiles = {outlook::siteFolder() + QStringLiteral("/local/sample-mailbox.nsf")};
    settings.dominoFiles = {QStringLiteral("mail\\jdoe.nsf"), QStringLiteral("mail\\asmith.nsf")};
    settings.pstFolder = QDir(parser.value(pstFolder)).absolutePath();
    if (parser.isSet(screenshots))
        settings.screenshotFolder = QDir(parser.value(screenshots)).absolutePath();
    for (const QString &folder : {settings.pstFolder, settings.screenshotFolder})
        if (!folder.isEmpty() && !QDir().mkpath(folder)) {
            std::fprintf(stderr, "wizard_walk: the folder %s cannot be made\n", qPrintable(folder));
            return 2;
        }

    walk::WizardWalk wizard(settings);
    QString error;
    if (!wizard.Open(&error)) {
        std::fprintf(stderr, "wizard_walk: %s\n", qPrintable(error));
        return 1;
    }
    // The Exchange walk starts from the list the PST walk made.
    const walk::WalkReport pst = wizard.ToPst();
    PrintReport(1, pst);
    if (!pst.failure.isEmpty())
        return 1;
    const walk::WalkReport exchange = wizard.ToExchange(walk::DemoExchangeTarget());
    PrintReport(2, exchange);
    return pst.Completed() && exchange.Completed() ? 0 : 1;
}
