#include "engine/engine_dialog.h"
#include "engine/engine_replies.h"
#include "engine/pst_names.h"
#include "platform/folders/plain_file_name.h"
#include "platform/outlook/credentials.h"
#include "platform/outlook/pst_file.h"
#include "shared/engine_messages.h"
#include "shared/work_files.h"

#include <QDateTime>
#include <QFileInfo>

#include <cstdio>

namespace {

const QString kLoginSucceededText = QStringLiteral("Login Outlook Successful");
const QString kLineEnd = QStringLiteral("\r\n");

// The reply field of the session log path holds 299 characters.
constexpr qsizetype kMaxLogPathLength = shared::LogPathReply().logPath.capacity - 1;

} // namespace

QString CCFenraOutlookEngneDlg::SessionLogPath(const QString &pstFileName)
{
    // The base is the PST file name before its first "." (an Exchange job has
    // none); a name that is no plain file name gives none either.
    const qsizetype dot = pstFileName.indexOf(u'.');
    QString base = dot >= 1 && ferry::isPlainFileName(pstFileName) ? pstFileName.left(dot) : QString();
    const QDateTime now = QDateTime::currentDateTime();
    const QString stamp = QString::asprintf("%02d_%02d_%d_%02d_%02d_%02d", now.date().day(), now.date().month(),
                                            now.date().year(), now.time().hour(), now.time().minute(),
                                            now.time().second());
    const QString folder = GetLogFolder();
    if (folder.isEmpty())
        return QString();
    const QString tail = u'_' + stamp + QStringLiteral(".txt");
    // A long base is cut so that the path fits the reply to the wizard.
    base.truncate(std::max<qsizetype>(0, kMaxLogPathLength - folder.size() - tail.size()));
    return folder + base + tail;
}

qint64 CCFenraOutlookEngneDlg::OnOpenTargetCommand(const ferry::window::WindowRef &sender,
                                                   const shared::OpenTargetRecord &record)
{
    if (m_bJobTaken) {
        // One engine serves one job: a second job would leave the first one's
        // profile and logs behind.
        std::fprintf(stderr, "Ferrypost: a second job command was refused; this engine has its job.\n");
        return 0;
    }
    m_bJobTaken = true;
    WatchJobSender(sender);

    m_openTargetRecord.pstFolder = record.pstFolder;
    m_openTargetRecord.pstFileName = record.pstFileName;
    m_openTargetRecord.pstSplitSize = record.pstSplitSize;

    CLogManager &log = m_handler.m_objLogManager;
    m_strSessionLogPath = SessionLogPath(record.pstFileName.text());
    const QString logFolder = GetLogFolder();
    log.SetGeneratorLogPath(logFolder.isEmpty() ? QString() : logFolder + shared::kStepLogFile.toString());
    log.SetSessionLogPath(m_strSessionLogPath);
    auto reply = shared::emptyRecord<shared::LogPathReply>();
    reply.logPath.assign(m_strSessionLogPath);
    SendEngineReplyData(shared::EngineMsgLogPath, shared::recordBytes(reply));

    m_openTargetRecord.userName = record.userName;
    m_openTargetRecord.serverName = record.serverName;
    m_openTargetRecord.targetAddress = record.targetAddress;
    m_openTargetRecord.targetMailbox = record.targetMailbox;
    m_openTargetRecord.existingProfile = record.existingProfile;
    m_openTargetRecord.folderFlag = record.folderFlag;
    m_openTargetRecord.exchange2013 = record.exchange2013;
    m_openTargetRecord.manualProfile = record.manualProfile;
    // The password is the Exchange logon's network credential, unless the
    // launcher that started the engine handed over those of the account it runs
    // as. It is kept nowhere else: the engine's copy of the job has none.
    if (!m_bCredentialsInherited && record.pstFolder.text().isEmpty() && !record.password.text().isEmpty())
        outlook::setNetworkCredentials({ record.userName.text(), record.password.text(), QString() });

    return OnLoginOutlook() ? 1 : 0;
}

bool CCFenraOutlookEngneDlg::OnLoginOutlook()
{
    m_strTargetPstFolder = m_openTargetRecord.pstFolder.text();
    m_strTargetPstName = m_openTargetRecord.pstFileName.text();
    const QString user = m_openTargetRecord.userName.text();
    const QString server = m_openTargetRecord.serverName.text();

    QString errorText;
    bool ok = false;
    if (!m_strTargetPstFolder.isEmpty())
        ok = LogOnPstJob(errorText);
    else if (!user.isEmpty() && !server.isEmpty())
        ok = LogOnExchangeJob(errorText);
    else
        errorText = QStringLiteral("The job names neither a PST folder nor an Exchange user name and server");

    CLogManager &log = m_handler.m_objLogManager;
    const QString outcome = ok ? kLoginSucceededText : QStringLiteral("Login Outlook Failed : ") + errorText;
    log.WriteGeneratorLog(outcome);
    log.WriteGeneratorLog(kLineEnd);
    log.WriteSessionLog(outcome);
    log.WriteSessionLog(kLineEnd);
    log.WriteSessionLog(kLineEnd);
    // A mailbox job whose target mailbox cannot be opened fails like a failed
    // logon: it has nowhere to write.
    bool targetRefused = false;
    if (ok && m_handler.m_bExchangeMode && !OnOpenTargetMailbox(&errorText)) {
        ok = false;
        targetRefused = true;
    }
    if (ok) {
        SendEngineReply(shared::EngineMsgLoginOk);
    } else {
        SendJobFailed(errorText, targetRefused);
        EndDialog();
    }
    return ok;
}

bool CCFenraOutlookEngneDlg::LogOnPstJob(QString &errorText)
{
    if (!m_strTargetPstFolder.endsWith(u'/'))
        m_strTargetPstFolder += u'/';
    if (!ferry::isPlainFileName(m_strTargetPstName)) {
        errorText = QStringLiteral("The PST file name \"%1\" does not name a file").arg(m_strTargetPstName);
        return false;
    }
    if (!QFileInfo(m_strTargetPstFolder).isDir()) {
        errorText = QStringLiteral("The PST folder \"%1\" does not exist").arg(m_strTargetPstFolder);
        return false;
    }
    m_strCurrentPstPath = m_strTargetPstFolder + PstFileIn(m_strTargetPstFolder, m_strTargetPstName);
    // A PST job must not write into a mailbox of the site; refused before
    // anything is made for the file (and again by the open of the file).
    errorText = outlook::PstFile::refusal(m_strCurrentPstPath);
    if (!errorText.isEmpty())
        return false;
    if (!m_handler.OpenPstStore(m_strCurrentPstPath, 0, errorText))
        return false;
    SendPstFileOpened(m_strCurrentPstPath);
    return true;
}

bool CCFenraOutlookEngneDlg::LogOnExchangeJob(QString &errorText)
{
    m_handler.m_bExchangeMode = true;
    const QString existingProfile = m_openTargetRecord.existingProfile.text();
    if (!existingProfile.isEmpty()) {
        m_strProfileName = existingProfile;
        m_bProfileGiven = true;
    } else if (!m_handler.CreateExchangeProfile(m_openTargetRecord.userName.text(), m_openTargetRecord.serverName.text(),
                                                m_openTargetRecord.manualProfile, m_openTargetRecord.exchange2013,
                                                m_strProfileName, errorText, 0)) {
        return false;
    }
    return m_handler.LogOnCreateProfile(m_strProfileName, 0, errorText);
}

bool CCFenraOutlookEngneDlg::OnOpenTargetMailbox(QString *reason)
{
    m_handler.SetUserName(m_openTargetRecord.userName.text());
    m_handler.SetExchangeServer(m_openTargetRecord.serverName.text());
    m_handler.SetTargetEmailAddress(m_openTargetRecord.targetAddress.text());
    m_handler.SetTargetMailbox(m_openTargetRecord.targetMailbox.text());
    QString errorText;
    if (m_handler.OpenTargetMailboxStore(errorText))
        return true;
    const QString mailbox = m_openTargetRecord.targetMailbox.text();
    m_handler.m_objLogManager.WriteBothLogs(
        QStringLiteral("Failed : OpenTargetMailboxStore %1 with error : %2").arg(mailbox, errorText));
    if (reason)
        *reason = QStringLiteral("The target mailbox %1 cannot be opened: %2").arg(mailbox, errorText);
    return false;
}

qint64 CCFenraOutlookEngneDlg::OnReuseTargetCommand(const shared::OpenTargetRecord &record)
{
    m_openTargetRecord.userName = record.userName;
    m_openTargetRecord.serverName = record.serverName;
    m_openTargetRecord.targetAddress = record.targetAddress;
    m_openTargetRecord.targetMailbox = record.targetMailbox;
    // The folder of the previous mailbox takes no more items, and what it
    // took reaches the disk before the next mailbox is opened.
    m_handler.FlushStores();
    m_handler.m_objIRDOCurrentFolder.release();
    m_objCurrentFolder.release();
    QString reason;
    if (OnOpenTargetMailbox(&reason))
        return 1;
    SendEngineReason(reason);
    return 0;
}
