#pragma once

// The boundary between the Notes class library and the program's wide strings,
// the Notes error texts, and the work folder.

#include "platform/notes/lncpp.h"

#include <QString>

// A Notes string as a wide string. A text that is no valid Notes text comes back
// as its raw bytes read through the system code page (a text in 8 bits), except a
// Notes text whose only fault is a last character its end does not complete: it
// comes back without that character, and *cut, when given, tells so. A text
// counts as such only when it holds a character beyond ASCII before the cut one,
// which 8-bit text seldom does; else its bytes are read through the code page.
// Any length is converted whole: a zero inside the text is dropped, never taken
// for its end.
QString ToCString(const LNString &text, bool *cut = nullptr);

// The values of a text list joined by the separator, each converted on its own
// (ToCString): a value in 8 bits does not make the others 8-bit text. *cut, when
// given, tells whether a value lost a last character its end did not complete.
QString ToCStringJoined(const LNText &list, const QString &separator, bool *cut = nullptr);

// A wide string as a Notes string; an empty one for an empty text or one that
// cannot be translated (an unpaired surrogate).
LNString ToLNString(const QString &text);

// The Notes message of a status, without prefix.
QString NotesErrorText(LNSTATUS status);

// Raises the status as the class library does while it throws all errors, so a
// returned failure and a raised one take the same path. Warnings pass.
void ThrowIfNotesError(LNSTATUS status);

// The work folder shared with the engine, ending in "/"; created when missing.
// "" when the folder cannot be used (the data folder is not ours or not writable).
QString GetWorkFolder();
