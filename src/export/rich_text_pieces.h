#pragma once

// Reading a long rich text piece by piece: one read returns only so much text.

#include "platform/notes/lncpp.h"

#include <QString>

#include <functional>

// One read: the text from start towards end, and in *next the cursor behind it.
using RichTextPieceReader = std::function<QString(const LNRTCursor &start, const LNRTCursor &end, LNRTCursor *next)>;

// The text from start to end, read piece after piece. The reading ends at the
// end cursor, at an empty piece, or after a piece that leaves the cursor where it
// was, so no behaviour of the library keeps it reading forever. Pieces that are
// equal do not end it: a repetitive text has equal pieces and still goes on.
// A stop asked for (platform/richtext/stop_question.h) ends it between pieces.
QString ReadRichTextPieces(LNRTCursor start, const LNRTCursor &end, const RichTextPieceReader &read);
