/*
 * Renders a note's "Body" to HTML, choosing the route by the type of the first stored "Body" item,
 * and falls back to the MIME stream when a MIME note stores none. It also extracts the bytes of
 * one image from a rich-text item. Both functions read the note's items through the Connection,
 * and a nonzero status from that read becomes ReadFailed.
 */
#include "platform/notes/html_body.h"

#include "platform/notes/item_values.h"
#include "platform/notes/lnstatus.h"
#include "platform/notes/mime_body.h"
#include "platform/richtext/codec.h"
#include "platform/richtext/stop_question.h"

#include <QStringDecoder>

namespace notesrt {
namespace {

QString htmlItemText(const QByteArray &value)
{
    QStringDecoder decoder(QStringDecoder::Utf16LE);
    return decoder.decode(value);
}

HtmlBodyResult fromMime(Connection &connection, const NoteHeader &note, HtmlBody *body)
{
    QByteArray stream;
    // LNERR_MIME_DAMAGED maps to Damaged and any other nonzero status maps to ReadFailed; a stream
    // that parses into no text parts is also Damaged.
    if (const LNSTATUS status = connection.mimeStream(note.id, &stream))
        return status == LNERR_MIME_DAMAGED ? HtmlBodyResult::Damaged : HtmlBodyResult::ReadFailed;
    const auto parts = mimeTextParts(stream);
    if (!parts)
        return HtmlBodyResult::Damaged;
    // An HTML part wins over a plain one; with neither, body->html stays empty and the result is
    // still Done.
    if (parts->html)
        body->html = parts->html->toUtf8();
    else if (parts->plain)
        body->html = richtext::toHtml(textToRichText(*parts->plain), QString::fromUtf8(kHtmlBodyField), 1).text();
    return HtmlBodyResult::Done;
}

} // namespace

HtmlBodyResult renderNoteBody(Connection &connection, const NoteHeader &note, HtmlBody *body)
{
    *body = HtmlBody();
    QList<StoredItem> items;
    if (connection.items(note.id, &items))
        return HtmlBodyResult::ReadFailed;
    QList<const StoredItem *> bodyItems;
    for (const StoredItem &item : items)
        if (item.name == kHtmlBodyField)
            bodyItems.append(&item);
    if (bodyItems.isEmpty())
        return note.hasMime ? fromMime(connection, note, body) : HtmlBodyResult::NoBody;

    const QString field = QString::fromUtf8(kHtmlBodyField);
    switch (bodyItems.first()->type) {
    case LNITEMTYPE_RICHTEXT:
        // i counts every "Body" item, not only the rich-text ones, so the item numbers passed to
        // toHtml are positions among all "Body" items. For example, the types RICHTEXT, TEXT,
        // RICHTEXT render as items 1 and 3, which is how imageElement counts.
        for (qsizetype i = 0; i < bodyItems.size(); ++i) {
            if (bodyItems[i]->type != LNITEMTYPE_RICHTEXT)
                continue;
            const auto document = richtext::decode(bodyItems[i]->value);
            if (!document)
                return richtext::stopRequested() ? HtmlBodyResult::Stopped : HtmlBodyResult::Damaged;
            body->renderings.append(richtext::toHtml(*document, field, int(i + 1)));
        }
        // Checked again because rendering may also have been cut short by a stop request.
        return richtext::stopRequested() ? HtmlBodyResult::Stopped : HtmlBodyResult::Done;
    case LNITEMTYPE_HTML:
        body->html = htmlItemText(bodyItems.first()->value).toUtf8();
        return HtmlBodyResult::Done;
    // The values are joined with newlines and rendered as one rich text, item number 1; a damaged
    // list gives Damaged.
    case LNITEMTYPE_TEXT: {
        const auto texts = values::decodeTexts(bodyItems.first()->value);
        if (!texts)
            return HtmlBodyResult::Damaged;
        QStringList lines;
        for (const QByteArray &text : *texts)
            lines.append(QString::fromUtf8(text));
        body->html = richtext::toHtml(textToRichText(lines.join(u'\n')), field, 1).text();
        return HtmlBodyResult::Done;
    }
    default:
        return HtmlBodyResult::NoBody;
    }
}

ElementResult imageElement(Connection &connection, NOTEID note, const QByteArray &fieldName, std::uint32_t itemNumber,
                           std::uint32_t offset, QByteArray *bytes)
{
    QList<StoredItem> items;
    if (connection.items(note, &items))
        return ElementResult::ReadFailed;
    std::uint32_t number = 0;
    for (const StoredItem &item : items) {
        // number counts every item with this name whatever its type, matching the numbering used
        // by renderNoteBody. Only the itemNumber-th item is examined; if it is not rich text, no
        // later item is tried.
        if (item.name != fieldName || ++number != itemNumber)
            continue;
        if (item.type != LNITEMTYPE_RICHTEXT)
            return ElementResult::NotFound;
        const auto document = richtext::decode(item.value);
        if (!document)
            return ElementResult::Damaged;
        const auto image = richtext::imageAt(*document, quint32(offset));
        if (!image)
            return ElementResult::NotFound;
        *bytes = image->bytes;
        return ElementResult::Done;
    }
    return ElementResult::NotFound;
}

} // namespace notesrt
