#pragma once
// The per-user folders that hold everything Ferrymail writes.
//
// On Windows the programs wrote their work files beside their executables: the
// work folder "Temp" (the item files that pass from the wizard to the engine),
// the engine's "Log" folder, the launcher's "qTemp" folder and the request and
// answer files of the helper programs; the wizard's "log.txt" went to the system
// temporary folder. An installed program folder is not writable here, so all of
// it lives in one per-user data folder, which every program computes the same
// way (the engine therefore reads the same work folder as the wizard):
//
//   data folder      $FERRYMAIL_HOME when set, else $XDG_DATA_HOME/Ferrymail,
//                    else ~/.local/share/Ferrymail
//   work folder      <data>/Temp/
//   log folder       <data>/Log/
//   qTemp folder     <data>/qTemp/
//   system temporary <data>/SystemTemp/   (private; never the shared /tmp)
//   runtime folder   $XDG_RUNTIME_DIR/Ferrymail/ when that variable is set,
//                    else <data>/Runtime/  (sockets and locks)
//
// Each function creates its folder when missing and checks it as
// ensurePrivateFolder() does (mode 0700, owned by the user, not a symbolic link).
// Paths end in "/" where the Windows paths ended in a backslash.
// FERRYMAIL_HOME must be absolute; relative XDG variables are ignored, as the
// XDG base directory rules say.

#include "platform/folders/private_folder.h"

namespace ferry {

FolderResult dataFolder();
FolderResult workFolder();
FolderResult logFolder();
FolderResult qTempFolder();
FolderResult systemTempFolder();
FolderResult runtimeFolder();

} // namespace ferry
