#pragma once

#include <QString>

namespace ferry::window::detail {

// The per-user folder that holds the sockets of the open windows:
// $XDG_RUNTIME_DIR/Ferrymail when XDG_RUNTIME_DIR is set, else "Runtime" in the
// data folder ($FERRYMAIL_HOME, else $XDG_DATA_HOME/Ferrymail, else
// ~/.local/share/Ferrymail). Only the path; nothing is created here.
//
// Kept apart in this file because the folders layer computes the same paths; this
// layer will call that one once both are in the same tree.
QString runtimeFolderPath();

} // namespace ferry::window::detail
