#pragma once

#include <sys/types.h>

namespace ferry::window {

// Windows messages only travel between the programs of one user: both ends of a
// window connection check the other's user id (SO_PEERCRED) and close a
// connection whose peer runs as anybody else.

// The user id a peer must have: this process's own unless a test has set another.
uid_t acceptedPeerUid();

// True when the process at the other end of the connected Unix socket runs as
// acceptedPeerUid(); false too when its credentials cannot be read.
bool peerIsAccepted(int socketFd);

// For tests, which run as one user: while it lives, only peers of the given user
// id are accepted, so a connection from this very user plays the stranger.
class AcceptedPeerUidOverride
{
public:
    explicit AcceptedPeerUidOverride(uid_t uid);
    ~AcceptedPeerUidOverride();
    AcceptedPeerUidOverride(const AcceptedPeerUidOverride &) = delete;
    AcceptedPeerUidOverride &operator=(const AcceptedPeerUidOverride &) = delete;
};

} // namespace ferry::window
