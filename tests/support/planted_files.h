#pragma once

// What another process of the same user may put under the name of a file
// that a program reads: a FIFO that never opens, links to a file elsewhere or
// to the zero device, a hard link of a file elsewhere, a sparse file of 4 GiB.
// A program reading the name as a work file (platform/folders/work_file.h)
// refuses each at once, with the reason given here.

#include <QString>

#include <functional>
#include <vector>

namespace ferrytest {

struct PlantedFile {
    const char *name;
    // Puts the kind under path; the links lead to outside, an existing file.
    std::function<bool(const QString &path, const QString &outside)> plant;
    QString reason; // what the refusal says after the quoted name (for the sparse file, its start)
};

std::vector<PlantedFile> plantedFiles();

} // namespace ferrytest
