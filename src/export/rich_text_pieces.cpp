#include "export/rich_text_pieces.h"

QString ReadRichTextPieces(LNRTCursor start, const LNRTCursor &end, const RichTextPieceReader &read)
{
    QString text;
    while (start < end) {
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
