#pragma once

// A PST file that its engine left without closing it (the engine was killed or
// crashed) holds its last commits in its commit slots; its file header, which
// other programs read, may still be that of the last flush, up to about a
// second earlier. Opening the file for writing through the PST library adopts
// the last commit slot and writes it to the file header; closing it flushes.
// Afterwards every program that reads the file sees every item the engine
// saved into it.
//
// The file is opened as the engine opened it (outlook/pst_file.h): walked to
// from its folder without a name looked up again, never a file of the site's
// mailbox folders.

#include <QString>

// Brings the PST file up to its last commit; false with the reason when it
// cannot be opened for writing or closed.
bool CompletePstFile(const QString &path, QString *error);

// The line that says so: "The PST file "<path>" was completed after the engine
// ended."
QString PstFileCompletedText(const QString &path);
