/*
 * Checks the order of the rules that classify a document by the item names it has, feeding the
 * classifier a lookup over a plain set of names.
 */
#include "notes/item_classification.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

shared::ItemKind classify(const QStringList &names)
{
    // Lookups are exact and case-sensitive, as QSet<QString>::contains is.
    const QSet<QString> present(names.begin(), names.end());
    return ClassifyItemNames([&](const QString &name) { return present.contains(name); });
}

} // namespace

TEST(ClassifyItem, FirstRuleThatHoldsDecides)
{
    // The rows show the precedence. Members beats a contact name, a contact name beats DueDate,
    // and EndDateTime or Location with DueDate gives a calendar entry. DueDate with DiaryDate
    // gives a task and DiaryDate alone a journal. One phone number alone is mail and both together
    // are a contact; no names at all default to mail.
    const struct {
        QStringList names;
        shared::ItemKind kind;
    } cases[] = {
        {{}, shared::ItemMail},
        {{"Subject", "Body", "SendTo"}, shared::ItemMail},
        {{"Members", "FirstName"}, shared::ItemDistList},
        {{"LastName", "DueDate"}, shared::ItemContact},
        {{"MiddleInitial"}, shared::ItemContact},
        {{"BusinessAddress"}, shared::ItemContact},
        {{"primaryAddress"}, shared::ItemContact},
        {{"CellPhoneNumber", "OfficePhoneNumber"}, shared::ItemContact},
        {{"CellPhoneNumber"}, shared::ItemMail},
        {{"OfficePhoneNumber"}, shared::ItemMail},
        {{"EndDateTime", "DueDate"}, shared::ItemCalendar},
        {{"Location", "DueDate"}, shared::ItemCalendar},
        {{"DueDate", "DiaryDate"}, shared::ItemTask},
        {{"DiaryDate"}, shared::ItemJournal},
        // Names are exact: other cases are other items.
        {{"members", "lastname", "location", "duedate"}, shared::ItemMail},
        {{"PrimaryAddress"}, shared::ItemMail},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.names.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(classify(c.names), c.kind);
    }
}
