// CNotesSource::DetachAttachments: the document's attachments into the work folder,
// and the files of its MIME message when its body was read from that message.

#include "export/attachment_detach.h"
#include "export/attachment_names.h"
#include "export/message_files.h"
#include "notes/item_readers.h"
#include "notes/notes_source.h"
#include "notes/notes_strings.h"

namespace {

class DocumentAttachments : public IAttachmentSource {
public:
    explicit DocumentAttachments(const LNAttachmentArray &attachments) : m_attachments(attachments) {}
    int AttachmentCount() const override { return m_attachments.GetCount(); }
    QString AttachmentName(int index) const override { return ReadAttachmentName(m_attachments[index]); }
    bool DetachTo(int index, const QString &path, QString *error) const override
    {
        try {
            ThrowIfNotesError(m_attachments[index].Detach(ToLNString(path)));
            return true;
        } catch (const LNStatusError &failure) {
            // The list keeps the entry; the engine skips a missing file.
            *error = NotesErrorText(failure.GetStatus());
            return false;
        }
    }

private:
    const LNAttachmentArray &m_attachments;
};

} // namespace

void CNotesSource::DetachAttachments(const LNDocument &document, const QString &photoName)
{
    const QString w = ItemWorkFolder();
    if (w.isEmpty())
        return;
    const auto stopRequested = [this] { return StopRequested(); };
    AttachmentNamer namer(w);
    QString list;
    LNAttachmentArray attachments;
    bool tableRead = true;
    try {
        ThrowIfNotesError(document.GetAttachments(&attachments));
    } catch (const LNStatusError &error) {
        m_itemLosses.append(QStringLiteral("The attachments cannot be read: %1").arg(NotesErrorText(error.GetStatus())));
        tableRead = false;
    }
    if (tableRead)
        list = DetachAttachmentsTo(DocumentAttachments(attachments), namer, w, stopRequested, &m_itemLosses, photoName);
    // The body read from the document's MIME message holds its text only: the
    // message's other parts that the attachment table does not hold go too.
    if (m_mimeMessage) {
        QList<gmime::PartFile> files = FilesNotListed(MessageFilesBesideText(*m_mimeMessage, &m_itemLosses), list, w);
        for (const gmime::PartFile &file : std::as_const(files))
            if (!file.nameReason.isEmpty() && !m_itemLosses.contains(file.nameReason))
                m_itemLosses.append(file.nameReason);
        list += DetachAttachmentsTo(PartFileAttachments(std::move(files)), namer, w, stopRequested, &m_itemLosses);
    }
    m_strAttachmentList += list;
}
