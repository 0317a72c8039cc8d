#pragma once

// The engine client's pauses in the tests that start the real engine through
// the wizard's job operations: each returns as soon as a window that was not
// there at the previous pause has opened (the engine just started), or after
// its time when none opens.

#include "platform/folders/user_folders.h"
#include "platform/window/window_messages.h"

#include "folder_change_wait.h"

#include <QDir>
#include <QStringList>

namespace enginetest {

class NewWindowSleeper : public ferry::window::Sleeper
{
public:
    NewWindowSleeper() : m_changes(ferry::runtimeFolder().path), m_seen(windows()) {}

    void sleep(std::chrono::milliseconds duration) override
    {
        m_changes.until(
            [this] {
                const QStringList now = windows();
                for (const QString &window : now)
                    if (!m_seen.contains(window)) {
                        m_seen = now;
                        return true;
                    }
                return false;
            },
            duration);
    }

private:
    static QStringList windows() { return QDir(ferry::runtimeFolder().path).entryList(QDir::System); }
    FolderChangeWait m_changes;
    QStringList m_seen;
};

} // namespace enginetest
