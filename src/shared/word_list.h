#pragma once

#include <QString>
#include <QStringList>

namespace shared {

// The words as a list in a sentence: "a", "a and b", "a, b and c"; "" for none.
QString wordList(const QStringList &words);

} // namespace shared
