#pragma once

// Which text parts of a MIME message Notes shows as the body when it reads the
// message as rich text. The Notes layer reads its body from them, and the wizard
// names the ones among them that it reads by a guess.

#include <QList>

#include <gmime/gmime.h>

namespace gmime {

// In the message's order: every text/plain and text/html part that is no
// attachment (also one that names a file), outside attached messages; of a
// multipart/alternative only one alternative counts, the first that holds a
// text/plain part, else the first that holds any.
QList<GMimeTextPart *> RichTextBodyParts(GMimeObject *entity);

} // namespace gmime
