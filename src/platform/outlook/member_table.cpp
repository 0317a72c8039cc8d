#include "platform/outlook/member_table.h"

namespace outlook {

const Variant &Args::at(size_t i) const
{
    if (i >= m_values.size())
        throw DispatchException(scode::BadParamCount, QStringLiteral("%1 needs argument %2").arg(m_member).arg(i + 1));
    return m_values[i];
}

DispatchRef Args::object(size_t i) const { return convert(i, [](const Variant &v) { return v.toDispatch(); }); }

} // namespace outlook
