#pragma once

namespace pst {

// When a writer forces its commits onto stable storage. Every commit reaches
// the operating system before it returns, so a killed process never loses a
// committed change; the policy only decides what a power failure or system
// crash can take.
enum class Durability {
    // Never flushes: the system writes the data back when it likes.
    Off,
    // Flushes at most about once a second (at the first commit a second after
    // the previous flush) and when the store is closed. A power failure can
    // take the commits since the last flush; space older commits still
    // reference is not reused before that flush.
    Group,
    // Flushes before and after each header write: a returned commit survives
    // a power failure.
    EveryCommit,
};

} // namespace pst
