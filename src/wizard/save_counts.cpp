/*
 * Adds one file's counts into the run's totals field by field, and names the non-zero counts in
 * one line of text.
 */
#include "wizard/save_counts.h"

#include <QStringList>

SaveCounts &SaveCounts::operator+=(const SaveCounts &other)
{
    saved += other.saved;
    savedWithLoss += other.savedWithLoss;
    skipped += other.skipped;
    notSaved += other.notSaved;
    failed += other.failed;
    return *this;
}

QString SaveCountsText(const SaveCounts &counts)
{
    const struct {
        int count;
        const char *what;
    } parts[] = {
        {counts.saved - counts.savedWithLoss, "saved"},
        {counts.savedWithLoss, "saved with a loss"},
        {counts.skipped, "skipped"},
        {counts.notSaved, "not saved"},
        {counts.failed, "failed"},
    };
    QStringList named;
    for (const auto &part : parts) {
        if (part.count == 0)
            continue;
        // Only the first non-zero part carries "item(s)". With only skipped at 2, the text is "2
        // item(s) skipped".
        named << (named.isEmpty() ? QStringLiteral("%1 item(s) %2") : QStringLiteral("%1 %2"))
                     .arg(part.count)
                     .arg(QLatin1String(part.what));
    }
    return named.join(QStringLiteral(", "));
}
