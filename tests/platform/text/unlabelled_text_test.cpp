/*
 * Tests decodeUnlabelledText, which reads bytes that carry no charset label. A byte-order mark
 * selects UTF-8, UTF-16LE or UTF-16BE. Text without a mark is read as UTF-8 when all of it is
 * valid, and anything else is read one byte per character. Every case also goes through
 * UnlabelledTextDecoder in each two-block split and byte by byte. It must give the same text or
 * the same refusal reason, so block boundaries can never change the outcome.
 */
#include "platform/text/unlabelled_text.h"

#include "qt_printers.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The encoder's default flags write no byte-order mark; the cases prepend their own mark bytes.
QByteArray utf16(QStringConverter::Encoding encoding, const QString &text)
{
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

// The bytes decoded a block at a time as a file's reader decodes them: text
// without a mark that proves not to be UTF-8 is decoded again from its start,
// one byte per character.
std::optional<QString> decodedInBlocks(const QList<QByteArrayView> &blocks, QString *reason)
{
    using Decoder = ferry::UnlabelledTextDecoder;
    // The mark-or-UTF-8 reading runs first. Only a result other than Text or NotItsMark moves on
    // to the one-byte reading, which starts over with a new decoder and empty text.
    for (const Decoder::Reading reading : {Decoder::Reading::MarkOrUtf8, Decoder::Reading::OneBytePerChar}) {
        Decoder decoder(reading);
        QString text;
        Decoder::Result result = Decoder::Result::Text;
        // Once add returns anything but Text, the remaining blocks are skipped, and finish is
        // called only if every block was accepted.
        for (const QByteArrayView block : blocks)
            if (result == Decoder::Result::Text)
                result = decoder.add(block, &text);
        if (result == Decoder::Result::Text)
            result = decoder.finish(&text);
        if (result == Decoder::Result::Text)
            return text;
        // NotItsMark is final: text that breaks its own mark is refused, not retried one byte per
        // character.
        if (result == Decoder::Result::NotItsMark) {
            *reason = decoder.reason();
            return std::nullopt;
        }
    }
    // The one-byte reading accepts any bytes, so reaching this point is itself a test failure.
    ADD_FAILURE() << "the one-byte reading failed";
    return std::nullopt;
}

// The bytes decoded whole; decoded in blocks split at every place, and a byte
// at a time, they give the same.
std::optional<QString> decoded(const QByteArray &bytes, QString *reason)
{
    const std::optional<QString> whole = ferry::decodeUnlabelledText(bytes, reason);
    std::vector<QList<QByteArrayView>> splits;
    // at runs from 0 to size inclusive, so the splits include one with an empty first block and
    // one with an empty last block. For example, three bytes give four splits, plus the
    // byte-at-a-time list of three blocks.
    for (qsizetype at = 0; at <= bytes.size(); ++at)
        splits.push_back({QByteArrayView(bytes).first(at), QByteArrayView(bytes).sliced(at)});
    QList<QByteArrayView> single;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        single.append(QByteArrayView(bytes).sliced(i, 1));
    splits.push_back(single);
    for (const QList<QByteArrayView> &blocks : splits) {
        QString blockReason;
        const std::optional<QString> inBlocks = decodedInBlocks(blocks, &blockReason);
        EXPECT_EQ(inBlocks, whole) << "in " << blocks.size() << " blocks, the first of " << blocks.first().size() << " bytes";
        if (!whole) {
            // A refusal must carry the same reason, however the bytes were split.
            EXPECT_EQ(blockReason, *reason);
        }
    }
    return whole;
}

// An incomplete last UTF-8 character, or valid UTF-8 after an invalid byte, sends the whole text
// to one byte per character. A mark is dropped only at the very start, so a second mark stays as
// U+FEFF and a mark alone gives empty text.
TEST(UnlabelledText, AMarkNamesTheEncodingElseUtf8WhenValidElseOneBytePerCharacter)
{
    const QString names = QStringLiteral("/pst/J\u00fcrgen M\u00fcller.pst,/pst/\u6731.pst,\U0001F600\r\n");
    const struct {
        const char *name;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + names.toUtf8(), names},
        {"UTF-16LE with a mark", "\xFF\xFE" + utf16(QStringConverter::Utf16LE, names), names},
        {"UTF-16BE with a mark", "\xFE\xFF" + utf16(QStringConverter::Utf16BE, names), names},
        {"a second mark is text", "\xEF\xBB\xBF\xEF\xBB\xBFx", QStringLiteral("\uFEFFx")},
        {"a mark alone", "\xFF\xFE", QString()},
        {"UTF-8 without a mark", names.toUtf8(), names},
        {"plain ASCII", "a,b\r\n", QStringLiteral("a,b\r\n")},
        {"one byte per character", "/pst/J\xfcrgen M\xfcller.pst,\x9c", QStringLiteral("/pst/J\u00fcrgen M\u00fcller.pst,\u009c")},
        {"an incomplete last UTF-8 character", "/pst/\xe6\x9c", QStringLiteral("/pst/\u00e6\u009c")},
        {"a mark's first byte alone", "\xEF", QStringLiteral("\u00ef")},
        {"UTF-8 after a byte that is not", "\xfc/\xe6\x9c\xb1", QStringLiteral("\u00fc/\u00e6\u009c\u00b1")},
        {"a U+FEFF inside text without a mark", "a\xEF\xBB\xBF" "b", QStringLiteral("a\uFEFFb")},
        {"nothing", QByteArray(), QString()},
    };
    // SCOPED_TRACE names the case in every failure reported inside decoded, including the
    // per-split checks.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString reason;
        const std::optional<QString> text = decoded(c.bytes, &reason);
        ASSERT_TRUE(text) << reason.toStdString();
        EXPECT_EQ(*text, c.text);
    }
}

// Nothing is replaced: text that its mark names wrongly is not read.
TEST(UnlabelledText, TextThatDoesNotFollowItsMarkIsNotRead)
{
    // Each case pairs the bytes with the exact reason text the decoder must give.
    const struct {
        const char *name;
        QByteArray bytes;
        const char *reason;
    } cases[] = {
        {"Latin-1 after a UTF-8 mark", "\xEF\xBB\xBF/pst/J\xfcrgen.pst", "begins with a UTF-8 byte-order mark but is not UTF-8 text"},
        {"an odd byte after a UTF-16LE mark", QByteArray("\xFF\xFE" "a\0b", 5), "begins with a UTF-16LE byte-order mark but is not UTF-16LE text"},
        {"a lone surrogate after a UTF-16LE mark", QByteArray("\xFF\xFE" "a\0\x00\xD8" "b\0", 8),
         "begins with a UTF-16LE byte-order mark but is not UTF-16LE text"},
        {"a lone surrogate after a UTF-16BE mark", QByteArray("\xFE\xFF\xDC\x00", 4),
         "begins with a UTF-16BE byte-order mark but is not UTF-16BE text"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString reason;
        // nullopt is the refusal. The reason comes from the whole-buffer decode, which decoded has
        // already matched against every split.
        EXPECT_FALSE(decoded(c.bytes, &reason));
        EXPECT_EQ(reason, QLatin1String(c.reason));
    }
}

} // namespace
