#pragma once

#include <QChar>
#include <QString>

namespace shared {

// The text before the first separator, removed from text together with that
// separator. Without a separator the field is "" and text stays as it is, so a
// trailing text that no separator closes is never taken as a field.
QString takeField(QString &text, QChar separator);

} // namespace shared
