#include "platform/process/starter_link.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace ferry {

namespace {

// What the started program sends when it is ready.
constexpr char kReady = 'R';

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// True when the address of a Unix socket has no name: the ends of a socket
// pair have none, while a listening socket, or either end of a connection to
// one, carries the listener's path or abstract name.
bool unnamed(const sockaddr_un &address, socklen_t length)
{
    return address.sun_family == AF_UNIX && length == sizeof(sa_family_t);
}

// Why fd is no end of a link made by a starter of this user (a connected pair
// of Unix stream sockets); empty when it is one.
QString notALink(int fd)
{
    struct stat info {};
    if (fd < 3 || ::fstat(fd, &info) != 0)
        return QStringLiteral("no open descriptor above the standard streams");
    if (!S_ISSOCK(info.st_mode))
        return QStringLiteral("not a socket");
    int type = 0;
    int domain = 0;
    int listening = 0;
    socklen_t typeLength = sizeof type;
    socklen_t domainLength = sizeof domain;
    socklen_t listeningLength = sizeof listening;
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 || type != SOCK_STREAM
        || ::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &domainLength) != 0 || domain != AF_UNIX)
        return QStringLiteral("not a Unix stream socket");
    if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &listeningLength) != 0 || listening != 0)
        return QStringLiteral("a listening socket");
    sockaddr_un own {};
    sockaddr_un peer {};
    socklen_t ownLength = sizeof own;
    socklen_t peerLength = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerLength) != 0)
        return QStringLiteral("a socket without a connection");
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&own), &ownLength) != 0 || !unnamed(own, ownLength)
        || !unnamed(peer, peerLength))
        return QStringLiteral("a connection through a named socket, not a socket pair");
    ucred credentials {};
    socklen_t credentialsLength = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &credentialsLength) != 0
        || credentials.uid != ::getuid())
        return QStringLiteral("a socket pair made by another user");
    return QString();
}

} // namespace

std::unique_ptr<StarterLink> StarterLink::create(QString *error)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        *error = QStringLiteral("The link to the program to start cannot be made: %1").arg(systemError(errno));
        return nullptr;
    }
    return std::unique_ptr<StarterLink>(new StarterLink(ends[0], ends[1]));
}

StarterLink::~StarterLink()
{
    handedOver();
    ::close(m_ownEnd);
}

void StarterLink::handedOver()
{
    if (m_startedEnd >= 0)
        ::close(m_startedEnd);
    m_startedEnd = -1;
}

StarterLink::Readiness StarterLink::waitUntilReady(std::chrono::milliseconds limit)
{
    // Held here too, the started program's end would never read as closed.
    handedOver();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return Readiness::TimedOut;
        pollfd p { m_ownEnd, POLLIN, 0 };
        const int rc = ::poll(&p, 1, int(std::min<std::chrono::milliseconds::rep>(left.count(), INT_MAX)));
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc < 0)
            return Readiness::Ended;
        if (rc == 0)
            continue;
        char said = 0;
        const ssize_t n = ::recv(m_ownEnd, &said, 1, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        return n == 1 && said == kReady ? Readiness::Ready : Readiness::Ended;
    }
}

std::unique_ptr<StartedLink> StartedLink::adopt(QString *error)
{
    error->clear();
    const QByteArray name = qgetenv(kStarterLinkVariable);
    if (name.isEmpty())
        return nullptr;
    qunsetenv(kStarterLinkVariable);
    bool number = false;
    const int fd = name.toInt(&number);
    // Only this program's end of a socket pair made by a program of this user
    // is taken; any other descriptor is left as it is.
    if (const QString why = notALink(number ? fd : -1); !why.isEmpty()) {
        *error = QStringLiteral("%1 does not name a link to the starting program: %2; it is left alone")
                     .arg(QLatin1String(kStarterLinkVariable), why);
        return nullptr;
    }
    if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
        *error = QStringLiteral("The link to the starting program cannot be kept: %1").arg(systemError(errno));
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<StartedLink>(new StartedLink(fd));
}

StartedLink::~StartedLink()
{
    delete m_notifier;
    ::close(m_fd);
}

bool StartedLink::sayReady()
{
    ssize_t n;
    do {
        n = ::send(m_fd, &kReady, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    return n == 1;
}

void StartedLink::watchStarter(std::function<void()> gone)
{
    m_gone = std::move(gone);
    // A closed end reads as readable, so a starter gone already is noticed at
    // the loop's next turn.
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { onReadable(); });
}

void StartedLink::onReadable()
{
    char bytes[64];
    const ssize_t n = ::recv(m_fd, bytes, sizeof bytes, MSG_DONTWAIT);
    // The starter sends nothing; whatever comes is dropped.
    if (n > 0 || (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)))
        return;
    m_notifier->setEnabled(false);
    if (m_gone)
        std::exchange(m_gone, nullptr)();
}

} // namespace ferry
