/*
 * Reads the text, date and attachment items of a Notes document into QStrings for the field
 * records. Each reader first tests the item's presence and turns a Notes status error into an
 * empty or absent result, so a missing or unreadable item reads as nothing. While reading, cut or
 * non-UTF-8 texts and attachment names, and dates whose local text would read back as another
 * instant, are reported to the thread's ItemReadLosses collector. Text values have tab, CR and LF
 * blanked, and "From", "SendTo" and "CopyTo" may give way to their internet items.
 */
#include "notes/item_readers.h"

#include "notes/date_field_words.h"
#include "notes/item_read_losses.h"
#include "notes/notes_strings.h"
#include "platform/clock/local_time.h"
#include "platform/notes/notes_date_text.h"
#include "platform/text/code_page.h"
#include "platform/text/utf8_text.h"

#include <QDateTime>

namespace {

const QString kSeparator = QStringLiteral(";");

bool HasItem(const LNDocument &document, const QString &itemName)
{
    return document.HasItem(ToLNString(itemName)) != 0;
}

// The item's values joined by ";", each converted on its own; errors of the read
// are raised. A value cut inside its last character is noted as the item's damage.
QString ReadRawText(const QString &itemName, const LNDocument &document)
{
    LNText text;
    const LNSTATUS status = document.GetItem(ToLNString(itemName), &text);
    // Errors leave through the callers' catch, which turns them into an empty value.
    ThrowIfNotesError(status);
    TextFaults faults;
    const QString joined = ToCStringJoined(text, kSeparator, &faults);
    // A damaged-item status and a value cut inside its last character give the same note; the
    // joined text is still returned as far as it was read.
    if (status == LNWARN_ITEM_DAMAGED || faults.cut)
        ItemReadLosses::Note(QStringLiteral("The item \"%1\" is damaged: it is saved as far as it is stored.").arg(itemName));
    if (faults.mixed)
        ItemReadLosses::Note(QStringLiteral("The item \"%1\" is not UTF-8: %2.")
                                 .arg(itemName, ferry::readingWords(ferry::TextReading::Mixed)));
    return joined;
}

// The text of an internet item when one of its entries is neither empty nor the
// Notes placeholder "."; else "", so the Notes value is kept.
QString UsableInternetItem(const char *itemName, const LNDocument &document)
{
    const QString text = ReadTextItem(QString::fromLatin1(itemName), document);
    const QStringList entries = text.split(QLatin1Char(';'));
    for (const QString &entry : entries)
        if (!entry.isEmpty() && entry != QLatin1String("."))
            return text;
    return QString();
}

// A date and time goes on as the local text of its instant (LNDatetime::GetText),
// which is read back by the one rule of local times (platform/clock/local_time.h):
// of two instants that the clocks show alike, where summer time ends, the earlier
// comes back as the later one. An instant whose local day falls after the year
// 9999, which a date text cannot hold, goes on as its stored wall-clock time and
// comes back as that local time. (One whose local day falls before the year 1 is
// before 1601 too, which the engine leaves out as its loss.) The field is named
// as a user knows it: "PostedDate" (the sent date).
void NoteShiftedTime(const QString &field, const LNDatetime &value)
{
    // A value without both a date and a time has no single instant, so nothing can shift.
    if (!value.IsDateSet() || !value.IsTimeSet())
        return;
    const qint64 instant = ferry::instantOfZonedTime(*value.date(), *value.time(), value.GetZoneOffset());
    const std::optional<ferry::LocalTime> local = ferry::localTimeAt(instant);
    LNString text;
    value.GetText(&text);
    // No local time means the local clock cannot show the instant; a negative instant here is the
    // before-year-1 case left to the engine.
    if (!local) {
        if (instant < 0)
            return;
        // The stored wall-clock date and time, read as local, is the instant the saved text comes
        // back as; the minutes are the difference truncated toward zero.
        const qint64 readBack = ferry::instantOfLocalTime(*value.date(), *value.time());
        const QDateTime utc = QDateTime::fromMSecsSinceEpoch(instant, Qt::UTC);
        ItemReadLosses::NoteDate(instant, field,
                                 QStringLiteral("The time %1 (UTC) of %2 falls after the year 9999 in the local time: it "
                                                "is saved as %3 local time, %4 minutes earlier.")
                                     .arg(notesrt::formatNotesDateText(utc.date(), utc.time()), QStringLiteral("%1"),
                                          ToCString(text), QString::number((instant - readBack) / 60000)));
        return;
    }
    // Example: where clocks go back from 3:00 to 2:00, an instant at the first 2:30 reads back as
    // the second 2:30, so readBack - instant is 3600000 and the note says 60 minutes.
    const qint64 readBack = ferry::instantOfLocalTime(local->date, local->time);
    if (readBack == instant)
        return;
    ItemReadLosses::NoteDate(instant, field,
                             QStringLiteral("The time %1 of %2 occurs twice where summer time ends: it is saved as the "
                                            "later one, %3 minutes after the time stored.")
                                 .arg(ToCString(text), QStringLiteral("%1"),
                                      QString::number((readBack - instant) / 60000)));
}

} // namespace

QString ReadTextItem(const QString &itemName, const LNDocument &document)
{
    // A missing item gives "" without any read, so only present items can note losses.
    if (!HasItem(document, itemName))
        return QString();
    try {
        const QString value = ReadRawText(itemName, document);
        // A value that already looks like an internet address is kept, and its internet item is
        // not read.
        if (!value.isEmpty() && IsInternetAddress(itemName, value))
            return BlankControlChars(value);

        QString internet;
        // Only these three names have internet counterparts; any other item keeps its Notes value,
        // as does one whose counterpart holds only "" or "." entries.
        if (itemName == QLatin1String("From"))
            internet = UsableInternetItem("INetFrom", document);
        else if (itemName == QLatin1String("CopyTo"))
            internet = UsableInternetItem("InetCopyTo", document);
        else if (itemName == QLatin1String("SendTo"))
            internet = UsableInternetItem("InetSendTo", document);
        return BlankControlChars(internet.isEmpty() ? value : internet);
    } catch (const LNStatusError &) {
        return QString();
    }
}

QString ReadNotesTextItem(const QString &itemName, const LNDocument &document)
{
    if (!HasItem(document, itemName))
        return QString();
    try {
        // Unlike ReadTextItem, no internet item is tried: the Notes value is returned as stored,
        // with only control characters blanked.
        return BlankControlChars(ReadRawText(itemName, document));
    } catch (const LNStatusError &) {
        return QString();
    }
}

bool IsInternetAddress(const QString &itemName, const QString &value)
{
    const qsizetype at = value.indexOf(QLatin1Char('@'));
    const qsizetype dot = value.indexOf(QLatin1Char('.'));
    const bool bothInside = at > 0 && dot > 0;
    if (itemName == QLatin1String("From") || itemName == QLatin1String("SendTo"))
        return bothInside;
    if (itemName == QLatin1String("CopyTo"))
        return bothInside && dot > at;
    // Any other item name never counts as an internet address.
    return false;
}

QString ReadDateListItem(const QString &itemName, const LNDocument &document, ShiftedTimes shifted)
{
    if (!HasItem(document, itemName))
        return QString();
    try {
        LNDatetimes dates;
        ThrowIfNotesError(document.GetItem(ToLNString(itemName), &dates));
        // The shift test runs on each value only when the caller asks for it; the text below is
        // built either way.
        for (LNINT i = 0; i < dates.GetCount() && shifted == ShiftedTimes::Noted; ++i)
            NoteShiftedTime(NamedDateField(itemName), dates[i]);
        LNString text;
        ThrowIfNotesError(dates.GetText(&text, ToLNString(kSeparator)));
        // The list's text is decoded from the system code page.
        return ferry::fromSystemCodePage(QByteArrayView(text.GetBuf(), text.GetByteLength()));
    } catch (const LNStatusError &) {
        return QString();
    }
}

std::optional<qint64> ReadTimeBetween(const QString &startItem, const QString &endItem, const LNDocument &document)
{
    // Only the first value of each item counts, and it must hold both a date and a time.
    const auto firstInstant = [&](const QString &itemName) -> std::optional<qint64> {
        if (!HasItem(document, itemName))
            return std::nullopt;
        try {
            LNDatetimes dates;
            ThrowIfNotesError(document.GetItem(ToLNString(itemName), &dates));
            if (dates.GetCount() == 0 || !dates[0].IsDateSet() || !dates[0].IsTimeSet())
                return std::nullopt;
            const LNDatetime value = dates[0];
            return ferry::instantOfZonedTime(*value.date(), *value.time(), value.GetZoneOffset());
        } catch (const LNStatusError &) {
            return std::nullopt;
        }
    };
    const std::optional<qint64> start = firstInstant(startItem);
    const std::optional<qint64> end = firstInstant(endItem);
    if (!start || !end)
        return std::nullopt;
    // The span is in milliseconds, like the instants, and is negative when the end lies before the
    // start.
    return *end - *start;
}

QString ReadDateListDays(const QString &itemName, const LNDocument &document)
{
    if (!HasItem(document, itemName))
        return QString();
    try {
        LNDatetimes dates;
        ThrowIfNotesError(document.GetItem(ToLNString(itemName), &dates));
        QStringList days;
        // Values without a date are skipped and times are dropped, so an item with no dated value
        // gives "" just as a missing one does.
        for (LNINT i = 0; i < dates.GetCount(); ++i)
            if (const std::optional<QDate> day = dates[i].date())
                days << notesrt::formatNotesDateText(*day, std::nullopt);
        return days.join(kSeparator);
    } catch (const LNStatusError &) {
        return QString();
    }
}

std::optional<int> ReadCommonZoneOffset(const QString &itemName, const LNDocument &document)
{
    if (!HasItem(document, itemName))
        return std::nullopt;
    try {
        LNDatetimes dates;
        ThrowIfNotesError(document.GetItem(ToLNString(itemName), &dates));
        std::optional<int> offset;
        // Values lacking a date or a time are ignored; offsets 5 and 5 give 5, offsets 5 and -3
        // give nullopt, and no dated and timed value at all also gives nullopt.
        for (LNINT i = 0; i < dates.GetCount(); ++i) {
            const LNDatetime value = dates[i];
            if (!value.IsDateSet() || !value.IsTimeSet())
                continue;
            if (offset && *offset != value.GetZoneOffset())
                return std::nullopt;
            offset = value.GetZoneOffset();
        }
        return offset;
    } catch (const LNStatusError &) {
        return std::nullopt;
    }
}

LNDatetime ReadDatetimeItem(const QString &itemName, const LNDocument &document)
{
    if (HasItem(document, itemName)) {
        try {
            LNDatetimes dates;
            ThrowIfNotesError(document.GetItem(ToLNString(itemName), &dates));
            // An item that is missing, empty or unreadable falls through to the current time.
            if (dates.GetCount() > 0)
                return dates[0];
        } catch (const LNStatusError &) {
        }
    }
    // The fallback is the current UTC wall-clock time to the second, with hundredths set to 0.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    LNDatetime result;
    result.SetDate(now.date().month(), now.date().day(), now.date().year());
    result.SetTime(now.time().hour(), now.time().minute(), now.time().second(), 0);
    return result;
}

QString ReadSentDateText(const LNDocument &document)
{
    try {
        const LNMailMessage message(document);
        LNDatetime sent;
        // A non-success status from GetDateSent or GetText gives "" rather than an exception.
        if (message.GetDateSent(&sent) != LNNOERROR)
            return QString();
        NoteShiftedTime(NamedDateField(QStringLiteral("PostedDate")), sent);
        LNString text;
        if (sent.GetText(&text) != LNNOERROR)
            return QString();
        return ferry::fromSystemCodePage(QByteArrayView(text.GetBuf(), text.GetByteLength()));
    } catch (const LNStatusError &) {
        return QString();
    }
}

void NoteCreationDateLoss(const LNDocument &document)
{
    try {
        LNDatetime created;
        // Only a shifted creation time is noted; nothing is returned and any error is dropped.
        if (document.GetCreated(&created) == LNNOERROR)
            NoteShiftedTime(QStringLiteral("the creation date of the document"), created);
    } catch (const LNStatusError &) {
    }
}

void AttachmentSummary::BeginEntry()
{
    // The ", " goes before every entry but the first: two entries give "a.txt Size :120 , b.pdf
    // Size :4 ".
    if (!m_text.isEmpty())
        m_text += QStringLiteral(", ");
}

void AttachmentSummary::AddName(const QString &name)
{
    m_text += name;
}

QString AttachmentSummary::AddSize(qint64 size)
{
    // The size text is returned as it was added, spaces included, so callers can list each
    // attachment's size exactly as the summary shows it.
    const QString sizeText = QStringLiteral(" Size :%1 ").arg(size);
    m_text += sizeText;
    return sizeText;
}

QString ReadAttachmentName(const LNAttachment &attachment)
{
    TextFaults faults;
    const QString name = ToCString(attachment.GetAttachmentName(), &faults);
    // The note quotes the name as far as it was read.
    if (faults.cut)
        ItemReadLosses::Note(
            QStringLiteral("The name of the attachment \"%1\" is damaged: it is saved as far as it is stored.").arg(name));
    if (faults.mixed)
        ItemReadLosses::Note(QStringLiteral("The name of the attachment \"%1\" is not UTF-8: %2.")
                                 .arg(name, ferry::readingWords(ferry::TextReading::Mixed)));
    return name;
}

QString ListAttachments(const LNDocument &document, QStringList *names, QStringList *sizes)
{
    LNAttachmentArray attachments;
    try {
        // If the attachment list cannot be read, the summary is "" and names and sizes are left as
        // they were.
        ThrowIfNotesError(document.GetAttachments(&attachments));
    } catch (const LNStatusError &) {
        return QString();
    }
    AttachmentSummary summary;
    for (LNINT i = 0; i < attachments.GetCount(); ++i) {
        summary.BeginEntry();
        // An error inside one attachment skips the rest of that attachment, and the loop goes on
        // with the next.
        try {
            const LNAttachment attachment = attachments[i];
            const QString name = ReadAttachmentName(attachment);
            if (names)
                names->append(name);
            summary.AddName(name);
            const QString sizeText = summary.AddSize(attachment.GetFileSize());
            if (sizes)
                sizes->append(sizeText);
        } catch (const LNStatusError &) {
        }
    }
    return summary.Text();
}

QString BlankControlChars(const QString &text)
{
    // Only tab, CR and LF become spaces, one for one, so the length and the places of ";"
    // separators stay the same; other control characters are left as they are.
    QString result = text;
    for (QChar &c : result) {
        const char16_t u = c.unicode();
        if (u == u'\t' || u == u'\r' || u == u'\n')
            c = QLatin1Char(' ');
    }
    return result;
}
