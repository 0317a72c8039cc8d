#pragma once

// A bound on the parts of a MIME message, and on the nesting of its
// multiparts, kept before GMime reads it. GMime keeps about 2 KB of every part
// it builds (its object, its headers), so a message of small parts within the
// bound of its file holds millions of them and the memory of one item has no
// practical bound; and it checks every line that begins with "--" against the
// boundary of every multipart open there, so that its time is the depth of the
// nesting times the lines (about 10 s for 8 MiB of such lines within 1023
// nested multiparts). The parts are counted in
// one pass over the bytes, read as GMime reads them: a line opens a part when it
// is the delimiter of a multipart open at that place ("--" and the multipart's
// boundary, blanks after it allowed), not its close delimiter (the same
// followed by "--"); the delimiter of an enclosing multipart ends the inner ones
// there; the header block of a part ends at its first empty line or at a
// delimiter, and its last Content-Type names its kind and boundary (a part without one within a
// multipart/digest is a message); an attached message (message/rfc822,
// rfc2822, global or news, not base64, quoted-printable or uuencoded) is read
// on as a message of its own; a multipart nested deeper than GMime reads (1024
// levels) opens no parts. A boundary named anywhere else, in a body or in a
// header block that is not a part's, opens nothing. The count is GMime's or,
// for a few malformed shapes, more, never less: a delimiter that ends the
// bytes, or that stands first in a header block, where GMime reads it as a
// line of the block, opens a part here.

#include <QByteArray>
#include <QByteArrayView>

namespace gmime {

struct PartCut {
    // The parts the message opens, those of its nested multiparts and attached
    // messages included.
    qsizetype parts = 0;
    // The deepest nesting of its multiparts (those of attached messages
    // included, none deeper than GMime reads): 1 for a message of one
    // multipart of leaf parts, 0 for none.
    int depth = 0;
    // Of the parts, those from the cut on: the first part past the bound on
    // parts, or the first whose content opens a multipart nested deeper than
    // the bound on depth, whichever comes first, and every part after it.
    qsizetype leftOut = 0;
    // The cut is at a multipart nested too deep (else past the bound on parts).
    bool deep = false;
    // When some are left out, the message as GMime is to read it: its bytes up
    // to the line that opens the first part left out, then the close
    // delimiters of the multiparts open there, innermost first, so that every
    // part before it is read whole, as it came.
    QByteArray kept;
};

// The message cut after its first maxParts parts, or before its first part
// whose content opens a multipart nested deeper than maxDepth (at least 1);
// in time linear in its size, with memory bounded by the depth GMime reads.
PartCut CutAtPartBound(QByteArrayView message, qsizetype maxParts, int maxDepth);

} // namespace gmime
