/*
 * Detaches a document's attachments into the work folder, builds the list text the engine reads,
 * and later deletes those files by walking the same text. An AttachmentNamer turns each original
 * name into a stored name, and ShownAttachmentName gives the name the list shows. The overload
 * that takes a namer lets one namer serve several sources of one item, so their stored names never
 * clash.
 */
#include "export/attachment_detach.h"

#include "export/attachment_names.h"

#include <QFile>
#include <QFileInfo>

namespace {

// "ContactPhoto" with the extension of the picture's own name.
QString PhotoName(const QString &original)
{
    // The suffix is the text after the last dot: "me.jpg" gives "ContactPhoto.jpg", and "me" gives
    // plain "ContactPhoto".
    const QString extension = QFileInfo(original).suffix();
    return QStringLiteral("ContactPhoto") + (extension.isEmpty() ? QString() : u'.' + extension);
}

} // namespace

QString DetachAttachmentsTo(const IAttachmentSource &source, const QString &workFolder,
                            const std::function<bool()> &stopRequested, QStringList *losses,
                            const QString &photoName)
{
    // A fresh namer here means stored names are kept apart only within this one source, plus
    // whatever files already lie in the folder.
    AttachmentNamer namer(workFolder);
    return DetachAttachmentsTo(source, namer, workFolder, stopRequested, losses, photoName);
}

QString DetachAttachmentsTo(const IAttachmentSource &source, AttachmentNamer &namer, const QString &workFolder,
                            const std::function<bool()> &stopRequested, QStringList *losses,
                            const QString &photoName)
{
    QString list;
    const int count = source.AttachmentCount();
    for (int i = 0; i < count; ++i) {
        const QString original = source.AttachmentName(i);
        const QString shown = ShownAttachmentName(original);
        // Stopping is checked before naming, so a skipped attachment takes no stored name and gets
        // no list line, only a loss.
        if (stopRequested && stopRequested()) {
            losses->append(QStringLiteral("The attachment \"%1\" was not detached: the run was stopped.").arg(shown));
            continue;
        }
        // The photo is renamed before the namer sees it, so if "ContactPhoto.jpg" is taken, the
        // namer yields "ContactPhoto (2).jpg", which still begins with "ContactPhoto".
        const QString stored = namer.StoredName(!photoName.isEmpty() && original == photoName ? PhotoName(original) : original);
        list += AttachmentListLine(stored, shown);
        QString error;
        // The line is already in the list, so a failed detach still leaves its entry.
        if (!source.DetachTo(i, workFolder + stored, &error))
            losses->append(QStringLiteral("The attachment \"%1\" could not be detached: %2").arg(shown, error));
    }
    return list;
}

void DeleteDetachedFiles(const QString &listText, const QString &workFolder)
{
    const QString lineEnd = QStringLiteral("\r\n");
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = listText.indexOf(lineEnd, start);
        // Text after the last CR LF is not read. Lines made by AttachmentListLine always end in CR
        // LF.
        if (end < 0)
            break;
        const QString stored = StoredNameOfListLine(listText.mid(start, end - start));
        if (!stored.isEmpty())
            QFile::remove(workFolder + stored);
        start = end + lineEnd.size();
    }
}
