#include "notes/item_classification.h"

#include "notes/notes_strings.h"

shared::ItemKind ClassifyItemNames(const std::function<bool(const QString &)> &hasItem)
{
    const auto has = [&](const char *name) { return hasItem(QString::fromLatin1(name)); };

    if (has("Members"))
        return shared::ItemKindDistributionList;
    if (has("MiddleInitial") || has("BusinessAddress") || has("FirstName") || has("LastName")
        || has("primaryAddress") || (has("CellPhoneNumber") && has("OfficePhoneNumber")))
        return shared::ItemKindContact;
    if (has("Location") || has("EndDateTime"))
        return shared::ItemKindCalendar;
    if (has("DueDate"))
        return shared::ItemKindTask;
    if (has("DiaryDate"))
        return shared::ItemKindJournal;
    return shared::ItemKindMail;
}

shared::ItemKind ClassifyItem(const LNDocument &document)
{
    return ClassifyItemNames([&](const QString &name) { return document.HasItem(ToLNString(name)) != 0; });
}
