/*
 * Finds the process listening on a window's socket and turns its end into a Qt event. watch asks
 * the socket for its owner's pid, opens a pidfd on that pid, then asks the socket again to confirm
 * the pid still owns the window. The resulting object's notifier fires when the pidfd becomes
 * readable; without a descriptor, a zero-delay timer fires instead. notify runs the callback at
 * most once.
 */
#include "platform/window/window_owner_watch.h"

#include "platform/folders/user_folders.h"
#include "platform/window/peer_check.h"
#include "platform/window/socket_io.h"
#include "platform/window/window_names.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ferry::window {

using namespace detail;

namespace {

// Gone means no connection could be made; Refused means peerIsAccepted rejects the listener or its
// credentials cannot be read.
enum class Owner { Found, Gone, Refused };

// The process that listens on the window's socket: for a connection to a
// listening Unix socket the kernel reports the listener's credentials.
Owner ownerOf(const WindowRef &window, pid_t *pid)
{
    int error = 0;
    const FileDescriptor fd = connectToSocket(windowSocketPath(ferry::runtimeFolder().path, window.id()), &error);
    if (!fd.isValid())
        return Owner::Gone;
    if (!peerIsAccepted(fd.get()))
        return Owner::Refused;
    ucred credentials {};
    socklen_t length = sizeof credentials;
    // A short answer counts the same as a failed one, so pid is set only from a complete ucred.
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return Owner::Refused;
    *pid = credentials.pid;
    return Owner::Found;
}

} // namespace

std::unique_ptr<WindowOwnerWatch> WindowOwnerWatch::watch(const WindowRef &window, std::function<void()> ended,
                                                          QString *error)
{
    if (window.isNull() || !isValidWindowId(window.id())) {
        *error = QStringLiteral("No window was named whose program could be watched.");
        return nullptr;
    }
    pid_t pid = 0;
    Owner owner = ownerOf(window, &pid);
    int processFd = -1;
    if (owner == Owner::Found) {
        processFd = int(::syscall(SYS_pidfd_open, pid, 0));
        // ESRCH means the process ended between the look-up and the open; that case is not an
        // error and is counted as Gone just below.
        if (processFd < 0 && errno != ESRCH) {
            *error = QStringLiteral("The program that owns the window cannot be watched: %1")
                         .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return nullptr;
        }
        // The window is asked again: had its program ended before the descriptor
        // was taken, the number could name another process by now.
        pid_t again = 0;
        if (processFd < 0 || ownerOf(window, &again) != Owner::Found || again != pid)
            owner = Owner::Gone;
    }
    if (owner == Owner::Refused) {
        *error = QStringLiteral("The window belongs to a program of another user.");
        return nullptr;
    }
    // Gone with an open descriptor happens when the second look failed or named another pid; the
    // descriptor is dropped so the object takes the already-ended path.
    if (owner == Owner::Gone && processFd >= 0) {
        ::close(processFd);
        processFd = -1;
    }
    return std::unique_ptr<WindowOwnerWatch>(new WindowOwnerWatch(processFd, std::move(ended)));
}

WindowOwnerWatch::WindowOwnerWatch(int processFd, std::function<void()> ended)
    : m_processFd(processFd), m_ended(std::move(ended))
{
    if (m_processFd < 0) {
        // Queued for the loop's next turn, so watch has returned the object before the callback
        // runs.
        QTimer::singleShot(0, this, [this] { notify(); });
        return;
    }
    // A process descriptor becomes readable when the process has ended.
    m_notifier = new QSocketNotifier(m_processFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { notify(); });
}

WindowOwnerWatch::~WindowOwnerWatch()
{
    delete m_notifier;
    if (m_processFd >= 0)
        ::close(m_processFd);
}

void WindowOwnerWatch::notify()
{
    // The guard plus the disabled notifier keep a pidfd that stays readable from calling ended
    // again on every loop turn.
    if (m_notified)
        return;
    m_notified = true;
    if (m_notifier)
        m_notifier->setEnabled(false);
    m_ended();
}

} // namespace ferry::window
