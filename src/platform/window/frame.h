#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace ferry::window::detail {

// The messages on a window connection. Each is a 20-byte header, little-endian:
//   0  u32 magic "FWM1"
//   4  u8  type (FrameType)
//   5  u8  length of the sender's window id (0 to 64)
//   6  u16 reserved, 0
//   8  u64 value: dwData of WM_COPYDATA, the handler's result of a Result
//  16  u32 length of the data
// followed by the sender's window id and the data.
enum class FrameType : quint8 {
    CopyData = 1, // WM_COPYDATA
    Close = 2,    // WM_CLOSE
    Result = 3,   // the answer to the message in progress on the connection
};

inline constexpr qsizetype kFrameHeaderSize = 20;
// The largest WM_COPYDATA data accepted; the engine records are at most 10004 bytes.
inline constexpr quint32 kMaxCopyDataSize = 16u * 1024u * 1024u;
inline constexpr int kMaxSenderIdSize = 64;

struct FrameHeader
{
    FrameType type = FrameType::Result;
    quint64 value = 0;
    quint8 senderIdSize = 0;
    quint32 dataSize = 0;

    qsizetype payloadSize() const { return qsizetype(senderIdSize) + qsizetype(dataSize); }
};

struct Frame
{
    FrameType type = FrameType::Result;
    quint64 value = 0;
    QByteArray senderId;
    QByteArray data;
};

// The bytes of a frame. The caller keeps senderId and data within the limits above.
QByteArray encodeFrame(const Frame &frame);

// Reads and checks a header (kFrameHeaderSize bytes); nullopt for a header that is
// not one of ours, names an unknown type, or announces more than the limits allow.
std::optional<FrameHeader> parseFrameHeader(const char *bytes);

// Builds the frame from a checked header and its payload; nullopt when the sender
// id is not a valid window id.
std::optional<Frame> frameFromPayload(const FrameHeader &header, const QByteArray &payload);

} // namespace ferry::window::detail
