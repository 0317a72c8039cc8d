#pragma once

// The boundary between the Notes class library and the program's wide strings,
// the Notes error texts, and the work folder.

#include "platform/notes/lncpp.h"

#include <QString>

// What ToCString tells of a text beside its letters.
struct TextFaults {
    // Its last character, which its end did not complete, is left out.
    bool cut = false;
    // It mixes UTF-8 letters and 8-bit bytes that are no UTF-8: each is read as
    // what it is.
    bool mixed = false;
};

// A Notes string as a wide string. A text that is no valid Notes text is read
// run by run (ferry::fromUtf8OrSystemCodePage): its UTF-8 letters as UTF-8, its
// other bytes through the system code page, so a text in 8 bits reads as
// Windows-1252 and one mixing both keeps the letters of each (faults->mixed).
// A last character its end does not complete (a lead byte and the continuation
// bytes it had room for) is left out (faults->cut) after ASCII and after UTF-8
// letters; a lone lead byte only after a UTF-8 letter beyond ASCII. After 8-bit
// text alone the bytes are read through the code page like the rest. Any
// length is converted whole: a zero inside the text is dropped, never taken for
// its end.
QString ToCString(const LNString &text, TextFaults *faults = nullptr);

// The values of a text list joined by the separator, each converted on its own
// (ToCString): a value in 8 bits does not make the others 8-bit text. faults,
// when given, tells whether any value was cut or mixed.
QString ToCStringJoined(const LNText &list, const QString &separator, TextFaults *faults = nullptr);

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
