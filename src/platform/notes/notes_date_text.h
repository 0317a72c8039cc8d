#pragma once

// The one text form of Notes dates and times in this system, month first, US
// English, independent of the user's locale:
//   date and time  "MM/DD/YYYY hh:mm:ss AM"   (12-hour clock, "AM" or "PM")
//   date only      "MM/DD/YYYY"
//   time only      "hh:mm:ss AM"
// LNDatetime::GetText writes it; parseNotesDateText is the parser every part of the
// system uses to read such a text back.

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

namespace notesrt {

struct NotesDateText {
    std::optional<QDate> date;
    std::optional<QTime> time;  // whole seconds

    bool operator==(const NotesDateText &) const = default;
};

QString formatNotesDateText(const std::optional<QDate> &date, const std::optional<QTime> &time);

// The same text as ASCII bytes into `out`, which holds kNotesDateTextMax bytes;
// returns their count. Nothing is allocated (the Notes layer writes every date it
// reads this way).
inline constexpr int kNotesDateTextMax = 32;
int writeNotesDateText(const std::optional<QDate> &date, const std::optional<QTime> &time, char *out);

// Reads one value in the form above. Also accepted: one-digit month, day and hour
// and a year of one to four digits ("3/7/2021" or "1/1/1", as dates typed or
// formatted with "%d/%d/%d" look), "am"/"pm" in any case, and blanks around the
// text. Empty when the text is not such a value or names no real date or time
// (years 1 to 9999).
std::optional<NotesDateText> parseNotesDateText(QStringView text);

} // namespace notesrt
