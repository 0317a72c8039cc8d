#include "platform/mime/part_file.h"

#include "platform/mime/gmime_objects.h"

#include <QRegularExpression>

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
    QString name = GMIME_IS_PART(part) ? Utf8(g_mime_part_get_filename(GMIME_PART(part))) : QString();
    if (name.isEmpty())
        name = Utf8(g_mime_object_get_content_id(part));
    return name.isEmpty() ? QStringLiteral("attachment") : name;
}

std::optional<PartFile> LeafPartFile(GMimeObject *part)
{
    std::optional<QByteArray> bytes = DecodedContent(part);
    if (!bytes)
        return std::nullopt;
    return PartFile{PartFileName(part), std::move(*bytes)};
}

std::optional<PartFile> AttachedMessageFile(GMimeMessagePart *part)
{
    GMimeMessage *message = g_mime_message_part_get_message(part);
    if (!message)
        return std::nullopt;
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|]"));
    QString subject = Utf8(g_mime_message_get_subject(message)).trimmed();
    subject.replace(forbidden, QStringLiteral("_"));
    // Every byte of the message, a NUL as any other.
    std::optional<QByteArray> bytes = WrittenObject(GMIME_OBJECT(message));
    if (!bytes)
        return std::nullopt;
    return PartFile{(subject.isEmpty() ? QStringLiteral("message") : subject) + QStringLiteral(".eml"), std::move(*bytes)};
}

} // namespace gmime
