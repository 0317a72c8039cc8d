// Work on a large rich-text document asks the stop question of its thread
// between its blocks and ends at the first yes.
#include "platform/richtext/codec.h"
#include "platform/richtext/html.h"
#include "platform/richtext/plain_text.h"
#include "platform/richtext/rtf.h"
#include "platform/richtext/stop_question.h"

#include <QCborMap>
#include <QCborValue>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

using namespace richtext;

constexpr int kParagraphs = 1000;

Paragraph paragraph(int number)
{
    return Paragraph{{TextRun{QStringLiteral("Paragraph %1").arg(number), {}}}, Alignment::Left};
}

// A document of many paragraphs; with a table among them, its stored form
// goes through the general reader rather than the one of plain paragraphs.
Document document(bool withTable)
{
    Document document;
    for (int i = 0; i < kParagraphs; ++i)
        document.blocks.append(paragraph(i));
    if (withTable)
        document.blocks.insert(1, Table{{{TableCell{{paragraph(-1)}}}}});
    return document;
}

// How many blocks the work gave, from its result.
struct Work {
    const char *name;
    bool withTable;
    std::function<qsizetype(const Document &document, const QByteArray &stored)> blocksDone;
};

qsizetype count(const QByteArray &text, const QByteArray &of)
{
    return text.count(of);
}

const Work kWorks[] = {
    {"the decoding of paragraphs", false,
     [](const Document &, const QByteArray &stored) {
         const std::optional<Document> decoded = decode(stored);
         return decoded ? decoded->blocks.size() : qsizetype(0);
     }},
    {"the decoding of paragraphs and a table", true,
     [](const Document &, const QByteArray &stored) {
         const std::optional<Document> decoded = decode(stored);
         return decoded ? decoded->blocks.size() : qsizetype(0);
     }},
    {"the decoding as far as it goes", true,
     [](const Document &, const QByteArray &stored) {
         // The stored form cut short: damaged, so read block by block.
         return decodeAsFarAsItGoes(stored.chopped(3)).document.blocks.size();
     }},
    {"the plain text", false,
     [](const Document &document, const QByteArray &) { return count(toPlainText(document).toUtf8(), "\r\n"); }},
    {"the RTF", false, [](const Document &document, const QByteArray &) { return count(toRtf(document), "\\par"); }},
    {"the HTML", false,
     [](const Document &document, const QByteArray &) { return count(toHtml(document, "Body", 1).text(), "<p>"); }},
};

TEST(RichTextStopQuestion, WorkAsksBetweenItsBlocksAndEndsAtTheFirstYes)
{
    for (const Work &work : kWorks) {
        SCOPED_TRACE(work.name);
        const Document doc = document(work.withTable);
        const QByteArray stored = encode(doc);
        const qsizetype whole = work.blocksDone(doc, stored);
        ASSERT_GE(whole, kParagraphs - 1);
        // Never asked to stop: the whole document, with the question asked
        // at least once a block.
        int asked = 0;
        {
            const StopQuestion question([&asked] {
                ++asked;
                return false;
            });
            EXPECT_EQ(work.blocksDone(doc, stored), whole);
            EXPECT_FALSE(question.stopped());
        }
        EXPECT_GE(asked, kParagraphs);
        for (const int yesAt : {1, asked / 2}) {
            SCOPED_TRACE(yesAt);
            int askedUntilStopped = 0;
            const StopQuestion question([&] { return ++askedUntilStopped >= yesAt; });
            const qsizetype done = work.blocksDone(doc, stored);
            EXPECT_TRUE(question.stopped());
            EXPECT_EQ(askedUntilStopped, yesAt) << "asked again after it said yes";
            EXPECT_LT(done, whole);
        }
    }
}

// Without a question the work runs through; a question lives as long as its
// object, and one put in place inside another adds to it.
TEST(RichTextStopQuestion, AQuestionLivesWithItsObjectAndAddsToAnOuterOne)
{
    EXPECT_FALSE(stopRequested());
    bool outerSays = false, innerSays = false;
    {
        const StopQuestion outer([&] { return outerSays; });
        EXPECT_FALSE(stopRequested());
        {
            const StopQuestion inner([&] { return innerSays; });
            EXPECT_FALSE(stopRequested());
            outerSays = true;
            EXPECT_TRUE(stopRequested());
            EXPECT_TRUE(inner.stopped());
            // Once yes, always yes.
            outerSays = false;
            EXPECT_TRUE(stopRequested());
        }
        EXPECT_TRUE(outer.stopped());
    }
    EXPECT_FALSE(stopRequested());
    // A question of another thread is not this thread's.
    const StopQuestion yes([] { return true; });
    bool otherThread = true;
    std::thread([&otherThread] { otherThread = stopRequested(); }).join();
    EXPECT_FALSE(otherThread);
    EXPECT_TRUE(stopRequested());
}

} // namespace
