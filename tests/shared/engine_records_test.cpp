/*
 * Checks the byte layout of the engine's fixed-size records and their text slots, and two naming
 * helpers. Records come from emptyRecord, get filled through slot methods or assignText, become
 * bytes through recordBytes and are read back by recordFromBytes. The tests read offsets directly
 * with two little-endian helpers. Further cases cover slot limits, reasons shortened with an
 * ellipsis, reading past stray bytes, sourceNameOf, the item keywords, and access to records at
 * odd addresses.
 */
#include "shared/engine_records.h"
#include "shared/item_kinds.h"
#include "shared/source_name.h"

#include <gtest/gtest.h>

using namespace shared;

namespace {

// Reads a UTF-16LE text at a byte offset, up to its terminator.
QString textAt(const QByteArray &bytes, int offset)
{
    QString text;
    // The loop ends at a zero unit or at the last whole unit, so a slot without terminator still
    // ends; an odd trailing byte is ignored.
    for (int i = offset; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = char16_t(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8));
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

quint32 u32At(const QByteArray &bytes, int offset)
{
    quint32 v = 0;
    // Takes the highest byte first: bytes 89 67 45 23 at the offset give 0x23456789.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | quint8(bytes[offset + i]);
    return v;
}

} // namespace

TEST(EngineRecords, OpenTargetRecordLaysOutEveryFieldAtItsOffset)
{
    auto r = emptyRecord<OpenTargetRecord>();
    QString error;
    ASSERT_TRUE(assignText(r.pstFolder, QStringLiteral("/home/ann/PST/"), "PST folder", &error));
    ASSERT_TRUE(assignText(r.pstFileName, QStringLiteral("Grüße.pst"), "PST file name", &error));
    r.pstSplitSize = 0x0000000123456789LL;
    ASSERT_TRUE(assignText(r.userName, QStringLiteral("CORP\\ann"), "user name", &error));
    ASSERT_TRUE(assignText(r.serverName, QStringLiteral("exch01"), "server name", &error));
    ASSERT_TRUE(assignText(r.targetMailbox, QStringLiteral("ann@corp.example"), "mailbox", &error));
    ASSERT_TRUE(assignText(r.existingProfile, QStringLiteral("Outlook"), "profile", &error));
    ASSERT_TRUE(assignText(r.sourceName, QStringLiteral("mail"), "source name", &error));
    r.exchange2013 = 1;
    r.manualProfile = 1;

    const QByteArray bytes = recordBytes(r);
    // The offsets below add up with no padding between fields: slots of 520 and 1000 bytes, an
    // 8-byte size, flag bytes from 7048, and the source name from 7056.
    ASSERT_EQ(bytes.size(), 7576);
    EXPECT_EQ(textAt(bytes, 0), QStringLiteral("/home/ann/PST/"));
    EXPECT_EQ(textAt(bytes, 520), QStringLiteral("Grüße.pst"));
    EXPECT_EQ(quint8(bytes[520 + 2]), 0x72);     // 'r', low byte first
    // 0x0000000123456789 is stored as its low half 0x23456789 at 1040 and its high half 0x00000001
    // at 1044.
    EXPECT_EQ(u32At(bytes, 1040), 0x23456789u);  // low half of the split size
    EXPECT_EQ(u32At(bytes, 1044), 0x00000001u);  // high half
    EXPECT_EQ(textAt(bytes, 1048), QStringLiteral("CORP\\ann"));
    // The slot at 2048 was never assigned and reads as empty text.
    EXPECT_EQ(textAt(bytes, 2048), QString());
    EXPECT_EQ(textAt(bytes, 3048), QStringLiteral("exch01"));
    EXPECT_EQ(textAt(bytes, 4048), QString());
    EXPECT_EQ(textAt(bytes, 5048), QStringLiteral("ann@corp.example"));
    EXPECT_EQ(textAt(bytes, 6048), QStringLiteral("Outlook"));
    // The byte at 7048 stays 0 while the two flags set above follow at 7049 and 7050.
    EXPECT_EQ(quint8(bytes[7048]), 0);
    EXPECT_EQ(quint8(bytes[7049]), 1);
    EXPECT_EQ(quint8(bytes[7050]), 1);
    // The four bytes after the flags are zero; the source name starts at 7056.
    for (int i = 7051; i <= 7054; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(textAt(bytes, 7056), QStringLiteral("mail"));

    // The round trip keeps non-ASCII text and the full 64-bit size.
    const auto back = recordFromBytes<OpenTargetRecord>(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pstFileName.text(), QStringLiteral("Grüße.pst"));
    EXPECT_EQ(back->pstSplitSize, 0x0000000123456789LL);
}

TEST(EngineRecords, OtherRecordsLayOutTheirFields)
{
    auto folder = emptyRecord<CreateFolderRecord>();
    ASSERT_TRUE(folder.folderPath.assign(QStringLiteral("Projects\\2019\\")));
    folder.folderKind = FolderKindCalendar;
    QByteArray bytes = recordBytes(folder);
    // A 5000-unit path (10000 bytes) followed by a 4-byte kind; the calendar kind reads as 4.
    ASSERT_EQ(bytes.size(), 10004);
    EXPECT_EQ(textAt(bytes, 0), QStringLiteral("Projects\\2019\\"));
    EXPECT_EQ(u32At(bytes, 10000), 4u);

    auto item = emptyRecord<SaveItemRecord>();
    ASSERT_TRUE(item.workFolder.assign(QStringLiteral("/w/Temp/")));
    ASSERT_TRUE(item.attachmentList.assign(QStringLiteral("/w/Temp/Attchment.txt")));
    item.noDuplicates = 1;
    bytes = recordBytes(item);
    // Three 600-byte slots and one flag byte make 1801.
    ASSERT_EQ(bytes.size(), 1801);
    EXPECT_EQ(textAt(bytes, 0), QStringLiteral("/w/Temp/"));
    EXPECT_EQ(textAt(bytes, 600), QString());
    EXPECT_EQ(textAt(bytes, 1200), QStringLiteral("/w/Temp/Attchment.txt"));
    EXPECT_EQ(quint8(bytes[1800]), 1);

    EXPECT_EQ(recordBytes(emptyRecord<ImagePageRecord>()).size(), 600);
    EXPECT_EQ(recordBytes(emptyRecord<LogPathReply>()).size(), 600);
}

TEST(EngineRecords, SlotsRefuseTextsThatDoNotFitAndKeepTheirContents)
{
    auto r = emptyRecord<OpenTargetRecord>();
    ASSERT_TRUE(r.pstFileName.assign(QStringLiteral("before.pst")));
    // A 260-unit slot holds at most 259 units plus the terminator, so 259 fits and 260 is refused.
    EXPECT_TRUE(r.pstFileName.assign(QString(259, u'x')));     // 259 units + terminator fill 260
    ASSERT_TRUE(r.pstFileName.assign(QStringLiteral("before.pst")));

    QString error;
    EXPECT_FALSE(assignText(r.pstFileName, QString(260, u'x'), "PST file name", &error));
    EXPECT_EQ(error, QStringLiteral("The PST file name of the engine command is too long: 260 characters, at most 259 fit."));
    // A refused assignment leaves the earlier text in place.
    EXPECT_EQ(r.pstFileName.text(), QStringLiteral("before.pst"));

    // A NUL inside the text is refused, since a reader would stop there.
    EXPECT_FALSE(assignText(r.userName, QStringLiteral("a") + QChar(0) + QStringLiteral("b"), "user name", &error));
    EXPECT_TRUE(error.contains(QStringLiteral("NUL")));

    auto folder = emptyRecord<CreateFolderRecord>();
    EXPECT_TRUE(folder.folderPath.assign(QString(4999, u'f')));
    EXPECT_FALSE(folder.folderPath.assign(QString(5000, u'f')));
}

TEST(EngineRecords, ReasonsAreCutToTheirSlotWithoutSplittingACharacter)
{
    auto failed = emptyRecord<JobFailedReply>();
    const QByteArray empty = recordBytes(failed);
    failed.targetRefused = 1;
    failed.reason.assignFitted(QStringLiteral("no rights"));
    const QByteArray bytes = recordBytes(failed);
    ASSERT_EQ(bytes.size(), 2001);
    EXPECT_EQ(textAt(bytes, 0), QStringLiteral("no rights"));
    EXPECT_EQ(quint8(bytes[2000]), 1);
    // An untouched record is all zero bytes: 2000 for the reason and 1 for the flag.
    EXPECT_EQ(empty.count('\0'), 2001);

    // The reason slot holds 999 units plus terminator. A longer text keeps 998 units and adds
    // U+2026. A surrogate pair that the cut would split is dropped whole, leaving 997 units plus
    // U+2026. NULs are removed instead of ending the text.
    const struct {
        const char *name;
        QString text;
        QString expected;
    } cases[] = {
        {"fits", QString(999, u'a'), QString(999, u'a')},
        {"one unit too long", QString(1000, u'a'), QString(998, u'a') + QChar(0x2026)},
        {"a pair at the cut", QString(997, u'a') + QStringLiteral("\U0001F600") + QStringLiteral("tail"),
         QString(997, u'a') + QChar(0x2026)},
        {"NUL dropped", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("ab")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto reason = emptyRecord<ReasonReply>();
        reason.reason.assignFitted(c.text);
        EXPECT_EQ(reason.reason.text(), c.expected);
    }
}

TEST(EngineRecords, ReadersStopAtTheSlotWhateverTheBytes)
{
    // A slot without terminator and garbage after short texts.
    QByteArray bytes(600, '\x41');
    // 600 bytes with no zero unit fill the slot, and the reader stops at its end: 300 units.
    auto page = recordFromBytes<ImagePageRecord>(bytes);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->folderPath.text().size(), 300);

    bytes = recordBytes(emptyRecord<SaveItemRecord>());
    bytes[0] = 'a';
    bytes[2] = 0;
    bytes[3] = 0;
    bytes[4] = 'z';  // after the terminator: no meaning
    auto item = recordFromBytes<SaveItemRecord>(bytes);
    ASSERT_TRUE(item);
    // The zero unit at bytes 2 and 3 ends the text after one unit, so the byte after it is never
    // read.
    EXPECT_EQ(item->workFolder.text(), QStringLiteral("a"));

    // A record is read only from bytes of exactly its size: one short or one extra gives no
    // record.
    EXPECT_FALSE(recordFromBytes<SaveItemRecord>(bytes.left(1800)));
    EXPECT_FALSE(recordFromBytes<SaveItemRecord>(bytes + 'x'));
}

TEST(EngineRecords, SourceNameIsTheFileNameBeforeItsFirstDot)
{
    // As the table shows, a file directly under the root or with no folder part gives an empty
    // name, a name beginning with a dot is kept whole, and a name without a dot is kept as it is.
    const struct { const char16_t *path; const char16_t *name; } cases[] = {
        {u"/home/ann/mail.nsf", u"mail"},
        {u"/home/ann/mail.archive.nsf", u"mail"},
        {u"/home/ann/.hidden.nsf", u".hidden.nsf"},
        {u"mail\\jdoe.nsf", u"jdoe"},
        {u"/mail.nsf", u""},
        {u"mail.nsf", u""},
        {u"", u""},
        {u"/home/ann/noext", u"noext"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sourceNameOf(QString::fromUtf16(c.path)), QString::fromUtf16(c.name)) << QString::fromUtf16(c.path).toStdString();
}

TEST(ItemKinds, KeywordsAreNumberedInTheirOrder)
{
    const struct { ItemRecordType type; const char *keyword; } cases[] = {
        {ItemRecordEmail, "EMAIL"},     {ItemRecordCalendar, "CALENDER"}, {ItemRecordTask, "TASK"},
        {ItemRecordContact, "CONTACT"}, {ItemRecordJournal, "JOURNAL"},   {ItemRecordNotes, "NOTES"},
        {ItemRecordDistList, "DIST_LIST"},
    };
    // Each record type must map to its own keyword, spelled as listed.
    for (const auto &c : cases)
        EXPECT_EQ(itemRecordKeyword(c.type), QLatin1String(c.keyword)) << c.keyword;
}

TEST(EngineRecords, ARecordIsReadWhereverItLiesInMemory)
{
    // A received record may lie at any address, an odd one included; this test
    // is built with the alignment check of the undefined behaviour sanitizer.
    auto job = emptyRecord<OpenTargetRecord>();
    QString error;
    ASSERT_TRUE(assignText(job.pstFolder, QStringLiteral("/home/ann/PST/"), "PST folder", &error));
    ASSERT_TRUE(assignText(job.password, QStringLiteral("Grüße"), "password", &error));
    job.pstSplitSize = 0x0123456789LL;
    auto folder = emptyRecord<CreateFolderRecord>();
    ASSERT_TRUE(assignText(folder.folderPath, QStringLiteral("Inbox\\Old\\"), "folder path", &error));
    folder.folderKind = 3;

    // The buffer is 8-aligned, so offsets 1, 3 and 7 put the record at misaligned addresses; it is
    // sized by CreateFolderRecord, the larger record at 10004 bytes against 7576.
    alignas(8) char buffer[sizeof(CreateFolderRecord) + 8];
    for (const size_t offset : {size_t(1), size_t(3), size_t(7)}) {
        SCOPED_TRACE(offset);
        std::memcpy(buffer + offset, &job, sizeof job);
        auto *atOffset = reinterpret_cast<OpenTargetRecord *>(buffer + offset);
        EXPECT_EQ(atOffset->pstFolder.text(), QStringLiteral("/home/ann/PST/"));
        EXPECT_EQ(atOffset->password.text(), QStringLiteral("Grüße"));
        const std::int64_t splitSize = atOffset->pstSplitSize; // a packed member is read by value
        EXPECT_EQ(splitSize, 0x0123456789LL);
        ASSERT_TRUE(atOffset->userName.assign(QStringLiteral("ann")));
        EXPECT_EQ(atOffset->userName.text(), QStringLiteral("ann"));
        // wipe clears the slot in place, after which the password reads as empty.
        atOffset->password.wipe();
        EXPECT_EQ(atOffset->password.text(), QString());

        // The folder record overwrites the same bytes, so an int32 field is checked at a
        // misaligned address too.
        std::memcpy(buffer + offset, &folder, sizeof folder);
        const auto *folderAtOffset = reinterpret_cast<const CreateFolderRecord *>(buffer + offset);
        EXPECT_EQ(folderAtOffset->folderPath.text(), QStringLiteral("Inbox\\Old\\"));
        const std::int32_t kind = folderAtOffset->folderKind;
        EXPECT_EQ(kind, 3);
    }
}
