#pragma once

// The step markers of the item import in the step log: each marker is followed
// by an empty CR LF text, so two empty lines follow it.

#include "engine/log_manager.h"

inline void WriteStepMarker(CLogManager &log, const QString &marker)
{
    // One append: the marker's own line end and two empty lines.
    log.WriteGeneratorLog(marker + QStringLiteral("\r\n\r\n"));
}
