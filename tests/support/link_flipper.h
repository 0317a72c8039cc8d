#pragma once

// A racer for the tests of decisions taken on a path: a thread that points a
// symbolic link at one folder, then at another, and again, as fast as it can,
// until it is told to stop. Each flip puts a new link under a name beside it
// and renames it over the link, so the name always is a link to one of the two.

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ferrytest {

class LinkFlipper
{
public:
    LinkFlipper(const QString &link, const QString &first, const QString &second);
    // Stops the racer.
    ~LinkFlipper();
    LinkFlipper(const LinkFlipper &) = delete;
    LinkFlipper &operator=(const LinkFlipper &) = delete;

    // Waits until the racer has flipped the link a few times; false when it
    // did not within a minute (it cannot make links, say).
    bool waitUntilFlipping();
    // Tells the racer to stop and waits until it has.
    void stop();
    unsigned long flips() const { return m_flips.load(); }

private:
    void run(const QByteArray &link, const QByteArray &first, const QByteArray &second);

    std::atomic<bool> m_stop { false };
    std::atomic<unsigned long> m_flips { 0 };
    std::mutex m_lock;
    std::condition_variable m_flipping;
    std::thread m_thread;
};

} // namespace ferrytest
