#pragma once

// Runs the crash writer with the write journal shim loaded, and reads back
// what it wrote.
#include "crash_writer_mail.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>

#include <set>
#include <string>

namespace crashtest {

struct WriterRun {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

// Runs pst_crash_writer with the arguments, its file watched by the shim
// under the given PST_JOURNAL_* settings.
WriterRun runWriter(const QStringList& args, const std::string& watched, const QProcessEnvironment& settings);

// The numbers of the crash writer's messages in the store, each checked
// against what the writer saved (a wrong one fails the current test): the
// bytes of the variant `variants` gives a number, else the first. Throws
// pst::Error when the store cannot be opened or read.
std::set<int> messagesIn(const std::string& path, const Variants& variants = {});

} // namespace crashtest
