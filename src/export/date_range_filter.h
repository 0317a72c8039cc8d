#pragma once

// The job's date ranges. Range ends are "%d/%d/%d" texts (month, day, year) and
// document dates are Notes date texts ("MM/DD/YYYY hh:mm:ss AM"); both are read
// with the one fixed parser of the Notes date text form, whatever the user's
// locale. Only the date part counts; both ends of a range are included.

#include <QString>
#include <QStringList>

// True when all three texts read as dates and start <= date <= end.
bool IsDateInRange(const QString &start, const QString &end, const QString &date);

// True when there are no ranges (starts null or empty) or the date lies in one
// of them; entry i of starts and ends forms range i. A start without its end
// forms no range.
bool IsDateInAnyRange(const QStringList *starts, const QStringList *ends, const QString &date);
