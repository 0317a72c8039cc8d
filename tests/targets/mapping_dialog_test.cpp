// The mapping dialog for PST and mailbox targets, over stand-in helpers.
#include "dialog_test_support.h"
#include "file_bytes.h"
#include "hang_limit.h"
#include "no_csv_files.h"
#include "planted_fifo_watch.h"
#include "stand_in_helpers.h"

#include "platform/text/csv_file.h"
#include "targets/mapping_dialog.h"
#include "targets/protocol/dir_list_protocol.h"
#include "targets/protocol/helper_files.h"
#include "targets/target_mailbox_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "wizard/controls/list_ctrl_ex1.h"
#include "wizard/controls/symbol_edit.h"
#include "wizard/controls/tool_button.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <vector>

namespace {

using ferry::MessageAnswer;

// Drives CMappingDlg, which pairs each source file with a target for three kinds of job. Kind 1
// maps to PST files in a folder, kind 2 to mailboxes from the directory-list helper, and kind 3 to
// accounts from the shell helper. Tests install helper programs that answer from files written
// beforehand, open the dialog with sources and servers, then act through its buttons.
// ScriptedBoxes and ScriptedChoices answer message boxes and file choosers. CSV import runs on the
// dialog's worker, so importCsv waits on IsListing up to the hang limit before rows and messages
// are checked.
const QString T = kTreeTag;

// Gathers one column of every top-level row, in row order.
QStringList column(const CMappingDlg &dialog, int column)
{
    QStringList texts;
    for (int row = 0; row < dialog.m_list->topLevelItemCount(); ++row)
        texts.append(dialog.m_list->topLevelItem(row)->text(column));
    return texts;
}

// An ASSERT in a void helper only returns from the helper; the calling test goes on.
void plant(const QString &path, const QByteArray &bytes)
{
    ASSERT_TRUE(ferrytest::plantFile(path, bytes));
}

// Creates or empties the file; it is closed when it leaves scope.
void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

class MappingDialog : public ::testing::Test
{
protected:
    // Each call builds a new dialog over the same job and drops the old one. key-1 is the lister
    // command the directory-list test expects in the helper's input.
    void open(int kind, const QStringList &sources, const QStringList &servers = {})
    {
        dialog = std::make_unique<CMappingDlg>(job);
        dialog->SetSourceFiles(sources);
        dialog->SetFileServers(servers);
        dialog->SetTargetKind(kind);
        dialog->SetListerCommand("key-1");
        dialog->SetHelperSetup(helpers.setup());
        dialog->show();
    }

    // Picks the file with Import from CSV and waits until the dialog has read it.
    void importCsv(const QString &path)
    {
        // The chooser hands this path to the next file pick.
        choices.chooser->answers = {path};
        dialog->m_importCsv->click();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !dialog->IsListing(); }, ferrytest::kHangLimitMs))
            << "the file was not read";
    }

    ScriptedBoxes boxes;
    ScriptedChoices choices;
    StandInHelpers helpers;
    QTemporaryDir folder;
    JobView job;
    // Declared last, so the dialog is destroyed before the helpers and job it was given.
    std::unique_ptr<CMappingDlg> dialog;
};

TEST_F(MappingDialog, PstFolderChoiceNamesUniqueTargets)
{
    // A backslash also separates folders, and the base name keeps its case.
    open(1, {"/data/ann.nsf", "mail\\BOB.NSF", "/other/ann.nsf"}, {"", "mail01", ""});
    // Kind 1 hides the target list button.
    EXPECT_FALSE(dialog->m_getTargetList->isVisible());
    choices.chooser->answers = {folder.path()};
    dialog->BrowseFolder();
    const QString ann = folder.path() + "/ann.pst";
    EXPECT_EQ(column(*dialog, 1), QStringList({ann, folder.path() + "/BOB.pst", ann}));
    EXPECT_EQ(dialog->GetSavingLocation(), folder.path());

    // With ann.pst already on disk, both rows that would write it are numbered (1) and (2) on OK.
    touch(ann);
    dialog->m_ok->click();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(*job.GetMappedSources(), QStringList({"/data/ann.nsf", "mail\\BOB.NSF", "/other/ann.nsf"}));
    EXPECT_EQ(*job.GetMappedServers(), QStringList({"", "mail01", ""}));
    EXPECT_EQ(*job.GetMappedTargets(), QStringList({folder.path() + "/ann(1).pst", folder.path() + "/BOB.pst",
                                                    folder.path() + "/ann(2).pst"}));
}

TEST_F(MappingDialog, OkNeedsRowsAndAsksAboutUnmappedOnes)
{
    // No rows: OK refuses.
    open(1, {});
    dialog->m_ok->click();
    EXPECT_EQ(boxes.texts().last(), "Please select at least one mailbox.");

    open(1, {"/data/ann.nsf", "/data/bob.nsf"});
    dialog->m_ok->click();
    EXPECT_TRUE(boxes.texts().last().startsWith("Please map mailbox using either \"Mapping\" or \"Import from CSV\"."));

    // Only row 0 gets a target. No to the question keeps the dialog open; Yes accepts with the
    // mapped row only.
    dialog->m_list->topLevelItem(0)->setText(1, folder.path() + "/ann.pst");
    boxes.answer(MessageAnswer::No);
    dialog->m_ok->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(boxes.texts().last().startsWith("Some of the selected mailbox (es) are not mapped."));
    boxes.answer(MessageAnswer::Yes);
    dialog->m_ok->click();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(*job.GetMappedSources(), QStringList{"/data/ann.nsf"});
}

TEST_F(MappingDialog, CsvExportAndImportKeepPathsWithCommas)
{
    // Export trims trailing blanks from the chosen name and adds .csv. Columns are source, target,
    // server; a field with a comma is quoted and rows end CR LF.
    open(1, {"/data/smith, ann.nsf", "/data/bob.nsf"}, {"", "mail01"});
    choices.chooser->answers = {folder.path()};
    dialog->BrowseFolder();
    const QString exported = folder.path() + "/mapping";
    choices.chooser->answers = {exported + "  "};
    dialog->m_exportCsv->click();
    EXPECT_EQ(boxes.texts().last(), "The mapping details have been successfully exported to CSV.");
    QFile file(exported + ".csv");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), ("\"/data/smith, ann.nsf\",\"" + folder.path() + "/smith, ann.pst\",\r\n/data/bob.nsf,"
                               + folder.path() + "/bob.pst,mail01\r\n")
                                  .toUtf8());

    open(1, {"/data/cy.nsf"});
    // A missing file leaves the existing rows.
    importCsv(folder.path() + "/missing.csv");
    EXPECT_EQ(boxes.texts().last(), "Unable to open the CSV file.");
    EXPECT_EQ(column(*dialog, 0), QStringList{"/data/cy.nsf"});

    importCsv(exported + ".csv");
    EXPECT_EQ(column(*dialog, 0), QStringList({"/data/smith, ann.nsf", "/data/bob.nsf"}));
    EXPECT_EQ(column(*dialog, 1), QStringList({folder.path() + "/smith, ann.pst", folder.path() + "/bob.pst"}));
    EXPECT_EQ(column(*dialog, 2), QStringList({"", "mail01"}));

    // An empty file is refused with its own message.
    touch(folder.path() + "/empty.csv");
    importCsv(folder.path() + "/empty.csv");
    EXPECT_EQ(boxes.texts().last(), "No object is found in CSV file.\r\nPlease select CSV file which have entries.");
}

TEST_F(MappingDialog, ACsvPickedThroughALinkOpensAndExportedFieldsComeBackAsTheyWere)
{
    const QString csv = folder.path() + "/mapping.csv";
    plant(csv, "/data/ann.nsf,/pst/ann.pst,\r\n");
    // Picking a symbolic link reads the file it points to.
    ASSERT_TRUE(QFile::link(csv, folder.path() + "/link.csv"));
    open(1, {"/data/cy.nsf"});
    importCsv(folder.path() + "/link.csv");
    EXPECT_EQ(column(*dialog, 1), QStringList{"/pst/ann.pst"});

    // A line end inside a field is written quoted; the file is one byte per
    // character unless that cannot carry the text or would read as other text.
    const struct {
        const char *name;
        QStringList row;
        QByteArray bytes;
    } cases[] = {
        {"a line end in a field", {"/data/ann.nsf", "/pst/ann\r\n\".pst", "mail\n01"},
         "/data/ann.nsf,\"/pst/ann\r\n\"\".pst\",\"mail\n01\"\r\n"},
        {"one byte per character", {"/data/J\u00fcrgen.nsf", "/pst/J\u00fcrgen.pst", ""},
         "/data/J\xfcrgen.nsf,/pst/J\xfcrgen.pst,\r\n"},
        {"bytes that would read as UTF-8", {"/data/\u00c3\u00a9.nsf", "/pst/a.pst", ""},
         "\xEF\xBB\xBF/data/\xC3\x83\xC2\xA9.nsf,/pst/a.pst,\r\n"},
        {"a character beyond one byte", {"/data/\u6731.nsf", "/pst/J\u00fcrgen.pst", ""},
         "\xEF\xBB\xBF/data/\xE6\x9C\xB1.nsf,/pst/J\xC3\xBCrgen.pst,\r\n"},
    };
    // Each case sets the row, exports it, spoils the target and imports again, so matching columns
    // prove the export reads back unchanged.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 3; ++i)
            dialog->m_list->topLevelItem(0)->setText(i, c.row[i]);
        choices.chooser->answers = {folder.path() + "/out.csv"};
        dialog->m_exportCsv->click();
        EXPECT_EQ(boxes.texts().last(), "The mapping details have been successfully exported to CSV.");
        EXPECT_EQ(ferrytest::fileContents(folder.path() + "/out.csv"), c.bytes);
        dialog->m_list->topLevelItem(0)->setText(1, "changed");
        importCsv(folder.path() + "/out.csv");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(column(*dialog, i), QStringList{c.row[i]}) << i;
    }
}

// A mapping is read in the encoding its byte-order mark names, else as UTF-8
// when it is valid UTF-8, else one byte per character; its lines end at CR LF,
// LF or CR, and a quoted field keeps the line ends it holds. OK takes the
// names as they were read.
TEST_F(MappingDialog, CsvTextIsReadInItsEncodingAndAQuotedFieldKeepsItsLineEnds)
{
    // Two rows with characters beyond ASCII, one beyond one byte, so each encoding must carry
    // both.
    const QString names = "/data/j.nsf,/pst/J\u00fcrgen M\u00fcller.pst,\r\n/data/z.nsf,/pst/\u6731.pst,srv\r\n";
    const QList<QStringList> nameColumns = {{"/data/j.nsf", "/data/z.nsf"},
                                            {"/pst/J\u00fcrgen M\u00fcller.pst", "/pst/\u6731.pst"},
                                            {"", "srv"}};
    // Encodes without a byte-order mark; the cases add the mark themselves.
    const auto encoded = [](QStringConverter::Encoding encoding, const QString &text) {
        QStringEncoder encoder(encoding);
        return QByteArray(encoder.encode(text));
    };
    const struct {
        const char *name;
        QByteArray bytes;
        QList<QStringList> columns;
    } cases[] = {
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + names.toUtf8(), nameColumns},
        {"UTF-16LE with a byte-order mark", "\xFF\xFE" + encoded(QStringConverter::Utf16LE, names), nameColumns},
        {"UTF-16BE with a byte-order mark", "\xFE\xFF" + encoded(QStringConverter::Utf16BE, names), nameColumns},
        {"UTF-8 without a mark", names.toUtf8(), nameColumns},
        {"CR line ends", QString(names).replace("\r\n", "\r").toUtf8(), nameColumns},
        {"one byte per character", "/data/j.nsf,/pst/J\xfcrgen M\xfcller.pst,\n",
         {{"/data/j.nsf"}, {"/pst/J\u00fcrgen M\u00fcller.pst"}, {""}}},
        {"quoted line ends", "\"/data/a\r\nb.nsf\",\"/pst/a\nb\rc.pst\",\r\n/data/c.nsf,/pst/c.pst,\r\n",
         {{"/data/a\r\nb.nsf", "/data/c.nsf"}, {"/pst/a\nb\rc.pst", "/pst/c.pst"}, {"", ""}}},
    };
    const QString csv = folder.path() + "/mapping.csv";
    open(1, {"/data/cy.nsf"});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        plant(csv, c.bytes);
        // No new message box during the import means the file was taken as valid.
        const qsizetype shown = boxes.texts().size();
        importCsv(csv);
        EXPECT_EQ(boxes.texts().size(), shown) << boxes.texts().last().toStdString();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(column(*dialog, i), c.columns[i]) << i;
    }

    // OK must pass the imported names into the job unchanged.
    plant(csv, "\xEF\xBB\xBF" + names.toUtf8());
    importCsv(csv);
    dialog->m_ok->click();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(*job.GetMappedSources(), nameColumns[0]);
    EXPECT_EQ(*job.GetMappedTargets(), nameColumns[1]);
}

// What is picked is read as a file, within a bound, and as CSV text that can be
// read whole: anything else is refused at once with its reason, and the rows
// stay as they were.
TEST_F(MappingDialog, APickedFileThatIsNoCsvFileIsRefusedAndTheRowsStay)
{
    // Turns fixed bytes into a planting step of the shape the shared cases use.
    const auto plantBytes = [](const QByteArray &bytes) {
        return [bytes](const QString &path) { return ferrytest::plantFile(path, bytes); };
    };
    // The shared refusals, plus a field of 8193 characters, an unclosed quote and a UTF-8 mark
    // before bytes that are not UTF-8.
    std::vector<ferrytest::NoCsvFile> cases = ferrytest::noCsvFiles();
    cases.insert(cases.end(), {
        {"a field past the bound", plantBytes("/data/a.nsf,/pst/a.pst,\r\n/data/b.nsf," + QByteArray(8193, 'x') + ",\r\n"),
         "holds a field of more than 8192 characters on line 2"},
        {"a quote that is not closed", plantBytes("/data/a.nsf,/pst/a.pst,\r\n\"/data/b.nsf,/pst/b.pst,\r\n/data/c.nsf,,\r\n"),
         "holds a quoted field that begins on line 2 and is not closed"},
        {"a wrong byte-order mark", plantBytes("\xEF\xBB\xBF/data/a.nsf,/pst/J\xfcrgen.pst,\r\n"),
         "begins with a UTF-8 byte-order mark but is not UTF-8 text"},
    });
    open(1, {"/data/cy.nsf"});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.path() + "/x.csv";
        ::unlink(QFile::encodeName(path).constData());
        ASSERT_TRUE(c.plant(path));
        const qsizetype shown = boxes.texts().size();
        // The import must end within the hang limit for this path rather than block on opening it.
        EXPECT_TRUE(ferrytest::runsWithin(ferrytest::kHangLimit, {path}, [&] { importCsv(path); }))
            << "the import waited for a writer";
        // Exactly one message, naming the path in quotes and the reason.
        EXPECT_EQ(boxes.texts().mid(shown), QStringList{"The CSV file cannot be imported: \"" + path + "\" " + c.reason + "."});
        EXPECT_EQ(column(*dialog, 0), QStringList{"/data/cy.nsf"});
    }
}

// The pick is read on the dialog's worker: the click returns at once, the
// commands wait while the file is read and the rows stay until it has been
// read whole; closing the dialog stops the reading.
TEST_F(MappingDialog, APickedCsvIsReadApartWhileTheDialogAnswers)
{
    const QString path = folder.path() + "/large.csv";
    QByteArray rows;
    // 20000 rows, enough that the read is still running when the click returns.
    for (int i = 0; i < 20000; ++i)
        rows += "/data/" + QByteArray::number(i) + ".nsf,/pst/" + QByteArray::number(i) + ".pst,\r\n";
    const struct {
        const char *name;
        QByteArray bytes;
        qsizetype rows;
        QStringList boxes;
    } cases[] = {
        {"many rows", rows, 20000, {}},
        {"line ends up to the bound of bytes", QByteArray(ferry::kCsvFileSizeLimit, '\n'), 1,
         {"The CSV file cannot be imported: \"" + path + "\" holds more than 200000 lines."}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open(1, {"/data/cy.nsf"});
        plant(path, c.bytes);
        const qsizetype shown = boxes.texts().size();
        choices.chooser->answers = {path};
        dialog->m_importCsv->click();
        // Right after the click, import and OK are disabled, the wait text shows, and the rows are
        // unchanged.
        EXPECT_TRUE(dialog->IsListing());
        EXPECT_FALSE(dialog->m_importCsv->isEnabled());
        EXPECT_FALSE(dialog->m_ok->isEnabled());
        EXPECT_TRUE(dialog->m_waitText->isVisibleTo(dialog.get()));
        EXPECT_EQ(column(*dialog, 0), QStringList{"/data/cy.nsf"});
        EXPECT_TRUE(QTest::qWaitFor([this] { return !dialog->IsListing(); }, ferrytest::kHangLimitMs));
        EXPECT_EQ(boxes.texts().mid(shown), c.boxes);
        EXPECT_EQ(dialog->m_list->topLevelItemCount(), c.rows);
        EXPECT_TRUE(dialog->m_importCsv->isEnabled());
        EXPECT_FALSE(dialog->m_waitText->isVisibleTo(dialog.get()));
    }

    // Reuses the dialog opened by the last case.
    plant(path, rows);
    choices.chooser->answers = {path};
    dialog->m_importCsv->click();
    // Cancel during the read closes the dialog and ends listing at once. Events processed
    // afterwards must bring no rows from the stopped read.
    dialog->m_cancel->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->IsListing());
    QCoreApplication::processEvents();
    EXPECT_EQ(column(*dialog, 0), QStringList{"/data/cy.nsf"});
}

TEST_F(MappingDialog, OkRefusesAPstTargetThatIsNotAFullPath)
{
    open(1, {"/data/ann.nsf", "/data/bob.nsf"});
    // Row 0 is valid each time, so the message concerns row 1 only; a drive-letter path is not a
    // full path here.
    for (const QString target : {"ann.pst", "pst/ann.pst", "C:\\PST\\ann.pst"}) {
        dialog->m_list->topLevelItem(0)->setText(1, folder.path() + "/bob.pst");
        dialog->m_list->topLevelItem(1)->setText(1, target);
        dialog->m_ok->click();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(boxes.texts().last(), "The target PST file \"" + target
                                            + "\" is not a full path. Please give the PST file's path from the root "
                                              "folder on.");
        EXPECT_TRUE(job.GetMappedTargets()->isEmpty());
    }
}

TEST_F(MappingDialog, ExchangeListIsMatchedAutomaticallyAndByHand)
{
    // These values must reach the helper's input as the first three arguments.
    job.SetExchangeServer("dc01");
    job.SetExchangeUser("admin@corp.example");
    job.SetExchangePassword("secret");
    helpers.write("mailboxes", ("0" + T + "Ann" + T + "/o=Corp/cn=ann" + T + "ann@corp.example" + T + "\n0" + T
                                + "Robert" + T + "/o=Corp/cn=bob" + T + "bob@corp.example" + T + "\n")
                                   .toLatin1());
    // When run, the helper copies the planted listing to the path the dialog reads its answer
    // from.
    helpers.install(kDirListProgramName, {"copy " + helpers.path("mailboxes") + " " + DirListAnswerPath().path});
    open(2, {"/data/ann.nsf", "/data/bob.NSF"}, {"", "mail01"});
    // Kind 2 starts column 1 with the base name less a lower-case .nsf; bob.NSF keeps its
    // extension.
    EXPECT_EQ(column(*dialog, 1), QStringList({"ann", "bob.NSF"}));

    // Mapping by hand before any list is loaded is refused.
    dialog->m_mapping->click();
    EXPECT_EQ(boxes.texts().last(), "Please click on \"Get Target Mailbox List\" button then start mapping.");

    dialog->m_getTargetList->click();
    EXPECT_FALSE(dialog->m_ok->isEnabled());
    EXPECT_TRUE(dialog->m_waitText->isVisibleTo(dialog.get()));
    // OK stays disabled while the list is being fetched.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->IsListing(), ferrytest::kHangLimitMs);
    EXPECT_TRUE(dialog->m_ok->isEnabled());
    EXPECT_EQ(helpers.recordedInput(kDirListProgramName),
              BuildDirListArguments("dc01", "admin@corp.example", "secret", "key-1").toUtf8());
    // Columns 2 to 4 hold name, email and legacy DN. ann matches Ann, but bob does not match
    // Robert, so row 1 stays empty.
    EXPECT_EQ(column(*dialog, 2), QStringList({"Ann", ""}));
    EXPECT_EQ(column(*dialog, 3), QStringList({"ann@corp.example", ""}));
    EXPECT_EQ(column(*dialog, 4), QStringList({"/o=Corp/cn=ann", ""}));

    dialog->m_mapping->click();
    EXPECT_EQ(boxes.texts().last(), "Please select source mailbox to map.");

    dialog->m_list->topLevelItem(1)->setSelected(true);
    // The target dialog is modal, so these steps are queued to run once it is open. The test
    // expects two rows after filtering by rob and takes the second.
    QTimer::singleShot(0, [] {
        auto *target = dynamic_cast<CTargetMailboxDlg *>(QApplication::activeModalWidget());
        ASSERT_TRUE(target);
        QTRY_VERIFY_WITH_TIMEOUT(!target->IsFilling(), ferrytest::kHangLimitMs);
        target->m_nameFilter->setText("rob");
        ASSERT_EQ(target->m_list->topLevelItemCount(), 2);
        target->m_list->topLevelItem(1)->setSelected(true);
        target->m_ok->click();
    });
    dialog->m_mapping->click();
    EXPECT_EQ(column(*dialog, 2), QStringList({"Ann", "Robert"}));

    dialog->m_ok->click();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    // Mailbox targets are the legacy DNs, and servers are passed through per row.
    EXPECT_EQ(*job.GetMappedTargets(), QStringList({"/o=Corp/cn=ann", "/o=Corp/cn=bob"}));
    EXPECT_EQ(*job.GetMappedServers(), QStringList({"", "mail01"}));
}

TEST_F(MappingDialog, Office365MatchesByLocalPartAndMapsToTheSignInId)
{
    job.SetO365Credentials("admin@tenant.example", "secret");
    // One user record and one group record, both with a sign-in ID.
    helpers.write("answer", (FormatExchShellRecord({{"Name", "Ann Lee"},
                                                    {"ObjectClass", "top person user"},
                                                    {"MicrosoftOnlineServicesID", "ann@tenant.example"}})
                             + FormatExchShellRecord({{"Name", "Sales"},
                                                      {"ObjectClass", "group"},
                                                      {"MicrosoftOnlineServicesID", "sales@tenant.example"}}))
                                .toLatin1());
    helpers.install(kExchShellProgramName, {"copy " + helpers.path("answer") + " " + ExchShellFilePath().path});
    open(3, {"/data/ann.nsf", "/data/sales.nsf"});
    dialog->m_getTargetList->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->IsListing(), ferrytest::kHangLimitMs);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(' ').toStdString();
    // Only ann is matched; sales is not, although its local part equals the source name.
    EXPECT_EQ(column(*dialog, 2), QStringList({"Ann Lee", ""}));
    EXPECT_EQ(column(*dialog, 3), QStringList({"ann@tenant.example", ""}));

    // Yes answers the question about the unmapped sales row.
    boxes.answer(MessageAnswer::Yes);
    dialog->m_ok->click();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(*job.GetMappedTargets(), QStringList{"ann@tenant.example"});
}

TEST_F(MappingDialog, AFailedListingIsToldAndTheDialogGoesOn)
{
    helpers.install(kDirListProgramName, {"exit 1"});
    open(2, {"/data/ann.nsf"});
    dialog->m_getTargetList->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->IsListing(), ferrytest::kHangLimitMs);
    // A helper that exits with a code is reported with that code, and the button and wait text are
    // restored.
    EXPECT_EQ(boxes.texts(), QStringList{"The helper program \"FerryDirList\" ended with the error code 1."});
    EXPECT_TRUE(dialog->m_getTargetList->isEnabled());
    EXPECT_FALSE(dialog->m_waitText->isVisibleTo(dialog.get()));

    // A helper that never ends: Cancel still closes the dialog and ends the listing.
    helpers.install(kDirListProgramName, {"hang"});
    dialog->m_getTargetList->click();
    dialog->m_cancel->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->IsListing());
}

} // namespace
