#pragma once

#include <QString>

namespace shared {

// The source file's name as the job record carries it: the text after the last
// separator ("/" of a local path or "\" of a Domino database path) when that
// separator is not the first character (else ""), cut before its first "." when
// that "." is not its first character.
QString sourceNameOf(const QString &sourcePath);

} // namespace shared
