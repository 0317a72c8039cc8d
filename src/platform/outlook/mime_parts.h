#pragma once
// The parts of a parsed RFC 822 message as the message import (Import, format
// 1024) takes them into an item: the first text/plain and the first text/html
// part that are no attachment and name no file are the plain and the HTML body,
// read from any character set; every other leaf part is an attachment (one that
// is no attachment by its disposition and has a content ID is hidden, an inline
// image); an attached message is an ".eml" attachment of every byte GMime writes
// of it.

#include "platform/outlook/item_data.h"

#include <QStringList>

#include <gmime/gmime.h>

namespace outlook {

// What the import could not take.
struct LeftOutParts {
    // The parts whose content cannot be read, as a user knows them (the
    // attachment "<name>", with control characters as "_"; the plain-text body;
    // the HTML body). They are not in the item.
    QStringList unreadable;
    // The subjects of the attached messages GMime cannot write out.
    QStringList unwritten;
};

// Sets the item's plain and HTML body (with the HTML's code page) and appends
// its attachments from the message's parts.
LeftOutParts takeMessageParts(GMimeMessage *message, ItemData &item);

} // namespace outlook
