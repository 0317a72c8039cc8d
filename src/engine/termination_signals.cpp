/*
 * Turns SIGTERM, SIGINT and SIGHUP into a quit of the Qt event loop through a self-pipe. The
 * handler only sets an atomic flag and writes a byte, and a socket notifier on the read end quits
 * the application. While a CommandInProgress is alive, the same flag makes the Outlook layer
 * refuse calls.
 */
#include "engine/termination_signals.h"

#include "platform/outlook/dispatch.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = { -1, -1 };
std::atomic<bool> g_terminationRequested { false };
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler sets the flag");
int g_commandDepth = 0; // main thread only

void onSignal(int signal)
{
    // Only async-signal-safe calls here: the event loop and the waits do the rest.
    g_terminationRequested.store(true);
    const char byte = char(signal);
    // The write end is non-blocking, so a full pipe never stalls the handler.
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

} // namespace

void QuitOnTerminationSignals()
{
    // If the pipe cannot be made, no handler is installed and the signals keep their default
    // action.
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // The pipe is left unread: it stays readable for every later wait.
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        // Because the pipe is never drained, the notifier would fire on every loop pass, so it
        // disables itself.
        notifier->setEnabled(false);
        QCoreApplication::quit();
    });
    outlook::setCallStop([] { return g_commandDepth > 0 && TerminationRequested(); });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : { SIGTERM, SIGINT, SIGHUP })
        ::sigaction(signal, &action, nullptr);
}

bool TerminationRequested()
{
    return g_terminationRequested.load();
}

int TerminationWakeDescriptor()
{
    return g_signalPipe[0];
}

CommandInProgress::CommandInProgress()
{
    ++g_commandDepth;
}

CommandInProgress::~CommandInProgress()
{
    --g_commandDepth;
}
