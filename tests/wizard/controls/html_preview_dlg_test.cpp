// The HTML host fetches nothing: no remote or outside file, no script, no link;
// pictures only from the page itself and its own folder.

#include "wizard/controls/html_preview_dlg.h"

#include "controls_test_util.h"
#include "test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using namespace controlstest;

namespace {

// A 4 by 4 green PNG. The same bytes serve the picture beside the page, the one outside its folder
// and the data URL, so the 4 by 4 size check further down applies to any of them.
QByteArray PngBytes()
{
    return ImageFileBytes("PNG", QSize(4, 4), Qt::green);
}

} // namespace

TEST(HtmlPreviewDlg, OnlyThePagesOwnPicturesAreLoaded)
{
    // The page and inside.png lie in root/page, and outside.png lies one level up in root. Each
    // refused local picture names a file beyond the page's own folder.
    const QString root = ferrytest::sandboxFolder() + QStringLiteral("/html-host");
    const QString folder = root + QStringLiteral("/page");
    QDir().mkpath(folder);
    WriteFile(folder + QStringLiteral("/inside.png"), PngBytes());
    WriteFile(root + QStringLiteral("/outside.png"), PngBytes());
    // link.png lies in the page's folder but is a symbolic link to root/outside.png. The test
    // expects it among the refused URLs by its own path.
    QFile::link(root + QStringLiteral("/outside.png"), folder + QStringLiteral("/link.png"));
    // The data URL carries the PNG inside the page itself. Only its scheme "data" is expected in
    // the loaded list.
    const QString data = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(PngBytes().toBase64());
    // One of each kind of fetch: a remote stylesheet, a script, a link, http and https pictures, a
    // picture beside the page, a picture one folder up, a file URL, the symbolic link, a qrc
    // picture, a data picture and an inline style background. %1 is root and %2 is the data URL.
    const QString page = QStringLiteral(
        "<html><head><link rel=\"stylesheet\" href=\"http://example.com/style.css\">"
        "<script>document.write('scripted')</script></head><body>"
        "<p>Hello <a href=\"http://example.com/\">link</a></p>"
        "<img src=\"http://example.com/track.png\"><img src=\"https://example.com/a.png\">"
        "<img src=\"inside.png\"><img src=\"../outside.png\"><img src=\"file://%1/outside.png\">"
        "<img src=\"link.png\"><img src=\"qrc:/ferry/art/bitmap-130.png\"><img src=\"%2\">"
        "<p style=\"background-image: url(http://example.com/bg.png)\">styled</p></body></html>")
                             .arg(root, data);
    WriteFile(folder + QStringLiteral("/ch111.html"), page.toLatin1());

    CHtmlPreviewDlg host;
    host.resize(500, 400);
    host.Navigate(folder + QStringLiteral("/ch111.html"));
    ASSERT_TRUE(ShowActive(host));
    // Pictures are requested during layout, so LoadedUrls and RefusedUrls are only filled after a
    // paint.
    Painted(host); // laying out loads the pictures

    EXPECT_EQ(host.toPlainText().left(10), QStringLiteral("Hello link"));
    EXPECT_FALSE(host.toPlainText().contains(QStringLiteral("scripted")));
    // Only the picture beside the page and the one inside it were loaded.
    QStringList loaded;
    // Local files are reduced to their file name and other URLs to their scheme. Duplicates are
    // then dropped and the list is sorted, so repeated loads during layout do not change the
    // result.
    for (const QUrl &url : host.LoadedUrls())
        loaded.append(url.isLocalFile() ? QFileInfo(url.toLocalFile()).fileName() : url.scheme());
    loaded.removeDuplicates();
    loaded.sort();
    EXPECT_EQ(loaded, (QStringList{"data", "inside.png"}));
    QStringList refused;
    for (const QUrl &url : host.RefusedUrls())
        refused.append(url.toString());
    // Refused URLs are checked with contains, because the host may refuse more than these.
    // "../outside.png" and the file URL both name root/outside.png.
    for (const QString &expected :
         {QStringLiteral("http://example.com/track.png"), QStringLiteral("https://example.com/a.png"),
          QStringLiteral("http://example.com/bg.png"), QStringLiteral("qrc:/ferry/art/bitmap-130.png"),
          QUrl::fromLocalFile(root + QStringLiteral("/outside.png")).toString(),
          QUrl::fromLocalFile(folder + QStringLiteral("/link.png")).toString()})
        EXPECT_TRUE(refused.contains(expected)) << expected.toStdString();
    // A direct call with a relative URL resolves against the page's folder and yields the 4 by 4
    // image.
    EXPECT_EQ(host.loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("inside.png"))).value<QImage>().size(),
              QSize(4, 4));
    // A remote stylesheet comes back as an invalid QVariant.
    EXPECT_FALSE(host.loadResource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("http://example.com/s.css"))).isValid());

    // A click on the link goes nowhere.
    const QString before = host.toHtml();
    // The click point is the centre of the cursor rectangle over the found word "link".
    const QPoint link = host.cursorRect(host.document()->find(QStringLiteral("link"))).center();
    QTest::mouseClick(host.viewport(), Qt::LeftButton, {}, link);
    // Neither the document nor source() changes, so the anchor did not navigate.
    EXPECT_EQ(host.toHtml(), before);
    EXPECT_TRUE(host.source().isEmpty());
}

TEST(HtmlPreviewDlg, DecodesThePreviewPageAsWritten)
{
    // Without a charset, byte 0xE9 decodes as Latin-1 é. The entity stays as written.
    EXPECT_EQ(DecodeHtmlFile("<p>caf\xe9 &#8364;</p>"), QStringLiteral("<p>caf\u00e9 &#8364;</p>"));
    // A meta charset of utf-8 turns the two bytes into one é.
    EXPECT_EQ(DecodeHtmlFile("<meta charset=\"utf-8\"><p>caf\xc3\xa9</p>"),
              QStringLiteral("<meta charset=\"utf-8\"><p>caf\u00e9</p>"));
    // A UTF-8 byte order mark is detected and left out of the text.
    EXPECT_EQ(DecodeHtmlFile("\xEF\xBB\xBF<p>\xc3\xa9</p>"), QStringLiteral("<p>\u00e9</p>"));

    CHtmlPreviewDlg host;
    // A missing page gives an error text that names its path.
    host.Navigate(QStringLiteral("/nonexistent/ch111.html"));
    EXPECT_EQ(host.toPlainText(),
              QStringLiteral("The preview page cannot be read: \"/nonexistent/ch111.html\" does not exist"));
}
