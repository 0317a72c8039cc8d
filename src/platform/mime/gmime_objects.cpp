/*
 * Wraps the GMime calls the programs share: each entry that starts GMime work runs Initialise
 * first, and temporary streams and parsers live in Object holders that drop their reference at the
 * end of the scope. Content is written into a memory stream and copied out as a QByteArray by
 * BytesOf.
 */
#include "platform/mime/gmime_objects.h"

#include "platform/mime/text_part.h"

#include <mutex>

namespace gmime {

void Initialise()
{
    static std::once_flag once;
    // call_once runs g_mime_init a single time even when several threads call this at once.
    std::call_once(once, [] { g_mime_init(); });
}

Object<GMimeObject> ParseEntity(const QByteArray &bytes)
{
    Initialise();
    Object<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.constData(), gsize(bytes.size())));
    Object<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    // The parser gives null for bytes that hold no entity, which makes an empty Object.
    return Object<GMimeObject>(g_mime_parser_construct_part(parser.get(), nullptr));
}

GMimeParam *HeaderParameters::get(const char *name) const
{
    return list ? g_mime_param_list_get_parameter(list, name) : nullptr;
}

HeaderParameters ParseHeaderParameters(const QByteArray &text, bool disposition)
{
    Initialise();
    if (disposition) {
        GMimeContentDisposition *parsed = g_mime_content_disposition_parse(nullptr, text.constData());
        // A failed parse leaves owner and list null, and get then gives null for any name.
        return {Object<GObject>(G_OBJECT(parsed)), parsed ? g_mime_content_disposition_get_parameters(parsed) : nullptr};
    }
    GMimeContentType *parsed = g_mime_content_type_parse(nullptr, text.constData());
    return {Object<GObject>(G_OBJECT(parsed)), parsed ? g_mime_content_type_get_parameters(parsed) : nullptr};
}

QByteArray BytesOf(GMimeStream *memory)
{
    const GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory));
    return QByteArray(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len));
}

std::optional<QByteArray> WrittenObject(GMimeObject *object)
{
    if (!object)
        return std::nullopt;
    Object<GMimeStream> memory(g_mime_stream_mem_new());
    if (g_mime_object_write_to_stream(object, nullptr, memory.get()) < 0)
        return std::nullopt;
    // BytesOf copies the bytes while memory still holds the stream; its holder drops it on return.
    return BytesOf(memory.get());
}

std::optional<QByteArray> DecodedContent(GMimeObject *part)
{
    if (!part || !GMIME_IS_PART(part))
        return std::nullopt;
    GMimeDataWrapper *content = g_mime_part_get_content(GMIME_PART(part));
    if (!content)
        return std::nullopt;
    Object<GMimeStream> memory(g_mime_stream_mem_new());
    if (g_mime_data_wrapper_write_to_stream(content, memory.get()) < 0)
        return std::nullopt;
    return BytesOf(memory.get());
}

std::optional<QByteArray> TextAsUtf8(GMimeObject *part)
{
    // Anything that is no text part, null included, goes to DecodedContent, which gives nothing
    // for null or a non-leaf.
    if (!part || !GMIME_IS_TEXT_PART(part))
        return DecodedContent(part);
    std::optional<PartText> text = ReadTextPart(GMIME_TEXT_PART(part));
    if (!text)
        return std::nullopt;
    return std::move(text->utf8);
}

} // namespace gmime
