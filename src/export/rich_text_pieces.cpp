/*
 * Concatenates the pieces a reader returns, moving start to each reported next cursor until end,
 * an empty piece, no progress, or a requested stop.
 */
#include "export/rich_text_pieces.h"

#include "platform/richtext/stop_question.h"

QString ReadRichTextPieces(LNRTCursor start, const LNRTCursor &end, const RichTextPieceReader &read)
{
    QString text;
    while (start < end && !richtext::stopRequested()) {
        LNRTCursor next = start;
        const QString piece = read(start, end, &next);
        if (piece.isEmpty())
            break;
        text += piece;
        if (!(start < next))
            break;
        start = next;
    }
    return text;
}
