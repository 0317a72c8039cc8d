/*
 * run() swaps the link's target back and forth on its own thread, counting flips, until m_stop is
 * set. waitUntilFlipping() sleeps on m_flipping until that count reaches kFlipsBeforeRacing.
 */
#include "link_flipper.h"

#include <QByteArray>
#include <QFile>

#include <chrono>
#include <cstdio>

#include <unistd.h>

namespace ferrytest {
namespace {

constexpr unsigned long kFlipsBeforeRacing = 16;

} // namespace

LinkFlipper::LinkFlipper(const QString &link, const QString &first, const QString &second)
{
    const QByteArray name = QFile::encodeName(link);
    m_thread = std::thread(&LinkFlipper::run, this, name, QFile::encodeName(first), QFile::encodeName(second));
}

LinkFlipper::~LinkFlipper()
{
    stop();
}

void LinkFlipper::run(const QByteArray &link, const QByteArray &first, const QByteArray &second)
{
    const QByteArray fresh = link + ".flip";
    // A leftover ".flip" entry would make symlink fail, so it is removed first. A failed symlink
    // or rename ends the thread, and a waiter then times out.
    for (bool toFirst = true; !m_stop.load(); toFirst = !toFirst) {
        ::unlink(fresh.constData());
        if (::symlink((toFirst ? first : second).constData(), fresh.constData()) != 0
            || std::rename(fresh.constData(), link.constData()) != 0)
            return;
        if (++m_flips == kFlipsBeforeRacing) {
            // Notified under the lock, so a waiter between checking the count and sleeping cannot
            // miss it.
            std::lock_guard<std::mutex> hold(m_lock);
            m_flipping.notify_all();
        }
    }
}

bool LinkFlipper::waitUntilFlipping()
{
    std::unique_lock<std::mutex> hold(m_lock);
    return m_flipping.wait_for(hold, std::chrono::minutes(1), [this] { return m_flips.load() >= kFlipsBeforeRacing; });
}

void LinkFlipper::stop()
{
    m_stop = true;
    // The joinable check lets stop run twice, once explicitly and again from the destructor.
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace ferrytest
