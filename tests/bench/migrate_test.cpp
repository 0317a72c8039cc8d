// bench/migrate runs the whole migration of a mailbox in the saving mode given
// with --mode, and refuses any other mode than 1, 2 and 3. With --edge-cases its
// mailbox holds the texts and dates at the edges, each of which arrives whole or
// is named as a loss in the log the saving page opens, in every saving mode and
// time zone.
#include "pst_readback.h"
#include "test_env.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

struct Finished {
    int exitCode = -1;
    QByteArray errors;
};

// The benchmark in the folder, on the mailbox there (generated at its first run),
// once; in the time zone given, else in the test's.
Finished runMigrate(const QString &folder, const QStringList &mode, const char *zone = nullptr)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    if (zone) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TZ"), QString::fromLatin1(zone));
        process.setProcessEnvironment(environment);
    }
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

namespace {

struct EdgeRun {
    const char *name;
    const char *zone;
    int mode;
};

void PrintTo(const EdgeRun &run, std::ostream *out)
{
    *out << run.name;
}

class MigrateBenchEdgeCases : public ::testing::TestWithParam<EdgeRun>
{
};

// The text in the form a reader may give it: as it is, or in Latin-1, which
// readpst declares for a plain-text body that names no code page.
bool holdsText(const QByteArray &bytes, const QString &text)
{
    return bytes.contains(text.toUtf8()) || bytes.contains(text.toLatin1());
}

// The lines of the engine's session log of the run, the log the saving page opens.
QStringList sessionLogLines()
{
    const QFileInfoList logs = QDir(ferrytest::sandboxFolder() + QStringLiteral("/home/Log"))
                                   .entryInfoList({QStringLiteral("MIGRATE_*.txt")}, QDir::Files);
    EXPECT_EQ(logs.size(), 1);
    if (logs.isEmpty())
        return {};
    QFile file(logs.first().filePath());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2)
        .split(QStringLiteral("\r\n"));
}

} // namespace

TEST_P(MigrateBenchEdgeCases, EveryWordArrivesOrItsLossIsInTheLog)
{
    if (!haveReaders())
        GTEST_SKIP() << "readpst or pffexport is not installed";
    const EdgeRun &run = GetParam();
    const QString folder = ferrytest::sandboxFolder() + QStringLiteral("/bench-edge");
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    const Finished finished =
        runMigrate(folder, {QStringLiteral("--mode"), QString::number(run.mode), QStringLiteral("--edge-cases")}, run.zone);
    ASSERT_EQ(finished.exitCode, 0) << finished.errors.toStdString();

    const QString pst = folder + QStringLiteral("/migrate-pst/MIGRATE.pst");
    const QList<ExportedItem> items = exportItems(pst, folder);
    const QByteArray inbox = readpst(pst, folder).filesEndingIn(QStringLiteral("Inbox/mbox"));
    // A NUL ends no text, in a text-list, an HTML or a MIME body; a text without a
    // charset arrives as Windows-1252.
    const struct {
        const char *subject;
        QString words;
        bool html; // in the HTML body (the plain-text body otherwise)
    } bodies[] = {
        {"Text body with a NUL", QStringLiteral("Words before and words after the NUL;second value"), false},
        {"HTML body with a NUL", QStringLiteral("Markup before and markup after the NUL"), true},
        {"MIME parts with a NUL", QStringLiteral("Café before and café after the NUL"), false},
        {"MIME text without a charset", QStringLiteral("Crème brûlée in eight bits"), false},
    };
    for (const auto &body : bodies) {
        SCOPED_TRACE(body.subject);
        const ExportedItem *item = itemWithSubject(items, QString::fromUtf8(body.subject));
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(holdsText(body.html ? item->htmlBody : item->plainBody, body.words));
        EXPECT_TRUE(holdsText(inbox, body.words));
    }
    if (run.mode != 1) {
        // The MIME message imported whole keeps its HTML part too.
        const ExportedItem *mime = itemWithSubject(items, QStringLiteral("MIME parts with a NUL"));
        ASSERT_NE(mime, nullptr);
        EXPECT_TRUE(holdsText(mime->htmlBody, QStringLiteral("<p>Café before and café after the NUL</p>")));
    }
    // The attached message arrives once, every byte of it, the words after its NUL
    // too.
    const QByteArray minutes = QByteArrayLiteral("From: Edge Cases <edge@acme.example>\n"
                                                 "Subject: Minutes with a NUL\n"
                                                 "MIME-Version: 1.0\n"
                                                 "Content-Type: text/plain; charset=utf-8\n\n"
                                                 "Minutes before\0 and minutes after the NUL\n");
    const ExportedItem *forwarding = itemWithSubject(items, QStringLiteral("Attached message with a NUL"));
    ASSERT_NE(forwarding, nullptr);
    EXPECT_EQ(forwarding->attachments.values(QStringLiteral("Minutes with a NUL.eml")), QList<QByteArray>{minutes});
    QByteArray unwrapped = inbox;
    unwrapped.replace("\r\n", "").replace("\n", "");
    EXPECT_EQ(unwrapped.count(minutes.toBase64()), 1);
    // The subject cut inside its last letter keeps every letter before it.
    ASSERT_NE(itemWithSubject(items, QStringLiteral("Grüße Caf")), nullptr);
    EXPECT_TRUE(inbox.contains("Subject: =?utf-8?B?" + QStringLiteral("Grüße Caf").toUtf8().toBase64() + "?=")
                || inbox.contains("Subject: " + QStringLiteral("Grüße Caf").toUtf8()));
    for (const char *subject :
         {"The last minute of 9999", "Created in the last minute of 9999", "Follow-up date and time apart", "Council of 1500"})
        EXPECT_NE(itemWithSubject(items, QString::fromUtf8(subject)), nullptr) << subject;

    // What did not arrive whole is named, once for each date and item (in the
    // Inbox and the calendar; the follow-up mail is in the Follow-Up folder too).
    const QStringList lines = sessionLogLines();
    // The wizard's lines of the file follow the line that names it.
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^Source file : /.+/mailbox\\.nsf$"))).size(), 1)
        << lines.join(u'\n').toStdString();
    const auto count = [&lines](const QString &pattern) {
        const QRegularExpression expression(QStringLiteral("^Saving item \\d+ of folder \"\\(\\$(Inbox|Meetings)\\)\" "
                                                           "\\(note id 0x[0-9A-F]+\\): saved with a loss: ")
                                            + QRegularExpression::escape(pattern));
        return lines.filter(expression).size();
    };
    EXPECT_EQ(count(QStringLiteral("The plain-text body names no charset and is not UTF-8: it is read as Windows-1252.")), 1);
    EXPECT_EQ(count(QStringLiteral("The item \"Subject\" is damaged: it is saved as far as it is stored.")), 1);
    EXPECT_EQ(count(QStringLiteral("Failed : the follow-up date cannot be set to \"")), 1);
    EXPECT_EQ(count(QStringLiteral("Failed : the sent and received time (Inside_catch_14) and the start (the item line "
                                   "\"Start Date\") cannot be set to \"06/01/1500 ")),
              1);
    EXPECT_EQ(count(QStringLiteral("Failed : the end (the item line \"End Date\") cannot be set to \"06/01/1500 ")), 1);
    // 9999-12-31 23:59 UTC is in the year 10000 in Tokyo, not in New York: as the
    // sent date, and as the creation date that dates a mail without one.
    const bool tokyo = QByteArray(run.zone) == "Asia/Tokyo";
    for (const char *field : {"\"PostedDate\" (the sent date)", "the creation date of the document"})
        EXPECT_EQ(count(QStringLiteral("The time 12/31/9999 11:59:00 PM (UTC) of %1 falls after the year 9999 in the local "
                                       "time: it is saved as 12/31/9999 11:59:00 PM local time, 540 minutes earlier.")
                            .arg(QString::fromLatin1(field))),
                  tokyo ? 1 : 0)
            << field;
    // And nothing else: the mails with a NUL arrive whole.
    EXPECT_EQ(count(QString()), tokyo ? 7 : 5) << lines.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    ZonesAndModes, MigrateBenchEdgeCases,
    ::testing::Values(EdgeRun{"TokyoText", "Asia/Tokyo", 1}, EdgeRun{"TokyoRtf", "Asia/Tokyo", 2},
                      EdgeRun{"TokyoRtfBest", "Asia/Tokyo", 3}, EdgeRun{"NewYorkText", "America/New_York", 1},
                      EdgeRun{"NewYorkRtf", "America/New_York", 2}, EdgeRun{"NewYorkRtfBest", "America/New_York", 3}),
    [](const ::testing::TestParamInfo<EdgeRun> &info) { return std::string(info.param.name); });
