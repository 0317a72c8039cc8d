/*
 * Tests where ferry's per-user folders resolve and that each is created private. The data folder
 * comes from FERRYMAIL_HOME, then XDG_DATA_HOME plus Ferrymail, then HOME/.local/share/Ferrymail,
 * with a relative XDG value passed over. The work, log, qTemp and system temp folders lie inside
 * it, and the runtime folder is XDG_RUNTIME_DIR/Ferrymail or else Runtime inside the data folder.
 * Each EnvGuard sets a variable for one block, and every result goes through expectPrivateFolder.
 */
#include "platform/folders/program_folder.h"
#include "platform/folders/user_folders.h"

#include "env_guard.h"
#include "test_env.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

namespace {

// Gives a native sandbox path as bytes, ready to serve as an environment variable's value.
QByteArray sandboxPath(const char *name)
{
    return QFile::encodeName(ferrytest::sandboxFolder()) + '/' + name;
}

// Requires success, the exact path with its trailing slash, a real folder and mode 0700; lstat
// makes a symbolic link fail S_ISDIR, and an ASSERT failure ends only this helper.
void expectPrivateFolder(const ferry::FolderResult &result, const QString &expected)
{
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.path, expected);
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(result.path).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0700u) << expected.toStdString();
}

} // namespace

TEST(ProgramFolder, IsTheFolderOfTheRunningExecutable)
{
    // The expected value is Qt's folder of the executable with a trailing slash added.
    EXPECT_EQ(ferry::programFolder(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
}

TEST(UserFolders, DataFolderFollowsFerrymailHomeThenXdgThenHome)
{
    const QString sandbox = ferrytest::sandboxFolder();
    {
        // The test main points FERRYMAIL_HOME at sandbox/home (created 0755).
        expectPrivateFolder(ferry::dataFolder(), sandbox + QStringLiteral("/home/"));
    }
    {
        // With FERRYMAIL_HOME guarded to null, XDG_DATA_HOME decides and gets Ferrymail appended.
        EnvGuard noHome("FERRYMAIL_HOME", nullptr);
        EnvGuard xdg("XDG_DATA_HOME", sandboxPath("xdg-data").constData());
        expectPrivateFolder(ferry::dataFolder(), sandbox + QStringLiteral("/xdg-data/Ferrymail/"));
    }
    {
        EnvGuard noHome("FERRYMAIL_HOME", nullptr);
        // A relative XDG_DATA_HOME is passed over, not refused, so HOME decides: sandbox/user
        // becomes sandbox/user/.local/share/Ferrymail/.
        EnvGuard relativeXdg("XDG_DATA_HOME", "relative/data");
        EnvGuard home("HOME", sandboxPath("user").constData());
        expectPrivateFolder(ferry::dataFolder(), sandbox + QStringLiteral("/user/.local/share/Ferrymail/"));
    }
    {
        // A relative FERRYMAIL_HOME is an error rather than a fallback, and the error names the
        // variable.
        EnvGuard relativeHome("FERRYMAIL_HOME", "relative/home");
        const ferry::FolderResult result = ferry::dataFolder();
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.error.contains(QStringLiteral("FERRYMAIL_HOME"))) << result.error.toStdString();
        EXPECT_FALSE(ferry::workFolder().ok()) << "sub-folders share the data folder's failure";
    }
}

TEST(UserFolders, WritableFoldersLieInsideTheDataFolder)
{
    const QString data = ferrytest::sandboxFolder() + QStringLiteral("/home/");
    expectPrivateFolder(ferry::workFolder(), data + QStringLiteral("Temp/"));
    expectPrivateFolder(ferry::logFolder(), data + QStringLiteral("Log/"));
    expectPrivateFolder(ferry::qTempFolder(), data + QStringLiteral("qTemp/"));
    expectPrivateFolder(ferry::systemTempFolder(), data + QStringLiteral("SystemTemp/"));
}

TEST(UserFolders, RuntimeFolderPrefersXdgRuntimeDir)
{
    const QString sandbox = ferrytest::sandboxFolder();
    // Under the test main's environment the runtime folder is Runtime inside the data folder; once
    // XDG_RUNTIME_DIR points at sandbox/run it becomes sandbox/run/Ferrymail/.
    expectPrivateFolder(ferry::runtimeFolder(), sandbox + QStringLiteral("/home/Runtime/"));
    EnvGuard runtime("XDG_RUNTIME_DIR", sandboxPath("run").constData());
    expectPrivateFolder(ferry::runtimeFolder(), sandbox + QStringLiteral("/run/Ferrymail/"));
}

// Every folder the programs make for themselves is private whatever the umask,
// also one that takes the owner's own bits: the data folder and the missing
// folders above it, its "Temp", "Log", "qTemp" and "SystemTemp", and the
// runtime folder and the missing folders above it.
TEST(UserFolders, FoldersAreMadePrivateWhateverTheUmask)
{
    // A mask of 0277 leaves only the owner's read bit, and 0777 leaves no bits, so 0700 must come
    // from an explicit mode change, not from the mode given at creation.
    for (const mode_t mask : {mode_t(0), mode_t(0277), mode_t(0777)}) {
        SCOPED_TRACE("umask " + QByteArray::number(mask, 8).toStdString());
        // Each mask gets its own root named by the mask in octal, such as umask-277, so no pass
        // finds folders made by an earlier one.
        const QString root = ferrytest::sandboxFolder() + QStringLiteral("/umask-%1").arg(mask, 0, 8);
        EnvGuard home("FERRYMAIL_HOME", QFile::encodeName(root + QStringLiteral("/data/home")).constData());
        EnvGuard runtime("XDG_RUNTIME_DIR", QFile::encodeName(root + QStringLiteral("/run")).constData());
        std::vector<ferry::FolderResult> made;
        {
            // The umask is changed only around the calls that make folders, and the scope guard
            // restores it even on an exception, so the checks run under the old mask.
            const mode_t previous = ::umask(mask);
            const auto restore = qScopeGuard([previous] { ::umask(previous); });
            for (const auto folder : {&ferry::dataFolder, &ferry::workFolder, &ferry::logFolder, &ferry::qTempFolder,
                                      &ferry::systemTempFolder, &ferry::runtimeFolder})
                made.push_back(folder());
        }
        const QString data = root + QStringLiteral("/data/home/");
        const QStringList expected = {data,
                                      data + QStringLiteral("Temp/"),
                                      data + QStringLiteral("Log/"),
                                      data + QStringLiteral("qTemp/"),
                                      data + QStringLiteral("SystemTemp/"),
                                      root + QStringLiteral("/run/Ferrymail/")};
        // made and expected follow the order of the six calls above.
        for (size_t i = 0; i < made.size(); ++i)
            expectPrivateFolder(made[i], expected[qsizetype(i)]);
        // The root, data and run folders are ones the calls had to create above the folders they
        // return, and they are held to 0700 as well.
        for (const QString &above : {root, root + QStringLiteral("/data"), root + QStringLiteral("/run")}) {
            struct stat info {};
            ASSERT_EQ(::lstat(QFile::encodeName(above).constData(), &info), 0) << above.toStdString();
            EXPECT_EQ(info.st_mode & 07777, 0700u) << above.toStdString();
        }
    }
}
