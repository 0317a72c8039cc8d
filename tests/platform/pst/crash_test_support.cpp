/*
 * runWriter runs the crash writer as a child process with the write journal shim preloaded and the
 * journal settings in its environment, and returns its exit code and output once it has finished.
 * messagesIn opens a store and checks every message found in the top-level folders of its IPM
 * subtree against what the writer saved for that number and variant, recording each mismatch as a
 * test failure.
 */
#include "crash_test_support.h"

#include "crash_writer_mail.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace pst;

namespace crashtest {

WriterRun runWriter(const QStringList& args, const std::string& watched, const QProcessEnvironment& settings)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QProcessEnvironment::insert overwrites same-named variables. The caller's settings therefore
    // override the system's, and the LD_PRELOAD and PST_JOURNAL_FILE values set next override
    // both.
    env.insert(settings);
    env.insert("LD_PRELOAD", PST_WRITE_JOURNAL_SHIM);
    env.insert("PST_JOURNAL_FILE", QString::fromStdString(watched));
    QProcess writer;
    writer.setProcessEnvironment(env);
    writer.start(PST_CRASH_WRITER, args);
    WriterRun run;
    // After 60 seconds the writer is killed and reaped, so it does not outlive the test. The
    // returned run keeps exitCode -1 and empty output.
    if (!writer.waitForFinished(60000)) {
        writer.kill();
        writer.waitForFinished();
        ADD_FAILURE() << "the crash writer did not finish";
        return run;
    }
    // A writer that crashed or was killed gets -1, which no exit status from 0 to 255 can equal.
    run.exitCode = writer.exitStatus() == QProcess::NormalExit ? writer.exitCode() : -1;
    run.output = writer.readAllStandardOutput();
    run.errors = writer.readAllStandardError();
    return run;
}

std::set<int> messagesIn(const std::string& path, const Variants& variants)
{
    Store store = Store::open(path, false);
    std::set<int> found;
    for (const Folder& folder : store.ipmSubtree().children()) {
        for (uint32_t id : folder.messageIds()) {
            const StoredMessage m = folder.message(id);
            const std::string subject = toUtf8(m.subject());
            // rfind with position 0 checks for the "Crash " prefix. For example, "Crash 12" gives
            // substr(6) = "12", so n = 12.
            if (subject.rfind("Crash ", 0) != 0) {
                ADD_FAILURE() << "unexpected message \"" << subject << "\" in " << path;
                continue;
            }
            const int n = std::stoi(subject.substr(6));
            const auto variant = variants.find(n);
            // A number missing from variants is checked against variant 0.
            const int other = variant == variants.end() ? 0 : variant->second;
            // insert returns false for a number already found, which catches a message stored
            // twice.
            EXPECT_TRUE(found.insert(n).second) << "message " << n << " twice in " << path;
            EXPECT_EQ(m.body(), bodyOf(n, other)) << "message " << n << " in " << path;
            EXPECT_EQ(m.recipients().size(), 1u) << "message " << n << " in " << path;
            // A number whose attachment size is 0 must have no attachment. Any other must have
            // exactly one, with the bytes of its variant.
            if (attachmentSize(n) == 0) {
                EXPECT_TRUE(m.attachments().empty()) << "message " << n << " in " << path;
            } else if (m.attachments().size() != 1 || m.attachments()[0].data() != attachmentOf(n, other)) {
                ADD_FAILURE() << "message " << n << " has lost its attachment in " << path;
            }
        }
    }
    return found;
}

} // namespace crashtest
