#pragma once

#include <QString>

// The address list the engine takes for recipients, from a list whose entries each
// end with ";" (text after the last ";" is ignored). Per entry: a plausible
// internet address stays; a canonical Notes name ("CN=...") becomes its display
// name; "." is dropped; anything else stays. Every entry kept is followed by ";".
QString MakeAddressList(const QString &terminatedList);

// The text with ";" appended when it is not empty.
QString TerminateList(const QString &text);
