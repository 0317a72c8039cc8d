#include "notes/item_classification.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

shared::ItemKind classify(const QStringList &names)
{
    const QSet<QString> present(names.begin(), names.end());
    return ClassifyItemNames([&](const QString &name) { return present.contains(name); });
}

} // namespace

TEST(ClassifyItem, FirstRuleThatHoldsDecides)
{
    const struct {
        QStringList names;
        shared::ItemKind kind;
    } cases[] = {
        {{}, shared::ItemKindMail},
        {{"Subject", "Body", "SendTo"}, shared::ItemKindMail},
        {{"Members", "FirstName"}, shared::ItemKindDistributionList},
        {{"LastName", "DueDate"}, shared::ItemKindContact},
        {{"MiddleInitial"}, shared::ItemKindContact},
        {{"BusinessAddress"}, shared::ItemKindContact},
        {{"primaryAddress"}, shared::ItemKindContact},
        {{"CellPhoneNumber", "OfficePhoneNumber"}, shared::ItemKindContact},
        {{"CellPhoneNumber"}, shared::ItemKindMail},
        {{"OfficePhoneNumber"}, shared::ItemKindMail},
        {{"EndDateTime", "DueDate"}, shared::ItemKindCalendar},
        {{"Location", "DueDate"}, shared::ItemKindCalendar},
        {{"DueDate", "DiaryDate"}, shared::ItemKindTask},
        {{"DiaryDate"}, shared::ItemKindJournal},
        // Names are exact: other cases are other items.
        {{"members", "lastname", "location", "duedate"}, shared::ItemKindMail},
        {{"PrimaryAddress"}, shared::ItemKindMail},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.names.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(classify(c.names), c.kind);
    }
}
