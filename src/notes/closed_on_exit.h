#pragma once

// Closes an opened Notes document, folder or view on every way out of the block
// that opened it.

#include "platform/notes/lncpp.h"

template <typename Opened>
class ClosedOnExit
{
public:
    explicit ClosedOnExit(Opened &opened) : m_opened(opened) {}
    ~ClosedOnExit()
    {
        try {
            m_opened.Close();
        } catch (const LNStatusError &) {
            // Nothing was changed through it; closing cannot lose anything.
        }
    }
    ClosedOnExit(const ClosedOnExit &) = delete;
    ClosedOnExit &operator=(const ClosedOnExit &) = delete;

private:
    Opened &m_opened;
};
