/*
 * Walks the raw header values of an entity, and of a message's top MIME part too, reading each
 * through fromUtf8OrSystemCodePage; every value that does not read as plain UTF-8 goes to a
 * callback with its read text. ReadEightBitHeaders writes that text back as UTF-8, and
 * EightBitHeaderReasons turns each into one sentence.
 */
#include "platform/mime/header_text.h"

#include "platform/text/utf8_text.h"

#include <QList>

#include <functional>

namespace gmime {
namespace {

// Calls the function for each of the entity's headers whose raw text is not
// UTF-8, with that text read. A message keeps the content headers of its head
// with its top part.
void ForEachEightBitHeader(GMimeObject *entity,
                           const std::function<void(GMimeHeader *, const QString &, ferry::TextReading)> &function)
{
    if (!entity)
        return;
    QList<GMimeHeaderList *> lists{g_mime_object_get_header_list(entity)};
    // A message keeps its content headers on its top part, so that part's list is walked after the
    // message's own.
    if (GMIME_IS_MESSAGE(entity))
        if (GMimeObject *top = g_mime_message_get_mime_part(GMIME_MESSAGE(entity)))
            lists << g_mime_object_get_header_list(top);
    for (GMimeHeaderList *headers : std::as_const(lists))
        for (int i = 0; i < g_mime_header_list_get_count(headers); ++i) {
            GMimeHeader *header = g_mime_header_list_get_header_at(headers, i);
            const char *raw = g_mime_header_get_raw_value(header);
            if (!raw)
                continue;
            ferry::TextReading reading = ferry::TextReading::Utf8;
            const QString text = ferry::fromUtf8OrSystemCodePage(QByteArrayView(raw), &reading);
            // Only headers whose reading differs from Utf8 reach the function; a valid UTF-8 one
            // is left untouched.
            if (reading != ferry::TextReading::Utf8)
                function(header, text, reading);
        }
}

} // namespace

void ReadEightBitHeaders(GMimeObject *entity)
{
    ForEachEightBitHeader(entity, [](GMimeHeader *header, const QString &text, ferry::TextReading) {
        g_mime_header_set_raw_value(header, text.toUtf8().constData());
    });
}

QStringList EightBitHeaderReasons(GMimeObject *entity)
{
    QStringList reasons;
    ForEachEightBitHeader(entity, [&reasons](GMimeHeader *header, const QString &, ferry::TextReading reading) {
        const QString reason = QStringLiteral("The %1 header names no charset and is not UTF-8: %2.")
                                   .arg(QString::fromLatin1(g_mime_header_get_name(header)), ferry::readingWords(reading));
        // Two headers of the same name and reading give the same sentence, which is kept once,
        // where it was first met.
        if (!reasons.contains(reason))
            reasons << reason;
    });
    return reasons;
}

} // namespace gmime
