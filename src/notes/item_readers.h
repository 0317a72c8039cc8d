#pragma once

// Readers of single items of a Notes document, as every part of the program reads
// them. The readers catch the Notes errors of their reads: a missing item and an
// unreadable one both give "" (or the current time). Only an error of the item
// presence test itself reaches the caller.

#include "platform/notes/lncpp.h"

#include <QString>
#include <QStringList>

#include <optional>

// The item's values joined by ";", control characters blanked; "" when the item
// is missing. For "From", "CopyTo" and "SendTo" a value that is no internet
// address gives way to the internet item ("INetFrom", "InetCopyTo",
// "InetSendTo") when that holds a value.
QString ReadTextItem(const QString &itemName, const LNDocument &document);

// The item's own values joined by ";", control characters blanked; "" when the
// item is missing or cannot be read. Unlike ReadTextItem it never gives way to
// the internet item, so a Notes name list keeps every entry in its place.
QString ReadNotesTextItem(const QString &itemName, const LNDocument &document);

// Whether the value of "From", "SendTo" or "CopyTo" looks like internet
// addresses (from its first "@" and first "."); false for any other item.
bool IsInternetAddress(const QString &itemName, const QString &value);

// Whether a reader of dates notes, in the collector of its thread
// (item_read_losses.h), a date and time whose local text names another instant
// when read back: one the record gives is noted; one the engine does not read
// back from its text is not.
enum class ShiftedTimes { Noted, NotNoted };

// The item's date/time values as text, joined by ";"; "" when the item is missing.
QString ReadDateListItem(const QString &itemName, const LNDocument &document,
                         ShiftedTimes shifted = ShiftedTimes::Noted);

// The time from the instant of the first date-and-time value of one item to that
// of another (milliseconds; less than 0 when the second is earlier); nothing when
// either item is missing, cannot be read, or its first value lacks a date or a time.
std::optional<qint64> ReadTimeBetween(const QString &startItem, const QString &endItem, const LNDocument &document);

// The days of the item's date/time values as Notes keeps them, each the date of
// its stored wall-clock time in the zone it was stored with (an all-day entry's
// days, whatever zone reads them), as date texts without time joined by ";"; ""
// when the item is missing. A value without a date gives no day.
QString ReadDateListDays(const QString &itemName, const LNDocument &document);

// The offset from UTC (minutes east) that every date-and-time value of the item
// was stored with, when they share one; nothing when the item is missing, holds
// no date and time, or its values were stored with several offsets.
std::optional<int> ReadCommonZoneOffset(const QString &itemName, const LNDocument &document);

// The item's first date/time value; the current time (UTC) when the item is
// missing or unreadable.
LNDatetime ReadDatetimeItem(const QString &itemName, const LNDocument &document);

// The sent date of the document viewed as a mail message, as text; "" when it
// has none or it cannot be read.
QString ReadSentDateText(const LNDocument &document);

// Notes, in the collector of this thread (item_read_losses.h), the loss of the
// document's creation date when its local text names another instant, as
// ReadSentDateText notes the sent date's: for a record that is dated by it.
// Nothing when the date cannot be read.
void NoteCreationDateLoss(const LNDocument &document);

// The attachment's name (LNAttachment::GetAttachmentName). A name cut inside its
// last character is noted as damaged in the collector of this thread
// (item_read_losses.h). Notes errors are raised.
QString ReadAttachmentName(const LNAttachment &attachment);

// The attachment summary of the document, "name1 Size :1234 , name2 Size :56 ";
// "" without attachments. names and sizes, when given, receive each attachment's
// name and size text.
QString ListAttachments(const LNDocument &document, QStringList *names, QStringList *sizes);

// Builds the attachment summary one attachment at a time, so an attachment whose
// size cannot be read still leaves its name in the text.
class AttachmentSummary
{
public:
    void BeginEntry();
    void AddName(const QString &name);
    // Appends the size text and returns it.
    QString AddSize(qint64 size);
    const QString &Text() const { return m_text; }

private:
    QString m_text;
};

// The text with every tab, CR and LF replaced by a blank. Other characters
// stay: the byte 0x81 of an 8-bit value is U+0081, as in every other text.
QString BlankControlChars(const QString &text);
