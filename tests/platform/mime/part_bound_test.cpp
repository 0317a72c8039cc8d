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

// The parts of the message as the import reads it.
qsizetype PartsOfMessage(const QByteArray &bytes)
{
    gmime::Initialise();
    const gmime::Object<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.constData(), gsize(bytes.size())));
    const gmime::Object<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    const gmime::Object<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
    if (!message || !g_mime_message_get_mime_part(message.get()))
        return 0;
    return PartsWithin(g_mime_message_get_mime_part(message.get()));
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

constexpr qsizetype kBound = 4;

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
        const gmime::PartCut cut = gmime::CutAtPartBound(c.message, kBound);
        const qsizetype counted = c.parts + c.more;
        EXPECT_EQ(cut.parts, counted);
        EXPECT_EQ(cut.leftOut, std::max<qsizetype>(0, counted - kBound));
        if (counted <= kBound) {
            EXPECT_TRUE(cut.kept.isEmpty());
            continue;
        }
        EXPECT_EQ(PartsOfMessage(cut.kept), kBound - c.more);
        EXPECT_EQ(gmime::CutAtPartBound(cut.kept, kBound).parts, kBound);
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
    const gmime::PartCut cut = gmime::CutAtPartBound(message, kBound);
    EXPECT_EQ(cut.parts, 5);
    EXPECT_EQ(cut.leftOut, 1);
    EXPECT_EQ(cut.kept, before + "--c--\r\n--b--\r\n");
}

// A message of many parts, and one nested deeper than GMime reads: counted as
// GMime reads it.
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
    } cases[] = {
        {"20,000 parts", Message(Multipart("b", Parts("b", 20000)))},
        {"multiparts nested 1,100 deep", Message(nested)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype parts = PartsOfMessage(c.message);
        const gmime::PartCut cut = gmime::CutAtPartBound(c.message, 1000);
        EXPECT_EQ(cut.parts, parts);
        EXPECT_EQ(cut.leftOut, parts - 1000);
        EXPECT_EQ(PartsOfMessage(cut.kept), 1000);
    }
}
