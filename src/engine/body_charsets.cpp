/*
 * Parses a message file as MIME and walks its part tree depth first, adding one reason for each
 * inline text/plain or text/html part whose charset GMime does not know. The reason says whether
 * that text was read as Windows-1252 or UTF-8.
 */
#include "engine/body_charsets.h"

#include "platform/mime/gmime_objects.h"
#include "platform/mime/text_part.h"

namespace {

// Recurses into every child of a multipart, so nested parts are each checked, and reasons are
// appended in the order of the parts.
void CollectUnknown(GMimeObject *object, QStringList *reasons)
{
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart *multipart = GMIME_MULTIPART(object);
        for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
            CollectUnknown(g_mime_multipart_get_part(multipart, i), reasons);
        return;
    }
    // An attached message is kept whole, as are attachments.
    if (!GMIME_IS_TEXT_PART(object) || g_mime_part_is_attachment(GMIME_PART(object))
        || g_mime_part_get_filename(GMIME_PART(object)))
        return;
    GMimeContentType *type = g_mime_object_get_content_type(object);
    if (!g_mime_content_type_is_type(type, "text", "plain") && !g_mime_content_type_is_type(type, "text", "html"))
        return;
    const std::optional<gmime::PartText> text = gmime::ReadTextPart(GMIME_TEXT_PART(object));
    // Gives no reason when the text could not be read or its charset is known.
    if (!text || text->unknownCharset.isEmpty())
        return;
    reasons->append(QStringLiteral("The body text in the charset \"%1\", which is not known, is read as %2.")
                        .arg(QString::fromLatin1(text->unknownCharset),
                             text->systemCodePage ? QStringLiteral("Windows-1252") : QStringLiteral("UTF-8")));
}

} // namespace

QStringList UnknownBodyCharsets(const QString &path)
{
    QStringList reasons;
    // When parsing fails the object is null and the list stays empty.
    if (const gmime::Object<GMimeObject> entity = gmime::ParseEntity(path))
        CollectUnknown(entity.get(), &reasons);
    return reasons;
}
