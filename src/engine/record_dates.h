#pragma once

// Dates of the item record. The wizard writes every date in the one date text of
// this system (platform/notes/notes_date_text.h: "MM/DD/YYYY hh:mm:ss AM", a date
// alone or a time alone), the user's date form; the engine reads it back as a
// local automation date. A text that is not such a date gives nothing, and the
// callers then leave their property unset.

#include "platform/outlook/dispatch.h"

#include <QString>

#include <optional>

class CLogManager;

// The text before its first ";", every "Creation Date : " removed, as an
// automation date (a time alone falls on 30 December 1899, the automation
// calendar's day 0).
std::optional<double> ParseCreationDate(const QString &text);

// Sets a date property of the item to the date of a record text, as above; a text
// that is no date sets nothing. A date the item does not take (one before 1601,
// where the times of an Outlook store begin) is left out, and its reason is a loss
// of the item that names the field.
void SetRecordDate(const outlook::DispatchRef &item, outlook::DispId id, const QString &text, const QString &field,
                   CLogManager &log);
