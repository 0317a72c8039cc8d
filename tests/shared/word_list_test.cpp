/*
 * Checks shared::wordList on zero to three words: none gives an empty text, one stands alone, and
 * only the last two are joined by "and".
 */
#include "shared/word_list.h"

#include <gtest/gtest.h>

TEST(WordList, JoinsTheLastTwoWithAndTheOthersWithCommas)
{
    const struct {
        QStringList words;
        const char *list;
    } cases[] = {
        {{}, ""},
        {{"the start"}, "the start"},
        {{"the start", "the end"}, "the start and the end"},
        {{"the sent date", "the start", "the end"}, "the sent date, the start and the end"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shared::wordList(c.words), QString::fromUtf8(c.list)) << c.list;
}
