/*
 * Tests the basic value types. LNStringTranslate converts between stored UTF-8 bytes and UTF-16.
 * LNDatetime has a month-first US English text form, which shows the local time of the stored
 * instant. notesrt::parseNotesDateText reads that text form back, and every status code has a
 * text. The time-zone cases run under ScopedTimeZone so the local conversion is checked in several
 * zones.
 */
#include "notes_test_support.h"

#include "platform/notes/notes_date_text.h"
#include "scoped_time_zone.h"

#include <cstring>

namespace {

// The output size is in bytes: a negative outputSize passes sizeof buffer, which is 128 for 64
// UTF-16 units. On failure an empty string is returned, whatever length holds.
QString translate(const QByteArray &bytes, LNSTATUS *status, LNINT outputSize = -1)
{
    char16_t buffer[64] = {};
    LNINT length = -1;
    *status = LNStringTranslate(LNString(bytes), LNCHARSET_UNICODE, outputSize < 0 ? LNINT(sizeof buffer) : outputSize,
                                buffer, &length);
    return QString::fromUtf16(buffer, *status ? 0 : length);
}

} // namespace

TEST(LNStringTranslate, NotesBytesToUtf16)
{
    struct Case {
        QByteArray bytes;
        LNSTATUS status;
        QString text;
    } cases[] = {
        {"", LNNOERROR, ""},
        {"Gr\xc3\xbc\xc3\x9f" "e", LNNOERROR, QStringLiteral("Grüße")},
        {"\xf0\x9f\x98\x80", LNNOERROR, QString::fromUtf8("\xf0\x9f\x98\x80")},  // a surrogate pair
        {"M\xfcller", LNERR_TRANSLATE_FAILED, ""},                                // Latin-1, not UTF-8
        {"cut \xc3", LNERR_TRANSLATE_FAILED, ""},
        {"\xed\xa0\x80", LNERR_TRANSLATE_FAILED, ""},                             // encoded surrogate
    };
    for (const Case &c : cases) {
        LNSTATUS status;
        EXPECT_EQ(translate(c.bytes, &status), c.text) << c.bytes.toHex().constData();
        EXPECT_EQ(status, c.status) << c.bytes.toHex().constData();
    }
}

TEST(LNStringTranslate, NeverWritesPastTheBufferAndNeverRaises)
{
    // Throwing is switched on, yet each failure below still comes back as a status.
    LNSetThrowAllErrorsGlobal(true);
    char16_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    LNINT length = 0;
    // "abcdef" needs 6 units, which is 12 bytes, more than the 6 allowed.
    EXPECT_EQ(LNStringTranslate(LNString("abcdef"), 0, 6, buffer, &length), LNERR_BUFFER_TOO_SMALL);
    // "abc" is 3 units, which is 6 bytes, so it fills the buffer exactly; no terminator is written
    // and buffer[3] keeps its '#'.
    EXPECT_EQ(LNStringTranslate(LNString("abc"), 0, 6, buffer, &length), LNNOERROR);  // exactly fits, no zero
    EXPECT_EQ(QString::fromUtf16(buffer, 4), QStringLiteral("abc#"));
    // 0xFF never begins a valid UTF-8 sequence.
    EXPECT_EQ(LNStringTranslate(LNString("\xff"), 0, 16, buffer, &length), LNERR_TRANSLATE_FAILED);
    LNSetThrowAllErrorsGlobal(false);
}

TEST(LNStringTranslate, Utf16ToNotesBytes)
{
    LNString out;
    LNINT length = 0;
    // ü and ß take two bytes each and € takes three, so the eight characters make 11 bytes, the
    // value the length must report.
    EXPECT_EQ(LNStringTranslate(u"Grüße €", 0, &out, &length), LNNOERROR);
    EXPECT_EQ(out.bytes(), QByteArray("Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac"));
    EXPECT_EQ(length, out.GetByteLength());
    // A high surrogate followed by 'b' is unpaired, so it cannot be converted.
    const char16_t lone[] = {u'a', char16_t(0xD800), u'b', 0};
    EXPECT_EQ(LNStringTranslate(lone, 0, &out, &length), LNERR_TRANSLATE_FAILED);
}

TEST(LNDatetime, TextFormIsMonthFirstUsEnglish)
{
    struct Case {
        int y, mo, d, h, mi, s;  // y 0: no date; h -1: no time
        const char *text;
    } cases[] = {
        {2021, 3, 7, 9, 5, 0, "03/07/2021 09:05:00 AM"},
        {2021, 12, 31, 23, 59, 59, "12/31/2021 11:59:59 PM"},
        {2020, 2, 29, 0, 0, 0, "02/29/2020 12:00:00 AM"},
        {2020, 2, 29, 12, 0, 1, "02/29/2020 12:00:01 PM"},
        {1999, 1, 2, -1, 0, 0, "01/02/1999"},
        {0, 0, 0, 13, 30, 0, "01:30:00 PM"},
        {0, 0, 0, -1, 0, 0, ""},
    };
    // The clock has 12 hours: hour 0 shows as 12 AM, hour 12 as 12 PM, and hour 13 as 01 PM. A
    // date alone or a time alone is shown without the other part.
    for (const Case &c : cases) {
        LNDatetime dt;
        if (c.y) {
            ASSERT_EQ(dt.SetDate(c.mo, c.d, c.y), LNNOERROR);
        }
        if (c.h >= 0) {
            ASSERT_EQ(dt.SetTime(c.h, c.mi, c.s, 0), LNNOERROR);
        }
        LNString text;
        ASSERT_EQ(dt.GetText(&text), LNNOERROR);
        EXPECT_EQ(std::string(text.GetBuf()), c.text);
        // Every text reads back to the value it came from.
        if (*c.text) {
            const auto parsed = notesrt::parseNotesDateText(QString::fromLatin1(c.text));
            ASSERT_TRUE(parsed.has_value()) << c.text;
            EXPECT_EQ(parsed->date, dt.date());
            EXPECT_EQ(parsed->time, dt.time());
        }
    }
}

TEST(LNDatetime, TextIsTheLocalTimeOfTheStoredInstant)
{
    struct Case {
        const char *zone;
        QDate date;   // invalid: no date
        QTime time;   // invalid: no time
        int offset;   // minutes east of UTC
        const char *text;
    } cases[] = {
        // 17:00 at +09:00 is 08:00 UTC.
        {"UTC", QDate(2021, 7, 1), QTime(17, 0), 540, "07/01/2021 08:00:00 AM"},
        {"Asia/Tokyo", QDate(2021, 7, 1), QTime(17, 0), 540, "07/01/2021 05:00:00 PM"},
        {"America/New_York", QDate(2021, 7, 1), QTime(17, 0), 540, "07/01/2021 04:00:00 AM"},
        // The local day may be another than the stored one.
        {"America/New_York", QDate(2021, 7, 1), QTime(0, 30), 540, "06/30/2021 11:30:00 AM"},
        {"Asia/Tokyo", QDate(2021, 1, 15), QTime(9, 0), -300, "01/15/2021 11:00:00 PM"},
        {"Asia/Tokyo", QDate(2021, 12, 31), QTime(20, 0), 0, "01/01/2022 05:00:00 AM"},
        // Each instant takes the offset of its own day: around the changes of 2021
        // in New York (14 March, 7 November) and of a value stored in summer time.
        {"America/New_York", QDate(2021, 3, 14), QTime(6, 30), 0, "03/14/2021 01:30:00 AM"},
        {"America/New_York", QDate(2021, 3, 14), QTime(7, 30), 0, "03/14/2021 03:30:00 AM"},
        {"America/New_York", QDate(2021, 11, 7), QTime(4, 30), 0, "11/07/2021 12:30:00 AM"},
        {"America/New_York", QDate(2021, 11, 7), QTime(7, 30), 0, "11/07/2021 02:30:00 AM"},
        {"UTC", QDate(2021, 3, 28), QTime(3, 30), 120, "03/28/2021 01:30:00 AM"},
        // A date alone and a time alone are shown as stored.
        {"America/New_York", QDate(2021, 7, 1), QTime(), 540, "07/01/2021"},
        {"Asia/Tokyo", QDate(), QTime(17, 0), -300, "05:00:00 PM"},
        // A local day outside the years 1 to 9999 leaves the stored time standing.
        {"UTC", QDate(1, 1, 1), QTime(0, 30), 60, "01/01/0001 12:30:00 AM"},
        {"Asia/Tokyo", QDate(9999, 12, 31), QTime(23, 0), 0, "12/31/9999 11:00:00 PM"},
    };
    // Worked case: 00:30 at +540 is 15:30 UTC on 30 June, and New York in July is UTC−4, which
    // gives 11:30 AM on 30 June. Likewise, 09:00 at −300 is 14:00 UTC, and Tokyo's +9 gives 11:00
    // PM.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.text);
        const ferrytest::ScopedTimeZone zone(c.zone);
        // An invalid QDate or QTime in the table becomes nullopt, so that part is left unset.
        const LNDatetime value = LNDatetime::fromParts(c.date.isValid() ? std::optional<QDate>(c.date) : std::nullopt,
                                                       c.time.isValid() ? std::optional<QTime>(c.time) : std::nullopt,
                                                       c.offset);
        LNString text;
        ASSERT_EQ(value.GetText(&text), LNNOERROR);
        EXPECT_EQ(std::string(text.GetBuf()), c.text);
        // The parts stay the stored wall-clock time.
        EXPECT_EQ(value.GetHour(), c.time.isValid() ? c.time.hour() : 0);
    }
}

TEST(LNDatetime, InvalidValuesAreRefused)
{
    LNDatetime dt;
    // The arguments are month, day and year; 30 February, month 13 and hour 24 are all refused.
    EXPECT_EQ(dt.SetDate(2, 30, 2021), LNERR_INVALID_DATETIME);
    EXPECT_EQ(dt.SetDate(13, 1, 2021), LNERR_INVALID_DATETIME);
    EXPECT_EQ(dt.SetTime(24, 0, 0, 0), LNERR_INVALID_DATETIME);
    // A refused SetDate leaves the date unset.
    EXPECT_FALSE(dt.IsDateSet());
    LNSetThrowAllErrorsGlobal(true);
    // Minute 60 is refused, and with throwing on it raises LNStatusError.
    EXPECT_THROW(dt.SetTime(1, 60, 0, 0), LNStatusError);
    LNSetThrowAllErrorsGlobal(false);
}

TEST(NotesDateText, ParserAcceptsTheOneFormOnly)
{
    using notesrt::parseNotesDateText;
    // One-digit months and days, surrounding spaces and a lower-case "pm" are all accepted.
    EXPECT_EQ(parseNotesDateText(u"3/7/2021")->date, QDate(2021, 3, 7));
    EXPECT_EQ(parseNotesDateText(u" 9:05:00 pm ")->time, QTime(21, 5, 0));
    // 12 AM is hour 0, so 12:15 AM reads back as 00:15.
    EXPECT_EQ(parseNotesDateText(u"12/01/2020 12:15:00 AM")->time, QTime(0, 15, 0));
    // Years are written as numbers ("%d"): the first and last days of the years the
    // date-range dialogs offer, and a year of two digits, which is the year 21.
    EXPECT_EQ(parseNotesDateText(u"1/1/1")->date, QDate(1, 1, 1));
    EXPECT_EQ(parseNotesDateText(u"12/31/9999")->date, QDate(9999, 12, 31));
    EXPECT_EQ(parseNotesDateText(u"03/07/21")->date, QDate(21, 3, 7));
    // Refused forms: ISO and dotted dates, month 13, 30 February, years 0 and 10000, 13 PM, no
    // seconds, a double space, a time with no AM or PM, no space between date and time, and hour 0
    // on the 12-hour clock.
    for (const char16_t *bad : {u"", u"2021-03-07", u"07.03.2021", u"13/01/2021", u"02/30/2021", u"1/1/0",
                                u"1/1/10000", u"03/07/2021 13:00:00 PM", u"03/07/2021 09:05 AM",
                                u"03/07/2021  09:05:00 AM", u"09:05:00", u"03/07/202109:05:00 AM", u"0:10:00 AM"})
        EXPECT_FALSE(parseNotesDateText(bad).has_value()) << QString::fromUtf16(bad).toStdString();
}

TEST(LNStatus, EveryStatusHasATextThatFitsTheBuffer)
{
    const LNSTATUS statuses[] = {
        LNERR_NOT_INITIALIZED, LNERR_API_VERSION, LNERR_NULL_OBJECT, LNERR_INVALID_ARGUMENT,
        LNERR_THREAD_NOT_INITIALIZED, LNERR_SITE_UNREADABLE, LNERR_SERVER_NOT_FOUND, LNERR_PATH_OUTSIDE_SERVER,
        LNERR_FILE_NOT_FOUND, LNERR_NOT_A_DATABASE, LNERR_DATABASE_DAMAGED, LNERR_DATABASE_LOCKED,
        LNERR_DATABASE_VERSION, LNERR_READ_FAILED, LNERR_DATABASE_NOT_OPEN, LNERR_NOTE_NOT_FOUND, LNERR_NOTE_NOT_OPEN,
        LNERR_NOT_A_DOCUMENT, LNERR_VIEWFOLDER_NOT_FOUND, LNERR_ENTRY_NOT_DOCUMENT, LNERR_INDEX_OUT_OF_RANGE,
        LNERR_ENTRY_DAMAGED,
        LNERR_ITEM_NOT_FOUND, LNERR_ITEM_TYPE_MISMATCH, LNERR_ITEM_DAMAGED, LNERR_RICHTEXT_DAMAGED, LNERR_MIME_DAMAGED,
        LNERR_CURSOR_INVALID, LNERR_INVALID_DATETIME, LNERR_DATETIME_NOT_SET, LNERR_TRANSLATE_FAILED,
        LNERR_BUFFER_TOO_SMALL, LNERR_ATTACHMENT_NOT_FOUND, LNERR_FILE_WRITE, LNERR_EXPORT_FORMAT, LNERR_NO_SENT_DATE,
        LNWARN_TOO_MUCH_TEXT};
    for (LNSTATUS s : statuses) {
        char buffer[512];
        const LNINT length = LNGetErrorMessageText(s, buffer, 512, nullptr);
        EXPECT_GT(length, 10) << std::hex << s;
        // rfind with position 0 tests for a prefix, so no known status may fall back to the "Notes
        // error" text used for unknown codes.
        EXPECT_NE(std::string(buffer).rfind("Notes error", 0), 0u) << std::hex << s;
        EXPECT_EQ(LNIsWarning(s), s == LNWARN_TOO_MUCH_TEXT);
    }
    char small[8];
    // A buffer of 8 holds 7 characters plus the terminator, and the return value counts the 7.
    EXPECT_EQ(LNGetErrorMessageText(LNERR_FILE_NOT_FOUND, small, 8), 7);
    EXPECT_STREQ(small, "File do");
    char unknown[64];
    // An unknown code gets "Notes error" followed by the code in upper-case hex.
    LNGetErrorMessageText(0xC0FFEE01, unknown, 64);
    EXPECT_STREQ(unknown, "Notes error 0xC0FFEE01");
}
