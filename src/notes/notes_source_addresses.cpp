#include "notes/notes_source.h"

#include "notes/address_list.h"
#include "notes/correspondents.h"
#include "notes/display_names.h"
#include "notes/item_read_losses.h"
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

// The Notes names that stand in the places of an internet item's entries: those
// of its Notes item, or, when that holds none, the names of the list (the
// alternative or typed names, "AltCopyTo" say), which name the same recipients
// in the same places. So a name beyond the end of the internet item is a
// recipient with a Notes address only whichever of the two gives it.
struct NotesNames {
    QString terminated;
    const char *item;
};

NotesNames NotesNamesBeside(const char *notesItem, const QString &terminatedNames, const char *namesItem,
                            const LNDocument &document)
{
    const QString notes = NotesList(notesItem, document);
    if (notes.isEmpty())
        return {terminatedNames, namesItem};
    return {notes, notesItem};
}

// The address list of an internet item beside the display names and the Notes names.
AddressList InternetAddressList(const char *internetItem, const QString &terminatedNames, const NotesNames &notes,
                                const LNDocument &document)
{
    return MakeAddressList(Terminated(internetItem, document), terminatedNames, notes.terminated);
}

// Each recipient that the internet item marks without a Notes name in its place
// is a loss of the item, unless the list written is another one, of the Notes
// names themselves (the internet item giving no address at all).
void NoteUnplaced(const AddressList &internet, const AddressList &written, const char *internetItem,
                  const NotesNames &notes, const LNDocument &document)
{
    if (internet.addresses.isEmpty() && !written.addresses.isEmpty())
        return;
    const QStringList entries = ListEntries(Terminated(internetItem, document));
    for (const qsizetype k : internet.unplaced)
        ItemReadLosses::Note(QStringLiteral("The recipient %1 of \"%2\" (\"%3\") has no Notes name in its place in "
                                            "\"%4\": it is left out.")
                                 .arg(k + 1)
                                 .arg(QString::fromLatin1(internetItem), entries.at(k), QString::fromLatin1(notes.item)));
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
    // A recipient with a Notes address only ("." in the internet list, or a Notes
    // name beyond its end) takes its Notes name from the Notes item, read without
    // the internet item in its place.
    const QString sendTo = Terminated("SendTo", document);
    const NotesNames toNotes = NotesNamesBeside("SendTo", sendTo, "SendTo", document);
    const AddressList internetTo = InternetAddressList("InetSendTo", sendTo, toNotes, document);
    AddressList to = internetTo;
    if (to.addresses.isEmpty())
        to = MakeAddressList(!sendTo.isEmpty() ? sendTo : Terminated("EnterSendTo", document), sendTo);
    if (to.addresses.isEmpty()) {
        const QString internetText = Text("InetSendTo", document);
        if (IsUsableText(internetText))
            to.addresses = NotesNameToAddress(internetText);
    }
    NoteUnplaced(internetTo, to, "InetSendTo", toNotes, document);
    f.m_strTo = to.addresses;
    f.m_strToNames = to.names;

    f.m_strSentDate = ReadSentDateText(document);
    f.m_strAttachments = ListAttachments(document, attachmentNames, attachmentSizes);

    const QString copyTo = Terminated("CopyTo", document);
    const bool altCc = copyTo.isEmpty();
    const QString ccNames = altCc ? Terminated("AltCopyTo", document) : copyTo;
    const NotesNames ccNotes = NotesNamesBeside("CopyTo", ccNames, altCc ? "AltCopyTo" : "CopyTo", document);
    const AddressList internetCc = InternetAddressList("InetCopyTo", ccNames, ccNotes, document);
    AddressList cc = internetCc;
    // Without addresses and Notes names the names of the list stand in the
    // places of the Notes names, each a recipient with a Notes address only.
    if (cc.addresses.isEmpty())
        cc = altCc ? NotesOnlyAddressList(ccNames) : MakeAddressList(copyTo, ccNames);
    NoteUnplaced(internetCc, cc, "InetCopyTo", ccNotes, document);
    f.m_strCc = cc.addresses;
    f.m_strCcNames = cc.names;

    const QString enterBcc = Terminated("EnterBlindCopyTo", document);
    const bool altBcc = enterBcc.isEmpty();
    const QString bccNames = altBcc ? Terminated("AltBlindCopyTo", document) : enterBcc;
    const NotesNames bccNotes =
        NotesNamesBeside("BlindCopyTo", bccNames, altBcc ? "AltBlindCopyTo" : "EnterBlindCopyTo", document);
    const AddressList internetBcc = InternetAddressList("InetBlindCopyTo", bccNames, bccNotes, document);
    AddressList bcc = internetBcc;
    if (bcc.addresses.isEmpty()) {
        const QString blindCopyTo = Terminated("BlindCopyTo", document);
        bcc = blindCopyTo.isEmpty() ? NotesOnlyAddressList(bccNames) : MakeAddressList(blindCopyTo, bccNames);
    }
    NoteUnplaced(internetBcc, bcc, "InetBlindCopyTo", bccNotes, document);
    f.m_strBcc = bcc.addresses;
    f.m_strBccNames = bcc.names;

    f.m_strFromName = ListDisplayNames(Terminated("From", document));

    f.m_strMessageId = Text("MessageID", document);
    if (f.m_strMessageId.isEmpty())
        f.m_strMessageId = Text("$MessageID", document);
    return f;
}
