/*
 * Encodes and decodes the frames of a window connection, laid out as in frame.h. A reader first
 * hands kFrameHeaderSize bytes to parseFrameHeader, which rejects a wrong magic, a nonzero
 * reserved field, an unknown type and lengths that are too large or do not suit the type. It then
 * reads payloadSize() bytes and gives them to frameFromPayload, which splits them into the sender
 * id and the data.
 */
#include "platform/window/frame.h"

#include "platform/window/window_names.h"

#include <QtEndian>

namespace ferry::window::detail {

namespace {

constexpr quint32 kMagic = 0x314d5746; // "FWM1" read as little-endian

} // namespace

QByteArray encodeFrame(const Frame &frame)
{
    Q_ASSERT(frame.senderId.size() <= kMaxSenderIdSize);
    Q_ASSERT(quint64(frame.data.size()) <= kMaxCopyDataSize);
    // The zero fill leaves bytes 6 and 7, the reserved field, at 0; parseFrameHeader rejects any
    // header in which they are not.
    QByteArray bytes(kFrameHeaderSize, '\0');
    char *p = bytes.data();
    qToLittleEndian<quint32>(kMagic, p);
    p[4] = char(frame.type);
    // The id length fits one byte because the assertion above keeps it at 64 or less.
    p[5] = char(frame.senderId.size());
    qToLittleEndian<quint64>(frame.value, p + 8);
    qToLittleEndian<quint32>(quint32(frame.data.size()), p + 16);
    bytes.append(frame.senderId);
    bytes.append(frame.data);
    return bytes;
}

std::optional<FrameHeader> parseFrameHeader(const char *bytes)
{
    if (qFromLittleEndian<quint32>(bytes) != kMagic || qFromLittleEndian<quint16>(bytes + 6) != 0)
        return std::nullopt;
    FrameHeader header;
    const quint8 type = quint8(bytes[4]);
    header.senderIdSize = quint8(bytes[5]);
    header.value = qFromLittleEndian<quint64>(bytes + 8);
    header.dataSize = qFromLittleEndian<quint32>(bytes + 16);
    if (header.senderIdSize > kMaxSenderIdSize)
        return std::nullopt;
    switch (type) {
    case quint8(FrameType::CopyData):
        if (header.dataSize > kMaxCopyDataSize)
            return std::nullopt;
        break;
    case quint8(FrameType::Close):
        if (header.dataSize != 0)
            return std::nullopt;
        break;
    case quint8(FrameType::Result):
        // A Result carries only its value, so it may name no sender and hold no data.
        if (header.dataSize != 0 || header.senderIdSize != 0)
            return std::nullopt;
        break;
    default:
        return std::nullopt;
    }
    header.type = FrameType(type);
    return header;
}

std::optional<Frame> frameFromPayload(const FrameHeader &header, const QByteArray &payload)
{
    if (payload.size() != header.payloadSize())
        return std::nullopt;
    Frame frame;
    frame.type = header.type;
    frame.value = header.value;
    frame.senderId = payload.left(header.senderIdSize);
    frame.data = payload.mid(header.senderIdSize);
    // An empty sender id passes: the message names no window.
    if (!frame.senderId.isEmpty() && !isValidWindowId(frame.senderId))
        return std::nullopt;
    return frame;
}

} // namespace ferry::window::detail
