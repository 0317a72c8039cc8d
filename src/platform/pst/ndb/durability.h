#pragma once

namespace pst {

// When a writer forces its commits onto stable storage. Every commit reaches
// the operating system before it returns, so a killed process never loses a
// committed change; the policy decides what a power failure or system crash
// can take (docs/pst.md, "Commit scheme").
enum class Durability {
    // Never flushes, and writes each commit's header in place in no order
    // with the rest: a power failure or system crash can damage the file.
    Off,
    // Flushes at most about once a second (at the first commit a second after
    // the previous flush), at Store::flush() and when the store is closed. A
    // power failure or system crash can take the commits since the last
    // flush; the file opens as that flush (or a later commit) left it.
    Group,
    // Flushes at every commit: a returned commit survives a power failure.
    EveryCommit,
};

} // namespace pst
