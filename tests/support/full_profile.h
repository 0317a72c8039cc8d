#pragma once

// The wizard's profile filled to the 16 MiB it is read with, so that no write
// fits in it any more; removed again when the object goes.

#include <QByteArray>
#include <QString>

namespace ferrytest {

class FullProfile
{
public:
    static constexpr qsizetype kBound = qsizetype(16) << 20;

    FullProfile();
    ~FullProfile();
    FullProfile(const FullProfile &) = delete;
    FullProfile &operator=(const FullProfile &) = delete;

    // Whether the profile was written whole.
    bool planted() const { return m_planted; }
    const QString &path() const { return m_path; }
    // The bytes it was filled with.
    const QByteArray &bytes() const { return m_bytes; }
    // What the profile holds now.
    QByteArray read() const;

private:
    QString m_path;
    QByteArray m_bytes;
    bool m_planted = false;
};

} // namespace ferrytest
