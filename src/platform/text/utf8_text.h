#pragma once

#include <QByteArrayView>

namespace ferry {

// Whether the bytes are UTF-8 throughout (an incomplete last character is not).
bool isUtf8(QByteArrayView bytes);

} // namespace ferry
