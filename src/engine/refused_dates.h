#pragma once

// The dates of the item being saved that it does not take: a date the store
// cannot hold (one before 1601), a text that is no date. One date is one loss,
// however many fields were to take it (the record's date is the sent and
// received time and, for a journal entry, the start; a calendar entry's start
// comes on line 4 and as an item line): the loss names every such field, in
// words a user knows, the date as the record gives it, and why.

#include <QList>
#include <QString>
#include <QStringList>

class CLogManager;

class RefusedDates
{
public:
    // The field (in words) could not take the date of the record text, for the
    // reason given; a text refused before adds the field to that date's loss.
    void Refuse(const QString &field, const QString &text, const QString &reason);

    // Writes one loss of the item per date refused, then forgets them:
    //   Failed : the sent and received time (Inside_catch_14) and the start cannot
    //   be set to "01/01/1500 09:00:00 AM" with error : <reason>
    void WriteLosses(CLogManager &log);

private:
    struct Refused {
        QString text;
        QStringList fields;
        QString reason;
    };
    QList<Refused> m_dates;
};
