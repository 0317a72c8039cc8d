/*
 * Opens notes and hands out their items, item values and attachments. openNote reads the stored
 * items into one ItemBlock of ItemData slots, merges rich-text parts that share a name, and adds a
 * "Body" for a MIME note; the note keeps them until the last Close. Item lookups run under the
 * note's mutex and only while the note is open. The typed GetItem overloads start from the plain
 * GetItem and then decode the value. ItemData loads a MIME body and decodes rich text on first
 * use, under its own mutex, and caches the results for later readers.
 */
#include "platform/notes/lnnote.h"

#include "platform/notes/impl.h"
#include "platform/notes/internal.h"
#include "platform/notes/item_values.h"
#include "platform/notes/lnviewfolder.h"
#include "platform/notes/mime_body.h"
#include "platform/notes/unsynced_save_file.h"
#include "platform/richtext/codec.h"
#include "platform/richtext/plain_text.h"
#include "platform/richtext/stop_question.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <cstring>

using namespace notesrt;

namespace notesrt {

LNSTATUS ItemData::loadLocked()
{
    // m_loaded is set before the load, so a failed load is not tried again: its status is kept and
    // returned by every later call.
    if (!m_loaded) {
        m_loaded = true;
        QByteArray stream;
        m_loadStatus = block->connection->mimeStream(block->noteId, &stream);
        if (m_loadStatus == LNNOERROR) {
            // A raw MIME item keeps the stream as its value. Otherwise the MIME becomes a
            // rich-text document: its encoding is the value and its plain text is cached, so
            // decodeLocked later finds the text ready.
            if (source == Source::MimeRaw) {
                m_value = stream;
            } else {
                const auto document = mimeToRichText(stream);
                if (document) {
                    m_value = richtext::encode(*document);
                    m_richText = std::make_shared<RichTextData>(RichTextData{*document, richtext::toPlainText(*document)});
                } else {
                    // A stream that converts to no document leaves the value empty, and the item
                    // then fails with LNERR_MIME_DAMAGED.
                    m_loadStatus = LNERR_MIME_DAMAGED;
                }
            }
        }
    }
    return m_loadStatus;
}

LNSTATUS ItemData::decodeLocked()
{
    if (m_richText)
        return LNNOERROR;
    richtext::Document document;
    bool damaged = false;
    // Each part is decoded as far as it goes and its blocks are appended in order: the stored
    // value first, then the further parts. One incomplete part marks the whole as damaged.
    const auto add = [&](const QByteArray &part) {
        richtext::PartialDocument decoded = richtext::decodeAsFarAsItGoes(part);
        damaged = damaged || !decoded.complete;
        document.blocks.append(std::move(decoded.document.blocks));
    };
    add(m_value);
    for (const QByteArray &part : std::as_const(m_moreParts))
        add(part);
    // A decoding or rendering asked to stop is cut short, not damaged: nothing
    // of it is kept, and the next reading decodes again.
    if (richtext::stopRequested())
        return LNERR_STOPPED;
    if (damaged) {
        // Damage goes through handleRichTextError. When it sets ignore, the blocks that did decode
        // are kept as the text; otherwise its status is returned and nothing is cached.
        bool ignore = false;
        const LNSTATUS status = handleRichTextError(LNERR_RICHTEXT_DAMAGED, &ignore);
        if (!ignore)
            return status;
    }
    QString plain = richtext::toPlainText(document);
    // Rendering the plain text can also be stopped, so the stop is checked again before anything
    // is cached.
    if (richtext::stopRequested())
        return LNERR_STOPPED;
    m_richText = std::make_shared<RichTextData>(RichTextData{std::move(document), std::move(plain)});
    return LNNOERROR;
}

LNSTATUS ItemData::value(QByteArray *out)
{
    // A stored value of one part never changes once the note is open.
    if (source == Source::Stored && m_moreParts.isEmpty()) {
        *out = m_value;
        return LNNOERROR;
    }
    // The remaining values may be loaded or decoded on first use, so the rest runs under the
    // item's mutex.
    std::lock_guard lock(m_mutex);
    if (const LNSTATUS status = loadLocked())
        return status;
    if (m_moreParts.isEmpty()) {
        *out = m_value;
        return LNNOERROR;
    }
    // A value of several parts is the encoding of the joined document, built once. Reading it
    // decodes the rich text and can fail as decodeLocked does.
    if (m_joinedValue.isNull()) {
        if (const LNSTATUS status = decodeLocked())
            return status;
        m_joinedValue = richtext::encode(m_richText->document);
    }
    *out = m_joinedValue;
    return LNNOERROR;
}

LNSTATUS ItemData::richText(std::shared_ptr<const RichTextData> *out)
{
    // Loads first and then decodes, so a MIME body is converted before its rich text is asked for.
    // The caller shares the cached rendering.
    std::lock_guard lock(m_mutex);
    if (const LNSTATUS status = loadLocked())
        return status;
    if (const LNSTATUS status = decodeLocked())
        return status;
    *out = m_richText;
    return LNNOERROR;
}

} // namespace notesrt

namespace {

// Size of each read when detaching an attachment: 256 KiB.
constexpr qint64 kDetachChunk = 256 * 1024;

QString filePathFrom(const LNString &path)
{
    return QString::fromUtf8(path.bytes());
}

} // namespace

// ---- LNAttachment ---------------------------------------------------------

LNString LNAttachment::GetAttachmentName() const
{
    if (!m_data) {
        finish(LNERR_NULL_OBJECT);
        return {};
    }
    return LNString(m_data->stored.name);
}

LNINT LNAttachment::GetFileSize() const
{
    if (!m_data) {
        finish(LNERR_NULL_OBJECT);
        return 0;
    }
    // Sizes above INT_MAX are reported as INT_MAX.
    return LNINT(std::min<qint64>(m_data->stored.size, INT_MAX));
}

LNSTATUS LNAttachment::Detach(const LNString &path) const
{
    if (!m_data)
        return finish(LNERR_NULL_OBJECT);
    if (const LNSTATUS f = m_data->db->fault("LNAttachment::Detach", m_data->noteId))
        return finish(f);
    if (path.IsNull())
        return finish(LNERR_INVALID_ARGUMENT);
    std::unique_ptr<BlobReader> reader;
    // The blob is opened before the file, so an attachment that cannot be read creates no file.
    if (const LNSTATUS status = m_data->connection->openAttachmentBlob(m_data->stored.id, &reader))
        return finish(status);
    UnsyncedSaveFile file(filePathFrom(path));
    if (!file.open())
        return finish(LNERR_FILE_WRITE);
    // The buffer is one chunk, or the attachment's size if smaller, but at least 1 byte. For an
    // empty attachment the loop does not run and an empty file is committed.
    QByteArray buffer(int(std::min(kDetachChunk, std::max<qint64>(reader->size(), 1))), Qt::Uninitialized);
    // Example: a 600 KiB attachment is read as 256, 256 and 88 KiB. A failed read or write returns
    // before commit.
    for (qint64 offset = 0; offset < reader->size();) {
        const int count = int(std::min<qint64>(buffer.size(), reader->size() - offset));
        if (const LNSTATUS status = reader->read(offset, count, buffer.data()))
            return finish(status);
        if (!file.write(buffer.constData(), count))
            return finish(LNERR_FILE_WRITE);
        offset += count;
    }
    if (!file.commit())
        return finish(LNERR_FILE_WRITE);
    return LNNOERROR;
}

LNAttachment LNAttachmentArray::operator[](LNINT index) const
{
    return elementAt<LNAttachment>(m_items, index);
}

// ---- LNNote ---------------------------------------------------------------

LNBOOL LNNote::IsOpen() const
{
    if (!m_note)
        return 0;
    std::lock_guard lock(m_note->mutex);
    return m_note->openCount > 0 ? 1 : 0;
}

NOTEID LNNote::GetNoteID() const
{
    return m_note ? m_note->header.id : 0;
}

LNSTATUS LNNote::GetCreated(LNDatetime *created) const
{
    if (!created)
        return finish(LNERR_INVALID_ARGUMENT);
    if (!m_note)
        return finish(LNERR_NULL_OBJECT);
    if (const LNSTATUS f = m_note->fault("LNNote::GetCreated"))
        return finish(f);
    *created = m_note->header.created;
    return LNNOERROR;
}

LNSTATUS LNNote::GetLastModified(LNDatetime *modified) const
{
    if (!modified)
        return finish(LNERR_INVALID_ARGUMENT);
    if (!m_note)
        return finish(LNERR_NULL_OBJECT);
    *modified = m_note->header.modified;
    return LNNOERROR;
}

LNINT LNNote::GetSize() const
{
    if (!m_note) {
        finish(LNERR_NULL_OBJECT);
        return 0;
    }
    return LNINT(std::min<qint64>(m_note->header.size, INT_MAX));
}

LNSTATUS LNNote::openNote(LNNOTEOPENFLAGS flags, const char *call)
{
    if (!m_note)
        return finish(LNERR_NULL_OBJECT);
    if (const LNSTATUS f = m_note->fault(call))
        return finish(f);
    const bool rawMime = (flags & LNNOTEOPENFLAGS_RAW_MIME) != 0;
    std::lock_guard lock(m_note->mutex);
    // An open note is opened again just by counting: a view or folder always, a note only in the
    // same raw-MIME mode. A note opened in the other mode falls through and has its items rebuilt
    // in that mode. The count still rises, so each Open needs its own Close.
    if (m_note->openCount > 0 && (m_note->isViewFolder || m_note->rawMime == rawMime)) {
        ++m_note->openCount;
        return LNNOERROR;
    }
    // A view or folder holds entries, not items. It gets here only when not yet open, so its count
    // starts at 1.
    if (m_note->isViewFolder) {
        QList<StoredEntry> entries;
        if (const LNSTATUS status = m_note->connection->entries(m_note->viewFolderId, &entries))
            return finish(status);
        m_note->entries = std::move(entries);
        m_note->openCount = 1;
        return LNNOERROR;
    }
    QList<StoredItem> stored;
    if (const LNSTATUS status = m_note->connection->items(m_note->header.id, &stored))
        return finish(status);
    // Each ItemData lives in this block's array and points back to the block, and block->item
    // hands each one out by its index.
    auto block = std::make_shared<ItemBlock>();
    block->db = m_note->db;
    block->connection = m_note->connection;
    block->noteId = m_note->header.id;
    // One slot for each stored item, and one for the "Body" a MIME note shows.
    block->items = std::make_unique<ItemData[]>(size_t(stored.size() + 1));
    QList<std::shared_ptr<ItemData>> items;
    items.reserve(stored.size() + 1);
    bool hasBody = false;
    for (StoredItem &s : stored) {
        // A rich-text item whose name is already held by a rich-text item becomes a further part
        // of that item. Example: stored Body (rich text), Subject and Body (rich text) give two
        // items, Body with one extra part. Merging only leaves slots unused; it never needs more.
        if (s.type == LNITEMTYPE_RICHTEXT) {
            const auto first = std::find_if(items.cbegin(), items.cend(), [&s](const auto &i) { return i->name == s.name; });
            if (first != items.cend() && (*first)->type == LNITEMTYPE_RICHTEXT) {
                (*first)->appendStoredPart(std::move(s.value));
                continue;
            }
        }
        ItemData &item = block->items[items.size()];
        item.name = std::move(s.name);
        item.type = s.type;
        item.block = block.get();
        item.setStoredValue(std::move(s.value));
        hasBody = hasBody || item.name == "Body";
        items.append(block->item(block, items.size()));
    }
    // A MIME note with no stored Body gets one in the spare slot. Its value is not read here but
    // on first use, through loadLocked.
    const bool mimeBody = m_note->header.hasMime && !hasBody;
    if (mimeBody) {
        ItemData &body = block->items[items.size()];
        body.name = "Body";
        // With raw MIME the Body is the MIME stream itself; otherwise it is that stream converted
        // to rich text.
        body.type = rawMime ? LNITEMTYPE_MIME_PART : LNITEMTYPE_RICHTEXT;
        body.source = rawMime ? ItemData::Source::MimeRaw : ItemData::Source::MimeRichText;
        body.block = block.get();
        items.append(block->item(block, items.size()));
    }
    m_note->items = std::move(items);
    m_note->rawMime = rawMime;
    ++m_note->openCount;
    return LNNOERROR;
}

LNSTATUS LNNote::Close()
{
    if (!m_note)
        return finish(LNERR_NULL_OBJECT);
    std::lock_guard lock(m_note->mutex);
    // Closing more often than opening is an error and leaves the count at 0.
    if (m_note->openCount == 0)
        return finish(LNERR_NOTE_NOT_OPEN);
    // The last Close drops the items and entries; the next open reads them again.
    if (--m_note->openCount == 0) {
        m_note->items.clear();
        m_note->entries.clear();
    }
    return LNNOERROR;
}

LNSTATUS LNNote::RefreshObjectFromNoteHandle()
{
    if (!m_note)
        return finish(LNERR_NULL_OBJECT);
    if (const LNSTATUS f = m_note->fault("LNNote::RefreshObjectFromNoteHandle"))
        return finish(f);
    // Only checks for a fault and that the note is open; nothing is read again.
    return IsOpen() ? LNNOERROR : finish(LNERR_NOTE_NOT_OPEN);
}

template <typename Found>
LNSTATUS LNNote::withItem(const LNString &name, Found found) const
{
    // Statuses are returned bare; each caller decides which ones to raise.
    if (!m_note)
        return LNERR_NULL_OBJECT;
    std::lock_guard lock(m_note->mutex);
    if (m_note->openCount == 0)
        return LNERR_NOTE_NOT_OPEN;
    const QByteArray &wanted = name.bytes();
    for (const auto &i : m_note->items) {
        // Names match byte for byte, so case matters. The first item with the name wins, and found
        // runs while the note's mutex is held.
        if (i->name.size() == wanted.size() && std::memcmp(i->name.constData(), wanted.constData(), wanted.size()) == 0) {
            found(i);
            return LNNOERROR;
        }
    }
    return LNERR_ITEM_NOT_FOUND;
}

LNSTATUS LNNote::findItem(const LNString &name, std::shared_ptr<ItemData> *item) const
{
    return withItem(name, [item](const std::shared_ptr<ItemData> &i) { *item = i; });
}

LNBOOL LNNote::HasItem(const LNString &name) const
{
    const LNSTATUS status = withItem(name, [](const std::shared_ptr<ItemData> &) {});
    // A missing item is an answer, not an error: only other failures, such as a closed note, are
    // raised.
    if (status && status != LNERR_ITEM_NOT_FOUND)
        finish(status);
    return status == LNNOERROR ? 1 : 0;
}

LNITEMTYPE LNNote::GetItemType(const LNString &name) const
{
    LNITEMTYPE type = LNITEMTYPE_ERROR;
    const LNSTATUS status = withItem(name, [&type](const std::shared_ptr<ItemData> &i) { type = i->type; });
    if (status && status != LNERR_ITEM_NOT_FOUND)
        finish(status);
    // LNITEMTYPE_ERROR when the item is missing or the lookup fails.
    return type;
}

LNSTATUS LNNote::GetItem(const LNString &name, LNItem *item) const
{
    if (!item)
        return finish(LNERR_INVALID_ARGUMENT);
    // The fault is only checked when there is a note; without one, findItem reports
    // LNERR_NULL_OBJECT.
    if (m_note)
        if (const LNSTATUS f = m_note->fault("LNNote::GetItem"))
            return finish(f);
    std::shared_ptr<ItemData> found;
    if (const LNSTATUS status = findItem(name, &found))
        return finish(status);
    item->m_item = std::move(found);
    return LNNOERROR;
}

LNSTATUS LNNote::GetItem(const LNString &name, LNText *text) const
{
    if (!text)
        return finish(LNERR_INVALID_ARGUMENT);
    LNItem item;
    // GetItem has already raised its status, so the status is passed on as it is.
    if (const LNSTATUS status = GetItem(name, &item))
        return status;
    QByteArray value;
    if (const LNSTATUS status = item.m_item->value(&value))
        return finish(status);
    QList<QByteArray> values;
    LNSTATUS status = LNNOERROR;
    switch (item.m_item->type) {
    case LNITEMTYPE_TEXT: {
        // A damaged text list gives what is stored of it, with a warning.
        const auto texts = values::decodeTextsAsStored(value);
        if (!texts)
            return finish(LNERR_ITEM_DAMAGED);
        values = texts->values;
        if (texts->damaged)
            status = LNWARN_ITEM_DAMAGED;
        break;
    }
    case LNITEMTYPE_NUMBERS: {
        const auto numbers = values::decodeNumbers(value);
        if (!numbers)
            return finish(LNERR_ITEM_DAMAGED);
        // Numbers take the shortest form that reads back as the same double: 3.0 gives "3" and 0.1
        // gives "0.1".
        for (double d : *numbers)
            values << QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
        break;
    }
    case LNITEMTYPE_DATETIMES: {
        const auto list = values::decodeDatetimes(value);
        if (!list)
            return finish(LNERR_ITEM_DAMAGED);
        // Each date takes the text of LNDatetime::GetText, so a date with a time shows as the
        // machine's local time.
        for (const LNDatetime &dt : *list) {
            LNString t;
            dt.GetText(&t);
            values << t.bytes();
        }
        break;
    }
    default:
        return finish(LNERR_ITEM_TYPE_MISMATCH);
    }
    // The target changes only once the value has decoded; on any failure it keeps what it held.
    text->m_item = item.m_item;
    text->m_values = std::move(values);
    // The damaged-list warning is returned without being raised.
    return status;
}

LNSTATUS LNNote::GetItem(const LNString &name, LNDatetimes *datetimes) const
{
    if (!datetimes)
        return finish(LNERR_INVALID_ARGUMENT);
    LNItem item;
    if (const LNSTATUS status = GetItem(name, &item))
        return status;
    // The type is checked before the value is read, so a mismatch costs no load or decode.
    if (item.m_item->type != LNITEMTYPE_DATETIMES)
        return finish(LNERR_ITEM_TYPE_MISMATCH);
    QByteArray value;
    if (const LNSTATUS status = item.m_item->value(&value))
        return finish(status);
    const auto list = values::decodeDatetimes(value);
    if (!list)
        return finish(LNERR_ITEM_DAMAGED);
    datetimes->m_item = item.m_item;
    datetimes->m_values = *list;
    return LNNOERROR;
}

LNSTATUS LNNote::GetItem(const LNString &name, LNRichText *richText) const
{
    if (!richText)
        return finish(LNERR_INVALID_ARGUMENT);
    LNItem item;
    if (const LNSTATUS status = GetItem(name, &item))
        return status;
    if (item.m_item->type != LNITEMTYPE_RICHTEXT)
        return finish(LNERR_ITEM_TYPE_MISMATCH);
    std::shared_ptr<const RichTextData> text;
    // This may decode the item's rich text for the first time, so it can fail with LNERR_STOPPED
    // or a damage status.
    if (const LNSTATUS status = item.m_item->richText(&text))
        return finish(status);
    richText->m_item = item.m_item;
    richText->m_text = std::move(text);
    return LNNOERROR;
}

LNSTATUS LNNote::GetAttachments(LNAttachmentArray *attachments) const
{
    if (!attachments)
        return finish(LNERR_INVALID_ARGUMENT);
    if (!m_note)
        return finish(LNERR_NULL_OBJECT);
    if (const LNSTATUS f = m_note->fault("LNNote::GetAttachments"))
        return finish(f);
    if (!IsOpen())
        return finish(LNERR_NOTE_NOT_OPEN);
    QList<StoredAttachment> stored;
    // The attachments are fetched from the connection on every call; the open note does not keep
    // them.
    if (const LNSTATUS status = m_note->connection->attachments(m_note->header.id, &stored))
        return finish(status);
    // The array is cleared only after the query succeeds, so a failure leaves it as it was.
    attachments->m_items.clear();
    for (const StoredAttachment &s : stored) {
        LNAttachment a;
        // Each attachment carries its database, connection, note ID and stored record, so Detach
        // needs nothing from the LNNote.
        a.m_data = std::make_shared<AttachmentImpl>(AttachmentImpl{m_note->db, m_note->connection, m_note->header.id, s});
        attachments->m_items.append(a);
    }
    return LNNOERROR;
}

// ---- LNDocument, LNMailMessage -------------------------------------------

LNSTATUS LNDocument::Open(LNNOTEOPENFLAGS flags)
{
    // openNote checks the fault for this call name before opening.
    return openNote(flags, "LNDocument::Open");
}

LNSTATUS LNMailMessage::GetDateSent(LNDatetime *date) const
{
    if (!date)
        return finish(LNERR_INVALID_ARGUMENT);
    if (m_note)
        if (const LNSTATUS f = m_note->fault("LNMailMessage::GetDateSent"))
            return finish(f);
    std::shared_ptr<ItemData> found;
    LNSTATUS status = findItem(LNString("PostedDate"), &found);
    // A missing PostedDate, or one that is not a date/time list, means no sent date. Other lookup
    // failures, such as a closed note, are raised as they are.
    if (status == LNERR_ITEM_NOT_FOUND || (status == LNNOERROR && found->type != LNITEMTYPE_DATETIMES))
        return finish(LNERR_NO_SENT_DATE);
    if (status)
        return finish(status);
    QByteArray value;
    if ((status = found->value(&value)))
        return finish(status);
    const auto list = values::decodeDatetimes(value);
    if (!list)
        return finish(LNERR_ITEM_DAMAGED);
    // An empty list also means no sent date; otherwise the first value is the date sent.
    if (list->isEmpty())
        return finish(LNERR_NO_SENT_DATE);
    *date = list->first();
    return LNNOERROR;
}
