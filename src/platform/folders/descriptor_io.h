#pragma once
// Reading and writing a whole file through its open descriptor, straight to the
// system: a read or a write cut short (by a signal, or a partial transfer) goes
// on where it stopped.

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace ferry {

// The bytes from the descriptor's position to the end of the file, but never
// more than `most`: the buffer starts with room for sizeHint + 1 bytes (one more
// than the file holds shows its end) and grows up to `most`. Nothing, with the
// errno of the failed read in *code, when a read fails.
std::optional<QByteArray> readToEnd(int fd, qsizetype sizeHint, qsizetype most, int *code);

// Writes every byte and closes the descriptor, whatever happens: 0 when all of
// them were written and the close did not fail, else the errno of the failure
// (EIO for a write that wrote nothing).
int writeAllAndClose(int fd, QByteArrayView bytes);

// Writes every byte, leaving the descriptor open: 0 when all of them were
// written, else the errno of the failure (EIO for a write that wrote nothing).
int writeAll(int fd, QByteArrayView bytes);

} // namespace ferry
