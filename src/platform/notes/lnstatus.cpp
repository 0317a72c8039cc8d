/*
 * Maps statuses to fixed English texts and keeps the process-wide throw-all switch. what() and
 * LNGetErrorMessageText both search the single table kTexts by exact status, so a status added to
 * lnstatus.h needs a row here to get its own text; the switch is an atomic flag independent of the
 * table.
 */
#include "platform/notes/lnstatus.h"

#include <atomic>
#include <cstdio>
#include <algorithm>
#include <cstring>

namespace {

std::atomic<bool> g_throwAll{false};

struct StatusText {
    LNSTATUS status;
    const char *text;
};

// Searched linearly; no status appears twice, so the order of rows changes no result.
constexpr StatusText kTexts[] = {
    {LNNOERROR, "No error"},
    {LNERR_NOT_INITIALIZED, "The Notes session has not been initialized"},
    {LNERR_API_VERSION, "The requested Notes API version is not supported"},
    {LNERR_NULL_OBJECT, "The object does not refer to a Notes object"},
    {LNERR_INVALID_ARGUMENT, "Invalid argument"},
    {LNERR_THREAD_NOT_INITIALIZED, "Notes was not initialized for this thread"},
    {LNERR_SITE_UNREADABLE, "The site file listing the Domino servers cannot be read"},
    {LNERR_SERVER_NOT_FOUND, "Server not found: the site lists no server of that name"},
    {LNERR_PATH_OUTSIDE_SERVER, "Invalid database path: it leads outside the server's data folder"},
    {LNERR_FILE_NOT_FOUND, "File does not exist"},
    {LNERR_NOT_A_DATABASE, "File is not a Notes database"},
    {LNERR_DATABASE_DAMAGED, "Database is damaged or truncated"},
    {LNERR_DATABASE_LOCKED, "Database is locked by another program"},
    {LNERR_DATABASE_VERSION, "Database was written by a newer version and cannot be read"},
    {LNERR_READ_FAILED, "Database cannot be read"},
    {LNERR_DATABASE_NOT_OPEN, "Database is not open"},
    {LNERR_NOTE_NOT_FOUND, "Note not found in the database"},
    {LNERR_NOTE_NOT_OPEN, "Note is not open"},
    {LNERR_NOT_A_DOCUMENT, "Note is not a document"},
    {LNERR_VIEWFOLDER_NOT_FOUND, "View or folder not found"},
    {LNERR_ENTRY_NOT_DOCUMENT, "The view entry is a category row, not a document"},
    {LNERR_INDEX_OUT_OF_RANGE, "Index out of range"},
    {LNERR_ENTRY_DAMAGED, "The view entry is damaged: it names no valid note id"},
    {LNERR_ITEM_NOT_FOUND, "Note item not found"},
    {LNERR_ITEM_TYPE_MISMATCH, "Note item is not of the requested type"},
    {LNERR_ITEM_DAMAGED, "Note item value is damaged"},
    {LNERR_RICHTEXT_DAMAGED, "Rich text item is damaged"},
    {LNERR_MIME_DAMAGED, "MIME content of the note cannot be read"},
    {LNERR_CURSOR_INVALID, "Rich text cursor does not belong to this rich text"},
    {LNERR_INVALID_DATETIME, "Invalid date or time"},
    {LNERR_DATETIME_NOT_SET, "Date/time value is not set"},
    {LNERR_TRANSLATE_FAILED, "String cannot be translated: invalid characters"},
    {LNERR_BUFFER_TOO_SMALL, "Output buffer too small"},
    {LNERR_ATTACHMENT_NOT_FOUND, "Attachment not found"},
    {LNERR_FILE_WRITE, "File cannot be written"},
    {LNERR_EXPORT_FORMAT, "Export format not supported"},
    {LNERR_NO_SENT_DATE, "The mail message has no sent date"},
    {LNERR_STOPPED, "The work was asked to stop"},
    {LNWARN_TOO_MUCH_TEXT, "Text truncated: more text follows than one read returns"},
    {LNWARN_ITEM_DAMAGED, "Note item value is damaged: it is read as far as it is stored"},
};

} // namespace

const char *LNStatusError::what() const noexcept
{
    for (const StatusText &t : kTexts)
        if (t.status == m_status)
            return t.text;
    // A status with no row gets this bare text without its number, unlike LNGetErrorMessageText.
    return "Notes error";
}

void LNSetThrowAllErrorsGlobal(LNBOOL throwAll)
{
    g_throwAll.store(throwAll != 0);
}

LNBOOL LNGetThrowAllErrorsGlobal()
{
    return g_throwAll.load() ? 1 : 0;
}

LNINT LNGetErrorMessageText(LNSTATUS status, char *buffer, LNINT bufferSize, LNBOOL *isWarning)
{
    // isWarning is set even when no buffer is given.
    if (isWarning)
        *isWarning = LNIsWarning(status) ? 1 : 0;
    char text[96];
    const char *message = nullptr;
    for (const StatusText &t : kTexts)
        if (t.status == status)
            message = t.text;
    if (!message) {
        // Unlisted statuses are shown in hex: 0xC0000999 gives "Notes error 0xC0000999", 22
        // characters, well within text.
        std::snprintf(text, sizeof text, "Notes error 0x%08X", unsigned(status));
        message = text;
    }
    // With no usable buffer nothing is written and 0 is returned, so the length cannot be asked
    // for beforehand.
    if (!buffer || bufferSize <= 0)
        return 0;
    // One byte is kept for the terminator: bufferSize 5 with "Invalid argument" writes "Inva" and
    // returns 4; bufferSize 1 writes an empty string.
    const LNINT length = LNINT(std::min<size_t>(std::strlen(message), size_t(bufferSize - 1)));
    std::memcpy(buffer, message, size_t(length));
    buffer[length] = '\0';
    return length;
}
