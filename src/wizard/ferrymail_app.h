#pragma once

// CFerrymailApp: the start-up of the wizard program. Only one copy runs for a
// user: a second start shows "Another Instance of Ferrymail is running" and ends
// without a window. Otherwise it builds the main frame, whose creation starts the
// Notes session (when Notes cannot start, the user is told and the program ends),
// and shows the frame maximised.

#include "platform/instance/single_instance_lock.h"

#include <memory>

class CMainFrame;

class CFerrymailApp
{
public:
    CFerrymailApp();
    ~CFerrymailApp();

    // True when the main window is up and the event loop is to run.
    bool InitInstance();
    CMainFrame *MainFrame() const { return m_pMainFrame.get(); }

    // For tests: the program folder the frame uses (engine, help pages).
    void SetProgramFolder(const QString &folder) { m_strProgramFolder = folder; }

private:
    ferry::SingleInstanceLock m_instance;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    QString m_strProgramFolder;
};
