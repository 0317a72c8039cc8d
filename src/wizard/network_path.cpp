/*
 * Asks statfs for the file system that holds the path and compares its type number with a fixed
 * set of network file system types. An empty path or a failing statfs gives false.
 */
#include "wizard/network_path.h"

#include <QFile>

#include <sys/vfs.h>

bool IsNetworkPath(const QString &path)
{
    struct statfs info {};
    if (path.isEmpty() || statfs(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969UL:      // NFS
    case 0x517BUL:      // SMB
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
    case 0x5346414FUL:  // AFS
    case 0x73757245UL:  // Coda
    case 0x564CUL:      // NCP
    case 0x01021997UL:  // 9P
        return true;
    default:
        return false;
    }
}
