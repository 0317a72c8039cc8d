// Benchmark of the Notes layer: opening a large database and listing its folders
// and views, reading every item of every document (against its floor: the same rows
// read by plain SQLite joins, no Notes layer), and the memory this takes; then the
// Notes source finding one folder by name behind 1,000 others, and the plain text of
// a large HTML mail.
//   notes_read [--documents N] [--attachment-bytes B] [--file PATH] [--rounds R]
// The databases are generated first when their files do not exist (by default one
// of 100,000 documents with attachments, about 2 GB, and one of 1,000 folders, in
// the current folder).

#include "common/bench_figures.h"
#include "common/bench_options.h"
#include "common/bench_usage.h"
#include "notes/notes_source.h"
#include "notes/wizard_controls.h"
#include "platform/notes/database_builder.h"
#include "platform/notes/lncpp.h"
#include "platform/notes/mime_body.h"
#include "platform/notes/nsfgen/sample_mailbox.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

const char *const kTextItems[] = {"Form", "Subject", "From", "Principal", "SendTo", "CopyTo", "INetFrom", "InetSendTo",
                                  "InetCopyTo", "$MessageID", "Importance", "Categories", "Location", "Members"};
const char *const kDateItems[] = {"PostedDate", "DeliveredDate", "STARTDATETIME", "EndDateTime", "DueDate", "DiaryDate"};

struct ReadTotals {
    qint64 items = 0, textBytes = 0, attachments = 0;
};

// Reads every document of the view as the Notes source does: its creation date, its
// text and date items as text, its rich-text body as plain text and its attachment
// names and sizes.
ReadTotals readDocuments(const LNViewFolder &view)
{
    ReadTotals totals;
    const LNINT documentCount = view.GetEntryCount();
    for (LNINT i = 0; i < documentCount; ++i) {
        LNDocument doc;
        if (view[i].GetDocument(&doc) || doc.Open(0))
            continue;
        LNDatetime created;
        doc.GetCreated(&created);
        for (const char *name : kTextItems) {
            LNText text;
            if (doc.HasItem(name) && doc.GetItem(name, &text) == LNNOERROR) {
                LNString joined;
                text.GetText(&joined, ";");
                totals.textBytes += joined.GetByteLength();
                ++totals.items;
            }
        }
        for (const char *name : kDateItems) {
            LNDatetimes dates;
            if (doc.HasItem(name) && doc.GetItem(name, &dates) == LNNOERROR) {
                LNString joined;
                dates.GetText(&joined, ";");
                totals.textBytes += joined.GetByteLength();
                ++totals.items;
            }
        }
        if (doc.GetItemType("Body") == LNITEMTYPE_RICHTEXT) {
            LNRichText body;
            if (doc.GetItem("Body", &body) == LNNOERROR) {
                LNString text;
                body.GetText(&text);
                totals.textBytes += text.GetByteLength();
                ++totals.items;
            }
        }
        LNAttachmentArray attachments;
        if (doc.GetAttachments(&attachments) == LNNOERROR)
            for (LNINT a = 0; a < attachments.GetCount(); ++a) {
                totals.textBytes += attachments[a].GetAttachmentName().GetByteLength();
                attachments[a].GetFileSize();
                ++totals.attachments;
            }
        doc.Close();
    }
    return totals;
}

// The floor of that read: the same rows of the same tables (each document's
// header, items and attachment names and sizes) read by plain SQLite joins, one per
// table, every value fetched in its stored type and nothing decoded or copied. The
// joins walk the view's entries by their key and each document's rows by their
// index, the layer's own order, so they need no sort.
const char *const kJoins[] = {
    "SELECT n.unid, n.class, n.created, n.modified, n.size, n.has_mime FROM view_folders v"
    " JOIN entries e ON e.view_id = v.note_id JOIN notes n ON n.note_id = e.note_id WHERE v.name = ?1",
    "SELECT i.name, i.type, i.value FROM view_folders v JOIN entries e ON e.view_id = v.note_id"
    " JOIN items i ON i.note_id = e.note_id WHERE v.name = ?1",
    "SELECT a.attachment_id, a.name, a.size FROM view_folders v JOIN entries e ON e.view_id = v.note_id"
    " JOIN attachments a ON a.note_id = e.note_id WHERE v.name = ?1",
};
// A lower bound still: the three tables scanned whole in storage order, no index
// used (the view of every document holds all their rows).
const char *const kScans[] = {
    "SELECT unid, class, created, modified, size, has_mime FROM notes",
    "SELECT name, type, value FROM items",
    "SELECT attachment_id, name, size FROM attachments",
};

// Runs the queries on the file, the view's name bound where they take it; the
// bytes read, or -1 when the file cannot be read.
qint64 readRows(const QString &path, const char *const (&queries)[3], const QByteArray &viewName)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    qint64 bytes = 0;
    for (const char *sql : queries) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            bytes = -1;
            break;
        }
        if (sqlite3_bind_parameter_count(stmt) > 0)
            sqlite3_bind_blob(stmt, 1, viewName.constData(), int(viewName.size()), SQLITE_STATIC);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                if (sqlite3_column_type(stmt, c) == SQLITE_INTEGER) {
                    bytes += sqlite3_column_int64(stmt, c) % 2;
                    continue;
                }
                const auto *data = static_cast<const unsigned char *>(sqlite3_column_blob(stmt, c));
                const int size = sqlite3_column_bytes(stmt, c);
                bytes += size + (size > 0 ? data[size - 1] : 0) % 2;
            }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return bytes;
}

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

constexpr char kUsage[] =
    "usage: notes_read [--documents N] [--attachment-bytes B] [--file PATH] [--rounds R]\n"
    "Opens a large database, lists its folders and views and reads every item of every\n"
    "document (against plain SQLite), finds a folder behind 1,000 others and takes the\n"
    "plain text of large HTML mails; prints times and memory.\n"
    "  --documents N         documents generated when PATH does not exist (100000)\n"
    "  --attachment-bytes B  mean attachment bytes of every second document (40000)\n"
    "  --file PATH           the database (notes_read_N_B.nsf)\n"
    "  --rounds R            rounds of reading every document, medians printed (5)\n";

int main(int argc, char **argv)
{
    bench::answerHelp(argc, argv, kUsage);
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption documents(QStringLiteral("documents"), QStringLiteral("Documents to generate."),
                                       QStringLiteral("n"), QStringLiteral("100000"));
    const QCommandLineOption attachmentBytes(QStringLiteral("attachment-bytes"),
                                             QStringLiteral("Mean attachment bytes of every second document."),
                                             QStringLiteral("bytes"), QStringLiteral("40000"));
    const QCommandLineOption file(QStringLiteral("file"), QStringLiteral("Database file."), QStringLiteral("path"));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"),
                                          QStringLiteral("Rounds of reading every document (medians are printed)."),
                                          QStringLiteral("n"), QStringLiteral("5"));
    parser.addOptions({documents, attachmentBytes, file, roundsOption});
    bench::parseOptions(parser, app.arguments(), kUsage);
    // Generated documents come on top of the sample mails, and a mean of 0
    // attachment bytes gives none: both may be 0.
    const int count = bench::countOption(kUsage, "--documents", parser.value(documents).toStdString(), 0);
    const qint64 bytes = bench::countOption(kUsage, "--attachment-bytes", parser.value(attachmentBytes).toStdString(), 0);
    const int rounds = bench::countOption(kUsage, "--rounds", parser.value(roundsOption).toStdString());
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

    // Rounds of the plain reads and the Notes layer in turn, so that all see the same
    // state of the machine; medians.
    const LNINT documentCount = all.GetEntryCount();
    std::vector<double> readTimes, joinTimes, scanTimes;
    ReadTotals totals;
    qint64 joinBytes = 0, scanBytes = 0;
    for (int round = 0; round < rounds; ++round) {
        timer.restart();
        joinBytes = readRows(path, kJoins, QByteArrayLiteral("($All)"));
        joinTimes.push_back(timer.nsecsElapsed() / 1e9);
        timer.restart();
        scanBytes = readRows(path, kScans, QByteArray());
        scanTimes.push_back(timer.nsecsElapsed() / 1e9);
        timer.restart();
        totals = readDocuments(all);
        readTimes.push_back(timer.nsecsElapsed() / 1e9);
    }
    if (joinBytes < 0 || scanBytes < 0) {
        std::fprintf(stderr, "notes_read: the plain SQLite reads of %s failed\n", qPrintable(path));
        return 1;
    }
    const double readSeconds = bench::median(readTimes), joinSeconds = bench::median(joinTimes),
                 scanSeconds = bench::median(scanTimes);
    std::printf("read %d documents (%lld items, %lld attachments listed, %.1f MB of text): %.3f s, %.0f documents/s "
                "(goal >= 20,000; median of %d)\n",
                documentCount, static_cast<long long>(totals.items), static_cast<long long>(totals.attachments),
                totals.textBytes / 1e6, readSeconds, documentCount / readSeconds, rounds);
    std::printf("the same rows by plain SQLite joins (%.1f MB): %.3f s; the Notes layer takes %.1f times as long "
                "(goal <= 2)\n",
                joinBytes / 1e6, joinSeconds, readSeconds / joinSeconds);
    std::printf("the same tables scanned whole (%.1f MB): %.3f s; the Notes layer takes %.1f times as long\n",
                scanBytes / 1e6, scanSeconds, readSeconds / scanSeconds);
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
