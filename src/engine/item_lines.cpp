/*
 * Applies the item lines of a record's body to a new item, one setter per record kind.
 * GetItemLines cuts the body at its markers, SplitItemLine splits each line into key and value,
 * and ApplyItemLines passes each pair to the setter of its kind inside Guarded, so a failed line
 * is logged as a loss and the next line follows. Calendar lines about dates are only collected in
 * a CalendarSeries, which is applied after the last line. Distribution list members, from the
 * "Group" line and from the member lines, share one ListMembers count, and one scope guard writes
 * one loss for all the members left out.
 */
#include "engine/item_lines.h"

#include "engine/calendar_series.h"
#include "engine/error_text.h"
#include "engine/import_log.h"
#include "engine/item_categories.h"
#include "engine/item_recurrence.h"
#include "engine/log_manager.h"
#include "engine/record_dates.h"
#include "engine/work_folder_files.h"
#include "platform/outlook/dispids.h"

#include <QFile>
#include <QScopeGuard>

using outlook::DispatchRef;
namespace item = outlook::dispid::item;

namespace {

const QString kItemOpen = QStringLiteral("<ITEM>");
const QString kItemClose = QStringLiteral("</ITEM>");
const QString kSeparator = QStringLiteral(" : ");
// The property set of the appointment's named properties.
const QString kAppointmentPropertySet = QStringLiteral("{00062002-0000-0000-C000-000000000046}");
// The type part ORed into a named property's tag (GetAppointmentPropTag) when a file's bytes are
// set as the property.
constexpr int kBinaryType = 0x0102;

// A date line: a date the item does not take joins the item's refused dates,
// named by its field and its key.
void SetDate(const DispatchRef &item, outlook::DispId id, const QString &value, const char *field,
             const QString &key, const ItemLineContext &context)
{
    // The refused date is named by field and key, e.g. "the start (the item line "Start Date")".
    SetRecordDate(item, {id}, value, QStringLiteral("%1 (the item line \"%2\")").arg(QLatin1String(field), key),
                  *context.dates);
}

// A time-zone line names a file of the work folder that holds the definition's
// bytes. The wizard gives the zone's date instead, which carries no definition.
void SetTimeZoneDefinition(int number, const QString &value, const DispatchRef &item, const ItemLineContext &context)
{
    // A value that reads as a date is the wizard's zone date, which has no file, so nothing is set
    // and nothing is logged.
    if (ParseCreationDate(value))
        return;
    // An empty path means the name does not lead to a file of the work folder; that is logged as a
    // loss.
    const QString path = WorkFolderFile(context.workFolder, value);
    if (path.isEmpty()) {
        if (context.log)
            context.log->WriteItemLoss(
                QStringLiteral("Refused : the time-zone file \"%1\" is not a file of the work folder"), value);
        return;
    }
    // A missing file is skipped without a log line.
    if (!WorkFileExists(path))
        return;
    // A tag of 0 means the item cannot name the property, so the file is neither read nor deleted.
    if (const int tag = GetAppointmentPropTag(item, number, kBinaryType))
        SetBinaryPropertyFromFile(tag, path, item, context.log);
}

// A part of the item that could not be set is a loss of the item.
void WriteLineLoss(const ItemLineContext &context, const QString &what, const QString &error)
{
    if (context.log)
        context.log->WriteItemLoss(QStringLiteral("Failed : %1 cannot be set with error : %2"), what, error);
}

// The members of one distribution list, of its "Group" line and of its member
// lines: the list takes the first kMaxListMembers and counts the others.
class ListMembers
{
public:
    // Whether the next member is taken.
    bool Take()
    {
        // At the bound, each further member is only counted, so the loss can state how many were
        // left out.
        if (m_taken == kMaxListMembers) {
            ++m_leftOut;
            return false;
        }
        ++m_taken;
        return true;
    }
    qsizetype LeftOut() const { return m_leftOut; }

private:
    int m_taken = 0;
    qsizetype m_leftOut = 0;
};

// A distribution list's members follow its "Distribution List" line: name,
// address type and address, one line each, taken by position.
void AddMembers(const QStringList &lines, qsizetype first, const DispatchRef &list, const ItemLineContext &context,
                ListMembers &members)
{
    // Collects three consecutive lines (name, address type, address); the key of each line is
    // ignored.
    QString fields[3];
    int filled = 0;
    for (qsizetype index = first; index < lines.size() && !outlook::callsStopped(); ++index) {
        QString key;
        // A line without " : " still fills its position with an empty field, so the order of the
        // triples is kept.
        SplitItemLine(lines[index], key, fields[filled]);
        // A final group of fewer than three lines is never added.
        if (++filled < 3)
            continue;
        filled = 0;
        // Members past the bound still use up their three lines, so the count of left-out members
        // stays correct.
        if (!members.Take())
            continue;
        QString error;
        // AddMemberEx takes name, address, type, so the second and third fields are passed in
        // swapped order.
        if (!Guarded([&] { list.invokeMethod(item::AddMemberEx, {fields[0], fields[2], fields[1]}); }, &error))
            WriteLineLoss(context, QStringLiteral("the member \"%1\"").arg(fields[0]), error);
    }
}

// A "Group" line: names separated by ";", every one a member; the last one is
// the group's.
void AddGroupMembers(const QString &value, const DispatchRef &item, ListMembers &members)
{
    qsizetype start = 0;
    // For example, "A;;B;C" adds A and B as plain members, skips the empty name, and adds C with
    // the type "Group".
    for (qsizetype semicolon = value.indexOf(u';'); semicolon >= 0; semicolon = value.indexOf(u';', start)) {
        if (outlook::callsStopped())
            return;
        const QStringView name = QStringView(value).mid(start, semicolon - start);
        // Empty names are skipped and do not count toward the bound.
        if (!name.isEmpty() && members.Take())
            Guarded([&] { item.invokeMethod(item::AddMemberEx, {name.toString(), QString(), QString()}); });
        start = semicolon + 1;
    }
    const QString last = value.mid(start);
    if (!last.isEmpty() && members.Take())
        item.invokeMethod(item::AddMemberEx, {last, QString(), QStringLiteral("Group")});
}

} // namespace

int CountItemLines(const QString &text)
{
    return int(text.count(kItemClose));
}

QStringList GetItemLines(const QString &text)
{
    const int count = CountItemLines(text);
    QStringList lines;
    lines.reserve(count);
    qsizetype open = text.indexOf(kItemOpen);
    qsizetype close = text.indexOf(kItemClose);
    while (open >= 0 && lines.size() < count) {
        const qsizetype start = open + kItemOpen.size();
        const qsizetype next = text.indexOf(kItemOpen, start);
        // A closing marker before this line's start belongs to earlier text, so the search resumes
        // from the start. For example, with "</ITEM><ITEM>a</ITEM>" the close at 0 is skipped and
        // the one at 14 ends the line "a".
        if (close >= 0 && close < start)
            close = text.indexOf(kItemClose, start);
        // The line ends at its closing marker, or at the next opening one.
        qsizetype end = text.size();
        if (close >= 0)
            end = close;
        if (next >= 0 && next < end)
            end = next;
        lines.append(text.mid(start, end - start));
        open = next;
    }
    // Pads with empty lines when there are fewer "<ITEM>" than "</ITEM>"; the example above gives
    // ["a", ""].
    lines.resize(count);
    return lines;
}

void SplitItemLine(const QString &line, QString &key, QString &value)
{
    key.clear();
    value.clear();
    // Only the first separator splits, so a value can itself contain " : ".
    const qsizetype at = line.indexOf(kSeparator);
    if (at < 0)
        return;
    key = line.left(at);
    value = line.mid(at + kSeparator.size());
}

void ApplyItemLines(const DispatchRef &item, const ItemRecordFields &fields, int kind, const ItemLineContext &given)
{
    // Lives for the whole call, so context.series can point at it until ApplyCalendarSeries has
    // run.
    CalendarSeries ownSeries;
    ItemLineContext context = given;
    if (kind == LinesCalendar && !context.series)
        context.series = &ownSeries;
    context.itemName = ItemName(fields.m_strSubject);
    const QStringList lines = GetItemLines(fields.m_strBody);
    ListMembers members;
    QString listName;
    // The members left out are one loss that names the list and counts them.
    const auto countLeftOut = qScopeGuard([&] {
        if (members.LeftOut() > 0 && context.log)
            context.log->WriteItemLoss(
                QStringLiteral("Failed : the distribution list %1 has %2 members, more than the %3 one list takes: "
                               "the last %4 of them are left out"),
                listName.isEmpty() ? QStringLiteral("without a name") : QuotedName(listName),
                QString::number(kMaxListMembers + members.LeftOut()), QString::number(kMaxListMembers),
                QString::number(members.LeftOut()));
    });
    for (qsizetype index = 0; index < lines.size() && !outlook::callsStopped(); ++index) {
        QString key, value;
        SplitItemLine(lines[index], key, value);
        // Every line after this one is a member line, so no further line reaches a setter.
        if (kind == LinesDistList && key == u"Distribution List") {
            AddMembers(lines, index + 1, item, context, members);
            return;
        }
        // The list name also goes on to SetDistListProperty below, and it renames the item in
        // later loss lines.
        if (kind == LinesDistList && key == u"ListName") {
            listName = value;
            context.itemName = QStringLiteral("the distribution list ") + QuotedName(listName);
        }
        QString error;
        // A setter that throws ends only its own line, which is logged as a loss before the loop
        // continues.
        const bool set = Guarded(
            [&] {
                switch (kind) {
                case LinesCalendar: SetCalendarProperty(key, value, item, context); break;
                case LinesTask: SetTaskProperty(key, value, item, context); break;
                case LinesContact: SetContactProperty(key, value, item, context); break;
                case LinesJournal: SetJournalProperty(key, value, item, context); break;
                case LinesDistList:
                    if (key == u"Group")
                        AddGroupMembers(value, item, members);
                    else
                        SetDistListProperty(key, value, item, context);
                    break;
                default: break;
                }
            },
            &error);
        if (!set)
            WriteLineLoss(context, QStringLiteral("the item line \"%1\"").arg(key), error);
    }
    // The dates are applied only after every line has been read, because pattern, occurrences,
    // zones and length can come in any order.
    if (kind == LinesCalendar && !outlook::callsStopped()) {
        QString error;
        if (!Guarded([&] { ApplyCalendarSeries(item, *context.series, context); }, &error))
            WriteLineLoss(context, QStringLiteral("the dates of the repeating entry"), error);
    }
}

void SetCalendarProperty(const QString &key, const QString &value, const DispatchRef &item,
                         const ItemLineContext &context)
{
    // The entry's dates are applied once all its lines are read.
    if (CalendarSeries *series = context.series) {
        if (key == u"RecurrencePattern")
            series->pattern = value;
        if (key == u"RepeatInstanceDates")
            series->occurrences = value;
        if (key == u"StartTimeZone")
            series->startZone = value;
        if (key == u"EndTimeZone")
            series->endZone = value;
        if (key == u"DurationSeconds")
            series->length = value;
    } else if (key == u"RecurrencePattern") {
        SetRecurrencePattern(value, item);
    }
    if (key == u"Categories")
        SetItemCategories(item, value, context);
    if (key == u"AppointmentType") {
        // Type "2" sets an all-day event and "3" sets MeetingStatus to 1; any other value changes
        // nothing.
        if (value == u"2")
            item.setProperty(item::AllDayEvent, true);
        else if (value == u"3")
            item.setProperty(item::MeetingStatus, 1);
    }
    if (key == u"AppointmentTimeZoneDefinitionStartDisplay")
        SetTimeZoneDefinition(0x825E, value, item, context);
    if (key == u"AppointmentTimeZoneDefinitionEndDisplay")
        SetTimeZoneDefinition(0x825F, value, item, context);
    if (key == u"AppointmentTimeZoneDefinitionRecur")
        SetTimeZoneDefinition(0x8260, value, item, context);
    if (key == u"Start Date")
        SetDate(item, item::Start, value, "the start", key, context);
    if (key == u"End Date")
        SetDate(item, item::End, value, "the end", key, context);
    if (key == u"Location")
        item.setProperty(item::Location, value);
}

void SetTaskProperty(const QString &key, const QString &value, const DispatchRef &item, const ItemLineContext &context)
{
    if (key == u"Owner")
        item.setProperty(item::Owner, value);
    // Keys are matched as the records spell them, "Milage", "Compnies" and "Catagories" included.
    if (key == u"Milage")
        item.setProperty(item::Mileage, value);
    if (key == u"Billing Information")
        item.setProperty(item::BillingInformation, value);
    if (key == u"Compnies")
        item.setProperty(item::Companies, value);
    if (key == u"Catagories")
        SetItemCategories(item, value, context);
    if (key == u"Start Date time")
        SetDate(item, item::StartDate, value, "the start date", key, context);
    if (key == u"Due Date Time")
        SetDate(item, item::DueDate, value, "the due date", key, context);
}

void SetJournalProperty(const QString &key, const QString &value, const DispatchRef &item,
                        const ItemLineContext &context)
{
    if (key == u"Entry Type")
        item.setProperty(item::Type, value);
    // The journal's "Company" line is written to the Companies property.
    if (key == u"Company")
        item.setProperty(item::Companies, value);
    if (key == u"Start Date Time")
        SetDate(item, item::Start, value, "the start", key, context);
    // The wizard writes "Categories"; "Catgories" is the key of older records.
    if (key == u"Catgories" || key == u"Categories")
        SetItemCategories(item, value, context);
}

void SetDistListProperty(const QString &key, const QString &value, const DispatchRef &item,
                         const ItemLineContext &context)
{
    if (key == u"Categories")
        SetItemCategories(item, value, context);
    if (key == u"ListName")
        item.setProperty(item::DLName, value);
    if (key == u"Description")
        item.setProperty(item::Description, value);
}

int GetAppointmentPropTag(const DispatchRef &item, int number, int type)
{
    int tag = 0;
    // The ID of the name in the appointment property set is ORed with the type; a failed lookup
    // gives 0.
    if (Guarded([&] { tag = item.invokeMethod(item::GetIDsFromNames, {kAppointmentPropertySet, number}).toInt32(); }))
        return tag | type;
    return 0;
}

void SetBinaryPropertyFromFile(int tag, const QString &path, const DispatchRef &item, CLogManager *log)
{
    const std::optional<QByteArray> bytes = ReadWorkFile(path, log);
    if (!bytes)
        return;
    // The file is removed once it has been read, whether or not the property call below succeeds.
    QFile::remove(path);
    // A failed property call here is not logged.
    Guarded([&] { item.setProperty(item::Fields, {tag}, *bytes); });
}
