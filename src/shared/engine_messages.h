#pragma once

// Message numbers carried in dwData of the WM_COPYDATA messages between the
// wizard and the engine.

#include <QtGlobal>

#include <cstdint>

namespace shared {

enum EngineMessage : std::uint32_t {
    EngineMsgOpenTarget = 1124,    // wizard to engine, OpenTargetRecord
    EngineMsgCreateFolder = 1125,  // wizard to engine, CreateFolderRecord
    EngineMsgSaveItem = 1126,      // wizard to engine, SaveItemRecord
    EngineMsgImagePage = 1127,     // wizard to engine, ImagePageRecord
    EngineMsgReuseTarget = 1128,   // wizard to engine, OpenTargetRecord
    EngineMsgLoginOk = 1129,       // engine to wizard, no data
    EngineMsgLoginFailed = 1130,   // engine to wizard, JobFailedReply
    EngineMsgLogPath = 1131,       // engine to wizard, LogPathReply
    EngineMsgReason = 1132,        // engine to wizard, ReasonReply
    EngineMsgPstFile = 1133,       // engine to wizard, PstFileReply
};

// The answers of command 1126 (EngineMsgSaveItem).
enum SaveItemAnswer : qint64 {
    SaveItemNotSaved = 0,
    SaveItemSaved = 1,         // saved whole
    SaveItemSavedWithLoss = 2, // saved, but without a part; the 1132 replies before the answer say which
};

} // namespace shared
