/*
 * Reads call arguments by position and raises a DispatchException that names the member; also
 * turns 1-based collection indexes into 0-based positions.
 */
#include "platform/outlook/member_table.h"

namespace outlook {

const Variant &Args::at(size_t i) const
{
    if (i >= m_values.size())
        throw DispatchException(scode::BadParamCount, QStringLiteral("%1 needs argument %2").arg(m_member).arg(i + 1));
    return m_values[i];
}

DispatchRef Args::object(size_t i) const { return convert(i, [](const Variant &v) { return v.toDispatch(); }); }

size_t checkedIndex(int32_t index, size_t count, const QString &what)
{
    // Example: with count 3, indexes 1 to 3 are accepted and index 3 gives 2; an empty collection
    // refuses every index.
    if (index < 1 || size_t(index) > count)
        throw DispatchException(scode::BadIndex, QStringLiteral("%1 index %2 is out of range (1 to %3)").arg(what).arg(index).arg(count));
    return size_t(index - 1);
}

} // namespace outlook
