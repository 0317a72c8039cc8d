/*
 * Decides a document's kind by asking only whether named items exist, testing the rules in a fixed
 * order so the first match wins.
 */
#include "notes/item_classification.h"

#include "notes/notes_strings.h"

shared::ItemKind ClassifyItemNames(const std::function<bool(const QString &)> &hasItem)
{
    const auto has = [&](const char *name) { return hasItem(QString::fromLatin1(name)); };

    // The order decides mixed cases: a document with both "Members" and "Location" is a
    // distribution list, and one with "FirstName" and "EndDateTime" is a contact.
    if (has("Members"))
        return shared::ItemDistList;
    if (has("MiddleInitial") || has("BusinessAddress") || has("FirstName") || has("LastName")
        || has("primaryAddress") || (has("CellPhoneNumber") && has("OfficePhoneNumber")))
        return shared::ItemContact;
    if (has("Location") || has("EndDateTime"))
        return shared::ItemCalendar;
    if (has("DueDate"))
        return shared::ItemTask;
    if (has("DiaryDate"))
        return shared::ItemJournal;
    return shared::ItemMail;
}

shared::ItemKind ClassifyItem(const LNDocument &document)
{
    return ClassifyItemNames([&](const QString &name) { return document.HasItem(ToLNString(name)) != 0; });
}
