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

// The terminated values of the Notes item itself.
QString NotesList(const char *itemName, const LNDocument &document)
{
    return TerminateList(ReadNotesTextItem(QString::fromLatin1(itemName), document));
}

} // namespace

AddressFields CNotesSource::ConvertAddresses(const LNDocument &document, QStringList *attachmentNames,
                                             QStringList *attachmentSizes)
{
    AddressFields f;
    f.m_strSubject = Text("Subject", document);

    f.m_strFrom = ReadSenderCommonName(document);

    // Each address list and its names come from the same entries, so the k-th
    // name stays with the k-th address.
    // A recipient with a Notes address only ("." in the internet list) takes its
    // Notes name from the Notes item, read without the internet item in its place.
    const QString sendTo = Terminated("SendTo", document);
    AddressList to = MakeAddressList(Terminated("InetSendTo", document), sendTo, NotesList("SendTo", document));
    if (to.addresses.isEmpty())
        to = MakeAddressList(!sendTo.isEmpty() ? sendTo : Terminated("EnterSendTo", document), sendTo);
    if (to.addresses.isEmpty()) {
        const QString internetTo = Text("InetSendTo", document);
        if (IsUsableText(internetTo))
            to.addresses = NotesNameToAddress(internetTo);
    }
    f.m_strTo = to.addresses;
    f.m_strToNames = to.names;

    f.m_strSentDate = ReadSentDateText(document);
    f.m_strAttachments = ListAttachments(document, attachmentNames, attachmentSizes);

    const QString copyTo = Terminated("CopyTo", document);
    const QString ccNames = !copyTo.isEmpty() ? copyTo : Terminated("AltCopyTo", document);
    AddressList cc = MakeAddressList(Terminated("InetCopyTo", document), ccNames, NotesList("CopyTo", document));
    if (cc.addresses.isEmpty())
        cc = MakeAddressList(copyTo, ccNames);
    f.m_strCc = cc.addresses;
    f.m_strCcNames = cc.names;

    const QString enterBcc = Terminated("EnterBlindCopyTo", document);
    const QString bccNames = !enterBcc.isEmpty() ? enterBcc : Terminated("AltBlindCopyTo", document);
    AddressList bcc = MakeAddressList(Terminated("InetBlindCopyTo", document), bccNames,
                                      NotesList("BlindCopyTo", document));
    if (bcc.addresses.isEmpty())
        bcc = MakeAddressList(Terminated("BlindCopyTo", document), bccNames);
    f.m_strBcc = bcc.addresses;
    f.m_strBccNames = bcc.names;

    f.m_strFromName = ListDisplayNames(Terminated("From", document));

    f.m_strMessageId = Text("MessageID", document);
    if (f.m_strMessageId.isEmpty())
        f.m_strMessageId = Text("$MessageID", document);
    return f;
}
