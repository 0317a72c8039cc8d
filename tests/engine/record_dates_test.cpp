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

// Dates before 1601, down to 1 January of the year 1, and date texts that are no
// date are left out with a loss; the item is saved with everything else. A date
// is one loss however many fields were to take it: the loss names each field in
// words beside its marker or key, the date as the record gives it and, where it
// says UTC, the time in UTC.
TEST_F(RecordDates, ADateTheItemDoesNotTakeIsOneLossNamingItsFields)
{
    // Five hours behind UTC all year, in every century.
    const ferrytest::ScopedTimeZone zone("Etc/GMT+5");
    const QString early = QStringLiteral("Failed : %1 cannot be set to \"%2\" with error : The date %3 (UTC) falls before "
                                         "1601, where the times of an Outlook store begin");
    const QString noDate = QStringLiteral("Failed : %1 cannot be set to \"%2\" with error : The text is no date of the "
                                          "form MM/DD/YYYY hh:mm:ss AM");
    const QString sentAndReceived = QStringLiteral("the sent and received time (Inside_catch_14)");
    const struct {
        const char *keyword;
        const char *date;
        const char *followUp;
        const char *itemLines;
        QStringList losses;
    } cases[] = {
        {"EMAIL", "06/01/1500 10:00:00 AM", "", "",
         {early.arg(sentAndReceived, QStringLiteral("06/01/1500 10:00:00 AM"), QStringLiteral("1500-06-01 15:00:00"))}},
        {"EMAIL", "06/01/2021 10:00:00 AM", "2;06/01/1500 10:00:00 AM;", "",
         {early.arg(QStringLiteral("the follow-up date"), QStringLiteral("06/01/1500 10:00:00 AM"),
                    QStringLiteral("1500-06-01 15:00:00"))}},
        // The follow-up date and time of a date item that holds a time too.
        {"EMAIL", "06/01/2021 10:00:00 AM", "2;06/01/2021 10:00:00 AM 11:00:00 AM;", "",
         {noDate.arg(QStringLiteral("the follow-up date"), QStringLiteral("06/01/2021 10:00:00 AM 11:00:00 AM"))}},
        {"JOURNAL", "01/01/0001 09:00:00 AM", "", "",
         {early.arg(sentAndReceived + QStringLiteral(" and the start"), QStringLiteral("01/01/0001 09:00:00 AM"),
                    QStringLiteral("0001-01-01 14:00:00"))}},
        {"CALENDER", "06/01/1500 10:00:00 AM", "", "<ITEM>Start Date : 06/01/1500 10:00:00 AM</ITEM>\r"
                                                   "<ITEM>End Date : 06/01/1500 11:00:00 AM</ITEM>\r",
         {early.arg(sentAndReceived + QStringLiteral(" and the start (the item line \"Start Date\")"),
                    QStringLiteral("06/01/1500 10:00:00 AM"), QStringLiteral("1500-06-01 15:00:00")),
          early.arg(QStringLiteral("the end (the item line \"End Date\")"), QStringLiteral("06/01/1500 11:00:00 AM"),
                    QStringLiteral("1500-06-01 16:00:00"))}},
        {"TASK", "06/01/2021 10:00:00 AM", "", "<ITEM>Due Date Time : 01/01/0001</ITEM>\r<ITEM>Owner : Ann</ITEM>\r",
         {early.arg(QStringLiteral("the due date (the item line \"Due Date Time\")"), QStringLiteral("01/01/0001"),
                    QStringLiteral("0001-01-01 00:00:00"))}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + " " + c.date + " " + c.followUp + " " + c.itemLines);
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
        EXPECT_EQ(handler.m_objLogManager.ItemLosses(), c.losses);
    }
    const pst::Store pst = store();
    const pst::Folder inbox = *pst.ipmSubtree().findChild(u"Inbox");
    ASSERT_EQ(inbox.messageIds().size(), std::size(cases));
    const pst::StoredMessage oldMail = inbox.message(inbox.messageIds()[0]);
    EXPECT_FALSE(oldMail.get(pst::tag::ClientSubmitTime).has_value());
    for (const int flaggedAt : {1, 2}) {
        const pst::StoredMessage flagged = inbox.message(inbox.messageIds()[flaggedAt]);
        EXPECT_EQ(storedUtc(flagged.get(pst::tag::ClientSubmitTime)), QDateTime(QDate(2021, 6, 1), QTime(15, 0), Qt::UTC));
        EXPECT_FALSE(flagged.get(0x00300040).has_value()) << "no follow-up time";
    }
    const pst::StoredMessage task = inbox.message(inbox.messageIds()[5]);
    EXPECT_FALSE(task.getNamed(pst::NamedProperty::byId(pst::psetid::Task, 0x8105)).has_value()) << "no due day";
    EXPECT_EQ(QString::fromStdU16String(task.getNamed(pst::NamedProperty::byId(pst::psetid::Task, 0x811F))->asString()),
              QStringLiteral("Ann"));
}
