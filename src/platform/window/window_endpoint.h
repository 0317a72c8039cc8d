#pragma once

#include "platform/window/frame.h"
#include "platform/window/window_handler.h"
#include "platform/window/window_ref.h"

#include <QObject>
#include <QString>

class QSocketNotifier;

#include <deque>
#include <memory>
#include <sys/types.h>
#include <vector>

namespace ferry::window {

// A window that other programs can send WM_COPYDATA and WM_CLOSE to: a listening
// socket in the private runtime folder. A window with a title can be found by
// that title (findWindow); a window without one is reached through the handle
// that its own messages carry as their sender.
//
// The window belongs to the thread that opens it, which must run a Qt event loop
// and must also be the one that destroys it. Messages that arrive on their own
// are handled there, one at a time and in the order they came in; a message that
// arrives while a handler runs (say, in a modal dialog's loop) waits until that
// handler has returned. See WindowHandler for the messages that a peer sends back
// during a send call. With no file descriptor left for a new connection, the
// window stops taking connections up for a moment rather than spin.
class WindowEndpoint : public QObject
{
public:
    // Opens a window with the given title, or without one when the title is empty.
    // The handler is not owned and must outlive the window. Null, with a message
    // for the user in *error, when the runtime folder cannot be used or another
    // open window has the same title. A socket left behind by a program that
    // ended is replaced.
    static std::unique_ptr<WindowEndpoint> open(WindowHandler &handler, const QString &title,
                                                QString *error);

    // Closes the window: its socket is removed, and senders whose messages were not
    // handled yet get the result 0. Do not destroy a window from inside its own
    // handler; use deleteLater().
    ~WindowEndpoint() override;

    const QString &title() const { return m_title; }
    const QByteArray &id() const { return m_id; }
    WindowRef ref() const { return WindowRef(m_id); }
    WindowHandler &handler() const { return m_handler; }

    // The memory that the connections hold for their messages not yet handled
    // (read in part, or whole and waiting for their turn). A message's buffer
    // grows with the bytes that arrive, at most to twice them and never past
    // the size its header announces: a header alone takes no more than its own
    // bytes. One connection holds one message, so at most the largest frame;
    // all of them together at most kMaxHeldMessageBytes: past it, the
    // connection that holds the most is dropped (its sender gets no result),
    // until they fit again.
    static constexpr qsizetype kMaxHeldMessageBytes =
        2 * (detail::kFrameHeaderSize + detail::kMaxSenderIdSize + qsizetype(detail::kMaxCopyDataSize));

private:
    struct Inbound;

    WindowEndpoint(WindowHandler &handler, QString title, QByteArray id, QString socketPath,
                   int listenFd, dev_t device, ino_t inode);

    void acceptConnections();
    void pauseAccepting(int error);
    void readFrom(Inbound *inbound);
    void dropReading(Inbound *inbound);
    // Counts the memory of the inbound's buffer as held.
    void holdBuffer(Inbound *inbound);
    void release(Inbound *inbound);
    // Drops connections until the held bytes fit the limit; false when the one
    // being read (`reading`) was among them.
    bool keepWithinHoldLimit(Inbound *reading);
    void deliverWaiting();

    WindowHandler &m_handler;
    const QString m_title;
    const QByteArray m_id;
    const QString m_socketPath;
    int m_listenFd;
    dev_t m_device;
    ino_t m_inode;
    QSocketNotifier *m_listenNotifier = nullptr;
    std::vector<std::unique_ptr<Inbound>> m_reading;
    std::deque<std::unique_ptr<Inbound>> m_waiting;
    bool m_delivering = false;
    qsizetype m_heldBytes = 0;
    std::unique_ptr<char[]> m_readChunk; // what one read takes, before it goes to its message
};

} // namespace ferry::window
