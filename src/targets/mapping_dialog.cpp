/*
 * Maps each source file of a job to a target and writes the mapping into the job settings on OK.
 * Rows come from m_arrSources on first show or from a CSV import. They can also be filled by
 * automatic matching against a target list fetched on m_worker from FerryExchShell (mode 3) or
 * FerryDirList (other modes). Cells are read and written through Cell and SetCell, using column
 * enums that differ between mailbox mode (six columns) and PST mode (three). While a worker job
 * runs, SetListing locks the controls, and done stops the worker before the dialog closes.
 */
#include "targets/mapping_dialog.h"

#include "platform/msgbox/message_box.h"
#include "platform/text/csv_file.h"
#include "platform/text/write_mode.h"
#include "targets/dialog_look.h"
#include "targets/dir_list_client.h"
#include "targets/exch_shell_client.h"
#include "targets/file_chooser.h"
#include "targets/mapping_rules.h"
#include "targets/protocol/dir_list_protocol.h"
#include "targets/protocol/helper_files.h"
#include "targets/target_mailbox_dialog.h"
#include "wizard/controls/hover_bitmap_button.h"
#include "wizard/controls/tool_button.h"
#include "wizard/job_settings.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTreeWidget>

using ferry::MessageIcon;
using ferry::showMessageBox;

namespace {

// Columns of the mailbox modes.
enum MailboxColumn { FilePath = 0, SourceMailbox, TargetMailbox, TargetEmail, LegacyDn, MailboxFileServer };
// Columns of PST mode.
enum PstColumn { SourceFile = 0, TargetPst, PstFileServer };

const QString kCsvFilter = QStringLiteral("Csv Files (*.csv)");

// One worker result serves both modes. The records and the five split lists are filled only for
// Office 365, and mailboxes only for Exchange; error holds the text shown on failure.
struct ListingResult {
    HelperOutcome outcome = HelperOutcome::Failed;
    QString error;
    CShellObjectList records;
    QStringList dns, names, classes, samNames, signInIds;
    ExchangeMailboxList mailboxes;
};

// The client writes into result.records through the pointer it is given. The lists are split out
// of those records only after a successful run.
ListingResult listOffice365(const HelperSetup &setup, const QString &user, const QString &password,
                            const std::atomic<bool> &cancel)
{
    ListingResult result;
    CExchShellClient client(setup);
    client.SetRecordList(&result.records);
    result.outcome = client.GetAllMailboxes(user, password, result.error, &cancel);
    if (result.outcome == HelperOutcome::Succeeded)
        client.SplitRecords(result.dns, result.names, result.classes, result.samNames, result.signInIds);
    return result;
}

// A helper that succeeded but whose lines do not read as a mailbox list is turned into a failure
// with the unreadable-answer text.
ListingResult listExchange(const HelperSetup &setup, const QString &server, const QString &user,
                           const QString &password, const QString &command, const std::atomic<bool> &cancel)
{
    ListingResult result;
    const DirListReply reply = AskDirList(setup, server, user, password, command, &cancel);
    result.outcome = reply.outcome;
    result.error = reply.error;
    if (reply.outcome != HelperOutcome::Succeeded)
        return result;
    const std::optional<ExchangeMailboxList> mailboxes = ReadExchangeMailboxList(reply.lines);
    if (!mailboxes) {
        result.outcome = HelperOutcome::Failed;
        result.error = HelperAnswerUnreadableText(kDirListProgramName);
        return result;
    }
    result.mailboxes = *mailboxes;
    return result;
}

// What "Get Target Mailbox List" asks for: the mode's helper and its login.
struct TargetListRequest {
    int mode = 0; // 3 Office 365, else Exchange
    HelperSetup setup;
    QString server, user, password, command;
};

// The worker of "Get Target Mailbox List": the target mailboxes of the tenant
// (FerryExchShell) or of the Exchange organisation (FerryDirList).
ListingResult TargetListThreadProc(const TargetListRequest &request, const std::atomic<bool> &cancel)
{
    // Runs on the worker with its own copy of the request, so it touches no member of the dialog.
    if (request.mode == 3)
        return listOffice365(request.setup, request.user, request.password, cancel);
    return listExchange(request.setup, request.server, request.user, request.password, request.command, cancel);
}

} // namespace

CMappingDlg::CMappingDlg(CJobSettings &frame, QWidget *parent) : QDialog(parent), m_frame(frame)
{
    setWindowTitle(QStringLiteral("Mapping"));
    PaintDialogWhite(this);

    m_mapUsingCsv = new QRadioButton(QStringLiteral("Map using CSV"), this);
    m_mapAutomatically = new QRadioButton(QStringLiteral("Browse PST Folder Path"), this);
    auto *choices = new QButtonGroup(this);
    choices->addButton(m_mapUsingCsv);
    choices->addButton(m_mapAutomatically);
    // Each tool button gets its caption and tooltip from UTF-8 literals and is parented to the
    // dialog.
    const auto toolButton = [this](const char *text, const char *tooltip) {
        auto *button = new CToolButton(this);
        button->setText(QString::fromUtf8(text));
        button->SetTooltipText(QString::fromUtf8(tooltip));
        return button;
    };
    m_getTargetList = toolButton("Get Target Mailbox List", "Get target mailboxes for mapping");
    m_mapping = toolButton("Mapping", "Map source to target mailbox");
    m_importCsv = toolButton("Import from CSV", "Import CSV of mapped source and target");
    m_exportCsv = toolButton("Export to CSV", "Export the list to CSV");
    // Both stay hidden until Initialise finds the dialog in mailbox mode.
    m_getTargetList->hide();
    m_mapping->hide();
    m_sampleCsvLink = NewLinkLabel("Download sample CSV", this);

    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    // The columns fit the rows in view: measuring every row of a large import
    // (fields of thousands of characters in each) held the window for seconds.
    m_list->header()->setResizeContentsPrecision(0);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);

    m_locationLabel = new QLabel(QStringLiteral("Saving Location :"), this);
    m_location = new QLineEdit(this);
    m_location->setReadOnly(true);
    m_browse = new CHoverBitmapButton(QStringLiteral("..."), this);
    m_waitText = new QLabel(QStringLiteral("Please wait while mapping  . . ."), this);
    m_waitText->setStyleSheet(QStringLiteral("color: rgb(0, 127, 0)"));
    m_waitText->hide();
    m_singleFileNote = new QLabel(this);
    m_singleFileNote->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0)"));
    m_singleFileNote->hide();

    const DialogButtons buttons = NewDialogButtons(this, QStringLiteral("OK"), DefaultButton::Cancel);
    m_ok = buttons.accept;
    m_cancel = buttons.cancel;

    auto *layout = new QGridLayout(this);
    layout->addWidget(m_mapUsingCsv, 0, 0);
    layout->addWidget(m_importCsv, 0, 1);
    layout->addWidget(m_exportCsv, 0, 2);
    layout->addWidget(m_sampleCsvLink, 0, 3);
    layout->addWidget(m_mapAutomatically, 1, 0);
    layout->addWidget(m_getTargetList, 1, 1);
    layout->addWidget(m_mapping, 1, 2);
    layout->addWidget(m_list, 2, 0, 1, 4);
    layout->addWidget(m_locationLabel, 3, 0);
    layout->addWidget(m_location, 3, 1, 1, 2);
    layout->addWidget(m_browse, 3, 3);
    layout->addWidget(m_waitText, 4, 0, 1, 2);
    layout->addWidget(m_singleFileNote, 4, 2, 1, 2);
    layout->addWidget(buttons.box, 5, 0, 1, 4);

    connect(m_mapAutomatically, &QRadioButton::clicked, this, [this] { EnableAutomaticMapping(true); });
    connect(m_mapUsingCsv, &QRadioButton::clicked, this, [this] { EnableAutomaticMapping(false); });
    connect(m_getTargetList, &CToolButton::clicked, this, &CMappingDlg::GetTargetMailboxList);
    connect(m_mapping, &CToolButton::clicked, this, &CMappingDlg::MapSelectedRow);
    connect(m_importCsv, &CToolButton::clicked, this, &CMappingDlg::ImportCsv);
    connect(m_exportCsv, &CToolButton::clicked, this, &CMappingDlg::ExportCsv);
    connect(m_sampleCsvLink, &QLabel::linkActivated, this, &CMappingDlg::ExportCsv);
    connect(m_browse, &QPushButton::clicked, this, &CMappingDlg::BrowseFolder);
}

// Initialise reads members the constructor does not set (the mode, the sources and the single-file
// switch), so it runs on the first show and never again.
void CMappingDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_bInitialised)
        Initialise();
}

int CMappingDlg::ColumnCount() const
{
    // Matches the column enums: 6 columns for MailboxColumn and 3 for PstColumn.
    return IsMailboxMode() ? 6 : 3;
}

void CMappingDlg::Initialise()
{
    m_bInitialised = true;
    if (IsMailboxMode()) {
        m_list->setHeaderLabels({QStringLiteral("File Path"), QStringLiteral("Source Mailbox"),
                                 QStringLiteral("Target Mailbox"), QStringLiteral("Target Email"),
                                 QStringLiteral("LegacyDN"), QStringLiteral("File Server")});
        m_mapAutomatically->setText(QStringLiteral("Map automatically"));
        m_mapping->show();
        m_getTargetList->show();
        for (QWidget *pst : std::initializer_list<QWidget *>{m_locationLabel, m_location, m_browse})
            pst->hide();
        // The target login is taken from the job settings once, here. Mode 2 copies the Exchange
        // server, user and password; any other mailbox mode copies the Office 365 user and
        // password.
        if (m_nMode == 2) {
            m_strExchServer = m_frame.GetExchangeServer();
            m_strExchUser = m_frame.GetExchangeUser();
            m_strExchPassword = m_frame.GetExchangePassword();
        } else {
            m_strO365User = m_frame.GetO365User();
            m_strO365Password = m_frame.GetO365Password();
        }
    } else {
        m_list->setHeaderLabels(
            {QStringLiteral("Source NSF File"), QStringLiteral("Target PST File"), QStringLiteral("File Server")});
    }

    // A file server missing for an index comes out empty through value(). In mailbox mode the
    // source mailbox cell is SourceFileName of the path with every ".nsf" removed, so "sales.nsf"
    // gives "sales". The target cells start empty.
    for (qsizetype i = 0; i < m_arrSources.size(); ++i) {
        const QString &source = m_arrSources[i];
        const QString server = m_arrFileServers.value(i);
        if (IsMailboxMode())
            AppendRow({source, SourceFileName(source).remove(QStringLiteral(".nsf")), QString(), QString(), QString(),
                       server});
        else
            AppendRow({source, QString(), server});
    }
    FitColumns();

    // Automatic mapping starts chosen, with its controls enabled.
    m_mapAutomatically->setChecked(true);
    EnableAutomaticMapping(true);
    // With a single file the CSV controls stay disabled, and a note tells the user why.
    if (m_bSingleFile) {
        m_mapUsingCsv->setEnabled(false);
        m_importCsv->setEnabled(false);
        m_exportCsv->setEnabled(false);
        m_sampleCsvLink->setEnabled(false);
        m_singleFileNote->setText(QStringLiteral("* CSV option is available only for multiple files."));
        m_singleFileNote->show();
    }
}

void CMappingDlg::EnableAutomaticMapping(bool enable)
{
    // Only the automatic controls follow the choice; the CSV buttons stay enabled either way.
    SetEnabled({m_mapping, m_getTargetList, m_locationLabel, m_location, m_browse}, enable);
}

QString CMappingDlg::Cell(int row, int column) const
{
    // The row must exist; every caller uses a row below topLevelItemCount or one taken from the
    // list itself.
    return m_list->topLevelItem(row)->text(column);
}

void CMappingDlg::SetCell(int row, int column, const QString &text)
{
    m_list->topLevelItem(row)->setText(column, text);
}

void CMappingDlg::AppendRow(const QStringList &cells)
{
    // Constructing the item with the list as its parent appends it, and the list then owns it.
    new QTreeWidgetItem(m_list, cells);
}

void CMappingDlg::FitColumns()
{
    // The numbers are the smallest width of each column, in the enum order of the mode.
    if (IsMailboxMode())
        FitColumnsToContents(m_list, {200, 130, 130, 160, 160, 130});
    else
        FitColumnsToContents(m_list, {280, 280, 280});
}

void CMappingDlg::BrowseFolder()
{
    const QString folder = FileChooser::instance()->ChooseFolder(this, QStringLiteral("Select the Saving Location:"));
    if (folder.isEmpty())
        return;
    m_location->setText(folder);
    // The chosen text is shown even when it is not an existing folder. Only an existing folder is
    // kept, and it then rewrites each row's target PST from the folder and the row's source file.
    if (!QFileInfo(folder).isDir())
        return;
    m_strSavingLocation = folder;
    for (int row = 0; row < m_list->topLevelItemCount(); ++row)
        SetCell(row, TargetPst, PstTargetPath(folder, Cell(row, SourceFile)));
    FitColumns();
}

void CMappingDlg::SetListing(bool listing)
{
    // Locks every control that could start another job or change the rows while a worker runs. The
    // sample link and the location controls are not touched.
    SetEnabled({m_list, m_ok, m_importCsv, m_exportCsv, m_mapping, m_getTargetList, m_mapAutomatically,
                m_mapUsingCsv},
               !listing);
    m_waitText->setVisible(listing);
    // Unlocking would re-enable the CSV controls, so a single-file dialog turns them off again.
    if (!listing && m_bSingleFile) {
        m_mapUsingCsv->setEnabled(false);
        m_importCsv->setEnabled(false);
        m_exportCsv->setEnabled(false);
    }
}

void CMappingDlg::GetTargetMailboxList()
{
    SetListing(true);
    TargetListRequest request;
    request.mode = m_nMode;
    // The request is filled from the dialog and captured by value, so the worker reads no member
    // while the user waits.
    request.setup = m_helpers;
    if (m_nMode == 3) {
        request.user = m_strO365User;
        request.password = m_strO365Password;
    } else {
        request.server = m_strExchServer;
        request.user = m_strExchUser;
        request.password = m_strExchPassword;
        request.command = m_strListerCommand;
    }
    std::function<ListingResult(const std::atomic<bool> &)> job = [request](const std::atomic<bool> &cancel) {
        return TargetListThreadProc(request, cancel);
    };
    // The callback first re-enables the controls. On failure it shows the helper's error and
    // leaves the earlier lists as they were; on success it keeps the mode's lists and maps every
    // row against them.
    m_worker.Start<ListingResult>(std::move(job), [this](ListingResult result) {
        SetListing(false);
        if (result.outcome != HelperOutcome::Succeeded) {
            showMessageBox(result.error);
            return;
        }
        if (m_nMode == 3) {
            // The records are moved into the dialog because the target mailbox dialog later reads
            // them through a pointer.
            m_records = std::move(result.records);
            m_o365Names = result.names;
            m_o365Classes = result.classes;
            m_o365SignInIds = result.signInIds;
            AutoMapOffice365();
        } else {
            m_exchangeNames = result.mailboxes.names;
            m_exchangeEmails = result.mailboxes.emails;
            m_exchangeLegacyDns = result.mailboxes.legacyDns;
            AutoMapExchange();
        }
    });
}

void CMappingDlg::AutoMapExchange()
{
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        // Matching compares the row's source mailbox cell against the names, and the match index
        // is then used in all three lists.
        const std::optional<qsizetype> match = FindExchangeMailbox(Cell(row, SourceMailbox), m_exchangeNames);
        if (!match)
            continue;
        const std::pair<int, QString> values[] = {{TargetMailbox, m_exchangeNames[*match]},
                                                  {LegacyDn, m_exchangeLegacyDns[*match]},
                                                  {TargetEmail, m_exchangeEmails[*match]}};
        // An empty found value leaves the cell as it was, so a blank e-mail address or legacy DN
        // does not wipe one typed or imported before.
        for (const auto &[column, value] : values)
            if (!value.isEmpty())
                SetCell(row, column, value);
    }
    FitColumns();
}

void CMappingDlg::AutoMapOffice365()
{
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        // Office 365 matching also looks at the classes and sign-in IDs. A match overwrites the
        // target name and e-mail cells unconditionally and leaves the legacy DN cell alone.
        const std::optional<qsizetype> match =
            FindOffice365Mailbox(Cell(row, SourceMailbox), m_o365Names, m_o365Classes, m_o365SignInIds);
        if (!match)
            continue;
        SetCell(row, TargetMailbox, m_o365Names[*match]);
        SetCell(row, TargetEmail, m_o365SignInIds[*match]);
    }
    FitColumns();
}

void CMappingDlg::MapSelectedRow()
{
    // Targets count as fetched only for the current mode: Exchange names for mode 2 and records
    // for mode 3. Any other mode counts none and always gets the prompt.
    const qsizetype targets = m_nMode == 2 ? m_exchangeNames.size()
        : m_nMode == 3                     ? qsizetype(m_records.Records().size())
                                           : 0;
    if (targets == 0)
        return ferry::showInformation(QStringLiteral("Please click on \"Get Target Mailbox List\" button then start mapping."));
    const QList<QTreeWidgetItem *> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return ferry::showInformation(QStringLiteral("Please select source mailbox to map."));
    // Selection is single, so the last selected item is the one row chosen.
    QTreeWidgetItem *row = selected.last();

    // The picker reads the target lists through pointers into this dialog, which outlives it
    // because it runs modally here.
    CTargetMailboxDlg dialog(this);
    dialog.SetMode(m_nMode);
    dialog.SetExchangeLists(&m_exchangeNames, &m_exchangeEmails, &m_exchangeLegacyDns);
    dialog.SetRecordList(&m_records);
    dialog.SetSourceMailbox(row->text(SourceMailbox));
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString name, email, legacyDn;
    dialog.GetResult(name, email, legacyDn);
    // All three cells are overwritten with whatever the result gives, even empty text.
    row->setText(TargetMailbox, name);
    row->setText(TargetEmail, email);
    row->setText(LegacyDn, legacyDn);
}

void CMappingDlg::ExportCsv()
{
    QString path = FileChooser::instance()->ChooseSaveFile(this, kCsvFilter).trimmed();
    if (path.isEmpty())
        return;
    // The extension check is a case-insensitive search anywhere in the path: "map" becomes
    // "map.csv", while "old.csv.bak" is written as it is.
    if (!path.toLower().contains(QStringLiteral(".csv")))
        path += QStringLiteral(".csv");
    QList<QStringList> rows;
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        QStringList fields;
        // Every column of the mode is written, empty cells included, so an export can be edited
        // and imported back.
        for (int column = 0; column < ColumnCount(); ++column)
            fields.append(Cell(row, column));
        rows.append(fields);
    }
    QString error;
    if (!ferry::writeFileBytes(path, MappingCsvBytes(rows), ferry::WriteMode::Truncate, &error))
        return ferry::showInformation(QStringLiteral("Unable to create the CSV file.\n") + error);
    ferry::showInformation(QStringLiteral("The mapping details have been successfully exported to CSV."));
}

void CMappingDlg::ImportCsv()
{
    const QString path = FileChooser::instance()->ChooseOpenFile(this, kCsvFilter).trimmed();
    if (path.isEmpty())
        return;
    // The user picked this file: a symbolic link to it opens it too. It is
    // read on the worker, whole before the rows are replaced, so a file that
    // cannot be read leaves them as they were; closing the dialog stops the
    // reading between its blocks. The worker makes the rows too: an item
    // belongs to no list until the list takes it.
    SetListing(true);
    // The column count is taken now, on this thread, and copied into the job.
    const int columns = ColumnCount();
    std::function<CsvRows(const std::atomic<bool> &)> job = [path, columns](const std::atomic<bool> &cancel) {
        CsvRows read;
        const std::optional<QList<ferry::CsvLine>> lines =
            ferry::readCsvFile(path, ferry::CsvQuotes::Enclose, 0, &read.error, &cancel);
        if (!lines)
            return read;
        read.readWhole = true;
        read.rows.reserve(size_t(lines->size()));
        for (const ferry::CsvLine &line : *lines) {
            // anyField records whether any line had a field at all. A file of blank lines still
            // replaces the list but draws a warning.
            read.anyField = read.anyField || !line.fields.isEmpty();
            QStringList cells;
            // Each line is cut or padded to the mode's column count, and a missing field comes out
            // as an empty cell.
            for (int column = 0; column < columns; ++column)
                cells.append(line.fields.value(column));
            read.rows.push_back(std::make_unique<QTreeWidgetItem>(cells));
        }
        return read;
    };
    m_worker.Start<CsvRows>(std::move(job), [this](CsvRows read) {
        SetListing(false);
        ShowCsvRows(std::move(read));
    });
}

void CMappingDlg::ShowCsvRows(CsvRows read)
{
    if (!read.readWhole) {
        // error.refused selects the reader's refusal reason; otherwise only a generic open failure
        // is reported.
        showMessageBox(read.error.refused ? QStringLiteral("The CSV file cannot be imported: %1.").arg(read.error.reason)
                                          : QStringLiteral("Unable to open the CSV file."));
        return;
    }
    m_list->clear();
    QList<QTreeWidgetItem *> rows;
    rows.reserve(qsizetype(read.rows.size()));
    // Ownership passes here from the unique pointers to the list, and addTopLevelItems takes all
    // the rows in one call.
    for (std::unique_ptr<QTreeWidgetItem> &row : read.rows)
        rows.append(row.release());
    m_list->addTopLevelItems(rows);
    FitColumns();
    if (!read.anyField)
        showMessageBox(QStringLiteral("No object is found in CSV file.\r\nPlease select CSV file which have entries."));
}

void CMappingDlg::accept()
{
    const int rows = m_list->topLevelItemCount();
    // OK with an empty list is refused outright.
    if (rows == 0)
        return ferry::showInformation(QStringLiteral("Please select at least one mailbox."));
    QStringList sources, servers, targets;
    // taken holds the PST targets already given to earlier rows. Each target comes from
    // UniquePstPath against that set and is then added to it.
    QSet<QString> taken;
    for (int row = 0; row < rows; ++row) {
        if (!IsMailboxMode()) {
            // Rows without a target are skipped rather than refused; they count as unmapped below.
            if (Cell(row, TargetPst).isEmpty())
                continue;
            // A relative path would name a file wherever the engine happens to run.
            if (QDir::isRelativePath(Cell(row, TargetPst)))
                return ferry::showInformation(
                    QStringLiteral("The target PST file \"%1\" is not a full path. Please give the PST file's path "
                                   "from the root folder on.")
                        .arg(Cell(row, TargetPst)));
            const QString target = UniquePstPath(Cell(row, TargetPst), taken);
            taken.insert(target);
            sources.append(Cell(row, SourceFile));
            servers.append(Cell(row, PstFileServer));
            targets.append(target);
        } else {
            if (Cell(row, TargetEmail).isEmpty())
                continue;
            sources.append(Cell(row, FilePath));
            servers.append(Cell(row, MailboxFileServer));
            // The legacy DN is the preferred target, and the e-mail address is used only when the
            // DN is empty.
            targets.append(Cell(row, LegacyDn).isEmpty() ? Cell(row, TargetEmail) : Cell(row, LegacyDn));
        }
    }
    if (sources.isEmpty())
        return ferry::showInformation(QStringLiteral(
            "Please map mailbox using either \"Mapping\" or \"Import from CSV\". (Please export source NSF file list "
            "with \"Export to CSV\" and edit target details)"));
    // When some rows were skipped, the user must confirm leaving them out; any answer but Yes
    // keeps the dialog open.
    if (sources.size() < rows
        && showMessageBox(QStringLiteral("Some of the selected mailbox (es) are not mapped.\r\n-> Click \"Yes\" to "
                                         "leave unmapped mailboxes or click \"No\" to map now."),
                          MessageIcon::Information, ferry::MessageButtons::YesNo)
            != ferry::MessageAnswer::Yes)
        return;
    // The three lists are written in step, with one entry per mapped row at the same index.
    m_frame.SetMappedSourceFiles(sources);
    m_frame.SetMappedFileServers(servers);
    m_frame.SetMappedTargets(targets);
    QDialog::accept();
}

void CMappingDlg::done(int result)
{
    // The worker is stopped first for every way out, OK and Cancel alike.
    m_worker.Stop();
    QDialog::done(result);
}
