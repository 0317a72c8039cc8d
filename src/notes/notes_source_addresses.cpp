#include "notes/notes_source.h"

#include "notes/address_list.h"
#include "notes/correspondents.h"
#include "notes/display_names.h"
#include "notes/item_readers.h"
#include "notes/name_cleanup.h"

namespace {

QString Text(const char *itemName, const LNDocument &document)
{
    return ReadTextItem(QString::fromLatin1(itemName), document);
}

QString Terminated(const char *itemName, const LNDocument &document)
{
    return TerminateList(Text(itemName, document));
}

} // namespace

AddressFields CNotesSource::ConvertAddresses(const LNDocument &document, QStringList *attachmentNames,
                                             QStringList *attachmentSizes)
{
    AddressFields f;
    f.m_strSubject = Text("Subject", document);

    f.m_strFrom = ReadSenderCommonName(document);

    f.m_strTo = MakeAddressList(Terminated("InetSendTo", document));
    if (f.m_strTo.isEmpty()) {
        const QString sendTo = Terminated("SendTo", document);
        f.m_strTo = MakeAddressList(!sendTo.isEmpty() ? sendTo : Text("EnterSendTo", document) + QLatin1Char(';'));
    }
    if (f.m_strTo.isEmpty()) {
        const QString internetTo = Text("InetSendTo", document);
        if (IsUsableText(internetTo))
            f.m_strTo = NotesNameToAddress(internetTo);
    }

    f.m_strSentDate = ReadSentDateText(document);
    f.m_strAttachments = ListAttachments(document, attachmentNames, attachmentSizes);

    f.m_strCc = MakeAddressList(Terminated("InetCopyTo", document));
    if (f.m_strCc.isEmpty())
        f.m_strCc = MakeAddressList(Terminated("CopyTo", document));
    f.m_strBcc = MakeAddressList(Terminated("InetBlindCopyTo", document));
    if (f.m_strBcc.isEmpty())
        f.m_strBcc = MakeAddressList(Terminated("BlindCopyTo", document));

    f.m_strToNames = ListDisplayNames(Terminated("SendTo", document));
    const QString copyTo = Text("CopyTo", document);
    f.m_strCcNames = ListDisplayNames(!copyTo.isEmpty() ? TerminateList(copyTo) : Terminated("AltCopyTo", document));
    const QString enterBcc = Text("EnterBlindCopyTo", document);
    f.m_strBccNames =
        ListDisplayNames(!enterBcc.isEmpty() ? TerminateList(enterBcc) : Terminated("AltBlindCopyTo", document));
    f.m_strFromName = ListDisplayNames(Terminated("From", document));

    f.m_strMessageId = Text("MessageID", document);
    if (f.m_strMessageId.isEmpty())
        f.m_strMessageId = Text("$MessageID", document);
    return f;
}
