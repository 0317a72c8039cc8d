#pragma once

// The item counts of one source file, or of a whole saving run, and the text
// that names them in a file's status and in the end caption.

#include <QString>

struct SaveCounts {
    int saved = 0;         // arrived in the target, whole or with a loss
    int savedWithLoss = 0; // of those, arrived without a part (a body, an attachment, a field)
    int skipped = 0;       // left out on purpose (outside the date ranges, ...)
    int notSaved = 0;      // sent, but refused by the engine (a refused folder's documents too)
    int failed = 0;        // could not be read or written, so never sent

    SaveCounts &operator+=(const SaveCounts &other);
    // The items that did not arrive at all.
    int Lost() const { return notSaved + failed; }
    // Every item arrived whole and none was skipped.
    bool Clean() const { return savedWithLoss == 0 && skipped == 0 && Lost() == 0; }
};

// Every count that is not zero, each item counted once, in the order saved
// (whole), saved with a loss, skipped, not saved, failed; the first with
// "item(s)": "3 item(s) saved, 1 saved with a loss, 2 skipped, 1 not saved,
// 1 failed". "" when every count is zero.
QString SaveCountsText(const SaveCounts &counts);
