// The preview pane: status messages, the header, the attachment strip, the two
// hosts and the files of a preview, never those of an earlier one.

#include "wizard/controls/item_preview_pane.h"

#include "controls_test_util.h"
#include "planted_fifo_watch.h"
#include "platform/richtext/rtf.h"
#include "platform/text/utf16_file.h"
#include "wizard/controls/html_preview_dlg.h"
#include "wizard/controls/rtf_preview_dlg.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QSignalSpy>
#include <QTextBlock>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace controlstest;

namespace {

QString Shown(const CItemPreviewPane &pane)
{
    return pane.IsHtml() ? pane.HtmlHost()->toPlainText() : pane.RtfHost()->toPlainText();
}

class PreviewPaneTest : public ::testing::Test
{
protected:
    PreviewPaneTest()
    {
        pane.resize(600, 400);
        for (const QString &path : {CItemPreviewPane::HtmlPageFile(), CItemPreviewPane::RtfBodyFile(),
                                    CItemPreviewPane::TextBodyFile()})
            QFile::remove(path);
    }

    // What the Notes source leaves for a rich-text mail: its RTF rendering and its
    // plain text in the work folder.
    void WriteConvertedBody(const QString &boldWord, const QString &plain)
    {
        richtext::Document body;
        richtext::TextStyle bold;
        bold.bold = true;
        body.blocks.append(richtext::Paragraph{{richtext::TextRun{boldWord, bold}}, richtext::Alignment::Left});
        WriteFile(CItemPreviewPane::RtfBodyFile(), richtext::toRtf(body));
        ASSERT_TRUE(ferry::writeUtf16File(CItemPreviewPane::TextBodyFile(), plain));
    }

    CItemPreviewPane pane;
};

} // namespace

TEST_F(PreviewPaneTest, StatusMessagesShowInTheRtfHostAndSomeClearTheHeader)
{
    struct Case {
        int status;
        QString text;
        QColor colour;
        bool resets;
    };
    const QColor blue(0, 0, 255), red(255, 0, 0);
    const Case cases[] = {
        {0, "Please wait while enumerating folders", blue, true},
        {2, "No Item present in folder please select another folder", red, true},
        {3, "Please select folder from left pane and then click any item to see preview.  Item can be Email , "
            "Journal , Task , Calendar , To Do list... ",
         blue, true},
        {4, "Please wait while generating preview...", blue, false},
        {5, "Either User Abort preview or no body present", blue, false},
        {6, "Please wait while filling list", blue, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        pane.SetKind(CItemPreviewPane::KindMail);
        pane.ShowPreview(QStringLiteral("x"), {QStringLiteral("a.txt")}, {QStringLiteral("1")}, 0);
        pane.ShowStatus(c.status);
        EXPECT_FALSE(pane.IsHtml());
        EXPECT_TRUE(pane.RtfHost()->isVisibleTo(&pane));
        EXPECT_EQ(pane.RtfHost()->toPlainText().trimmed(), c.text.trimmed());
        const QTextBlock line = pane.RtfHost()->document()->begin().next();
        ASSERT_TRUE(line.isValid());
        EXPECT_EQ(line.begin().fragment().charFormat().foreground().color(), c.colour);
        EXPECT_EQ(pane.Kind(), c.resets ? CItemPreviewPane::KindNone : CItemPreviewPane::KindMail);
        EXPECT_EQ(pane.HasAttachments(), !c.resets);
    }
    EXPECT_EQ(CItemPreviewPane::StatusRtf(1), QString());
}

TEST_F(PreviewPaneTest, AttachmentsAreListedLastFirstWithTheirSizes)
{
    pane.ShowPreview(QStringLiteral("Email Item \r\n"), {"a.pdf", "b.txt", "c"}, {"10", "20", "30"}, 0);
    EXPECT_TRUE(pane.HasAttachments());
    EXPECT_EQ(pane.AttachmentTexts(), (QStringList{"c 30", "b.txt 20", "a.pdf 10"}));
    EXPECT_EQ(pane.AttachmentList()->geometry(), QRect(0, 70, 600, 40));
    EXPECT_EQ(pane.RtfHost()->geometry(), QRect(0, 110, 600, 290));
    EXPECT_FALSE(pane.AttachmentList()->item(0)->icon().isNull());

    pane.ShowPreview(QStringLiteral("Email Item \r\n"), {}, {}, 0);
    EXPECT_FALSE(pane.HasAttachments());
    EXPECT_EQ(pane.RtfHost()->geometry(), QRect(0, 70, 600, 330));
}

TEST_F(PreviewPaneTest, TheHeaderShowsTheKindPictureAndTheSubjectWithoutTabs)
{
    pane.SetSubject(QStringLiteral("Quarterly\tplan"));
    pane.SetSender(QStringLiteral("Ann Smith"));
    pane.SetDate(QStringLiteral("03/01/2021 09:00:00 AM"));
    EXPECT_EQ(pane.Subject(), QStringLiteral("Quarterly plan"));
    const QImage blank = Painted(pane);
    pane.SetKind(CItemPreviewPane::KindCalendar);
    const QPixmap picture = CItemPreviewPane::KindPicture(CItemPreviewPane::KindCalendar);
    ASSERT_EQ(picture.size(), QSize(49, 52));
    const QImage painted = Painted(pane);
    EXPECT_EQ(painted.pixelColor(20 + 24, 10 + 30), picture.toImage().pixelColor(24, 30));
    EXPECT_EQ(painted.pixelColor(300, 68), QColor(172, 192, 205));
    // A status that keeps the header leaves the picture; one that clears it removes it.
    pane.ShowStatus(CItemPreviewPane::StatusGenerating);
    EXPECT_EQ(Painted(pane).pixelColor(44, 40), painted.pixelColor(44, 40));
    pane.ShowStatus(CItemPreviewPane::StatusSelectFolder);
    EXPECT_EQ(Painted(pane).pixelColor(44, 40), blank.pixelColor(44, 40));
    EXPECT_TRUE(CItemPreviewPane::KindPicture(CItemPreviewPane::KindOther).isNull());
}

TEST_F(PreviewPaneTest, ARichTextBodyIsShownFormattedAfterTheFields)
{
    const QString fields = QStringLiteral("Email Item \r\nSubject:Hi\r\n");
    WriteConvertedBody(QStringLiteral("Hello"), QStringLiteral("Hello\r\n"));
    pane.ShowStatus(CItemPreviewPane::StatusGenerating); // the conversion runs after this
    EXPECT_FALSE(QFile::exists(CItemPreviewPane::RtfBodyFile()));
    WriteConvertedBody(QStringLiteral("Hello"), QStringLiteral("Hello\r\n"));
    pane.ShowPreview(fields + QStringLiteral("Hello\r\n"), {}, {}, 0);
    const QTextDocument *document = pane.RtfHost()->document();
    EXPECT_EQ(document->toPlainText().trimmed(), QStringLiteral("Email Item \nSubject:Hi\nHello"));
    const QTextBlock hello = document->findBlock(document->toPlainText().indexOf(QStringLiteral("Hello")));
    EXPECT_EQ(hello.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    // A preview's files go once shown.
    EXPECT_FALSE(QFile::exists(CItemPreviewPane::RtfBodyFile()));
    EXPECT_FALSE(QFile::exists(CItemPreviewPane::TextBodyFile()));
}

TEST_F(PreviewPaneTest, ALargeFormattedBodyIsReadApartAndShownWhenRead)
{
    // Two bodies, each larger than what the host reads at once: one line per
    // paragraph, the last one bold.
    const auto writeLargeBody = [](const QString &name) {
        richtext::Document body;
        QString plain;
        richtext::TextStyle bold;
        bold.bold = true;
        for (int line = 0; plain.size() < CRtfPreviewDlg::kReadApartBytes; ++line) {
            const QString text = QStringLiteral("Line %1 of %2, a budget meeting report plan review").arg(line).arg(name);
            body.blocks.append(richtext::Paragraph{{richtext::TextRun{text, {}}}, richtext::Alignment::Left});
            plain += text + QStringLiteral("\r\n");
        }
        const QString last = QStringLiteral("The end of ") + name;
        body.blocks.append(richtext::Paragraph{{richtext::TextRun{last, bold}}, richtext::Alignment::Left});
        plain += last + QStringLiteral("\r\n");
        const QByteArray rtf = richtext::toRtf(body);
        EXPECT_GT(rtf.size(), CRtfPreviewDlg::kReadApartBytes);
        WriteFile(CItemPreviewPane::RtfBodyFile(), rtf);
        EXPECT_TRUE(ferry::writeUtf16File(CItemPreviewPane::TextBodyFile(), plain));
        return plain;
    };
    const QString fields = QStringLiteral("Email Item \r\nSubject:Big\r\n");
    QSignalSpy shown(&pane, &CItemPreviewPane::previewShown);
    pane.ShowStatus(CItemPreviewPane::StatusGenerating);
    const QString first = writeLargeBody(QStringLiteral("the first"));
    pane.ShowPreview(fields + first, {}, {}, 0);
    // The call has returned, and the window answers, before the body is shown:
    // the status stays meanwhile.
    EXPECT_TRUE(Shown(pane).contains(QStringLiteral("Please wait while generating preview")));
    EXPECT_EQ(shown.count(), 0);
    // A second preview while the first body is read: only the second shows.
    pane.ShowStatus(CItemPreviewPane::StatusGenerating);
    const QString second = writeLargeBody(QStringLiteral("the second"));
    pane.ShowPreview(fields + second, {}, {}, 0);
    ASSERT_TRUE(shown.wait(60000));
    EXPECT_EQ(shown.count(), 1);
    const QTextDocument *document = pane.RtfHost()->document();
    const QString text = document->toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Email Item \nSubject:Big\nLine 0 of the second")));
    EXPECT_FALSE(text.contains(QStringLiteral("the first")));
    const QTextBlock last = document->findBlock(int(text.indexOf(QStringLiteral("The end of the second"))));
    EXPECT_EQ(last.text(), QStringLiteral("The end of the second"));
    EXPECT_EQ(last.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_FALSE(QFile::exists(CItemPreviewPane::RtfBodyFile()));
    // A status replaces the body; the host goes on showing in its own font.
    pane.ShowStatus(CItemPreviewPane::StatusSelectFolder);
    EXPECT_TRUE(Shown(pane).contains(QStringLiteral("Please select folder")));
    EXPECT_EQ(pane.RtfHost()->document()->defaultFont(), pane.RtfHost()->font());
}

// A body whose RTF export was too large to copy (the HTML way) leaves only its
// plain text: a large one is read apart as well, from the files opened when
// the preview was shown, though their names go at once.
TEST_F(PreviewPaneTest, ALargePlainBodyIsReadApartToo)
{
    QString plain;
    for (int line = 0; plain.size() * 2 <= CRtfPreviewDlg::kReadApartBytes; ++line)
        plain += QStringLiteral("Line %1 of the plain body\r\n").arg(line);
    const QString fields = QStringLiteral("Email Item \r\nSubject:Big\r\n");
    QSignalSpy shown(&pane, &CItemPreviewPane::previewShown);
    pane.ShowStatus(CItemPreviewPane::StatusGenerating);
    ASSERT_TRUE(ferry::writeUtf16File(CItemPreviewPane::TextBodyFile(), plain));
    pane.ShowPreview(fields + plain, {}, {}, 0);
    EXPECT_EQ(shown.count(), 0);
    EXPECT_TRUE(Shown(pane).contains(QStringLiteral("Please wait while generating preview")));
    EXPECT_FALSE(QFile::exists(CItemPreviewPane::TextBodyFile()));
    ASSERT_TRUE(shown.wait(60000));
    const QString text = Shown(pane);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Email Item \nSubject:Big\nLine 0 of the plain body\n")));
    EXPECT_EQ(text.size(), (fields + plain).size() - (fields + plain).count(u'\r'));
}

TEST_F(PreviewPaneTest, FilesOfAnEarlierPreviewAreNeverShown)
{
    struct Case {
        const char *name;
        QString text;
        int isHtml;
        QString shown;
    };
    const Case cases[] = {
        {"a plain body", "Email Item \r\nSubject:Now\r\nToday\r\n", 0, "Email Item \nSubject:Now\nToday\n"},
        {"an HTML body without its page", "<p>Fresh <b>page</b></p>", 1, "Fresh page"},
        {"nothing", "", 0, "Either User Abort preview or no body present"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // What an earlier preview or a saving run left behind.
        WriteFile(CItemPreviewPane::HtmlPageFile(), "<p>stale page</p>");
        WriteConvertedBody(QStringLiteral("Stale"), QStringLiteral("Today\r\n"));
        pane.ShowStatus(CItemPreviewPane::StatusGenerating);
        pane.ShowPreview(c.text, {}, {}, c.isHtml);
        EXPECT_EQ(Shown(pane).trimmed(), c.shown.trimmed());
        EXPECT_FALSE(Shown(pane).contains(QStringLiteral("tale")));
    }
}

// A FIFO under the name of a work file of the preview, which another process of
// the user may put there, is not read: the pane does not wait for its other
// end, shows the preview text as it is and removes the name.
TEST_F(PreviewPaneTest, AFifoUnderAPreviewFilesNameIsNotRead)
{
    const QString text = QStringLiteral("Email Item \r\nSubject:Hi\r\nHello\r\n");
    for (const QString &planted : {CItemPreviewPane::TextBodyFile(), CItemPreviewPane::RtfBodyFile()}) {
        SCOPED_TRACE(planted.toStdString());
        pane.ShowStatus(CItemPreviewPane::StatusGenerating); // the conversion runs after this
        WriteConvertedBody(QStringLiteral("Hello"), QStringLiteral("Hello\r\n"));
        QFile::remove(planted);
        ASSERT_EQ(::mkfifo(QFile::encodeName(planted).constData(), 0600), 0) << std::strerror(errno);
        EXPECT_TRUE(ferrytest::runsWithin(std::chrono::seconds(20), {planted}, [&] { pane.ShowPreview(text, {}, {}, 0); }))
            << "the preview waited for the FIFO";
        EXPECT_EQ(Shown(pane).trimmed(), QStringLiteral("Email Item \nSubject:Hi\nHello"));
        EXPECT_FALSE(QFileInfo::exists(planted));
    }
}

// The page "ch111.html" lies in the private temporary folder, where another
// process of the user may put a FIFO (whose read would hold the window) or a
// hard link of a file elsewhere under its name. The pane reads neither: it
// says which page it could not read and why, and removes the name.
TEST_F(PreviewPaneTest, APageThatIsAFifoOrAHardLinkIsNotReadAndIsNamed)
{
    const QString page = CItemPreviewPane::HtmlPageFile();
    const QString outside = QFileInfo(page).absolutePath() + QStringLiteral("/../outside-page.html");
    WriteFile(outside, "<p>outside</p>");
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "FIFO" : "hard link");
        pane.ShowStatus(CItemPreviewPane::StatusGenerating);
        const QByteArray name = QFile::encodeName(page);
        if (fifo)
            ASSERT_EQ(::mkfifo(name.constData(), 0600), 0) << std::strerror(errno);
        else
            ASSERT_EQ(::link(QFile::encodeName(outside).constData(), name.constData()), 0) << std::strerror(errno);
        EXPECT_TRUE(ferrytest::runsWithin(std::chrono::seconds(20), {page},
                                          [&] { pane.ShowPreview(QStringLiteral("<p>menu</p>"), {}, {}, 1); }))
            << "the preview waited for the FIFO";
        const QString reason = fifo ? QStringLiteral("\"%1\" is a FIFO, not a regular file").arg(page)
                                    : QStringLiteral("\"%1\" has 2 links; a work file has only one").arg(page);
        EXPECT_EQ(pane.HtmlHost()->toPlainText(), QStringLiteral("The preview page cannot be read: ") + reason);
        EXPECT_FALSE(QFileInfo::exists(page));
    }
    QFile::remove(outside);
}

TEST_F(PreviewPaneTest, AnHtmlBodyShowsItsPageAndAStatusReturnsToTheRtfHost)
{
    pane.ShowStatus(CItemPreviewPane::StatusGenerating);
    WriteFile(CItemPreviewPane::HtmlPageFile(), "<html><body><p>Caf\xe9 <b>menu</b></p></body></html>");
    pane.ShowPreview(QStringLiteral("<p>Caf\u00e9 <b>menu</b></p>"), {QStringLiteral("m.png")}, {QStringLiteral("5")}, 1);
    EXPECT_TRUE(pane.IsHtml());
    EXPECT_TRUE(pane.HtmlHost()->isVisibleTo(&pane));
    EXPECT_FALSE(pane.RtfHost()->isVisibleTo(&pane));
    EXPECT_EQ(pane.HtmlHost()->toPlainText(), QStringLiteral("Caf\u00e9 menu"));
    EXPECT_EQ(pane.HtmlHost()->geometry(), QRect(0, 110, 600, 290));
    EXPECT_FALSE(QFile::exists(CItemPreviewPane::HtmlPageFile()));

    pane.ShowStatus(CItemPreviewPane::StatusFillingList);
    EXPECT_FALSE(pane.IsHtml());
    EXPECT_TRUE(pane.RtfHost()->isVisibleTo(&pane));
    EXPECT_FALSE(pane.HtmlHost()->isVisibleTo(&pane));
    EXPECT_EQ(pane.RtfHost()->geometry(), QRect(0, 70, 600, 330));
}

TEST_F(PreviewPaneTest, WorkersSetTextsAndStatusThroughThePanesThread)
{
    RunOnWorker([this] {
        pane.SetSubject(QStringLiteral("From a worker"));
        pane.SetKind(CItemPreviewPane::KindTask);
        pane.ShowStatus(CItemPreviewPane::StatusFillingList);
    });
    ASSERT_TRUE(WaitFor([this] { return pane.RtfHost()->toPlainText().contains(QStringLiteral("filling list")); }));
    EXPECT_EQ(pane.Subject(), QStringLiteral("From a worker"));
    EXPECT_EQ(pane.Kind(), CItemPreviewPane::KindNone);
}

TEST(RtfPreviewDlg, IsReadOnlyAndSaysWhenAFileCannotBeRead)
{
    CRtfPreviewDlg host;
    EXPECT_TRUE(host.isReadOnly());
    EXPECT_EQ(host.textInteractionFlags(), Qt::NoTextInteraction);
    const ferry::controls::RtfReading reading = host.LoadRtfFile(QStringLiteral("/nonexistent/ch111.rtf"));
    EXPECT_FALSE(reading.complete);
    EXPECT_EQ(host.toPlainText(),
              QStringLiteral("The preview file cannot be read: \"/nonexistent/ch111.rtf\" does not exist"));
}

// A body read apart that is not wanted any more (another text shown, the host
// going) stops being read: nothing waits for the rest of it.
TEST(RtfPreviewDlg, ABodyNoLongerWantedStopsBeingRead)
{
    std::atomic<int> stopped{0};
    const auto readUntilStopped = [&stopped](QTextDocument *, const std::atomic<bool> *stop) {
        for (QDeadlineTimer deadline(30000); !stop->load() && !deadline.hasExpired();)
            QThread::yieldCurrentThread();
        if (stop->load())
            ++stopped;
    };
    {
        CRtfPreviewDlg host;
        QSignalSpy shown(&host, &CRtfPreviewDlg::bodyShown);
        host.ShowRead(CRtfPreviewDlg::kReadApartBytes + 1, readUntilStopped);
        EXPECT_TRUE(host.IsReadingBody());
        host.SetRtfText(QStringLiteral("Another text"));
        EXPECT_FALSE(host.IsReadingBody());
        EXPECT_TRUE(WaitFor([&stopped] { return stopped == 1; }));
        host.ShowRead(CRtfPreviewDlg::kReadApartBytes + 1, readUntilStopped);
        QCoreApplication::processEvents();
        EXPECT_EQ(shown.count(), 0);
        EXPECT_EQ(host.toPlainText(), QStringLiteral("Another text"));
    }
    EXPECT_EQ(stopped, 2);
}
