#pragma once

// The wizard's program log "log.txt" in the system temporary folder: one line
// per call, each followed by CR LF, written one byte per character in text mode.
// Failures are silent: the log must never stop a run.

#include <QString>

void WriteProgramLog(const QString &text);
