// The whole run of the wizard's job operations, as the saving worker drives
// them, against the real engine: the PST file it makes opens in readpst and
// pffexport with the folder tree the wizard mapped.
#include "engine_driver.h"
#include "engine_test_support.h"
#include "pst_job_frame.h"

#include "platform/folders/user_folders.h"
#include "platform/msgbox/scripted_message_box.h"
#include "platform/outlook/profile_store.h"
#include "test_env.h"
#include "whole_run.h"
#include "wizard/main_frame_core.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// The folder names below the store's top that a reader's export shows.
QStringList exportedFolders(const QString &root)
{
    QStringList names;
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QFileInfo(it.next()).fileName();
    names.sort();
    return names;
}

// Runs a reader; its standard output, or nothing when it failed.
std::optional<QByteArray> run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// The folders readpst reports as it goes through the file.
QStringList readpstFolders(const QByteArray &output)
{
    QStringList names;
    static const QRegularExpression folder(QStringLiteral("^Processing Folder \"(.*)\"$"),
                                           QRegularExpression::MultilineOption);
    for (QRegularExpressionMatchIterator it = folder.globalMatch(QString::fromUtf8(output)); it.hasNext();)
        names << it.next().captured(1);
    names.sort();
    return names;
}

} // namespace

TEST(WholeRun, ASourceFileSavedTwiceIntoTheRealEngineGivesOnePstWithTheMappedFolders)
{
    if (QStandardPaths::findExecutable(QStringLiteral("readpst")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pffexport")).isEmpty())
        GTEST_SKIP() << "readpst or pffexport is not installed";
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/whole.nsf");
    ferrytest::BuildWholeRunDatabase(dbPath);
    const QString pstFolder = freshFolder(QStringLiteral("whole-pst"));
    QFile::remove(outlook::ProfileStore::filePath());

    auto boxes = std::make_shared<ferry::ScriptedMessageBoxService>();
    ferry::MessageBoxService::setInstance(boxes);
    {
        FrameProbe frame;
        frame.SetProgramFolder(QFileInfo(enginePath()).path() + u'/');
        ASSERT_NO_FATAL_FAILURE(ferrytest::SaveWholeRunTwice(frame, frame.notes(), dbPath, pstFolder, QStringLiteral("WHOLE")));
        EXPECT_TRUE(frame.GetEngineLogPath().startsWith(ferry::logFolder().path + QStringLiteral("WHOLE_")));
    }
    ferry::MessageBoxService::setInstance(nullptr);
    EXPECT_TRUE(boxes->shown().isEmpty());

    // Both runs wrote into the one file the wizard named; the second found the folders.
    EXPECT_EQ(QDir(pstFolder).entryList(QDir::Files), QStringList { "WHOLE.pst" });
    const QString pst = pstFolder + QStringLiteral("/WHOLE.pst");
    EXPECT_EQ(folderTree(pst), (QStringList { "Deleted Items [IPF.Note]", "Inbox [IPF.NOTE]", "Calendar [IPF.Appointment]",
                                              "Contacts [IPF.CONTACT]", "Task [IPF.NOTE]", "Journal [IPF.Journal]",
                                              "Groups [IPF.CONTACT]" }));
    const QStringList mapped = { "Calendar", "Contacts", "Deleted Items", "Groups", "Inbox", "Journal", "Task" };
    const std::optional<QByteArray> readpst =
        run(QStringLiteral("readpst"), { QStringLiteral("-j"), QStringLiteral("0"), QStringLiteral("-o"),
                                         freshFolder(QStringLiteral("readpst")), pst });
    ASSERT_TRUE(readpst);
    EXPECT_EQ(readpstFolders(*readpst), mapped);
    const QString pffOut = freshFolder(QStringLiteral("pffexport"));
    ASSERT_TRUE(run(QStringLiteral("pffexport"), { QStringLiteral("-q"), QStringLiteral("-t"), pffOut + QStringLiteral("/x"), pst }));
    const QStringList exported = exportedFolders(pffOut + QStringLiteral("/x.export/Top of Personal Folders"));
    for (const QString &folder : mapped)
        EXPECT_TRUE(exported.contains(folder)) << folder.toStdString();
    EXPECT_TRUE(profiles().isEmpty());
}
