#pragma once

// The lines of the header file "aasesedd.eml" that the wizard writes for a
// record with item lines, or the engine for want of it. The engine imports
// that header with GMime, which reads every address line and date line of a
// message: some address lists cost it time that grows with the square of their
// length ("a," again and again: 16,384 characters take it about 0.3 s, 1 MiB
// more than a minute), and a date line some seconds for every megabyte. The
// header only stands in for a message: the item's recipients, sender and
// dates come from the record. So the header's lines stay within bounds.

#include <QStringView>

namespace shared {

// An address line holds its list as far as this many characters take it, each
// entry whole: 500 addresses of 30 characters.
inline constexpr qsizetype kHeaderAddressChars = 16384;

// A header line holds at most 998 characters (RFC 5322): a longer date text is
// no date.
inline constexpr qsizetype kHeaderDateChars = 998;

// The entries of a ";"-separated address list as far as they fit the bound,
// each whole (the text up to the last ";" within it); the list itself when it
// fits.
QStringView HeaderAddressList(QStringView list);

// The date text when it fits a header line; none otherwise.
QStringView HeaderDate(QStringView date);

} // namespace shared
