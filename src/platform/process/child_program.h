#pragma once
// A program started as a child of this process, so that this process learns
// when it ended and how: its exit status, or the signal that ended it. A
// program that crashes or is killed ends without saying so; its starter, which
// waits for its answers, learns of the end at once and can name it.
//
// The program is started as startProgram starts one (start_program.h): from
// its absolute path with an argument list, never through a shell, in a
// session of its own, handed the other end of a starter link that it alone
// inherits. It is watched through a process descriptor (pidfd), so a wait for
// its end is a wait on the event, never a poll. A child still running when
// its handle goes is reaped once it ends by a thread of its own, so it never
// stays behind as a zombie.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <chrono>
#include <memory>
#include <optional>

namespace ferry {

class StarterLink;

// How a program ended.
struct ProgramEnd {
    enum class Kind {
        Exited,   // it returned or called exit: code is its exit status
        Signaled, // a signal ended it: code is the signal
        Unknown,  // it ended, but its status could not be had (another part of the process reaped it)
    };
    Kind kind = Kind::Unknown;
    int code = 0;
    bool coreDumped = false;
};

// "it exited with status 3", "it was killed by signal 9 (SIGKILL)", "it was
// killed by signal 11 (SIGSEGV) and left a core dump", "how it ended cannot be
// learned".
QString programEndText(const ProgramEnd &end);

class ChildProgram
{
public:
    // Starts the program as a child, handing it the other end of the link;
    // null with the reason (as startProgram words it) when it cannot be started.
    static std::unique_ptr<ChildProgram> start(const QString &program, const QStringList &arguments,
                                               StarterLink &link, QString *error);
    ~ChildProgram();
    ChildProgram(const ChildProgram &) = delete;
    ChildProgram &operator=(const ChildProgram &) = delete;

    qint64 pid() const { return m_pid; }

    // True once the program has ended (it is then reaped and end() says how);
    // waits at most `limit` for that, returning at the end. A limit of 0 only
    // looks. Without a process descriptor (a kernel without them) it only looks.
    bool waitForEnd(std::chrono::milliseconds limit);
    // How it ended, once waitForEnd said it did.
    const std::optional<ProgramEnd> &end() const { return m_end; }

private:
    ChildProgram(qint64 pid, int processFd) : m_pid(pid), m_processFd(processFd) {}
    bool reap();

    qint64 m_pid;
    int m_processFd;
    std::optional<ProgramEnd> m_end;
};

} // namespace ferry
