#pragma once

// The time zone of the test process for one scope: TZ names the zone, so local
// times of this process and of every program it starts are those of the zone. The
// zone before is restored at the end of the scope.

#include <QByteArray>

#include <cstdlib>
#include <ctime>

namespace ferrytest {

class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char *zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_before(qgetenv("TZ"))
    {
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_had)
            setenv("TZ", m_before.constData(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    bool m_had;
    QByteArray m_before;
};

} // namespace ferrytest
