#include "platform/text/text_mode_file.h"

#include "platform/folders/no_follow_file.h"
#include "platform/text/one_byte_text.h"

#include <QFile>

namespace ferry {

QByteArray toTextModeLineEnds(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + bytes.count('\n'));
    for (const char byte : bytes) {
        if (byte == '\n')
            out.append('\r');
        out.append(byte);
    }
    return out;
}

bool writeTextModeFile(const QString &path, QByteArrayView bytes, WriteMode mode, QString *error)
{
    QFile file;
    const QIODevice::OpenMode openMode = mode == WriteMode::Append ? QIODevice::Append : QIODevice::WriteOnly;
    if (!openNoFollow(file, path, openMode, error))
        return false;
    const QByteArray out = toTextModeLineEnds(bytes);
    if (file.write(out) != out.size() || !file.flush()) {
        if (error)
            *error = QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

TextWriteResult writeOneBytePerCharFile(const QString &path, QStringView text, WriteMode mode)
{
    const OneByteText encoded = toOneBytePerChar(text);
    TextWriteResult result;
    result.cut = encoded.cut;
    result.ok = writeTextModeFile(path, encoded.bytes, mode, &result.error);
    return result;
}

} // namespace ferry
