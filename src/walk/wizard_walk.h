#pragma once

// A walk through the wizard's own windows, as a person clicks through them:
// the source files are added (a local file through the file picker, Domino
// files through the Domino file selection), the first one is previewed, and
// "Migrate" leads through the target dialogs, each kept at its defaults except
// where a person must type or choose, into the saving run with the real engine
// and on to its end. Pictures of each page and dialog can be taken on the way.
//
// The walks run on the site that FERRYMAIL_SITE names (the bundled
// demonstration site, docs/notes-site.md, or a copy of it), with the sign-ins
// of its demonstration directory. scripts/demo runs them through the program
// wizard_walk; the end-to-end test runs the same walks.

#include "targets/helper_run.h"
#include "walk/walk_answers.h"

#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

class CMainFrame;
class CMappingDlg;
class QAbstractItemView;
class QDialog;
class QRect;
class QWidget;

namespace walk {

struct WalkSettings {
    QString programFolder;       // Ferrypost and the directory helper programs; ends in "/"
    QStringList localFiles;      // NSF files added through the file picker
    QString dominoServer = QStringLiteral("CN=Mail01/O=Acme");
    QStringList dominoFiles;     // database paths on that server, "mail\\jdoe.nsf"
    QString pstFolder;           // where the PST walk saves
    QString screenshotFolder;    // "" takes no pictures
    QSize windowSize{1200, 760};
    std::chrono::milliseconds stepLimit{std::chrono::minutes(2)}; // a listing or a helper
    std::chrono::milliseconds runLimit{std::chrono::minutes(20)}; // a saving run
};

// A mailbox logon and, per source mailbox (the file name without ".nsf"), the
// address of its target mailbox.
struct MailboxTarget {
    QString host;      // the domain controller (Exchange)
    QString user;
    QString password;
    QMap<QString, QString> targets;
};

// The demonstration directory's administrators and the users' mailboxes.
MailboxTarget DemoExchangeTarget();
MailboxTarget DemoOffice365Target();

struct WalkReport {
    QString name;              // "PST", "Exchange", "Office 365"
    QString failure;           // why the walk stopped early; "" when it went through every step
    QString caption;           // the saving page's caption at the end
    QStringList fileStatuses;  // "<file>: <status>", one per file of the run
    QStringList boxes;         // the message boxes shown on the way
    QStringList screenshots;   // the pictures taken, in order
    QString engineLog;         // the engine's session log of the last file

    // Every step was taken and every file was saved whole.
    bool Completed() const;
};

class WizardWalk
{
public:
    explicit WizardWalk(WalkSettings settings);
    ~WizardWalk();
    WizardWalk(const WizardWalk &) = delete;
    WizardWalk &operator=(const WizardWalk &) = delete;

    // Opens the main window as the program does. False, with the reason, when
    // the wizard cannot start.
    bool Open(QString *error);
    CMainFrame &Frame() const { return *m_frame; }

    // Adds the source files and previews the first; then Migrate into PST
    // files of the PST folder.
    WalkReport ToPst();
    // From the end of a run back to the list (the sources are added when the
    // list is empty), then Migrate into the users' Exchange mailboxes through
    // the Exchange login, the target mailbox list and the mapping of each file
    // by hand.
    WalkReport ToExchange(const MailboxTarget &target);
    // The same into Office 365 mailboxes (the choice is revealed on the Save
    // Options dialog first); the mapping matches the mailboxes by itself, to
    // the targets given (a source without one stays unmapped and is left out).
    WalkReport ToOffice365(const MailboxTarget &target);

private:
    // Forgets what the last walk left to answer.
    void Begin();
    // The Exchange (kind 2) or Office 365 (kind 3) walk.
    WalkReport ToMailboxes(const MailboxTarget &target, int kind, const QString &name);
    void AddSources();
    void Preview();
    void BackToTheList();
    void ExpectPstDialogs();
    void ExpectMailboxDialogs(const MailboxTarget &target, int kind);
    bool MapByHand(CMappingDlg &mapping, const MailboxTarget &target);
    // The automatic mapping gave each row the target the walk expects.
    bool CheckMapping(const CMappingDlg &mapping, const MailboxTarget &target);
    // The next dialog is a T, accepted as it is, after its picture.
    template <typename T>
    void ExpectDefaults(const QString &picture)
    {
        m_answers.Expect<T>([this, picture](T &dialog) { return AcceptAsItIs(dialog, picture); });
    }
    int AcceptAsItIs(QDialog &dialog, const QString &picture);
    // Migrate on the list, the saving mode, and the run to its end.
    void RunMigrate(bool pst);
    WalkReport Finish(const QString &name);

    // Waits, handling events, until `done` holds; false (and the walk fails,
    // naming `what`) when the limit passes first.
    bool WaitFor(const std::function<bool()> &done, const QString &what,
                 std::chrono::milliseconds limit = std::chrono::milliseconds::zero());
    void Click(QWidget *button);
    // A click on a row of a list, at the rectangle the list gives for it.
    void ClickRow(QAbstractItemView *list, const QRect &row);
    // The dialog's push button with this caption.
    void ClickButton(QDialog &dialog, const QString &caption);
    void Picture(QWidget &widget, const QString &name);
    // The directory helpers of the program folder.
    HelperSetup Helpers() const;

    WalkSettings m_settings;
    WalkAnswers m_answers;
    std::unique_ptr<CMainFrame> m_frame;
    qsizetype m_firstBox = 0;
    QStringList m_screenshots;
};

} // namespace walk
