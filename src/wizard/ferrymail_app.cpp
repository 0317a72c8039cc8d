/*
 * Starts the program once per user. A second copy is refused with a message; otherwise it names
 * the application, then builds, creates and maximises the main frame, which it owns.
 */
#include "wizard/ferrymail_app.h"

#include "platform/msgbox/message_box.h"
#include "wizard/main_frame.h"

#include <QApplication>

CFerrymailApp::CFerrymailApp() : m_instance(ferry::kFerrymailInstanceName) {}

CFerrymailApp::~CFerrymailApp() = default;

bool CFerrymailApp::InitInstance()
{
    // A lock that cannot be used at all does not keep the program from starting.
    if (m_instance.tryAcquire() == ferry::SingleInstanceLock::Result::AlreadyRunning) {
        ferry::showMessageBox(QStringLiteral("Another Instance of Ferrymail is running"),
                              ferry::MessageIcon::Information);
        return false;
    }
    QApplication::setApplicationName(QStringLiteral("Ferrymail"));
    QApplication::setApplicationDisplayName(QStringLiteral("Ferrymail"));

    m_pMainFrame = std::make_unique<CMainFrame>();
    // An empty program folder skips the call, so the frame keeps the folder it already has.
    if (!m_strProgramFolder.isEmpty())
        m_pMainFrame->SetProgramFolder(m_strProgramFolder);
    if (!m_pMainFrame->OnCreate()) {
        // A failed creation drops the frame, so MainFrame() returns null and no window is shown.
        m_pMainFrame.reset();
        return false;
    }
    m_pMainFrame->showMaximized();
    return true;
}
