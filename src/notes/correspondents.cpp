/*
 * Reads a document's sender name and main recipients, taking the internet item first and falling
 * back to the Notes item only when the converted internet value is empty or ".".
 */
#include "notes/correspondents.h"

#include "notes/item_readers.h"
#include "notes/name_cleanup.h"

bool IsUsableText(const QString &text)
{
    return !text.isEmpty() && text != QLatin1String(".");
}

QString ReadSenderCommonName(const LNDocument &document)
{
    const QString internetSender = NotesNameToCommonName(ReadTextItem(QStringLiteral("INetFrom"), document));
    if (IsUsableText(internetSender))
        return internetSender;
    return NotesNameToCommonName(ReadTextItem(QStringLiteral("From"), document));
}

QString PreferInternetRecipients(const QString &recipients, const LNDocument &document)
{
    const QString internetTo = NotesNameToAddress(ReadTextItem(QStringLiteral("InetSendTo"), document));
    return IsUsableText(internetTo) ? internetTo : recipients;
}
