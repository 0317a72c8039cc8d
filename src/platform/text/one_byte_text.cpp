#include "platform/text/one_byte_text.h"

#include <algorithm>

namespace ferry {

OneByteText toOneBytePerChar(QStringView text)
{
    const auto first = std::find_if(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; });
    const QStringView kept = text.first(first - text.begin());
    return OneByteText{kept.toLatin1(), first != text.end()};
}

QString fromOneBytePerChar(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes);
}

} // namespace ferry
