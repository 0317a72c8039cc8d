#pragma once

// The binary records that travel with the engine commands and replies. Both
// programs build them from these definitions; the layout is fixed byte for byte
// (little-endian integers, UTF-16LE texts in fixed slots).

#include "shared/wide_text.h"

#include <QByteArray>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

namespace shared {

static_assert(std::endian::native == std::endian::little,
              "engine records are copied as they lie in memory, which must be little-endian");

#pragma pack(push, 1)

// Commands 1124 (open the target of a new engine) and 1128 (re-address a running one).
struct OpenTargetRecord {
    WideText<260> pstFolder;          // folder of the PST file, ending in a separator
    WideText<260> pstFileName;        // PST file name ending in ".pst"
    std::int64_t pstSplitSize;        // bytes, 0 = no split
    WideText<500> userName;
    WideText<500> password;           // 1128: the saving mode as decimal text
    WideText<500> serverName;
    WideText<500> targetAddress;
    WideText<500> targetMailbox;
    WideText<500> existingProfile;
    std::uint8_t folderFlag;
    std::uint8_t exchange2013;
    std::uint8_t manualProfile;
    std::uint8_t reserved[5];         // 7051..7054 are 0; 7055 has no meaning
    WideText<260> sourceName;         // file name of the source NSF without extension
};

// Command 1125: create or open a folder of the target store.
struct CreateFolderRecord {
    WideText<5000> folderPath;        // each level followed by a backslash
    std::int32_t folderKind;          // FolderKind
};

// Command 1126: save the item whose files lie in the work folder.
struct SaveItemRecord {
    WideText<300> workFolder;         // ending in a separator
    WideText<300> reservedPath;       // always ""
    WideText<300> attachmentList;     // work folder + "Attchment.txt"
    std::uint8_t noDuplicates;
};

// Command 1127: build the image page.
struct ImagePageRecord {
    WideText<300> folderPath;
};

// Reply 1131: the engine's session log path.
struct LogPathReply {
    WideText<300> logPath;
};

// Reply 1130: why the job of command 1124 failed; the engine ends after it.
struct JobFailedReply {
    WideText<1000> reason;
    std::uint8_t targetRefused;       // 1: the logon succeeded, the target mailbox could not be opened
};

// Reply 1132: one reason, sent while a command is handled and before its answer:
// a part that the saved item lost (1126 answered 2), or why the command failed
// (1125, 1126 or 1128 answered 0).
struct ReasonReply {
    WideText<1000> reason;
};

// Reply 1133: the path of a PST file the job opened for writing (its first
// file, and each file of the size split), sent during the command that opened
// it. The wizard brings these files up to their last commit when the engine
// ends without closing them.
struct PstFileReply {
    WideText<600> path;
};

#pragma pack(pop)

static_assert(sizeof(OpenTargetRecord) == 7576);
static_assert(offsetof(OpenTargetRecord, pstFileName) == 520);
static_assert(offsetof(OpenTargetRecord, pstSplitSize) == 1040);
static_assert(offsetof(OpenTargetRecord, userName) == 1048);
static_assert(offsetof(OpenTargetRecord, password) == 2048);
static_assert(offsetof(OpenTargetRecord, serverName) == 3048);
static_assert(offsetof(OpenTargetRecord, targetAddress) == 4048);
static_assert(offsetof(OpenTargetRecord, targetMailbox) == 5048);
static_assert(offsetof(OpenTargetRecord, existingProfile) == 6048);
static_assert(offsetof(OpenTargetRecord, folderFlag) == 7048);
static_assert(offsetof(OpenTargetRecord, exchange2013) == 7049);
static_assert(offsetof(OpenTargetRecord, manualProfile) == 7050);
static_assert(offsetof(OpenTargetRecord, reserved) == 7051);
static_assert(offsetof(OpenTargetRecord, sourceName) == 7056);
static_assert(sizeof(CreateFolderRecord) == 10004);
static_assert(offsetof(CreateFolderRecord, folderKind) == 10000);
static_assert(sizeof(SaveItemRecord) == 1801);
static_assert(offsetof(SaveItemRecord, reservedPath) == 600);
static_assert(offsetof(SaveItemRecord, attachmentList) == 1200);
static_assert(offsetof(SaveItemRecord, noDuplicates) == 1800);
static_assert(sizeof(ImagePageRecord) == 600);
static_assert(sizeof(LogPathReply) == 600);
static_assert(sizeof(JobFailedReply) == 2001);
static_assert(sizeof(ReasonReply) == 2000);
static_assert(sizeof(PstFileReply) == 1200);

// A record with every byte 0, ready to be filled.
template <typename Record>
Record emptyRecord()
{
    static_assert(std::is_trivially_copyable_v<Record>);
    Record record;
    std::memset(&record, 0, sizeof record);
    return record;
}

template <typename Record>
QByteArray recordBytes(const Record &record)
{
    return QByteArray(reinterpret_cast<const char *>(&record), int(sizeof record));
}

// Empty unless bytes is exactly one record long.
template <typename Record>
std::optional<Record> recordFromBytes(const QByteArray &bytes)
{
    if (bytes.size() != qsizetype(sizeof(Record)))
        return std::nullopt;
    Record record;
    std::memcpy(&record, bytes.constData(), sizeof record);
    return record;
}

} // namespace shared
