#pragma once

#include <QStringView>
#include <QtGlobal>

// The integer at the start of a text, read as the C library's atoi reads it:
// leading white space, an optional sign, then decimal digits up to the first
// other character; no digits give 0. A number beyond the 64-bit range gives the
// nearest end of that range.
qint64 LeadingInteger(QStringView text);
