#pragma once

// Whether a file lies on a network file system (NFS, SMB/CIFS, AFS and the like).
// Saving from such a file is slow and fragile, so the source page advises
// copying it first. A path that cannot be examined counts as local.

#include <QString>

bool IsNetworkPath(const QString &path);
