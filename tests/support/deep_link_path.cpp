/*
 * Builds the deep link path with descriptor-relative calls, because no full path to the deeper
 * levels fits PATH_MAX. Each folder is made and opened from the one above it. Its descriptor goes
 * into m_levels for placing the links and for removal in the destructor.
 */
#include "deep_link_path.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ferrytest {
namespace {

constexpr int kChainLevels = 12;
constexpr int kNameLength = 200;

QByteArray levelName(int level)
{
    // The first chain is named in 'a' and the second in 'b', so levelName(level) also names that
    // folder when the destructor removes it.
    return QByteArray(kNameLength, level < kChainLevels ? 'a' : 'b');
}

// The relative text of a chain's levels from..to (exclusive).
QByteArray chainText(int from, int to)
{
    QByteArrayList names;
    for (int level = from; level < to; ++level)
        names << levelName(level);
    return names.join('/');
}

} // namespace

DeepLinkPath::DeepLinkPath(const QString &base, const QString &target)
    : m_path(base + QStringLiteral("/in/on/to"))
{
    m_base = ::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_base < 0 || ::mkdirat(m_base, "deep", 0700) != 0)
        return;
    int parent = m_base;
    QByteArray name = "deep";
    // Level -1 only opens "deep", made just above. Each later level is made inside the last one
    // opened, so level 12 starts the second chain under the first chain's end.
    for (int level = -1; level < 2 * kChainLevels; ++level) {
        if (level >= 0) {
            name = levelName(level);
            if (::mkdirat(parent, name.constData(), 0700) != 0)
                return;
        }
        const int fd = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return;
        m_levels.push_back(fd);
        parent = fd;
    }
    // m_levels: "deep", then the first chain's twelve levels, then the second's.
    const int firstEnd = m_levels[kChainLevels];
    const int secondEnd = m_levels.back();
    // "in" leads from base down the first chain, "on" at its end down the second, and "to" at the
    // second's end to the target. Any failed step leaves m_made false.
    m_made = ::symlinkat(("deep/" + chainText(0, kChainLevels)).constData(), m_base, "in") == 0
        && ::symlinkat(chainText(kChainLevels, 2 * kChainLevels).constData(), firstEnd, "on") == 0
        && ::symlinkat(QFile::encodeName(target).constData(), secondEnd, "to") == 0;
}

DeepLinkPath::~DeepLinkPath()
{
    if (!m_levels.empty()) {
        ::unlinkat(m_levels.back(), "to", 0);
        if (m_levels.size() > size_t(kChainLevels))
            ::unlinkat(m_levels[kChainLevels], "on", 0);
        // Removes the folders innermost first, so each is empty by then. The loop removes level
        // i-1 from the folder above it and ends with level 0 from "deep".
        for (size_t i = m_levels.size(); i-- > 1;)
            ::unlinkat(m_levels[i - 1], levelName(int(i) - 1).constData(), AT_REMOVEDIR);
    }
    if (m_base >= 0) {
        ::unlinkat(m_base, "deep", AT_REMOVEDIR);
        ::unlinkat(m_base, "in", 0);
        ::close(m_base);
    }
    for (const int fd : m_levels)
        ::close(fd);
}

} // namespace ferrytest
