#pragma once

#include <QByteArray>
#include <QString>

namespace ferry::window::detail {

// Every window is a socket file in the runtime folder, named by the window's id:
// "t" and 32 hex digits of the SHA-256 of its title (UTF-16LE) for a titled window,
// "u" and 32 random hex digits for a window without title. Any title maps to a
// short, safe file name, and a title can only ever be found under its own name.
QByteArray windowIdForTitle(const QString &title);
QByteArray newUntitledWindowId();

// True for an id of the form above; ids that come from a peer are checked with
// this before they are used as a file name.
bool isValidWindowId(const QByteArray &id);

// Full path of the socket of a window in the given folder.
QString windowSocketPath(const QString &folder, const QByteArray &id);

} // namespace ferry::window::detail
