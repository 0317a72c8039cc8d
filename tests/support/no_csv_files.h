#pragma once

// What a user may pick in place of a CSV file to import: a FIFO that never
// opens, a link to the zero device, a sparse file one byte past the 64 MiB a
// CSV file may hold, a file of one line end more than the lines it may hold. An import reading the pick as a CSV file
// (platform/text/csv_file.h) refuses each at once, with the reason given here.

#include <QString>

#include <functional>
#include <vector>

namespace ferrytest {

struct NoCsvFile {
    const char *name;
    std::function<bool(const QString &path)> plant; // puts the kind under path
    QString reason;                                   // what the refusal says after the quoted path
};

std::vector<NoCsvFile> noCsvFiles();

} // namespace ferrytest
