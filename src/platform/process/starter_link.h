#pragma once
// The link between a program that serves the commands of the program that
// started it (the engine and the wizard) and that starter: a connected pair of
// Unix stream sockets. The starter keeps one end, which no program it starts
// ever inherits; the started program inherits the other, whose number the
// variable FERRYMAIL_STARTER_FD names.
//
// Over the link the started program says once that it is ready (its window is
// open), so that its starter waits for that, however slow the machine, and
// learns at once when the program ended without getting ready. And the started
// program learns that its starter has gone: the starter let go of the link, or
// ended however it ended (the system closes its end then), so that it does not
// wait for commands that will never come.
//
// Both ends are close-on-exec in the starter; the started program's end loses
// the flag in the started program's own process alone, just before the
// program starts (start_program.h), so no other program the starter starts,
// at any moment and by any means, ever holds it.

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace ferry {

inline constexpr const char *kStarterLinkVariable = "FERRYMAIL_STARTER_FD";

// The starter's side.
class StarterLink
{
public:
    // A new link; null with the reason when the system gives no socket pair.
    static std::unique_ptr<StarterLink> create(QString *error);
    // Lets go of the link: the started program learns that its starter has gone.
    ~StarterLink();
    StarterLink(const StarterLink &) = delete;
    StarterLink &operator=(const StarterLink &) = delete;

    // The started program's end, which the program must inherit under
    // kStarterLinkVariable; -1 once handed over.
    int startedEnd() const { return m_startedEnd; }
    // Closes this program's copy of the started program's end once the program
    // has been started (or could not be): only the started program holds it then.
    void handedOver();

    enum class Readiness {
        Ready,    // the started program said it is ready
        Ended,    // its end was closed first: it ended without getting ready
        TimedOut, // neither within the limit
    };
    // Waits until the started program says it is ready or has ended, at most
    // `limit` (a bound for a program that hangs, not a pace).
    Readiness waitUntilReady(std::chrono::milliseconds limit);

private:
    StarterLink(int ownEnd, int startedEnd) : m_ownEnd(ownEnd), m_startedEnd(startedEnd) {}

    int m_ownEnd;
    int m_startedEnd;
};

// The started program's side.
class StartedLink : public QObject
{
public:
    // Takes the end that the starter handed over: the variable is removed from
    // the environment and the descriptor kept from the programs this one starts.
    // Only an end of a socket pair made by a program of this user is taken:
    // connected, not listening, and with no name at either end, so neither a
    // listening socket (which any program of the user could connect to) nor a
    // connection to another program is ever taken for the starter. Null with
    // *error empty when the program was started without a link; null with the
    // reason, the descriptor left alone, when the variable names no such end.
    static std::unique_ptr<StartedLink> adopt(QString *error);
    ~StartedLink() override;

    // Tells the starter that this program is ready; false when it has gone.
    bool sayReady();
    // Calls `gone` once, from the event loop of the calling thread, when the
    // starter has gone (at the loop's next turn when it is gone already).
    // `gone` must not destroy the link.
    void watchStarter(std::function<void()> gone);

private:
    explicit StartedLink(int fd) : m_fd(fd) {}
    void onReadable();

    int m_fd;
    QSocketNotifier *m_notifier = nullptr;
    std::function<void()> m_gone;
};

} // namespace ferry
