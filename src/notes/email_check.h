#pragma once

#include <QString>

// A quick test whether a recipient text looks like an internet address rather
// than a Notes name: its first "@" is not the first character and the text after
// its last "." (the whole text when there is none) is 2 to 5 characters long.
// Nothing else is checked: "u@v" passes (its whole text is the tail), and so
// does "Ann <a@b.org>" (the tail "org>" keeps its bracket).
bool IsPlausibleEmail(const QString &text);
