#pragma once

#include "platform/window/window_ref.h"

#include <QByteArray>
#include <QtGlobal>

namespace ferry::window {

// What a window does with the messages it receives.
//
// The calls come on the thread that owns the window, one message at a time,
// except for messages that a peer sends back to a window while that window's
// program waits in its own sendCopyData/sendClose to that peer: those run on the
// waiting thread, inside the send call (see window_messages.h). A handler whose
// window is used as the sender of messages from another thread must therefore
// be safe to call from that thread.
class WindowHandler
{
public:
    virtual ~WindowHandler() = default;

    // WM_COPYDATA: dwData, the data, and the window the sender named as its own
    // (wParam; null when it named none). The result is what the sender's call returns.
    virtual qint64 onCopyData(const WindowRef &sender, quint64 dwData, const QByteArray &data) = 0;

    // WM_CLOSE. The sender's call returns once this has returned. To end the
    // program, ask the event loop to quit rather than exiting here, so that the
    // sender still gets its answer.
    virtual void onClose() {}
};

} // namespace ferry::window
