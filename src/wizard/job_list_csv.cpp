// The Advanced Mode's CSV import of the source page.

#include "wizard/job_list_csv.h"

#include "platform/msgbox/message_box.h"
#include "platform/text/csv_file.h"
#include "wizard/main_frame.h"
#include "wizard/modal_runner.h"
#include "wizard/repeated_rows.h"
#include "wizard/source_page.h"
#include "wizard/window_wait.h"

#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QLineEdit>
#include <QTreeWidget>

namespace {

// Whether each NSF path and PST folder that the lines name exists, up to the
// first line the import ends at.
QHash<QString, bool> LookUpJobListPaths(const QList<ferry::CsvLine> &lines)
{
    QHash<QString, bool> found;
    const auto lookUp = [&found](const QString &path) {
        if (!found.contains(path))
            found.insert(path, QFileInfo::exists(path));
    };
    for (const ferry::CsvLine &line : lines) {
        if (line.fields.size() < 2)
            break;
        const std::optional<JobListFields> fields = SplitJobListLine(line.fields.join(u','));
        if (!fields)
            continue;
        lookUp(fields->path);
        if (fields->hasLocation && KindOfSavingType(fields->type) == SavingTypeKind::Pst)
            lookUp(fields->location);
    }
    return found;
}

} // namespace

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
    // The whole file is read, apart from the window, before anything changes:
    // a file that is not imported (refused: no regular file, past the bounds,
    // text that cannot be read; or one that cannot be opened or read) leaves
    // the list as it was, and the path box names the file it came from again.
    // Quotes are ordinary characters; the location runs to the end of its line.
    // The paths its lines name are looked up there too, where a list of many
    // files on a slow disk holds nobody.
    const QString csvPath = m_edtCsvPath->text();
    std::optional<QList<ferry::CsvLine>> lines;
    const auto forget = qScopeGuard([this] { m_csvPathsFound.clear(); });
    if (csvPath.contains(QLatin1String(".csv"))) {
        // Read only: the file is never changed, and a read-only file imports too.
        ferry::CsvFileError error;
        QHash<QString, bool> found;
        ferry::wizard::RunWhileWindowWaits(Frame(), [&] {
            lines = ferry::readCsvFile(csvPath, ferry::CsvQuotes::Ordinary, 3, &error);
            if (lines)
                found = LookUpJobListPaths(*lines);
        });
        m_csvPathsFound = std::move(found);
        if (!lines) {
            m_edtCsvPath->setText(m_strCsvPath);
            ferry::showInformation(
                error.refused ? QStringLiteral("The CSV file cannot be imported: %1.").arg(error.reason)
                              : QStringLiteral("The CSV file you are importing is either opened or being used by another program."));
            return;
        }
    }
    m_lstJobs->clear();
    Frame().SetAdvancedMode(1);
    m_strCsvPath = csvPath;
    if (!lines)
        return;
    // The lines are listed in turns: a list of many lines holds the window no
    // longer than one turn.
    qsizetype next = 0;
    bool ended = false;
    ferry::wizard::RunInTurnsWhileWindowWaits(Frame(), [&] {
        if (next == lines->size())
            return false;
        const ferry::CsvLine &line = lines->at(next++);
        // A line without a comma has fewer than two fields.
        if (line.fields.size() < 2) {
            ferry::showInformation(QStringLiteral("No valid items were found in CSV file or directory specified."));
            ended = true;
            return false;
        }
        ParseJobListLine(line.fields.join(u','));
        return true;
    });
    if (ended || m_lstJobs->topLevelItemCount() == 0)
        return;
    CopyJobRows(true);
    // The first row that an equal row follows goes (path, type and location);
    // the rows are compared apart from the window.
    qsizetype first = -1;
    const QStringList paths = m_arrRowPaths, types = m_arrRowTypes, locations = m_arrRowLocations;
    ferry::wizard::RunWhileWindowWaits(Frame(), [&] { first = FirstRepeatedRow({&paths, &types, &locations}); });
    if (first >= 0) {
        delete m_lstJobs->topLevelItem(int(first));
        CopyJobRows(true);
        ferry::showInformation(QStringLiteral("Duplicate entry in CSV file."));
        return;
    }
    UpdateRowServersGiven();
}

std::optional<JobListFields> SplitJobListLine(const QString &text)
{
    QString line = text;
    while (line.endsWith(u','))
        line.chop(1);
    const qsizetype first = line.indexOf(u',');
    if (first < 0)
        return std::nullopt;
    const qsizetype second = line.indexOf(u',', first + 1);
    JobListFields fields;
    fields.path = line.left(first);
    fields.type = second < 0 ? line.mid(first + 1) : line.mid(first + 1, second - first - 1);
    fields.hasLocation = second >= 0;
    if (fields.hasLocation)
        fields.location = line.mid(second + 1);
    return fields;
}

bool C1FenraWelcomeView::CsvPathExists(const QString &path) const
{
    const auto found = m_csvPathsFound.constFind(path);
    return found != m_csvPathsFound.cend() ? *found : QFileInfo::exists(path);
}

void C1FenraWelcomeView::ParseJobListLine(const QString &text)
{
    const std::optional<JobListFields> fields = SplitJobListLine(text);
    if (!fields)
        return;
    const QString &path = fields->path, &type = fields->type, &location = fields->location;
    const bool hasLocation = fields->hasLocation;

    if (!CsvPathExists(path)) {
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
        if (!CsvPathExists(location)) {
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
