// bench/migrate runs the whole migration of a mailbox in the saving mode given
// with --mode, and refuses any other mode than 1, 2 and 3.
#include "pst_readback.h"
#include "test_env.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

struct Finished {
    int exitCode = -1;
    QByteArray errors;
};

// The benchmark in the folder, on the mailbox there (generated at its first run), once.
Finished runMigrate(const QString &folder, const QStringList &mode)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(FERRY_MIGRATE_BENCH),
                  QStringList{QStringLiteral("--documents"), QStringLiteral("0"), QStringLiteral("--runs"),
                              QStringLiteral("1"), QStringLiteral("--file"), QStringLiteral("mailbox.nsf")}
                      + mode);
    const bool finished = process.waitForFinished(300000);
    EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit);
    return {process.exitCode(), process.readAllStandardError()};
}

} // namespace

TEST(MigrateBench, SavesInTheModeGivenAndRefusesAnyOther)
{
    if (!haveReaders())
        GTEST_SKIP() << "readpst or pffexport is not installed";
    const QString folder = ferrytest::sandboxFolder() + QStringLiteral("/bench-migrate");
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));

    const Finished plain = runMigrate(folder, {QStringLiteral("--mode"), QStringLiteral("1")});
    ASSERT_EQ(plain.exitCode, 0) << plain.errors.toStdString();
    // Plain text: the rich text of the sample mail arrives without its RTF body
    // (the default mode 3 gives it one), and the MIME document is not imported whole.
    const QList<ExportedItem> items = exportItems(folder + QStringLiteral("/migrate-pst/MIGRATE.pst"), folder);
    int checked = 0;
    for (const ExportedItem &item : items) {
        const QString subject = item.values.text(0x0037001F).value_or(QString());
        if (item.folder != u"Inbox" || (subject != u"Sales report with table" && subject != u"Newsletter März"))
            continue;
        SCOPED_TRACE(subject.toStdString());
        EXPECT_TRUE(item.rtfBody.isEmpty());
        EXPECT_FALSE(item.htmlBody.contains("cid:logo@example.org"));
        ++checked;
    }
    EXPECT_EQ(checked, 2);

    for (const char *wrong : {"4", "0", "rtf", ""}) {
        SCOPED_TRACE(wrong);
        const Finished refused = runMigrate(folder, {QStringLiteral("--mode"), QString::fromLatin1(wrong)});
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_TRUE(refused.errors.contains("--mode takes 1, 2 or 3")) << refused.errors.toStdString();
    }
}
