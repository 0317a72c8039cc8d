// The engine's reading of the item record, alone and paired with the wizard's
// writing of it.
#include "engine/item_lines.h"
#include "engine/item_record_reader.h"

#include "engine_test_support.h"
#include "export/item_record.h"
#include "export/notes_source_record_values.h"
#include "export/record_contents.h"
#include "shared/item_kinds.h"

#include <gtest/gtest.h>

#include <utility>

using namespace enginetest;

namespace {

// The (key, value) pairs of a body, in order, as the engine splits them.
QList<std::pair<QString, QString>> itemLinesOf(const QString &body)
{
    QList<std::pair<QString, QString>> lines;
    for (const QString &line : GetItemLines(body)) {
        QString key, value;
        SplitItemLine(line, key, value);
        lines.append({key, value});
    }
    return lines;
}

QString record(const QStringList &lines)
{
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QStringList head(const QString &keyword)
{
    QStringList lines{keyword};
    for (int n = 2; n <= 14; ++n)
        lines << QStringLiteral("line%1").arg(n);
    return lines;
}

} // namespace

TEST(ItemRecordReader, TheFixedLinesAndTheBodyOfEachKind)
{
    struct Case {
        const char *name;
        QString text;
        int type;
        QString body;
        QString line15;
    };
    const QString item1 = QStringLiteral("<ITEM>Owner : Ann</ITEM>");
    const QString item2 = QStringLiteral("<ITEM>Catagories : Work</ITEM>");
    const Case cases[] = {
        // A mail ends after line 15, its message id, and has no body.
        {"mail", record(head("EMAIL") << QStringLiteral("<id@x>")), 0, QString(), QStringLiteral("<id@x>")},
        // The first item line is line 15; a record with just that one keeps it.
        {"one item line", record(head("CONTACT") << item1), 3, item1 + u'\r', item1},
        {"two item lines", record(head("TASK") << item1 << item2), 2, item1 + u'\r' + item2 + u'\r', item1},
        // For the body the keyword is trimmed and compared without regard to case
        // (the kind itself is found case-sensitively)...
        {"keyword case", record(head(" contact ") << item1), -1, item1 + u'\r', item1},
        // ...but "Contacts" is no such keyword: line 15 is not part of the body.
        {"keyword Contacts", record(head("Contacts") << item1 << item2), -1, item2 + u'\r', item1},
        {"notes", record(head("NOTES") << item1 << item2), 5, item2 + u'\r', item1},
        {"unknown", record(head("LETTER")), -1, QString(), QString()},
        // A bare line feed inside a value stays in it; an empty line adds a CR.
        {"line feed in a value", record(head("CONTACT") << QStringLiteral("<ITEM>File As 1 : Lee\nAnn\nB</ITEM>") << QString()), 3,
         QStringLiteral("<ITEM>File As 1 : Lee\nAnn\nB</ITEM>\r\r"), QStringLiteral("<ITEM>File As 1 : LeeAnnB</ITEM>")},
        // Shorter than its head: the lines read, nothing more.
        {"short", QStringLiteral("TASK\r\n\r\n2\r\n"), 2, QString(), QString()},
        // A last line without its line end is a line all the same.
        {"no last line end", record(head("TASK")) + item1, 2, item1 + u'\r', item1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ItemRecordFields f = ParseItemRecord(c.text);
        EXPECT_EQ(f.m_nItemType, c.type);
        EXPECT_EQ(f.m_strBody, c.body);
        EXPECT_EQ(f.m_strLine15, c.line15);
    }
}

TEST(ItemRecordReader, EachKeywordTheWizardWritesNamesItsKind)
{
    for (int type = shared::ItemRecordEmail; type <= shared::ItemRecordDistList; ++type) {
        const QString keyword = shared::itemRecordKeyword(shared::ItemRecordType(type));
        EXPECT_EQ(GetItemType(keyword), type) << keyword.toStdString();
    }
    EXPECT_EQ(GetItemType(QStringLiteral("email")), -1);
    EXPECT_EQ(GetItemType(QString()), -1);
}

TEST(ItemRecordReader, LabelsGoOnlyFromTheStartOfTheirLineAndReadMarkAndImportanceFollowTheRecord)
{
    QStringList lines = head("EMAIL");
    lines[2] = QStringLiteral(" 2 ");
    lines[4] = QStringLiteral("false");
    lines[5] = QStringLiteral("From : Ann");
    lines[6] = QStringLiteral("a@x.org;To : b@x.org;");
    lines[9] = QStringLiteral("Subject : Re: Subject : agenda");
    const ItemRecordFields f = ParseItemRecord(record(lines));
    EXPECT_EQ(f.m_nImportance, 2);
    EXPECT_EQ(f.m_bRead, 1);
    EXPECT_EQ(f.m_strFrom, QStringLiteral("Ann"));
    EXPECT_EQ(f.m_strTo, QStringLiteral("a@x.org;To : b@x.org;"));
    EXPECT_EQ(f.m_strSubject, QStringLiteral("Re: Subject : agenda"));

    const std::pair<QString, int> importances[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"5", 1}, {"", 1}, {"high", 1}};
    for (const auto &[text, importance] : importances)
        EXPECT_EQ(GetImportance(text), importance) << text.toStdString();
    lines[4] = QStringLiteral("FALSE");
    EXPECT_EQ(ParseItemRecord(record(lines)).m_bRead, 0);
}

TEST(ItemRecordReader, AMissingRecordNamesNoKind)
{
    const QString folder = freshFolder(QStringLiteral("no-record")) + u'/';
    ItemRecordFields fields;
    fields.m_strSubject = QStringLiteral("left over");
    QString error;
    EXPECT_FALSE(ReadItemRecord(folder, fields, &error));
    EXPECT_EQ(fields.m_nItemType, -1);
    EXPECT_TRUE(fields.m_strSubject.isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

// The wizard's records, read by the engine: every fixed line where the engine
// looks for it, every item line with its key and its whole value.
TEST(ItemRecordPair, TheEngineReadsWhatTheWizardWrites)
{
    CommonRecordValues common;
    common.markUnread = 1;
    common.sender = QStringLiteral("Ann Lee");
    common.recipients = QStringLiteral("bob@x.org;carl@x.org;");
    common.subject = QStringLiteral("Plan <ITEM>x</ITEM> : \r\nnext");
    common.toNames = QStringLiteral("Bob;Carl;");
    common.fromName = QStringLiteral("Ann Lee;");

    MailRecordValues mail;
    mail.common = common;
    mail.followUpStatus = QStringLiteral("2");
    mail.followUpDate = QStringLiteral("05/01/2024");
    mail.followUpTime = QStringLiteral("10:00:00 AM");
    mail.followUpText = QStringLiteral("Call back");
    mail.mailDate = QStringLiteral("04/30/2024 09:15:00 AM");
    mail.cc = QStringLiteral("dora@x.org;");
    mail.messageId = QStringLiteral("<m1@x.org>");
    const RecordContent mailContent = MailRecordContent(mail);
    const ItemRecordFields m = ParseItemRecord(ItemRecordText(mailContent.fixedLines, mailContent.itemLines));
    EXPECT_EQ(m.m_nItemType, 0);
    EXPECT_EQ(m.m_strFollowUp, QStringLiteral("2;05/01/2024 10:00:00 AM;Call back"));
    EXPECT_EQ(m.m_strDate, mail.mailDate);
    EXPECT_EQ(m.m_bRead, 1);
    EXPECT_EQ(m.m_strFrom, common.sender);
    EXPECT_EQ(m.m_strTo, common.recipients);
    EXPECT_EQ(m.m_strCc, mail.cc);
    EXPECT_EQ(m.m_strSubject, QStringLiteral("Plan <ITEM>x</ITEM> :   next"));
    EXPECT_EQ(m.m_strToNames, common.toNames);
    EXPECT_EQ(m.m_strFromName, common.fromName);
    EXPECT_EQ(m.m_strLine15, mail.messageId);
    EXPECT_TRUE(m.m_strBody.isEmpty());

    // Every kind with item lines: the engine finds the wizard's keys and values in order.
    CalendarRecordValues calendar;
    calendar.common = common;
    calendar.start = QStringLiteral("05/01/2024 10:00:00 AM");
    calendar.location = QStringLiteral("Room : 4 </ITEM> <ITEM>");
    calendar.recurrence = QStringLiteral("W,1,3;10:00:00 AM;1;5;05/01/2024;05/29/2024;W;");
    ContactRecordValues contact;
    contact.common = common;
    contact.date = QStringLiteral("05/01/2024");
    contact.fields.m_strFirstName = QStringLiteral("Ann");
    contact.fields.m_strLastName = QStringLiteral("Lee");
    DistListRecordValues list;
    list.common = common;
    list.listName = QStringLiteral("Team");
    list.members = QStringLiteral("a@x.org;CN=Bob Smith/O=Acme;");
    const RecordContent contents[] = {
        CalendarRecordContent(calendar),
        TaskRecordContent({common, QStringLiteral("05/01/2024"), QStringLiteral("Ann"), QStringLiteral("Work"), QString(),
                           QStringLiteral("05/30/2024")}),
        JournalRecordContent({common, QStringLiteral("05/01/2024"), QStringLiteral("05/01/2024"), QStringLiteral("Diary")}),
        ContactRecordContent(contact),
        DistListRecordContent(list, [](const QString &name) { return name.section(u'/', 0, 0).remove(QStringLiteral("CN=")); }),
    };
    for (const RecordContent &content : contents) {
        SCOPED_TRACE(content.fixedLines.first().toStdString());
        const ItemRecordFields f = ParseItemRecord(ItemRecordText(content.fixedLines, content.itemLines));
        EXPECT_EQ(f.m_nItemType, GetItemType(content.fixedLines.first()));
        EXPECT_EQ(f.m_strDate, content.fixedLines.at(3));
        EXPECT_EQ(f.m_strSubject, content.fixedLines.at(9).isEmpty() ? QString() : m.m_strSubject);
        EXPECT_EQ(f.m_strFromName, common.fromName);
        QList<std::pair<QString, QString>> written;
        for (const QString &line : content.itemLines.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const QString inner = line.mid(6, line.size() - 13);
            written.append({inner.section(QStringLiteral(" : "), 0, 0), inner.section(QStringLiteral(" : "), 1)});
        }
        EXPECT_FALSE(written.isEmpty());
        EXPECT_EQ(itemLinesOf(f.m_strBody), written);
    }
}
