#include "platform/folders/program_folder.h"

#include <QFileInfo>

namespace ferry {

QString programFolder()
{
    // /proc/self/exe names the executable even when it was started through a
    // symbolic link or by a relative path.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(exe).absolutePath() + QLatin1Char('/');
}

} // namespace ferry
