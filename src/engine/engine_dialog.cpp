#include "engine/engine_dialog.h"

#include "engine/engine_folders.h"
#include "engine/engine_replies.h"
#include "engine/error_text.h"
#include "engine/termination_signals.h"
#include "engine/vosmark_profman.h"
#include "platform/msgbox/message_box.h"
#include "platform/outlook/credentials.h"
#include "platform/outlook/dispids.h"
#include "shared/engine_messages.h"
#include "shared/work_files.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <chrono>
#include <cstdio>

using ferry::window::WindowRef;

namespace {

const QString kLineEnd = QStringLiteral("\r\n");
const QString kItemSavedText = QStringLiteral("Saving Item: Success....");
const QString kItemFailedText = QStringLiteral("Saving Item: Fail...");
// The longest message text a box showed.
constexpr qsizetype kMaxBoxTextLength = 260;
// How long after a command the engine flushes the stores at the latest, so
// that a saved item reaches other readers within about a second of its
// command, however the commands that follow go.
constexpr std::chrono::milliseconds kFlushDelay { 1000 };

void report(const QString &text)
{
    std::fprintf(stderr, "Ferrypost: %s\n", qPrintable(text));
    std::fflush(stderr);
}

// The record of a command, or nothing (reported) when the data is not one.
template <typename Record>
std::optional<Record> commandRecord(quint64 command, const QByteArray &data)
{
    std::optional<Record> record = shared::recordFromBytes<Record>(data);
    if (!record)
        report(QStringLiteral("command %1 carried %2 bytes instead of %3 and was not handled")
                   .arg(command)
                   .arg(data.size())
                   .arg(sizeof(Record)));
    return record;
}

} // namespace

CCFenraOutlookEngneDlg::CCFenraOutlookEngneDlg()
    : m_openTargetRecord(shared::emptyRecord<shared::OpenTargetRecord>())
{
    SetReplyLog(&m_handler.m_objLogManager);
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(kFlushDelay);
    QObject::connect(&m_flushTimer, &QTimer::timeout, [this] { OnFlushTimer(); });
}

CCFenraOutlookEngneDlg::~CCFenraOutlookEngneDlg()
{
    OnDestroy();
    SetReplyLog(nullptr);
}

CCFenraOutlookEngneDlg::InitResult CCFenraOutlookEngneDlg::OnInitDialog(const QStringList &arguments, QString *error)
{
    const QString commandLine = arguments.join(u' ');
    const qsizetype marker = commandLine.indexOf(shared::kEngineTitlePrefix);
    if (marker < 0)
        return InitResult::NoTitle;
    m_strTitle = commandLine.mid(marker);

    QString credentialError;
    if (!outlook::adoptInheritedNetworkCredentials(&credentialError))
        report(QStringLiteral("the credentials handed to the engine cannot be read: %1").arg(credentialError));
    m_bCredentialsInherited = outlook::networkCredentials().has_value();

    // Taken before the window, so that an engine that cannot open it ends
    // with the link closed and its starter learns so at once.
    QString linkError;
    m_starterLink = ferry::StartedLink::adopt(&linkError);
    if (!linkError.isEmpty())
        report(linkError);

    m_window = ferry::window::WindowEndpoint::open(*this, m_strTitle, error);
    if (!m_window)
        return InitResult::Failed;
    if (m_starterLink) {
        m_starterLink->sayReady();
        m_starterLink->watchStarter([this] { OnStarterGone(); });
    }
    return InitResult::Opened;
}

void CCFenraOutlookEngneDlg::OnStarterGone()
{
    // Once the job has come, its sender is watched instead.
    if (m_bJobTaken)
        return;
    report(QStringLiteral("the program that started the engine has gone before it sent a job; the engine ends."));
    onClose();
}

void CCFenraOutlookEngneDlg::OnDestroy()
{
    m_flushTimer.stop();
    m_senderWatch.reset();
    m_starterLink.reset();
    m_window.reset();
    onClose();
    outlook::clearNetworkCredentials();
}

void CCFenraOutlookEngneDlg::onClose()
{
    // The files and the profile are let go before the sender learns that the
    // engine has closed: the next engine may open the same file at once.
    m_objCurrentFolder.release();
    m_handler.ReleaseObjects();
    if (!m_strProfileName.isEmpty() && !m_bProfileGiven) {
        QString errorText;
        if (!CVosmarkProfman().DeleteProfile(m_strProfileName, &errorText)) {
            const QString text = QStringLiteral("Failed : DeleteProfile %1 with error : %2").arg(m_strProfileName, errorText);
            m_handler.m_objLogManager.WriteSessionLog(text);
            report(text);
        }
    }
    m_strProfileName.clear();
    m_handler.m_objLogManager.Flush();
    EndDialog();
}

void CCFenraOutlookEngneDlg::OnFlushTimer()
{
    // A store whose flush failed still holds commits that are not on the
    // disk: its flush is tried again a second later, whether or not another
    // command comes.
    if (!m_handler.FlushStores())
        m_flushTimer.start();
    m_handler.m_objLogManager.Flush();
}

void CCFenraOutlookEngneDlg::EndDialog()
{
    // The loop ends once the message being handled has been answered.
    QCoreApplication::quit();
}

QString CCFenraOutlookEngneDlg::GetLogFolder()
{
    QString error;
    const QString folder = GetEngineLogFolder(&error);
    if (folder.isEmpty() && !m_bLogFolderReported) {
        m_bLogFolderReported = true;
        report(QStringLiteral("the log folder cannot be used, so nothing is logged: %1").arg(error));
    }
    return folder;
}

void CCFenraOutlookEngneDlg::WatchJobSender(const WindowRef &sender)
{
    QString error;
    m_senderWatch = ferry::window::WindowOwnerWatch::watch(
        sender,
        [this] {
            m_handler.m_objLogManager.WriteBothLogs(
                QStringLiteral("The program that sent the job has ended; the engine ends."));
            onClose();
        },
        &error);
    if (!m_senderWatch)
        report(QStringLiteral("the program that sent the job cannot be watched: %1").arg(error));
}

qint64 CCFenraOutlookEngneDlg::onCopyData(const WindowRef &sender, quint64 dwData, const QByteArray &data)
{
    const CommandInProgress command;
    // The command's log lines are in the files before its answer.
    const auto flushLogs = qScopeGuard([this] { m_handler.m_objLogManager.Flush(); });
    // What the command saved is flushed within a second, between commands.
    const auto flushSoon = qScopeGuard([this] {
        if (!m_flushTimer.isActive())
            m_flushTimer.start();
    });
    g_hReplyWnd = sender;
    switch (dwData) {
    case shared::EngineMsgOpenTarget:
        if (auto record = commandRecord<shared::OpenTargetRecord>(dwData, data)) {
            const qint64 result = OnOpenTargetCommand(sender, *record);
            // The password of this copy is not needed any more.
            record->password.wipe();
            return result;
        }
        return 0;
    case shared::EngineMsgCreateFolder:
        if (const auto record = commandRecord<shared::CreateFolderRecord>(dwData, data))
            return OnCreateFolderCommand(*record);
        return 0;
    case shared::EngineMsgSaveItem:
        if (const auto record = commandRecord<shared::SaveItemRecord>(dwData, data))
            return OnSaveItemCommand(*record);
        return 0;
    case shared::EngineMsgImagePage:
        if (const auto record = commandRecord<shared::ImagePageRecord>(dwData, data))
            return m_handler.BuildImagePage(record->folderPath.text()) ? 1 : 0;
        return 0;
    case shared::EngineMsgReuseTarget:
        if (const auto record = commandRecord<shared::OpenTargetRecord>(dwData, data))
            return OnReuseTargetCommand(*record);
        return 0;
    default:
        return 0;
    }
}

qint64 CCFenraOutlookEngneDlg::OnCreateFolderCommand(const shared::CreateFolderRecord &record)
{
    const QString path = record.folderPath.text();
    const QString text = QStringLiteral("Creating Folder : ") + path;
    CLogManager &log = m_handler.m_objLogManager;
    log.WriteSessionLog(text);
    log.WriteSessionLog(kLineEnd);
    log.WriteGeneratorLog(text);
    log.WriteGeneratorLog(kLineEnd);

    m_nLastFolderKind = record.folderKind;
    m_strLastFolderPath = path;
    m_bLastFolderFlag = m_openTargetRecord.folderFlag;
    QString errorText;
    if (m_handler.CreateFolder(path, m_objCurrentFolder, record.folderKind, m_bLastFolderFlag, errorText))
        return 1;
    log.WriteBothLogs(QStringLiteral("Failed : Creating Folder : %1 with error : %2").arg(path, errorText));
    SendEngineReason(errorText);
    return 0;
}

void CCFenraOutlookEngneDlg::WriteItemFailure(const QString &reason)
{
    CLogManager &log = m_handler.m_objLogManager;
    if (!reason.isEmpty())
        log.WriteBothLogs(QStringLiteral("Failed : Saving Item with error : ") + reason);
    log.WriteSessionLog(kItemFailedText);
    log.WriteSessionLog(kLineEnd + kLineEnd + kLineEnd);
    log.WriteGeneratorLog(kItemFailedText);
    log.WriteGeneratorLog(kLineEnd);
}

qint64 CCFenraOutlookEngneDlg::OnSaveItemCommand(const shared::SaveItemRecord &record)
{
    CLogManager &log = m_handler.m_objLogManager;
    ++m_nItemCount;
    const QString count = QStringLiteral("Email Count :  %1").arg(m_nItemCount);
    log.WriteSessionLog(count);
    log.WriteGeneratorLog(count);
    log.WriteGeneratorLog(kLineEnd);
    m_handler.SetNoDuplicateItems(record.noDuplicates);

    // An earlier item took the file past the limit: this one starts the next
    // file, so a job whose last item crosses the limit leaves no empty file. A
    // file without an item of its own never splits.
    if (m_openTargetRecord.pstSplitSize != 0 && m_nItemsInPstFile > 0)
        CheckPstSizeLimit(m_strCurrentPstPath, quint64(m_openTargetRecord.pstSplitSize));

    log.ClearItemLosses();
    QString errorText;
    bool saved = false;
    if (!m_objCurrentFolder)
        errorText = QStringLiteral("no target folder is open");
    else
        saved = m_handler.ImportItem(m_objCurrentFolder, record.workFolder.text(), record.reservedPath.text(),
                                     record.attachmentList.text(), errorText);
    log.CountItemLossesLeftOut();

    // The folder's commit point; every saved item is committed already, so a
    // commit point that fails (a termination signal refuses it, say) changes
    // nothing of the item's outcome. The logs tell the outcome the wizard is
    // given, and the failure beside it.
    const auto commit = [&] { m_objCurrentFolder.invokeMethod(outlook::dispid::folder::Commit); };
    QString failure;
    if (!Guarded(commit, &failure)) {
        ferry::showMessageBox(failure.left(kMaxBoxTextLength));
        QString again;
        if (!Guarded(commit, &again))
            ferry::showMessageBox(again.left(kMaxBoxTextLength));
        log.WriteBothLogs(QStringLiteral("Failed : the commit point of the folder with error : ") + failure);
    }
    if (saved) {
        log.WriteSessionLog(kItemSavedText);
        log.WriteSessionLog(kLineEnd);
        log.WriteGeneratorLog(kItemSavedText);
        log.WriteGeneratorLog(kLineEnd);
    } else {
        WriteItemFailure(errorText);
    }
    if (saved)
        ++m_nItemsInPstFile;
    // The wizard learns why an item was not saved, or what a saved one lost,
    // before the answer.
    if (!saved) {
        SendEngineReason(errorText.isEmpty() ? QStringLiteral("the engine could not save the item") : errorText);
        return shared::SaveItemNotSaved;
    }
    // An engine asked to end sends no more: the first reply it gives up on says so.
    for (const QString &loss : log.ItemLosses()) {
        SendEngineReason(loss);
        if (TerminationRequested())
            break;
    }
    return log.ItemLosses().isEmpty() ? shared::SaveItemSaved : shared::SaveItemSavedWithLoss;
}
