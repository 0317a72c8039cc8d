// The seven savers of CFenraOutlookHandler. All follow one pattern: add a new item
// of the kind's class to the folder, fill the fields every kind shares, stamp the
// final class, apply the kind's item lines, set the read state, the importance
// and the follow-up flag, and save; a calendar entry whose dates no repeat
// pattern gives is then saved again on each further date (calendar_series.h). A
// saver answers 1 only when its item was saved; a failed add, a failed save or
// any other failure answers 0 with the reason, so the wizard counts the item as
// not saved.
#include "engine/calendar_series.h"
#include "engine/engine_folders.h"
#include "engine/error_text.h"
#include "engine/import_log.h"
#include "engine/item_attachments.h"
#include "engine/item_lines.h"
#include "engine/item_record_reader.h"
#include "engine/outlook_handler.h"
#include "engine/record_dates.h"
#include "platform/outlook/dispids.h"
#include "shared/take_field.h"
#include "shared/work_files.h"

#include <QFile>
#include <QScopeGuard>

using outlook::DispatchRef;
namespace item = outlook::dispid::item;

// The step markers of the mail saver and the calendar saver; the other savers
// write none.
struct ItemSaverMarkers {
    const char *start = nullptr;
    const char *filled = nullptr;
    const char *followUp = nullptr;
    const char *saved = nullptr;
    const char *released = nullptr;
    const char *addFailed = nullptr;  // with the session log's text before the error
    const char *addFailedText = nullptr;
    const char *saveFailed = nullptr;
    const char *saveFailedText = nullptr;
    const char *failed = nullptr;
};

struct ItemSaverKind {
    const char *createClass;
    const char *finalClass; // nullptr: the item keeps the class it was created with
    int lineKind;           // 0: no item lines
    bool mail;              // the mail's follow-up: a fixed flag and request text
    bool photo;             // the contact photo step
    ItemSaverMarkers markers;
    bool startFromDate = false; // the item starts at the record's date (line 4) unless an item line says otherwise
};

namespace {

const ItemSaverKind kMail{"IPM.Post", "IPM.Note", 0, true, false,
                          {"SaveEmailItem11_0", "SaveEmailItem11_SetToFromBodyCreationDateProrityReadSubject_AFTER",
                           "SaveEmailItem11_Follow Up_AFTER", nullptr, nullptr, "SaveEmailItem11_0_catch", " IPM.Post ",
                           "SaveEmailItem11_0_catch1", " Catch1 ", "SaveEmailItem11_0_catch3"}};
const ItemSaverKind kCalendar{"IPM.Appointment", "IPM.Appointment", LinesCalendar, false, false,
                              {"SaveCalenderItem11_0", nullptr, nullptr, "SaveCalenderItem11_1", "SaveCalenderItem11_2",
                               "SaveCalenderItem11_catch", nullptr, "SaveCalenderItem11_catch", nullptr,
                               "SaveCalenderItem11_catch"}};
const ItemSaverKind kTask{"IPM.Task", "IPM.Task", LinesTask, false, false, {}};
// A journal entry is shown in the journal at its start: the date it was made.
const ItemSaverKind kJournal{"IPM.Activity", nullptr, LinesJournal, false, false, {}, true};
const ItemSaverKind kNote{"IPM.Post", "IPM.StickyNote", LinesNote, false, false, {}};
const ItemSaverKind kContact{"IPM.Contact", "IPM.Contact", LinesContact, false, true, {}};
const ItemSaverKind kDistList{"IPM.DistList", "IPM.DistList", LinesDistList, false, false, {}};

int LeadingNumber(const QString &text)
{
    qsizetype end = 0;
    while (end < text.size() && text.at(end).isDigit() && text.at(end).unicode() < 0x80)
        ++end;
    return text.left(end).toInt();
}

// The follow-up line (record line 2): status ";" due date ";" request text.
void ApplyFollowUp(const DispatchRef &item, const QString &line, bool mail, RefusedDates &dates)
{
    if (line.size() < 3)
        return;
    QString rest = line;
    const QString status = shared::takeField(rest, u';');
    const QString due = shared::takeField(rest, u';');
    const QString request = rest;
    if (!status.isEmpty()) {
        if (mail) {
            item.setProperty(item::FlagStatus, 2);
            item.setProperty(item::FlagIcon, 6);
        } else {
            item.setProperty(item::FlagStatus, LeadingNumber(status));
        }
    }
    SetRecordDate(item, {item::FlagDueBy}, due, QStringLiteral("the follow-up date"), dates);
    if (!request.isEmpty())
        item.setProperty(item::FlagRequest, mail ? QStringLiteral("Follow Up") : request);
}

// The attachments whose name begins with "CONTACTPHOTO" (in any case) become the
// contact's picture: the last of them is the picture, and all of them leave the
// attachments. They are taken from the highest position down, so removing one
// moves none of those still to come. The picture passes through a file of a
// fixed name in the work folder; a picture that cannot be taken is a loss.
void TakeContactPhoto(const DispatchRef &contact, const QString &folder, CLogManager &log)
{
    const DispatchRef attachments = contact.getProperty(item::Attachments).toDispatch();
    QStringList names;
    QList<int> positions;
    CollectAttachmentNames(attachments, names, positions);
    bool pictureTaken = false;
    for (qsizetype i = names.size() - 1; i >= 0; --i) {
        if (!names.at(i).toUpper().startsWith(QStringLiteral("CONTACTPHOTO")))
            continue;
        QString error;
        const bool taken = Guarded([&] {
            const int position = positions.at(i);
            if (!pictureTaken) {
                const QString path = folder + shared::kEngineContactPhotoFile.toString();
                attachments.getProperty(outlook::dispid::attachments::Item, {position})
                    .toDispatch()
                    .invokeMethod(outlook::dispid::attachment::SaveAsFile, {path});
                const auto removeFile = qScopeGuard([&] { QFile::remove(path); });
                attachments.invokeMethod(outlook::dispid::attachments::Remove, {position});
                contact.invokeMethod(item::AddPicture, {path});
                pictureTaken = true;
            } else {
                attachments.invokeMethod(outlook::dispid::attachments::Remove, {position});
            }
        }, &error);
        if (!taken)
            log.WriteItemLoss(QStringLiteral("Failed : the contact photo \"%1\" cannot be taken with error : %2"),
                              names.at(i), error);
    }
}

} // namespace

int CFenraOutlookHandler::SaveItemOfKind(const ItemSaverKind &kind, const DispatchRef &items,
                                         const QString &workFolder, const ItemRecordFields &fields,
                                         QString &errorText)
{
    const ItemSaverMarkers &markers = kind.markers;
    const auto step = [this](const char *marker) {
        if (marker)
            WriteStepMarker(m_objLogManager, QLatin1String(marker));
    };
    const auto failed = [&](const char *marker, const char *sessionText) {
        if (sessionText)
            m_objLogManager.WriteSessionLog(QLatin1String(sessionText) + errorText);
        step(marker);
        return 0;
    };
    step(markers.start);
    m_refusedDates = RefusedDates();
    DispatchRef item;
    if (!Guarded([&] { item = items.invokeMethod(outlook::dispid::items::Add, {QString::fromLatin1(kind.createClass)}).toDispatch(); },
                 &errorText))
        return failed(markers.addFailed, markers.addFailedText);
    if (!item) {
        errorText = QStringLiteral("The folder gave no new item of the class %1").arg(QLatin1String(kind.createClass));
        return failed(markers.addFailed, markers.addFailedText);
    }
    CalendarSeries series;
    const bool filled = Guarded(
        [&] {
            SetToFromBodyCreationDateProrityReadSubject(workFolder, item, fields, m_strAttachmentListPath);
            step(markers.filled);
            if (kind.finalClass)
                item.setProperty(item::MessageClass, QString::fromLatin1(kind.finalClass));
            if (kind.startFromDate)
                SetRecordDate(item, {item::Start}, fields.m_strDate, QStringLiteral("the start"), m_refusedDates);
            if (kind.lineKind)
                ApplyItemLines(item, fields, kind.lineKind,
                               ItemLineContext{workFolder, &m_objLogManager, &m_refusedDates, &series});
            item.setProperty(item::UnRead, fields.m_bRead != 0);
            item.setProperty(item::Importance, fields.m_nImportance);
            ApplyFollowUp(item, fields.m_strFollowUp, kind.mail, m_refusedDates);
            step(markers.followUp);
            if (kind.photo)
                TakeContactPhoto(item, workFolder, m_objLogManager);
            m_refusedDates.WriteLosses(m_objLogManager);
        },
        &errorText);
    if (!filled)
        return failed(markers.failed, nullptr);
    if (!Guarded([&] { item.invokeMethod(item::Save); }, &errorText))
        return failed(markers.saveFailed, markers.saveFailedText);
    step(markers.saved);
    // A calendar entry saved as one appointment per date: the others.
    SaveSeriesCopies(item, series, m_objLogManager);
    item.release();
    step(markers.released);
    return 1;
}

int CFenraOutlookHandler::SaveEmailItem(const DispatchRef &items, const QString &workFolder,
                                        const ItemRecordFields &fields, QString &errorText)
{
    return SaveItemOfKind(kMail, items, workFolder, fields, errorText);
}

int CFenraOutlookHandler::SaveCalenderItem(const DispatchRef &items, const QString &workFolder,
                                           const ItemRecordFields &fields, QString &errorText)
{
    return SaveItemOfKind(kCalendar, items, workFolder, fields, errorText);
}

int CFenraOutlookHandler::SaveTaskItem(const DispatchRef &items, const QString &workFolder,
                                       const ItemRecordFields &fields, QString &errorText)
{
    return SaveItemOfKind(kTask, items, workFolder, fields, errorText);
}

int CFenraOutlookHandler::SaveJournalItem(const DispatchRef &items, const QString &workFolder,
                                          const ItemRecordFields &fields, QString &errorText)
{
    return SaveItemOfKind(kJournal, items, workFolder, fields, errorText);
}

int CFenraOutlookHandler::SaveNoteItem(const DispatchRef &items, const QString &workFolder,
                                       const ItemRecordFields &fields, QString &errorText)
{
    return SaveItemOfKind(kNote, items, workFolder, fields, errorText);
}

int CFenraOutlookHandler::SaveContactItem(const DispatchRef &items, const QString &workFolder,
                                          const ItemRecordFields &fields, QString &errorText)
{
    return SaveItemOfKind(kContact, items, workFolder, fields, errorText);
}

int CFenraOutlookHandler::SaveDistListItem(const DispatchRef &items, const QString &workFolder,
                                           const ItemRecordFields &fields, QString &errorText)
{
    return SaveItemOfKind(kDistList, items, workFolder, fields, errorText);
}
