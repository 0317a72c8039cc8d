#include "engine_driver.h"

#include "platform/folders/user_folders.h"
#include "platform/outlook/profile_store.h"
#include "platform/text/utf16_file.h"
#include "shared/engine_messages.h"
#include "test_env.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

QString freshFolder(const QString &name)
{
    const QString path = ferrytest::sandboxFolder() + u'/' + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

QStringList profiles()
{
    return outlook::profileNames();
}

} // namespace

TEST(EnginePstJob, TheJobsFileIsNamedAsSentAndTheLogsTellTheLogon)
{
    struct Case {
        const char *folderSuffix;
        QString name;
        QString file;     // the file the job writes
        QString logBase;  // the start of the session log's name
    };
    const Case cases[] = {
        { "", QStringLiteral("ARCHIVE.pst"), QStringLiteral("ARCHIVE.pst"), QStringLiteral("ARCHIVE_") },
        { "/", QStringLiteral("archive"), QStringLiteral("archive.pst"), QStringLiteral("_") },
        { "/", QStringLiteral("Mail.PST.bak"), QStringLiteral("Mail.PST.bak"), QStringLiteral("Mail_") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString folder = freshFolder(QStringLiteral("pst"));
        EngineRun engine;
        ASSERT_TRUE(engine.started());
        EXPECT_EQ(engine.send(shared::EngineMsgOpenTarget, pstJob(folder + QString::fromLatin1(c.folderSuffix), c.name)), 1);
        EXPECT_EQ(engine.replyNumbers(), (QStringList { "1131", "1129" }));
        const QString log = engine.sessionLogPath();
        EXPECT_TRUE(QFileInfo(log).fileName().startsWith(c.logBase)) << log.toStdString();
        EXPECT_EQ(QFileInfo(log).path() + u'/', ferry::logFolder().path);
        // The temporary profile is gone right after the logon.
        EXPECT_TRUE(profiles().isEmpty());
        EXPECT_TRUE(engine.close());
        EXPECT_EQ(filesIn(folder), QStringList { c.file });
        EXPECT_EQ(fileBytes(log), ferry::toUtf16Le(u"Login Outlook Successful\r\n\r\n\r\n\r\n\r\n"));
    }
}
