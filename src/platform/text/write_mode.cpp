#include "platform/text/write_mode.h"

#include "platform/folders/no_follow_file.h"

#include <QFile>

namespace ferry {

bool writeFileBytes(const QString &path, QByteArrayView bytes, WriteMode mode, QString *error)
{
    QFile file;
    const QIODevice::OpenMode openMode = mode == WriteMode::Append ? QIODevice::Append : QIODevice::WriteOnly;
    if (!openNoFollow(file, path, openMode, error))
        return false;
    if (file.write(bytes.data(), bytes.size()) != bytes.size() || !file.flush()) {
        if (error)
            *error = QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace ferry
