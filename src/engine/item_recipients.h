#pragma once

// The recipients of a new item from the record: every entry of the To, CC and
// BCC address lists becomes one SMTP recipient, with the display name at the same
// place of the matching name list (docs/work-files.md). Lists hold entries each
// followed by ";".

#include "platform/outlook/dispatch.h"

#include <QString>

class CLogManager;

// The MAPI recipient types that the record's To, CC and BCC lists take.
struct RecipientTypes {
    int to = 1;
    int cc = 2;
    int bcc = 3;
};

// The types of a record kind (GetItemType): a mail's To, CC and BCC; a calendar
// entry's required attendees (To line) and optional attendees (CC line) as
// required and optional ones. An appointment has no role for the FYI attendees
// of its BCC line, and a BCC recipient of an appointment is a resource (a room
// or a device), which a person is not: they come as optional attendees.
RecipientTypes RecipientTypesOfKind(int itemType);

// Replaces the item's recipients by those of the lists, in the given types; when
// all three address lists are empty the item's recipients stay as they are. An
// entry that is empty or "." names nobody and is skipped together with its
// display name. A recipient that cannot be added is a loss of the item that
// names it (log, when given). Once calls are refused (the engine is ending) no
// further entry is added. Each list and its names are walked once, whatever
// their length.
void SetFields(const outlook::DispatchRef &item, const QString &to, const QString &cc, const QString &bcc,
               const QString &toNames, const QString &ccNames, const QString &bccNames, RecipientTypes types = {},
               CLogManager *log = nullptr);

// Adds one recipient of the MAPI type: the entry's address (the text in angle
// brackets of "Name <address>", else the whole entry) with the display name
// name, or the address when name is empty. Nothing for an entry that names
// nobody; a failing call raises.
void AddSmtpRecipients(const outlook::DispatchRef &recipients, const QString &entry, int type, const QString &name);

// Name and address of "Name <address>" (the "<" at position 2 or later); for any
// other text both are the whole text. Both trimmed.
void SplitNameAddress(const QString &text, QString &name, QString &address);
