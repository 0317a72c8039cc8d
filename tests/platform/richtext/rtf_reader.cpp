/*
 * Reads RTF for the tests in one pass. A stack of group States, copied from the parent on { and
 * dropped on }, decides where each control word and character goes: body text, the font table, the
 * colour table, a picture or a skipped group. Body text is kept both whole and as spans of equal
 * Format, with the alignment logged at each paragraph and cell. The tables supply the font names
 * and colours for those formats, and a picture's hex is gathered and emitted when its outer
 * picture group closes. Malformed input stops the pass with an error in the Reading.
 */
#include "rtf_reader.h"

#include <QMap>

#include <cctype>

namespace rtftest {
namespace {

enum class Destination { Body, FontTable, ColourTable, Picture, Skipped };

// Holds the formatting and destination of one group; a group starts from a copy of its parent's,
// so closing it restores the parent's.
struct State {
    Destination destination = Destination::Body;
    bool bold = false, italic = false, underline = false;
    int font = 0, halfPoints = 0, colour = 0;
    int fontEntry = -1;      // inside the font table: the entry being named
};

class Reader {
public:
    explicit Reader(const QByteArray &rtf) : m_in(rtf) {}

    Reading run()
    {
        if (!m_in.startsWith("{\\rtf1"))
            return fail(QStringLiteral("does not start with {\\rtf1"));
        while (m_at < m_in.size() && m_result.error.isEmpty()) {
            const char c = m_in[m_at++];
            if (c == '{') {
                // A second top-level group, after the first has closed, is refused.
                if (m_stack.isEmpty() && m_started)
                    return fail(QStringLiteral("content after the document's group"));
                m_started = true;
                // The outermost group starts from defaults; nested groups copy the top of the
                // stack.
                m_stack.append(m_stack.isEmpty() ? State() : m_stack.last());
            } else if (c == '}') {
                if (m_stack.isEmpty())
                    return fail(QStringLiteral("unbalanced }"));
                closeGroup();
            } else if (c == '\\') {
                controlSequence();
            } else if (c != '\r' && c != '\n') {
                character(QChar::fromLatin1(c));
            }
            // Once the outermost group closes, any further byte is an error, a trailing newline
            // included.
            if (m_stack.isEmpty() && m_at < m_in.size())
                return fail(QStringLiteral("content after the document's group"));
        }
        if (!m_stack.isEmpty() && m_result.error.isEmpty())
            return fail(QStringLiteral("unbalanced {"));
        return m_result;
    }

private:
    Reading fail(const QString &error)
    {
        m_result.error = error;
        return m_result;
    }

    State &state() { return m_stack.last(); }

    void closeGroup()
    {
        const State closing = m_stack.takeLast();
        // A picture is emitted only when a picture group closes into a group that is not one, so
        // groups nested inside pict add to the same picture.
        if (closing.destination == Destination::Picture
            && (m_stack.isEmpty() || m_stack.last().destination != Destination::Picture)) {
            m_picture.bytes = QByteArray::fromHex(m_pictureHex);
            m_result.pictures.append(m_picture);
            m_picture = Picture();
            m_pictureHex.clear();
        }
    }

    void controlSequence()
    {
        if (m_at >= m_in.size()) {
            m_result.error = QStringLiteral("backslash at the end");
            return;
        }
        const char first = m_in[m_at];
        if (!std::isalpha(uchar(first))) {
            ++m_at;
            if (first == '\\' || first == '{' || first == '}')
                character(QChar::fromLatin1(first));
            else if (first == '\'')
                character(QChar(m_in.mid(std::exchange(m_at, m_at + 2), 2).toInt(nullptr, 16)), true);
            else if (first == '*')
                state().destination = Destination::Skipped;
            return;
        }
        QByteArray word;
        while (m_at < m_in.size() && std::isalpha(uchar(m_in[m_at])))
            word.append(m_in[m_at++]);
        QByteArray digits;
        if (m_at < m_in.size() && m_in[m_at] == '-')
            digits.append(m_in[m_at++]);
        while (m_at < m_in.size() && std::isdigit(uchar(m_in[m_at])))
            digits.append(m_in[m_at++]);
        // A single space after a control word is its delimiter, not text; for example "\fs24 x"
        // gives fs with 24 and then x.
        if (m_at < m_in.size() && m_in[m_at] == ' ')
            ++m_at;
        const bool hasParameter = !digits.isEmpty();
        // Without digits the parameter is 1, so \b turns bold on while \b0 turns it off.
        controlWord(word, hasParameter ? digits.toInt() : 1, hasParameter);
    }

    void controlWord(const QByteArray &word, int parameter, bool hasParameter)
    {
        State &s = state();
        if (s.destination == Destination::Skipped)
            return;
        if (s.destination == Destination::FontTable) {
            if (word == "f")
                s.fontEntry = parameter;
            else if (word == "u")
                unicode(parameter);
            return;
        }
        if (s.destination == Destination::ColourTable) {
            // The colour is packed as 0xRRGGBB, and each word replaces its own byte, so
            // \red255\green0\blue128 gives 0xFF0080.
            if (word == "red")
                m_colour = (m_colour & 0x00FFFF) | quint32(parameter) << 16;
            else if (word == "green")
                m_colour = (m_colour & 0xFF00FF) | quint32(parameter) << 8;
            else if (word == "blue")
                m_colour = (m_colour & 0xFFFF00) | quint32(parameter);
            return;
        }
        if (s.destination == Destination::Picture) {
            if (word.endsWith("blip"))
                m_picture.blip = word;
            else if (word == "picwgoal")
                m_picture.widthGoal = parameter;
            else if (word == "pichgoal")
                m_picture.heightGoal = parameter;
            return;
        }
        // Only words in the body are counted, since table, picture and skipped words have already
        // returned above.
        ++m_result.wordCounts[word];
        const bool on = !hasParameter || parameter != 0;
        // Destination words change only this group. plain sets the size to 24 half-points rather
        // than the 0 a fresh State has. The alignment in force is logged at each par and cell, and
        // pard returns it to "l".
        if (word == "fonttbl") s.destination = Destination::FontTable;
        else if (word == "colortbl") s.destination = Destination::ColourTable;
        else if (word == "pict") s.destination = Destination::Picture;
        else if (word == "b") s.bold = on;
        else if (word == "i") s.italic = on;
        else if (word == "ul") s.underline = on;
        else if (word == "ulnone") s.underline = false;
        else if (word == "f") s.font = parameter;
        else if (word == "fs") s.halfPoints = parameter;
        else if (word == "cf") s.colour = parameter;
        else if (word == "plain") { s.bold = s.italic = s.underline = false; s.font = 0; s.halfPoints = 24; s.colour = 0; }
        else if (word == "pard") m_alignment = QStringLiteral("l");
        else if (word == "ql") m_alignment = QStringLiteral("l");
        else if (word == "qc") m_alignment = QStringLiteral("c");
        else if (word == "qr") m_alignment = QStringLiteral("r");
        else if (word == "par") { append(kPar); m_result.alignments.append(m_alignment); }
        else if (word == "cell") { append(kCell); m_result.alignments.append(m_alignment); }
        else if (word == "row") append(kRow);
        else if (word == "line") append(kLine);
        else if (word == "tab") append(u'\t');
        else if (word == "u") unicode(parameter);
    }

    // \uN and the one fallback character after it (\uc1), which a reader skips.
    void unicode(int parameter)
    {
        // A negative parameter is a signed 16-bit unit, so -10179 + 65536 = 55357. Only a ? may
        // follow as the fallback; anything else is an error.
        character(QChar(char16_t(parameter < 0 ? parameter + 65536 : parameter)), true);
        if (m_at < m_in.size() && m_in[m_at] == '?')
            ++m_at;
        else
            m_result.error = QStringLiteral("\\u without its fallback character");
    }

    // An escaped character is always text, even where its plain form is markup.
    void character(QChar c, bool escaped = false)
    {
        State &s = state();
        switch (s.destination) {
        case Destination::Body: append(c); break;
        case Destination::FontTable:
            // In the font table an unescaped ; ends an entry, which is stored trimmed under the
            // last \f number; an escaped ; becomes part of the name.
            if (c == u';' && !escaped)
                m_fonts[s.fontEntry] = m_fontName.trimmed(), m_fontName.clear();
            else
                m_fontName.append(c);
            break;
        case Destination::ColourTable:
            // Each ; appends the colour built so far and resets it, so a table that opens with ;
            // has 0 as its first entry.
            if (c == u';')
                m_colours.append(std::exchange(m_colour, 0));
            break;
        case Destination::Picture:
            if (std::isxdigit(c.unicode()))
                m_pictureHex.append(char(c.unicode()));
            break;
        case Destination::Skipped: break;
        }
    }

    void append(QChar c)
    {
        m_result.text.append(c);
        const State &s = state();
        // An unknown font gives an empty name. Colour index 0, or any index past the table, gives
        // 0.
        Format format{s.bold, s.italic, s.underline, m_fonts.value(s.font),
                      s.halfPoints, s.colour > 0 ? m_colours.value(s.colour) : 0};
        // A new span starts whenever the format changes, so neighbouring characters with equal
        // formats share one span.
        if (m_result.spans.isEmpty() || !(m_result.spans.last().format == format))
            m_result.spans.append(Span{QString(), format});
        m_result.spans.last().text.append(c);
    }

    const QByteArray &m_in;
    qsizetype m_at = 0;
    bool m_started = false;
    QList<State> m_stack;
    Reading m_result;
    QMap<int, QString> m_fonts;
    QString m_fontName;
    QList<quint32> m_colours;
    quint32 m_colour = 0;
    Picture m_picture;
    QByteArray m_pictureHex;
    QString m_alignment = QStringLiteral("l");
};

} // namespace

Reading read(const QByteArray &rtf)
{
    return Reader(rtf).run();
}

} // namespace rtftest
