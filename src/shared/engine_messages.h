#pragma once

// Message numbers carried in dwData of the WM_COPYDATA messages between the
// wizard and the engine.

#include <cstdint>

namespace shared {

enum EngineMessage : std::uint32_t {
    EngineMsgOpenTarget = 1124,    // wizard to engine, OpenTargetRecord
    EngineMsgCreateFolder = 1125,  // wizard to engine, CreateFolderRecord
    EngineMsgSaveItem = 1126,      // wizard to engine, SaveItemRecord
    EngineMsgImagePage = 1127,     // wizard to engine, ImagePageRecord
    EngineMsgReuseTarget = 1128,   // wizard to engine, OpenTargetRecord
    EngineMsgLoginOk = 1129,       // engine to wizard, no data
    EngineMsgLoginFailed = 1130,   // engine to wizard, no data
    EngineMsgLogPath = 1131,       // engine to wizard, LogPathReply
};

} // namespace shared
