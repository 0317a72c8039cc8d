#pragma once

// Brackets the Notes work of a worker thread: initialises Notes for the thread on
// a session object of its own when it is made and ends that when it goes. Every
// worker thread that calls an operation of CNotesSource makes one first.

#include "platform/notes/lncpp.h"

class NotesThreadScope
{
public:
    NotesThreadScope();
    ~NotesThreadScope();
    NotesThreadScope(const NotesThreadScope &) = delete;
    NotesThreadScope &operator=(const NotesThreadScope &) = delete;

    // Whether Notes was initialised for the thread (0 when it was).
    LNSTATUS Status() const { return m_status; }

private:
    LNNotesSession m_threadSession;
    LNSTATUS m_status = 0;
};
