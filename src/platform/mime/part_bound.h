#pragma once

// A bound on the parts of a MIME message, kept before GMime reads it. GMime
// keeps about 2 KB of every part it builds (its object, its headers), so a
// message of small parts within the bound of its file holds millions of them
// and the memory of one item has no practical bound. The parts are counted in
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
    // Of them, those past the bound.
    qsizetype leftOut = 0;
    // When some are left out, the message as GMime is to read it: its bytes up
    // to the line that opens the first part past the bound, then the close
    // delimiters of the multiparts open there, innermost first, so that every
    // part before it is read whole, as it came.
    QByteArray kept;
};

// The message cut after its first maxParts parts; in time linear in its size,
// with memory bounded by the depth GMime reads.
PartCut CutAtPartBound(QByteArrayView message, qsizetype maxParts);

} // namespace gmime
