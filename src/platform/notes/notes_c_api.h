#pragma once

// The Notes C interface of this layer: databases opened by path, notes by id, the
// MIME tests and the MIME stream of a note, and the HTML converter
// (docs/notes-html-converter.md). Handles are numbers (0 = none); statuses are 16
// bits, 0 being success. Paths are UTF-8: a local file path, or "server!!path" for a
// database of a server of the site (see site.h). Every handle may be used from any
// thread, one call at a time per handle.

#include "platform/notes/lntypes.h"

#include <cstdint>

namespace notesapi {

using STATUS = std::uint16_t;
using DBHANDLE = std::uint32_t;
using NOTEHANDLE = std::uint32_t;
using MIMEHANDLE = std::uint32_t;
using HTMLHANDLE = std::uint32_t;
using REFHANDLE = std::uint32_t;

inline constexpr STATUS NOERROR = 0;
inline constexpr STATUS ERR_NOT_INITIALIZED = 0x0101;
inline constexpr STATUS ERR_INVALID_HANDLE = 0x0102;
inline constexpr STATUS ERR_INVALID_ARGUMENT = 0x0103;
// Every failure to open a database by path: missing file, not a database, damaged,
// locked, unknown server, path outside the server's folder.
inline constexpr STATUS ERR_DATABASE_OPEN = 535;
inline constexpr STATUS ERR_NOTE_NOT_FOUND = 0x0230;
inline constexpr STATUS ERR_NOTE_READ = 0x0231;
inline constexpr STATUS ERR_NO_MIME = 0x0240;
inline constexpr STATUS ERR_MIME_READ = 0x0241;
// The HTML converter.
inline constexpr STATUS ERR_HTML_NOT_INITIALIZED = 0x0250;
inline constexpr STATUS ERR_HTML_UNKNOWN_OPTION = 0x0251;
inline constexpr STATUS ERR_HTML_BAD_OPTION = 0x0252;
inline constexpr STATUS ERR_HTML_NO_BODY = 0x0253;
inline constexpr STATUS ERR_HTML_BODY_DAMAGED = 0x0254;
inline constexpr STATUS ERR_HTML_NOTHING_CONVERTED = 0x0255;
inline constexpr STATUS ERR_HTML_UNKNOWN_PROPERTY = 0x0256;
inline constexpr STATUS ERR_HTML_NO_SUCH_REFERENCE = 0x0257;
inline constexpr STATUS ERR_HTML_ELEMENT_NOT_FOUND = 0x0258;
inline constexpr STATUS ERR_HTML_OFFSET_BEYOND_TEXT = 0x0259;
inline constexpr STATUS ERR_HTML_REFERENCE_LOCKED = 0x025A;
inline constexpr STATUS ERR_HTML_REFERENCE_NOT_LOCKED = 0x025B;
// The work of the calling thread was asked to stop (platform/richtext/stop_question.h).
inline constexpr STATUS ERR_STOPPED = 0x0260;

// Note open flags: OPEN_RAW_MIME keeps MIME content as it is stored (the only form
// this layer has); other bits are accepted.
inline constexpr std::uint32_t OPEN_RAW_RFC822_TEXT = 0x01000000;
inline constexpr std::uint32_t OPEN_RAW_MIME_PART = 0x02000000;
inline constexpr std::uint32_t OPEN_RAW_MIME = OPEN_RAW_RFC822_TEXT | OPEN_RAW_MIME_PART;

// MIME stream open flags: reading is required; without either header bit the
// stream starts after the message's header.
inline constexpr std::uint32_t MIME_STREAM_OPEN_READ = 0x01;
inline constexpr std::uint32_t MIME_STREAM_MIME_INCLUDE_HEADERS = 0x10;
inline constexpr std::uint32_t MIME_STREAM_RFC2822_INCLUDE_HEADERS = 0x20;

// Starts the C interface for the process; calls nest. Arguments are not used.
STATUS InitProcess(int argc, char **argv);
// Ends one InitProcess.
void TermProcess();

STATUS OpenDatabase(const char *path, DBHANDLE *db);
STATUS CloseDatabase(DBHANDLE db);

STATUS OpenNote(DBHANDLE db, NOTEID noteId, std::uint32_t flags, NOTEHANDLE *note);
STATUS CloseNote(NOTEHANDLE note);

// Whether the note holds MIME content (the two tests agree in this layer: a note
// holds MIME when it has a stored MIME stream).
bool NoteHasMime(NOTEHANDLE note);
bool NoteHasMimePart(NOTEHANDLE note);

// Opens the stored MIME message of the note (item name null or "Body"; nameLength
// is not used); *stream is 0 when the note has none.
STATUS OpenMimeStream(NOTEHANDLE note, const char *itemName, std::uint16_t nameLength, std::uint32_t flags,
                      MIMEHANDLE *stream);
// Reads the next piece of at most bufferSize bytes; *length 0 at the end.
STATUS ReadMimeStream(char *buffer, std::uint32_t *length, std::uint32_t bufferSize, MIMEHANDLE stream);
void CloseMimeStream(MIMEHANDLE stream);

// ---- The HTML converter ----
//
// Renders a note's "Body" as HTML (what is taken from which note: html_body.h) and
// hands out the converted text and its references: every inline image of a rich-text
// body is a reference whose text is the image's src in the converted text. A caller
// reads the image itself by converting the element that the reference's components
// name, and may then set the reference's text (to the name of the file it wrote the
// image to, say), which changes the src in the converted text.
//
// A converter holds the result of its last conversion; a failed conversion leaves it
// holding none. Converting an element replaces the result with the element's bytes
// (no references). A converter handle may be used from any thread, one call at a time.

// Numbers of GetHtmlNumberProperty.
inline constexpr std::uint32_t HTML_PROPERTY_TEXT_LENGTH = 0;       // bytes of the converted text
inline constexpr std::uint32_t HTML_PROPERTY_REFERENCE_COUNT = 1;

// What a reference is (HtmlReference::type).
inline constexpr std::uint32_t HTML_REFERENCE_UNKNOWN = 0;
inline constexpr std::uint32_t HTML_REFERENCE_LINK = 1;
inline constexpr std::uint32_t HTML_REFERENCE_IMAGE = 2;

// The command of a reference's URL (HtmlReference::commandId).
inline constexpr std::uint32_t HTML_COMMAND_UNKNOWN = 0;
inline constexpr std::uint32_t HTML_COMMAND_OPEN_ELEMENT = 1;

// What a component addresses (HtmlReferenceComponent::addressableType).
inline constexpr std::uint32_t UAT_NONE = 0;
inline constexpr std::uint32_t UAT_SERVER = 1;
inline constexpr std::uint32_t UAT_DATABASE = 2;
inline constexpr std::uint32_t UAT_VIEW = 3;
inline constexpr std::uint32_t UAT_FORM = 4;
inline constexpr std::uint32_t UAT_NAVIGATOR = 5;
inline constexpr std::uint32_t UAT_AGENT = 6;
inline constexpr std::uint32_t UAT_DOCUMENT = 7;
inline constexpr std::uint32_t UAT_FILENAME = 8;
inline constexpr std::uint32_t UAT_ACTUAL_FILENAME = 9;
inline constexpr std::uint32_t UAT_FIELD = 10;
inline constexpr std::uint32_t UAT_FIELD_OFFSET = 11;

// How a component's value is given (HtmlReferenceComponent::referenceType).
inline constexpr std::uint32_t URT_NONE = 0;
inline constexpr std::uint32_t URT_NAME = 1;      // text: a name
inline constexpr std::uint32_t URT_UNID = 2;      // text: a universal id, 32 hexadecimal digits
inline constexpr std::uint32_t URT_NOTE_ID = 3;   // number: a note id
inline constexpr std::uint32_t URT_SPECIAL = 4;   // number
inline constexpr std::uint32_t URT_REPLICA_ID = 5;  // text: a replica id, 16 hexadecimal digits

// Argument ids and value types of a reference's URL arguments.
inline constexpr std::uint32_t HTML_ARGUMENT_FIELD_ELEMENT_FORMAT = 1;  // the image's format: "png", "jpeg", "gif"
inline constexpr std::uint32_t HTML_ARGUMENT_VALUE_TEXT = 0;      // text
inline constexpr std::uint32_t HTML_ARGUMENT_VALUE_NUMBER = 1;    // number
inline constexpr std::uint32_t HTML_ARGUMENT_VALUE_STRINGS = 4;   // number = count, strings = zero-ended texts

// One target of a reference. An inline image's components are, in this order: the
// database (UAT_DATABASE, URT_REPLICA_ID), the document (UAT_DOCUMENT, URT_UNID), the
// field (UAT_FIELD, URT_NAME, the field's name) and the field offset
// (UAT_FIELD_OFFSET, URT_NAME, "A.B": A the item number in decimal, B the image's
// offset in the item in hexadecimal), which ConvertHtmlElement takes back.
struct HtmlReferenceComponent {
    std::uint32_t addressableType;
    std::uint32_t referenceType;
    const char *text;         // URT_NAME, URT_UNID, URT_REPLICA_ID: UTF-8, zero-ended; else null
    std::uint32_t number;     // URT_NOTE_ID, URT_SPECIAL; else 0
};

struct HtmlUrlArgument {
    std::uint32_t argumentId;
    std::uint32_t valueType;
    const char *text;         // HTML_ARGUMENT_VALUE_TEXT; else null
    std::uint32_t number;     // HTML_ARGUMENT_VALUE_NUMBER: the value; _STRINGS: the count
    const char *strings;      // HTML_ARGUMENT_VALUE_STRINGS: consecutive zero-ended texts
};

// A reference as the converter held it when GetHtmlReference was called; read-only,
// valid while its handle is locked.
struct HtmlReference {
    std::uint32_t type;                          // HTML_REFERENCE_*
    const char *text;                            // the reference's text (the src), UTF-8, zero-ended
    std::uint32_t commandId;                     // HTML_COMMAND_*
    const HtmlReferenceComponent *components;
    const HtmlUrlArgument *arguments;
    std::uint32_t componentCount;
    std::uint32_t argumentCount;
};

// Starts the converter's support for the process (InitProcess first); calls nest.
STATUS HtmlProcessInit();
// Ends one HtmlProcessInit. Converters made before stay usable until destroyed.
void HtmlProcessTerm();

STATUS CreateHtmlConverter(HTMLHANDLE *converter);
STATUS DestroyHtmlConverter(HTMLHANDLE converter);

// Options: texts "name=value" up to a null or empty entry; the value is a whole
// number. Known names: "ForceSectionExpand", "RowAtATimeTableAlt",
// "ForceOutlineExpand" (our rich text has no collapsed sections or outlines and shows
// every table row, so they are kept and change nothing). An unknown name or a badly
// formed entry fails and sets none of the list.
STATUS SetHtmlOptions(HTMLHANDLE converter, const char *const *options);

// Converts the note's body. argumentCount and arguments (extra URL arguments) must be
// 0 and null: this converter takes none. The note must be one of db.
STATUS ConvertNoteToHtml(HTMLHANDLE converter, DBHANDLE db, NOTEHANDLE note, std::uint32_t argumentCount,
                         const char *const *arguments);

// Converts one element: the image at offset `offset` of item number `itemNumber` (from
// 1, among the note's items named fieldName, UTF-8, exact case) when that item is rich
// text. The converted text is then the image's bytes.
STATUS ConvertHtmlElement(HTMLHANDLE converter, DBHANDLE db, NOTEHANDLE note, const char *fieldName,
                          std::uint32_t itemNumber, std::uint32_t offset);

STATUS GetHtmlNumberProperty(HTMLHANDLE converter, std::uint32_t property, std::uint32_t *value);

// Copies at most *length bytes of the converted text from offset on (not
// zero-ended); *length receives the number copied. An offset past the end fails.
STATUS GetHtmlText(HTMLHANDLE converter, std::uint32_t offset, std::uint32_t *length, char *buffer);

// A handle on reference number index (from 0); lock it to read it, unlock and free
// it when done.
STATUS GetHtmlReference(HTMLHANDLE converter, std::uint32_t index, REFHANDLE *reference);
STATUS LockHtmlReference(REFHANDLE reference, const HtmlReference **record);
STATUS UnlockHtmlReference(REFHANDLE reference);
// Fails with ERR_HTML_REFERENCE_LOCKED while it is locked.
STATUS FreeHtmlReference(REFHANDLE reference);

// Sets the text (UTF-8) of reference number index: the converted text then shows it
// as that image's src.
STATUS SetHtmlReferenceText(HTMLHANDLE converter, std::uint32_t index, const char *text);

// The status's text, 8-bit and zero-terminated, cut to bufferSize; returns its length.
std::uint16_t GetErrorText(STATUS status, char *buffer, std::uint16_t bufferSize);

} // namespace notesapi
