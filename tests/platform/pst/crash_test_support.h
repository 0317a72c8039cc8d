#pragma once

// Runs the crash writer with the write journal shim loaded, and reads back
// what it wrote.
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
// other bytes for the numbers in otherBytes. Throws pst::Error when the store
// cannot be opened or read.
std::set<int> messagesIn(const std::string& path, const std::set<int>& otherBytes = {});

} // namespace crashtest
