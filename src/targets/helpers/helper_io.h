#pragma once

// The input and output of the directory helper programs' mains.

#include "targets/helpers/directory_answers.h"

#include <QByteArray>
#include <QStringList>

#include <memory>

// Every helper takes a password: first thing, the program is kept out of core
// dumps (platform/process/core_dumps.h); a refusal is told on standard error.
void KeepOutOfCoreDumps(const char *program);

// All of standard input.
QByteArray ReadStandardInput();

// The site's directory; null after telling standard error why it cannot be read.
std::shared_ptr<const outlook::Directory> LoadDirectory(const char *program);

// Tells standard error of every entry left out of an answer, and of a failure;
// returns the exit code.
int FinishHelper(const char *program, const HelperExit &exit, const QStringList &leftOut = {});
