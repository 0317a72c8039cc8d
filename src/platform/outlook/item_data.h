#pragma once
// The content of one item while the engine fills it: its properties (ordinary
// ones by id, named ones by name), recipients and attachments. Save() turns it
// into a message of the PST library.

#include "platform/outlook/recurrence_blob.h"
#include "platform/outlook/variant.h"
#include "platform/pst/named_properties.h"
#include "platform/pst/property.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace outlook {

struct ItemRecipient {
    QString name;
    QString address;
    QString addressType = QStringLiteral("SMTP");
    int32_t type = 1; // 1 To, 2 CC, 3 BCC
};

struct ItemAttachment {
    QString fileName;    // long file name
    QString displayName;
    QString contentId;
    QString mimeType;
    QByteArray data;
    int32_t position = -1; // rendering position; -1: none
    int32_t method = 1;    // by value
    bool contactPhoto = false;
    bool hidden = false;
};

struct ItemData {
    pst::PropertyMap props;                                // ids below 0x8000
    std::map<pst::NamedProperty, pst::PropValue> named;
    std::vector<ItemRecipient> recipients;
    std::vector<ItemAttachment> attachments;
    bool read = true;
    std::vector<ItemRecipient> members; // of a distribution list
    // Set once the appointment's recurrence pattern was asked for.
    std::optional<RecurrenceSettings> recurrence;

    std::optional<pst::PropValue> get(pst::PropTag tag) const;
    void set(pst::PropTag tag, const pst::PropValue &value) { props[pst::tagId(tag)] = value; }
    void remove(pst::PropTag tag) { props.erase(pst::tagId(tag)); }
    QString text(pst::PropTag tag) const;
    // Whether the text of the tag is there and not empty, without converting it
    // (a planted record's name may take megabytes).
    bool hasText(pst::PropTag tag) const;
    std::optional<pst::PropValue> getNamed(const pst::NamedProperty &name) const;
};

// Conversions between automation values and stored values. A tag of type 0
// takes the type of the value. Times: automation dates are local time, stored
// times are UTC.
pst::PropValue toPropValue(pst::PropTag tag, const Variant &value);
Variant fromPropValue(const pst::PropValue &value);
pst::FileTime toFileTime(double automationDate);
double fromFileTime(pst::FileTime time);
// The same for an automation date that holds a time in UTC: a time in the hour
// that the clocks repeat names each of its two instants.
pst::FileTime utcToFileTime(double utcAutomationDate);
double utcFromFileTime(pst::FileTime time);
// The stored time of an instant (milliseconds since 1970); an instant before
// 1601, where the times of a store begin, raises an error that shows it in UTC.
pst::FileTime fileTimeOfInstant(qint64 msecs);

// A day that Outlook keeps in the user's own zone (a task's start and due date, a
// flag's due date): the local day of an automation date, stored as that day's
// midnight with no zone, so every reader sees the same day wherever the store was
// written; read back as the day's local midnight. The time of day is dropped.
pst::FileTime toLocalDay(double automationDate);
double fromLocalDay(pst::FileTime day);
// The instant at which a stored local day begins on this machine (the UTC form
// that goes beside it, as PidLidCommonStart and PidLidCommonEnd).
pst::FileTime localDayStart(pst::FileTime day);

} // namespace outlook
