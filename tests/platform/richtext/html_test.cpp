/*
 * Checks toHtml and imageAt. The rendered HTML must be seven-bit with every character escaped, and
 * must read back through QTextDocument with its formatting, alignments and table intact. Each
 * image must get a reference whose offset finds that same image again through imageAt. An
 * HtmlRendering carries the text and its references in document order; setReferenceText puts new
 * text into one image's src and refuses indices out of range.
 */
#include "platform/richtext/html.h"

#include "printers.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace richtext;

namespace {

// Alignments read back may carry vertical flags as well, so comparisons keep only these horizontal
// ones.
constexpr Qt::Alignment kHorizontal = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify;

Run text(const QString &t, TextStyle style = {}) { return TextRun{t, style}; }

// Width and height stay 0, and the bytes are a short name, so each image can be told apart by its
// bytes.
ImageRun image(const char *bytes, const char *format = "png")
{
    return ImageRun{QString::fromLatin1(format), QByteArray(bytes), 0, 0};
}

// Three images: in a paragraph, in a table cell, and after the table.
Document documentWithImages()
{
    // The second image sits inside a table cell, so references and offsets must reach into tables.
    Table table;
    table.rows = {{TableCell{{Paragraph{{text(QStringLiteral("cell")), image("second", "gif")}, {}}}}},
                  {TableCell{}}};
    return Document{{Paragraph{{text(QStringLiteral("intro")), image("first"), AttachmentRun{QStringLiteral("a.pdf")}}, {}},
                     table,
                     Paragraph{{image("third", "jpeg")}, Alignment::Centre}}};
}

// The src of every image, in order, as an HTML reader sees them.
QStringList imageSources(const QByteArray &html)
{
    QTextDocument document;
    // The HTML is seven-bit, as the tests check, so reading it as Latin-1 leaves it unchanged.
    document.setHtml(QString::fromLatin1(html));
    QStringList sources;
    // Block iteration also covers the blocks in table cells, so the cell's image is found between
    // the other two.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                sources.append(it.fragment().charFormat().toImageFormat().name());
    return sources;
}

} // namespace

TEST(RichTextHtml, TextIsEscapedAndSevenBit)
{
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    // Markup characters become entities and other characters become decimal references: one
    // reference for a surrogate pair, and 65533 for a lone surrogate. Every form of line break
    // becomes <br>, and control characters are dropped.
    struct Case {
        QString input;
        QByteArray html;
    } cases[] = {
        {QStringLiteral("<a href=\"x\">&'"), "&lt;a href=&quot;x&quot;&gt;&amp;&#39;"},
        {QStringLiteral("Grüße 日本"), "Gr&#252;&#223;e &#26085;&#26412;"},
        {emoji, "&#128512;"},
        {QString(QChar(0xD83D)) + u'x', "&#65533;x"},
        {QStringLiteral("one\ntwo\r\nthree\rfour"), "one<br>two<br>three<br>four"},
        {QString::fromUtf16(u"nul\0bell\a\x85!", 11), "nulbell!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        // A document of one paragraph renders as a bare p element with nothing around it.
        const QByteArray html = toHtml(Document{{Paragraph{{text(c.input)}, {}}}}, QStringLiteral("Body"), 1).text();
        EXPECT_EQ(html, "<p>" + c.html + "</p>");
    }
}

TEST(RichTextHtml, ReaderSeesTheFormattingAndTheTable)
{
    TextStyle heading;
    heading.bold = true;
    heading.underline = true;
    heading.fontFace = QStringLiteral("Courier \"New\"");
    heading.pointSize = 18;
    heading.colour = 0x00FF80;
    TextStyle emphasis;
    emphasis.italic = true;
    Table table;
    table.rows = {{TableCell{{Paragraph{{text(QStringLiteral("a1"))}, {}}}}, TableCell{}},
                  {},
                  {TableCell{{Paragraph{{text(QStringLiteral("a2"))}, {}}}},
                   TableCell{{Paragraph{{text(QStringLiteral("b2"), emphasis)}, Alignment::Right}}}}};
    const Document source{{Paragraph{{text(QStringLiteral("Title"), heading), text(QStringLiteral(" & more"))},
                                     Alignment::Centre},
                           table,
                           Paragraph{{AttachmentRun{QStringLiteral("<plan>.pdf")}}, {}}}};

    const QByteArray html = toHtml(source, QStringLiteral("Body"), 1).text();
    for (char c : html)
        ASSERT_LT(uchar(c), 0x80);
    QTextDocument document;
    document.setHtml(QString::fromLatin1(html));

    const QTextBlock title = document.begin();
    EXPECT_EQ(title.text(), QStringLiteral("Title & more"));
    EXPECT_EQ(title.blockFormat().alignment() & kHorizontal, Qt::AlignHCenter);
    const QTextCharFormat titleFormat = title.begin().fragment().charFormat();
    EXPECT_EQ(title.begin().fragment().text(), QStringLiteral("Title"));
    EXPECT_EQ(titleFormat.fontWeight(), QFont::Bold);
    EXPECT_TRUE(titleFormat.fontUnderline());
    EXPECT_FALSE(titleFormat.fontItalic());
    // The quotes in the font face must survive being placed in an attribute.
    EXPECT_EQ(titleFormat.fontFamilies().toStringList().value(0), QStringLiteral("Courier \"New\""));
    EXPECT_EQ(titleFormat.foreground().color(), QColor(0x00, 0xFF, 0x80));

    QTextTable *textTable = nullptr;
    for (QTextFrame *frame : document.rootFrame()->childFrames())
        if ((textTable = qobject_cast<QTextTable *>(frame)))
            break;
    ASSERT_NE(textTable, nullptr);
    // The empty middle row is not rendered, so three source rows become two table rows.
    EXPECT_EQ(textTable->rows(), 2);
    EXPECT_EQ(textTable->columns(), 2);
    // Selects from the cell's first to its last cursor position, so the selected text is the
    // cell's whole content.
    auto cellText = [&](int row, int column) {
        const QTextTableCell cell = textTable->cellAt(row, column);
        QTextCursor cursor = cell.firstCursorPosition();
        cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return cursor.selectedText();
    };
    EXPECT_EQ(cellText(0, 0), QStringLiteral("a1"));
    EXPECT_EQ(cellText(0, 1), QString());
    EXPECT_EQ(cellText(1, 0), QStringLiteral("a2"));
    EXPECT_EQ(cellText(1, 1), QStringLiteral("b2"));
    const QTextBlock b2 = textTable->cellAt(1, 1).firstCursorPosition().block();
    EXPECT_TRUE(b2.begin().fragment().charFormat().fontItalic());
    EXPECT_EQ(b2.blockFormat().alignment() & kHorizontal, Qt::AlignRight);

    // An attachment renders as its name in brackets, escaped so that the reader gets the angle
    // brackets back as text.
    EXPECT_EQ(document.lastBlock().text(), QStringLiteral("[<plan>.pdf]"));
}

TEST(RichTextHtml, EveryImageIsAReferenceThatFindsItsImage)
{
    const Document document = documentWithImages();
    // The field name and the number 7 appear in each offset as "7.<hex>" and in each initial src
    // as "Body/7.".
    HtmlRendering rendering = toHtml(document, QStringLiteral("Body"), 7);

    const QList<ImageReference> &references = rendering.references();
    ASSERT_EQ(references.size(), 3);
    const QByteArray expectedBytes[] = {"first", "second", "third"};
    QStringList offsets;
    for (qsizetype i = 0; i < references.size(); ++i) {
        SCOPED_TRACE(i);
        const ImageReference &reference = references[i];
        EXPECT_EQ(reference.fieldName, QStringLiteral("Body"));
        EXPECT_EQ(reference.image.bytes, expectedBytes[i]);
        // An offset is the number given to toHtml, then a dot, then the element's offset in
        // upper-case hex.
        const QStringList parts = reference.offset.split(u'.');
        ASSERT_EQ(parts.size(), 2);
        EXPECT_EQ(parts[0], QStringLiteral("7"));
        EXPECT_FALSE(parts[1].isEmpty());
        EXPECT_EQ(parts[1], parts[1].toUpper());
        // The converter is asked for the element by the numeric offset, or by its text.
        bool ok = false;
        // The hex digits are parsed into the number that imageAt takes; the lower-case text must
        // find the same image.
        const auto found = imageAt(document, parts[1].toUInt(&ok, 16));
        ASSERT_TRUE(ok);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found, reference.image);
        EXPECT_EQ(imageAt(document, parts[1].toLower()), found);
        offsets.append(parts[1]);
    }
    // Three distinct offsets, so no two images share one.
    offsets.removeDuplicates();
    EXPECT_EQ(offsets.size(), 3);

    // The text starts with each reference's own text as src, in the order of the references.
    QStringList initial;
    for (const ImageReference &reference : references)
        initial.append(reference.text);
    EXPECT_EQ(imageSources(rendering.text()), initial);
    EXPECT_TRUE(initial[0].startsWith(QStringLiteral("Body/7.")));

    // Setting a reference's text changes that image's src and nothing else.
    EXPECT_TRUE(rendering.setReferenceText(1, QStringLiteral("VZT7 \"x\"&.jpeg")));
    // The quotes and the ampersand in the new text are escaped inside the attribute.
    EXPECT_TRUE(rendering.text().contains("src=\"VZT7 &quot;x&quot;&amp;.jpeg\""));
    initial[1] = QStringLiteral("VZT7 \"x\"&.jpeg");
    EXPECT_EQ(imageSources(rendering.text()), initial);
    // Index 3 is one past the three references, and -1 is negative, so both are refused.
    EXPECT_FALSE(rendering.setReferenceText(3, QStringLiteral("x")));
    EXPECT_FALSE(rendering.setReferenceText(-1, QStringLiteral("x")));
}

TEST(RichTextHtml, OffsetsThatNameNoImageFindNothing)
{
    const Document document = documentWithImages();
    const QString textRunOffset = QStringLiteral("0"); // "intro" is the first run
    // Besides a text run's offset and offsets that name nothing, these must also find nothing: a
    // stray character, a 0x prefix, a leading space, nine digits, a non-ASCII digit, and an empty
    // string.
    for (const QString &offset : {textRunOffset, QStringLiteral("2"), QStringLiteral("FFFF"), QString(),
                                  QStringLiteral("1x"), QStringLiteral("0x1"), QStringLiteral(" 1"),
                                  QStringLiteral("123456789"), QStringLiteral("\u0661")}) {
        SCOPED_TRACE(offset.toStdString());
        EXPECT_FALSE(imageAt(document, offset).has_value());
    }
    // An empty document renders no references and empty text.
    EXPECT_TRUE(toHtml(Document{}, QStringLiteral("Body"), 1).references().isEmpty());
    EXPECT_EQ(toHtml(Document{}, QStringLiteral("Body"), 1).text(), QByteArray());
}
