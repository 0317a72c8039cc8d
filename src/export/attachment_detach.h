#pragma once

// Detaching a document's attachments into the work folder, and removing the
// detached files again once the engine has had them.

#include <QString>
#include <QStringList>

#include <functional>

class AttachmentNamer;

// The attachments of one document, in their stored order.
class IAttachmentSource {
public:
    virtual ~IAttachmentSource() = default;
    virtual int AttachmentCount() const = 0;
    // The name as the document stores it.
    virtual QString AttachmentName(int index) const = 0;
    // Writes the attachment to the file at path; false, with the reason in *error,
    // when that failed.
    virtual bool DetachTo(int index, const QString &path, QString *error) const = 0;
};

// Detaches every attachment into workFolder (ending in "/") under a stored name
// of its own (attachment_names.h) and returns the attachment list text, one line
// per attachment. A failed detach keeps its line (the engine skips a missing
// file) and adds a text to *losses naming the attachment and the reason.
// stopRequested is asked before each attachment; once it says yes, no further
// attachment is taken, and each one left is a loss too.
// The attachment named photoName, a contact's picture, is stored under a name
// that begins with "ContactPhoto": the engine makes such an attachment the
// contact's picture.
QString DetachAttachmentsTo(const IAttachmentSource &source, const QString &workFolder,
                            const std::function<bool()> &stopRequested, QStringList *losses,
                            const QString &photoName = QString());

// The same with the stored names given by namer (of the same work folder), which
// gives none twice over several sources of one item.
QString DetachAttachmentsTo(const IAttachmentSource &source, AttachmentNamer &namer, const QString &workFolder,
                            const std::function<bool()> &stopRequested, QStringList *losses,
                            const QString &photoName = QString());

// Deletes the stored file of every line of the list text from workFolder. Only
// names this program gave out reach the list, so nothing else is deleted.
void DeleteDetachedFiles(const QString &listText, const QString &workFolder);
