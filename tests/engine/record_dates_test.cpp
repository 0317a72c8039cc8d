// The dates of the item record as the engine stores them: one instant for a local
// time that the clocks show twice, whatever the kind, the folder and the dates
// converted before; and a date the store cannot hold left out as a loss that
// names its field.
#include "engine/engine_folders.h"

#include "import_test_support.h"
#include "platform/outlook/dispids.h"
#include "platform/pst/store.h"
#include "scoped_time_zone.h"
#include "test_env.h"

#include <QDateTime>

using namespace enginetest;
using outlook::DispatchRef;
namespace item = outlook::dispid::item;

namespace {

class RecordDates : public ImportTest
{
protected:
    // Command 1126 on the work folder into the given folder.
    void import(const DispatchRef &into)
    {
        QString error;
        ASSERT_TRUE(handler.ImportItem(into, work(), QString(), workFile(QStringLiteral("Attchment.txt")), error))
            << error.toStdString();
    }

    // The record of a mail, a calendar entry or a journal entry dated `date`.
    void writeDated(const char *keyword, const QString &date, const QString &subject)
    {
        const QString itemLines = QByteArray(keyword) == "CALENDER"
            ? QStringLiteral("<ITEM>Start Date : %1</ITEM>\r<ITEM>End Date : %1</ITEM>\r").arg(date)
            : QString();
        writeRecord(fixedLines(QString::fromLatin1(keyword), date, QString(), QString(), subject) << QString(), itemLines);
    }

    // The PST file of the fixture, with every commit on disk.
    pst::Store store()
    {
        handler.m_objIRDOPstStore.invokeMethod(outlook::dispid::store::Flush);
        return pst::Store::open((ferrytest::sandboxFolder() + QStringLiteral("/import-pst/IMPORT.pst")).toStdString(), false);
    }
};

QDateTime storedUtc(const std::optional<pst::PropValue> &value)
{
    if (!value)
        return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(qint64(value->asTime().value / 10000ULL) - 11644473600000LL, Qt::UTC);
}

} // namespace

// 01:30 on 7 November 2021 in New York and 01:45 on 4 April 2021 on Lord Howe
// Island occur twice; a mail, a calendar entry and a journal entry of that time,
// each filed in two folders after items of a summer and a winter date, all get
// the later instant, in standard time.
TEST_F(RecordDates, TheRepeatedHourGivesEveryKindInEveryFolderOneInstant)
{
    const struct {
        const char *zone;
        const char *text;
        QDateTime instant;
    } zones[] = {
        {"America/New_York", "11/07/2021 01:30:00 AM", QDateTime(QDate(2021, 11, 7), QTime(6, 30), Qt::UTC)},
        {"Australia/Lord_Howe", "04/04/2021 01:45:00 AM", QDateTime(QDate(2021, 4, 3), QTime(15, 15), Qt::UTC)},
    };
    DispatchRef all;
    QString error;
    ASSERT_TRUE(handler.CreateFolder(QStringLiteral("All\\"), all, 0, 0, error)) << error.toStdString();
    for (const auto &z : zones) {
        const ferrytest::ScopedTimeZone zone(z.zone);
        for (const DispatchRef &into : {folder, all}) {
            for (const char *keyword : {"EMAIL", "CALENDER", "JOURNAL"}) {
                for (const char *other : {"07/01/2021 01:30:00 AM", "01/15/2021 01:30:00 AM"}) {
                    writeDated(keyword, QString::fromLatin1(other), QStringLiteral("other"));
                    import(into);
                    writeDated(keyword, QString::fromLatin1(z.text), QStringLiteral("%1 %2").arg(QLatin1String(z.zone), QLatin1String(keyword)));
                    import(into);
                }
            }
        }
    }
    const pst::Store pst = store();
    const auto appointment = pst::NamedProperty::byId(pst::psetid::Appointment, 0x820D);
    const auto journalStart = pst::NamedProperty::byId(pst::psetid::Log, 0x8706);
    for (const auto &z : zones) {
        SCOPED_TRACE(z.zone);
        int found = 0;
        for (const char16_t *name : {u"Inbox", u"All"}) {
            const pst::Folder f = *pst.ipmSubtree().findChild(name);
            for (const uint32_t id : f.messageIds()) {
                const pst::StoredMessage m = f.message(id);
                const QString subject = QString::fromStdU16String(m.subject());
                if (!subject.startsWith(QLatin1String(z.zone)))
                    continue;
                SCOPED_TRACE(subject.toStdString());
                ++found;
                EXPECT_EQ(storedUtc(m.get(pst::tag::ClientSubmitTime)), z.instant);
                EXPECT_EQ(storedUtc(m.get(pst::tag::MessageDeliveryTime)), z.instant);
                if (subject.endsWith(u"CALENDER")) {
                    EXPECT_EQ(storedUtc(m.getNamed(appointment)), z.instant);
                }
                if (subject.endsWith(u"JOURNAL")) {
                    EXPECT_EQ(storedUtc(m.getNamed(journalStart)), z.instant);
                }
            }
        }
        EXPECT_EQ(found, 12);
    }
}

// Dates before 1601, down to 1 January of the year 1, are left out with a loss
// that names the field and why; the item is saved with everything else.
TEST_F(RecordDates, ADateTheStoreCannotHoldIsLeftOutAsALossNamingTheField)
{
    const ferrytest::ScopedTimeZone zone("America/New_York");
    const QString why = QStringLiteral("falls before 1601 (UTC), where the times of an Outlook store begin");
    const struct {
        const char *keyword;
        const char *date;
        const char *followUp;
        const char *itemLines;
        QStringList fields; // the start of each loss, in order
    } cases[] = {
        {"EMAIL", "06/01/1500 10:00:00 AM", "", "", {QStringLiteral("Failed : Inside_catch_14 (the dates) with error : The date 1500-06-01 10:00:00 ")}},
        {"EMAIL", "06/01/2021 10:00:00 AM", "2;06/01/1500 10:00:00 AM;", "",
         {QStringLiteral("Failed : the follow-up date cannot be set with error : The date 1500-06-01 10:00:00 ")}},
        {"JOURNAL", "01/01/0001 09:00:00 AM", "", "",
         {QStringLiteral("Failed : Inside_catch_14 (the dates) with error : The date 0001-01-01 09:00:00 "),
          QStringLiteral("Failed : the start date cannot be set with error : The date 0001-01-01 09:00:00 ")}},
        {"TASK", "06/01/2021 10:00:00 AM", "", "<ITEM>Due Date Time : 01/01/0001</ITEM>\r<ITEM>Owner : Ann</ITEM>\r",
         {QStringLiteral("Failed : the item line \"Due Date Time\" cannot be set with error : The date 0001-01-01 00:00:00 ")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + " " + c.date + " " + c.itemLines);
        QStringList lines = fixedLines(QString::fromLatin1(c.keyword), QString::fromLatin1(c.date), QString(), QString(),
                                       QStringLiteral("kept"));
        lines[1] = QString::fromLatin1(c.followUp);
        writeRecord(lines << QString(), QString::fromLatin1(c.itemLines));
        handler.m_objLogManager.ClearItemLosses();
        const int before = savedCount();
        import(folder);
        ASSERT_EQ(savedCount(), before + 1);
        const DispatchRef saved = savedItem(savedCount());
        EXPECT_EQ(saved.getProperty(item::Subject).toString(), QStringLiteral("kept"));
        const QStringList losses = handler.m_objLogManager.ItemLosses();
        ASSERT_EQ(losses.size(), c.fields.size()) << losses.join(u'\n').toStdString();
        for (qsizetype i = 0; i < losses.size(); ++i) {
            EXPECT_TRUE(losses[i].startsWith(c.fields[i])) << losses[i].toStdString();
            EXPECT_TRUE(losses[i].endsWith(why)) << losses[i].toStdString();
        }
    }
    const pst::Store pst = store();
    const pst::Folder inbox = *pst.ipmSubtree().findChild(u"Inbox");
    ASSERT_EQ(inbox.messageIds().size(), 4u);
    const pst::StoredMessage oldMail = inbox.message(inbox.messageIds()[0]);
    EXPECT_FALSE(oldMail.get(pst::tag::ClientSubmitTime).has_value());
    const pst::StoredMessage flagged = inbox.message(inbox.messageIds()[1]);
    EXPECT_EQ(storedUtc(flagged.get(pst::tag::ClientSubmitTime)), QDateTime(QDate(2021, 6, 1), QTime(14, 0), Qt::UTC));
    EXPECT_FALSE(flagged.get(0x00300040).has_value()) << "no follow-up time";
    const pst::StoredMessage task = inbox.message(inbox.messageIds()[3]);
    EXPECT_FALSE(task.getNamed(pst::NamedProperty::byId(pst::psetid::Task, 0x8105)).has_value()) << "no due day";
    EXPECT_EQ(QString::fromStdU16String(task.getNamed(pst::NamedProperty::byId(pst::psetid::Task, 0x811F))->asString()),
              QStringLiteral("Ann"));
}
