#include "platform/mime/mislabelled_text.h"

#include "platform/mime/gmime_objects.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cctype>

namespace gmime {
namespace {

// An encoded word of the text: where it stands, whether its label names UTF-8,
// and its bytes with the B or Q encoding undone.
struct EncodedWord {
    qsizetype start = 0;
    qsizetype end = 0;
    bool utf8 = false;
    QByteArray bytes;
};

// The bytes of a Q-encoded word: "_" is a blank, "=XX" the byte of that value.
QByteArray QDecoded(QByteArrayView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '_') {
            bytes.append(' ');
        } else if (c == '=' && i + 2 < text.size() && std::isxdigit(uchar(text[i + 1]))
                   && std::isxdigit(uchar(text[i + 2]))) {
            bytes.append(QByteArray::fromHex(text.sliced(i + 1, 2).toByteArray()));
            i += 2;
        } else {
            bytes.append(c);
        }
    }
    return bytes;
}

// UTF-8 as one Q-encoded word: letters and digits as they are, every other byte
// as "=XX", so the word reads alike in a quoted string and in a token.
QString QEncodedWord(const QByteArray &utf8)
{
    static const char hex[] = "0123456789ABCDEF";
    QString word = QStringLiteral("=?utf-8?q?");
    for (const char c : utf8) {
        const uchar byte = uchar(c);
        if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')) {
            word.append(QChar(byte));
        } else {
            word.append(u'=');
            word.append(QChar(hex[byte >> 4]));
            word.append(QChar(hex[byte & 0xF]));
        }
    }
    return word + QStringLiteral("?=");
}

QList<EncodedWord> EncodedWords(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(=\?([^?\s]+)\?([BbQq])\?([^?\s]*)\?=)"));
    QList<EncodedWord> words;
    for (QRegularExpressionMatchIterator it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // An RFC 2231 language follows the charset after "*".
        const QString label = match.captured(1).section(u'*', 0, 0);
        const QByteArray payload = match.captured(3).toLatin1();
        const bool base64 = match.captured(2).compare(QLatin1String("B"), Qt::CaseInsensitive) == 0;
        words.append({match.capturedStart(), match.capturedEnd(), NamesUtf8(label.toLatin1()),
                      base64 ? QByteArray::fromBase64(payload) : QDecoded(payload)});
    }
    return words;
}

bool OnlyBlanks(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

} // namespace

std::optional<MislabelledName> ReadMislabelledParameter(const QByteArray &text, bool disposition, const char *name,
                                                        GMimeParam *param)
{
    MislabelledName read;
    if (g_mime_param_get_encoding_method(param) == GMIME_PARAM_ENCODING_METHOD_RFC2231) {
        const char *label = g_mime_param_get_charset(param);
        if (!label || !NamesUtf8(label))
            return std::nullopt;
        // Labelled ISO-8859-1, GMime gives each byte as the character of its value.
        const HeaderParameters latin1 = ParseHeaderParameters(RelabelledAsLatin1(text, name), disposition);
        GMimeParam *bytes = latin1.get(name);
        if (!bytes || g_mime_param_get_encoding_method(bytes) != GMIME_PARAM_ENCODING_METHOD_RFC2231)
            return std::nullopt;
        read.name = ferry::fromUtf8OrSystemCodePage(QString::fromUtf8(g_mime_param_get_value(bytes)).toLatin1(),
                                                    &read.reading);
    } else {
        // GMime does not mark every value of encoded words as such: the text says.
        const QByteArray reencoded = ReencodeMislabelledWords(text, &read.reading);
        if (read.reading == ferry::TextReading::Utf8)
            return std::nullopt;
        const HeaderParameters words = ParseHeaderParameters(reencoded, disposition);
        GMimeParam *value = words.get(name);
        // Words of another parameter leave this one as GMime read it.
        if (!value || qstrcmp(g_mime_param_get_value(value), g_mime_param_get_value(param)) == 0)
            return std::nullopt;
        read.name = QString::fromUtf8(g_mime_param_get_value(value));
    }
    if (read.reading == ferry::TextReading::Utf8)
        return std::nullopt;
    return read;
}

bool NamesUtf8(QByteArrayView label)
{
    const QByteArray lower = label.trimmed().toByteArray().toLower();
    return lower == "utf-8" || lower == "utf8" || lower == "us-ascii" || lower == "ascii";
}

QByteArray RelabelledAsLatin1(QByteArrayView text, QByteArrayView parameter)
{
    const QString header = QString::fromUtf8(text);
    // The label stands between the "=" (and the opening quote of a quoted
    // value) and the first "'" of the value of the whole parameter or its
    // first segment.
    const QRegularExpression pattern(
        QStringLiteral(R"((?:^|;)\s*%1\*(?:0\*)?\s*=\s*"?([^'";]*)')")
            .arg(QRegularExpression::escape(QString::fromLatin1(parameter))),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(header);
    if (!match.hasMatch())
        return text.toByteArray();
    QString relabelled = header;
    relabelled.replace(match.capturedStart(1), match.capturedLength(1), QStringLiteral("iso-8859-1"));
    return relabelled.toUtf8();
}

QByteArray ReencodeMislabelledWords(QByteArrayView text, ferry::TextReading *reading)
{
    *reading = ferry::TextReading::Utf8;
    if (!text.contains("=?"))
        return text.toByteArray();
    const QString header = QString::fromUtf8(text);
    const QList<EncodedWord> words = EncodedWords(header);
    QString out;
    qsizetype copied = 0;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (!words[i].utf8)
            continue;
        QByteArray bytes = words[i].bytes;
        qsizetype last = i;
        while (last + 1 < words.size() && words[last + 1].utf8
               && OnlyBlanks(QStringView(header).sliced(words[last].end, words[last + 1].start - words[last].end)))
            bytes += words[++last].bytes;
        if (!ferry::isUtf8(bytes)) {
            ferry::TextReading run = ferry::TextReading::Utf8;
            const QString letters = ferry::fromUtf8OrSystemCodePage(bytes, &run);
            *reading = CombinedReading(*reading, run);
            out += QStringView(header).sliced(copied, words[i].start - copied);
            out += QEncodedWord(letters.toUtf8());
            copied = words[last].end;
        }
        i = last;
    }
    if (*reading == ferry::TextReading::Utf8)
        return text.toByteArray();
    out += QStringView(header).sliced(copied);
    return out.toUtf8();
}

ferry::TextReading CombinedReading(ferry::TextReading a, ferry::TextReading b)
{
    if (a == ferry::TextReading::Utf8)
        return b;
    if (b == ferry::TextReading::Utf8 || a == b)
        return a;
    return ferry::TextReading::Mixed;
}

} // namespace gmime
