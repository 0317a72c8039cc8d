#pragma once

// The step markers of the item import in the step log: each marker is followed
// by an empty CR LF text, so two empty lines follow it; and the names of what
// a loss line names.

#include "engine/log_manager.h"

// A name in a loss line: in quotes, its first 100 characters and "…" when it is longer.
inline QString QuotedName(const QString &name)
{
    qsizetype shown = 100;
    if (name.size() <= shown)
        return u'"' + name + u'"';
    if (name.at(shown - 1).isHighSurrogate())
        --shown;
    return u'"' + name.first(shown) + QStringLiteral("\u2026\"");
}

// The item in a loss line: its subject, or that it has none.
inline QString ItemName(const QString &subject)
{
    return subject.isEmpty() ? QStringLiteral("the item without a subject") : QStringLiteral("the item ") + QuotedName(subject);
}

inline void WriteStepMarker(CLogManager &log, const QString &marker)
{
    // One append: the marker's own line end and two empty lines.
    log.WriteGeneratorLog(marker + QStringLiteral("\r\n\r\n"));
}
