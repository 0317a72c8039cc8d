#pragma once

// The kind of Outlook item a Notes document becomes, decided from the items it
// holds (only their presence counts, never their values).

#include "platform/notes/lncpp.h"
#include "shared/item_kinds.h"

#include <QString>

#include <functional>

// The kind of a document whose items are answered by hasItem. Rules, first match:
// "Members" a distribution list; "MiddleInitial", "BusinessAddress", "FirstName",
// "LastName", "primaryAddress", or both "CellPhoneNumber" and "OfficePhoneNumber"
// a contact; "Location" or "EndDateTime" a calendar entry; "DueDate" a task;
// "DiaryDate" a journal entry; anything else a mail.
shared::ItemKind ClassifyItemNames(const std::function<bool(const QString &)> &hasItem);

// The same over a document. Catches nothing: an error of a presence test goes to
// the caller.
shared::ItemKind ClassifyItem(const LNDocument &document);
