#include "platform/mime/gmime_objects.h"
#include "platform/mime/part_bound.h"

#include <gtest/gtest.h>

namespace {

// The parts GMime builds within the entity as the bound counts them: every
// part of a multipart, and those within the attached messages, nested ones
// included.
qsizetype PartsWithin(GMimeObject *entity)
{
    qsizetype parts = 0;
    if (GMIME_IS_MULTIPART(entity)) {
        GMimeMultipart *multipart = GMIME_MULTIPART(entity);
        for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
            parts += 1 + PartsWithin(g_mime_multipart_get_part(multipart, i));
    } else if (GMIME_IS_MESSAGE_PART(entity)) {
        if (GMimeMessage *message = g_mime_message_part_get_message(GMIME_MESSAGE_PART(entity)))
            if (GMimeObject *body = g_mime_message_get_mime_part(message))
                parts += PartsWithin(body);
    }
    return parts;
}

// The deepest nesting of the multiparts GMime builds from the entity on,
// those within attached messages included; a multipart that holds no parts
// is left out, as is one nested deeper than GMime reads (it keeps its body as
// its preface).
int DepthWithin(GMimeObject *entity)
{
    int depth = 0;
    if (GMIME_IS_MULTIPART(entity)) {
        GMimeMultipart *multipart = GMIME_MULTIPART(entity);
        const int count = g_mime_multipart_get_count(multipart);
        for (int i = 0; i < count; ++i)
            depth = std::max(depth, DepthWithin(g_mime_multipart_get_part(multipart, i)));
        return count > 0 ? depth + 1 : 0;
    }
    if (GMIME_IS_MESSAGE_PART(entity)) {
        if (GMimeMessage *message = g_mime_message_part_get_message(GMIME_MESSAGE_PART(entity)))
            if (GMimeObject *body = g_mime_message_get_mime_part(message))
                depth = DepthWithin(body);
    }
    return depth;
}

// The message as the import reads it: its parts and their nesting.
struct Reading {
    qsizetype parts = 0;
    int depth = 0;
};
Reading ReadAsTheImport(const QByteArray &bytes)
{
    gmime::Initialise();
    const gmime::Object<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.constData(), gsize(bytes.size())));
    const gmime::Object<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    const gmime::Object<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
    if (!message || !g_mime_message_get_mime_part(message.get()))
        return {};
    GMimeObject *body = g_mime_message_get_mime_part(message.get());
    return {PartsWithin(body), DepthWithin(body)};
}

qsizetype PartsOfMessage(const QByteArray &bytes)
{
    return ReadAsTheImport(bytes).parts;
}

QByteArray Part(const QByteArray &boundary, const QByteArray &text)
{
    return "--" + boundary + "\r\nContent-Type: text/plain\r\n\r\n" + text + "\r\n";
}

QByteArray Parts(const QByteArray &boundary, int count, const QByteArray &text = "x")
{
    QByteArray parts;
    for (int i = 0; i < count; ++i)
        parts += Part(boundary, text + QByteArray::number(i));
    return parts;
}

// A multipart entity: its header block, its parts and its close delimiter.
QByteArray Multipart(const QByteArray &boundary, const QByteArray &parts, const QByteArray &subtype = "mixed")
{
    return "Content-Type: multipart/" + subtype + "; boundary=\"" + boundary + "\"\r\n\r\n" + parts + "--" + boundary
        + "--\r\n";
}

QByteArray Message(const QByteArray &body)
{
    return "From: a@example.com\r\nSubject: parts\r\nMIME-Version: 1.0\r\n" + body;
}

// Multiparts nested `depth` deep, their boundaries the prefix and their level:
// each holds a text part and then the next, the innermost a second text part.
QByteArray Nested(const QByteArray &prefix, int depth, int level = 1)
{
    const QByteArray boundary = prefix + QByteArray::number(level);
    const QByteArray inner = level < depth ? Nested(prefix, depth, level + 1) : "Content-Type: text/plain\r\n\r\nleaf\r\n";
    return Multipart(boundary, Part(boundary, "a") + "--" + boundary + "\r\n" + inner);
}

constexpr qsizetype kBound = 4;
constexpr int kDepth = 3;

} // namespace

// Each message is counted as GMime reads it, and one past the bound is cut
// before its first part past the bound, with its open multiparts closed: GMime
// reads exactly the bound's parts from the cut bytes.
TEST(PartBound, CountsThePartsGMimeReadsAndCutsBeforeTheFirstPastTheBound)
{
    const QByteArray attached = "Content-Type: message/rfc822\r\n\r\n" + Message(Multipart("m", Parts("m", 3)));
    const struct {
        const char *name;
        QByteArray message;
        qsizetype parts;
        qsizetype more = 0; // the parts counted that GMime does not read
    } cases[] = {
        {"a single part", Message("Content-Type: text/plain\r\n\r\nbody\r\n--b\r\n"), 0},
        {"within the bound", Message(Multipart("b", Parts("b", 4))), 4},
        {"one past the bound", Message(Multipart("b", Parts("b", 5))), 5},
        {"a multipart within, cut within it",
         Message(Multipart("b", Part("b", "a") + "--b\r\n" + Multipart("c", Parts("c", 5)) + Part("b", "z"))), 8},
        {"a multipart within, closed before the cut",
         Message(Multipart("b", "--b\r\n" + Multipart("c", Parts("c", 2)) + Parts("b", 4))), 7},
        {"the delimiter of the outer multipart ends the inner one",
         Message(Multipart("b", "--b\r\n" + Multipart("c", Parts("c", 2)).chopped(7) + Parts("b", 4))), 7},
        {"delimiters with blanks after them, LF line ends",
         Message(Multipart("b", Parts("b", 6).replace("--b\r\n", "--b \t\n"))), 6},
        {"a boundary in a body and in a text part's header opens nothing",
         Message(Multipart("b", "--b\r\nContent-Type: text/plain; boundary=t\r\n\r\n--t\r\n--c\r\n--b-\r\n\r\n--t--\r\n"
                                    + Parts("b", 5))),
         6},
        {"a delimiter ends a part's header block",
         Message(Multipart("b", "--b\r\nContent-Type: text/plain\r\n--b\r\n\r\nx\r\n" + Parts("b", 5))), 7},
        {"parts of one field each and no empty line", Message(Multipart("b", QByteArray("--b\r\nX: y\r\n").repeated(6))), 6},
        {"the close delimiter, then parts of another boundary in the epilogue",
         Message(Multipart("b", Parts("b", 2)) + Parts("b", 4)), 2},
        {"a digest, its parts messages of their own",
         Message(Multipart("d", "--d\r\n\r\n" + Message(Multipart("m", Parts("m", 3))) + "--d\r\n\r\n"
                                    + Message("Content-Type: text/plain\r\n\r\nx\r\n"),
                           "digest")),
         5},
        {"an attached message with its own parts", Message(Multipart("b", "--b\r\n" + attached + Parts("b", 2))), 6},
        {"an attached message in base64 is a leaf",
         Message(Multipart("b", "--b\r\nContent-Transfer-Encoding: base64\r\n" + attached + Parts("b", 4))), 5},
        {"the message itself an attached message", Message(attached), 3},
        // Malformed shapes GMime reads with a part less than the bound counts:
        // the count may be more than GMime's, never less.
        {"a delimiter first in a header block", Message(Multipart("b", "--b\r\n" + Parts("b", 5))), 5, 1},
        {"a delimiter that ends the bytes", Message(Multipart("b", Parts("b", 3)).chopped(7) + "--b\r\n"), 3, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(PartsOfMessage(c.message), c.parts) << "the case as GMime reads it";
        const gmime::PartCut cut = gmime::CutAtPartBound(c.message, kBound, kDepth);
        const qsizetype counted = c.parts + c.more;
        EXPECT_EQ(cut.parts, counted);
        EXPECT_EQ(cut.leftOut, std::max<qsizetype>(0, counted - kBound));
        if (counted <= kBound) {
            EXPECT_TRUE(cut.kept.isEmpty());
            continue;
        }
        EXPECT_EQ(PartsOfMessage(cut.kept), kBound - c.more);
        EXPECT_FALSE(cut.deep);
        EXPECT_EQ(gmime::CutAtPartBound(cut.kept, kBound, kDepth).parts, kBound);
    }
}

// A message whose multiparts nest deeper than the bound is cut before the
// part whose content opens the first one too deep; everything from there on
// is left out, and GMime reads the parts before it, nested within the bound.
// Of the two bounds, the one passed first cuts.
TEST(PartBound, CutsBeforeThePartThatOpensAMultipartNestedDeeperThanTheBound)
{
    const QByteArray attached = "--b\r\nContent-Type: message/rfc822\r\n\r\n";
    const struct {
        const char *name;
        QByteArray message;
        qsizetype parts;
        int depth;
        qsizetype leftOut = 0;
        bool deep = true;
        qsizetype maxParts = 1000;
    } cases[] = {
        {"nested to the bound", Message(Nested("n", 3)), 6, 3},
        {"nested to the bound twice, closed between",
         Message(Multipart("b", "--b\r\n" + Nested("n", 2) + "--b\r\n" + Nested("m", 2))), 10, 3},
        {"one deeper", Message(Nested("n", 4)), 8, 4, 3},
        {"one deeper, then parts of the outer multipart",
         Message(Multipart("b", Part("b", "a") + "--b\r\n" + Nested("n", 3) + Parts("b", 2))), 10, 4, 5},
        {"one deeper within an attached message",
         Message(Multipart("b", attached + Message(Nested("n", 3)) + Parts("b", 1))), 8, 4, 4},
        {"far deeper", Message(Nested("n", 40)), 80, 40, 75},
        {"past the bound on parts first", Message(Multipart("b", Parts("b", 5) + "--b\r\n" + Nested("n", 3))), 12, 4, 8,
         false, 4},
        {"deeper first, past the bound on parts later",
         Message(Multipart("b", "--b\r\n" + Nested("n", 3) + Parts("b", 5))), 12, 4, 8, true, 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Reading read = ReadAsTheImport(c.message);
        ASSERT_EQ(read.parts, c.parts) << "the case as GMime reads it";
        ASSERT_EQ(read.depth, c.depth) << "the case as GMime reads it";
        const gmime::PartCut cut = gmime::CutAtPartBound(c.message, c.maxParts, kDepth);
        EXPECT_EQ(cut.parts, c.parts);
        EXPECT_EQ(cut.depth, c.depth);
        EXPECT_EQ(cut.leftOut, c.leftOut);
        if (c.leftOut == 0) {
            EXPECT_TRUE(cut.kept.isEmpty());
            continue;
        }
        EXPECT_EQ(cut.deep, c.deep);
        const Reading kept = ReadAsTheImport(cut.kept);
        EXPECT_EQ(kept.parts, c.parts - c.leftOut);
        EXPECT_LE(kept.depth, kDepth);
        const gmime::PartCut again = gmime::CutAtPartBound(cut.kept, c.maxParts, kDepth);
        EXPECT_EQ(again.parts, kept.parts);
        EXPECT_EQ(again.depth, kept.depth);
        EXPECT_EQ(again.leftOut, 0);
    }
}

// The cut keeps the bytes before the first part past the bound as they came,
// then closes the multiparts open there, the innermost first.
TEST(PartBound, KeepsTheBytesBeforeTheCutAndClosesTheOpenMultiparts)
{
    const QByteArray before = Message("Content-Type: multipart/mixed; boundary=b\r\n\r\npreface\r\n" + Part("b", "a")
                                      + "--b\r\nContent-Type: multipart/alternative; boundary=c\r\n\r\n" + Part("c", "b")
                                      + Part("c", "c"));
    const QByteArray message = before + Part("c", "d") + "--c--\r\n--b--\r\n";
    const gmime::PartCut cut = gmime::CutAtPartBound(message, kBound, kDepth);
    EXPECT_EQ(cut.parts, 5);
    EXPECT_EQ(cut.leftOut, 1);
    EXPECT_EQ(cut.kept, before + "--c--\r\n--b--\r\n");
}

// A message of many parts, and one nested deeper than GMime reads: counted as
// GMime reads it, and cut at either bound.
TEST(PartBound, CountsManyPartsAndDeepNestingAsGMimeReadsThem)
{
    QByteArray nested = "Content-Type: text/plain\r\n\r\nleaf\r\n";
    for (int level = 1100; level-- > 0;) {
        const QByteArray boundary = "n" + QByteArray::number(level);
        nested = Multipart(boundary, "--" + boundary + "\r\n" + nested);
    }
    const struct {
        const char *name;
        QByteArray message;
        qsizetype maxParts;
        int maxDepth;
        qsizetype keptParts;
    } cases[] = {
        {"20,000 parts", Message(Multipart("b", Parts("b", 20000))), 1000, 2000, 1000},
        {"multiparts nested 1,100 deep", Message(nested), 1000, 2000, 1000},
        // Each multipart's one part is the next: 63 of them hold the 64 kept.
        {"multiparts nested 1,100 deep, cut 64 deep", Message(nested), 1000, 64, 63},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Reading read = ReadAsTheImport(c.message);
        const gmime::PartCut cut = gmime::CutAtPartBound(c.message, c.maxParts, c.maxDepth);
        EXPECT_EQ(cut.parts, read.parts);
        EXPECT_EQ(cut.depth, read.depth);
        EXPECT_EQ(cut.leftOut, read.parts - c.keptParts);
        const Reading kept = ReadAsTheImport(cut.kept);
        EXPECT_EQ(kept.parts, c.keptParts);
        EXPECT_LE(kept.depth, c.maxDepth);
    }
}
