// A rich-text body whose RTF export is too large to copy goes through the Notes
// HTML converter: the wizard's page and images reach the real engine, and both
// readers find the body's words, its image and the document's attachment. The
// export's size is the save loop's measure, which the test replaces so that a
// small body counts as too large.
#include "engine_driver.h"
#include "engine_test_support.h"
#include "pst_job_frame.h"
#include "pst_readback.h"

#include "notes_document_specs.h"
#include "test_env.h"
#include "wizard/main_frame_core.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

const QByteArray kPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");

} // namespace

TEST(LargeRichText, TheConvertersPageArrivesWithItsImageAndTheDocumentsAttachment)
{
    if (!haveReaders())
        GTEST_SKIP() << "readpst or pffexport is not installed";
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/large.nsf");
    {
        notesrt::DatabaseBuilder builder(dbPath);
        richtext::Document body;
        body.blocks.append(richtext::Paragraph{{richtext::TextRun{QStringLiteral("Quarterly figures attached"), {}},
                                                richtext::ImageRun{QStringLiteral("png"), kPng, 1, 1}},
                                               {}});
        const NOTEID id = builder.addDocument(ferrytest::Doc(
            {ferrytest::TextItem("Subject", QStringLiteral("Large report")),
             ferrytest::TextItem("From", QStringLiteral("CN=Ann Lee/O=Acme")),
             ferrytest::TextItem("SendTo", QStringLiteral("bob@example.com")),
             notesrt::ItemSpec::richText(QStringLiteral("Body"), body)},
            {{QByteArray("figures.csv"), QByteArray("north;1204\r\n")}}));
        builder.addViewFolder(QStringLiteral("($Inbox)"), true, {notesrt::EntrySpec::document(id)});
        builder.finish();
    }
    const QString work = freshFolder(QStringLiteral("large"));
    const PstJobOutcome job = RunPstJob(dbPath, work, QStringLiteral("LARGE"), 3, [](FrameProbe &frame) {
        frame.SetSaveMails(1);
        // Every RTF export counts as 60 MiB.
        frame.notes().m_fileSizeOf = [](const QString &) { return qint64(60) << 20; };
    });
    EXPECT_EQ(job.saved, 1);
    EXPECT_EQ(job.notSavedOrFailed, 0);

    const QString pst = work + QStringLiteral("/LARGE.pst");
    const QList<ExportedItem> items = exportItems(pst, work);
    ASSERT_EQ(items.size(), 1);
    const ExportedItem &mail = items.first();
    EXPECT_TRUE(mail.htmlBody.contains("Quarterly figures attached")) << mail.htmlBody.toStdString();
    EXPECT_TRUE(mail.htmlBody.contains("<img")) << mail.htmlBody.toStdString();
    EXPECT_TRUE(mail.rtfBody.isEmpty());
    QStringList images;
    for (auto it = mail.attachments.begin(); it != mail.attachments.end(); ++it)
        if (it.key().startsWith(QStringLiteral("VZT"))) {
            images << it.key();
            EXPECT_EQ(it.value(), kPng);
            EXPECT_TRUE(mail.htmlBody.contains(("src=\"" + it.key() + "\"").toUtf8())) << it.key().toStdString();
        }
    EXPECT_EQ(images.size(), 1);
    EXPECT_EQ(mail.attachments.value(QStringLiteral("figures.csv")), QByteArray("north;1204\r\n"));

    const QByteArray mbox = readpst(pst, work).filesEndingIn(QStringLiteral("Inbox/mbox"));
    EXPECT_TRUE(mbox.contains("Quarterly figures attached")) << mbox.toStdString();
    EXPECT_TRUE(mbox.contains("figures.csv"));
    EXPECT_TRUE(profiles().isEmpty());
}
