/*
 * Compares the user id of a Unix socket's peer, read through SO_PEERCRED, with this process's user
 * id or with the one a test sets through AcceptedPeerUidOverride.
 */
#include "platform/window/peer_check.h"

#include <atomic>
#include <cstdint>
#include <sys/socket.h>
#include <unistd.h>

namespace ferry::window {

namespace {

// The value -1 marks that no override is set; a 64-bit signed value holds any uid_t as well as
// this marker.
constexpr std::int64_t kNoOverride = -1;
std::atomic<std::int64_t> g_overrideUid { kNoOverride };

} // namespace

uid_t acceptedPeerUid()
{
    const std::int64_t overridden = g_overrideUid.load();
    return overridden == kNoOverride ? ::getuid() : uid_t(overridden);
}

bool peerIsAccepted(int socketFd)
{
    ucred credentials {};
    socklen_t length = sizeof credentials;
    // A credentials reply of the wrong length counts as unreadable and rejects the peer.
    if (::getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof credentials)
        return false;
    return credentials.uid == acceptedPeerUid();
}

AcceptedPeerUidOverride::AcceptedPeerUidOverride(uid_t uid)
{
    g_overrideUid.store(std::int64_t(uid));
}

AcceptedPeerUidOverride::~AcceptedPeerUidOverride()
{
    g_overrideUid.store(kNoOverride);
}

} // namespace ferry::window
