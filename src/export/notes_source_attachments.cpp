// CNotesSource::DetachAttachments: the document's attachments into the work folder.

#include "export/attachment_detach.h"
#include "notes/notes_source.h"
#include "notes/notes_strings.h"

namespace {

class DocumentAttachments : public IAttachmentSource {
public:
    explicit DocumentAttachments(const LNAttachmentArray &attachments) : m_attachments(attachments) {}
    int AttachmentCount() const override { return m_attachments.GetCount(); }
    QString AttachmentName(int index) const override { return ToCString(m_attachments[index].GetAttachmentName()); }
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
    LNAttachmentArray attachments;
    try {
        ThrowIfNotesError(document.GetAttachments(&attachments));
    } catch (const LNStatusError &error) {
        m_itemLosses.append(QStringLiteral("The attachments cannot be read: %1").arg(NotesErrorText(error.GetStatus())));
        return;
    }
    m_strAttachmentList += DetachAttachmentsTo(DocumentAttachments(attachments), w,
                                               [this] { return StopRequested(); }, &m_itemLosses, photoName);
}
