#include "platform/richtext/rtf.h"

#include "platform/richtext/rtf_picture.h"
#include "platform/richtext/stop_question.h"

#include <QStringList>

#include <algorithm>

namespace richtext {
namespace {

const QString kDefaultFace = QStringLiteral("Arial");
constexpr int kDefaultHalfPoints = 20;    // 10 pt
constexpr int kMaxPointSize = 1638;       // the largest \fs RTF allows, in points
constexpr int kTableWidthTwips = 9360;    // 6.5 inches, a letter page between margins
constexpr int kTwipsPerPixel = 15;        // at 96 pixels per inch
constexpr qsizetype kHexLineLength = 128;

class RtfWriter {
public:
    explicit RtfWriter(const Document &document) : m_document(document) {}

    QByteArray write()
    {
        collectFontsAndColours();
        raw("{");
        word("rtf", 1);
        word("ansi");
        word("ansicpg", 1252);
        word("deff", 0);
        word("uc", 1);
        writeFontTable();
        writeColourTable();
        raw("{");
        raw("\\*");
        word("generator");
        text(u"Ferrymail;");
        raw("}");
        lineEnd();
        word("f", 0);
        word("fs", kDefaultHalfPoints);
        for (const Block &block : m_document.blocks) {
            if (stopRequested())
                break;
            if (const auto *paragraph = std::get_if<Paragraph>(&block)) {
                writeParagraph(*paragraph, false);
                word("par");
                lineEnd();
            } else {
                writeTable(std::get<Table>(block));
            }
        }
        raw("}");
        return m_out;
    }

private:
    // Every face and colour the runs use, in order of first use.
    void collectFontsAndColours()
    {
        auto collectParagraph = [this](const Paragraph &paragraph) {
            for (const Run &run : paragraph.runs) {
                const auto *textRun = std::get_if<TextRun>(&run);
                if (!textRun)
                    continue;
                const TextStyle &style = textRun->style;
                if (!style.fontFace.isEmpty() && style.fontFace != kDefaultFace
                    && !m_fonts.contains(style.fontFace))
                    m_fonts.append(style.fontFace);
                if (style.colour != 0 && !m_colours.contains(style.colour))
                    m_colours.append(style.colour);
            }
        };
        forEachParagraph(m_document, collectParagraph);
    }

    void writeFontTable()
    {
        raw("{");
        word("fonttbl");
        writeFontEntry(0, "fswiss", kDefaultFace);
        for (qsizetype i = 0; i < m_fonts.size(); ++i)
            writeFontEntry(int(i + 1), "fnil", m_fonts[i]);
        raw("}");
        lineEnd();
    }

    void writeFontEntry(int index, const char *family, const QString &face)
    {
        raw("{");
        word("f", index);
        word(family);
        word("fcharset", 0);
        // A ";" ends the name in the font table, so one inside a name is written as hex.
        const QStringList parts = face.split(u';');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0)
                raw("\\'3b");
            text(parts[i]);
        }
        raw(";}");
    }

    void writeColourTable()
    {
        raw("{");
        word("colortbl");
        raw(";"); // entry 0: the reader's automatic colour, black on paper
        for (quint32 colour : m_colours) {
            word("red", int((colour >> 16) & 0xFF));
            word("green", int((colour >> 8) & 0xFF));
            word("blue", int(colour & 0xFF));
            raw(";");
        }
        raw("}");
        lineEnd();
    }

    // Writes the paragraph's properties and content; the caller ends it with \par or \cell.
    void writeParagraph(const Paragraph &paragraph, bool inTable)
    {
        word("pard");
        if (inTable)
            word("intbl");
        if (paragraph.alignment == Alignment::Centre)
            word("qc");
        else if (paragraph.alignment == Alignment::Right)
            word("qr");
        for (const Run &run : paragraph.runs) {
            if (const auto *textRun = std::get_if<TextRun>(&run))
                writeTextRun(*textRun);
            else if (const auto *image = std::get_if<ImageRun>(&run))
                writeImage(*image);
            else
                text(u'[' + std::get<AttachmentRun>(run).attachmentName + u']');
        }
    }

    void writeTextRun(const TextRun &run)
    {
        if (run.text.isEmpty())
            return;
        const TextStyle &style = run.style;
        raw("{");
        if (style.bold)
            word("b");
        if (style.italic)
            word("i");
        if (style.underline)
            word("ul");
        if (!style.fontFace.isEmpty() && style.fontFace != kDefaultFace)
            word("f", int(m_fonts.indexOf(style.fontFace) + 1));
        if (style.pointSize > 0)
            word("fs", std::min(style.pointSize, kMaxPointSize) * 2);
        if (style.colour != 0)
            word("cf", int(m_colours.indexOf(style.colour) + 1));
        text(run.text);
        raw("}");
    }

    void writeImage(const ImageRun &image)
    {
        const auto picture = rtfPicture(image);
        if (!picture) {
            text(u"[image]");
            return;
        }
        raw("{");
        word("pict");
        word(picture->blip == RtfPicture::Blip::Png ? "pngblip" : "jpegblip");
        if (!picture->size.isEmpty()) {
            word("picw", picture->size.width());
            word("pich", picture->size.height());
            word("picwgoal", picture->size.width() * kTwipsPerPixel);
            word("pichgoal", picture->size.height() * kTwipsPerPixel);
        }
        const QByteArray hex = picture->bytes.toHex();
        for (qsizetype at = 0; at < hex.size(); at += kHexLineLength) {
            lineEnd();
            m_out.append(hex.mid(at, kHexLineLength));
        }
        raw("}");
    }

    void writeTable(const Table &table)
    {
        for (const auto &row : table.rows) {
            if (row.isEmpty())
                continue;
            word("trowd");
            word("trgaph", 108);
            const qsizetype cellCount = row.size();
            for (qsizetype i = 0; i < cellCount; ++i) {
                for (const char *side : {"clbrdrt", "clbrdrl", "clbrdrb", "clbrdrr"}) {
                    word(side);
                    word("brdrs");
                    word("brdrw", 10);
                }
                // Equal widths; the right edges must grow even in a very wide row.
                word("cellx", int(cellCount <= kTableWidthTwips ? kTableWidthTwips * (i + 1) / cellCount
                                                                : i + 1));
            }
            lineEnd();
            for (qsizetype i = 0; i < cellCount; ++i) {
                const QList<Paragraph> &paragraphs = row[i].paragraphs;
                if (paragraphs.isEmpty()) {
                    word("pard");
                    word("intbl");
                }
                for (qsizetype p = 0; p < paragraphs.size(); ++p) {
                    writeParagraph(paragraphs[p], true);
                    if (p + 1 < paragraphs.size())
                        word("par");
                }
                word("cell");
                lineEnd();
            }
            word("row");
            lineEnd();
        }
    }

    // Text of the document: RTF's special characters escaped, breaks and tabs as
    // control words, everything beyond ASCII as \uN? per UTF-16 unit.
    void text(QStringView chars)
    {
        for (qsizetype i = 0; i < chars.size(); ++i) {
            char16_t unit = chars[i].unicode();
            if (isPlain(unit)) {
                // A stretch of plain characters goes out in one piece.
                qsizetype end = i + 1;
                while (end < chars.size() && isPlain(chars[end].unicode()))
                    ++end;
                delimit();
                const qsizetype at = m_out.size();
                m_out.resize(at + (end - i));
                char *out = m_out.data() + at;
                for (qsizetype k = i; k < end; ++k)
                    *out++ = char(chars[k].unicode());
                i = end - 1;
            } else if (unit == u'\r' || unit == u'\n') {
                if (unit == u'\r' && i + 1 < chars.size() && chars[i + 1] == u'\n')
                    ++i;
                word("line");
            } else if (unit == u'\t') {
                word("tab");
            } else if (unit == u'\\' || unit == u'{' || unit == u'}') {
                m_out.append('\\').append(char(unit));
                m_delimit = false;
            } else if (unit >= 0xA0) {
                if (QChar::isSurrogate(unit)) {
                    const bool pairedHigh = QChar::isHighSurrogate(unit) && i + 1 < chars.size()
                        && chars[i + 1].isLowSurrogate();
                    if (pairedHigh) {
                        writeUnicodeUnit(unit);
                        unit = chars[++i].unicode();
                    } else {
                        unit = QChar::ReplacementCharacter;
                    }
                }
                writeUnicodeUnit(unit);
            }
            // Other control characters (C0 with NUL, DEL, C1) are not text and are left out.
        }
    }

    // Printable ASCII that RTF takes as it is.
    static bool isPlain(char16_t unit)
    {
        return unit >= 0x20 && unit < 0x7F && unit != u'\\' && unit != u'{' && unit != u'}';
    }

    void writeUnicodeUnit(char16_t unit)
    {
        m_out.append("\\u").append(QByteArray::number(qint16(unit))).append('?');
        m_delimit = false;
    }

    void word(const char *name) { m_out.append('\\').append(name); m_delimit = true; }
    void word(const char *name, int parameter)
    {
        m_out.append('\\').append(name).append(QByteArray::number(parameter));
        m_delimit = true;
    }

    // Markup that needs no delimiter before it: braces, control symbols, ";".
    void raw(const char *markup) { m_out.append(markup); m_delimit = false; }

    // A control word ends at the first character that cannot belong to it; a space
    // there is taken as part of the control word, so text can follow safely.
    void delimit()
    {
        if (m_delimit)
            m_out.append(' ');
        m_delimit = false;
    }

    // Line ends only make the file readable; readers ignore them.
    void lineEnd()
    {
        delimit();
        m_out.append("\r\n");
    }

    const Document &m_document;
    QByteArray m_out;
    bool m_delimit = false;
    QStringList m_fonts;          // font n + 1; font 0 is the default face
    QList<quint32> m_colours;     // colour n + 1; colour 0 is the automatic one
};

} // namespace

QByteArray toRtf(const Document &document)
{
    return RtfWriter(document).write();
}

} // namespace richtext
