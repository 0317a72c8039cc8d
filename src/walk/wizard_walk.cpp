/*
 * Drives the wizard's real main window through a migration with simulated mouse clicks and
 * keystrokes. Before each click that opens a modal dialog, a walk queues in WalkAnswers the
 * dialogs it expects, in order, as steps that work their controls; those steps then run inside
 * that click's event loop. Click, ClickRow and Picture do nothing once a failure is recorded, so
 * the first failure stops the walk and later actions are skipped. Finish turns the failure, the
 * saving page's caption and file list, this walk's message boxes and pictures into a WalkReport.
 * Open must succeed before any walk, since every step dereferences the frame.
 */
#include "walk/wizard_walk.h"

#include "targets/date_range_dialog.h"
#include "targets/domino_file_dialog.h"
#include "targets/exchange_login_dialog.h"
#include "targets/mapping_dialog.h"
#include "targets/office365_login_dialog.h"
#include "targets/save_options_dialog.h"
#include "targets/saving_location_dialog.h"
#include "targets/target_mailbox_dialog.h"
#include "wizard/controls/hover_bitmap_button.h"
#include "wizard/controls/list_ctrl_ex1.h"
#include "wizard/controls/symbol_edit.h"
#include "wizard/folder_page.h"
#include "wizard/main_frame.h"
#include "wizard/main_view.h"
#include "wizard/saved_location_dialog.h"
#include "wizard/saving_mode_dialog.h"
#include "wizard/saving_page.h"
#include "wizard/source_page.h"
#include "wizard/controls/item_preview_pane.h"
#include "wizard/controls/mail_item_list.h"
#include "wizard/controls/rtf_preview_dlg.h"
#include "wizard/controls/tool_button.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTableView>
#include <QTreeWidget>

namespace walk {

namespace {

// Pages of the main view.
constexpr int kSourcePage = 0;
constexpr int kFolderPage = 1;
constexpr int kSavingPage = 2;

// The folder the preview opens, and the row of the mail shown from it.
const QString kPreviewFolder = QStringLiteral("($Inbox)\\");
// The first row of the folder's item list is the one previewed.
constexpr int kPreviewRow = 0;

// Completed accepts a caption only when these words are followed directly by " ,".
const QString kSavingComplete = QStringLiteral("Saving Complete");

// The column of the mapping dialog's rows that names the source mailbox, and
// the one its target e-mail address goes to.
constexpr int kSourceMailboxColumn = 1;
constexpr int kTargetEmailColumn = 3;

// The list row of the target mailbox dialog: row 0 is its search row.
constexpr int kFirstListedMailbox = 1;

// Gives failure messages a readable name: a button's text, else the object name, else the class
// name when no object name is set.
QString NameOf(const QWidget &widget)
{
    if (const auto *button = qobject_cast<const QAbstractButton *>(&widget))
        return button->text();
    // The class name is the fallback so that an unnamed widget still shows up in the failure text.
    return widget.objectName().isEmpty() ? QString::fromLatin1(widget.metaObject()->className()) : widget.objectName();
}

} // namespace

// The map's keys are compared with the mapping dialog's source mailbox column, and its values with
// the target e-mail column.
MailboxTarget DemoExchangeTarget()
{
    return {QStringLiteral("dc01.ferry.example"),
            QStringLiteral("administrator@ferry.example"),
            QStringLiteral("Ferry-Admin-2019"),
            {{QStringLiteral("sample-mailbox"), QStringLiteral("ssample@ferry.example")},
             {QStringLiteral("jdoe"), QStringLiteral("jdoe@ferry.example")},
             {QStringLiteral("asmith"), QStringLiteral("asmith@ferry.example")}}};
}

MailboxTarget DemoOffice365Target()
{
    // No host, since the Office 365 login step types only the user and the password.
    return {QString(),
            QStringLiteral("admin@ferrydemo.onmicrosoft.com"),
            QStringLiteral("Ferry-Tenant-2019"),
            {{QStringLiteral("jdoe"), QStringLiteral("jdoe@ferrydemo.onmicrosoft.com")},
             {QStringLiteral("asmith"), QStringLiteral("asmith@ferrydemo.onmicrosoft.com")}}};
}

bool WalkReport::Completed() const
{
    // A clean end only: "Saving Complete with exceptions" is none.
    if (!failure.isEmpty() || !caption.startsWith(kSavingComplete + QStringLiteral(" ,")))
        return false;
    // Each status, or the caption's last line for a single file, tells a clean
    // completion and at most the number of items saved.
    static const QRegularExpression clean(QStringLiteral("(^|: )Process Completed(: \\d+ item\\(s\\) saved)?$"));
    // When there are no statuses the loop passes. Finish adds the caption as a status whenever the
    // file list is empty, so the only way to get here with no statuses is an empty caption, and
    // that has already failed the startsWith test.
    for (const QString &status : fileStatuses)
        if (!clean.match(status.section(QStringLiteral("\r\n"), -1)).hasMatch())
            return false;
    return true;
}

WizardWalk::WizardWalk(WalkSettings settings) : m_settings(std::move(settings)) {}

// Only the program folder is set; every other HelperSetup field keeps its default.
HelperSetup WizardWalk::Helpers() const
{
    HelperSetup helpers;
    helpers.programFolder = m_settings.programFolder;
    return helpers;
}

// The body runs before the members are destroyed, so the frame's workers are released while the
// frame still exists.
WizardWalk::~WizardWalk()
{
    if (m_frame)
        m_frame->ReleaseWorkers();
}

// On failure, error must point to a string. The message box shown while the window was being
// created (kept by m_answers) is the reason; a generic text is used only when no box came.
bool WizardWalk::Open(QString *error)
{
    m_frame = std::make_unique<CMainFrame>();
    m_frame->SetProgramFolder(m_settings.programFolder);
    if (!m_frame->OnCreate()) {
        const QStringList boxes = m_answers.BoxTexts();
        *error = boxes.isEmpty() ? QStringLiteral("The wizard's window could not be created") : boxes.last();
        // Dropping the frame lets the destructor skip ReleaseWorkers on a window that never came
        // up.
        m_frame.reset();
        return false;
    }
    // A fixed window size gives the pictures the same geometry on every run.
    m_frame->resize(m_settings.windowSize);
    m_frame->show();
    m_frame->activateWindow();
    return true;
}

// ---- The three walks ----

WalkReport WizardWalk::ToPst()
{
    // Begin comes first so that answers left over from a previous walk cannot answer this walk's
    // dialogs.
    Begin();
    AddSources();
    Preview();
    Picture(*m_frame, QStringLiteral("wizard-source-page"));
    // The queue must match the order the dialogs show: save options, mapping, saving location,
    // then the saving mode and saved location that RunMigrate adds.
    ExpectPstDialogs();
    RunMigrate(true);
    return Finish(QStringLiteral("PST"));
}

WalkReport WizardWalk::ToExchange(const MailboxTarget &target)
{
    // Kind 2 is the value that ExpectMailboxDialogs and the frame's target kind treat as Exchange.
    return ToMailboxes(target, 2, QStringLiteral("Exchange"));
}

WalkReport WizardWalk::ToOffice365(const MailboxTarget &target)
{
    return ToMailboxes(target, 3, QStringLiteral("Office 365"));
}

// Unlike ToPst, there is no preview step; the sources are added only if the list is empty.
WalkReport WizardWalk::ToMailboxes(const MailboxTarget &target, int kind, const QString &name)
{
    Begin();
    BackToTheList();
    ExpectMailboxDialogs(target, kind);
    RunMigrate(false);
    return Finish(name);
}

void WizardWalk::Begin()
{
    // Message boxes survive Reset, so m_firstBox marks where this walk's boxes begin, and Finish
    // reports only those.
    m_answers.Reset();
    m_firstBox = m_answers.BoxCount();
}

// ---- Steps ----

void WizardWalk::AddSources()
{
    // The file picker that AddFilesButton opens takes its paths from AnswerFiles, which is queued
    // just before the click.
    C1FenraWelcomeView &source = *m_frame->MainView()->SourcePage();
    if (!m_settings.localFiles.isEmpty()) {
        m_answers.AnswerFiles(m_settings.localFiles);
        Click(source.AddFilesButton());
    }
    // The Domino step is queued only when nothing has failed, because a leftover step would later
    // fail Finish with "a dialog the walk expected did not come".
    if (m_settings.dominoFiles.isEmpty() || !m_answers.Failure().isEmpty())
        return;
    // The step must be queued before the AddDominoButton click, because the dialog runs modally
    // inside that click.
    m_answers.Expect<CDominoFileSelectionDlg>([this](CDominoFileSelectionDlg &dialog) {
        Click(dialog.m_searchServer);
        if (!WaitFor([&] { return !dialog.IsSearching(); }, QStringLiteral("the Domino server search")))
            return int(QDialog::Rejected);
        // With MatchFixedString the server name is matched whole and without regard to case.
        const QList<QTreeWidgetItem *> servers = dialog.m_servers->findItems(m_settings.dominoServer, Qt::MatchFixedString);
        if (servers.isEmpty()) {
            m_answers.Fail(QStringLiteral("the Domino server %1 was not found").arg(m_settings.dominoServer));
            return int(QDialog::Rejected);
        }
        // Selecting the server starts the listing of its databases, which the next wait covers.
        ClickRow(dialog.m_servers, dialog.m_servers->visualItemRect(servers.first()));
        if (!WaitFor([&] { return !dialog.IsSearching(); }, QStringLiteral("the list of the server's databases")))
            return int(QDialog::Rejected);
        for (const QString &path : m_settings.dominoFiles) {
            // Database paths are looked up in column 1, and each row is checked in column 0.
            const QList<QTreeWidgetItem *> rows = dialog.m_files->findItems(path, Qt::MatchFixedString, 1);
            if (rows.isEmpty()) {
                m_answers.Fail(QStringLiteral("the server lists no database %1").arg(path));
                return int(QDialog::Rejected);
            }
            rows.first()->setCheckState(0, Qt::Checked);
        }
        Picture(dialog, QStringLiteral("dialog-domino-file-selection"));
        Click(dialog.m_add);
        Click(dialog.m_finish);
        // The dialog's own buttons set its result; the step passes that result on unchanged.
        return dialog.result();
    });
    Click(source.AddDominoButton());
}

void WizardWalk::Preview()
{
    C1FenraWelcomeView &source = *m_frame->MainView()->SourcePage();
    // Preview needs a local file: the first row of the source list is the file that is previewed.
    if (m_settings.localFiles.isEmpty() || !m_answers.Failure().isEmpty())
        return;
    QTreeWidget *list = source.SourceList();
    ClickRow(list, list->visualItemRect(list->topLevelItem(0)));
    Click(source.PreviewButton());
    C2FenraFolderTreeView &folders = *m_frame->MainView()->FolderPage();
    if (!WaitFor([&] { return m_frame->MainView()->currentIndex() == kFolderPage && !folders.IsBusy(); },
                 QStringLiteral("the folder listing")))
        return;
    // The inbox folder is opened by calling the handler directly, not by clicking a tree row.
    folders.OnFolderClicked(kPreviewFolder);
    if (!WaitFor([&] { return !folders.IsBusy(); }, QStringLiteral("the item listing")))
        return;
    QTableView *items = folders.ItemList()->Grid();
    // An empty folder skips the row click, but the page's picture is still taken.
    if (items->model()->rowCount() > kPreviewRow) {
        ClickRow(items, items->visualRect(items->model()->index(kPreviewRow, CMailItemList::ColumnSubject)));
        // The preview is built on a worker, its large body read on another.
        if (!WaitFor([&] { return !folders.IsBusy() && !folders.Preview()->RtfHost()->IsReadingBody(); },
                     QStringLiteral("the preview")))
            return;
    }
    Picture(*m_frame, QStringLiteral("wizard-folder-page"));
    Click(folders.BackButton());
    // The wait's result is not checked, because a timeout has already recorded the failure and
    // stopped the rest of the walk.
    WaitFor([&] { return m_frame->MainView()->currentIndex() == kSourcePage && !folders.IsBusy(); },
            QStringLiteral("the way back to the list"));
}

void WizardWalk::BackToTheList()
{
    // After a finished run the view is on the saving page; its Next button is clicked, and the
    // view must then be on the source page.
    if (m_frame->MainView()->currentIndex() == kSavingPage)
        Click(m_frame->MainView()->SavingPage()->NextButton());
    if (m_frame->MainView()->currentIndex() != kSourcePage) {
        m_answers.Fail(QStringLiteral("the walk did not come back to the list of files"));
        return;
    }
    // An empty list, such as a mailbox walk run first, gets the sources added, without the
    // preview.
    if (m_frame->MainView()->SourcePage()->SourceList()->topLevelItemCount() == 0)
        AddSources();
}

void WizardWalk::ExpectPstDialogs()
{
    ExpectDefaults<CSaveOptionsDlg>(QStringLiteral("dialog-save-options"));
    m_answers.Expect<CMappingDlg>([this](CMappingDlg &dialog) {
        // The folder answer is queued inside the step, just before the browse click, so it is that
        // folder chooser which takes it.
        m_answers.AnswerFolder(m_settings.pstFolder);
        Click(dialog.m_browse);
        Picture(dialog, QStringLiteral("dialog-mapping-pst"));
        Click(dialog.m_ok);
        return dialog.result();
    });
    ExpectDefaults<CSavingLocationDlg>(QStringLiteral("dialog-saving-location"));
}

void WizardWalk::ExpectMailboxDialogs(const MailboxTarget &target, int kind)
{
    // The suffix names this walk's pictures, for example "dialog-mapping-exchange".
    const QString suffix = kind == 2 ? QStringLiteral("exchange") : QStringLiteral("office365");
    m_answers.Expect<CSaveOptionsDlg>([this, kind, suffix](CSaveOptionsDlg &dialog) {
        // The Office 365 choice has to be revealed before it can be clicked; Click fails on a
        // hidden button.
        if (kind == 3)
            dialog.ShowOffice365Choice();
        Click(kind == 2 ? dialog.m_exchangeChoice : dialog.m_office365Choice);
        Picture(dialog, QStringLiteral("dialog-save-options-") + suffix);
        Click(dialog.m_ok);
        return dialog.result();
    });
    if (kind == 2) {
        // Target is captured by value because the step runs after ExpectMailboxDialogs has
        // returned.
        m_answers.Expect<CExchangeLoginDlg>([this, target](CExchangeLoginDlg &dialog) {
            dialog.SetHelperSetup(Helpers());
            QTest::keyClicks(dialog.m_domainController, target.host);
            QTest::keyClicks(dialog.m_userName, target.user);
            QTest::keyClicks(dialog.m_passwordEdit, target.password);
            // The box count is taken before validating, so a box that validation shows is read at
            // this index; value() gives an empty string when no box came.
            const qsizetype boxes = m_answers.BoxCount();
            Click(dialog.m_validate);
            if (!WaitFor([&] { return !dialog.IsBusy(); }, QStringLiteral("the validation of the login")))
                return int(QDialog::Rejected);
            // An empty server list after validation means the login was not accepted.
            if (dialog.m_exchangeServers->count() == 0) {
                m_answers.Fail(QStringLiteral("the login was not validated: ") + m_answers.BoxTexts().value(boxes));
                return int(QDialog::Rejected);
            }
            Picture(dialog, QStringLiteral("dialog-exchange-login"));
            Click(dialog.m_ok);
            // After OK the dialog either closes (accepted) or stays open and shows a new message
            // box once its work ends; the wait ends on either outcome.
            if (!WaitFor([&] { return !dialog.isVisible() || (!dialog.IsBusy() && m_answers.BoxCount() > boxes); },
                         QStringLiteral("the mailbox look-up of the login")))
                return int(QDialog::Rejected);
            // Still open means refused, and the box that came after the click gives the reason.
            if (dialog.isVisible())
                m_answers.Fail(QStringLiteral("the login was refused: ") + m_answers.BoxTexts().value(boxes));
            return dialog.result();
        });
    } else {
        m_answers.Expect<COffice365LoginDlg>([this, target](COffice365LoginDlg &dialog) {
            QTest::keyClicks(dialog.m_userId, target.user);
            QTest::keyClicks(dialog.m_password, target.password);
            Picture(dialog, QStringLiteral("dialog-office365-login"));
            Click(dialog.m_ok);
            return dialog.result();
        });
    }
    // Kind is captured to choose between mapping by hand (2) and checking the automatic mapping
    // (3).
    m_answers.Expect<CMappingDlg>([this, target, kind, suffix](CMappingDlg &dialog) {
        dialog.SetHelperSetup(Helpers());
        Click(dialog.m_getTargetList);
        if (!WaitFor([&] { return !dialog.IsListing(); }, QStringLiteral("the target mailbox list")))
            return int(QDialog::Rejected);
        // Exchange mailboxes are matched by name, which the sources' file
        // names are not: each is chosen by hand.
        if (kind == 2 ? !MapByHand(dialog, target) : !CheckMapping(dialog, target))
            return int(QDialog::Rejected);
        Picture(dialog, QStringLiteral("dialog-mapping-") + suffix);
        Click(dialog.m_ok);
        return dialog.result();
    });
    // The date range dialog is the last target dialog before RunMigrate's saving mode.
    ExpectDefaults<CDateRangeDlg>(QStringLiteral("dialog-date-range"));
}

// Rows whose source mailbox has no target in the map are skipped and stay unmapped.
bool WizardWalk::MapByHand(CMappingDlg &mapping, const MailboxTarget &target)
{
    for (int row = 0; row < mapping.m_list->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = mapping.m_list->topLevelItem(row);
        const QString address = target.targets.value(item->text(kSourceMailboxColumn));
        if (address.isEmpty())
            continue;
        // The row must be selected before the mapping button, which acts on the selected row.
        ClickRow(mapping.m_list, mapping.m_list->visualItemRect(item));
        // The target mailbox dialog runs in a loop of its own: it is worked
        // from there, once it shows.
        bool worked = false;
        // The timer goes with this pass: it never fires after the click returned.
        QTimer opened;
        opened.setSingleShot(true);
        // The mapping dialog is the timer's context object, so the handler is dropped if that
        // dialog goes away.
        QObject::connect(&opened, &QTimer::timeout, &mapping, [this, address, &worked] {
            auto *dialog = dynamic_cast<CTargetMailboxDlg *>(QApplication::activeModalWidget());
            // When no target mailbox dialog is on top, whatever modal dialog is showing is
            // rejected so that the mapping click can return.
            if (!dialog) {
                m_answers.Fail(QStringLiteral("the target mailbox dialog did not show"));
                if (auto *other = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    other->reject();
                return;
            }
            worked = true;
            // Widened, as a person does to read the addresses.
            dialog->resize(dialog->width() * 2, dialog->height());
            if (!WaitFor([&] { return !dialog->IsFilling(); }, QStringLiteral("the target mailbox dialog's list"))) {
                dialog->reject();
                return;
            }
            QTest::keyClicks(dialog->m_emailFilter, address);
            // The filter must leave the search row plus exactly one mailbox: a count of 2. Zero
            // matches or several matches both fail.
            if (dialog->m_list->topLevelItemCount() != kFirstListedMailbox + 1) {
                m_answers.Fail(QStringLiteral("the mailbox %1 is not listed once").arg(address));
                dialog->reject();
                return;
            }
            ClickRow(dialog->m_list, dialog->m_list->visualItemRect(dialog->m_list->topLevelItem(kFirstListedMailbox)));
            Picture(*dialog, QStringLiteral("dialog-target-mailbox"));
            Click(dialog->m_ok);
        });
        // A zero timeout fires as soon as the modal dialog's event loop, started by the click
        // below, handles events.
        opened.start(0);
        Click(mapping.m_mapping);
        // The pass fails when the timer never found the dialog, or when the dialog step recorded a
        // failure.
        if (!worked || !m_answers.Failure().isEmpty())
            return false;
        // Addresses are compared without regard to case; for example "JDoe@…" in the row matches
        // "jdoe@…" in the map.
        if (item->text(kTargetEmailColumn).compare(address, Qt::CaseInsensitive) != 0) {
            m_answers.Fail(QStringLiteral("the file %1 was not mapped to %2").arg(item->text(kSourceMailboxColumn), address));
            return false;
        }
    }
    return true;
}

bool WizardWalk::CheckMapping(const CMappingDlg &mapping, const MailboxTarget &target)
{
    for (int row = 0; row < mapping.m_list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem *item = mapping.m_list->topLevelItem(row);
        // A source with no target in the map expects an empty target column, that is, a row left
        // unmapped.
        const QString expected = target.targets.value(item->text(kSourceMailboxColumn));
        if (item->text(kTargetEmailColumn).compare(expected, Qt::CaseInsensitive) != 0) {
            m_answers.Fail(QStringLiteral("the file %1 was mapped to \"%2\", not to \"%3\"")
                               .arg(item->text(kSourceMailboxColumn), item->text(kTargetEmailColumn), expected));
            return false;
        }
    }
    return true;
}

void WizardWalk::RunMigrate(bool pst)
{
    if (!m_answers.Failure().isEmpty())
        return;
    C3FenraSaveNsfToPst &saving = *m_frame->MainView()->SavingPage();
    // The saving mode dialog comes for every walk; the saved location dialog comes only for PST.
    ExpectDefaults<CSavingModeDlg>(QStringLiteral("dialog-saving-mode"));
    if (pst)
        m_answers.Expect<CSavedLocationDlg>([this](CSavedLocationDlg &dialog) {
            Picture(*m_frame, QStringLiteral("wizard-saving-page"));
            Picture(dialog, QStringLiteral("dialog-saved-location"));
            ClickButton(dialog, QStringLiteral("OK"));
            return dialog.result();
        });
    // The spy is set up before the click, so a run that ends during the click is still counted.
    QSignalSpy finished(&saving, &C3FenraSaveNsfToPst::runFinished);
    // Migrate is the source page's Next button; every queued target dialog is answered inside this
    // click.
    Click(m_frame->MainView()->SourcePage()->NextButton());
    if (!m_answers.Failure().isEmpty())
        return;
    if (m_frame->MainView()->currentIndex() != kSavingPage) {
        m_answers.Fail(QStringLiteral("Migrate did not lead to the saving run"));
        return;
    }
    // The whole run gets runLimit (20 minutes by default) instead of the per-step limit.
    if (!WaitFor([&] { return finished.count() > 0; }, QStringLiteral("the end of the saving run"), m_settings.runLimit))
        return;
    // The PST walk has already taken the saving page's picture in the saved location step, while
    // that dialog was showing.
    if (!pst)
        Picture(*m_frame, QStringLiteral("wizard-saving-page-") + (m_frame->GetTargetKind() == 3
                                                                         ? QStringLiteral("office365")
                                                                         : QStringLiteral("exchange")));
}

WalkReport WizardWalk::Finish(const QString &name)
{
    WalkReport report;
    report.name = name;
    // A clean walk that leaves steps unused still fails, because a dialog it expected never came.
    if (m_answers.Failure().isEmpty() && !m_answers.AllStepsTaken())
        m_answers.Fail(QStringLiteral("a dialog the walk expected did not come"));
    report.failure = m_answers.Failure();
    const C3FenraSaveNsfToPst &saving = *m_frame->MainView()->SavingPage();
    report.caption = saving.Caption()->text();
    const QTreeWidget *files = saving.FileList();
    for (int row = 0; row < files->topLevelItemCount(); ++row)
        report.fileStatuses << files->topLevelItem(row)->text(0) + QStringLiteral(": ") + files->topLevelItem(row)->text(1);
    // A single file has no list: its status is part of the caption.
    if (files->topLevelItemCount() == 0 && !report.caption.isEmpty())
        report.fileStatuses << report.caption;
    report.boxes = m_answers.BoxTexts().mid(m_firstBox);
    report.screenshots = m_screenshots;
    // Clearing the list keeps the next report to the pictures of its own walk.
    m_screenshots.clear();
    report.engineLog = m_frame->GetEngineLogPath();
    return report;
}

// ---- Clicks, waits and pictures ----

bool WizardWalk::WaitFor(const std::function<bool()> &done, const QString &what, std::chrono::milliseconds limit)
{
    // Zero stands for the default, so callers pass a limit only for the saving run.
    if (limit == std::chrono::milliseconds::zero())
        limit = m_settings.stepLimit;
    if (QTest::qWaitFor(done, int(limit.count())))
        return true;
    // The seconds are truncated: 120000 ms shows as 120, and a limit under 1000 ms shows as 0.
    m_answers.Fail(QStringLiteral("%1 did not end within %2 seconds").arg(what).arg(limit.count() / 1000));
    return false;
}

void WizardWalk::Click(QWidget *button)
{
    if (!m_answers.Failure().isEmpty())
        return;
    // A hidden or disabled button fails the walk instead of silently taking a click that does
    // nothing.
    if (!button->isVisible() || !button->isEnabled()) {
        m_answers.Fail(QStringLiteral("the button \"%1\" cannot be clicked").arg(NameOf(*button)));
        return;
    }
    // A radio button or a check box is clicked on its mark, the rest in the middle.
    const bool mark = qobject_cast<QRadioButton *>(button) || qobject_cast<QCheckBox *>(button);
    // The mark of a radio button or check box sits at its left, 6 pixels in, halfway down;
    // clicking in the centre could land on the label's empty space.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier,
                      mark ? QPoint(6, button->height() / 2) : button->rect().center());
}

// The result is the one set by the dialog's own OK handler; it stays at its earlier value if the
// button was missing or could not be clicked.
int WizardWalk::AcceptAsItIs(QDialog &dialog, const QString &picture)
{
    Picture(dialog, picture);
    ClickButton(dialog, QStringLiteral("OK"));
    return dialog.result();
}

void WizardWalk::ClickRow(QAbstractItemView *list, const QRect &row)
{
    if (!m_answers.Failure().isEmpty())
        return;
    // A click in the visible part of the row, which no scrolling moves.
    const QRect visible = row.intersected(list->viewport()->rect());
    if (visible.isEmpty()) {
        m_answers.Fail(QStringLiteral("a row to click is out of sight"));
        return;
    }
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, visible.center());
}

void WizardWalk::ClickButton(QDialog &dialog, const QString &caption)
{
    // Ampersands are removed so that a caption written with a shortcut marker, "&OK", matches
    // "OK". The first matching button is clicked.
    for (QPushButton *button : dialog.findChildren<QPushButton *>())
        if (button->text().remove(u'&') == caption) {
            Click(button);
            return;
        }
    m_answers.Fail(QStringLiteral("the dialog \"%1\" has no button \"%2\"").arg(dialog.windowTitle(), caption));
}

void WizardWalk::Picture(QWidget &widget, const QString &name)
{
    // An empty screenshot folder turns pictures off; after a failure no pictures are taken either.
    if (m_settings.screenshotFolder.isEmpty() || !m_answers.Failure().isEmpty())
        return;
    // What is still queued for the widgets (a list just filled, a new text) is
    // laid out and painted into the picture.
    QCoreApplication::sendPostedEvents();
    // The name becomes "<name>.png" in the screenshot folder, so a later walk that uses the same
    // name overwrites the earlier file.
    const QString path = QDir(m_settings.screenshotFolder).filePath(name + QStringLiteral(".png"));
    if (!widget.grab().save(path)) {
        m_answers.Fail(QStringLiteral("the picture %1 cannot be written").arg(path));
        return;
    }
    // Only pictures that were saved are listed, in the order they were taken.
    m_screenshots << path;
}

} // namespace walk
