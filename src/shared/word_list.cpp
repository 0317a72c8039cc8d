/*
 * Joins words for a sentence; words.value(0) gives "" for an empty list, and only the last join
 * uses " and ".
 */
#include "shared/word_list.h"

namespace shared {

QString wordList(const QStringList &words)
{
    QString list = words.value(0);
    for (qsizetype i = 1; i < words.size(); ++i)
        list += (i + 1 == words.size() ? QStringLiteral(" and ") : QStringLiteral(", ")) + words[i];
    return list;
}

} // namespace shared
