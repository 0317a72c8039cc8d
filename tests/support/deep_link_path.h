#pragma once

// A short path whose symbolic links walk deeper than PATH_MAX before they reach
// a target folder: two chains of twelve folders of 200 letters each, the
// second below the first, joined by relative links. The walk of the path takes
// about 4,900 bytes, so no text of a level of it fits PATH_MAX, while the
// kernel opens it without complaint (each link's text is short enough).

#include <QString>

#include <vector>

namespace ferrytest {

class DeepLinkPath
{
public:
    // Makes the chains and links in base (which must exist); the last link
    // points at target.
    DeepLinkPath(const QString &base, const QString &target);
    // Removes what it made, by descriptors (the levels have no usable names).
    ~DeepLinkPath();
    DeepLinkPath(const DeepLinkPath &) = delete;
    DeepLinkPath &operator=(const DeepLinkPath &) = delete;

    bool made() const { return m_made; }
    // The path that leads to the target: base + "/in/on/to".
    QString path() const { return m_path; }

private:
    int m_base = -1;
    std::vector<int> m_levels; // the folders of both chains, outermost first
    QString m_path;
    bool m_made = false;
};

} // namespace ferrytest
