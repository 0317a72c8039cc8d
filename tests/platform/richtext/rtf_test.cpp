/*
 * Checks the RTF that toRtf writes by reading it back with the separate rtftest reader instead of
 * by comparing bytes alone. Each test builds a Document, writes it and reads the result. It then
 * compares the read text, formatted spans, paragraph alignments, control-word counts or embedded
 * pictures with what the document held. Every output first goes through expectSoundRtf, so each
 * case also checks the bytes.
 */
#include "platform/richtext/rtf.h"

#include "printers.h"
#include "rtf_reader.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

using namespace richtext;
using rtftest::kPar;

namespace {

// Wraps the runs in a document of a single paragraph; left alignment, the default, reads back as
// "l".
Document oneParagraph(QList<Run> runs, Alignment alignment = Alignment::Left)
{
    return Document{{Paragraph{std::move(runs), alignment}}};
}

// Bold, so that the text follows a control word (\b) and must not run into it.
Document textDocument(const QString &text)
{
    TextStyle bold;
    bold.bold = true;
    return oneParagraph({TextRun{text, bold}});
}

// Whatever the input, the RTF must be 7-bit, free of NUL bytes and well formed.
void expectSoundRtf(const QByteArray &rtf, const rtftest::Reading &reading)
{
    // An ASSERT here returns from this helper only, so the first bad byte ends the byte checks and
    // the reader error below is then not compared.
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        ASSERT_NE(rtf[i], '\0') << "NUL byte at " << i;
        // The cast is needed because char may be signed: a byte 0xE9 would then be negative and
        // pass a plain comparison with 0x80.
        ASSERT_LT(uchar(rtf[i]), 0x80) << "8-bit byte at " << i;
    }
    EXPECT_EQ(reading.error, QString()) << rtf.toStdString();
}

// When the format cannot be written, save fails and the array stays empty, which the image test
// checks for the JPEG before relying on it.
QByteArray encodeImage(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage testImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.setPixel(0, 0, qRgb(0, 0, 255));
    return image;
}

// A 1 x 1 GIF: one transparent pixel.
const QByteArray kGif = QByteArray::fromHex("47494638396101000100800000ffffff00000021f904010000"
                                            "00002c00000000010001000002024401003b");

} // namespace

TEST(RichTextRtf, TextSurvivesEveryCharacterAsSevenBitEscapes)
{
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    struct Case {
        QString input;
        QString readBack;
        QByteArray mustContain;
    } cases[] = {
        {QStringLiteral("plain words"), QStringLiteral("plain words"), "plain words"},
        {QStringLiteral("a\\b{c}d"), QStringLiteral("a\\b{c}d"), "a\\\\b\\{c\\}d"},
        {QStringLiteral("Grüße"), QStringLiteral("Grüße"), "Gr\\u252?\\u223?e"},
        {QStringLiteral("日本"), QStringLiteral("日本"), "\\u26085?\\u26412?"},
        {QStringLiteral("\uFFFD\u8000"), QStringLiteral("\uFFFD\u8000"), "\\u-3?\\u-32768?"},
        {emoji, emoji, "\\u-10179?\\u-8704?"},
        {QStringLiteral("one\ntwo\r\nthree\rfour"), QStringLiteral("one\vtwo\vthree\vfour"), "\\line"},
        {QStringLiteral("a\tb"), QStringLiteral("a\tb"), "\\tab"},
        {QString::fromUtf16(u"nul\0 bell\a del\x7F c1\x85", 19), QStringLiteral("nul bell del c1"), "nul bell del c1}"},
        {QString(QChar(0xD83D)) + u'x' + QChar(0xDE00), QStringLiteral("\uFFFDx\uFFFD"), "\\u-3?x\\u-3?"},
        // Text after a control word must not extend it: digits, a space, a hyphen.
        {QStringLiteral("12 -3"), QStringLiteral("12 -3"), "12 -3"},
        {QStringLiteral(" lead"), QStringLiteral(" lead"), " lead"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        const QByteArray rtf = toRtf(textDocument(c.input));
        const auto reading = rtftest::read(rtf);
        expectSoundRtf(rtf, reading);
        // The single paragraph ends with \par, which the reader gives as kPar after the text.
        EXPECT_EQ(reading.text, c.readBack + kPar);
        EXPECT_TRUE(rtf.contains(c.mustContain)) << rtf.toStdString();
    }
}

// A run without a style reads as Arial at 20 half-points with colour 0, the automatic colour; 14
// points read as 28 half-points. The face with a semicolon, braces and non-ASCII letters must pass
// through the font table unchanged.
TEST(RichTextRtf, RunsKeepTheirFormatting)
{
    TextStyle heading;
    heading.bold = true;
    heading.fontFace = QStringLiteral("Courier New");
    heading.pointSize = 14;
    heading.colour = 0xFF8000;
    TextStyle emphasis;
    emphasis.italic = true;
    emphasis.underline = true;
    emphasis.colour = 0x0000FF;
    TextStyle oddFace;
    oddFace.fontFace = QStringLiteral("Sans; Ünï {x}");
    const QByteArray rtf = toRtf(oneParagraph({TextRun{QStringLiteral("Title"), heading},
                                               TextRun{QStringLiteral(" body "), {}},
                                               TextRun{QStringLiteral("stress"), emphasis},
                                               TextRun{QStringLiteral("odd"), oddFace},
                                               TextRun{QStringLiteral("again"), heading}}));
    const auto reading = rtftest::read(rtf);
    expectSoundRtf(rtf, reading);

    const rtftest::Format plain{false, false, false, QStringLiteral("Arial"), 20, 0};
    const QList<std::pair<QString, rtftest::Format>> expected = {
        {QStringLiteral("Title"), {true, false, false, QStringLiteral("Courier New"), 28, 0xFF8000}},
        {QStringLiteral(" body "), plain},
        {QStringLiteral("stress"), {false, true, true, QStringLiteral("Arial"), 20, 0x0000FF}},
        {QStringLiteral("odd"), {false, false, false, QStringLiteral("Sans; Ünï {x}"), 20, 0}},
        {QStringLiteral("again"), {true, false, false, QStringLiteral("Courier New"), 28, 0xFF8000}},
        {QString(kPar), plain},
    };
    // The size is asserted first so the loop never indexes past the read spans; the last span is
    // the paragraph mark, read with the plain format.
    ASSERT_EQ(reading.spans.size(), expected.size()) << rtf.toStdString();
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reading.spans[i].text, expected[i].first);
        EXPECT_EQ(reading.spans[i].format, expected[i].second);
    }
}

// Traced: the first row gives a1, an empty cell and c1, each ended by |, then #. The row without
// cells gives nothing. The last cell holds two paragraphs, ended by \par and by \cell. That makes
// nine ended paragraphs and nine alignments, the empty cell's among them. The counts are two rows,
// 3 + 1 = 4 \cellx and \cell, and 5 paragraphs marked \intbl.
TEST(RichTextRtf, ParagraphsKeepTheirAlignmentAndTablesTheirCells)
{
    auto text = [](const char *t) { return richtext::Run{TextRun{QString::fromUtf8(t), {}}}; };
    Table table;
    table.rows = {
        {TableCell{{Paragraph{{text("a1")}, Alignment::Right}}}, TableCell{}, TableCell{{Paragraph{{text("c1")}, {}}}}},
        {},   // a row without cells has nothing to show
        {TableCell{{Paragraph{{text("two")}, {}}, Paragraph{{text("paragraphs")}, Alignment::Centre}}}},
    };
    const Document document{{Paragraph{{text("left")}, Alignment::Left},
                             Paragraph{{text("centre")}, Alignment::Centre},
                             table,
                             Paragraph{{text("right")}, Alignment::Right},
                             Paragraph{}}};
    const QByteArray rtf = toRtf(document);
    const auto reading = rtftest::read(rtf);
    expectSoundRtf(rtf, reading);

    // \par is "\n", \cell "|", \row "#" in the read text.
    EXPECT_EQ(reading.text, QStringLiteral("left\ncentre\na1||c1|#two\nparagraphs|#right\n\n"));
    EXPECT_EQ(reading.alignments,
              QStringList({"l", "c", "r", "l", "l", "l", "c", "r", "l"}));
    EXPECT_EQ(reading.wordCounts.value("trowd"), 2);
    EXPECT_EQ(reading.wordCounts.value("row"), 2);
    EXPECT_EQ(reading.wordCounts.value("cellx"), 4);
    EXPECT_EQ(reading.wordCounts.value("cell"), 4);
    EXPECT_EQ(reading.wordCounts.value("intbl"), 5);
}

// Only runs whose bytes decode become pictures. The PNG asks 30 x 20, so 450 x 300 twips. The JPEG
// named gif is a jpegblip at its own 4 x 5 pixels. The GIF becomes a 1 x 1 pngblip. The bad and
// the empty bytes each read as "[image]", and the attachment reads as its bracketed name. Pictures
// add no text.
TEST(RichTextRtf, ImagesAreEmbeddedAndOtherRunsShowAsText)
{
    const QByteArray png = encodeImage(testImage(3, 2), "PNG");
    const QByteArray jpeg = encodeImage(testImage(4, 5), "JPEG");
    ASSERT_FALSE(jpeg.isEmpty());
    // The format name is only a claim; the bytes decide.
    const Document document = oneParagraph({
        ImageRun{QStringLiteral("png"), png, 30, 20},
        ImageRun{QStringLiteral("gif"), jpeg, 0, 0},
        ImageRun{QStringLiteral("gif"), kGif, 0, 0},
        ImageRun{QStringLiteral("png"), QByteArray("not an image\0\1", 14), 10, 10},
        ImageRun{QStringLiteral("png"), QByteArray(), 0, 0},
        AttachmentRun{QStringLiteral("report {final}.pdf")},
    });
    const QByteArray rtf = toRtf(document);
    const auto reading = rtftest::read(rtf);
    expectSoundRtf(rtf, reading);

    EXPECT_EQ(reading.text, QStringLiteral("[image][image][report {final}.pdf]") + kPar);
    ASSERT_EQ(reading.pictures.size(), 3);
    EXPECT_EQ(reading.pictures[0].blip, "pngblip");
    EXPECT_EQ(reading.pictures[0].bytes, png);
    EXPECT_EQ(reading.pictures[0].widthGoal, 30 * 15);
    EXPECT_EQ(reading.pictures[0].heightGoal, 20 * 15);
    EXPECT_EQ(reading.pictures[1].blip, "jpegblip");
    EXPECT_EQ(reading.pictures[1].bytes, jpeg);
    EXPECT_EQ(reading.pictures[1].widthGoal, 4 * 15);
    EXPECT_EQ(reading.pictures[1].heightGoal, 5 * 15);
    EXPECT_EQ(reading.pictures[2].blip, "pngblip");
    // The GIF is stored as PNG, so the bytes must decode as PNG of the same 1 x 1 size.
    const QImage fromGif = QImage::fromData(reading.pictures[2].bytes, "PNG");
    EXPECT_EQ(fromGif.size(), QSize(1, 1));
    EXPECT_EQ(reading.pictures[2].widthGoal, 15);
}

TEST(RichTextRtf, EmptyDocumentIsStillAnRtfDocument)
{
    // No blocks still gives a closed RTF group but no \par, so the read text is empty.
    const QByteArray rtf = toRtf(Document{});
    const auto reading = rtftest::read(rtf);
    expectSoundRtf(rtf, reading);
    EXPECT_EQ(reading.text, QString());
    EXPECT_TRUE(rtf.endsWith('}'));
}
