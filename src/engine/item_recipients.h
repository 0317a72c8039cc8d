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

// The most recipients one item takes, its To, CC and BCC lists together.
// Exchange Online takes at most 1,000 recipients in one message and Exchange
// Server 500 unless told otherwise, and the address fields of a Notes mail are
// text items of at most 32 KB each, within the 64 KB of summary text a Notes
// document holds: a few thousand addresses at the most. No real mail comes
// near this bound. An item of this many recipients still takes only
// about 100 MB of the engine's memory and a fraction of a second to save,
// where a record at its 8 MiB bound may name more than 4 million.
inline constexpr int kMaxItemRecipients = 50000;

// Replaces the item's recipients by those of the lists, in the given types; when
// all three address lists are empty the item's recipients stay as they are. An
// entry that is empty or "." names nobody and is skipped together with its
// display name. The first kMaxItemRecipients entries that name somebody are
// added, To, CC and BCC in turn; the result is the number of those left out
// after them, which the caller reports. A recipient that cannot be added is a
// loss of the item that names it (log, when given). Once calls are refused
// (the engine is ending) no further entry is added. Each list and its names
// are walked once, whatever their length.
qsizetype SetFields(const outlook::DispatchRef &item, const QString &to, const QString &cc, const QString &bcc,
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
