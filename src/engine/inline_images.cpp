/*
 * Pulls inline images out of a MIME text in the work folder by scanning its lines: the HTML
 * variant looks for image parts after the line holding "</html>", and the rich-text variant reads
 * their headers at fixed offsets. For each part found, WriteImage checks the content ID against
 * the work folder's names, its reserved files and the item's attachment names. It then writes a
 * minimal MIME entity under that name, has ConvertMimeToBinary decode it and appends the name to
 * the engine image list. BuildImagePage separately wraps the first entry of the converter image
 * list into a one-image HTML page.
 */
#include "engine/inline_images.h"

#include "engine/log_manager.h"
#include "engine/mime_body.h"
#include "engine/outlook_handler.h"
#include "engine/work_folder_files.h"
#include "platform/text/utf16_file.h"
#include "shared/reserved_work_files.h"
#include "shared/work_files.h"

namespace {

// The lines of an 8-bit text, one character per byte, without their line ends.
QStringList LinesOf(const QByteArray &bytes)
{
    QStringList lines;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Latin-1 maps each byte to one character, so toLatin1 in WriteImage gives the part's
        // bytes back unchanged; a text ending in "\n" yields an empty last line.
        lines << QString::fromLatin1(line);
    }
    return lines;
}

// The content ID of a header line: from its first "<" on, without "<" and ">".
QString ContentIdOf(const QString &line)
{
    // Without "<" the index is -1 and qMax makes it 0, so the whole line is kept, header name
    // included; "Content-ID: <img1@x>" gives "img1@x".
    QString id = line.mid(qMax<qsizetype>(line.indexOf(u'<'), 0));
    id.remove(u'<');
    id.remove(u'>');
    return id.trimmed();
}

// The body lines from `from` up to the next empty line, joined; nothing when the
// text ends first. `next` is then the index after that empty line.
std::optional<QString> BodyFrom(const QStringList &lines, qsizetype from, qsizetype &next)
{
    QString body;
    for (qsizetype i = from; i < lines.size(); ++i) {
        if (lines.at(i).isEmpty()) {
            next = i + 1;
            return body;
        }
        body += lines.at(i);
    }
    // With no closing empty line, next points past the end, which ends the caller's loop, and the
    // gathered text is dropped.
    next = lines.size();
    return std::nullopt;
}

// Writes the image part (its header lines and its body) into the file named by
// the content ID, decodes it and lists the content ID.
void WriteImage(const QString &id, const QStringList &headers, const QString &body, const QString &folder,
                CLogManager *log, const QStringList &attachmentFiles)
{
    const QString path = WorkFolderFile(folder, id);
    if (path.isEmpty()) {
        if (!id.isEmpty() && log)
            log->WriteItemLoss(QStringLiteral("Refused : the inline image \"%1\" is not a file name of the work folder"), id);
        return;
    }
    // A content ID that names one of the item's own files, a work file or a
    // detached attachment, would replace it.
    if (shared::isReservedWorkFileName(id)) {
        if (log)
            log->WriteItemLoss(QStringLiteral("Refused : the inline image \"%1\" has the name of a work-folder file"), id);
        return;
    }
    if (attachmentFiles.contains(id, Qt::CaseInsensitive)) {
        if (log)
            log->WriteItemLoss(QStringLiteral("Refused : the inline image \"%1\" has the name of an attachment of the item"), id);
        return;
    }
    // The entity is the kept header lines, each ended by CR LF, then an empty line, then the body
    // as one unbroken line.
    QByteArray entity;
    for (const QString &header : headers)
        entity += header.toLatin1() + "\r\n";
    entity += "\r\n" + body.toLatin1();
    // The content ID is listed only after both the write and the decoding succeed.
    if (!WriteWorkFile(path, entity, ferry::WorkFileMode::Replace, log) || !ConvertMimeToBinary(folder, id, log))
        return;
    WriteWorkFile(folder + shared::kEngineImageListFile.toString(), ferry::toUtf16Le(id + QStringLiteral("\r\n")),
                  ferry::WorkFileMode::Append, log);
}

} // namespace

// This is a substring test, not a suffix test: "name=\"a.png\"" matches, while "a.PNG" does not.
bool IsImageFileName(const QString &text)
{
    for (const char *extension : {".bmp", ".dib", ".jpg", ".jpeg", ".jfif", ".gif", ".tif", ".tiff", ".png", ".jpe"})
        if (text.contains(QLatin1String(extension)))
            return true;
    return false;
}

bool IsImageContentType(const QString &text)
{
    for (const char *type : {"/bmp", "/dib", "/jpg", "/jpeg", "/jfif", "/gif", "/tif", "/tiff", "/png", "/ jpe", "inline"})
        if (text.contains(QLatin1String(type)))
            return true;
    return false;
}

QString FindLineContaining(const QStringList &lines, const QString &text)
{
    for (const QString &line : lines)
        if (line.contains(text))
            return line;
    return QString();
}

void ExtractImageFromFile(const QString &mimePath, const QString &folder, CLogManager *log,
                          const QStringList &attachmentFiles)
{
    const std::optional<QByteArray> bytes = ReadWorkFile(mimePath, log);
    if (!bytes)
        return;
    const QStringList lines = LinesOf(*bytes);
    // The images follow the HTML part.
    qsizetype i = 1;
    // The scan starts at the second line; with no "</html>" line, i reaches the end and no part is
    // looked at.
    while (i < lines.size() && !lines.at(i).contains(QStringLiteral("</html>")))
        ++i;
    for (++i; i < lines.size();) {
        const QString &line = lines.at(i);
        if (!line.contains(QStringLiteral("image/")) && !line.contains(QStringLiteral("Content-Disposition: inline"))) {
            ++i;
            continue;
        }
        // A part marked as image or inline whose type is none of the known ones ends the whole
        // scan, not just this part.
        if (!IsImageContentType(line))
            return;
        QStringList block;
        // The header block ends at the first empty line, where i stops; the body starts on the
        // line after it.
        while (i < lines.size() && !lines.at(i).isEmpty())
            block << lines.at(i++);
        QString idLine = FindLineContaining(block, QStringLiteral("Content-ID:"));
        if (idLine.isEmpty())
            idLine = FindLineContaining(block, QStringLiteral("Content-Id:"));
        // The content ID is kept only when the part's name= line names an image file; otherwise an
        // empty id is passed on.
        const QString id = IsImageFileName(FindLineContaining(block, QStringLiteral("name="))) ? ContentIdOf(idLine) : QString();
        qsizetype next = 0;
        const std::optional<QString> body = BodyFrom(lines, i + 1, next);
        i = next;
        // Only the ID line and the transfer-encoding line go into the entity; a line that is not
        // found adds an empty header line.
        if (body)
            WriteImage(id, {idLine, FindLineContaining(block, QStringLiteral("Content-Transfer-Encoding:"))}, *body,
                       folder, log, attachmentFiles);
    }
}

void ExtractImageFromRTF(const QString &mimePath, const QString &folder, CLogManager *log,
                         const QStringList &attachmentFiles)
{
    const std::optional<QByteArray> bytes = ReadWorkFile(mimePath, log);
    if (!bytes)
        return;
    const QStringList lines = LinesOf(*bytes);
    for (qsizetype i = 1; i < lines.size();) {
        const QString &line = lines.at(i);
        if (!line.contains(QStringLiteral("image/"))) {
            ++i;
            continue;
        }
        if (!IsImageContentType(line))
            return;
        // QStringList::value gives an empty text past the end, so a part near the end of the text
        // still gets three header lines.
        const QStringList headers = {lines.value(i + 1), lines.value(i + 2), lines.value(i + 3)};
        qsizetype next = 0;
        const std::optional<QString> body = BodyFrom(lines, i + 5, next);
        i = next;
        // The body starts five lines below the type line, and the content ID comes from the second
        // header line with no name= check.
        if (body)
            WriteImage(ContentIdOf(headers.at(1)), headers, *body, folder, log, attachmentFiles);
    }
}

bool CFenraOutlookHandler::BuildImagePage(const QString &)
{
    const QString folder = WorkFolder();
    if (folder.isEmpty())
        return false;
    const std::optional<QString> list = ReadUtf16WorkFile(folder + shared::kConverterImageListFile.toString(), &m_objLogManager);
    if (!list)
        return false;
    // Only the first line of the converter image list counts, with its CR dropped; it is
    // HTML-escaped into the src attribute.
    const QString source = list->section(u'\n', 0, 0).remove(u'\r');
    const QString page = QStringLiteral("<html><head></head><body><img src=\"%1\" height=\"946\" width=\"1353\" border= \"0\">"
                                        "</body></html>")
                             .arg(source.toHtmlEscaped());
    WriteWorkFile(folder + shared::kEngineImagePageFile.toString(), page.toUtf8(), ferry::WorkFileMode::Replace,
                  &m_objLogManager);
    return true;
}
