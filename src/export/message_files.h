#pragma once

// The files of a MIME message that go with a document's attachments when the
// wizard reads the message's body as text itself (saving mode 1, or a message
// that could not be handed on whole): the body holds the message's text only,
// so every other part arrives as a file of the item, named and decoded as the
// message import names and decodes its attachments (platform/mime/part_file.h).

#include "export/attachment_detach.h"
#include "platform/mime/part_file.h"

#include <QList>

// The files of the message, in its order: every leaf part outside attached
// messages but the text/plain and text/html parts that are no attachment (the
// body holds their text, or another form of it) and the pictures of an HTML
// text (parts that are no attachment and carry a content ID: a plain-text body
// leaves them out as it leaves out the pictures of rich text), and every
// attached message as an ".eml" file. None when the bytes hold no MIME entity.
// A part whose content cannot be read is left out with a line in *losses.
QList<gmime::PartFile> MessageFilesBesideText(const QByteArray &message, QStringList *losses);

// The files that the attachment list listText, whose files lie in workFolder
// (ending in "/"), does not hold: a listed file of the same shown name
// (gmime::SameFileName, or gmime::CutFileName) and the same bytes is that file,
// each listed file standing for one at most. The listed file keeps its name.
QList<gmime::PartFile> FilesNotListed(QList<gmime::PartFile> files, const QString &listText,
                                      const QString &workFolder);

// Files as attachments to detach: detaching writes the file's bytes as a work file.
class PartFileAttachments : public IAttachmentSource {
public:
    explicit PartFileAttachments(QList<gmime::PartFile> files) : m_files(std::move(files)) {}
    int AttachmentCount() const override { return int(m_files.size()); }
    QString AttachmentName(int index) const override { return m_files.at(index).name; }
    bool DetachTo(int index, const QString &path, QString *error) const override;

private:
    QList<gmime::PartFile> m_files;
};
