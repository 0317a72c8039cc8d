#pragma once

// The sender and main recipients of a document as records and previews show
// them: the internet forms win whenever they hold a usable value.

#include "platform/notes/lncpp.h"

#include <QString>

// Neither empty nor the Notes placeholder ".".
bool IsUsableText(const QString &text);

// The common name of "INetFrom" when that gives a usable one, else of "From".
QString ReadSenderCommonName(const LNDocument &document);

// The address of "InetSendTo" when that gives a usable one, else recipients.
QString PreferInternetRecipients(const QString &recipients, const LNDocument &document);
