#include "platform/mime/body_parts.h"

namespace gmime {
namespace {

struct Found {
    QList<GMimeTextPart *> parts;
    bool plain = false; // one of them is a text/plain part
};

Found BodyParts(GMimeObject *object)
{
    Found found;
    if (!object || GMIME_IS_MESSAGE_PART(object))
        return found; // an attached message keeps its own text
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart *multipart = GMIME_MULTIPART(object);
        const int count = g_mime_multipart_get_count(multipart);
        const bool alternative =
            g_mime_content_type_is_type(g_mime_object_get_content_type(object), "multipart", "alternative");
        for (int i = 0; i < count; ++i) {
            Found part = BodyParts(g_mime_multipart_get_part(multipart, i));
            if (!alternative) {
                // The parts of a message one after the other: each inline text is body.
                found.parts << part.parts;
                found.plain = found.plain || part.plain;
            } else if (part.plain) {
                // One text in several forms.
                return part;
            } else if (found.parts.isEmpty()) {
                found = std::move(part);
            }
        }
        return found;
    }
    if (!GMIME_IS_TEXT_PART(object) || g_mime_part_is_attachment(GMIME_PART(object)))
        return found;
    GMimeContentType *type = g_mime_object_get_content_type(object);
    found.plain = g_mime_content_type_is_type(type, "text", "plain");
    if (found.plain || g_mime_content_type_is_type(type, "text", "html"))
        found.parts << GMIME_TEXT_PART(object);
    return found;
}

} // namespace

QList<GMimeTextPart *> RichTextBodyParts(GMimeObject *entity)
{
    return BodyParts(entity).parts;
}

} // namespace gmime
