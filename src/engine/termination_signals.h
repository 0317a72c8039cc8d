#pragma once

// The engine's termination signals. SIGTERM, SIGINT and SIGHUP end the event
// loop of the program, so that a terminated engine still releases its files
// and deletes the profile it made (OnDestroy). A signal that arrives while a
// command is handled ends that command first: its waits for the wizard end at
// once (TerminationWakeDescriptor) and its Outlook calls are refused from then
// on, so the command returns at its next call; the release afterwards runs as
// on every way out.

// Call once, from the main thread, after the application object exists.
void QuitOnTerminationSignals();

// True once a termination signal has arrived.
bool TerminationRequested();

// Readable from the first termination signal on (and never read by anyone),
// for waits that must end when the engine is asked to end; -1 before
// QuitOnTerminationSignals.
int TerminationWakeDescriptor();

// Held while a command is handled: the span in which a termination signal
// refuses the Outlook calls.
class CommandInProgress
{
public:
    CommandInProgress();
    ~CommandInProgress();
    CommandInProgress(const CommandInProgress &) = delete;
    CommandInProgress &operator=(const CommandInProgress &) = delete;
};
