/*
 * Collects the parts of a MIME message that sit beside its text, drops those an attachment list
 * already holds, and offers the rest as attachments to detach. MessageFilesBesideText parses the
 * bytes and walks the entity tree with CollectFiles, which keeps files in message order and turns
 * each attached message into one file. FilesNotListed then pairs each listed work file with a
 * collected file of equal size, matching shown name and equal bytes, and removes that file.
 * PartFileAttachments writes a remaining file's bytes as a work file when it is detached.
 */
#include "export/message_files.h"

#include "export/attachment_names.h"
#include "platform/folders/work_file.h"
#include "platform/mime/gmime_objects.h"

#include <QFileInfo>

#include <algorithm>

namespace {

void CollectFiles(GMimeObject *object, QList<gmime::PartFile> *files, QStringList *losses)
{
    // A multipart adds no file itself; its children are walked in order, so nested multiparts
    // flatten into one list in message order.
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart *multipart = GMIME_MULTIPART(object);
        for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
            CollectFiles(g_mime_multipart_get_part(multipart, i), files, losses);
        return;
    }
    // An attached message is not walked into: its parts stay inside the single file that
    // AttachedMessageFile gives.
    if (GMIME_IS_MESSAGE_PART(object)) {
        if (std::optional<gmime::PartFile> file = gmime::AttachedMessageFile(GMIME_MESSAGE_PART(object)))
            files->append(std::move(*file));
        return;
    }
    if (!GMIME_IS_PART(object))
        return;
    // A part marked as an attachment is kept whatever its type; only parts that are no attachment
    // can be skipped below.
    if (!g_mime_part_is_attachment(GMIME_PART(object))) {
        GMimeContentType *type = g_mime_object_get_content_type(object);
        if (GMIME_IS_TEXT_PART(object)
            && (g_mime_content_type_is_type(type, "text", "plain") || g_mime_content_type_is_type(type, "text", "html")))
            return;
        if (g_mime_object_get_content_id(object))
            return;
    }
    // A part that yields no file becomes a loss line naming it, and the walk goes on with the next
    // part.
    if (std::optional<gmime::PartFile> file = gmime::LeafPartFile(object))
        files->append(std::move(*file));
    else
        losses->append(QStringLiteral("The part \"%1\" of the MIME message cannot be read: it is left out.")
                           .arg(gmime::PartFileName(object)));
}

struct ListLine {
    QString stored;
    QString shown;
};

QList<ListLine> LinesOf(const QString &listText)
{
    QList<ListLine> lines;
    // Empty pieces are skipped, so a list ending in CR LF adds no blank entry.
    for (const QString &line : listText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        lines.append({StoredNameOfListLine(line), ShownNameOfListLine(line)});
    return lines;
}

} // namespace

QList<gmime::PartFile> MessageFilesBesideText(const QByteArray &message, QStringList *losses)
{
    QList<gmime::PartFile> files;
    if (const gmime::Object<GMimeObject> entity = gmime::ParseEntity(message))
        CollectFiles(entity.get(), &files, losses);
    return files;
}

QList<gmime::PartFile> FilesNotListed(QList<gmime::PartFile> files, const QString &listText, const QString &workFolder)
{
    const QList<ListLine> lines = LinesOf(listText);
    gmime::PairListedFiles(lines.size(), [&](qsizetype i, bool cut) {
        const ListLine &line = lines[i];
        const QString path = workFolder + line.stored;
        // Size is checked first so that the listed file's bytes are read only when some collected
        // file matches in both size and name.
        const qint64 size = QFileInfo(path).size();
        const auto alike = [&](const gmime::PartFile &file) {
            return file.bytes.size() == size && gmime::NamesListedFile(ShownAttachmentName(file.name), line.shown, cut);
        };
        if (std::none_of(files.cbegin(), files.cend(), alike))
            return false;
        // Only the same bytes make the listed file the message's; a file that
        // cannot be read here holds none of them.
        const std::optional<QByteArray> bytes = ferry::readWorkFile(path);
        if (!bytes)
            return false;
        // Only the first alike file with identical bytes is removed, so two identical parts need
        // two listed files to both count as listed.
        const auto same = std::find_if(files.begin(), files.end(),
                                       [&](const gmime::PartFile &file) { return alike(file) && file.bytes == *bytes; });
        if (same == files.end())
            return false;
        files.erase(same);
        return true;
    });
    return files;
}

bool PartFileAttachments::DetachTo(int index, const QString &path, QString *error) const
{
    ferry::WorkFileError failure;
    if (ferry::writeWorkFile(path, m_files.at(index).bytes, ferry::WorkFileMode::Replace, &failure))
        return true;
    *error = failure.reason;
    return false;
}
