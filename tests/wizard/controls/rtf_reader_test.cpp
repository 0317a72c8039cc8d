// The RTF reader: every construct our rich-text layer writes comes back into the
// text document; other RTF is read as far as it goes; hostile RTF gives a clear
// result and never a crash or hang.

#include "wizard/controls/rtf_reader.h"

#include "controls_test_util.h"
#include "platform/richtext/rtf.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextTable>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using namespace ferry::controls;

namespace {

richtext::TextRun Styled(const QString &text, richtext::TextStyle style = {})
{
    // A default style gives a plain run.
    return richtext::TextRun{text, style};
}

// The fragment that holds the text, and its format.
QTextCharFormat FormatOf(const QTextDocument &document, const QString &text)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(text))
                return it.fragment().charFormat();
    // The failure is recorded but the test goes on with an empty format, so later checks fail
    // instead of crashing.
    ADD_FAILURE() << "no fragment holds " << text.toStdString();
    return QTextCharFormat();
}

QTextBlock BlockOf(const QTextDocument &document, const QString &text)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        if (block.text().contains(text))
            return block;
    // Returns an invalid block after recording the failure, in the same way as FormatOf.
    ADD_FAILURE() << "no block holds " << text.toStdString();
    return QTextBlock();
}

QList<QTextTable *> Tables(const QTextDocument &document)
{
    QList<QTextTable *> tables;
    // Only the root frame's direct children are looked at, so a table inside a cell is not
    // counted.
    for (QTextFrame *frame : document.rootFrame()->childFrames())
        if (auto *table = qobject_cast<QTextTable *>(frame))
            tables.append(table);
    return tables;
}

QString CellText(QTextTable *table, int row, int column)
{
    QTextCursor cursor = table->cellAt(row, column).firstCursorPosition();
    cursor.setPosition(table->cellAt(row, column).lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

QList<QTextImageFormat> Images(const QTextDocument &document)
{
    QList<QTextImageFormat> images;
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    // Each character is selected in turn. An image appears as a single object replacement
    // character carrying an image format.
    for (int at = 0; at < document.characterCount(); ++at) {
        cursor.setPosition(at);
        cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
        const QTextCharFormat format = cursor.charFormat();
        if (format.isImageFormat() && cursor.selectedText() == QString(QChar::ObjectReplacementCharacter))
            images.append(format.toImageFormat());
    }
    return images;
}

} // namespace

TEST(RtfReader, EveryConstructOfOurRichTextComesBack)
{
    richtext::Document source;
    richtext::TextStyle bold, italicRed, underlinedCourier, big;
    bold.bold = true;
    italicRed.italic = true;
    italicRed.colour = 0xCC0000;
    underlinedCourier.underline = true;
    underlinedCourier.fontFace = QStringLiteral("Courier New");
    big.pointSize = 18;
    // Each run in this paragraph carries one style, so each check below can find its run by text
    // alone.
    source.blocks.append(richtext::Paragraph{
        {Styled(QStringLiteral("Plain "), {}), Styled(QStringLiteral("Bold"), bold), Styled(QStringLiteral(" Red"), italicRed),
         Styled(QStringLiteral(" Mono"), underlinedCourier), Styled(QStringLiteral(" Big"), big)},
        richtext::Alignment::Left});
    source.blocks.append(richtext::Paragraph{
        {Styled(QStringLiteral("Centre\ttab\nsecond line \\ { } caf\u00e9 \u20ac \U0001F600"))}, richtext::Alignment::Centre});
    source.blocks.append(richtext::Paragraph{{Styled(QStringLiteral("Right"))}, richtext::Alignment::Right});
    richtext::Table table;
    table.rows.append(QList<richtext::TableCell>{richtext::TableCell{{richtext::Paragraph{{Styled(QStringLiteral("a1"))}}}},
                       richtext::TableCell{{richtext::Paragraph{{Styled(QStringLiteral("b1"))}},
                                            richtext::Paragraph{{Styled(QStringLiteral("b1 more"))}}}}});
    table.rows.append(QList<richtext::TableCell>{richtext::TableCell{{richtext::Paragraph{{Styled(QStringLiteral("a2"))}}}},
                       richtext::TableCell{}, richtext::TableCell{{richtext::Paragraph{{Styled(QStringLiteral("c2"))}}}}});
    source.blocks.append(table);
    // Two readable pictures, one bytes-only "gif" with size 0 by 0, and an attachment run.
    source.blocks.append(richtext::Paragraph{
        {richtext::ImageRun{QStringLiteral("png"), controlstest::ImageFileBytes("PNG", {20, 10}, Qt::red), 20, 10},
         richtext::ImageRun{QStringLiteral("jpeg"), controlstest::ImageFileBytes("JPG", {8, 6}, Qt::blue), 8, 6},
         richtext::ImageRun{QStringLiteral("gif"), QByteArray("not an image"), 0, 0},
         richtext::AttachmentRun{QStringLiteral("report.pdf")}},
        richtext::Alignment::Left});
    source.blocks.append(richtext::Paragraph{{Styled(QStringLiteral("After"))}, richtext::Alignment::Left});

    QTextDocument document;
    const RtfReading reading = ReadRtfFile(richtext::toRtf(source), &document);
    EXPECT_TRUE(reading.isRtf);
    EXPECT_TRUE(reading.complete) << reading.problem.toStdString();

    EXPECT_EQ(FormatOf(document, QStringLiteral("Bold")).fontWeight(), QFont::Bold);
    EXPECT_EQ(FormatOf(document, QStringLiteral("Plain")).fontWeight(), QFont::Normal);
    // Runs with no face or size come back as Arial at 10 points.
    EXPECT_EQ(FormatOf(document, QStringLiteral("Plain")).fontFamilies().toStringList(), QStringList{"Arial"});
    EXPECT_TRUE(FormatOf(document, QStringLiteral("Red")).fontItalic());
    EXPECT_EQ(FormatOf(document, QStringLiteral("Red")).foreground().color(), QColor(0xCC, 0, 0));
    EXPECT_TRUE(FormatOf(document, QStringLiteral("Mono")).fontUnderline());
    EXPECT_EQ(FormatOf(document, QStringLiteral("Mono")).fontFamilies().toStringList(), QStringList{"Courier New"});
    EXPECT_EQ(FormatOf(document, QStringLiteral("Big")).fontPointSize(), 18);
    EXPECT_EQ(FormatOf(document, QStringLiteral("Plain")).fontPointSize(), 10);

    const QTextBlock centre = BlockOf(document, QStringLiteral("Centre"));
    EXPECT_EQ(centre.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(centre.text(), QStringLiteral("Centre\ttab\u2028second line \\ { } caf\u00e9 \u20ac \U0001F600"));
    EXPECT_EQ(BlockOf(document, QStringLiteral("Right")).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);

    const QList<QTextTable *> tables = Tables(document);
    ASSERT_EQ(tables.size(), 1);
    ASSERT_EQ(tables[0]->rows(), 2);
    ASSERT_EQ(tables[0]->columns(), 3);
    EXPECT_EQ(CellText(tables[0], 0, 0), QStringLiteral("a1"));
    EXPECT_EQ(CellText(tables[0], 0, 1), QStringLiteral("b1\u2029b1 more"));
    EXPECT_EQ(CellText(tables[0], 1, 1), QString());
    EXPECT_EQ(CellText(tables[0], 1, 2), QStringLiteral("c2"));

    const QList<QTextImageFormat> images = Images(document);
    // Only the two readable pictures come back as images. The bytes that are no image are not
    // among them.
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(QSizeF(images[0].width(), images[0].height()), QSizeF(20, 10));
    EXPECT_EQ(QSizeF(images[1].width(), images[1].height()), QSizeF(8, 6));
    const QImage first = document.resource(QTextDocument::ImageResource, QUrl(images[0].name())).value<QImage>();
    EXPECT_EQ(first.pixelColor(5, 5), QColor(Qt::red));
    // Where the last two runs were, the plain text holds "[image][report.pdf]".
    EXPECT_TRUE(document.toPlainText().contains(QStringLiteral("[image][report.pdf]")));
    // The paragraph after the table is outside it.
    EXPECT_FALSE(QTextCursor(BlockOf(document, QStringLiteral("After"))).currentTable());
}

TEST(RtfReader, StatusMessagesShowCentredBoldAndColoured)
{
    // \fs28 is in half-points, which is why 14 points is expected. \cf1 picks colour table entry 1
    // (0, 0, 255), because entry 0 is left empty. The \* generator group must be skipped rather
    // than shown.
    const QString rtf = QStringLiteral(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Courier New;}}{\\colortbl ;\\red0\\green0\\blue255;}"
        "{\\*\\generator Msftedit 5.41.15.1507;}\\viewkind4\\uc1\\pard\\lang1033\\f0\\fs20\\par\\pard\\qc\\cf1\\b\\fs28"
        "Please wait while generating preview...\\cf0\\b0\\fs20\\par\\pardpar}");
    QTextDocument document;
    const RtfReading reading = ReadRtf(rtf, &document);
    EXPECT_TRUE(reading.complete);
    const QTextCharFormat format = FormatOf(document, QStringLiteral("Please wait"));
    EXPECT_EQ(format.foreground().color(), QColor(0, 0, 255));
    EXPECT_EQ(format.fontWeight(), QFont::Bold);
    EXPECT_EQ(format.fontPointSize(), 14);
    EXPECT_EQ(format.fontFamilies().toStringList(), QStringList{"Courier New"});
    EXPECT_EQ(BlockOf(document, QStringLiteral("Please wait")).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    // The leading \par gives an empty first paragraph, which the trim removes.
    EXPECT_EQ(document.toPlainText().trimmed(), QStringLiteral("Please wait while generating preview..."));
    EXPECT_FALSE(document.toPlainText().contains(QStringLiteral("Msftedit")));
}

TEST(RtfReader, OtherRtfIsReadAsFarAsItGoes)
{
    struct Case {
        const char *name;
        QByteArray rtf;
        QString text;
    };
    const Case cases[] = {
        {"unknown ignorable groups are skipped, unknown words ignored",
         "{\\rtf1{\\*\\secret hidden}{\\foo shown} \\madeup7 visible}", "shown visible"},
        {"code page bytes", "{\\rtf1\\ansi\\ansicpg1252 \\'80 \\'e9}", "\u20ac \u00e9"},
        {"a font's character set", "{\\rtf1{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 \\'cf\\'f0\\'e8}", "\u041f\u0440\u0438"},
        {"eight-bit characters of a file", "{\\rtf1 caf\xe9}", "caf\u00e9"},
        {"fallback text after \\u, \\uc0 and \\uc2",
         "{\\rtf1 a\\u233?b{\\uc0\\u233 c}{\\uc2\\u233\\'3f\\'3fd}}", "a\u00e9b\u00e9c\u00e9d"},
        {"fields show their result", "{\\rtf1{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}}", "link"},
        {"symbols", "{\\rtf1 \\emdash\\~\\lquote x\\rquote\\{\\}}", "\u2014 \u2018x\u2019{}"}, // plain text shows the no-break space as a blank
        {"text after the document's group is no part of it", "{\\rtf1 end}trailing{\\b x}", "end"},
        {"a picture Qt cannot read is left out", "{\\rtf1 a{\\pict\\wmetafile8 0102030405}b}", "ab"},
    };
    // Every case is expected to read to the end, and the plain text must match exactly.
    for (const Case &c : cases) {
        QTextDocument document;
        const RtfReading reading = ReadRtfFile(c.rtf, &document);
        EXPECT_TRUE(reading.complete) << c.name;
        EXPECT_EQ(document.toPlainText(), c.text) << c.name;
    }
}

TEST(RtfReader, TextThatIsNotRtfIsShownAsItIs)
{
    QTextDocument document;
    // The text does not start with an RTF header, so it is shown literally, including its braces
    // and backslash.
    const RtfReading reading = ReadRtf(QStringLiteral("Email Item \r\nSubject:Hi {\\b}\r\n"), &document);
    EXPECT_FALSE(reading.isRtf);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("Email Item \nSubject:Hi {\\b}\n"));
    // Every line end breaks the paragraph: CR LF, CR alone and LF.
    ReadRtf(QStringLiteral("one\rtwo\r\nthree\nfour\r"), &document);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("one\ntwo\nthree\nfour\n"));
    // Leading blanks before the header are allowed, but a header cut short is not RTF.
    EXPECT_TRUE(LooksLikeRtf(u"  {\\rtf1 x}"));
    EXPECT_FALSE(LooksLikeRtf(u"{\\rt"));
}

TEST(RtfReader, HostileRtfGivesAClearResult)
{
    // 200,000 nested groups, far deeper than the reader follows. The reading stops incomplete but
    // keeps the text read so far.
    const QByteArray deep = QByteArray("{\\rtf1 start") + QByteArray(200000, '{') + "inner" + QByteArray(200000, '}')
        + " end}";
    // A single row declaring 5000 cells. Whatever table comes out may have at most kMaxColumns
    // columns.
    QByteArray columns = "{\\rtf1\\trowd";
    for (int i = 0; i < 5000; ++i)
        columns += "\\cellx" + QByteArray::number(i * 10);
    columns += "\\pard\\intbl ";
    for (int i = 0; i < 5000; ++i)
        columns += "c\\cell ";
    columns += "\\row\\pard after}";

    struct Case {
        const char *name;
        QByteArray rtf;
        bool complete;
        QString contains;
    };
    const Case cases[] = {
        {"deep nesting", deep, false, "start"},
        {"truncated inside a group", "{\\rtf1 {\\b bold", false, "bold"},
        {"truncated inside a control word", "{\\rtf1 text\\par\\", false, "text"},
        {"truncated inside a picture", "{\\rtf1 x{\\pict\\pngblip 89504e", false, "x"},
        {"huge numbers", "{\\rtf1\\fs99999999999999999999 big\\cf4294967296 c\\u99999999999 d\\uc999999 e\\li-99999999999 f}",
         true, "big"},
        {"binary beyond the end", "{\\rtf1 a{\\bin999999999 xyz}b}", false, "a"},
        {"a broken escape", "{\\rtf1 a\\'zq b}", true, "a"},
        {"stray closing braces", "{\\rtf1 a}}}}", true, "a"},
        {"thousands of columns", columns, true, "after"},
        {"cells without a table", "{\\rtf1 a\\cell b\\row c\\nestcell d}", true, "a"},
        {"a word of endless letters", "{\\rtf1 \\" + QByteArray(100000, 'x') + " y}", true, "y"},
    };
    for (const Case &c : cases) {
        QTextDocument document;
        const RtfReading reading = ReadRtfFile(c.rtf, &document);
        EXPECT_TRUE(reading.isRtf) << c.name;
        EXPECT_EQ(reading.complete, c.complete) << c.name;
        // An incomplete reading always comes with a problem text, and a complete one with none.
        EXPECT_EQ(reading.problem.isEmpty(), c.complete) << c.name;
        EXPECT_TRUE(document.toPlainText().contains(c.contains)) << c.name << ": " << document.toPlainText().left(200).toStdString();
        for (QTextTable *table : Tables(document))
            EXPECT_LE(table->columns(), kMaxColumns) << c.name;
    }
}

TEST(RtfReader, LongTablesLoseNoRow)
{
    QByteArray rtf = "{\\rtf1";
    for (int i = 0; i < 1100; ++i)
        rtf += "\\trowd\\cellx100\\cellx200\\pard\\intbl r" + QByteArray::number(i) + "\\cell x\\cell\\row";
    rtf += "\\pard after}";
    QTextDocument document;
    EXPECT_TRUE(ReadRtfFile(rtf, &document).complete);
    int rowsInTables = 0;
    for (QTextTable *table : Tables(document))
        rowsInTables += table->rows();
    // At most 1000 rows go into tables. The rows past that still appear in the text, their cells
    // joined by a tab, which is what the "r1099\tx" check finds.
    EXPECT_EQ(rowsInTables, 1000);
    const QString text = document.toPlainText();
    // Each row has exactly one 'r' and the "x" cells have none, so 1100 rows plus "after" give
    // 1101.
    EXPECT_EQ(text.count(u'r'), 1100 + 1);   // every row, and the "r" of "after"
    EXPECT_TRUE(text.contains(QStringLiteral("\nr1099\tx\nafter"))) << QString(text.right(30)).replace(u'\n', u'|').toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("r999")));
}

TEST(RtfReader, AReadingChangesTheDocumentAsOftenWhateverItsLength)
{
    // Bodies of 10 and of 200 paragraphs, each read into a document an editor
    // shows: its layout hears of the reading once, not after every piece.
    const auto changesOfReading = [](int paragraphs) {
        richtext::Document body;
        for (int i = 0; i < paragraphs; ++i)
            body.blocks.append(richtext::Paragraph{{Styled(QStringLiteral("Paragraph %1").arg(i))},
                                                   richtext::Alignment::Left});
        QTextDocument document;
        QTextEdit editor;
        editor.setDocument(&document);
        int changes = 0;
        // Every contentsChange is counted. Equal counts for 10 and for 200 paragraphs show that
        // the reader hands the shown document its content without one change per paragraph.
        QObject::connect(&document, &QTextDocument::contentsChange, [&changes] { ++changes; });
        EXPECT_TRUE(ReadRtfFile(richtext::toRtf(body), &document, QStringLiteral("Subject: many")).complete);
        const QString last = QStringLiteral("Paragraph %1").arg(paragraphs - 1);
        // The last paragraph is checked so that equal counts cannot come from a reading cut short.
        EXPECT_EQ(BlockOf(document, last).text(), last);
        return changes;
    };
    EXPECT_EQ(changesOfReading(200), changesOfReading(10));
}

TEST(RtfReader, AReadingEndsOnceItsStopIsSet)
{
    QString plain;
    richtext::Document body;
    // The same 20,000 paragraphs are built as CR LF text and as rich text, so all three readers
    // face the same body.
    for (int i = 0; i < 20000; ++i) {
        const QString line = QStringLiteral("Paragraph %1 of the body").arg(i);
        plain += line + QStringLiteral("\r\n");
        body.blocks.append(richtext::Paragraph{{Styled(line)}, richtext::Alignment::Left});
    }
    const QByteArray rtf = richtext::toRtf(body);
    const struct {
        const char *name;
        std::function<RtfReading(QTextDocument *, const std::atomic<bool> *)> read;
    } readings[] = {
        {"plain text", [&](QTextDocument *d, const std::atomic<bool> *stop) { return ReadRtf(plain, d, stop); }},
        {"plain file",
         [&](QTextDocument *d, const std::atomic<bool> *stop) { return ReadRtfFile(plain.toUtf8(), d, {}, stop); }},
        {"RTF file", [&](QTextDocument *d, const std::atomic<bool> *stop) { return ReadRtfFile(rtf, d, {}, stop); }},
    };
    for (const auto &reading : readings) {
        SCOPED_TRACE(reading.name);
        std::atomic<bool> stop{false};
        QTextDocument whole;
        // With the flag still false, the whole body must be read, up to its last paragraph.
        EXPECT_TRUE(reading.read(&whole, &stop).complete);
        EXPECT_EQ(BlockOf(whole, QStringLiteral("Paragraph 19999 ")).text(),
                  QStringLiteral("Paragraph 19999 of the body"));
        // Set before or while it reads (another thread may set it any time).
        stop = true;
        QTextDocument stopped;
        const RtfReading result = reading.read(&stopped, &stop);
        EXPECT_FALSE(result.complete);
        EXPECT_EQ(result.problem, QStringLiteral("The reading was stopped."));
        // A stopped reading is incomplete, carries this exact problem text, and never reaches the
        // last paragraph.
        EXPECT_FALSE(stopped.toPlainText().contains(QStringLiteral("Paragraph 19999 ")));
    }
}
