/*
 * Keeps a process-wide list of injected faults under a mutex. inject appends to it and clear
 * empties it. check returns the status of the earliest-added fault whose call name matches and
 * whose database and note filters, where set, match too.
 */
#include "platform/notes/fault_injection.h"

#include <QList>

#include <atomic>
#include <mutex>

namespace notesrt::faults {
namespace {

struct Fault {
    QString call;
    LNSTATUS status;
    QString database;
    NOTEID noteId;
};

std::mutex g_mutex;
QList<Fault> g_faults;
// Lets check return 0 without taking the mutex while no fault is set; inject and clear change it
// only while holding the mutex.
std::atomic<bool> g_any{false};

} // namespace

void inject(const QString &call, LNSTATUS status, const QString &database, NOTEID noteId)
{
    std::lock_guard lock(g_mutex);
    g_faults.append(Fault{call, status, database, noteId});
    g_any.store(true);
}

void clear()
{
    std::lock_guard lock(g_mutex);
    g_faults.clear();
    g_any.store(false);
}

LNSTATUS check(const char *call, const QString &databasePath, const QString &filePath, NOTEID noteId)
{
    if (!g_any.load())
        return 0;
    std::lock_guard lock(g_mutex);
    for (const Fault &f : g_faults) {
        if (f.call != QLatin1String(call))
            continue;
        // An empty database matches every database; otherwise either the given path or the
        // resolved file path must equal it.
        if (!f.database.isEmpty() && f.database != databasePath && f.database != filePath)
            continue;
        if (f.noteId != 0 && f.noteId != noteId)
            continue;
        return f.status;
    }
    return 0;
}

} // namespace notesrt::faults
