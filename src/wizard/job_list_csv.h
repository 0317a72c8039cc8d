#pragma once

// The job list of the Advanced Mode and its CSV file.
//
// The CSV file has no header line; each line is one job: the NSF path, the saving
// type and the location, separated by commas, without quoting or trimming; the
// location runs to the end of the line, commas included. It is read apart
// from the window (which waits, painted, meanwhile) as
// platform/text/csv_file.h reads a CSV file the user picked: a regular file of
// at most 64 MiB and 8192 characters a field, in the encoding its byte-order
// mark names, else UTF-8 when it is valid UTF-8, else one character per byte;
// a line ends at CR LF, LF or CR.
//
// A saving type holding "es" or "ES" is of Exchange kind, else one holding "pst"
// or "PST" is of PST kind. A PST row's location is a folder; an Exchange row's
// location is the logon "server\user\password": the server before the first "\",
// the user before the next, the password the rest (it may hold "\" itself).

#include <QString>

#include <optional>

enum class SavingTypeKind { Invalid, Pst, Exchange };

// The fields of one line, its trailing commas dropped: the NSF path before the
// first comma, the saving type up to the second, the location after it. None
// when no comma is left.
struct JobListFields {
    QString path;
    QString type;
    QString location;
    bool hasLocation = false;
};

std::optional<JobListFields> SplitJobListLine(const QString &line);

SavingTypeKind KindOfSavingType(const QString &type);

struct JobLogon {
    QString server;
    QString user;
    QString password;
};

JobLogon SplitJobLocation(const QString &location);
QString JoinJobLocation(const JobLogon &logon);
// The location as the job list shows it: an Exchange password is never shown.
QString ShownJobLocation(SavingTypeKind kind, const QString &location);
