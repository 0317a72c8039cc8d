#pragma once

// The parts of an item's MIME message ("EmlFile.Eml"), which the engine reads
// twice with GMime: once for its lines of what the import reads by a guess,
// once in the import itself. Both read the message within the bounds on its
// parts and on their nesting, cut before GMime builds any of them
// (platform/mime/part_bound.h).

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

// The deepest nesting of multiparts one item's message keeps. Real mail nests
// a few levels (mixed, related, alternative), a few more for each message
// forwarded as an attachment within it: 64 holds a chain of some twenty such
// forwards. GMime checks every line that begins with "--" against the boundary
// of every multipart open there; at this bound an item whose message is 8 MiB
// of such lines is saved in about 2 s, where 1023 levels took 24 s
// (bench/item_records).
inline constexpr int kMaxMessageDepth = 64;

// The message file's bytes cut at the bounds.
gmime::PartCut CutMessageParts(const QByteArray &message);

// Puts the cut message in place of the message file at path, so that the
// import reads it, and writes the loss of the item (named by its subject) that
// names the bound that cut the message and counts the parts left out. False,
// with the file removed and a loss that says so, when the cut message cannot
// be written: the item then goes without its message, as one whose message
// cannot be imported.
bool KeepMessageParts(const QString &path, const gmime::PartCut &cut, const QString &subject, CLogManager &log);
