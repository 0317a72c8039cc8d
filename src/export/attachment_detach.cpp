#include "export/attachment_detach.h"

#include "export/attachment_names.h"

#include <QFile>

QString DetachAttachmentsTo(const IAttachmentSource &source, const QString &workFolder,
                            const std::function<bool()> &stopRequested)
{
    AttachmentNamer namer(workFolder);
    QString list;
    const int count = source.AttachmentCount();
    for (int i = 0; i < count; ++i) {
        if (stopRequested && stopRequested())
            break;
        const QString original = source.AttachmentName(i);
        const QString stored = namer.StoredName(original);
        list += AttachmentListLine(stored, ShownAttachmentName(original));
        source.DetachTo(i, workFolder + stored);
    }
    return list;
}

void DeleteDetachedFiles(const QString &listText, const QString &workFolder)
{
    const QString lineEnd = QStringLiteral("\r\n");
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = listText.indexOf(lineEnd, start);
        if (end < 0)
            break;
        const QString stored = StoredNameOfListLine(listText.mid(start, end - start));
        if (!stored.isEmpty())
            QFile::remove(workFolder + stored);
        start = end + lineEnd.size();
    }
}
