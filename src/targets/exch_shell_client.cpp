/*
 * Runs the mailbox-listing helper through a request file, parses its answer into the record list,
 * and splits those records into parallel lists for the caller. GetAllMailboxes writes the request
 * to a private file and runs the helper with only the file's name on the command line. It then
 * reads the same file back as the answer and removes it. SplitRecords reads whatever the last run
 * left in the record list.
 */
#include "targets/exch_shell_client.h"

#include "platform/folders/work_file.h"
#include "targets/protocol/helper_files.h"

#include <algorithm>
#include <array>

HelperOutcome CExchShellClient::GetAllMailboxes(const QString &userId, const QString &password, QString &error,
                                                const std::atomic<bool> *cancel)
{
    // The list is emptied first, so a failed or cancelled run leaves no records from an earlier
    // run.
    m_pRecords->DeleteAll();
    error.clear();
    const std::optional<QByteArray> request = BuildExchShellRequest(userId, password);
    if (!request) {
        error = QStringLiteral("The Office 365 user ID and password may hold only characters of Western European "
                               "languages, and no line break.");
        return HelperOutcome::Failed;
    }
    const HelperFilePath file = ExchShellFilePath();
    if (!file.ok()) {
        error = file.error;
        return HelperOutcome::Failed;
    }
    if (!WritePrivateFile(file.path, *request, &error))
        return HelperOutcome::Failed;

    // The request, with its password, goes in the file; the command line names only the file.
    const HelperRunResult run =
        RunHelper(m_setup, HelperRun{kExchShellProgramName, {ExchShellCommandLine(kExchShellFileName)}, {}}, cancel);
    // The answer is read as a work file: a FIFO, a device or a link put under
    // its name is refused at once.
    ferry::WorkFileError readError;
    // Only a successful run's file is read; readError.missing separates a file that is gone from
    // one that was refused.
    const std::optional<QByteArray> answer =
        run.outcome == HelperOutcome::Succeeded ? ferry::readWorkFile(file.path, &readError) : std::nullopt;
    QString removeError;
    // The file is removed whatever the outcome, since it still holds the request and password when
    // the helper did not replace it.
    RemoveHelperFile(file.path, &removeError);

    HelperOutcome outcome = run.outcome;
    // The first matching case sets the error: the run's own failure, then a refused file, then a
    // missing or unchanged file, then the parser's error.
    if (run.outcome != HelperOutcome::Succeeded) {
        error = run.error;
    } else if (!answer && !readError.missing) {
        error = HelperAnswerRefusedText(kExchShellProgramName, readError.reason);
        outcome = HelperOutcome::Failed;
    } else if (!answer || *answer == *request) {
        error = HelperLeftNoAnswerText(kExchShellProgramName);
        outcome = HelperOutcome::Failed;
    } else {
        error = ParseExchShellAnswer(*answer, *m_pRecords);
        if (!error.isEmpty())
            outcome = HelperOutcome::Failed;
    }
    // The request holds the password: a file that stays behind is reported.
    if (!removeError.isEmpty()) {
        // A removal error is added on its own line and turns a success into Failed.
        error = error.isEmpty() ? removeError : error + u'\n' + removeError;
        if (outcome == HelperOutcome::Succeeded)
            outcome = HelperOutcome::Failed;
    }
    return outcome;
}

bool CExchShellClient::SplitRecords(QStringList &dns, QStringList &names, QStringList &classes,
                                    QStringList &samNames, QStringList &signInIds) const
{
    static const std::array<QString, 5> keys = {
        QStringLiteral("DistinguishedName"), QStringLiteral("Name"), QStringLiteral("ObjectClass"),
        QStringLiteral("SamAccountName"), QStringLiteral("MicrosoftOnlineServicesID")};
    // The lists are in the same order as the keys, so values[k] goes to lists[k].
    const std::array<QStringList *, 5> lists = {&dns, &names, &classes, &samNames, &signInIds};
    bool any = false;
    for (const auto &record : m_pRecords->Records()) {
        std::array<QString, 5> values;
        for (qsizetype i = 0; i < record->m_lstKeys.size(); ++i) {
            for (size_t k = 0; k < keys.size(); ++k) {
                if (record->m_lstKeys[i] != keys[k])
                    continue;
                const QString &value = record->m_lstValues[i];
                // For the class (k == 2) only the text after the last blank is kept: "top person
                // user" gives "user". A value with no blank is kept whole, because lastIndexOf
                // gives -1.
                values[k] = k == 2 ? value.mid(value.lastIndexOf(u' ') + 1) : value;
            }
            // Scanning stops once all five values are found; until then, a repeated key overwrites
            // the value found before it.
            if (std::all_of(values.begin(), values.end(), [](const QString &v) { return !v.isEmpty(); }))
                break;
        }
        // Every list gets one value for each record, empty or not, so one index means the same
        // record in all five lists.
        for (size_t k = 0; k < lists.size(); ++k)
            lists[k]->append(values[k]);
        any = true;
    }
    return any;
}
