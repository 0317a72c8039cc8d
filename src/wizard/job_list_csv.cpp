// The Advanced Mode's CSV import of the source page.

#include "wizard/job_list_csv.h"

#include "platform/msgbox/message_box.h"
#include "platform/text/csv_file.h"
#include "wizard/main_frame.h"
#include "wizard/modal_runner.h"
#include "wizard/repeated_rows.h"
#include "wizard/source_page.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QTreeWidget>

void C1FenraWelcomeView::OnBrowseCsv()
{
    const QStringList chosen = ferry::wizard::AskOpenFileNames(
        this, {QStringLiteral("Select CSV File"), QStringLiteral("CSV File(*.csv)"), true});
    // Several files stand for their folder, which is no CSV file.
    QString path;
    if (!chosen.isEmpty()) {
        path = chosen.size() == 1 ? chosen.first() : QFileInfo(chosen.first()).absolutePath();
        m_edtCsvPath->setText(path);
    }
    LoadJobListCsv(path);
}

void C1FenraWelcomeView::LoadJobListCsv(const QString &path)
{
    if (!path.contains(QLatin1String(".csv"))) {
        m_edtCsvPath->clear();
        return;
    }
    // The whole file is read before anything changes: a file that is refused
    // (no regular file, past the bounds, text that cannot be read) leaves the
    // list as it was, and the path box names the file it came from again.
    // Quotes are ordinary characters; the location runs to the end of its line.
    const QString csvPath = m_edtCsvPath->text();
    std::optional<QList<ferry::CsvLine>> lines;
    if (csvPath.contains(QLatin1String(".csv"))) {
        ferry::CsvFileError error;
        lines = ferry::readCsvFile(csvPath, ferry::CsvQuotes::Ordinary, 3, &error);
        if (!lines && error.refused) {
            m_edtCsvPath->setText(m_strCsvPath);
            ferry::showInformation(QStringLiteral("The CSV file cannot be imported: %1.").arg(error.reason));
            return;
        }
    }
    m_lstJobs->clear();
    Frame().SetAdvancedMode(1);
    m_strCsvPath = csvPath;
    if (!m_strCsvPath.contains(QLatin1String(".csv")))
        return;
    // Read only: the file is never changed, and a read-only file imports too.
    if (!lines) {
        ferry::showInformation(QStringLiteral("The CSV file you are importing is either opened or being used by another program."));
        return;
    }
    for (const ferry::CsvLine &line : *lines) {
        // A line without a comma has fewer than two fields.
        if (line.fields.size() < 2) {
            ferry::showInformation(QStringLiteral("No valid items were found in CSV file or directory specified."));
            return;
        }
        ParseJobListLine(line.fields.join(u','));
    }
    if (m_lstJobs->topLevelItemCount() == 0)
        return;
    CopyJobRows();
    // The first row that an equal row follows goes (path, type and location).
    if (const qsizetype first = FirstRepeatedRow({&m_arrRowPaths, &m_arrRowTypes, &m_arrRowLocations}); first >= 0) {
        delete m_lstJobs->topLevelItem(int(first));
        CopyJobRows();
        ferry::showInformation(QStringLiteral("Duplicate entry in CSV file."));
        return;
    }
    UpdateRowServersGiven();
}

void C1FenraWelcomeView::ParseJobListLine(const QString &text)
{
    QString line = text;
    while (line.endsWith(u','))
        line.chop(1);
    const int first = line.indexOf(u',');
    if (first < 0)
        return;
    const int second = line.indexOf(u',', first + 1);
    const QString path = line.left(first);
    const QString type = second < 0 ? line.mid(first + 1) : line.mid(first + 1, second - first - 1);
    const bool hasLocation = second >= 0;
    const QString location = hasLocation ? line.mid(second + 1) : QString();

    if (!QFileInfo::exists(path)) {
        ferry::showInformation(path + QStringLiteral(" file is not found."));
        m_lstJobs->clear();
        return;
    }
    if (!path.contains(QLatin1String(".nsf"))) {
        ferry::showInformation(QStringLiteral("Please enter NSF file name including extension.\r\n\tFor example: names.nsf."));
        m_lstJobs->clear();
        return;
    }
    m_strCsvLinePath = path;
    QTreeWidgetItem *row = AppendRow(m_lstJobs, path, QString());

    const SavingTypeKind kind = KindOfSavingType(type);
    if (kind == SavingTypeKind::Invalid) {
        ferry::showInformation(QStringLiteral("Please enter valid data in CSV file, as described in the Help file."));
        return;
    }
    row->setText(2, type);
    if (!hasLocation)
        return;
    if (kind == SavingTypeKind::Pst) {
        if (!QFileInfo::exists(location)) {
            ferry::showInformation(location + QStringLiteral(" is invalid path for saving in PST."));
            return;
        }
        SetJobLocation(row, type, location);
        return;
    }
    const JobLogon logon = SplitJobLocation(location);
    if (logon.server.isEmpty() && logon.user.isEmpty()) {
        ferry::showInformation(QStringLiteral("If you want to migrate NSF file(s) to Exchange server, Please provide logon details of "
                            "Exchange Server\r\n for this file: ")
             + m_strCsvLinePath + QStringLiteral(". through Saving Location button."));
        return;
    }
    QString error;
    if (!CheckLogon(logon.server, logon.user, logon.password, &error)) {
        ferry::showInformation(error);
        return;
    }
    SetJobLocation(row, type, location);
}
