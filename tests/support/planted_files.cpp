/*
 * Builds the planted kinds that planted_files.h describes, each a plant function that creates the
 * kind under path with POSIX calls or QFile and reports success, plus the refusal reason. Only the
 * links use outside, the caller's existing file; the other kinds ignore it.
 */
#include "planted_files.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace ferrytest {

std::vector<PlantedFile> plantedFiles()
{
    const auto native = [](const QString &path) { return QFile::encodeName(path); };
    return {
        {"FIFO", [=](const QString &path, const QString &) { return ::mkfifo(native(path).constData(), 0600) == 0; },
         QStringLiteral("is a FIFO, not a regular file")},
        {"symbolic link to a file elsewhere",
         [=](const QString &path, const QString &outside) {
             return ::symlink(native(outside).constData(), native(path).constData()) == 0;
         },
         QStringLiteral("is a symbolic link")},
        {"symbolic link to the zero device",
         [=](const QString &path, const QString &) { return ::symlink("/dev/zero", native(path).constData()) == 0; },
         QStringLiteral("is a symbolic link")},
        {"hard link of a file elsewhere",
         [=](const QString &path, const QString &outside) {
             // The hard link raises the shared file's link count to 2, the count the reason
             // quotes.
             return ::link(native(outside).constData(), native(path).constData()) == 0;
         },
         QStringLiteral("has 2 links; a work file has only one")},
        {"sparse file of 4 GiB",
         [=](const QString &path, const QString &) {
             QFile file(path);
             // 4 << 30 is 4294967296 bytes; resize makes the file sparse, so no data is written.
             return file.open(QIODevice::WriteOnly) && file.resize(qint64(4) << 30);
         },
         QStringLiteral("holds 4294967296 bytes, more than the ")},
    };
}

} // namespace ferrytest
