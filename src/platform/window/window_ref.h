#pragma once

#include <QByteArray>

namespace ferry::window {

// A handle on a window of this or another program: what FindWindow returns and
// what a command carries in wParam. It names the window's socket in the runtime
// folder, so it stays valid only as long as that window is open; a message to a
// closed window gives the result 0. A null handle names no window.
class WindowRef
{
public:
    WindowRef() = default;
    explicit WindowRef(QByteArray id) : m_id(std::move(id)) {}

    bool isNull() const { return m_id.isEmpty(); }
    const QByteArray &id() const { return m_id; }

    friend bool operator==(const WindowRef &, const WindowRef &) = default;

private:
    QByteArray m_id;
};

} // namespace ferry::window
