/*
 * Lists the work folder once into a set of encoded file names, then removes each named file found
 * in that set. A listing error ends the listing early, so only names read before it can be
 * removed.
 */
#include "export/work_file_removal.h"

#include <QFile>

#include <filesystem>
#include <system_error>
#include <unordered_set>

namespace fs = std::filesystem;

void RemoveWorkFiles(const QString &workFolder, std::span<const char16_t *const> names)
{
    std::error_code error;
    std::unordered_set<std::string> present;
    for (fs::directory_iterator it(QFile::encodeName(workFolder).toStdString(), error), end; !error && it != end;
         it.increment(error))
        present.insert(it->path().filename().string());
    for (const char16_t *name : names) {
        const QString file = QString::fromUtf16(name);
        if (present.contains(QFile::encodeName(file).toStdString()))
            QFile::remove(workFolder + file);
    }
}
