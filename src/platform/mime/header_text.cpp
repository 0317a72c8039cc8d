#include "platform/mime/header_text.h"

#include "platform/text/code_page.h"
#include "platform/text/utf8_text.h"

#include <QList>

#include <functional>

namespace gmime {
namespace {

// Calls the function for each of the entity's headers whose raw text is not
// UTF-8. A message keeps the content headers of its head with its top part.
void ForEachEightBitHeader(GMimeObject *entity, const std::function<void(GMimeHeader *, const char *)> &function)
{
    if (!entity)
        return;
    QList<GMimeHeaderList *> lists{g_mime_object_get_header_list(entity)};
    if (GMIME_IS_MESSAGE(entity))
        if (GMimeObject *top = g_mime_message_get_mime_part(GMIME_MESSAGE(entity)))
            lists << g_mime_object_get_header_list(top);
    for (GMimeHeaderList *headers : std::as_const(lists))
        for (int i = 0; i < g_mime_header_list_get_count(headers); ++i) {
            GMimeHeader *header = g_mime_header_list_get_header_at(headers, i);
            const char *raw = g_mime_header_get_raw_value(header);
            if (raw && !ferry::isUtf8(QByteArrayView(raw)))
                function(header, raw);
        }
}

} // namespace

void ReadEightBitHeadersAsWindows1252(GMimeObject *entity)
{
    ForEachEightBitHeader(entity, [](GMimeHeader *header, const char *raw) {
        g_mime_header_set_raw_value(header, ferry::fromSystemCodePage(QByteArrayView(raw)).toUtf8().constData());
    });
}

QStringList EightBitHeaderReasons(GMimeObject *entity)
{
    QStringList reasons;
    ForEachEightBitHeader(entity, [&reasons](GMimeHeader *header, const char *) {
        const QString reason = QStringLiteral("The %1 header names no charset and is not UTF-8: it is read as Windows-1252.")
                                   .arg(QString::fromLatin1(g_mime_header_get_name(header)));
        if (!reasons.contains(reason))
            reasons << reason;
    });
    return reasons;
}

} // namespace gmime
