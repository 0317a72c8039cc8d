/*
 * Tests two helpers for header text labelled UTF-8 that is not. RelabelledAsLatin1() changes only
 * the charset label of the named parameter's extended value to iso-8859-1, and leaves unlabelled
 * values and parameters whose names merely end in that name untouched. ReencodeMislabelledWords()
 * rewrites encoded words and reports through its out parameter how the text was read.
 */
#include "platform/mime/mislabelled_text.h"

#include <gtest/gtest.h>

TEST(MislabelledText, RelabelsOnlyTheLabelOfTheNamedParameter)
{
    // Matching the parameter ignores case ("FileName"), and in a value split into numbered pieces
    // only the first piece carries a label.
    const struct {
        const char *parameter;
        QByteArray text;
        QByteArray relabelled;
    } cases[] = {
        {"filename", "attachment; filename*=UTF-8''Caf%E9.txt", "attachment; filename*=iso-8859-1''Caf%E9.txt"},
        {"filename", "attachment;\r\n FileName*0*=\"utf-8'en'Caf%E9\"; filename*1=x",
         "attachment;\r\n FileName*0*=\"iso-8859-1'en'Caf%E9\"; filename*1=x"},
        // "name" is no part of "filename", and a value without a label stays.
        {"name", "attachment; filename*=utf-8''a%E9; name=plain", "attachment; filename*=utf-8''a%E9; name=plain"},
        {"name", "application/pdf; name*=utf-8''a%E9; x=1", "application/pdf; name*=iso-8859-1''a%E9; x=1"},
        {"filename", "attachment; filename=\"it's.txt\"", "attachment; filename=\"it's.txt\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(gmime::RelabelledAsLatin1(c.text, c.parameter), c.relabelled) << c.text.toStdString();
}

TEST(MislabelledText, ReencodesOnlyRunsOfWordsLabelledUtf8ThatAreNot)
{
    // Across these cases, reading is SystemCodePage when the only run was not UTF-8, Mixed when a
    // run mixed valid and invalid bytes, and Utf8 when nothing was rewritten.
    const struct {
        QByteArray text;
        QByteArray reencoded;
        ferry::TextReading reading;
    } cases[] = {
        {"=?utf-8?Q?Caf=E9?=.txt", "=?utf-8?q?Caf=C3=A9?=.txt", ferry::TextReading::SystemCodePage},
        {"=?US-ASCII*en?B?k3GU?= x", "=?utf-8?q?=E2=80=9Cq=E2=80=9D?= x", ferry::TextReading::SystemCodePage},
        // Words with blanks between them are one run, read together.
        {"a =?utf-8?Q?Gr=C3=BC?= \t=?utf-8?Q?=DFe?= b", "a =?utf-8?q?Gr=C3=BC=C3=9Fe?= b", ferry::TextReading::Mixed},
        {"=?utf-8?Q?Gr=C3?= =?utf-8?Q?=BC?=", "=?utf-8?Q?Gr=C3?= =?utf-8?Q?=BC?=", ferry::TextReading::Utf8},
        {"=?iso-8859-1?Q?Caf=E9?=", "=?iso-8859-1?Q?Caf=E9?=", ferry::TextReading::Utf8},
        {"no words =? at all ?=", "no words =? at all ?=", ferry::TextReading::Utf8},
    };
    for (const auto &c : cases) {
        // Starting from Mixed shows that the call sets reading even where it leaves the text
        // unchanged.
        ferry::TextReading reading = ferry::TextReading::Mixed;
        // A rewritten run becomes one word with the lower-case "utf-8?q?" form; text that is left
        // alone keeps its own spelling.
        EXPECT_EQ(gmime::ReencodeMislabelledWords(c.text, &reading), c.reencoded) << c.text.toStdString();
        EXPECT_EQ(reading, c.reading) << c.text.toStdString();
    }
}
