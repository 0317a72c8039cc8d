/*
 * The constructor records whether the variable existed and its old value before changing it, and
 * the destructor restores that value or removes the variable. Copying is deleted so the restore
 * happens once.
 */
#pragma once

#include <QByteArray>

#include <cstdlib>

// Sets (or, with nullptr, removes) an environment variable for one scope.
class EnvGuard {
public:
    EnvGuard(const char *name, const char *value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvGuard()
    {
        if (m_wasSet)
            setenv(m_name, m_old.constData(), 1);
        else
            unsetenv(m_name);
    }
    EnvGuard(const EnvGuard &) = delete;
    EnvGuard &operator=(const EnvGuard &) = delete;

private:
    // Only the pointer is kept, so the name string must outlive the guard.
    const char *m_name;
    bool m_wasSet;
    QByteArray m_old;
};
