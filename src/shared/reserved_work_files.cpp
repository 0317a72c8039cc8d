/*
 * Tells whether a file name clashes with a work-folder file, matching case-insensitively first
 * against kWorkFolderFiles and then against further names that the engine also uses.
 */
#include "shared/reserved_work_files.h"

#include "shared/work_files.h"

#include <QStringList>

namespace shared {

bool isReservedWorkFileName(const QString &name)
{
    for (QStringView fixed : kWorkFolderFiles)
        if (name.compare(fixed, Qt::CaseInsensitive) == 0)
            return true;
    // Built once, on the first call; these names are reserved too but are not in kWorkFolderFiles.
    static const QStringList more = {QStringLiteral("ch1110.rtf"),    QStringLiteral("ch1111.rtf"),
                                     QStringLiteral("final_header.txt"),
                                     QStringLiteral("TextFile2.txt"), QStringLiteral("TextFile3.txt"),
                                     QStringLiteral("TextFile4.txt"), QStringLiteral("TextFile5.txt")};
    return more.contains(name, Qt::CaseInsensitive);
}

} // namespace shared
