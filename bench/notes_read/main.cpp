// Benchmark of the Notes layer: opening a large database and listing its folders
// and views, reading every item of every document, and the memory this takes; then
// the Notes source finding one folder by name behind 1,000 others, and the plain
// text of a large HTML mail.
//   notes_read [--documents N] [--attachment-bytes B] [--file PATH]
// The databases are generated first when their files do not exist (by default one
// of 100,000 documents with attachments, about 2 GB, and one of 1,000 folders, in
// the current folder).

#include "common/bench_figures.h"
#include "notes/notes_source.h"
#include "notes/wizard_controls.h"
#include "platform/notes/database_builder.h"
#include "platform/notes/lncpp.h"
#include "platform/notes/mime_body.h"
#include "platform/notes/nsfgen/sample_mailbox.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <stdexcept>

namespace {

const char *const kTextItems[] = {"Form", "Subject", "From", "Principal", "SendTo", "CopyTo", "INetFrom", "InetSendTo",
                                  "InetCopyTo", "$MessageID", "Importance", "Categories", "Location", "Members"};
const char *const kDateItems[] = {"PostedDate", "DeliveredDate", "STARTDATETIME", "EndDateTime", "DueDate", "DiaryDate"};

// A folder list that only counts its rows.
class CountingList : public IItemList
{
public:
    void AddRow(const QString &, int) override { ++rows; }
    void SetLastRowText(int, const QString &) override {}
    void SetLastRowData(quint32) override {}
    int rows = 0;
};

constexpr int kFoldersAhead = 1000;
constexpr int kEntriesPerFolder = 200;

// 1,000 folders of 200 entries each, then the Inbox with 10 documents.
void writeFolderDatabase(const QString &path)
{
    notesrt::DatabaseBuilder builder(path);
    QList<notesrt::EntrySpec> inbox;
    for (int i = 0; i < 10; ++i)
        inbox << notesrt::EntrySpec::document(builder.addDocument(notesrt::DocumentSpec{
            {notesrt::ItemSpec::text(QStringLiteral("Subject"), QStringLiteral("Mail %1").arg(i))}, {}, {}, {}, {}}));
    QList<notesrt::EntrySpec> entries;
    for (int i = 0; i < kEntriesPerFolder; ++i)
        entries << inbox.at(i % inbox.size());
    for (int i = 0; i < kFoldersAhead; ++i)
        builder.addViewFolder(QStringLiteral("Folder %1").arg(i), true, entries);
    builder.addViewFolder(QStringLiteral("($Inbox)"), true, inbox);
    builder.finish();
}

// Lists the folders of the database through the Notes source and then the
// documents of its Inbox, the last of them; false when that fails.
bool findInboxBehindFolders(const QString &path)
{
    if (!QFileInfo::exists(path))
        writeFolderDatabase(path);
    CNotesSource source;
    if (!source.InitNotes())
        return false;
    QElapsedTimer timer;
    timer.start();
    QStringList folders;
    if (!source.OpenNsfAndListFolders(path, QString(), folders, 1, 0))
        return false;
    const double listSeconds = timer.nsecsElapsed() / 1e9;
    timer.restart();
    CountingList list;
    source.ListFolderItems(list, QStringLiteral("($Inbox)\\"));
    const double findSeconds = timer.nsecsElapsed() / 1e9;
    source.CloseNotes();
    std::printf("list %lld folders: %.3f s; list the Inbox behind %d folders of %d entries (%d rows): %.4f s\n",
                static_cast<long long>(folders.size()), listSeconds, kFoldersAhead, kEntriesPerFolder, list.rows,
                findSeconds);
    return list.rows == 10;
}

// The plain text of two HTML mails of 1.2 MB: an ordinary one and one of nothing
// but unclosed "<head>" tags.
void stripHtml()
{
    const QString ordinary = QStringLiteral("<p>Dear <b>Ann</b>, the figures&nbsp;are in the <a href=\"x\">sheet</a>.</p>\n")
                                 .repeated(1200000 / 80);
    const QString unclosed = QStringLiteral("<head>").repeated(1200000 / 6);
    for (const auto &[name, html] : {std::pair{"ordinary", ordinary}, std::pair{"unclosed <head>", unclosed}}) {
        QElapsedTimer timer;
        timer.start();
        const QString text = notesrt::htmlToPlainText(html);
        std::printf("plain text of a %.1f MB HTML mail (%s): %.3f s (%lld characters)\n", html.size() / 1e6, name,
                    timer.nsecsElapsed() / 1e9, static_cast<long long>(text.size()));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption documents(QStringLiteral("documents"), QStringLiteral("Documents to generate."),
                                       QStringLiteral("n"), QStringLiteral("100000"));
    const QCommandLineOption attachmentBytes(QStringLiteral("attachment-bytes"),
                                             QStringLiteral("Mean attachment bytes of every second document."),
                                             QStringLiteral("bytes"), QStringLiteral("40000"));
    const QCommandLineOption file(QStringLiteral("file"), QStringLiteral("Database file."), QStringLiteral("path"));
    parser.addOptions({documents, attachmentBytes, file});
    parser.process(app);
    const int count = parser.value(documents).toInt();
    const qint64 bytes = parser.value(attachmentBytes).toLongLong();
    const QString path = parser.isSet(file) ? parser.value(file)
                                            : QStringLiteral("notes_read_%1_%2.nsf").arg(count).arg(bytes);

    if (!QFileInfo::exists(path)) {
        std::printf("generating %s (%d documents)...\n", qPrintable(path), count);
        QElapsedTimer t;
        t.start();
        nsfgen::MailboxOptions options;
        options.extraDocuments = count;
        options.attachmentBytes = bytes;
        try {
            nsfgen::writeMailbox(path, options);
        } catch (const std::runtime_error &e) {
            std::fprintf(stderr, "notes_read: %s\n", e.what());
            return 1;
        }
        std::printf("generated in %.1f s\n", t.elapsed() / 1000.0);
    }
    std::printf("database: %s, %.2f GB\n", qPrintable(path), QFileInfo(path).size() / 1e9);

    LNNotesSession session;
    if (session.Init(802) != LNNOERROR)
        return 1;
    QElapsedTimer timer;
    timer.start();
    LNDatabase db;
    if (session.GetDatabase(LNString(path.toUtf8()), &db) || db.Open()) {
        std::fprintf(stderr, "notes_read: cannot open %s\n", qPrintable(path));
        return 1;
    }
    LNViewFolderArray folders;
    db.GetViewFolders(&folders, true);
    qint64 entries = 0;
    LNViewFolder all;
    for (LNINT i = 0; i < folders.GetCount(); ++i) {
        LNViewFolder vf = folders[i];
        vf.Open(0);
        entries += vf.GetEntryCount();
        if (vf.GetName() == LNString("($All)"))
            all = vf;
        else
            vf.Close();
    }
    const double listSeconds = timer.nsecsElapsed() / 1e9;
    std::printf("open and list %d folders and views (%lld entries): %.3f s (goal < 1 s)\n", folders.GetCount(),
                static_cast<long long>(entries), listSeconds);

    timer.restart();
    qint64 items = 0, textBytes = 0, attachmentCount = 0;
    const LNINT documentCount = all.GetEntryCount();
    for (LNINT i = 0; i < documentCount; ++i) {
        LNDocument doc;
        if (all[i].GetDocument(&doc) || doc.Open(0))
            continue;
        LNDatetime created;
        doc.GetCreated(&created);
        for (const char *name : kTextItems) {
            LNText text;
            if (doc.HasItem(name) && doc.GetItem(name, &text) == LNNOERROR) {
                LNString joined;
                text.GetText(&joined, ";");
                textBytes += joined.GetByteLength();
                ++items;
            }
        }
        for (const char *name : kDateItems) {
            LNDatetimes dates;
            if (doc.HasItem(name) && doc.GetItem(name, &dates) == LNNOERROR) {
                LNString joined;
                dates.GetText(&joined, ";");
                textBytes += joined.GetByteLength();
                ++items;
            }
        }
        if (doc.GetItemType("Body") == LNITEMTYPE_RICHTEXT) {
            LNRichText body;
            if (doc.GetItem("Body", &body) == LNNOERROR) {
                LNString text;
                body.GetText(&text);
                textBytes += text.GetByteLength();
                ++items;
            }
        }
        LNAttachmentArray attachments;
        if (doc.GetAttachments(&attachments) == LNNOERROR)
            for (LNINT a = 0; a < attachments.GetCount(); ++a) {
                textBytes += attachments[a].GetAttachmentName().GetByteLength();
                attachments[a].GetFileSize();
                ++attachmentCount;
            }
        doc.Close();
    }
    const double readSeconds = timer.nsecsElapsed() / 1e9;
    std::printf("read %d documents (%lld items, %lld attachments listed, %.1f MB of text): %.2f s, %.0f documents/s "
                "(goal >= 20,000)\n",
                documentCount, static_cast<long long>(items), static_cast<long long>(attachmentCount), textBytes / 1e6,
                readSeconds, documentCount / readSeconds);
    std::printf("peak memory: %.1f MiB (goal < 200 MiB)\n", bench::peakMemoryMiB());
    all.Close();
    db.Close();

    try {
        if (!findInboxBehindFolders(QStringLiteral("notes_read_folders.nsf"))) {
            std::fprintf(stderr, "notes_read: the Inbox behind the folders was not listed\n");
            return 1;
        }
    } catch (const std::runtime_error &e) {
        std::fprintf(stderr, "notes_read: %s\n", e.what());
        return 1;
    }
    stripHtml();
    return 0;
}
