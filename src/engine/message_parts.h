#pragma once

// The parts of an item's MIME message ("EmlFile.Eml"), which the engine reads
// twice with GMime: once for its lines of what the import reads by a guess,
// once in the import itself. Both read the message within the bound on its
// parts, cut before GMime builds any of them (platform/mime/part_bound.h).

#include "platform/mime/part_bound.h"

#include <QByteArray>
#include <QString>

class CLogManager;

// The most parts one item's message keeps. Real mail has a few hundred at
// most; GMime keeps about 2 KB of each part in each of the two readings, where
// a message at the 1 GiB bound of its file may hold ten million small parts.
// At this bound a message read as the engine reads it stays far below 200 MiB
// (bench/item_records).
inline constexpr int kMaxMessageParts = 5000;

// The message file's bytes cut at the bound.
gmime::PartCut CutMessageParts(const QByteArray &message);

// Puts the cut message in place of the message file at path, so that the
// import reads it, and writes the loss of the item (named by its subject) that
// counts the parts left out. False, with the file removed and a loss that
// says so, when the cut message cannot be written: the item then goes without
// its message, as one whose message cannot be imported.
bool KeepMessageParts(const QString &path, const gmime::PartCut &cut, const QString &subject, CLogManager &log);
