#pragma once
// Keeping a program that holds a credential (a password of a logon) out of
// core dumps: the system writes no core file of it, and another process of the
// same user can neither attach to it nor read its memory (PR_SET_DUMPABLE 0).
// The setting holds until the program ends; a program it starts begins
// dumpable again, so every such program makes the call itself, first thing.

#include <QString>

namespace ferry {

// False with the reason when the system refuses.
bool keepOutOfCoreDumps(QString *error);

} // namespace ferry
