#pragma once

// The recipients of a new item from the record: every entry of the To, CC and
// BCC address lists becomes one SMTP recipient, with the display name at the same
// place of the matching name list (docs/work-files.md). Lists hold entries each
// followed by ";".

#include "platform/outlook/dispatch.h"

#include <QString>

// Replaces the item's recipients by those of the lists; when all three address
// lists are empty the item's recipients stay as they are. An entry that is empty
// or "." names nobody and is skipped together with its display name. Once calls
// are refused (the engine is ending) no further entry is added.
void SetFields(const outlook::DispatchRef &item, const QString &to, const QString &cc, const QString &bcc,
               QString toNames, QString ccNames, QString bccNames);

// Adds one recipient of the MAPI type (1 To, 2 CC, 3 BCC): the entry's address
// (the text in angle brackets of "Name <address>", else the whole entry) with the
// display name name, or the address when name is empty.
void AddSmtpRecipients(const outlook::DispatchRef &recipients, const QString &entry, int type, const QString &name);

// Cuts the first entry off a ";"-ended list and returns it; empty (and the list
// unchanged) when the list holds no ";".
QString TakeNextName(QString &list);

// Name and address of "Name <address>" (the "<" at position 2 or later); for any
// other text both are the whole text. Both trimmed.
void SplitNameAddress(const QString &text, QString &name, QString &address);
