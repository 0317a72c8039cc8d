/*
 * Reads RTF into a QTextDocument in one pass. Step takes one character or control sequence at a
 * time. A stack of GroupState copies carries the character, paragraph and destination state of
 * each open group, so a closing group undoes what it set. Text is gathered in m_text and m_bytes
 * until a change of format, group or destination makes FlushText hand it to the body, the font
 * table, the colour table or the picture. Tables are built lazily: \cell and \row only set
 * m_cellPending and m_rowEnded, and EnterCellOrLeaveTable moves the cursor when the next content
 * arrives. ReadRtf and ReadRtfFile choose between this reader and ShowPlainText by whether the
 * input starts with "{\rtf", and Note gathers problems into the returned RtfReading.
 */
#include "wizard/controls/rtf_reader.h"

#include "platform/text/code_page.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QStringDecoder>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace ferry::controls {
namespace {

// A control word longer than this is kept to its first 32 letters when it is matched.
constexpr int kMaxWordLength = 32;
constexpr int kTwipsPerPixel = 15;          // 96 pixels per inch
constexpr int kMaxTwips = 31680;            // 22 inches: indents, spacing, cell edges
constexpr int kMaxHalfPoints = 3276;        // 1638 points
// Also caps \picwgoal and \pichgoal, at 8000 * 15 = 120000 twips.
constexpr int kMaxPicturePixels = 8000;     // the largest side a picture is shown at
constexpr int kMaxFallbackSkip = 10;        // \uc
// Qt's tables grow slower the larger they are, and so does a document with more
// tables: a table goes on as a new one every kMaxTableRows rows, and rows beyond
// kMaxTableRowsInAll are shown as paragraphs with their cells apart by tabs.
constexpr int kMaxTableRows = 250;
constexpr int kMaxTableRowsInAll = 1000;

// Where the text of a group goes. A group starts with its parent's destination, and the first
// control word in it may change that.
enum class Destination {
    Body,        // shown
    FontTable,
    ColourTable,
    Picture,
    Skip,        // read over
};

enum class Align { Left, Centre, Right, Justify };

// The character formatting in effect; CharFormat turns it into a QTextCharFormat for each piece of
// text inserted.
struct CharState {
    bool bold = false, italic = false, underline = false, strike = false;
    int font = -1;              // index into the font table; -1: the document's default
    int halfPoints = 0;         // 0: the document's default size
    int colour = 0;             // index into the colour table; 0: automatic
    int background = 0;
    int script = 0;             // -1 subscript, 1 superscript
};

// Paragraph properties. ApplyBlockFormat applies them to the cursor's block when a paragraph, a
// cell or the document ends, not when they are set.
struct ParaState {
    Align align = Align::Left;
    int leftIndent = 0, rightIndent = 0, firstIndent = 0; // twips
    int spaceBefore = 0, spaceAfter = 0;
    bool inTable = false;
};

// One open group. OpenGroup copies the parent's state into it, so formatting set inside the group
// is undone when the group closes.
struct GroupState {
    Destination destination = Destination::Body;
    CharState chars;
    ParaState para;
    int fallbackSkip = 1;       // \uc
    bool starred = false;       // the group began with \*
    bool firstWord = true;      // no control word seen in this group yet
};

struct Font {
    QString name;
    int codePage = 0;           // 0: the document's
};

// Collected from a \pict group; InsertPicture turns it into an image when the group closes.
struct Picture {
    QByteArray bytes;
    // The first hex digit of a byte that is still waiting for its second; -1 when there is none.
    int hexNibble = -1;
    int width = 0, height = 0;          // \picw \pich (pixels, or units of the metafile)
    int widthGoal = 0, heightGoal = 0;  // twips
    // Percentages from \picscalex and \picscaley, kept within 1 to 1000.
    int scaleX = 100, scaleY = 100;
    // Set once kMaxPictureBytes has been reached; a picture marked this way is not shown.
    bool truncated = false;
};

// Takes qint64 so that parameters near the int limits clamp without overflow.
int Clamp(qint64 value, int low, int high)
{
    return int(std::clamp<qint64>(value, low, high));
}

// The code page of an RTF character set (\fcharset).
int CodePageOfCharset(int charset)
{
    // A \fcharset value with no entry here gives 0, so that font's text is read in the document's
    // code page.
    switch (charset) {
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return 0;
    }
}

QString DecodeCodePage(const QByteArray &bytes, int codePage)
{
    // 0 and 1252 go straight to the system code page conversion. So does a code page whose decoder
    // Qt lacks, or whose decoder fails on these bytes.
    if (codePage != 0 && codePage != 1252) {
        // Example: 1251 gives "windows-1251" and 932 gives "cp932".
        const QByteArray name = codePage == 874 || (codePage >= 1250 && codePage <= 1258)
            ? "windows-" + QByteArray::number(codePage)
            : "cp" + QByteArray::number(codePage);
        QStringDecoder decoder(name.constData());
        if (decoder.isValid()) {
            QString text = decoder.decode(bytes);
            if (!decoder.hasError())
                return text;
        }
    }
    return ferry::fromSystemCodePage(bytes);
}

// Holds the whole state of one reading; it is built for one input and Run is its only public
// entry.
class Reader
{
public:
    Reader(QStringView input, bool bytesInput, QTextDocument *document, const std::atomic<bool> *stop)
        : m_in(input), m_bytesInput(bytesInput), m_document(document), m_cursor(document), m_stop(stop)
    {
    }

    // leadingText, when not empty, becomes a paragraph of its own before the RTF text.
    RtfReading Run(const QString &leadingText)
    {
        m_document->clear();
        // Nothing read is ever undone; recording every insertion would only cost time.
        const bool undo = m_document->isUndoRedoEnabled();
        m_document->setUndoRedoEnabled(false);
        // The cursor is made again after clear so that it points into the emptied document.
        m_cursor = QTextCursor(m_document);
        // One edit block for the whole reading: the document takes in the
        // change once at its end, not after every piece inserted.
        m_cursor.beginEditBlock();
        if (!leadingText.isEmpty()) {
            m_cursor.insertText(leadingText);
            m_cursor.insertBlock();
        }
        // The loop ends at the end of the input, when the outermost group closes (m_ended), or
        // when a stop is seen. The stop flag is read only every kStepsBetweenStopTests steps.
        for (qsizetype steps = 1; m_at < m_in.size() && !m_ended; ++steps) {
            Step();
            if (m_stop && steps % kStepsBetweenStopTests == 0 && m_stop->load()) {
                Note(QStringLiteral("The reading was stopped."));
                break;
            }
        }
        FlushText();
        // Groups left open mean CloseGroup never reached the outermost one, so the last paragraph
        // gets its format here instead.
        if (!m_stack.isEmpty()) {
            Note(QStringLiteral("The RTF text ends before all its groups are closed; what was read is shown."));
            ApplyBlockFormat();
        }
        m_cursor.endEditBlock();
        m_document->setUndoRedoEnabled(undo);
        return m_reading;
    }

private:
    // ---- Tokens ----

    void Step()
    {
        const QChar c = m_in[m_at++];
        if (c == u'{') {
            OpenGroup();
        } else if (c == u'}') {
            CloseGroup();
        } else if (c == u'\\') {
            ControlSequence();
        } else if (c == u'\r' || c == u'\n') {
            // line ends of the file are no text
        } else if (m_ignoredDepth == 0 && !m_stack.isEmpty()) {
            switch (State().destination) {
            case Destination::Picture:
                PictureHex(c);
                break;
            case Destination::Skip:
                break;
            default:
                // In byte input each char is one byte of the file, read as Latin-1. Bytes from
                // 0x80 up are gathered as code-page bytes, like \'hh, and FlushBytes decodes them
                // together.
                if (m_bytesInput && c.unicode() >= 0x80)
                    HexByte(char(c.unicode()));
                else
                    Character(c);
                break;
            }
        }
    }

    void OpenGroup()
    {
        // Past the depth limit, groups are only counted in m_ignoredDepth and everything inside
        // them is dropped until they close. The note is made once, for the first such group.
        if (m_ignoredDepth > 0 || m_stack.size() >= kMaxDepth) {
            if (m_ignoredDepth++ == 0)
                Note(QStringLiteral("The RTF text nests its groups too deeply; the deepest parts are left out."));
            return;
        }
        FlushText();
        m_fallbackToSkip = 0;
        // The outermost group starts from the defaults and every other group starts as a copy of
        // its parent. starred and firstWord are reset because they belong to each group alone.
        GroupState state = m_stack.isEmpty() ? GroupState() : m_stack.last();
        state.starred = false;
        state.firstWord = true;
        m_stack.append(state);
    }

    void CloseGroup()
    {
        if (m_ignoredDepth > 0) {
            --m_ignoredDepth;
            return;
        }
        // A "}" with no open group is ignored.
        if (m_stack.isEmpty())
            return;
        FlushText();
        m_fallbackToSkip = 0;
        if (m_stack.size() == 1)
            ApplyBlockFormat(); // the last paragraph keeps its properties without a closing \par
        const GroupState closing = m_stack.takeLast();
        // Nested groups inside \pict share its destination, so the picture is inserted only when
        // the outermost picture group closes.
        if (closing.destination == Destination::Picture && (m_stack.isEmpty() || State().destination != Destination::Picture))
            InsertPicture();
        // The last font entry of a group may end without its ";".
        if (closing.destination == Destination::FontTable && m_fontEntry >= 0)
            EndFontEntry();
        if (m_stack.isEmpty())
            m_ended = true; // the document's group is closed: anything after it is not RTF
    }

    void ControlSequence()
    {
        if (m_at >= m_in.size())
            return;
        const QChar c = m_in[m_at];
        // A backslash followed by a non-letter is a control symbol of one character, such as \' or
        // \{.
        if (!IsLetter(c)) {
            ++m_at;
            ControlSymbol(c);
            return;
        }
        const qsizetype start = m_at;
        while (m_at < m_in.size() && IsLetter(m_in[m_at]))
            ++m_at;
        // Example: in "\fs24 text" the word is "fs" and the parameter is 24, and the one space
        // after it is consumed as part of the control word.
        const QString word = m_in.mid(start, std::min<qsizetype>(m_at - start, kMaxWordLength)).toString();
        bool hasParameter = false;
        qint64 parameter = 0;
        bool negative = false;
        // A minus counts only when a digit follows it.
        if (m_at < m_in.size() && m_in[m_at] == u'-' && m_at + 1 < m_in.size() && m_in[m_at + 1].isDigit()) {
            negative = true;
            ++m_at;
        }
        while (m_at < m_in.size() && m_in[m_at].isDigit()) {
            hasParameter = true;
            // Digits stop adding once the value reaches the int maximum, and the result is then
            // clamped to that maximum, so an overlong parameter cannot overflow.
            if (parameter < std::numeric_limits<int>::max())
                parameter = parameter * 10 + m_in[m_at].digitValue();
            ++m_at;
        }
        parameter = std::min<qint64>(parameter, std::numeric_limits<int>::max());
        if (negative)
            parameter = -parameter;
        if (m_at < m_in.size() && m_in[m_at] == u' ')
            ++m_at;
        // \bin is handled before the ignore tests because its bytes must be read over in every
        // case; otherwise they would be read as RTF.
        if (word == QLatin1String("bin")) {
            Binary(hasParameter ? parameter : 0);
            return;
        }
        if (m_ignoredDepth > 0 || m_stack.isEmpty())
            return;
        if (m_fallbackToSkip > 0) {
            // A control word in place of the text after \uN is skipped as one character.
            --m_fallbackToSkip;
            return;
        }
        // The parameter is already within the int range, so the narrowing keeps its value.
        ControlWord(word, hasParameter, int(parameter));
        // Only control words clear firstWord; control symbols such as \* do not, so in "{\*\word"
        // the \word is still the group's first word.
        if (!m_stack.isEmpty())
            State().firstWord = false;
    }

    static bool IsLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

    void ControlSymbol(QChar c)
    {
        if (m_ignoredDepth > 0 || m_stack.isEmpty())
            return;
        switch (c.unicode()) {
        case u'\'': {
            // Both digits must be present and hexadecimal. Otherwise nothing is consumed past the
            // apostrophe, and the characters after it are read as text.
            const int high = m_at < m_in.size() ? HexValue(m_in[m_at]) : -1;
            const int low = m_at + 1 < m_in.size() ? HexValue(m_in[m_at + 1]) : -1;
            if (high < 0 || low < 0)
                return; // a broken escape: nothing to show
            m_at += 2;
            HexByte(char(high * 16 + low));
            return;
        }
        case u'*':
            State().starred = true;
            return;
        case u'~': Character(QChar(0x00A0)); return;
        case u'_': Character(QChar(0x2011)); return;
        case u'-': return; // an optional hyphen
        case u'\r':
        case u'\n': ControlWord(QStringLiteral("par"), false, 0); return;
        case u'\\':
        case u'{':
        case u'}': Character(c); return;
        default: return;
        }
    }

    // The value of a hexadecimal digit; -1 for any other character.
    static int HexValue(QChar c) { return int(QStringView(u"0123456789abcdef").indexOf(c.toLower())); }

    // \binN: N bytes of binary data follow; a picture keeps them, anything else
    // reads over them.
    void Binary(qint64 count)
    {
        // The count is kept to the input that is left, so a large N ends the reading at the end of
        // the input.
        count = std::clamp<qint64>(count, 0, m_in.size() - m_at);
        // Only a picture keeps the bytes. Each byte is the low 8 bits of its char, which in byte
        // input is the file's own byte.
        if (m_ignoredDepth == 0 && !m_stack.isEmpty() && State().destination == Destination::Picture) {
            for (qsizetype i = 0; i < count; ++i)
                PictureByte(char(m_in[m_at + i].unicode() & 0xFF));
        }
        m_at += count;
    }

    // ---- Control words ----

    void ControlWord(const QString &word, bool hasParameter, int parameter)
    {
        // Nothing inside a skipped group has any effect, not even words that open a destination.
        GroupState &state = State();
        if (state.destination == Destination::Skip)
            return;
        if (state.destination != Destination::Body)
            FlushText(); // table entries end at the ";" before the next word
        // Destination words count only when they are the first word of their group.
        if (state.firstWord && Destinations(word, state))
            return;
        // An unknown word after \* at the start of a group makes the whole group skipped; without
        // \* the word goes on to the tests below.
        if (state.starred && state.firstWord) {
            // An ignorable destination the reader does not know.
            FlushText();
            state.destination = Destination::Skip;
            return;
        }
        // In a font table, colour table or picture group, words are read only for that
        // destination, and unknown ones are dropped.
        if (state.destination == Destination::FontTable) {
            FontTableWord(word, parameter);
            return;
        }
        if (state.destination == Destination::ColourTable) {
            ColourTableWord(word, parameter);
            return;
        }
        if (state.destination == Destination::Picture) {
            PictureWord(word, parameter);
            return;
        }
        // A word that none of these handles is finally looked up as a special character; if it is
        // not one, it is ignored.
        if (DocumentWord(word, hasParameter, parameter))
            return;
        if (CharacterWord(word, hasParameter, parameter))
            return;
        if (ParagraphWord(word, parameter))
            return;
        if (TableWord(word, parameter))
            return;
        SpecialCharacterWord(word, parameter);
    }

    // The words that open a destination, at the start of a group. True when
    // handled.
    bool Destinations(const QString &word, GroupState &state)
    {
        // Groups whose content the preview does not show; their destination becomes Skip.
        static const QStringList kSkipped = {
            QStringLiteral("info"),      QStringLiteral("stylesheet"), QStringLiteral("header"),
            QStringLiteral("headerl"),   QStringLiteral("headerr"),    QStringLiteral("headerf"),
            QStringLiteral("footer"),    QStringLiteral("footerl"),    QStringLiteral("footerr"),
            QStringLiteral("footerf"),   QStringLiteral("footnote"),   QStringLiteral("annotation"),
            QStringLiteral("listtable"), QStringLiteral("listoverridetable"), QStringLiteral("revtbl"),
            QStringLiteral("nonshppict"), QStringLiteral("pntxta"),   QStringLiteral("pntxtb"),
            QStringLiteral("xe"),        QStringLiteral("tc"),         QStringLiteral("object"),
            QStringLiteral("fldinst"),   QStringLiteral("generator"),  QStringLiteral("filetbl"),
            QStringLiteral("rsidtbl"),   QStringLiteral("datastore"),  QStringLiteral("themedata"),
        };
        if (word == QLatin1String("fonttbl")) {
            FlushText();
            state.destination = Destination::FontTable;
            return true;
        }
        if (word == QLatin1String("colortbl")) {
            FlushText();
            state.destination = Destination::ColourTable;
            m_colours.clear();
            m_colourPending = false;
            return true;
        }
        if (word == QLatin1String("pict")) {
            FlushText();
            state.destination = Destination::Picture;
            m_picture = Picture();
            return true;
        }
        // These open no destination of their own: their content is read as body text, even when
        // they follow \*.
        if (word == QLatin1String("shppict") || word == QLatin1String("fldrslt") || word == QLatin1String("result")) {
            state.starred = false; // shown as body text
            return true;
        }
        if (kSkipped.contains(word)) {
            FlushText();
            state.destination = Destination::Skip;
            return true;
        }
        return false;
    }

    // Returns true for document-level words that are handled here, or that are known and have no
    // effect.
    bool DocumentWord(const QString &word, bool hasParameter, int parameter)
    {
        if (word == QLatin1String("ansicpg")) {
            m_codePage = parameter;
            return true;
        }
        if (word == QLatin1String("deff")) {
            m_defaultFont = parameter;
            return true;
        }
        if (word == QLatin1String("uc")) {
            State().fallbackSkip = Clamp(parameter, 0, kMaxFallbackSkip);
            return true;
        }
        if (word == QLatin1String("u") && hasParameter) {
            // Pending bytes are decoded first so that the text keeps its order.
            FlushBytes();
            // A signed 16-bit value; a negative one stands for the unit 65536 + N.
            m_text.append(QChar(char16_t(std::clamp(parameter < 0 ? parameter + 65536 : parameter, 0, 65535))));
            m_fallbackToSkip = State().fallbackSkip;
            return true;
        }
        return word == QLatin1String("rtf") || word == QLatin1String("ansi") || word == QLatin1String("mac")
            || word == QLatin1String("pc") || word == QLatin1String("pca");
    }

    bool CharacterWord(const QString &word, bool hasParameter, int parameter)
    {
        CharState &chars = State().chars;
        // \b and \b1 turn bold on; \b0 turns it off.
        const bool on = !hasParameter || parameter != 0;
        // Text gathered so far is placed with the old format before the field changes. Setting a
        // value the field already holds leaves the gathered text together.
        const auto set = [this](auto &field, auto value) {
            if (field != value) {
                FlushText();
                field = value;
            }
        };
        if (word == QLatin1String("plain")) {
            FlushText();
            chars = CharState();
        } else if (word == QLatin1String("b")) {
            set(chars.bold, on);
        } else if (word == QLatin1String("i")) {
            set(chars.italic, on);
        } else if (word == QLatin1String("ulnone")) {
            set(chars.underline, false);
        } else if (word.startsWith(QLatin1String("ul")) && word != QLatin1String("ulc")) {
            set(chars.underline, on);
        } else if (word == QLatin1String("strike") || word == QLatin1String("striked")) {
            set(chars.strike, on);
        } else if (word == QLatin1String("f")) {
            set(chars.font, parameter);
        } else if (word == QLatin1String("fs")) {
            set(chars.halfPoints, Clamp(parameter, 0, kMaxHalfPoints));
        } else if (word == QLatin1String("cf")) {
            set(chars.colour, parameter);
        } else if (word == QLatin1String("cb") || word == QLatin1String("highlight")
                   || word == QLatin1String("chcbpat")) {
            set(chars.background, parameter);
        } else if (word == QLatin1String("super")) {
            set(chars.script, 1);
        } else if (word == QLatin1String("sub")) {
            set(chars.script, -1);
        } else if (word == QLatin1String("nosupersub")) {
            set(chars.script, 0);
        } else {
            return false;
        }
        return true;
    }

    bool ParagraphWord(const QString &word, int parameter)
    {
        ParaState &para = State().para;
        // \par, \page and \sect end a paragraph. The alignment, indent and spacing words below
        // only change ParaState, which the block receives when it ends.
        if (word == QLatin1String("par")) {
            FlushText();
            EndParagraph();
        } else if (word == QLatin1String("pard")) {
            FlushText();
            para = ParaState();
        } else if (word == QLatin1String("ql")) {
            para.align = Align::Left;
        } else if (word == QLatin1String("qc")) {
            para.align = Align::Centre;
        } else if (word == QLatin1String("qr")) {
            para.align = Align::Right;
        } else if (word == QLatin1String("qj")) {
            para.align = Align::Justify;
        } else if (word == QLatin1String("li")) {
            para.leftIndent = Clamp(parameter, -kMaxTwips, kMaxTwips);
        } else if (word == QLatin1String("ri")) {
            para.rightIndent = Clamp(parameter, -kMaxTwips, kMaxTwips);
        } else if (word == QLatin1String("fi")) {
            para.firstIndent = Clamp(parameter, -kMaxTwips, kMaxTwips);
        } else if (word == QLatin1String("sb")) {
            para.spaceBefore = Clamp(parameter, 0, kMaxTwips);
        } else if (word == QLatin1String("sa")) {
            para.spaceAfter = Clamp(parameter, 0, kMaxTwips);
        } else if (word == QLatin1String("intbl")) {
            // \intbl decides where the next text goes, so the text gathered before it is placed
            // first.
            FlushText();
            para.inTable = true;
        } else if (word == QLatin1String("page") || word == QLatin1String("sect")) {
            FlushText();
            EndParagraph();
        } else {
            return false;
        }
        return true;
    }

    bool TableWord(const QString &word, int parameter)
    {
        // \trowd starts a row definition. The \cellx words after it give the column edges used for
        // new tables and new rows.
        if (word == QLatin1String("trowd")) {
            FlushText();
            m_cellEdges.clear();
        } else if (word == QLatin1String("cellx")) {
            // Right edges in twips, measured from the row's left. Edges beyond kMaxColumns are
            // dropped.
            if (m_cellEdges.size() < kMaxColumns)
                m_cellEdges.append(Clamp(parameter, 0, kMaxTwips));
        } else if (word == QLatin1String("cell")) {
            // \cell only marks a move to the next column; the cursor moves when content next
            // arrives. Outside a table or a flat row it does nothing.
            FlushText();
            if (m_table || m_flatRow) {
                ApplyBlockFormat();
                ++m_column;
                m_cellPending = true;
            }
        } else if (word == QLatin1String("row")) {
            FlushText();
            // \row likewise only marks that the next content starts a new row.
            if (m_table || m_flatRow) {
                ApplyBlockFormat();
                m_rowEnded = true;
            }
        } else if (word == QLatin1String("nestcell") || word == QLatin1String("nestrow")) {
            // Nested tables are shown flat, their cells as paragraphs.
            FlushText();
            EndParagraph();
        } else {
            return false;
        }
        return true;
    }

    void SpecialCharacterWord(const QString &word, int)
    {
        // Words that stand for one character; \tab and \line give a tab and a line separator
        // within the same paragraph.
        static const QHash<QString, char16_t> kSymbols = {
            {QStringLiteral("line"), 0x2028},    {QStringLiteral("tab"), u'\t'},
            {QStringLiteral("emdash"), 0x2014},  {QStringLiteral("endash"), 0x2013},
            {QStringLiteral("bullet"), 0x2022},  {QStringLiteral("lquote"), 0x2018},
            {QStringLiteral("rquote"), 0x2019},  {QStringLiteral("ldblquote"), 0x201C},
            {QStringLiteral("rdblquote"), 0x201D}, {QStringLiteral("emspace"), 0x2003},
            {QStringLiteral("enspace"), 0x2002}, {QStringLiteral("qmspace"), 0x2005},
        };
        const auto found = kSymbols.constFind(word);
        if (found != kSymbols.constEnd())
            Character(QChar(found.value()));
    }

    // ---- Font and colour tables ----

    void FontTableWord(const QString &word, int parameter)
    {
        // A new \fN ends any entry not yet closed by ";" and starts the entry with index N.
        if (word == QLatin1String("f")) {
            if (m_fontEntry >= 0)
                EndFontEntry();
            m_fontEntry = parameter;
            m_fontName.clear();
            m_fontCodePage = 0;
        } else if (word == QLatin1String("fcharset")) {
            // \cpg, when present after \fcharset, replaces the code page derived from the
            // character set.
            m_fontCodePage = CodePageOfCharset(parameter);
        } else if (word == QLatin1String("cpg")) {
            m_fontCodePage = parameter;
        }
    }

    // The font name is the text up to ";". Text that arrives while no entry is open is dropped.
    void FontTableText(const QString &text)
    {
        for (const QChar c : text) {
            if (c == u';')
                EndFontEntry();
            else if (m_fontEntry >= 0)
                m_fontName.append(c);
        }
    }

    void EndFontEntry()
    {
        // An entry with an index already in the table replaces the earlier one; at most 4096 fonts
        // are kept.
        if (m_fontEntry >= 0 && m_fonts.size() < 4096)
            m_fonts.insert(m_fontEntry, Font{m_fontName.trimmed(), m_fontCodePage});
        m_fontEntry = -1;
        m_fontName.clear();
    }

    void ColourTableWord(const QString &word, int parameter)
    {
        // Colour components outside 0 to 255 are clamped into that range.
        const int value = Clamp(parameter, 0, 255);
        if (word == QLatin1String("red"))
            m_colour.setRed(value);
        else if (word == QLatin1String("green"))
            m_colour.setGreen(value);
        else if (word == QLatin1String("blue"))
            m_colour.setBlue(value);
        else
            return;
        m_colourPending = true;
    }

    void ColourTableText(const QString &text)
    {
        for (const QChar c : text) {
            if (c != u';')
                continue;
            // Each ";" ends an entry. An entry with no \red, \green or \blue is kept as an invalid
            // QColor, which CharFormat treats as automatic. Example:
            // "{\colortbl;\red255\green0\blue0;}" gives entry 0 automatic and entry 1 pure red.
            if (m_colours.size() < 65536)
                m_colours.append(m_colourPending ? m_colour : QColor());
            // Components that the next entry does not name start from 0.
            m_colour = QColor(0, 0, 0);
            m_colourPending = false;
        }
    }

    // ---- Pictures ----

    void PictureWord(const QString &word, int parameter)
    {
        if (word == QLatin1String("picw"))
            m_picture.width = Clamp(parameter, 0, 1 << 20);
        else if (word == QLatin1String("pich"))
            m_picture.height = Clamp(parameter, 0, 1 << 20);
        else if (word == QLatin1String("picwgoal"))
            m_picture.widthGoal = Clamp(parameter, 0, kMaxPicturePixels * kTwipsPerPixel);
        else if (word == QLatin1String("pichgoal"))
            m_picture.heightGoal = Clamp(parameter, 0, kMaxPicturePixels * kTwipsPerPixel);
        else if (word == QLatin1String("picscalex"))
            m_picture.scaleX = Clamp(parameter, 1, 1000);
        else if (word == QLatin1String("picscaley"))
            m_picture.scaleY = Clamp(parameter, 1, 1000);
    }

    void PictureHex(QChar c)
    {
        // Characters that are not hex digits, such as spaces, are read over.
        const int value = HexValue(c);
        if (value < 0)
            return;
        if (m_picture.hexNibble < 0) {
            m_picture.hexNibble = value;
        } else {
            // Example: the digits "8" then "9" give the byte 0x89.
            PictureByte(char(m_picture.hexNibble * 16 + value));
            m_picture.hexNibble = -1;
        }
    }

    void PictureByte(char byte)
    {
        // Bytes beyond kMaxPictureBytes are not kept, and the picture is marked truncated.
        if (m_picture.bytes.size() < kMaxPictureBytes)
            m_picture.bytes.append(byte);
        else
            m_picture.truncated = true;
    }

    void InsertPicture()
    {
        // m_picture is reset so that a later \pict starts empty.
        Picture picture = std::move(m_picture);
        m_picture = Picture();
        if (picture.truncated) {
            Note(QStringLiteral("A picture of the RTF text is too large to show."));
            return;
        }
        QBuffer buffer(&picture.bytes);
        QImageReader reader(&buffer);
        const QImage image = reader.read();
        if (image.isNull())
            return; // a kind of picture Qt cannot show (such as a metafile)
        QSize shown = image.size();
        // Both goals must be given; otherwise the image's own size in pixels is used.
        if (picture.widthGoal > 0 && picture.heightGoal > 0)
            shown = QSize(picture.widthGoal / kTwipsPerPixel, picture.heightGoal / kTwipsPerPixel);
        // Example: \picwgoal1500\pichgoal750\picscalex50 gives 1500/15 = 100 pixels at 50%, so 50
        // wide, and 750/15 = 50 pixels at 100%, so 50 high.
        shown = QSize(std::clamp(shown.width() * picture.scaleX / 100, 1, kMaxPicturePixels),
                      std::clamp(shown.height() * picture.scaleY / 100, 1, kMaxPicturePixels));
        // Each picture gets its own resource name, numbered from 1, which the image format refers
        // to.
        const QUrl name(QStringLiteral("rtf-picture:%1").arg(++m_pictureCount));
        m_document->addResource(QTextDocument::ImageResource, name, image);
        // A picture counts as content, so like text it goes into the current table cell or after a
        // table.
        EnterCellOrLeaveTable();
        QTextImageFormat format;
        format.setName(name.toString());
        format.setWidth(shown.width());
        format.setHeight(shown.height());
        m_cursor.insertImage(format);
    }

    // ---- Text ----

    void Character(QChar c)
    {
        if (m_fallbackToSkip > 0) {
            --m_fallbackToSkip;
            return;
        }
        // Bytes gathered before this character are decoded first so that the order holds.
        FlushBytes();
        m_text.append(c);
    }

    void HexByte(char byte)
    {
        if (m_fallbackToSkip > 0) {
            --m_fallbackToSkip;
            return;
        }
        m_bytes.append(byte);
    }

    void FlushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        const QByteArray bytes = std::exchange(m_bytes, QByteArray());
        // All gathered bytes are decoded together, so a character made of two bytes in a
        // multi-byte code page is not split.
        m_text.append(DecodeCodePage(bytes, CurrentCodePage()));
    }

    // Returns the code page of the current font (\f, else \deff) when its font table entry has
    // one; otherwise it returns \ansicpg, which defaults to 1252.
    int CurrentCodePage() const
    {
        if (m_stack.isEmpty())
            return m_codePage;
        // Every change of \f flushes text first, so bytes are decoded with the font they were
        // written in.
        const int font = State().chars.font >= 0 ? State().chars.font : m_defaultFont;
        const auto found = m_fonts.constFind(font);
        if (found != m_fonts.constEnd() && found->codePage != 0)
            return found->codePage;
        return m_codePage;
    }

    // Hands the text gathered so far to its destination.
    void FlushText()
    {
        FlushBytes();
        if (m_text.isEmpty())
            return;
        const QString text = std::exchange(m_text, QString());
        if (m_stack.isEmpty())
            return;
        switch (State().destination) {
        case Destination::Body:
            InsertText(text);
            break;
        case Destination::FontTable:
            FontTableText(text);
            break;
        case Destination::ColourTable:
            ColourTableText(text);
            break;
        // Text that reaches a picture group this way is read as hex digits.
        case Destination::Picture:
            for (const QChar c : text)
                PictureHex(c);
            break;
        case Destination::Skip:
            break;
        }
    }

    void InsertText(const QString &text)
    {
        // Content decides the table state, so this may make a table, a row or a column, or leave
        // the table, before the text goes in.
        EnterCellOrLeaveTable();
        m_cursor.insertText(text, CharFormat());
    }

    QTextCharFormat CharFormat() const
    {
        const CharState &chars = State().chars;
        QTextCharFormat format;
        format.setFontWeight(chars.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(chars.italic);
        format.setFontUnderline(chars.underline);
        format.setFontStrikeOut(chars.strike);
        // An \f with no font table entry, or an entry with an empty name, leaves the font family
        // unset.
        const auto font = m_fonts.constFind(chars.font >= 0 ? chars.font : m_defaultFont);
        if (font != m_fonts.constEnd() && !font->name.isEmpty())
            format.setFontFamilies({font->name});
        // Half points become points: \fs24 gives 12 points.
        if (chars.halfPoints > 0)
            format.setFontPointSize(chars.halfPoints / 2.0);
        // Index 0, and indexes past the end of the table, leave the colour automatic.
        if (chars.colour > 0 && chars.colour < m_colours.size() && m_colours[chars.colour].isValid())
            format.setForeground(m_colours[chars.colour]);
        if (chars.background > 0 && chars.background < m_colours.size() && m_colours[chars.background].isValid())
            format.setBackground(m_colours[chars.background]);
        if (chars.script != 0)
            format.setVerticalAlignment(chars.script > 0 ? QTextCharFormat::AlignSuperScript
                                                         : QTextCharFormat::AlignSubScript);
        return format;
    }

    // ---- Paragraphs and tables ----

    void EndParagraph()
    {
        EnterCellOrLeaveTable();
        ApplyBlockFormat();
        m_cursor.insertBlock();
    }

    // Gives the block the cursor is in the paragraph properties now in effect.
    void ApplyBlockFormat()
    {
        // With no group open, as after the outermost group has closed, the default properties
        // apply.
        const ParaState para = m_stack.isEmpty() ? ParaState() : State().para;
        QTextBlockFormat format;
        switch (para.align) {
        case Align::Left: format.setAlignment(Qt::AlignLeft); break;
        case Align::Centre: format.setAlignment(Qt::AlignHCenter); break;
        case Align::Right: format.setAlignment(Qt::AlignRight); break;
        case Align::Justify: format.setAlignment(Qt::AlignJustify); break;
        }
        // Twips become pixels: \li720 gives 48 pixels.
        format.setLeftMargin(para.leftIndent / double(kTwipsPerPixel));
        format.setRightMargin(para.rightIndent / double(kTwipsPerPixel));
        format.setTextIndent(para.firstIndent / double(kTwipsPerPixel));
        format.setTopMargin(para.spaceBefore / double(kTwipsPerPixel));
        format.setBottomMargin(para.spaceAfter / double(kTwipsPerPixel));
        m_cursor.setBlockFormat(format);
    }

    // Before content is placed: into the table's current cell when the paragraph
    // is in a table (making the table, a row or a column as needed), or after the
    // table when it is not.
    void EnterCellOrLeaveTable()
    {
        const bool inTable = !m_stack.isEmpty() && State().para.inTable;
        if (!inTable) {
            LeaveTable();
            return;
        }
        // Example: with kMaxTableRows at 250, the 251st row of a table starts a second table
        // directly after the first.
        if (m_table && m_rowEnded && m_table->rows() >= kMaxTableRows)
            LeaveTable();
        // Once kMaxTableRowsInAll rows have been made, each further row begins as a flat
        // paragraph. A row already started in a table is finished there.
        if (m_tableRows >= kMaxTableRowsInAll && (!m_table || m_rowEnded)) {
            if (m_table)
                LeaveTable();
            EnterFlatCell();
            return;
        }
        if (!m_table) {
            // The column count comes from the \cellx words of the current definition, with at
            // least 1; three \cellx give three columns.
            const int columns = std::max<int>(1, int(m_cellEdges.size()));
            m_table = m_cursor.insertTable(1, columns, TableFormat());
            ++m_tableRows;
            m_row = 0;
            m_column = 0;
            m_rowEnded = false;
            m_cellPending = false;
            // The new table's first row is already counted in m_tableRows, and the cursor moves
            // into its first cell.
            m_cursor = m_table->cellAt(0, 0).firstCursorPosition();
            return;
        }
        if (m_rowEnded) {
            m_table->appendRows(1);
            ++m_tableRows;
            ++m_row;
            m_column = 0;
            m_rowEnded = false;
            // Set so that the block below moves the cursor into column 0 of the new row.
            m_cellPending = true;
            const int wanted = std::max<int>(1, int(m_cellEdges.size()));
            // A wider definition adds columns to the whole table; a narrower one leaves the extra
            // columns of its rows empty.
            if (wanted > m_table->columns())
                m_table->appendColumns(wanted - m_table->columns());
        }
        if (m_cellPending) {
            m_cellPending = false;
            // A \cell past the last column adds a column, unless the table already has
            // kMaxColumns; then the cursor stays where it is.
            if (m_column >= m_table->columns()) {
                if (m_table->columns() >= kMaxColumns)
                    return; // the cells beyond the last column go on in the last cell
                m_table->appendColumns(1);
            }
            // lastCursorPosition is used so that content is added after what the cell already
            // holds.
            m_cursor = m_table->cellAt(m_row, m_column).lastCursorPosition();
        }
    }

    // A row shown as a paragraph: a new paragraph for each row, a tab between cells.
    void EnterFlatCell()
    {
        // A row end starts a new paragraph, and a cell end adds a tab.
        if (m_rowEnded) {
            m_cursor.insertBlock();
            m_rowEnded = false;
            m_cellPending = false;
        } else if (m_cellPending) {
            m_cursor.insertText(QStringLiteral("\t"));
            m_cellPending = false;
        }
        m_flatRow = true;
    }

    void LeaveTable()
    {
        // A flat row left at its end gets its paragraph break here, so the text that follows
        // starts on its own line.
        if (m_flatRow) {
            if (m_rowEnded)
                m_cursor.insertBlock();
            m_rowEnded = false;
            m_cellPending = false;
            m_flatRow = false;
        }
        if (!m_table)
            return;
        // The cursor goes to the block after the table, where content outside the table continues.
        m_cursor = m_table->lastCursorPosition();
        m_cursor.movePosition(QTextCursor::NextBlock);
        m_table = nullptr;
        m_rowEnded = false;
        m_cellPending = false;
    }

    // Gives a grey, solid, collapsed border one pixel wide, no cell spacing and 3 pixels of
    // padding; the column widths come from m_cellEdges.
    QTextTableFormat TableFormat() const
    {
        QTextTableFormat format;
        format.setBorder(1);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderBrush(QColor(128, 128, 128));
        format.setBorderCollapse(true);
        format.setCellSpacing(0);
        format.setCellPadding(3);
        QList<QTextLength> widths;
        int left = 0;
        // \cellx values are right edges, so each width is the distance from the previous edge:
        // \cellx1500\cellx3000 gives 100 and 100 pixels.
        for (const int edge : m_cellEdges) {
            widths.append(QTextLength(QTextLength::FixedLength, std::max(1, (edge - left) / kTwipsPerPixel)));
            // left never decreases, so an edge at or before the previous one gives a column 1
            // pixel wide.
            left = std::max(left, edge);
        }
        if (!widths.isEmpty())
            format.setColumnWidthConstraints(widths);
        return format;
    }

    // ---- State ----

    GroupState &State() { return m_stack.last(); }
    const GroupState &State() const { return m_stack.last(); }

    // Any problem marks the reading incomplete, but only the first problem's text is kept.
    void Note(const QString &problem)
    {
        m_reading.complete = false;
        if (m_reading.problem.isEmpty())
            m_reading.problem = problem;
    }

    // How often a stop is looked at: a step reads one character or control word.
    static constexpr qsizetype kStepsBetweenStopTests = 4096;

    QStringView m_in;
    qsizetype m_at = 0;
    // True when m_in is the file's bytes read as Latin-1, one char per byte.
    const bool m_bytesInput;
    QTextDocument *m_document;
    QTextCursor m_cursor;
    const std::atomic<bool> *m_stop;
    RtfReading m_reading;

    QList<GroupState> m_stack;
    int m_ignoredDepth = 0;      // groups opened beyond kMaxDepth
    // Set when the outermost group closes; Run stops reading there.
    bool m_ended = false;

    QString m_text;              // text not yet placed
    QByteArray m_bytes;          // \'hh bytes not yet decoded
    int m_fallbackToSkip = 0;    // characters after \uN still to skip

    // The document's code page, from \ansicpg.
    int m_codePage = 1252;
    int m_defaultFont = 0;
    QHash<int, Font> m_fonts;
    int m_fontEntry = -1;
    QString m_fontName;
    int m_fontCodePage = 0;
    QList<QColor> m_colours;
    QColor m_colour{0, 0, 0};
    bool m_colourPending = false;

    Picture m_picture;
    int m_pictureCount = 0;

    QList<int> m_cellEdges;      // \cellx of the current row definition
    QTextTable *m_table = nullptr;
    int m_row = 0;
    int m_column = 0;
    bool m_rowEnded = false;
    bool m_cellPending = false;
    int m_tableRows = 0;         // rows made in tables so far
    bool m_flatRow = false;      // the current row is shown as a paragraph
};

// Returns the offset of "{\rtf" after any leading white space, or -1 when the text does not start
// with it.
qsizetype RtfStart(QStringView text)
{
    qsizetype at = 0;
    while (at < text.size() && text[at].isSpace())
        ++at;
    return text.mid(at).startsWith(QLatin1String("{\\rtf")) ? at : -1;
}

// Plain text with its line ends (CR LF, CR, LF) as paragraph breaks, in one
// pass over the text (a replacement of "\r\n" takes seconds for tens of
// megabytes).
QString PlainLines(const QString &text)
{
    // The result can never be longer than the input, so it is allocated once at that size and then
    // cut to what was written.
    QString lines(text.size(), Qt::Uninitialized);
    QChar *out = lines.data();
    const QChar *in = text.constData();
    const QChar *const end = in + text.size();
    for (; in != end; ++in) {
        // Example: "a\r\nb\rc\n" gives "a\nb\nc\n". The CR of a CR LF pair is dropped and its LF
        // kept, and a lone CR becomes LF.
        if (*in != u'\r')
            *out++ = *in;
        else if (in + 1 == end || in[1] != u'\n')
            *out++ = u'\n';
    }
    lines.truncate(out - lines.constData());
    return lines;
}

// The document's content replaced by plain text, as QTextDocument::setPlainText
// does, inserted a piece at a time so that a stop is seen between the pieces.
RtfReading ShowPlainText(QTextDocument *document, const QString &text, const std::atomic<bool> *stop)
{
    // Pieces of 64 Ki units, with the stop flag read before each piece.
    constexpr qsizetype kPiece = 64 * 1024;
    RtfReading reading{false, true, QString()};
    document->clear();
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (qsizetype at = 0; at < text.size();) {
        if (stop && stop->load()) {
            reading.complete = false;
            reading.problem = QStringLiteral("The reading was stopped.");
            break;
        }
        // Example: when a piece would end on a high surrogate, the piece is one unit shorter and
        // the whole pair starts the next piece.
        qsizetype length = std::min(kPiece, text.size() - at);
        // A character of two units is not cut in two.
        if (at + length < text.size() && text.at(at + length - 1).isHighSurrogate())
            --length;
        cursor.insertText(text.sliced(at, length));
        at += length;
    }
    cursor.endEditBlock();
    document->setUndoRedoEnabled(undo);
    return reading;
}

} // namespace

// True exactly when ReadRtf would use the RTF reader for this text.
bool LooksLikeRtf(QStringView text)
{
    return RtfStart(text) >= 0;
}

// Text that does not start with "{\rtf" is shown as plain text, with its line ends turned into
// paragraph breaks.
RtfReading ReadRtf(const QString &rtf, QTextDocument *document, const std::atomic<bool> *stop)
{
    const qsizetype start = RtfStart(rtf);
    if (start < 0)
        return ShowPlainText(document, PlainLines(rtf), stop);
    // The white space before "{\rtf" is left out.
    return Reader(QStringView(rtf).mid(start), false, document, stop).Run(QString());
}

RtfReading ReadRtfFile(const QByteArray &bytes, QTextDocument *document, const QString &leadingText,
                       const std::atomic<bool> *stop)
{
    // Latin-1 maps each byte to one char, so offsets match byte offsets and Reader can get each
    // byte back from its char.
    const QString asLatin1 = QString::fromLatin1(bytes);
    const qsizetype start = RtfStart(asLatin1);
    if (start < 0) {
        // When the file is not RTF, it is read as UTF-8, or in the system code page if UTF-8
        // fails, and leadingText goes before it.
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString text = utf8.decode(bytes);
        if (utf8.hasError())
            text = ferry::fromSystemCodePage(bytes);
        return ShowPlainText(document, PlainLines(leadingText + text), stop);
    }
    QString lines = PlainLines(leadingText);
    // Run inserts its own paragraph break after leadingText, so a final line end is dropped to
    // avoid an empty paragraph.
    if (lines.endsWith(u'\n'))
        lines.chop(1);
    return Reader(QStringView(asLatin1).mid(start), true, document, stop).Run(lines);
}

} // namespace ferry::controls
