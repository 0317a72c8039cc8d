#pragma once

// A main frame for the engine link tests: the job settings the engine client
// reads, and an untitled window that notes the engine's replies in order and
// hands them to a client.

#include "export/engine_client.h"
#include "export/engine_frame.h"
#include "platform/window/window_endpoint.h"
#include "platform/window/window_handler.h"

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

namespace ferrytest::engine {

class TestFrame : public IEngineFrame, public ferry::window::WindowHandler
{
public:
    TestFrame() { m_window = ferry::window::WindowEndpoint::open(*this, QString(), &m_error); }

    QString GetEngineTitle() const override { return engineTitle; }
    QString GetExistingProfile() const override { return existingProfile; }
    int GetSavingMode() const override { return savingMode; }
    quint8 GetExchange2013() const override { return exchange2013; }
    quint8 GetManualProfile() const override { return manualProfile; }
    QString GetSourcePath() const override { return sourcePath; }
    int GetNoDuplicates() const override { return noDuplicates; }
    const ferry::window::WindowEndpoint *GetFrameWindow() const override { return m_window.get(); }

    qint64 onCopyData(const ferry::window::WindowRef &, quint64 dwData, const QByteArray &data) override
    {
        note(QString::number(dwData));
        // As the main frame does: the reasons go to the client sending the command.
        if (client)
            client->OnEngineReply(dwData, data);
        return 1;
    }

    // The replies received and the test's own notes, in order.
    void note(const QString &event)
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(event);
    }
    std::vector<QString> events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

    QString engineTitle;
    QString existingProfile;
    int savingMode = 2;
    quint8 exchange2013 = 0;
    quint8 manualProfile = 0;
    QString sourcePath = QStringLiteral("/data/mail/jdoe.nsf");
    int noDuplicates = 1;
    CEngineClient *client = nullptr; // the client the replies are handed to, if any

private:
    QString m_error;
    std::unique_ptr<ferry::window::WindowEndpoint> m_window;
    mutable std::mutex m_mutex;
    std::vector<QString> m_events;
};

} // namespace ferrytest::engine
