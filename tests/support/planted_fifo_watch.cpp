/*
 * The step runs on the calling thread while a watchdog thread waits on a condition variable for
 * its end and, on timeout, unblocks the FIFOs. The mutex guards done, released and readEnds, which
 * the watchdog writes; the caller reads released and readEnds only after join.
 */
#include "planted_fifo_watch.h"

#include <QFile>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace ferrytest {

bool runsWithin(std::chrono::milliseconds limit, const QStringList &fifoPaths, const std::function<void()> &step)
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool released = false;
    std::vector<int> readEnds; // kept open until the step ends, for its writes
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        // The predicate makes the wait true when done was set before the limit, and then no FIFO
        // is touched.
        if (ended.wait_for(lock, limit, [&] { return done; }))
            return;
        released = true;
        for (const QString &path : fifoPaths) {
            const QByteArray native = QFile::encodeName(path);
            readEnds.push_back(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
            if (const int writeEnd = ::open(native.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); writeEnd >= 0)
                ::close(writeEnd);
            ::unlink(native.constData());
        }
    });
    step();
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    ended.notify_one();
    watchdog.join();
    // These are closed only after join, since until then the watchdog may still be opening them.
    for (const int fd : readEnds)
        if (fd >= 0)
            ::close(fd);
    return !released;
}

} // namespace ferrytest
