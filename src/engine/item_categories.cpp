/*
 * Caps how many category names an item takes from a record line: TakeCategories counts the names
 * and finds where the cap ends, and SetItemCategories sets the kept text and logs the rest as a
 * loss.
 */
#include "engine/item_categories.h"

#include "engine/import_log.h"
#include "engine/item_lines.h"
#include "platform/outlook/dispids.h"

TakenCategories TakeCategories(QStringView value)
{
    TakenCategories taken{value, 0};
    qsizetype names = 0;
    qsizetype start = 0;
    // at == size acts as a final separator, so the last name counts: "a; ;b," has the names a and
    // b, and the blank between them is skipped.
    for (qsizetype at = 0; at <= value.size(); ++at) {
        if (at < value.size() && value.at(at) != u';' && value.at(at) != u',')
            continue;
        // The kept text stops just before the separator that ends the kMaxItemCategories-th name;
        // later names only raise the count.
        if (!value.mid(start, at - start).trimmed().isEmpty() && ++names == kMaxItemCategories)
            taken.text = value.first(at);
        start = at + 1;
    }
    taken.leftOut = std::max<qsizetype>(0, names - kMaxItemCategories);
    return taken;
}

void SetItemCategories(const outlook::DispatchRef &item, const QString &value, const ItemLineContext &context)
{
    const TakenCategories taken = TakeCategories(value);
    item.setProperty(outlook::dispid::item::Categories,
                     taken.leftOut > 0 ? taken.text.toString() : value);
    if (taken.leftOut > 0 && context.log)
        context.log->WriteItemLoss(QStringLiteral("Failed : %1 has %2 categories, more than the %3 one item takes: "
                                                  "the last %4 of them are left out"),
                                   context.itemName.isEmpty() ? ItemName(QString()) : context.itemName,
                                   QString::number(kMaxItemCategories + taken.leftOut),
                                   QString::number(kMaxItemCategories), QString::number(taken.leftOut));
}
