#pragma once

// Strings of the Notes class library: bytes in the Notes character set, which in
// this layer is UTF-8. A value read from a database is handed out byte for byte,
// so an LNString may hold bytes that are not valid UTF-8; LNStringTranslate then
// fails, and the caller decides what to do with the raw bytes (GetBuf).

#include "platform/notes/lntypes.h"

#include <QByteArray>

class LNString {
public:
    LNString() = default;
    LNString(const char *text) : m_bytes(text) {}
    explicit LNString(const QByteArray &bytes) : m_bytes(bytes) {}

    // The bytes, always followed by a zero byte.
    const char *GetBuf() const { return m_bytes.constData(); }
    LNINT GetByteLength() const { return LNINT(m_bytes.size()); }
    LNBOOL IsNull() const { return m_bytes.isEmpty(); }

    const QByteArray &bytes() const { return m_bytes; }

    bool operator==(const LNString &other) const { return m_bytes == other.m_bytes; }
    LNString &operator+=(const LNString &other) { m_bytes += other.m_bytes; return *this; }

private:
    QByteArray m_bytes;
};

// Notes string to UTF-16: writes the text's UTF-16 code units into buffer, which
// holds outputSize bytes, followed by a zero unit when it fits; *length receives the
// number of units written. Fails (LNERR_TRANSLATE_FAILED) on bytes that are not
// valid UTF-8, and (LNERR_BUFFER_TOO_SMALL) when the text does not fit; nothing is
// ever written past outputSize bytes. Character set 0 (LNCHARSET_UNICODE) is the
// only one known. Returns its status and never raises: a text that cannot be
// translated is an answer, not an error.
LNSTATUS LNStringTranslate(const LNString &text, LNCHARSET charset, LNINT outputSize, char16_t *buffer,
                           LNINT *length);

// UTF-16 (zero-terminated) to a Notes string; fails (LNERR_TRANSLATE_FAILED) on an
// unpaired surrogate. *length, when given, receives the byte length of the result.
// Never raises.
LNSTATUS LNStringTranslate(const char16_t *text, LNCHARSET charset, LNString *result, LNINT *length);
