#pragma once

// The date items of a Notes document that the record writers read, in words a
// user knows ("PostedDate": "the sent date"), for the losses that name them.

#include <QString>

// The words for the item; "" for an item that has none.
QString DateFieldWords(const QString &itemName);

// The item's name in quotes, and its words in parentheses when it has some:
// "PostedDate" (the sent date).
QString NamedDateField(const QString &itemName);
