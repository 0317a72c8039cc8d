#pragma once

// Dates of the item record. The wizard writes every date in the one date text of
// this system (platform/notes/notes_date_text.h: "MM/DD/YYYY hh:mm:ss AM", a date
// alone or a time alone), the user's date form; the engine reads it back as a
// local automation date. A text that is not such a date gives nothing: its
// property stays unset, and SetRecordDate refuses it as a loss.

#include "engine/refused_dates.h"
#include "platform/outlook/dispatch.h"

#include <QString>

#include <initializer_list>
#include <optional>

// The text before its first ";", every "Creation Date : " removed, as an
// automation date (a time alone falls on 30 December 1899, the automation
// calendar's day 0).
std::optional<double> ParseCreationDate(const QString &text);

// Sets date properties of the item to the date of a record text, as above; an
// empty text sets nothing. A text that is no date, and a date the item does not
// take (one before 1601, where the times of an Outlook store begin), are left out
// and refused in dates under the field's name (words a user knows). False when
// the item refused the date.
bool SetRecordDate(const outlook::DispatchRef &item, std::initializer_list<outlook::DispId> ids, const QString &text,
                   const QString &field, RefusedDates &dates);
