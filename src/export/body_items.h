#pragma once

// Body values read the same way by the body conversion and the item preview.

#include "notes/notes_strings.h"
#include "platform/notes/lncpp.h"

#include <QString>

// A stored HTML value ("Body" of type HTML): the value bytes without a leading
// type word 21, as UTF-16LE text; a zero unit inside is dropped, never taken for
// the end of the text. A read error leaves the text empty.
QString HtmlItemText(const LNItem &item);

// The values of a text list joined with ";", each converted on its own
// (ToCStringJoined); faults, when given, tells whether a value lost a last
// character its end did not complete or mixes UTF-8 letters and 8-bit bytes.
QString TextListText(const LNText &list, TextFaults *faults = nullptr);
