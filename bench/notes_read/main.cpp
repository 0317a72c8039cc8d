// Benchmark of the Notes layer: opening a large database and listing its folders
// and views, reading every item of every document, and the memory this takes.
//   notes_read [--documents N] [--attachment-bytes B] [--file PATH]
// The database is generated first when the file does not exist (by default one of
// 100,000 documents with attachments, about 2 GB, in the current folder).

#include "platform/notes/lncpp.h"
#include "platform/notes/nsfgen/sample_mailbox.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <stdexcept>

namespace {

// Peak resident memory of this process, in MiB.
double peakMemoryMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

const char *const kTextItems[] = {"Form", "Subject", "From", "Principal", "SendTo", "CopyTo", "INetFrom", "InetSendTo",
                                  "InetCopyTo", "$MessageID", "Importance", "Categories", "Location", "Members"};
const char *const kDateItems[] = {"PostedDate", "DeliveredDate", "STARTDATETIME", "EndDateTime", "DueDate", "DiaryDate"};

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
    std::printf("peak memory: %.1f MiB (goal < 200 MiB)\n", peakMemoryMiB());
    all.Close();
    db.Close();
    return 0;
}
