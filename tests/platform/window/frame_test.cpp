/*
 * Tests the window message frame. encodeFrame lays out a fixed-size little-endian header followed
 * by the sender id and then the data. parseFrameHeader vets a header on its own, before any
 * payload is read, and frameFromPayload joins a vetted header with the payload bytes into a Frame.
 * The header checks cover the magic, the reserved bits, the type, the size limits and which types
 * may carry a sender or data. The payload check covers the form of the sender id.
 */
#include "platform/window/frame.h"
#include "platform/window/window_names.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace ferry::window::detail;

namespace {

// Builds a header by hand so that values encodeFrame never writes, such as reserved bits or
// unknown types, can be fed in. The layout is magic at byte 0, type at 4, sender id size at 5,
// reserved at 6, value at 8 and data size at 16, all little-endian and ending at byte 20.
QByteArray header(quint32 magic, quint8 type, quint8 idSize, quint16 reserved, quint64 value, quint32 size)
{
    QByteArray bytes(kFrameHeaderSize, '\0');
    qToLittleEndian<quint32>(magic, bytes.data());
    bytes[4] = char(type);
    bytes[5] = char(idSize);
    qToLittleEndian<quint16>(reserved, bytes.data() + 6);
    qToLittleEndian<quint64>(value, bytes.data() + 8);
    qToLittleEndian<quint32>(size, bytes.data() + 16);
    return bytes;
}

// The magic that parseFrameHeader accepts; the wrong-magic case changes only its lowest byte.
constexpr quint32 kMagic = 0x314d5746;

} // namespace

TEST(WindowFrame, EncodedFrameReadsBackWithSenderAndData)
{
    Frame frame;
    frame.type = FrameType::CopyData;
    frame.value = 0xfedcba9876543210ull;
    frame.senderId = windowIdForTitle(QStringLiteral("<GUID>{1}"));
    frame.data = QByteArray("\0record\xff", 8);
    const QByteArray bytes = encodeFrame(frame);
    // The frame is the header, then the sender id, then the eight data bytes, with nothing between
    // or after them.
    ASSERT_EQ(bytes.size(), kFrameHeaderSize + frame.senderId.size() + 8);
    EXPECT_EQ(bytes.left(4), QByteArray("FWM1"));

    const std::optional<FrameHeader> parsed = parseFrameHeader(bytes.constData());
    ASSERT_TRUE(parsed);
    // frameFromPayload takes the parsed header and every byte after it.
    const std::optional<Frame> back = frameFromPayload(*parsed, bytes.mid(kFrameHeaderSize));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->type, FrameType::CopyData);
    EXPECT_EQ(back->value, frame.value);
    EXPECT_EQ(back->senderId, frame.senderId);
    EXPECT_EQ(back->data, frame.data);
}

TEST(WindowFrame, HeadersThatAreNotOursOrTooLargeAreRejected)
{
    struct Case
    {
        const char *what;
        QByteArray bytes;
        bool valid;
    };
    // Types 1 to 3 pass and 0 and 4 do not. Data may reach kMaxCopyDataSize but not one byte more,
    // and a sender id may be 33 bytes but not 65. The close and result cases pass only with no
    // data, and result also only with no sender; any reserved bit fails.
    const Case cases[] = {
        { "copy data at the limit", header(kMagic, 1, 33, 0, 1124, kMaxCopyDataSize), true },
        { "close", header(kMagic, 2, 0, 0, 0, 0), true },
        { "result", header(kMagic, 3, 0, 0, quint64(-1), 0), true },
        { "wrong magic", header(0x314d5747, 1, 0, 0, 1124, 10), false },
        { "reserved bits set", header(kMagic, 1, 0, 1, 1124, 10), false },
        { "unknown type 0", header(kMagic, 0, 0, 0, 0, 0), false },
        { "unknown type 4", header(kMagic, 4, 0, 0, 0, 0), false },
        { "data over the limit", header(kMagic, 1, 0, 0, 1124, kMaxCopyDataSize + 1), false },
        { "huge data", header(kMagic, 1, 0, 0, 1124, 0xffffffffu), false },
        { "sender id too long", header(kMagic, 1, 65, 0, 1124, 0), false },
        { "close with data", header(kMagic, 2, 0, 0, 0, 4), false },
        { "result with data", header(kMagic, 3, 0, 0, 0, 4), false },
        { "result with sender", header(kMagic, 3, 33, 0, 0, 0), false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseFrameHeader(c.bytes.constData()).has_value(), c.valid) << c.what;
}

TEST(WindowFrame, SenderIdsThatAreNotWindowIdsAreRejected)
{
    FrameHeader header;
    header.type = FrameType::CopyData;
    // A path, uppercase hex digits, another first letter, a shorter id, a slash and a NUL are all
    // refused, even though the header's size matches each one.
    for (const QByteArray &id : { QByteArray("../../../etc/passwd/aaaaaaaaaaaaaaaa"),
                                 QByteArray("t0123456789abcdef0123456789ABCDEF"),
                                 QByteArray("x0123456789abcdef0123456789abcdef"),
                                 QByteArray("t0123456789abcdef"), QByteArray("t/"), QByteArray("\0", 1) }) {
        header.senderIdSize = quint8(id.size());
        EXPECT_FALSE(frameFromPayload(header, id).has_value()) << id.toHex().constData();
    }
    // An id from newUntitledWindowId passes the same check.
    const QByteArray good = newUntitledWindowId();
    header.senderIdSize = quint8(good.size());
    EXPECT_TRUE(frameFromPayload(header, good).has_value());
}
