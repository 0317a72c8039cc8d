#pragma once

// An item's categories, from the text of a record line: names between ";" and
// ",", blanks around them dropped, empty ones skipped, as the Outlook layer
// splits the Categories property.

#include "platform/outlook/dispatch.h"

#include <QString>
#include <QStringView>

struct ItemLineContext;

// The most categories one item takes; the others are left out, one loss of the
// item that names it and counts them. A Notes document keeps its categories in
// a summary text list of at most 64 KB, twenty thousand one-letter names at
// most: no real item comes near this bound, where a record at its 8 MiB bound
// may name two million, each of which the item would build and write.
inline constexpr int kMaxItemCategories = 50000;

// The categories of the text an item takes: the text up to the end of its
// kMaxItemCategories-th name, and how many names follow that.
struct TakenCategories {
    QStringView text;
    qsizetype leftOut = 0;
};
TakenCategories TakeCategories(QStringView value);

// Sets the item's Categories to the names of the value it takes; the others
// are a loss of the item that counts them, named as context.itemName says.
void SetItemCategories(const outlook::DispatchRef &item, const QString &value, const ItemLineContext &context);
