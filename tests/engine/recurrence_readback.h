#pragma once

// The occurrences of a recurring appointment as a reader of the format finds
// them: the recurrence blob (PidLidAppointmentRecur) expanded date by date and
// each date's wall-clock start read in the zone of PidLidTimeZoneStruct, both
// decoded here to the public format documentation (MS-OXOCAL), apart from the
// code that writes them.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace enginetest {

struct DecodedSeries {
    QList<QDateTime> starts; // UTC, in order
    int minutes = 0;         // how long each occurrence lasts
    quint32 endType = 0;     // 0x2021 by a date, 0x2022 after a count, 0x2023 never
    quint32 count = 0;       // the occurrence count the blob gives
    QString error;           // why the blob or the zone could not be read
};

// Expands the blob's occurrences (at most `limit`; a series without end stops
// there) in the zone the structure gives. A series without one (an error) is
// read as a reader in readerZone shows it.
DecodedSeries decodeRecurrence(const QByteArray &blob, const std::optional<QByteArray> &timeZoneStruct,
                               const QTimeZone &readerZone, int limit = 500);

// A FILETIME value of 8 bytes as a UTC time; invalid for other sizes.
QDateTime fileTimeOf(const QByteArray &bytes);

} // namespace enginetest
