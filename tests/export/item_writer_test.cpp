#include "export/item_writer.h"
#include "export/item_record.h"
#include "export_test_util.h"
#include "shared/work_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using exporttest::ReadBytes;
using exporttest::Utf16Le;

namespace {

struct Recorder {
    QStringList commands;
    QByteArray listSeen, recordSeen, headerSeen;
    QStringList filesSeen;
    SaveItemAnswer answer{true, {}};
};

ItemWriteContext Context(const QString &w, Recorder &r, QStringList attachments = {})
{
    ItemWriteContext c;
    c.workFolder = w;
    c.inDateRanges = [](const QString &date) { return date != u"out"; };
    c.detachAttachments = [attachments](const QString &folder) {
        QString list;
        for (const QString &name : attachments) {
            QFile f(folder + name);
            if (f.open(QIODevice::WriteOnly))
                f.write("data");
            list += name + u'\t' + name + QStringLiteral("\r\n");
        }
        return list;
    };
    c.sendSaveItem = [&r, w](const QString &a, const QString &b, const QString &c3) {
        r.commands << a + u'|' + b + u'|' + c3;
        r.listSeen = ReadBytes(w + shared::kAttachmentListFile.toString());
        r.recordSeen = ReadBytes(w + shared::kItemRecordFile.toString());
        r.headerSeen = ReadBytes(w + shared::kHeaderFile.toString());
        r.filesSeen = QDir(w).entryList(QDir::Files, QDir::Name);
        return r.answer;
    };
    return c;
}

RecordContent Task(const QString &filter, const QString &itemLines)
{
    RecordContent content;
    content.fixedLines = {QStringLiteral("TASK"), QString(), QString(), QStringLiteral("01/02/2020")};
    content.itemLines = itemLines;
    content.filterDate = filter;
    content.writesHeader = true;
    content.headerDate = QStringLiteral("01/02/2020");
    content.headerFrom = QStringLiteral("Zoë Ωmega");
    content.headerTo = QStringLiteral("Bob");
    return content;
}

} // namespace

TEST(ItemWriter, WritesListRecordAndHeaderSendsAndCleansUp)
{
    QTemporaryDir dir;
    const QString w = dir.path() + u'/';
    Recorder r;
    const ItemWriteResult result =
        WriteItem(Task(QStringLiteral("in"), MakeItemLine({}, QStringLiteral("Ann"), QStringLiteral("Owner"))),
                  Context(w, r, {QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    EXPECT_EQ(result.status, ItemWriteStatus::Saved);
    ASSERT_EQ(r.commands, QStringList{w + QStringLiteral("|") + w + QStringLiteral("Attchment.txt|")});
    EXPECT_EQ(r.listSeen, Utf16Le(QStringLiteral("a.txt\ta.txt\r\nb.txt\tb.txt\r\n")));
    EXPECT_EQ(r.recordSeen, Utf16Le(QStringLiteral("TASK\r\n\r\n\r\n01/02/2020\r\n<ITEM>Owner : Ann</ITEM>\r\n")));
    // The header is 8-bit with CR LF line ends; a character above U+00FF is "?" and the rest follows.
    EXPECT_EQ(r.headerSeen, QByteArray("Date: 01/02/2020\r\nDelivery-date:01/02/2020\r\nFrom: Zo\xEB ?mega\r\nTo: Bob"));
    EXPECT_EQ(r.filesSeen, (QStringList { "11comtextjj.txt", "Attchment.txt", "a.txt", "aasesedd.eml", "b.txt" }));
    // Every file the item put there is gone after the command, and nothing else.
    EXPECT_TRUE(QDir(w).entryList(QDir::Files).isEmpty());
}

TEST(ItemWriter, RemovesTheFilesOfTheItemOnlyAndAHeaderTheEngineWrote)
{
    QTemporaryDir dir;
    const QString w = dir.path() + u'/';
    Recorder r;
    // Files of no item of this writer: a body file of the conversion, say.
    for (const char *name : { "TextFile1.txt", "keep.bin" }) {
        QFile file(w + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // For a record with item lines and without a header of the wizard's, the
    // engine writes one; it goes with the item too.
    RecordContent task = Task(QString(), MakeItemLine({}, QStringLiteral("Ann"), QStringLiteral("Owner")));
    task.writesHeader = false;
    ItemWriteContext context = Context(w, r);
    context.sendSaveItem = [w](const QString &, const QString &, const QString &) {
        QFile header(w + shared::kHeaderFile.toString());
        return SaveItemAnswer { header.open(QIODevice::WriteOnly) && header.write("Date: x") == 7, {} };
    };
    EXPECT_EQ(WriteItem(task, context).status, ItemWriteStatus::Saved);
    EXPECT_EQ(QDir(w).entryList(QDir::Files, QDir::Name), (QStringList { "TextFile1.txt", "keep.bin" }));

    // A mail has no item lines: no header is written, none is removed.
    RecordContent mail = Task(QString(), QString());
    mail.fixedLines[0] = QStringLiteral("EMAIL");
    QFile header(w + shared::kHeaderFile.toString());
    ASSERT_TRUE(header.open(QIODevice::WriteOnly));
    header.close();
    EXPECT_EQ(WriteItem(mail, Context(w, r)).status, ItemWriteStatus::Saved);
    EXPECT_EQ(r.headerSeen, QByteArray());
    EXPECT_EQ(QDir(w).entryList(QDir::Files, QDir::Name),
              (QStringList { "TextFile1.txt", "aasesedd.eml", "keep.bin" }));
}

TEST(ItemWriter, OutcomesOfFilterEngineAnswerAndUnwritableFiles)
{
    QTemporaryDir dir;
    const QString w = dir.path() + u'/';
    Recorder r;

    // Outside the ranges: nothing written, nothing sent.
    EXPECT_EQ(WriteItem(Task(QStringLiteral("out"), {}), Context(w, r, {QStringLiteral("x.bin")})).status,
              ItemWriteStatus::Skipped);
    EXPECT_TRUE(r.commands.isEmpty());
    EXPECT_TRUE(QDir(w).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    // No item lines: no header, list path still passed; the engine's "no" is NotSaved.
    r.answer = {false, {}};
    const ItemWriteResult notSaved = WriteItem(Task(QString(), {}), Context(w, r));
    EXPECT_EQ(notSaved.status, ItemWriteStatus::NotSaved);
    EXPECT_EQ(notSaved.error, QStringLiteral("The engine did not save the item."));
    EXPECT_EQ(r.commands.size(), 1);
    EXPECT_EQ(r.headerSeen, QByteArray("<missing>"));
    EXPECT_EQ(r.listSeen, QByteArray("<missing>"));

    // The engine's reasons: why it did not save the item, or what a saved item lost.
    r.answer = {false, {QStringLiteral("no target folder is open")}};
    EXPECT_EQ(WriteItem(Task(QString(), {}), Context(w, r)).error,
              QStringLiteral("The engine did not save the item: no target folder is open"));
    r.answer = {true, {QStringLiteral("Refused : a"), QStringLiteral("Failed : b")}};
    const ItemWriteResult lossy = WriteItem(Task(QString(), {}), Context(w, r));
    EXPECT_EQ(lossy.status, ItemWriteStatus::Saved);
    EXPECT_EQ(lossy.losses, (QStringList{QStringLiteral("Refused : a"), QStringLiteral("Failed : b")}));
    EXPECT_EQ(r.commands.size(), 3);

    // The record cannot be written (a folder stands in its place): Failed, nothing sent, files removed.
    QFile::remove(w + QStringLiteral("11comtextjj.txt"));
    ASSERT_TRUE(QDir().mkpath(w + QStringLiteral("11comtextjj.txt")));
    const ItemWriteResult failed = WriteItem(Task(QString(), {}), Context(w, r, {QStringLiteral("x.bin")}));
    EXPECT_EQ(failed.status, ItemWriteStatus::Failed);
    EXPECT_FALSE(failed.error.isEmpty());
    EXPECT_EQ(r.commands.size(), 3);
    EXPECT_FALSE(QFile::exists(w + QStringLiteral("x.bin")));
    EXPECT_FALSE(QFile::exists(w + QStringLiteral("Attchment.txt")));
}
