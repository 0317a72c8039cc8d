// The Advanced Mode of the source page: the job list with a saving type and a
// location per file.

#include "platform/msgbox/message_box.h"
#include "wizard/controls/hover_bitmap_button.h"
#include "wizard/controls/tool_button.h"
#include "wizard/job_list_csv.h"
#include "wizard/main_frame.h"
#include "wizard/repeated_rows.h"
#include "wizard/server_logon.h"
#include "wizard/source_page.h"
#include "wizard/target_dialogs.h"
#include "wizard/window_wait.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

CHoverBitmapButton *Button(const QString &text, const QString &tip, const char *name, QWidget *parent)
{
    auto *button = new CHoverBitmapButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->SetTooltipText(tip);
    // Without autoDefault, a focused button does not become the default button that Enter presses.
    button->setAutoDefault(false);
    return button;
}

QLabel *Link(const QString &text, const char *name, QWidget *parent)
{
    // The text is HTML-escaped inside an anchor. The href is never read, because each connection
    // to linkActivated ignores the link it is given.
    auto *label = new QLabel(QStringLiteral("<a href=\"x\">%1</a>").arg(text.toHtmlEscaped()), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::RichText);
    return label;
}

// Columns of a job row.
enum JobColumn { PathColumn = 0, ServerColumn = 1, TypeColumn = 2, LocationColumn = 3 };

QString LocationOf(const QTreeWidgetItem *row)
{
    // This returns the full location from the item data. The shown text of column 3 can be the
    // masked form set by SetJobLocation.
    return row->data(LocationColumn, Qt::UserRole).toString();
}

} // namespace

void C1FenraWelcomeView::CreateAdvancedControls()
{
    m_radStandard = new QRadioButton(QStringLiteral("Standard Mode"), this);
    m_radAdvanced = new QRadioButton(QStringLiteral("Advanced Mode"), this);
    m_radStandard->setObjectName(QStringLiteral("standardMode"));
    m_radAdvanced->setObjectName(QStringLiteral("advancedMode"));
    m_grpStandard = new QGroupBox(this);
    m_grpAdvanced = new QGroupBox(this);
    m_lblMode = new QLabel(QStringLiteral("Please select a mode to migrate .NSF file(s)."), this);
    m_lblBrowse = new QLabel(QStringLiteral("Browse CSV file:"), this);
    m_edtCsvPath = new QLineEdit(this);
    m_edtCsvPath->setObjectName(QStringLiteral("csvPath"));
    m_edtCsvPath->setReadOnly(true);
    m_btnBrowse = Button(QStringLiteral("Browse"), QStringLiteral("Select the CSV having list of NSF file(s)"),
                         "browseCsv", this);
    m_btnAddModify = Button(QStringLiteral("Add/Modify"), QStringLiteral("Add/Modify the saving location"),
                            "addModify", this);
    m_btnAdvancedDomino = Button(QStringLiteral("Add Domino File(s)"), QStringLiteral("Add domino Server NSF File(s)"),
                                 "advancedDomino", this);
    m_btnAdvancedRemove = Button(QStringLiteral("Remove"), QStringLiteral("Remove selected NSF file(s)"),
                                 "advancedRemove", this);
    m_lnkAdvancedHelp = Link(QStringLiteral("To know more about Advanced Mode, please click here"), "advancedHelp", this);
    m_lnkExchangeHelp = Link(
        QStringLiteral("Information for Exchange 2013/2016/2019 manual configure settings, please click here."),
        "exchangeHelp", this);
    m_lnkSampleCsv = Link(QStringLiteral("View sample CSV"), "sampleCsv", this);

    // The radios act on their click alone.
    m_radStandard->setAutoExclusive(false);
    m_radAdvanced->setAutoExclusive(false);
    // OnModeChanged checks the clicked radio again. A click on the radio already checked, which
    // toggles it off while auto-exclusion is off, therefore leaves it on.
    connect(m_radStandard, &QRadioButton::clicked, this, [this] { OnModeChanged(1); });
    connect(m_radAdvanced, &QRadioButton::clicked, this, [this] { OnModeChanged(2); });
    connect(m_btnBrowse, &QPushButton::clicked, this, [this] { OnBrowseCsv(); });
    connect(m_btnAddModify, &QPushButton::clicked, this, [this] { OnAddModifyLocation(); });
    connect(m_btnAdvancedDomino, &QPushButton::clicked, this, [this] { OnAddDominoFiles(); });
    connect(m_btnAdvancedRemove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(m_lnkAdvancedHelp, &QLabel::linkActivated, this, [this] { Frame().OnHelpTopic(100); });
    connect(m_lnkExchangeHelp, &QLabel::linkActivated, this, [this] { Frame().OnHelpTopic(105); });
    connect(m_lnkSampleCsv, &QLabel::linkActivated, this, [this] { Frame().OnSampleCsv(); });

    // Every Advanced control starts hidden.
    for (QWidget *control :
         std::initializer_list<QWidget *>{m_radStandard, m_radAdvanced, m_grpStandard, m_grpAdvanced, m_lblMode,
                                          m_lblBrowse, m_edtCsvPath, m_btnBrowse, m_btnAddModify, m_btnAdvancedDomino,
                                          m_btnAdvancedRemove, m_lnkAdvancedHelp, m_lnkExchangeHelp, m_lnkSampleCsv})
        control->hide();
    // The Advanced controls that act start disabled until OnModeChanged(2) enables them.
    for (QWidget *control : std::initializer_list<QWidget *>{m_edtCsvPath, m_btnAdvancedDomino, m_btnAddModify,
                                                              m_btnBrowse, m_grpAdvanced, m_btnAdvancedRemove})
        control->setEnabled(false);
    // Standard is checked to match the initial value 0 of m_bAdvanced.
    m_radStandard->setChecked(true);
}

void C1FenraWelcomeView::OnModeChanged(int mode)
{
    if (mode == 1) {
        // The frame gets the page's copies of the job rows from the last CopyJobRows. Rows edited
        // since then are not included.
        Frame().SetJobList(m_arrRowPaths, m_arrRowTypes, m_arrRowLocations);
        Frame().SetJobServers(m_arrRowServers);
        m_bRowServersGiven = 0;
        m_bAdvanced = 0;
        Frame().SetAdvancedMode(0);
        m_radAdvanced->setChecked(false);
        m_grpAdvanced->setEnabled(false);
        m_grpStandard->setEnabled(true);
        m_lstJobs->setEnabled(false);
        m_lstSources->setEnabled(true);
        for (QWidget *control : std::initializer_list<QWidget *>{m_btnAddFiles, m_btnAddDomino, m_btnRemove, PreviewButton()})
            control->setEnabled(true);
        for (QWidget *control : std::initializer_list<QWidget *>{m_btnAdvancedRemove, m_edtCsvPath, m_btnAdvancedDomino,
                                 m_btnAddModify, m_btnBrowse})
            control->setEnabled(false);
        m_radStandard->setChecked(true);
    } else if (mode == 2) {
        // Entering Advanced Mode empties the frame's mapped source files and servers. The source
        // list itself keeps its rows.
        Frame().SetMappedSourceFiles({});
        Frame().SetMappedFileServers({});
        // Both modes reset the servers-given flag. UpdateRowServersGiven or OnServerFiles sets it
        // again.
        m_bRowServersGiven = 0;
        Frame().SetAdvancedMode(1);
        m_bAdvanced = 1;
        m_radStandard->setChecked(false);
        m_grpStandard->setEnabled(false);
        m_radAdvanced->setChecked(true);
        m_grpAdvanced->setEnabled(true);
        m_lstJobs->setEnabled(true);
        for (QWidget *control : std::initializer_list<QWidget *>{m_lstSources, m_btnAddFiles, m_btnAddDomino, m_btnRemove,
                                 PreviewButton()})
            control->setEnabled(false);
        for (QWidget *control : std::initializer_list<QWidget *>{m_edtCsvPath, m_btnAdvancedRemove, m_btnAdvancedDomino,
                                 m_btnAddModify, m_btnBrowse})
            control->setEnabled(true);
    }
}

void C1FenraWelcomeView::SetJobLocation(QTreeWidgetItem *row, const QString &type, const QString &location)
{
    // The full location is kept in the item data. The column shows ShownJobLocation's form of it
    // for the row's saving type.
    row->setData(LocationColumn, Qt::UserRole, location);
    row->setText(LocationColumn, ShownJobLocation(KindOfSavingType(type), location));
}

void C1FenraWelcomeView::CopyJobRows(bool inTurns)
{
    const int rows = m_lstJobs->topLevelItemCount();
    // The four copies are parallel: entry i of each comes from row i of the job list.
    for (QStringList *copy : {&m_arrRowPaths, &m_arrRowServers, &m_arrRowTypes, &m_arrRowLocations}) {
        copy->clear();
        copy->reserve(rows);
    }
    int next = 0;
    // Each call copies one row and returns false once all rows are copied, so the same step serves
    // both the plain loop and the run in turns. rows is read once, so the list must keep that many
    // rows until the copy finishes.
    const auto copyNext = [&] {
        if (next == rows)
            return false;
        const QTreeWidgetItem *row = m_lstJobs->topLevelItem(next++);
        m_arrRowPaths << row->text(PathColumn);
        m_arrRowServers << row->text(ServerColumn);
        m_arrRowTypes << row->text(TypeColumn);
        m_arrRowLocations << LocationOf(row);
        return true;
    };
    if (inTurns)
        ferry::wizard::RunInTurnsWhileWindowWaits(Frame(), copyNext);
    else
        while (copyNext()) {
        }
}

void C1FenraWelcomeView::UpdateRowServersGiven()
{
    m_bRowServersGiven = 0;
    // Any row with a server sets the flag. An empty list leaves it 0.
    for (const QString &server : m_arrRowServers)
        if (!server.isEmpty())
            m_bRowServersGiven = 1;
    Frame().SetJobServersGiven(m_bRowServersGiven);
}

bool C1FenraWelcomeView::CheckLogon(const QString &server, const QString &user, const QString &password,
                                    QString *error)
{
    int result = 0;
    QString text;
    // The window stays painted but takes no input until the server has answered.
    ferry::wizard::RunWhileWindowWaits(Frame(), [&] { result = CheckServerLogon(server, user, password, &text); });
    *error = text;
    // A nonzero result from CheckServerLogon counts as a successful logon.
    return result != 0;
}

void C1FenraWelcomeView::OnAddModifyLocation()
{
    if (m_lstJobs->topLevelItemCount() == 0) {
        ferry::showInformation(QStringLiteral("There are no NSF file(s) in the list."));
        return;
    }
    QList<QTreeWidgetItem *> selected;
    // Selected rows are gathered in list order, not in the order they were selected.
    for (int i = 0; i < m_lstJobs->topLevelItemCount(); ++i)
        if (m_lstJobs->topLevelItem(i)->isSelected())
            selected << m_lstJobs->topLevelItem(i);
    if (selected.isEmpty()) {
        ferry::showInformation(QStringLiteral("Please select a file to Add/Modify the saving location."));
        return;
    }
    SavingTypeChoice choice;
    if (!RunSavingTypeDialog(Frame(), this, &choice))
        return;

    // The rows as they would be; a row whose logon check fails keeps its values.
    struct Change {
        QTreeWidgetItem *row;
        QString type, location;
    };
    QList<Change> changes;
    const bool pst = choice.token == QLatin1String("PST");
    const QString location =
        pst ? choice.location : JoinJobLocation({choice.server, choice.user, choice.password});
    for (QTreeWidgetItem *row : selected) {
        if (!pst) {
            QString error;
            // The logon is checked once for each selected row with the same credentials. A failure
            // is reported and skips only that row.
            if (!CheckLogon(choice.server, choice.user, choice.password, &error)) {
                ferry::showInformation(error);
                continue;
            }
        }
        changes.append({row, choice.token, location});
    }
    QStringList paths, types, locations;
    // This builds the whole list as it would look after the changes. Later changes win when a row
    // appears twice.
    for (int i = 0; i < m_lstJobs->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = m_lstJobs->topLevelItem(i);
        QString type = row->text(TypeColumn), rowLocation = LocationOf(row);
        for (const Change &change : changes)
            if (change.row == row) {
                type = change.type;
                rowLocation = change.location;
            }
        paths << row->text(PathColumn);
        types << type;
        locations << rowLocation;
    }
    // Duplicates are checked over path, type and location, not server. Any duplicate refuses every
    // change, so the list stays untouched.
    if (FirstRepeatedRow({&paths, &types, &locations}) >= 0) {
        ferry::showInformation(QStringLiteral("Duplicate entry in CSV file."));
        return;
    }
    for (const Change &change : changes) {
        change.row->setText(TypeColumn, change.type);
        SetJobLocation(change.row, change.type, change.location);
    }
    // The copies are refreshed after the rows change, so the frame and the flag see the new
    // values.
    CopyJobRows();
    UpdateRowServersGiven();
}

void C1FenraWelcomeView::AdvancedMigrate()
{
    if (m_lstJobs->topLevelItemCount() == 0) {
        ferry::showInformation(QStringLiteral("Please add NSF file(s) to convert.\r\nNote: Create a CSV file containing list of NSF files "
                            "and select it using browse. (See software help)"));
        return;
    }
    CopyJobRows();
    UpdateRowServersGiven();
    // This duplicate check also includes the server, unlike the one in OnAddModifyLocation.
    if (FirstRepeatedRow({&m_arrRowPaths, &m_arrRowTypes, &m_arrRowLocations, &m_arrRowServers}) >= 0) {
        ferry::showInformation(QStringLiteral("Same data should not be enter more then one time."));
        return;
    }
    // The frame receives the servers before the location check, so a refused Migrate still leaves
    // them set.
    Frame().SetJobServers(m_arrRowServers);
    // Any row without a location stops Migrate.
    if (m_arrRowLocations.contains(QString())) {
        ferry::showInformation(QStringLiteral("Please add saving type and location for all nsf file(s) using \"Add/Modify Saving "
                            "Location\" button."));
        return;
    }
    Frame().SetJobList(m_arrRowPaths, m_arrRowTypes, m_arrRowLocations);
    // When the date range dialog is not completed, the page stays and the job list already set on
    // the frame remains.
    if (!RunJobListDateRangeDialog(Frame()))
        return;
    Frame().SetJobPaths(m_arrRowPaths);
    Frame().SetSourceMode(2);
    Frame().GoToNextPage(1);
}
