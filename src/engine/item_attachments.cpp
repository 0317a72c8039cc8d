/*
 * Moves listed work-folder files into an item's attachment collection through the Outlook dispatch
 * layer. ReadList turns a UTF-16 list into stored and shown name pairs. AttachList checks each
 * stored name, then adds the file with Add and Save inside a guard, logs failures as item losses
 * and deletes each file that passed the checks, added or not. SaveMissingAttachments first pairs
 * list entries with the attachments the MIME import made, by name, size and bytes, and adds only
 * the rest. The remaining functions read or prune the collection through Guarded.
 */
#include "engine/item_attachments.h"

#include "engine/error_text.h"
#include "engine/log_manager.h"
#include "engine/work_folder_files.h"
#include "platform/mime/part_file.h"
#include "platform/outlook/dispids.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

using outlook::DispatchRef;
namespace attachments = outlook::dispid::attachments;

namespace {

// Passed to Add as its type argument, next to the path, the position and the shown name.
constexpr int kByValue = 1;
// The rendering position of an attachment that the body does not place.
constexpr int kUnrendered = -1;

// stored is the file's name in the work folder and shown is the name the attachment gets; ReadList
// fills shown from stored when the line has no TAB.
struct ListEntry {
    QString stored;
    QString shown;
};

QList<ListEntry> ReadList(const QString &listPath, bool imageList, CLogManager *log)
{
    QList<ListEntry> entries;
    const std::optional<QString> text = ReadUtf16WorkFile(listPath, log);
    if (!text)
        return entries;
    // A line ends at CR LF, the last one also at the end of the text; an empty
    // text holds no line.
    const QStringView all(*text);
    const QStringView lineEnd(u"\r\n");
    entries.reserve(all.count(lineEnd) + 1);
    for (qsizetype start = 0; start < all.size();) {
        // Example: "a.txt\tReport.txt\r\nb.png" gives {a.txt, Report.txt} and {b.png, b.png}; a
        // text ending in CR LF gives no extra entry, since start then equals the size.
        qsizetype end = all.indexOf(lineEnd, start);
        if (end < 0)
            end = all.size();
        QString line = all.mid(start, end - start).toString();
        start = end + lineEnd.size();
        // A lone LF inside a line does not split it: "a\nb" becomes the single name "ab".
        line.remove(u'\r');
        line.remove(u'\n');
        const qsizetype tab = line.indexOf(u'\t');
        ListEntry entry{tab < 0 ? line : line.left(tab), tab < 0 ? QString() : line.mid(tab + 1)};
        if (imageList) {
            // The order matters: "img_csv_1.png" becomes "imgcsv_1.png" and then "imgcsv1.png";
            // the cleanup runs before shown is filled, so a line without TAB shows the cleaned
            // name.
            entry.stored.replace(QStringLiteral("_csv"), QStringLiteral("csv"));
            entry.stored.replace(QStringLiteral("csv_"), QStringLiteral("csv"));
            entry.stored = entry.stored.trimmed();
        }
        if (entry.shown.isEmpty())
            entry.shown = entry.stored;
        entries << entry;
    }
    return entries;
}

// Attaches the entries' files at the rendering positions base + 1, base + 2, ...,
// or all without a position when base is kUnrendered.
void AttachList(const DispatchRef &collection, int base, const QList<ListEntry> &entries, const QString &folder,
                CLogManager *log)
{
    int n = 0;
    for (const ListEntry &entry : entries) {
        // Once calls are refused (the engine is ending), the list ends here.
        if (outlook::callsStopped())
            return;
        const QString path = WorkFolderFile(folder, entry.stored);
        if (path.isEmpty()) {
            if (log)
                log->WriteItemLoss(QStringLiteral("Refused : the attachment file \"%1\" is not a file name of the work folder"),
                                   entry.stored);
            continue;
        }
        const QFileInfo info(path);
        // Only a regular file that is not a symbolic link is attached; anything else under the
        // name is refused.
        if (!info.isFile() || info.isSymLink()) {
            if (log)
                log->WriteItemLoss(QStringLiteral("Failed : the attachment file \"%1\" is not a file of the work folder"),
                                   entry.stored);
            // What is there under the name goes; a name of nothing costs no more.
            if (info.exists() || info.isSymLink())
                QFile::remove(path);
            continue;
        }
        // n counts only the entries that passed the checks, so positions stay consecutive: with
        // base 100 and a refused first entry, the next two go to 101 and 102. A failed Add still
        // uses up its position.
        ++n;
        const int position = base == kUnrendered ? kUnrendered : base + n;
        QString error;
        const bool added = Guarded(
            [&] {
                const DispatchRef attachment =
                    collection.invokeMethod(attachments::Add, {path, kByValue, position, entry.shown}).toDispatch();
                attachment.invokeMethod(outlook::dispid::attachment::Save);
            },
            &error);
        if (!added && log)
            log->WriteItemLoss(QStringLiteral("Failed : the attachment \"%1\" cannot be added with error : %2"),
                               entry.shown, error);
        // The file is deleted whether or not the add worked; the loss line above is all that
        // remains of a failure.
        QFile::remove(path);
    }
}

} // namespace

void SaveAttachment(const DispatchRef &collection, int base, const QString &listPath, const QString &folder,
                    CLogManager *log)
{
    AttachList(collection, base, ReadList(listPath, false, log), folder, log);
}

void SaveImageAttachment(const DispatchRef &collection, int base, const QString &listPath, const QString &folder,
                         CLogManager *log)
{
    AttachList(collection, base, ReadList(listPath, true, log), folder, log);
}

void SaveMissingAttachments(const DispatchRef &item, const QString &listPath, const QString &folder, CLogManager *log)
{
    namespace attachment = outlook::dispid::attachment;
    const DispatchRef collection = item.getProperty(outlook::dispid::item::Attachments).toDispatch();
    struct Held {
        DispatchRef attachment;
        QString name;
        qint64 size;
    };
    // The item's attachments are read once; each match below is erased from this copy, so one
    // attachment answers for one entry at most.
    QList<Held> held;
    const int count = collection.getProperty(attachments::Count).toInt32();
    for (int position = 1; position <= count; ++position) {
        const DispatchRef one = collection.getProperty(attachments::Item, {position}).toDispatch();
        held.append({one, one.getProperty(attachment::FileName).toString(), one.getProperty(attachment::Size).toInt64()});
    }
    const QList<ListEntry> entries = ReadList(listPath, false, log);
    const QList<bool> imported = gmime::PairListedFiles(entries.size(), [&](qsizetype i, bool cut) {
        const ListEntry &entry = entries[i];
        const QString path = WorkFolderFile(folder, entry.stored);
        const QFileInfo info(path);
        const auto named = [&](const Held &h) {
            return h.size == info.size() && gmime::NamesListedFile(h.name, entry.shown, cut);
        };
        // Size and name are compared first, so the file is read only when some attachment could
        // match; its bytes are then compared with each such attachment's AsArray.
        const bool candidate =
            !path.isEmpty() && info.isFile() && !info.isSymLink() && std::any_of(held.cbegin(), held.cend(), named);
        // Only the same bytes make the file the imported attachment; a file that
        // cannot be read here is left to the adding, which says why.
        const std::optional<QByteArray> bytes = candidate ? ReadWorkFile(path, nullptr) : std::nullopt;
        const auto found = !bytes ? held.end() : std::find_if(held.begin(), held.end(), [&](const Held &h) {
            return named(h) && h.attachment.getProperty(attachment::AsArray).toBytes() == *bytes;
        });
        if (found == held.end())
            return false;
        // A cut name gives way to the listed one.
        QString error;
        if (cut && !Guarded(
                       [&] {
                           found->attachment.setProperty(attachment::FileName, entry.shown);
                           found->attachment.setProperty(attachment::DisplayName, entry.shown);
                       },
                       &error)
            && log)
            log->WriteItemLoss(QStringLiteral("Failed : the attachment \"%1\" cannot be named so and keeps the "
                                              "name its message gives it with error : %2"),
                               entry.shown, error);
        // Each imported attachment stands for one listed file.
        held.erase(found);
        // Example: two listed files with the same name and bytes, against one imported attachment:
        // the first matches it and is deleted here, and the second finds nothing left and is added
        // below.
        QFile::remove(path);
        return true;
    });
    QList<ListEntry> missing;
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (!imported[i])
            missing << entries[i];
    // Unmatched entries are added without a rendering position, after the import's own
    // attachments.
    AttachList(collection, kUnrendered, missing, folder, log);
}

QStringList ListedFileNames(const QString &listPath)
{
    QStringList names;
    // A list that cannot be read is logged where its files are attached.
    for (const ListEntry &entry : ReadList(listPath, false, nullptr))
        names << entry.stored;
    return names;
}

void ReplaceEmlAttachments(const DispatchRef &item, int imported)
{
    if (imported <= 0)
        return;
    // Any dispatch error in here is dropped: no error text is asked for and nothing is logged.
    Guarded([&] {
        const DispatchRef collection = item.getProperty(outlook::dispid::item::Attachments).toDispatch();
        if (collection.getProperty(attachments::Count).toInt32() <= 0)
            return;
        const QString name =
            collection.getProperty(attachments::Item, {1}).toDispatch().getProperty(outlook::dispid::attachment::FileName).toString();
        // Only position 1 is looked at; "ATT0" is matched with its case, the other prefix after
        // lowering.
        if (name.startsWith(QStringLiteral("ATT0")) || name.toLower().startsWith(QStringLiteral("untitled attachment")))
            collection.invokeMethod(attachments::Remove, {1});
    });
}

int AttachmentCount(const DispatchRef &item)
{
    int count = 0;
    Guarded([&] {
        count = item.getProperty(outlook::dispid::item::Attachments).toDispatch().getProperty(attachments::Count).toInt32();
    });
    return count;
}

void CollectAttachmentNames(const DispatchRef &collection, QStringList &names, QList<int> &positions)
{
    // The lists are not cleared first; a failure mid-loop keeps the pairs read so far, and names
    // and positions grow in step.
    Guarded([&] {
        const int count = collection.getProperty(attachments::Count).toInt32();
        for (int position = 1; position <= count; ++position) {
            names << collection.getProperty(attachments::Item, {position})
                         .toDispatch()
                         .getProperty(outlook::dispid::attachment::FileName)
                         .toString();
            positions << position;
        }
    });
}
