#pragma once

// Dates of the item record. The wizard writes every date in the one date text of
// this system (platform/notes/notes_date_text.h: "MM/DD/YYYY hh:mm:ss AM", a date
// alone or a time alone), the user's date form; the engine reads it back as a
// local automation date. A text that is not such a date gives nothing, and the
// callers then leave their property unset.

#include <QString>

#include <optional>

// The text before its first ";", every "Creation Date : " removed, as an
// automation date (a time alone falls on 30 December 1899, the automation
// calendar's day 0).
std::optional<double> ParseCreationDate(const QString &text);
