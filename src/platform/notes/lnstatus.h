#pragma once

// Statuses of the Notes class library of this layer, the one exception type that
// carries them, and their texts.
//
// A status is 32 bits: 0 is success, 0xC000xxxx an error, 0xD000xxxx a warning.
// After LNSetThrowAllErrorsGlobal(true) every call that fails raises LNStatusError
// with its status; warnings are always returned, never raised.

#include "platform/notes/lntypes.h"

#include <exception>

inline constexpr LNSTATUS LNNOERROR = 0;

inline constexpr LNSTATUS LNERR_NOT_INITIALIZED = 0xC0000101;
inline constexpr LNSTATUS LNERR_API_VERSION = 0xC0000102;
inline constexpr LNSTATUS LNERR_NULL_OBJECT = 0xC0000103;
inline constexpr LNSTATUS LNERR_INVALID_ARGUMENT = 0xC0000104;
inline constexpr LNSTATUS LNERR_THREAD_NOT_INITIALIZED = 0xC0000105;
inline constexpr LNSTATUS LNERR_SITE_UNREADABLE = 0xC0000110;
inline constexpr LNSTATUS LNERR_SERVER_NOT_FOUND = 0xC0000111;
inline constexpr LNSTATUS LNERR_PATH_OUTSIDE_SERVER = 0xC0000112;
inline constexpr LNSTATUS LNERR_FILE_NOT_FOUND = 0xC0000120;
inline constexpr LNSTATUS LNERR_NOT_A_DATABASE = 0xC0000121;
inline constexpr LNSTATUS LNERR_DATABASE_DAMAGED = 0xC0000122;
inline constexpr LNSTATUS LNERR_DATABASE_LOCKED = 0xC0000123;
inline constexpr LNSTATUS LNERR_DATABASE_VERSION = 0xC0000124;
inline constexpr LNSTATUS LNERR_READ_FAILED = 0xC0000125;
inline constexpr LNSTATUS LNERR_DATABASE_NOT_OPEN = 0xC0000126;
inline constexpr LNSTATUS LNERR_NOTE_NOT_FOUND = 0xC0000130;
inline constexpr LNSTATUS LNERR_NOTE_NOT_OPEN = 0xC0000131;
inline constexpr LNSTATUS LNERR_NOT_A_DOCUMENT = 0xC0000132;
inline constexpr LNSTATUS LNERR_VIEWFOLDER_NOT_FOUND = 0xC0000133;
inline constexpr LNSTATUS LNERR_ENTRY_NOT_DOCUMENT = 0xC0000134;
inline constexpr LNSTATUS LNERR_INDEX_OUT_OF_RANGE = 0xC0000135;
inline constexpr LNSTATUS LNERR_ENTRY_DAMAGED = 0xC0000136;
inline constexpr LNSTATUS LNERR_ITEM_NOT_FOUND = 0xC0000140;
inline constexpr LNSTATUS LNERR_ITEM_TYPE_MISMATCH = 0xC0000141;
inline constexpr LNSTATUS LNERR_ITEM_DAMAGED = 0xC0000142;
inline constexpr LNSTATUS LNERR_RICHTEXT_DAMAGED = 0xC0000143;
inline constexpr LNSTATUS LNERR_MIME_DAMAGED = 0xC0000144;
inline constexpr LNSTATUS LNERR_CURSOR_INVALID = 0xC0000145;
inline constexpr LNSTATUS LNERR_INVALID_DATETIME = 0xC0000150;
inline constexpr LNSTATUS LNERR_DATETIME_NOT_SET = 0xC0000151;
inline constexpr LNSTATUS LNERR_TRANSLATE_FAILED = 0xC0000160;
inline constexpr LNSTATUS LNERR_BUFFER_TOO_SMALL = 0xC0000161;
inline constexpr LNSTATUS LNERR_ATTACHMENT_NOT_FOUND = 0xC0000170;
inline constexpr LNSTATUS LNERR_FILE_WRITE = 0xC0000171;
inline constexpr LNSTATUS LNERR_EXPORT_FORMAT = 0xC0000172;
inline constexpr LNSTATUS LNERR_NO_SENT_DATE = 0xC0000180;
// The work of the calling thread was asked to stop (platform/richtext/stop_question.h).
inline constexpr LNSTATUS LNERR_STOPPED = 0xC0000190;

// More text follows than one read returns: the text read is cut at the maximum.
inline constexpr LNSTATUS LNWARN_TOO_MUCH_TEXT = 0xD000014F;
// A text list is damaged: what is stored of it is read, the rest is missing.
inline constexpr LNSTATUS LNWARN_ITEM_DAMAGED = 0xD0000142;

inline bool LNIsWarning(LNSTATUS status) { return (status & 0xF0000000u) == 0xD0000000u; }
inline bool LNIsError(LNSTATUS status) { return status != 0 && !LNIsWarning(status); }

// The exception raised for a failing call while throwing is on.
class LNStatusError : public std::exception {
public:
    explicit LNStatusError(LNSTATUS status) : m_status(status) {}
    LNSTATUS GetStatus() const { return m_status; }
    const char *what() const noexcept override;

private:
    LNSTATUS m_status;
};

// Makes every failing call raise LNStatusError (true) or return its status (false,
// the start value). Process-wide.
void LNSetThrowAllErrorsGlobal(LNBOOL throwAll);
LNBOOL LNGetThrowAllErrorsGlobal();

// Writes the status's message, 8-bit and zero-terminated, into buffer (at most
// bufferSize bytes, cut when longer); returns its length. Every status of this layer
// has a text; any other status gets "Notes error 0x........". isWarning, when given,
// receives whether the status is a warning.
LNINT LNGetErrorMessageText(LNSTATUS status, char *buffer, LNINT bufferSize, LNBOOL *isWarning = nullptr);
