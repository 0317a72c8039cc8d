#pragma once

#include <QString>

// Turns a list of recipients, each entry followed by ";", into their display
// names, each followed by ";":
//   "CN=Ann Lee/OU=Sales/O=Corp"  -> "Ann Lee"     (value of the first part)
//   "Ann Lee/Sales/Corp"          -> "Ann Lee"     (first part)
//   "Ann Lee <ann@corp.example>"  -> "Ann Lee "    (what precedes the "<")
//   "ann@corp.example"            -> "ann"         (what precedes the "@")
//   anything else                 -> unchanged
// Every entry yields exactly one name, an empty entry an empty name, so the k-th
// name still belongs to the k-th recipient when the engine pairs the names with
// an address list. Text after the last ";" is not an entry and is ignored.
QString ListDisplayNames(const QString &list);
