#include "platform/mime/part_file.h"

#include "platform/mime/gmime_objects.h"
#include "platform/mime/mislabelled_text.h"
#include "platform/text/utf8_text.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <utility>

namespace gmime {
namespace {

QString Utf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

QString ComparedName(const QString &name)
{
    return name.normalized(QString::NormalizationForm_C).toCaseFolded();
}

// A name and how its header was read: as GMime reads it (UTF-8), or, where the
// header names no charset and is not UTF-8, run by run as every such text is
// (ferry::fromUtf8OrSystemCodePage), never by GMime's fallback charsets, which
// would make control characters of the typographic characters of Windows-1252.
// A name whose charset label names UTF-8 while its bytes are not is read the
// same way (mislabelled_text.h), whatever the machine's locale.
struct ReadName {
    QString name;
    ferry::TextReading reading = ferry::TextReading::Utf8;
    // Its reading is that of bytes whose charset label is wrong.
    bool mislabelled = false;
};

// The raw text of the object's header of that name; null when it is missing.
const char *RawHeader(GMimeObject *object, const char *name)
{
    GMimeHeader *header = g_mime_header_list_get_header(g_mime_object_get_header_list(object), name);
    return header ? g_mime_header_get_raw_value(header) : nullptr;
}

// The raw text of the object's header of that name read so, in UTF-8, when it is
// not UTF-8; nothing when it is UTF-8 or missing.
std::optional<QByteArray> EightBitHeader(GMimeObject *object, const char *name, ferry::TextReading *reading)
{
    const char *raw = RawHeader(object, name);
    if (!raw)
        return std::nullopt;
    const QString text = ferry::fromUtf8OrSystemCodePage(QByteArrayView(raw), reading);
    if (*reading == ferry::TextReading::Utf8)
        return std::nullopt;
    return text.toUtf8();
}

// The object's header of that name in UTF-8: the 8-bit text read so, else its
// raw text; nothing when it is missing.
std::optional<QByteArray> HeaderText(GMimeObject *object, const char *name, const std::optional<QByteArray> &eightBit)
{
    if (eightBit)
        return eightBit;
    const char *raw = RawHeader(object, name);
    return raw ? std::optional<QByteArray>(QByteArray(raw)) : std::nullopt;
}

// A parameter of the Content-Disposition ("filename") or the Content-Type
// ("name") header.
ReadName ContentParameter(GMimeObject *part, bool disposition)
{
    const char *headerName = disposition ? "Content-Disposition" : "Content-Type";
    const char *parameter = disposition ? "filename" : "name";
    ReadName read;
    HeaderParameters parameters;
    const std::optional<QByteArray> eightBit = EightBitHeader(part, headerName, &read.reading);
    if (eightBit) {
        parameters = ParseHeaderParameters(*eightBit, disposition);
    } else if (disposition) {
        if (GMimeContentDisposition *own = g_mime_object_get_content_disposition(part))
            parameters.list = g_mime_content_disposition_get_parameters(own);
    } else if (GMimeContentType *own = g_mime_object_get_content_type(part)) {
        parameters.list = g_mime_content_type_get_parameters(own);
    }
    GMimeParam *param = parameters.get(parameter);
    if (!param)
        return read;
    read.name = Utf8(g_mime_param_get_value(param));
    if (const std::optional<QByteArray> text = HeaderText(part, headerName, eightBit))
        if (std::optional<MislabelledName> mislabelled = ReadMislabelledParameter(*text, disposition, parameter, param))
            return {mislabelled->name, CombinedReading(read.reading, mislabelled->reading), true};
    return read;
}

// The file name of a leaf part as GMime gives it (the "filename" of its
// Content-Disposition, else the "name" of its Content-Type), each header read
// as above.
ReadName LeafFileName(GMimeObject *part)
{
    if (!GMIME_IS_PART(part))
        return {};
    ReadName read = ContentParameter(part, true);
    if (read.name.isEmpty())
        read = ContentParameter(part, false);
    return read;
}

// The subject of a message as GMime gives it, its header read as above.
ReadName Subject(GMimeMessage *message)
{
    ReadName read;
    const std::optional<QByteArray> eightBit = EightBitHeader(GMIME_OBJECT(message), "Subject", &read.reading);
    const std::optional<QByteArray> text = HeaderText(GMIME_OBJECT(message), "Subject", eightBit);
    ferry::TextReading words = ferry::TextReading::Utf8;
    const QByteArray reencoded = text ? ReencodeMislabelledWords(*text, &words) : QByteArray();
    if (!eightBit && words == ferry::TextReading::Utf8) {
        read.name = Utf8(g_mime_message_get_subject(message));
        return read;
    }
    char *unfolded = g_mime_utils_header_unfold(reencoded.constData());
    char *decoded = g_mime_utils_header_decode_text(nullptr, unfolded);
    read.name = Utf8(decoded);
    g_free(decoded);
    g_free(unfolded);
    read.mislabelled = words != ferry::TextReading::Utf8;
    read.reading = CombinedReading(read.reading, words);
    return read;
}

// The line of a file name read by a guess; "" for one read as UTF-8 or whose
// letters are all ASCII, which every reading gives alike.
QString NameReason(const QString &fileName, const ReadName &read)
{
    const bool ascii = std::all_of(read.name.cbegin(), read.name.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (read.reading == ferry::TextReading::Utf8 || ascii)
        return QString();
    return (read.mislabelled ? QStringLiteral("The file name \"%1\" is not in the charset it names: %2.")
                             : QStringLiteral("The file name \"%1\" names no charset and is not UTF-8: %2."))
        .arg(fileName, ferry::readingWords(read.reading));
}

// A leaf part's name as a file, and how it was read.
std::pair<QString, QString> NameAndReason(GMimeObject *part)
{
    const ReadName read = LeafFileName(part);
    if (!read.name.isEmpty())
        return {read.name, NameReason(read.name, read)};
    const QString contentId = Utf8(g_mime_object_get_content_id(part));
    return {contentId.isEmpty() ? QStringLiteral("attachment") : contentId, QString()};
}

// An attached message's name as a file, and how it was read; nothing when the
// part holds no message.
std::optional<std::pair<QString, QString>> MessageNameAndReason(GMimeMessagePart *part)
{
    GMimeMessage *message = g_mime_message_part_get_message(part);
    if (!message)
        return std::nullopt;
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|]"));
    const ReadName subject = Subject(message);
    QString name = subject.name.trimmed();
    name.replace(forbidden, QStringLiteral("_"));
    name = (name.isEmpty() ? QStringLiteral("message") : name) + QStringLiteral(".eml");
    return std::pair{name, NameReason(name, subject)};
}

// The lines of the names of the parts within a multipart, in order, each once
// (seen holds the lines so far, so that each part costs the same).
void CollectNestedReasons(GMimeObject *object, QStringList *reasons, QSet<QString> *seen)
{
    if (!GMIME_IS_MULTIPART(object))
        return;
    GMimeMultipart *multipart = GMIME_MULTIPART(object);
    for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i) {
        GMimeObject *part = g_mime_multipart_get_part(multipart, i);
        QString reason;
        if (GMIME_IS_MESSAGE_PART(part)) {
            if (const auto named = MessageNameAndReason(GMIME_MESSAGE_PART(part)))
                reason = named->second;
        } else if (GMIME_IS_PART(part)) {
            reason = NameAndReason(part).second;
        } else {
            CollectNestedReasons(part, reasons, seen);
        }
        if (!reason.isEmpty() && !seen->contains(reason)) {
            seen->insert(reason);
            reasons->append(reason);
        }
    }
}

} // namespace

bool SameFileName(const QString &a, const QString &b)
{
    return ComparedName(a) == ComparedName(b);
}

bool CutFileName(const QString &partName, const QString &listedName)
{
    const QString part = ComparedName(partName);
    const QString listed = ComparedName(listedName);
    return !part.isEmpty() && part.size() < listed.size() && listed.startsWith(part);
}

QString PartFileName(GMimeObject *part)
{
    return NameAndReason(part).first;
}

std::optional<PartFile> LeafPartFile(GMimeObject *part)
{
    std::optional<QByteArray> bytes = DecodedContent(part);
    if (!bytes)
        return std::nullopt;
    auto [name, reason] = NameAndReason(part);
    return PartFile{std::move(name), std::move(*bytes), std::move(reason)};
}

std::optional<PartFile> AttachedMessageFile(GMimeMessagePart *part)
{
    std::optional<std::pair<QString, QString>> named = MessageNameAndReason(part);
    if (!named)
        return std::nullopt;
    // Every byte of the message, a NUL as any other.
    std::optional<QByteArray> bytes = WrittenObject(GMIME_OBJECT(g_mime_message_part_get_message(part)));
    if (!bytes)
        return std::nullopt;
    return PartFile{std::move(named->first), std::move(*bytes), std::move(named->second)};
}

QStringList NestedFileNameReasons(GMimeObject *entity)
{
    QStringList reasons;
    QSet<QString> seen;
    if (entity && GMIME_IS_MESSAGE(entity))
        entity = g_mime_message_get_mime_part(GMIME_MESSAGE(entity));
    if (entity)
        CollectNestedReasons(entity, &reasons, &seen);
    // A message of one part: no header line tells that its name's charset label
    // is wrong.
    if (entity && GMIME_IS_PART(entity)) {
        const ReadName read = LeafFileName(entity);
        if (const QString reason = NameReason(read.name, read); read.mislabelled && !reason.isEmpty())
            reasons.append(reason);
    }
    return reasons;
}

} // namespace gmime
