#pragma once

// What the HTML converter of the C interface renders of a note: its "Body", and one
// image element of a rich-text item.
//
// The body is taken from the note's stored "Body" items (the first one decides):
// - rich text: every rich-text "Body" item in order, each rendered by
//   richtext::toHtml with its item number (1 for the first item of that name, 2 for
//   the second...), so the inline images become references;
// - HTML: the item's HTML text as it stands;
// - text: each value's lines as paragraphs;
// - a MIME note without a stored "Body": the first text/html part of the message that
//   is not an attachment, else its first text/plain part as paragraphs.
// Only rich text gives references. Texts are UTF-8; rich text renders to 7-bit ASCII.

#include "platform/notes/store.h"
#include "platform/richtext/html.h"

#include <QByteArray>
#include <QList>

namespace notesrt {

inline constexpr const char *kHtmlBodyField = "Body";

struct HtmlBody {
    QList<richtext::HtmlRendering> renderings;  // rich text: one per item
    QByteArray html;                            // any other body: the whole text
};

// Stopped: the work of the calling thread was asked to stop
// (platform/richtext/stop_question.h) while it decoded or rendered rich text.
enum class HtmlBodyResult { Done, NoBody, Damaged, ReadFailed, Stopped };

HtmlBodyResult renderNoteBody(Connection &connection, const NoteHeader &note, HtmlBody *body);

enum class ElementResult { Done, NotFound, Damaged, ReadFailed };

// The bytes of the image at position `offset` of item number `itemNumber` (counted
// from 1 among the note's items named fieldName, exactly) when that item is rich
// text.
ElementResult imageElement(Connection &connection, NOTEID note, const QByteArray &fieldName, std::uint32_t itemNumber,
                           std::uint32_t offset, QByteArray *bytes);

} // namespace notesrt
