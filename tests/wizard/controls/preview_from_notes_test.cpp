// The preview pane shows what the main frame builds of a Notes document: the
// fields with the formatted body of a rich-text mail, the page of an HTML mail.

#include "controls_test_util.h"
#include "preview_samples.h"
#include "test_env.h"
#include "wizard/controls/html_preview_dlg.h"
#include "wizard/controls/item_preview_pane.h"
#include "wizard/controls/rtf_preview_dlg.h"
#include "wizard/main_frame_core.h"

#include <QTextBlock>
#include <QTextTable>

#include <gtest/gtest.h>

namespace {

class FrameWithNotes : public CMainFrameCore
{
public:
    // Starting succeeds only when InitNotes returns 1. The subclass is there to reach
    // m_notesSource from the test.
    bool Start() { return m_notesSource.InitNotes() == 1; }
};

class PreviewFromNotes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Notes must be started before the sample database is built and opened. ids[0] is the
        // rich-text mail and ids[1] is the HTML mail, in the order they are added.
        ASSERT_TRUE(frame.Start()) << frame.GetNotesErrorText().toStdString();
        const QString path = ferrytest::sandboxFolder() + QStringLiteral("/preview-samples.nsf");
        {
            // The builder lives in its own scope, so finish and its destruction come before the
            // frame opens the path.
            notesrt::DatabaseBuilder builder(path);
            ids << builder.addDocument(previewsamples::FormattedMail());
            ids << builder.addDocument(previewsamples::HtmlMail());
            builder.finish();
        }
        frame.SetSourcePath(path);
        QStringList folders;
        // The folder list must be read, returning 1, before the frame is asked for any preview.
        ASSERT_EQ(frame.GetFolderList(folders, 1), 1) << frame.GetNotesErrorText().toStdString();
        pane.resize(640, 480);
    }

    // What the folder page does when a row is clicked.
    void Preview(NOTEID id)
    {
        // The order matches the folder page's: first the generating status, then ShowItemPreview,
        // which fills in the kind, the HTML flag and the attachment names and sizes, and finally
        // the pane gets the kind, the text and the preview.
        pane.ShowStatus(CItemPreviewPane::StatusGenerating);
        int kind = -1, html = 0;
        QStringList names, sizes;
        const QString text = frame.ShowItemPreview(id, &kind, &html, &names, &sizes, QString());
        pane.SetKind(kind);
        pane.SetPreviewText(text);
        pane.ShowPreview(text, names, sizes, html);
    }

    FrameWithNotes frame;
    QList<NOTEID> ids;
    CItemPreviewPane pane;
};

} // namespace

TEST_F(PreviewFromNotes, ARichTextMailShowsItsFieldsThenItsFormattedBody)
{
    Preview(ids[0]);
    EXPECT_EQ(pane.Kind(), CItemPreviewPane::KindMail);
    EXPECT_FALSE(pane.IsHtml());
    // Two attachment texts come back, one for each attachment FormattedMail adds.
    EXPECT_EQ(pane.AttachmentTexts().size(), 2);
    const QTextDocument *document = pane.RtfHost()->document();
    const QString text = document->toPlainText();
    // The sample subject holds a tab, which the shown text carries as a space.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Email Item \nSubject:Q3 figures and next steps\n"))) << text.toStdString();
    const int at = text.indexOf(QStringLiteral("third quarter"));
    ASSERT_GE(at, 0);
    QTextCursor cursor(const_cast<QTextDocument *>(document));
    // The cursor is placed one character into "third quarter", so charFormat reads that run's
    // format rather than the one before it.
    cursor.setPosition(at + 1);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
    bool hasTable = false;
    for (QTextFrame *child : document->rootFrame()->childFrames())
        hasTable = hasTable || qobject_cast<QTextTable *>(child);
    EXPECT_TRUE(hasTable);
}

TEST_F(PreviewFromNotes, AnHtmlMailShowsItsPageWithoutRemoteContent)
{
    Preview(ids[1]);
    EXPECT_TRUE(pane.IsHtml());
    // Painting the pane makes the HTML host load what the page refers to. None of the URLs it
    // loads may use http, so the page's remote image and link stay unfetched.
    controlstest::Painted(pane);
    EXPECT_TRUE(pane.HtmlHost()->toPlainText().contains(QStringLiteral("The figures are in and look good")));
    for (const QUrl &url : pane.HtmlHost()->LoadedUrls())
        EXPECT_NE(url.scheme(), QStringLiteral("http"));
    // The next preview, of a rich-text mail, does not show the HTML page again.
    Preview(ids[0]);
    EXPECT_FALSE(pane.IsHtml());
    EXPECT_TRUE(pane.RtfHost()->toPlainText().contains(QStringLiteral("third quarter")));
}
