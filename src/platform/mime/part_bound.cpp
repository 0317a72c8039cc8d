#include "platform/mime/part_bound.h"

#include "platform/mime/gmime_objects.h"

#include <gmime/gmime.h>

#include <QHash>

#include <memory>
#include <optional>
#include <vector>

namespace gmime {
namespace {

// The deepest nesting GMime reads: a multipart deeper keeps its whole body as
// its preface, an attached message deeper is a leaf part.
constexpr int kDeepestLevel = 1024;

struct Line {
    QByteArrayView text; // without its line end, "\n" or "\r\n"
    qsizetype begin = 0;
    qsizetype next = 0; // where the next line begins
    bool ended = false; // by "\n"; the last line of the bytes may not be
};

class Lines
{
public:
    explicit Lines(QByteArrayView bytes) : m_bytes(bytes) {}
    bool atEnd() const { return m_at >= m_bytes.size(); }
    Line peek() const
    {
        Line line;
        line.begin = m_at;
        const qsizetype end = m_bytes.indexOf('\n', m_at);
        line.ended = end >= 0;
        line.next = line.ended ? end + 1 : m_bytes.size();
        line.text = m_bytes.sliced(m_at, (line.ended ? end : m_bytes.size()) - m_at);
        if (line.text.endsWith('\r'))
            line.text.chop(1);
        return line;
    }
    Line take()
    {
        const Line line = peek();
        m_at = line.next;
        return line;
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsControl(char c)
{
    return uchar(c) < 0x20 || uchar(c) == 0x7f;
}

// What a line begins in a header block, read as GMime reads a field name: the
// name before the colon, blanks between it and the colon allowed.
enum class FieldStart { Field, NoField, Undecided };
FieldStart StartOfField(QByteArrayView line, QByteArrayView *name, qsizetype *colon)
{
    bool blank = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line.at(i);
        if (c == ':') {
            if (i == 0)
                return FieldStart::NoField;
            *name = line.first(i);
            while (!name->isEmpty() && IsBlank(name->back()))
                name->chop(1);
            *colon = i;
            return FieldStart::Field;
        }
        if (IsBlank(c))
            blank = true;
        else if (blank || IsControl(c))
            return FieldStart::NoField;
    }
    // The line end (a control character) would end the name first.
    return FieldStart::Undecided;
}

// An mbox "From " line, which GMime lets stand before a message's headers.
bool IsFromLine(QByteArrayView line)
{
    if (line.startsWith('>'))
        line = line.sliced(1);
    return line.startsWith("From ");
}

// A multipart open at the place read: its close delimiter ("--" boundary
// "--"), its depth and whether it is a digest.
struct Level {
    QByteArray close;
    int depth = 0;
    bool digest = false;
};

struct Delimiter {
    bool close = false;
    size_t level = 0;
};

// The text without the blanks and carriage returns that end it.
QByteArrayView WithoutTrailingBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && (IsBlank(text.back()) || text.back() == '\r'))
        text.chop(1);
    return text;
}

// The line is that delimiter, blanks after it allowed.
bool IsDelimiter(QByteArrayView line, QByteArrayView delimiter)
{
    return line.startsWith(delimiter) && WithoutTrailingBlanks(line.sliced(delimiter.size())).isEmpty();
}

// The multiparts open at the place read, outermost first, and the boundaries
// they name without their trailing blanks, so that a line that names none of
// them is told apart in time of its length: GMime and this reading look for
// delimiters in every line of the message.
class OpenMultiparts
{
public:
    const std::vector<Level> &levels() const { return m_levels; }

    void push(Level level)
    {
        ++m_named[Named(level)];
        m_levels.push_back(std::move(level));
    }

    // Ends the multiparts past the first `count`.
    void keep(size_t count)
    {
        while (m_levels.size() > count) {
            const auto named = m_named.find(Named(m_levels.back()));
            if (--*named == 0)
                m_named.erase(named);
            m_levels.pop_back();
        }
    }

    // The delimiter the line is, of the innermost open multipart it names.
    std::optional<Delimiter> delimiterOf(QByteArrayView line) const
    {
        const QByteArrayView text = WithoutTrailingBlanks(line);
        if (!text.startsWith("--"))
            return std::nullopt;
        const QByteArrayView named = text.sliced(2);
        const bool closing = named.endsWith("--");
        if (!m_named.contains(Key(named)) && !(closing && m_named.contains(Key(WithoutTrailingBlanks(named.chopped(2))))))
            return std::nullopt;
        for (size_t i = m_levels.size(); i-- > 0;) {
            const QByteArrayView close(m_levels[i].close);
            if (IsDelimiter(line, close))
                return Delimiter{true, i};
            if (IsDelimiter(line, close.chopped(2)))
                return Delimiter{false, i};
        }
        return std::nullopt;
    }

private:
    static QByteArray Key(QByteArrayView text) { return QByteArray::fromRawData(text.data(), text.size()); }
    static QByteArray Named(const Level &level)
    {
        return WithoutTrailingBlanks(QByteArrayView(level.close).sliced(2).chopped(2)).toByteArray();
    }

    std::vector<Level> m_levels;
    QHash<QByteArray, int> m_named;
};

// The content headers of a header block that decide what follows it.
struct Headers {
    std::optional<QByteArray> contentType; // the raw text of the last Content-Type
    std::optional<QByteArray> encoding;    // the raw text of the first Content-Transfer-Encoding
    // GMime reads no entity of the block: the bytes end within a line that
    // begins no field, or (at the top) its first line begins none.
    bool unreadable = false;
};

// Reads a header block from its first line to its first empty line, taken
// too, to the end of the bytes, or to a delimiter of an open multipart, left
// to be read as one. A field goes on over
// the lines that begin with a blank; a line that begins no field is left out,
// with those that go on from it.
Headers ReadHeaders(Lines &lines, QByteArrayView bytes, const OpenMultiparts &open, bool top)
{
    Headers headers;
    enum class Field { None, ContentType, Encoding, Other };
    Field field = Field::None;
    qsizetype valueBegin = 0;
    qsizetype valueEnd = 0;
    bool anyField = false;
    const auto endField = [&] {
        const QByteArray value = bytes.sliced(valueBegin, valueEnd - valueBegin).toByteArray();
        if (field == Field::ContentType)
            headers.contentType = value;
        else if (field == Field::Encoding && !headers.encoding)
            headers.encoding = value;
        field = Field::None;
    };
    while (!lines.atEnd()) {
        if (open.delimiterOf(lines.peek().text))
            break;
        const Line line = lines.take();
        if (line.ended && line.text.isEmpty())
            break;
        if (field != Field::None && !line.text.isEmpty() && IsBlank(line.text.front())) {
            valueEnd = line.next;
            continue;
        }
        if (field != Field::None)
            endField();
        QByteArrayView name;
        qsizetype colon = 0;
        const FieldStart start = StartOfField(line.text, &name, &colon);
        if (start == FieldStart::Field) {
            anyField = true;
            field = name.compare("Content-Type", Qt::CaseInsensitive) == 0 ? Field::ContentType
                : name.compare("Content-Transfer-Encoding", Qt::CaseInsensitive) == 0 ? Field::Encoding
                                                                                        : Field::Other;
            valueBegin = line.begin + colon + 1;
            valueEnd = line.next;
        } else if ((start == FieldStart::Undecided && !line.ended) || (top && !anyField && !IsFromLine(line.text))) {
            headers.unreadable = true;
            return headers;
        }
    }
    if (field != Field::None)
        endField();
    return headers;
}

// What an entity is, by its Content-Type (none, or one GMime cannot read: a
// text/plain leaf, or within a multipart/digest an attached message).
struct Kind {
    bool multipart = false;
    bool digest = false;
    bool message = false;
    std::optional<QByteArray> boundary;
};

class KindReader
{
public:
    KindReader() : m_options(g_mime_parser_options_new(), g_mime_parser_options_free)
    {
        g_mime_parser_options_set_warning_callback(m_options.get(), &KindReader::Warned, &m_unreadable);
    }

    Kind operator()(const Headers &headers, bool inDigest)
    {
        Kind kind;
        kind.message = inDigest;
        if (!headers.contentType)
            return kind;
        m_unreadable = false;
        const Object<GMimeContentType> type(g_mime_content_type_parse(m_options.get(), headers.contentType->constData()));
        if (m_unreadable || !type)
            return kind;
        const auto is = [&](const char *media, const char *subtype) {
            return g_mime_content_type_is_type(type.get(), media, subtype) != FALSE;
        };
        kind.multipart = is("multipart", "*");
        kind.digest = is("multipart", "digest");
        kind.message = is("message", "rfc822") || is("message", "rfc2822") || is("message", "global") || is("message", "news");
        if (const char *boundary = g_mime_content_type_get_parameter(type.get(), "boundary"))
            kind.boundary = QByteArray(boundary);
        return kind;
    }

private:
    static void Warned(gint64, GMimeParserWarning warning, const gchar *, gpointer unreadable)
    {
        if (warning == GMIME_WARN_INVALID_CONTENT_TYPE)
            *static_cast<bool *>(unreadable) = true;
    }

    std::unique_ptr<GMimeParserOptions, void (*)(GMimeParserOptions *)> m_options;
    bool m_unreadable = false;
};

// An attached message whose body is encoded is a leaf part to GMime.
bool EncodedBody(const Headers &headers)
{
    if (!headers.encoding)
        return false;
    switch (g_mime_content_encoding_from_string(headers.encoding->constData())) {
    case GMIME_CONTENT_ENCODING_BASE64:
    case GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE:
    case GMIME_CONTENT_ENCODING_UUENCODE:
        return true;
    default:
        return false;
    }
}

class PartScan
{
public:
    PartScan(QByteArrayView bytes, qsizetype maxParts, int maxDepth)
        : m_bytes(bytes), m_lines(bytes), m_maxParts(maxParts), m_maxDepth(maxDepth)
    {
    }

    PartCut Run()
    {
        PartCut cut;
        const Headers top = ReadHeaders(m_lines, m_bytes, m_open, true);
        if (top.unreadable)
            return cut;
        Begin(top, 0, false);
        cut.depth = int(m_open.levels().size());
        // The parts before the cut.
        std::optional<qsizetype> keptParts;
        while (!m_lines.atEnd()) {
            const Line line = m_lines.take();
            const std::optional<Delimiter> delimiter = m_open.delimiterOf(line.text);
            if (!delimiter)
                continue;
            // The delimiter of an enclosing multipart ends the inner ones.
            m_open.keep(delimiter->level + 1);
            if (delimiter->close) {
                m_open.keep(delimiter->level);
                continue;
            }
            // GMime opens no part at a delimiter that the bytes end in.
            if (!line.ended)
                break;
            const Level level = m_open.levels().back();
            const Headers headers = ReadHeaders(m_lines, m_bytes, m_open, false);
            if (headers.unreadable)
                break;
            ++cut.parts;
            const size_t open = m_open.levels().size();
            Begin(headers, level.depth + 1, level.digest);
            const int depth = int(m_open.levels().size());
            cut.depth = std::max(cut.depth, depth);
            // The part is the first past the bound on parts, or its content
            // opens a multipart nested deeper than the bound on depth: the cut
            // comes before it, with the multiparts that enclose it closed.
            if (!keptParts && (cut.parts > m_maxParts || depth > m_maxDepth)) {
                keptParts = cut.parts - 1;
                cut.deep = depth > m_maxDepth;
                cut.kept = Kept(line, open);
            }
        }
        cut.leftOut = keptParts ? cut.parts - *keptParts : 0;
        return cut;
    }

private:
    // Takes the entity whose header block was read: a multipart opens its
    // level; an attached message is read on to its own header block; the
    // body of anything else is read as content.
    void Begin(Headers headers, int depth, bool inDigest)
    {
        for (;;) {
            const Kind kind = m_kind(headers, inDigest);
            if (kind.multipart) {
                if (kind.boundary && depth < kDeepestLevel)
                    m_open.push({"--" + *kind.boundary + "--", depth, kind.digest});
                return;
            }
            if (!kind.message || EncodedBody(headers) || depth >= kDeepestLevel)
                return;
            // An attached message is empty when a delimiter follows its header block.
            if (m_lines.atEnd() || m_open.delimiterOf(m_lines.peek().text))
                return;
            headers = ReadHeaders(m_lines, m_bytes, m_open, false);
            if (headers.unreadable)
                return;
            depth += 2;
            inDigest = false;
        }
    }

    // The bytes before the line, and the close delimiters of the multiparts
    // open there (the first `open` of those open now), innermost first, with
    // the line's own line end.
    QByteArray Kept(const Line &line, size_t open) const
    {
        const QByteArrayView lineEnd = m_bytes.sliced(line.begin, line.next - line.begin).endsWith("\r\n") ? "\r\n" : "\n";
        QByteArray kept = m_bytes.first(line.begin).toByteArray();
        for (size_t level = open; level-- > 0;) {
            kept += m_open.levels()[level].close;
            kept += lineEnd;
        }
        return kept;
    }

    QByteArrayView m_bytes;
    Lines m_lines;
    qsizetype m_maxParts;
    int m_maxDepth;
    OpenMultiparts m_open;
    KindReader m_kind;
};

} // namespace

PartCut CutAtPartBound(QByteArrayView message, qsizetype maxParts, int maxDepth)
{
    Initialise();
    return PartScan(message, maxParts, maxDepth).Run();
}

} // namespace gmime
