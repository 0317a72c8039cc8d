/*
 * Lists the kinds of non-CSV file a test plants under a path, each with its plant step and the
 * reason the import's refusal should give. Each plant lambda returns false when its system call or
 * QFile write fails, so a test can assert the planting before it imports.
 */
#include "no_csv_files.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace ferrytest {

std::vector<NoCsvFile> noCsvFiles()
{
    return {
        {"a FIFO", [](const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
         QStringLiteral("is a FIFO, not a regular file")},
        {"a link to the zero device",
         [](const QString &path) { return ::symlink("/dev/zero", QFile::encodeName(path).constData()) == 0; },
         QStringLiteral("is a character device, not a regular file")},
        {"a file past the bound",
         [](const QString &path) {
             QFile file(path);
             // 64 << 20 is 67108864, so the resize leaves a sparse file of 67108865 bytes, as the
             // reason text says, without writing its data.
             return file.open(QIODevice::WriteOnly) && file.resize((qint64(64) << 20) + 1);
         },
         QStringLiteral("holds 67108865 bytes, more than the 67108864 bytes a CSV file may hold")},
        {"line ends past the bound of lines",
         [](const QString &path) {
             QFile file(path);
             // 200001 line ends make 200001 empty lines, one more than the 200000 the reason
             // names.
             const QByteArray lineEnds(200001, '\n');
             return file.open(QIODevice::WriteOnly) && file.write(lineEnds) == lineEnds.size();
         },
         QStringLiteral("holds more than 200000 lines")},
    };
}

} // namespace ferrytest
