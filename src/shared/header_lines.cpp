/*
 * Bounds header texts: an over-long address list ends at its last ";" within the bound, or is
 * empty without one; an over-long date becomes empty.
 */
#include "shared/header_lines.h"

namespace shared {

QStringView HeaderAddressList(QStringView list)
{
    if (list.size() <= kHeaderAddressChars)
        return list;
    return list.first(list.first(kHeaderAddressChars).lastIndexOf(u';') + 1);
}

QStringView HeaderDate(QStringView date)
{
    return date.size() <= kHeaderDateChars ? date : QStringView();
}

} // namespace shared
