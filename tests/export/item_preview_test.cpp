// The item preview: the page of each kind, the HTML body, the question before a
// large body, a stop.

#include "export_test_util.h"
#include "notes/wizard_controls.h"
#include "notes_source_fixture.h"
#include "planted_fifo_watch.h"
#include "platform/richtext/stop_question.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace exporttest;

namespace {

notesrt::ItemSpec RichBody(const QString &text)
{
    richtext::Document document;
    document.blocks.append(richtext::Paragraph{{richtext::TextRun{text, {}}}, richtext::Alignment::Left});
    return notesrt::ItemSpec::richText(QStringLiteral("Body"), document);
}

struct PreviewResult {
    QString text;
    int code = -1;
    int isHtml = -1;
    QStringList names, sizes;
};

struct PreviewStop {
    const char *name;
    std::function<void()> stop;
};

class ItemPreview : public NotesSourceFixture
{
protected:
    // The preview's own stop (the user left it, setting left) and the Notes loops' stop.
    std::vector<PreviewStop> Stops(std::atomic<bool> &left)
    {
        return {{"the preview's own stop", [&left] { left = true; }},
                {"the Notes loops' stop", [this] { source.RequestStop(); }}};
    }
    PreviewResult Preview(NOTEID id, const std::atomic<bool> *left = nullptr)
    {
        PreviewResult result;
        result.text =
            source.BuildItemPreview(id, &result.code, &result.isHtml, &result.names, &result.sizes, QString(), left);
        return result;
    }
    const QString htmlFile = ferry::systemTempFolder().path + QStringLiteral("ch111.html");
};

class ScriptedQuestion : public IPreviewSizeQuestion
{
public:
    bool Ask(bool *dontShowAgain, const std::function<bool()> &withdrawn) override
    {
        if (whileAsked)
            whileAsked();
        withdrawnWhenAnswered = withdrawn && withdrawn();
        const auto [ok, dontShow] = answers.at(asked++);
        *dontShowAgain = dontShow;
        return ok;
    }
    std::vector<std::pair<bool, bool>> answers;
    std::size_t asked = 0;
    std::function<void()> whileAsked;
    bool withdrawnWhenAnswered = false;
};

} // namespace

TEST_F(ItemPreview, EachKindShowsItsPageFollowedByTheBody)
{
    struct Case {
        const char *name;
        notesrt::DocumentSpec document;
        int code;
        QString text;
    };
    const std::vector<Case> cases = {
        {"mail", Doc({TextItem("Subject", QStringLiteral("Hi")), TextItem("SendTo", QStringLiteral("bob@example.com"))}), 0,
         QStringLiteral("Email Item \r\nSubject:Hi\r\nSendTo:bob@example.com;\r\n")},
        {"mail with a body",
         Doc({TextItem("Subject", QStringLiteral("Hi")), TextItem("SendTo", QStringLiteral("bob@example.com")),
                   RichBody(QStringLiteral("Hello"))}), 0,
         QStringLiteral("Email Item \r\nSubject:Hi\r\nSendTo:bob@example.com;\r\nHello\r\n")},
        {"calendar: a \".\" gives no line",
         Doc({TextItem("Subject", QStringLiteral("Meet")), TextItem("Location", QStringLiteral("Room 1")),
                   TextItem("Categories", QStringLiteral("."))}), 1,
         QStringLiteral("Calendar Item \nSubject:Meet\r\nLocation:Room 1\r\n")},
        {"task", Doc({TextItem("Subject", QStringLiteral("Do")), TextItem("DueDate", QStringLiteral("x")),
                           TextItem("Importance", QStringLiteral("1"))}), 2,
         QStringLiteral("Task Item \nSubject:Do\r\nPriority:1\r\n")},
        {"journal", Doc({TextItem("Subject", QStringLiteral("Day")), TextItem("DiaryDate", QStringLiteral("x"))}), 4,
         QStringLiteral("Journal Item \r\n\r\nSubject:Day\r\n")},
        {"group", Doc({TextItem("ListName", QStringLiteral("Team")), notesrt::ItemSpec::text(QStringLiteral("Members"), QStringList{QStringLiteral("Ann"), QStringLiteral("Bob")})}), 5,
         QStringLiteral("Group Item \nGroup Members: Ann;Bob\r\nList Name: Team\r\n")},
        {"contact without a primary address shows the business phone",
         Doc({TextItem("FirstName", QStringLiteral("Ann")), TextItem("OfficePhoneNumber", QStringLiteral("123"))}), 3,
         QStringLiteral("Contact Item \nFirst Name: Ann\r\n\nE-mail\n\nPhone Numbers \nBusiness: 123\r\n"
                        "\nOther Information\n\nAddresses\n\n")},
        {"contact with a primary address does not",
         Doc({TextItem("FirstName", QStringLiteral("Ann")), TextItem("OfficePhoneNumber", QStringLiteral("123")),
                   TextItem("primaryAddress", QStringLiteral("1"))}), 3,
         QStringLiteral("Contact Item \nFirst Name: Ann\r\nPrimary Address: 1\r\n\nE-mail\n\nPhone Numbers \n"
                        "\nOther Information\n\nAddresses\n\n")},
    };
    QList<notesrt::DocumentSpec> documents;
    for (const Case &c : cases)
        documents << c.document;
    const QList<NOTEID> ids = OpenDatabase(documents);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const PreviewResult result = Preview(ids[i]);
        EXPECT_EQ(result.text.toStdString(), cases[i].text.toStdString());
        EXPECT_EQ(result.code, cases[i].code);
        EXPECT_EQ(result.isHtml, 0);
        EXPECT_FALSE(QFile::exists(htmlFile));
    }
    EXPECT_EQ(source.m_strItemSummary, cases.back().text);
}

TEST_F(ItemPreview, AttachmentsAreListedForTheCaller)
{
    const QList<NOTEID> ids = OpenDatabase(
        {Doc({TextItem("Subject", QStringLiteral("Files"))}, {{QByteArray("a.txt"), QByteArray("12345")}})});
    const PreviewResult result = Preview(ids[0]);
    EXPECT_EQ(result.names, QStringList{QStringLiteral("a.txt")});
    EXPECT_EQ(result.sizes.size(), 1);
    EXPECT_TRUE(result.text.startsWith(QStringLiteral("Email Item \r\nSubject:Files\r\n")));
    EXPECT_TRUE(result.text.contains(QStringLiteral("Attachment:")));
}

TEST_F(ItemPreview, AnHtmlBodyIsReturnedAloneAndWrittenForTheBrowser)
{
    const QString html = QStringLiteral("<p>Hi\n\u00e9 \u20ac</p>");
    const QList<NOTEID> ids = OpenDatabase({Doc({TextItem("Subject", QStringLiteral("Web")),
                                                      notesrt::ItemSpec::html(QStringLiteral("Body"), html)})});
    const PreviewResult result = Preview(ids[0]);
    EXPECT_EQ(result.text, html);
    EXPECT_EQ(result.isHtml, 1);
    EXPECT_EQ(result.code, 0);
    // One byte per character, CR LF line ends; the euro sign as a character reference.
    EXPECT_EQ(ReadBytes(htmlFile), QByteArray("<p>Hi\r\n\xe9 &#8364;</p>"));

    // The next preview of another kind removes the page.
    const QList<NOTEID> plain = OpenDatabase({Doc({TextItem("Subject", QStringLiteral("Plain"))})});
    Preview(plain[0]);
    EXPECT_FALSE(QFile::exists(htmlFile));
}

// The page lies in the private temporary folder: the preview removes the old
// page first, but another process of the user can put a FIFO (whose open for
// writing would hold the preview's worker) or a hard link of a file elsewhere
// under the name right after. The page is written under a new name and renamed
// into place, so the racer's file is neither waited for nor written.
TEST_F(ItemPreview, ARacerPuttingAFifoOrAHardLinkUnderThePagesNameHoldsNothingAndGetsNothing)
{
    const QList<NOTEID> ids = OpenDatabase({Doc({TextItem("Subject", QStringLiteral("Web")),
                                                 notesrt::ItemSpec::html(QStringLiteral("Body"), QStringLiteral("<p>Hi</p>"))})});
    const QString outside = ferrytest::sandboxFolder() + QStringLiteral("/outside-page.html");
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("outside");
    }
    const QByteArray page = QFile::encodeName(htmlFile);
    const QByteArray target = QFile::encodeName(outside);
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "FIFO" : "hard link");
        std::atomic<bool> stop{false};
        // Puts its file under the name whenever the name is free, until told to stop.
        std::thread racer([&] {
            while (!stop.load()) {
                if (fifo)
                    ::mkfifo(page.constData(), 0600);
                else
                    ::link(target.constData(), page.constData());
            }
        });
        for (int run = 0; run < 3; ++run) {
            PreviewResult result;
            EXPECT_TRUE(ferrytest::runsWithin(std::chrono::seconds(20), {htmlFile}, [&] { result = Preview(ids[0]); }))
                << "the preview waited for the FIFO";
            EXPECT_EQ(result.isHtml, 1);
            struct stat info {};
            const bool regular = ::lstat(page.constData(), &info) == 0 && S_ISREG(info.st_mode);
            EXPECT_TRUE(regular) << "the page is no regular file";
            if (regular) {
                EXPECT_EQ(ReadBytes(htmlFile), "<p>Hi</p>");
            }
        }
        stop = true;
        racer.join();
        QFile::remove(htmlFile);
    }
    EXPECT_EQ(ReadBytes(outside), "outside");
}

TEST_F(ItemPreview, StopOrAMissingDocumentGivesNothingAndTouchesNoFile)
{
    const QList<NOTEID> ids = OpenDatabase({Doc({TextItem("Subject", QStringLiteral("x"))})});
    QFile marker(htmlFile);
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    source.RequestStop();
    PreviewResult result = Preview(ids[0]);
    EXPECT_EQ(result.text, QString());
    EXPECT_EQ(result.code, -1);
    EXPECT_EQ(result.isHtml, -1);
    source.ClearStop();
    result = Preview(ids[0] + 400);
    EXPECT_EQ(result.text, QString());
    EXPECT_EQ(result.isHtml, -1);
    EXPECT_TRUE(QFile::exists(htmlFile));
}

TEST_F(ItemPreview, ALargeBodyIsConvertedOnlyAfterTheUserAgrees)
{
    const QString large(70000, u'y');
    const QList<NOTEID> ids = OpenDatabase({Doc({TextItem("Subject", QStringLiteral("Big")), TextItem("SendTo", QStringLiteral("b@x.org")), RichBody(large)}),
                                            Doc({TextItem("Subject", QStringLiteral("Small")), RichBody(QStringLiteral("s"))})});
    source.SetMainFrame(&frame);
    ScriptedQuestion question;
    source.SetPreviewSizeQuestion(&question);
    // No; yes; yes and do not ask again; then not asked, and the last answer holds.
    question.answers = {{false, false}, {true, false}, {true, true}};
    const std::vector<std::pair<std::size_t, bool>> expected = {{1, false}, {2, true}, {3, true}, {3, true}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        QFile::remove(workFolder + QStringLiteral("TextFile1.txt"));
        const PreviewResult result = Preview(ids[0]);
        EXPECT_EQ(question.asked, expected[i].first);
        // The body conversion ran (its files are in the work folder) only after a yes.
        EXPECT_EQ(QFile::exists(workFolder + QStringLiteral("TextFile1.txt")), expected[i].second);
        // The text read from the document is shown either way.
        EXPECT_EQ(result.text, QStringLiteral("Email Item \r\nSubject:Big\r\nSendTo:b@x.org;\r\n") + large + QStringLiteral("\r\n"));
    }
    EXPECT_EQ(source.m_bAskLargePreview, 0);

    // A small body is not asked about.
    source.m_bAskLargePreview = 1;
    Preview(ids[1]);
    EXPECT_EQ(question.asked, 3u);
    EXPECT_TRUE(QFile::exists(workFolder + QStringLiteral("TextFile1.txt")));
}

TEST_F(ItemPreview, APreviewStoppedAtItsQuestionOrInItsConversionGivesNothingAndLeavesNoFile)
{
    const QString large(70000, u'y');
    const QList<NOTEID> ids = OpenDatabase(
        {Doc({TextItem("Subject", QStringLiteral("Big")), TextItem("SendTo", QStringLiteral("b@x.org")), RichBody(large)})});
    source.SetMainFrame(&frame);
    ScriptedQuestion question;
    source.SetPreviewSizeQuestion(&question);

    std::atomic<bool> left{false};
    for (const PreviewStop &stop : Stops(left)) {
        SCOPED_TRACE(stop.name);
        // The user leaves the preview while its question is open: the question
        // is withdrawn, the answer that comes back changes nothing, and nothing
        // is converted.
        question.answers = {{true, true}};
        question.asked = 0;
        question.whileAsked = stop.stop;
        PreviewResult result = Preview(ids[0], &left);
        EXPECT_EQ(question.asked, 1u);
        EXPECT_TRUE(question.withdrawnWhenAnswered);
        EXPECT_EQ(result.text, QString());
        EXPECT_EQ(source.m_bAskLargePreview, 1);
        EXPECT_EQ(source.m_bShowLargePreview, 1);
        EXPECT_EQ(WorkFiles(), QStringList());
        source.ClearStop();
        left = false;

        // The stop comes while the body is converted (after the RTF export): what
        // the conversion wrote goes.
        question.answers = {{true, false}};
        question.asked = 0;
        question.whileAsked = nullptr;
        source.m_fileSizeOf = [&stop](const QString &path) {
            stop.stop();
            return QFileInfo(path).size();
        };
        result = Preview(ids[0], &left);
        EXPECT_FALSE(question.withdrawnWhenAnswered);
        EXPECT_EQ(result.text, QString());
        EXPECT_EQ(WorkFiles(), QStringList());
        source.ClearStop();
        left = false;
        source.m_fileSizeOf = nullptr;
    }

    // Not stopped, the same preview shows the body and leaves its files for the pane.
    question.answers = {{true, false}};
    question.asked = 0;
    const PreviewResult result = Preview(ids[0], &left);
    EXPECT_TRUE(result.text.endsWith(large + QStringLiteral("\r\n")));
    EXPECT_TRUE(WorkFiles().contains(QStringLiteral("ch111.rtf"))) << WorkFiles().join(u' ').toStdString();
}

// The body's conversion asks the preview's stop between its blocks (the
// decoding, the plain text read in pieces, the RTF), not only between its
// steps: the stop coming at any one question ends the preview there, with
// nothing shown, nothing more asked and no file left.
TEST_F(ItemPreview, APreviewAsksItsStopBetweenTheBlocksOfItsBodyAndEndsAtTheFirstYes)
{
    richtext::Document body;
    for (int i = 0; i < 3000; ++i)
        body.blocks.append(richtext::Paragraph{{richtext::TextRun{QStringLiteral("Paragraph %1 of the body").arg(i), {}}},
                                               richtext::Alignment::Left});
    const QList<NOTEID> ids = OpenDatabase({Doc({TextItem("Subject", QStringLiteral("Long")),
                                                 notesrt::ItemSpec::richText(QStringLiteral("Body"), body)})});
    source.SetMainFrame(&frame);
    source.m_bShowLargePreview = 1;
    std::atomic<bool> left{false};
    // A question of the test's own, put in place around the preview: the
    // preview's question adds to it, so it is asked whenever the preview's is.
    int asked = 0;
    int stopAt = 0;
    std::function<void()> stop;
    const auto preview = [&] {
        asked = 0;
        QDir(workFolder).removeRecursively();
        QDir().mkpath(workFolder);
        const richtext::StopQuestion outer([&] {
            if (++asked == stopAt)
                stop();
            return false;
        });
        return Preview(ids[0], &left);
    };

    stopAt = 0;
    const PreviewResult whole = preview();
    ASSERT_TRUE(whole.text.contains(QStringLiteral("Paragraph 2999 of the body")));
    const int questions = asked;
    ASSERT_GT(questions, 3 * 3000) << "the decoding, the plain text and the RTF each ask at every paragraph";

    for (const PreviewStop &way : Stops(left)) {
        for (const int at : {1, questions / 3, 2 * questions / 3, questions - 1}) {
            SCOPED_TRACE(way.name);
            SCOPED_TRACE(at);
            stop = way.stop;
            stopAt = at;
            const PreviewResult result = preview();
            EXPECT_EQ(result.text, QString());
            EXPECT_EQ(asked, at) << "the conversion went on after its stop";
            EXPECT_EQ(WorkFiles(), QStringList());
            source.ClearStop();
            left = false;
        }
    }
}
