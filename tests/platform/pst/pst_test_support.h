#pragma once

#include "platform/pst/store.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace psttest {

// A fresh path in the test's private temporary folder.
std::string tempPath(const QString& name);

// Runs an installed program; returns its standard output (and error when asked).
// Fails the current test when the program cannot run or exits with an error.
QByteArray run(const QString& program, const QStringList& args, bool withStdErr = false);
bool haveTool(const QString& program);

QByteArray readFile(const QString& path);
// All files below dir, relative paths.
QStringList filesBelow(const QString& dir);
// Text of all files below dir whose name ends with suffix, concatenated.
QByteArray allText(const QString& dir, const QString& suffix = QString());

// Deterministic content used by several tests.
pst::Bytes pattern(size_t size, uint32_t seed);
pst::FileTime fixedTime(int dayOffset = 0);

// Adds one mail with recipients, bodies and (when attachmentSize > 0) one attachment.
uint32_t addMail(pst::Folder& folder, const std::u16string& subject, size_t attachmentSize = 0, bool read = true);

// One item of each kind the engine writes (contact, appointment, task, journal,
// distribution list, sticky note, post), in folders of matching classes.
void addItemKinds(pst::Store& store);

// A readable summary of a whole store from our own reader (tree, classes,
// counts, subjects, recipients, attachments), for comparing stores.
std::string describe(const pst::Store& store);

} // namespace psttest
