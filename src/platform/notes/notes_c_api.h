#pragma once

// The Notes C interface of this layer: databases opened by path, notes by id, the
// MIME tests and the MIME stream of a note. Handles are numbers (0 = none); statuses
// are 16 bits, 0 being success. Paths are UTF-8: a local file path, or
// "server!!path" for a database of a server of the site (see site.h). Every handle
// may be used from any thread, one call at a time per handle.

#include "platform/notes/lntypes.h"

#include <cstdint>

namespace notesapi {

using STATUS = std::uint16_t;
using DBHANDLE = std::uint32_t;
using NOTEHANDLE = std::uint32_t;
using MIMEHANDLE = std::uint32_t;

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

// The status's text, 8-bit and zero-terminated, cut to bufferSize; returns its length.
std::uint16_t GetErrorText(STATUS status, char *buffer, std::uint16_t bufferSize);

} // namespace notesapi
