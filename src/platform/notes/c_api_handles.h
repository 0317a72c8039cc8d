#pragma once

// Handles of the C interface, shared by its source files; not part of its interface.

#include "platform/notes/notes_c_api.h"
#include "platform/notes/store.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace notesapi::detail {

struct Database {
    std::shared_ptr<notesrt::Connection> connection;
    QString path;   // as given to OpenDatabase
};

struct Note {
    std::shared_ptr<Database> db;
    notesrt::NoteHeader header;
};

// Counts down by one unless the count is already 0; false when it was.
inline bool decrementAboveZero(std::atomic<int> &count)
{
    int current = count.load();
    do {
        if (current == 0)
            return false;
    } while (!count.compare_exchange_weak(current, current - 1));
    return true;
}

// A new handle number, unique among all handles of every kind (never 0).
std::uint32_t newHandleNumber();

// Objects by handle. One lock per table, held only while the table is looked at; the
// objects are shared, so closing a handle never pulls an object from under a call.
template <typename T>
class HandleTable {
public:
    std::uint32_t add(std::shared_ptr<T> object)
    {
        const std::uint32_t handle = newHandleNumber();
        std::lock_guard lock(m_mutex);
        m_objects.emplace(handle, std::move(object));
        return handle;
    }
    std::shared_ptr<T> find(std::uint32_t handle) const
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_objects.find(handle);
        return it == m_objects.end() ? nullptr : it->second;
    }
    bool remove(std::uint32_t handle)
    {
        std::lock_guard lock(m_mutex);
        return m_objects.erase(handle) > 0;
    }
    // Removes the object when keep() allows it; false when there is none.
    template <typename Keep>
    bool removeUnless(std::uint32_t handle, Keep keep, bool *kept)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_objects.find(handle);
        if (it == m_objects.end())
            return false;
        *kept = keep(*it->second);
        if (!*kept)
            m_objects.erase(it);
        return true;
    }

private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::uint32_t, std::shared_ptr<T>> m_objects;
};

std::shared_ptr<Database> findDatabase(DBHANDLE db);
std::shared_ptr<Note> findNote(NOTEHANDLE note);
bool processStarted();

// The status an injected fault makes the named call fail with, 0 when none.
STATUS injected(const char *call, const QString &path, NOTEID noteId = 0);

} // namespace notesapi::detail
