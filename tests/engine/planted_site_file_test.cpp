// What another process of the same user may put under the name of the site
// file, which the engine reads for every PST job (its mailbox folders are no
// PST target) and for a mailbox logon: a FIFO, links to a file elsewhere or to
// the zero device, a hard link, a sparse file of 4 GiB. The engine never waits
// on it or reads on and on: a PST job and a mailbox job fail with the file's
// name and the reason (a site file that cannot be read may name any folder as
// a mailbox folder), and the PST job makes no file.
#include "engine_driver.h"
#include "engine_test_support.h"

#include "planted_files.h"
#include "shared/engine_messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// Only stops a broken run: an answer takes a moment.
constexpr std::chrono::seconds kAnswerLimit{60};

} // namespace

TEST(EnginePlantedSiteFile, APstJobAndAMailboxJobFailWithTheReason)
{
    ExchangeSite site;
    const QString siteFile = qEnvironmentVariable("FERRYMAIL_SITE") + QStringLiteral("/site.json");
    const QString outside = freshFolder(QStringLiteral("site-elsewhere")) + QStringLiteral("/site.json");
    ASSERT_TRUE(QFile::rename(siteFile, outside));
    for (const ferrytest::PlantedFile &planted : ferrytest::plantedFiles()) {
        SCOPED_TRACE(planted.name);
        QFile::remove(siteFile);
        ASSERT_TRUE(planted.plant(siteFile, outside));

        const QString folder = freshFolder(QStringLiteral("pst"));
        {
            EngineRun engine;
            ASSERT_TRUE(engine.started());
            EXPECT_EQ(engine.sendWithin(shared::EngineMsgOpenTarget, pstJob(folder, QStringLiteral("ARCHIVE.pst")),
                                        kAnswerLimit),
                      std::optional<qint64>(0));
            const std::optional<shared::JobFailedReply> failed = engine.jobFailed();
            ASSERT_TRUE(failed);
            EXPECT_TRUE(failed->reason.text().contains(
                QStringLiteral("cannot be checked against the folders of the site's mailboxes: The site file cannot "
                               "be read: \"%1\" %2")
                    .arg(siteFile, planted.reason)))
                << failed->reason.text().toStdString();
            EXPECT_TRUE(engine.waitForEnd());
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());

        EngineRun engine;
        ASSERT_TRUE(engine.started());
        EXPECT_EQ(engine.sendWithin(shared::EngineMsgOpenTarget,
                                    mailboxJob(ExchangeSite::signIn(QStringLiteral("alice")),
                                               ExchangeSite::password(QStringLiteral("alice")), QStringLiteral("EX01"),
                                               ExchangeSite::legacyDN(QStringLiteral("bob"))),
                                    kAnswerLimit),
                  std::optional<qint64>(0));
        const std::optional<shared::JobFailedReply> failed = engine.jobFailed();
        ASSERT_TRUE(failed);
        EXPECT_TRUE(failed->reason.text().contains(
            QStringLiteral("The site file cannot be read: \"%1\" %2").arg(siteFile, planted.reason)))
            << failed->reason.text().toStdString();
        EXPECT_TRUE(engine.waitForEnd());
    }
    QFile::remove(siteFile);
    ASSERT_TRUE(QFile::rename(outside, siteFile));
}

// A site file that is valid JSON of another shape (its mailboxes an object,
// its "exchange" spelt otherwise) names no mailbox folders either: a PST job
// into the folder of the mailbox stores fails with the site file's name and
// what is wrong in it, and makes no file there.
TEST(EnginePlantedSiteFile, APstJobBesideASiteFileOfAnotherShapeFailsWithTheReason)
{
    ExchangeSite site;
    const QString siteFile = qEnvironmentVariable("FERRYMAIL_SITE") + QStringLiteral("/site.json");
    const QString mailboxes = QFileInfo(site.mailboxStore(QStringLiteral("alice"))).absolutePath();
    QFile original(siteFile);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(original.readAll()).object();
    original.close();
    QJsonObject mailboxesAnObject = root.value(QStringLiteral("exchange")).toObject();
    mailboxesAnObject.insert(QStringLiteral("mailboxes"), QJsonObject());
    QJsonObject misspelt = root;
    misspelt.remove(QStringLiteral("exchange"));
    misspelt.insert(QStringLiteral("Exchange"), root.value(QStringLiteral("exchange")));
    struct Case {
        const char *what;
        QJsonObject root;
        QString fault;
    };
    QJsonObject withMailboxesAnObject = root;
    withMailboxesAnObject.insert(QStringLiteral("exchange"), mailboxesAnObject);
    const Case cases[] = {
        {"the mailboxes an object", withMailboxesAnObject,
         QStringLiteral("\"exchange.mailboxes\" is an object, not a list")},
        {"the exchange key misspelt", misspelt, QStringLiteral("\"Exchange\" is no key of a site file")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile file(siteFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(c.root).toJson());
        file.close();
        EngineRun engine;
        ASSERT_TRUE(engine.started());
        EXPECT_EQ(engine.sendWithin(shared::EngineMsgOpenTarget, pstJob(mailboxes, QStringLiteral("ARCHIVE.pst")),
                                    kAnswerLimit),
                  std::optional<qint64>(0));
        const std::optional<shared::JobFailedReply> failed = engine.jobFailed();
        ASSERT_TRUE(failed);
        EXPECT_TRUE(failed->reason.text().contains(
            QStringLiteral("cannot be checked against the folders of the site's mailboxes: The site file \"%1\" "
                           "cannot be used: %2")
                .arg(siteFile, c.fault)))
            << failed->reason.text().toStdString();
        EXPECT_TRUE(engine.waitForEnd());
        EXPECT_EQ(QDir(mailboxes).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
}
