#pragma once

// Notes keeps the names of people and groups in several forms: canonical
// ("CN=Ann Lee/OU=Sales/O=Corp"), abbreviated ("Ann Lee/Sales/Corp"), internet
// ("Ann Lee <ann@corp.example>" or a bare address), and "." for an item without a
// value. A multi-valued item arrives as one text with its values joined by ";".
//
// These functions reduce such texts to the forms that previews and item records
// carry. They keep no state and cannot fail. Every comparison is exact
// (case-sensitive) over UTF-16 code units; positions count from 0.

#include <QString>

// Strips the Notes name markers ("CN=", "OU=", "O="), the "." placeholder and
// stray dots, spreads ";" to " ; " in texts longer than 32 characters and drops
// "=SMTP:". Note that a doubled dot anywhere removes every dot of the text.
QString CleanNotesAddress(const QString &text);

// The cleaned text up to its first "/" ("Ann Lee" of "CN=Ann Lee/O=Corp"). A text
// without "/", or one that begins with "/" and so has no common-name part, comes
// back cleaned and otherwise whole.
QString NotesNameToCommonName(const QString &text);

// The cleaned text: "Ann Lee/Sales/Corp" of "CN=Ann Lee/OU=Sales/O=Corp".
QString NotesNameToAbbreviated(const QString &text);

// The bracketed address of a cleaned "Name <address>" text, brackets included.
// Any other text (no brackets, several entries, text after the ">") comes back
// cleaned and otherwise whole, so no recipient is lost.
QString NotesNameToAddress(const QString &text);

// The longest of the three cleaned texts; a tie goes to the earlier argument.
QString PickLongestAddress(const QString &first, const QString &second, const QString &third);
