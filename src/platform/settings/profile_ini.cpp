#include "platform/settings/profile_ini.h"

#include <QDataStream>
#include <QIODevice>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringDecoder>
#include <QStringList>

#include <array>

namespace ferry {

namespace {

bool isLineSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The bytes that end, continue or divide a line; a table, as the line reader
// looks at every byte of the file.
constexpr std::array<bool, 256> kLineSpecial = [] {
    std::array<bool, 256> special{};
    for (const char c : {'\n', '\r', '"', ';', '=', '\\'})
        special[uchar(c)] = true;
    return special;
}();

bool isLineSpecial(char c)
{
    return kLineSpecial[uchar(c)];
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int octalValue(char c)
{
    return c >= '0' && c <= '7' ? c - '0' : -1;
}

// The next line of the file from pos: its start and length, and where its
// first "=" outside quotes stands (-1 for none). A line ends at a line end or
// at a ";" outside quotes; a line end inside quotes or after a backslash
// continues it, and a line that begins with ";" is a comment, skipped whole.
bool readLine(QByteArrayView data, qsizetype &pos, qsizetype &lineStart, qsizetype &lineLength, qsizetype &equals)
{
    const qsizetype size = data.size();
    bool inQuotes = false;
    equals = -1;
    lineStart = pos;
    while (lineStart < size && isLineSpace(data[lineStart]))
        ++lineStart;
    qsizetype i = lineStart;
    while (i < size) {
        const char c = data[i++];
        if (!isLineSpecial(c))
            continue;
        if (c == '=') {
            if (!inQuotes && equals == -1)
                equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (i == lineStart + 1) {
                ++lineStart;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (c == '\\') {
            if (i < size) {
                const char escaped = data[i++];
                if (i < size) {
                    const char next = data[i];
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (i == lineStart + 1) { // ';' opening a comment line
            while (i < size && data[i] != '\n' && data[i] != '\r')
                ++i;
            while (i < size && isLineSpace(data[i]))
                ++i;
            lineStart = i;
        } else if (!inQuotes) {
            --i;
            break;
        }
    }
    pos = i;
    lineLength = i - lineStart;
    return lineLength > 0;
}

// A section or key name from the file: "\" stands for "/", %XX and %UXXXX for
// the character of that code.
QString unescapedName(QByteArrayView name)
{
    const QString decoded = QString::fromUtf8(name);
    QString result;
    result.reserve(decoded.size());
    qsizetype i = 0;
    while (i < decoded.size()) {
        const QChar c = decoded[i];
        if (c == u'\\') {
            result += u'/';
            ++i;
            continue;
        }
        if (c != u'%' || i == decoded.size() - 1) {
            result += c;
            ++i;
            continue;
        }
        qsizetype first = i + 1;
        int digits = 2;
        if (decoded[first] == u'U') {
            ++first;
            digits = 4;
        }
        bool ok = false;
        const ushort code = first + digits > decoded.size()
            ? 0
            : QStringView(decoded).sliced(first, digits).toUShort(&ok, 16);
        if (!ok) {
            result += u'%';
            ++i;
            continue;
        }
        result += QChar(code);
        i = first + digits;
    }
    return result;
}

void appendEscapedName(const QString &name, QByteArray &out)
{
    for (const QChar qc : name) {
        const char16_t c = qc.unicode();
        if (c == u'/') {
            out += '\\';
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'
                   || c == u'-' || c == u'.') {
            out += char(c);
        } else if (c <= 0xFF) {
            out += '%' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
        } else {
            out += "%U" + QByteArray::number(c, 16).toUpper().rightJustified(4, '0');
        }
    }
}

// A value's text: one text, or (isList) a list of texts separated by commas
// outside quotes. Quotes group, C escapes (\n, \x41, \101, ...) stand for
// their characters, a backslash before a line end continues the value, and
// blanks around an unquoted text are dropped.
struct ValueText {
    QString text;
    QStringList list;
    bool isList = false;
};

ValueText unescapedValue(QByteArrayView value)
{
    ValueText out;
    QString &text = out.text;
    QStringDecoder fromUtf8(QStringDecoder::Utf8);
    const qsizetype size = value.size();
    qsizetype i = 0;
    bool inQuotes = false;
    bool quoted = false;
    const auto chopTrailingBlanks = [&](qsizetype limit) {
        while (text.size() > limit && (text.back() == u' ' || text.back() == u'\t'))
            text.chop(1);
    };
    const auto skipBlanks = [&] {
        while (i < size && (value[i] == ' ' || value[i] == '\t'))
            ++i;
    };
    skipBlanks();
    qsizetype chopLimit = 0;
    bool cutShort = false; // the value ends in the middle of an escape: its blanks stay
    while (i < size) {
        const char c = value[i];
        if (c == '\\') {
            cutShort = ++i >= size || (value[i] == 'x' && i + 1 >= size);
            if (cutShort)
                break;
            const char e = value[i++];
            static constexpr char kEscapes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'},
                                                   {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
            bool named = false;
            for (const auto &escape : kEscapes) {
                if (e == escape[0]) {
                    text += QLatin1Char(escape[1]);
                    named = true;
                    break;
                }
            }
            if (!named && e == 'x' && i < size && hexValue(value[i]) >= 0) {
                char16_t code = 0;
                while (i < size && hexValue(value[i]) >= 0)
                    code = char16_t((code << 4) + hexValue(value[i++]));
                text += QChar(code);
            } else if (!named && octalValue(e) >= 0) {
                char16_t code = char16_t(octalValue(e));
                while (i < size && octalValue(value[i]) >= 0)
                    code = char16_t((code << 3) + octalValue(value[i++]));
                text += QChar(code);
            } else if (!named && (e == '\n' || e == '\r')) {
                if (i < size && (value[i] == '\n' || value[i] == '\r') && value[i] != e)
                    ++i;
            }
            // Any other escaped character is dropped.
            chopLimit = text.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipBlanks();
                chopLimit = text.size();
            }
        } else if (c == ',' && !inQuotes) {
            if (!quoted)
                chopTrailingBlanks(chopLimit);
            out.isList = true;
            out.list.append(text);
            text.clear();
            quoted = false;
            ++i;
            skipBlanks();
            chopLimit = 0;
        } else {
            qsizetype end = i + 1;
            while (end < size && value[end] != '\\' && value[end] != '"' && value[end] != ',')
                ++end;
            text += fromUtf8(value.sliced(i, end - i));
            i = end;
        }
    }
    if (!quoted && !cutShort)
        chopTrailingBlanks(chopLimit);
    if (out.isList)
        out.list.append(text);
    return out;
}

QStringList splitArguments(QStringView text)
{
    return text.toString().split(u' ');
}

// A stored text as the value it stands for: "@ByteArray(...)" bytes,
// "@String(...)" text with a NUL, "@@..." text beginning with "@", and the
// other stored kinds QSettings writes; any other text is itself.
QVariant storedValue(const QString &s)
{
    if (s.startsWith(u'@') && s.endsWith(u')')) {
        if (s.startsWith(QLatin1String("@ByteArray(")))
            return QVariant(QStringView(s).sliced(11).chopped(1).toLatin1());
        if (s.startsWith(QLatin1String("@String(")))
            return QVariant(QStringView(s).sliced(8).chopped(1).toString());
        if (s.startsWith(QLatin1String("@Variant(")) || s.startsWith(QLatin1String("@DateTime("))) {
            const bool dateTime = s.at(1) == u'D';
            QByteArray bytes = QStringView(s).sliced(dateTime ? 10 : 9).toLatin1();
            QDataStream stream(&bytes, QIODevice::ReadOnly);
            stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            QVariant result;
            stream >> result;
            return result;
        }
        if (s.startsWith(QLatin1String("@Rect("))) {
            const QStringList a = splitArguments(QStringView(s).sliced(6).chopped(1));
            if (a.size() == 4)
                return QVariant(QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()));
        } else if (s.startsWith(QLatin1String("@Size("))) {
            const QStringList a = splitArguments(QStringView(s).sliced(6).chopped(1));
            if (a.size() == 2)
                return QVariant(QSize(a[0].toInt(), a[1].toInt()));
        } else if (s.startsWith(QLatin1String("@Point("))) {
            const QStringList a = splitArguments(QStringView(s).sliced(7).chopped(1));
            if (a.size() == 2)
                return QVariant(QPoint(a[0].toInt(), a[1].toInt()));
        } else if (s == QLatin1String("@Invalid()")) {
            return QVariant();
        }
    }
    if (s.startsWith(QLatin1String("@@")))
        return QVariant(s.sliced(1));
    return QVariant(s);
}

QVariant listValue(const QStringList &list)
{
    QStringList texts = list;
    for (QString &text : texts) {
        if (!text.startsWith(u'@'))
            continue;
        if (text.size() < 2 || text.at(1) != u'@') {
            QVariantList values;
            for (const QString &each : list)
                values.append(storedValue(each));
            return values;
        }
        text.remove(0, 1);
    }
    return texts;
}

// A text as a value's bytes: C escapes for control characters and for quotes
// and backslashes, \x escapes for the bytes of "@ByteArray(" above 0x7E, UTF-8
// for every other character, and quotes around a value holding ";", "," or "="
// or beginning or ending with a blank.
QByteArray escapedValue(const QString &text)
{
    QByteArray out;
    const bool bytes = text.startsWith(QLatin1String("@ByteArray("));
    bool needsQuotes = false;
    bool escapeHexDigits = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u';' || c == u',' || c == u'=')
            needsQuotes = true;
        // After a \x escape a hex digit would join it.
        if (escapeHexDigits && c < 0x80 && hexValue(char(c)) >= 0) {
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeHexDigits = false;
        switch (c) {
        case u'\0':
            out += "\\0";
            escapeHexDigits = true;
            break;
        case u'\a': out += "\\a"; break;
        case u'\b': out += "\\b"; break;
        case u'\f': out += "\\f"; break;
        case u'\n': out += "\\n"; break;
        case u'\r': out += "\\r"; break;
        case u'\t': out += "\\t"; break;
        case u'\v': out += "\\v"; break;
        case u'"':
        case u'\\':
            out += '\\';
            out += char(c);
            break;
        default:
            if (c <= 0x1F || (c >= 0x7F && bytes)) {
                out += "\\x" + QByteArray::number(c, 16);
                escapeHexDigits = true;
            } else if (c < 0x80) {
                out += char(c);
            } else {
                // A run of characters beyond ASCII, so that a surrogate pair stays whole.
                qsizetype end = i + 1;
                while (end < text.size() && text[end].unicode() >= 0x80)
                    ++end;
                out += QStringView(text).sliced(i, end - i).toUtf8();
                i = end - 1;
            }
        }
    }
    if (needsQuotes || out.startsWith(' ') || out.endsWith(' '))
        out = '"' + out + '"';
    return out;
}

// A value's bytes as read, kept so that they read the same when written back
// on a line of their own: a value cut off by the end of the file inside
// quotes is closed, and a backslash left at its end (which would join the
// next line) is dropped. The text of the value stays; at most blanks at the
// end of a value that ended in that backslash go.
QByteArray standingValue(QByteArrayView value)
{
    QByteArray out = value.toByteArray();
    bool inQuotes = false;
    bool danglingBackslash = false;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i] == '\\') {
            if (i + 1 == out.size())
                danglingBackslash = true;
            ++i;
        } else if (out[i] == '"') {
            inQuotes = !inQuotes;
        }
    }
    if (danglingBackslash)
        out.chop(1);
    if (inQuotes)
        out += '"';
    return out;
}

// The value a value's text in the file stands for (as standingValue() keeps it).
QVariant valueOfText(QByteArrayView standing)
{
    const ValueText text = unescapedValue(standing);
    return text.isList ? listValue(text.list) : storedValue(text.text);
}

// Walks the entries of a profile file's bytes in order, as QSettings reads
// them. At each section line wanted(prefix) tells whether the entries under it
// are wanted: the prefix is what the section puts before the names of its
// keys ("" for the section General, else the section's name and "/"). Each
// entry line of a wanted section goes to entry(prefix, name, value), with its
// name and value as they stand in the file.
template <typename Wanted, typename Entry>
void walkEntries(QByteArrayView bytes, Wanted wanted, Entry entry)
{
    if (bytes.startsWith("\xef\xbb\xbf"))
        bytes = bytes.sliced(3);
    QString section;
    bool reading = wanted(section);
    qsizetype pos = 0;
    qsizetype lineStart = 0;
    qsizetype lineLength = 0;
    qsizetype equals = -1;
    while (readLine(bytes, pos, lineStart, lineLength, equals)) {
        const QByteArrayView line = bytes.sliced(lineStart, lineLength);
        if (line.startsWith('[')) {
            qsizetype close = line.indexOf(']');
            if (close < 0)
                close = line.size();
            const QByteArrayView name = line.sliced(1, close - 1).trimmed();
            if (name.compare("general", Qt::CaseInsensitive) == 0)
                section.clear();
            else if (name.compare("%general", Qt::CaseInsensitive) == 0)
                section = QString::fromLatin1(name.sliced(1)) + u'/';
            else
                section = unescapedName(name) + u'/';
            reading = wanted(section);
            continue;
        }
        if (equals < 0 || !reading)
            continue;
        const qsizetype at = equals - lineStart;
        entry(section, line.first(at).trimmed(), line.sliced(at + 1));
    }
}

} // namespace

ProfileIni ProfileIni::parse(QByteArrayView bytes)
{
    ProfileIni ini;
    walkEntries(
        bytes, [](const QString &) { return true; },
        [&ini](const QString &section, QByteArrayView name, QByteArrayView value) {
            ini.set(section + unescapedName(name), standingValue(value));
        });
    return ini;
}

std::optional<QVariant> ProfileIni::valueIn(QByteArrayView bytes, const QString &key)
{
    // Only a section whose prefix begins the key can hold it; the last line
    // that gives the key holds its value.
    std::optional<QByteArrayView> last;
    walkEntries(
        bytes, [&key](const QString &section) { return key.startsWith(section); },
        [&key, &last](const QString &section, QByteArrayView name, QByteArrayView value) {
            if (QStringView(key).sliced(section.size()) == unescapedName(name))
                last = value;
        });
    if (!last)
        return std::nullopt;
    return valueOfText(standingValue(*last));
}

std::optional<QVariant> ProfileIni::value(const QString &key) const
{
    const auto found = m_positions.constFind(key);
    if (found == m_positions.cend())
        return std::nullopt;
    return valueOfText(m_entries.at(*found).value);
}

void ProfileIni::setValue(const QString &key, const QVariant &value)
{
    QString text;
    if (value.typeId() == QMetaType::QByteArray) {
        text = QStringLiteral("@ByteArray(") + QLatin1StringView(value.toByteArray()) + u')';
    } else {
        text = value.toString();
        if (text.contains(QChar::Null))
            text = QStringLiteral("@String(") + text + u')';
        else if (text.startsWith(u'@'))
            text.prepend(u'@');
    }
    set(key, escapedValue(text));
}

void ProfileIni::set(const QString &key, QByteArray value)
{
    const auto found = m_positions.constFind(key);
    if (found != m_positions.cend()) {
        m_entries[*found].value = std::move(value);
        return;
    }
    m_positions.insert(key, m_entries.size());
    m_entries.append(Entry{key, std::move(value)});
}

QByteArray ProfileIni::toBytes() const
{
    // The sections in the order of their first key, each with the places of
    // its entries.
    struct Section {
        QString name;
        QList<qsizetype> entries;
    };
    QList<Section> sections;
    QHash<QString, qsizetype> sectionPositions;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const QString &key = m_entries.at(i).key;
        const qsizetype slash = key.indexOf(u'/');
        const QString name = slash < 0 ? QString() : key.left(slash);
        auto position = sectionPositions.constFind(name);
        if (position == sectionPositions.cend()) {
            position = sectionPositions.insert(name, sections.size());
            sections.append(Section{name, {}});
        }
        sections[*position].entries.append(i);
    }
    QByteArray out;
    for (const Section &section : sections) {
        if (!out.isEmpty())
            out += '\n';
        QByteArray name;
        appendEscapedName(section.name, name);
        if (name.isEmpty())
            out += "[General]\n";
        else if (name.compare("general", Qt::CaseInsensitive) == 0)
            out += "[%" + name + "]\n";
        else
            out += '[' + name + "]\n";
        for (const qsizetype i : section.entries) {
            const Entry &entry = m_entries.at(i);
            appendEscapedName(entry.key.mid(entry.key.indexOf(u'/') + 1), out);
            out += '=';
            out += entry.value;
            out += '\n';
        }
    }
    return out;
}

} // namespace ferry
