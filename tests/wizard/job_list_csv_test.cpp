// The Advanced Mode's job list CSV: each line checked and listed as a job row.

#include "platform/text/csv_file.h"
#include "wizard/job_list_csv.h"
#include "wizard/main_frame.h"
#include "wizard/main_view.h"
#include "wizard/source_page.h"
#include "wizard_test_util.h"

#include "hang_limit.h"
#include "file_bytes.h"
#include "no_csv_files.h"
#include "planted_fifo_watch.h"

#include <QLineEdit>
#include <QStringEncoder>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>
#include <vector>

using wizardtest::AnsweringBoxes;

namespace {

// The fixture installs a message box service that records every box, builds the main frame,
// switches the source page to mode 2 and plants the NSF files and the output folder that the cases
// name.
class JobListCsvTest : public ::testing::Test
{
protected:
    // The answering boxes stay installed for the fixture's whole life, so each message raised by
    // an import is recorded rather than waited on; the destructor removes them so later tests do
    // not reach this fixture's boxes.
    JobListCsvTest() { ferry::MessageBoxService::setInstance(boxes); }
    ~JobListCsvTest() override { ferry::MessageBoxService::setInstance(nullptr); }
    void SetUp() override
    {
        // The source page exists only after OnCreate succeeds; the assert stops SetUp so no case
        // runs against a half-built frame.
        ASSERT_TRUE(frame.OnCreate());
        Page().OnModeChanged(2);
        // Empty files are enough, since the import checks whether a path exists. UPPER.NSF exists
        // too, so its refusal comes from the extension check and not from a missing file.
        for (const char *name : {"a.nsf", "b.nsf", "UPPER.NSF"})
            QFile(folder + name).open(QIODevice::WriteOnly);
        // The folder name holds a comma, so a line such as "a.nsf,PST,.../Out,2024" splits into
        // four pieces; the expected rows keep "Out,2024" whole, which shows that the location
        // takes everything after the second comma.
        QDir().mkpath(folder + "Out,2024");
    }

    C1FenraWelcomeView &Page() const { return *frame.MainView()->SourcePage(); }

    // Imports a CSV of these lines through Browse.
    void Import(const QStringList &lines, const QString &name = QStringLiteral("jobs.csv"))
    {
        // Lines are joined with CR LF, with no line end after the last one, and encoded one byte
        // per character.
        ImportBytes(lines.join("\r\n").toLatin1(), name);
    }
    void ImportBytes(const QByteArray &bytes, const QString &name = QStringLiteral("jobs.csv"))
    {
        const QString path = folder + name;
        QFile file(path);
        // Owner read and write are restored before the file is truncated, so the file can be
        // rewritten even if an earlier step left it without write permission.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        // An assert in a void helper returns only from this helper, so Browse is skipped when the
        // file cannot be written.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        Browse(path);
    }
    // Picks the file with Browse; a FIFO that holds the import is released
    // after the hang limit, so that the test fails instead of hanging.
    void Browse(const QString &path)
    {
        // The path is queued as the answer to the next file dialog that the page opens.
        dialogs.files.push_back({path});
        EXPECT_TRUE(ferrytest::runsWithin(ferrytest::kHangLimit, {path}, [this] { Page().OnBrowseCsv(); }))
            << "the import waited for a writer";
    }
    // Each row as "path|server|type|shown location|location".
    QStringList Rows() const
    {
        // Column 3 shows the location as displayed, while its UserRole data holds the location as
        // read from the file. For an Exchange row the two differ: the text masks the password and
        // the data keeps the full logon.
        QStringList rows;
        for (int i = 0; i < Page().JobList()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *row = Page().JobList()->topLevelItem(i);
            rows << QStringList{row->text(0), row->text(1), row->text(2), row->text(3),
                                row->data(3, Qt::UserRole).toString()}
                        .join(u'|');
        }
        return rows;
    }

    // Each fixture gets a fresh folder, but all cases inside one test share it and the frame, so
    // later cases see the files and list left by earlier ones.
    const QString folder = wizardtest::FreshFolder(QStringLiteral("csv"));
    wizardtest::DirectorySite site;
    std::shared_ptr<AnsweringBoxes> boxes = std::make_shared<AnsweringBoxes>();
    wizardtest::DialogScript dialogs;
    // Declared last, the frame is built after the boxes and dialog script it may use, and
    // destroyed before them.
    CMainFrame frame;
};

} // namespace

TEST_F(JobListCsvTest, EachLineIsCheckedBeforeItIsListed)
{
    const QString a = folder + "a.nsf", b = folder + "b.nsf", out = folder + "Out,2024";
    const QString logon = "dc01.acme.example\\admin@acme.example\\Admin#1";
    // The rows show what each check does. A line whose NSF path does not exist is dropped. A
    // failed Exchange logon or a missing PST folder keeps the row but blanks its location. An
    // unknown type blanks both type and location. An upper-case extension drops that line and
    // every row read before it, while later lines are still read.
    const struct {
        const char *name;
        QStringList lines;
        // Rows use the Rows() format. The server field is empty in every row here, and the type
        // keeps the case it has in the file, as in "pst" and "es".
        QStringList rows;
        // These are the box texts in the order shown. The list is empty when nothing is reported,
        // as for the line of bare commas, which is dropped silently.
        QStringList boxes;
    } cases[] = {
        {"a header line is read as a job", {"File Path,Saving Type,Location", a + ",PST," + out},
         {a + "||PST|" + out + "|" + out}, {"File Path file is not found."}},
        {"an empty line ends the import", {a + ",PST," + out, "", b + ",PST," + out},
         {a + "||PST|" + out + "|" + out}, {"No valid items were found in CSV file or directory specified."}},
        {"no location, or nothing but commas", {a + ",PST,", b + ",,"}, {a + "||PST||"}, {}},
        {"an upper-case extension is refused and empties the list",
         {a + ",PST," + out, folder + "UPPER.NSF,PST," + out, b + ",pst," + out},
         {b + "||pst|" + out + "|" + out},
         {"Please enter NSF file name including extension.\r\n\tFor example: names.nsf."}},
        {"an Exchange row whose logon works hides its password", {a + ",ESU," + logon},
         {a + "||ESU|dc01.acme.example\\admin@acme.example\\********|" + logon}, {}},
        {"a wrong password leaves the location out", {a + ",ES2016,dc01.acme.example\\admin@acme.example\\nope"},
         {a + "||ES2016||"}, {"The user name or password is incorrect"}},
        {"an unreachable server leaves the location out", {a + ",es,dc02.acme.example\\admin@acme.example\\Admin#1"},
         {a + "||es||"}, {"The domain controller dc02.acme.example cannot be reached"}},
        {"one backslash: a server and a password", {a + ",ES,dc01.acme.example\\Admin#1"}, {a + "||ES||"},
         {"The user name or password is incorrect"}},
        {"an Exchange row needs a server or user", {a + ",ES,secret"}, {a + "||ES||"},
         {"If you want to migrate NSF file(s) to Exchange server, Please provide logon details of Exchange "
          "Server\r\n for this file: " + a + ". through Saving Location button."}},
        {"an unknown type", {a + ",XYZ," + out}, {a + "||||"},
         {"Please enter valid data in CSV file, as described in the Help file."}},
        {"a missing PST folder", {a + ",PST," + folder + "none"}, {a + "||PST||"},
         {folder + "none is invalid path for saving in PST."}},
        {"two equal lines keep one row", {a + ",PST," + out, a + ",PST," + out}, {a + "||PST|" + out + "|" + out},
         {"Duplicate entry in CSV file."}},
    };
    // A successful import replaces the whole list, so rows from the previous case never carry
    // over. The boxes are cleared so that only this case's messages are compared.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boxes->Clear();
        Import(c.lines);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(boxes->Texts(), c.boxes);
        // Whatever the rows, the frame reports Advanced Mode and the path box names the imported
        // file.
        EXPECT_EQ(frame.IsAdvancedMode(), 1);
        EXPECT_EQ(Page().CsvPathBox()->text(), folder + "jobs.csv");
    }
}

TEST_F(JobListCsvTest, OnlyACsvFileIsImportedAndAReadOnlyOneIsFine)
{
    const QString a = folder + "a.nsf";
    // The location is the fixture folder itself, which exists, so this line passes the PST folder
    // check and is listed.
    Import({a + ",PST," + folder});
    ASSERT_EQ(Rows().size(), 1);
    // A name without ".csv" in lower case empties the path box and imports nothing.
    Import({folder + "b.nsf,PST," + folder}, "JOBS.CSV");
    // The refused name also empties the path box, yet the row from the first import stays.
    EXPECT_TRUE(Page().CsvPathBox()->text().isEmpty());
    EXPECT_EQ(Rows().size(), 1);
    // Cancel leaves the list alone as well.
    dialogs.files.push_back({});
    Page().OnBrowseCsv();
    EXPECT_EQ(Rows().size(), 1);

    const QString readOnly = folder + "readonly.csv";
    QFile file(readOnly);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write((folder + "b.nsf,PST," + folder).toLatin1());
    file.close();
    // Write permission is removed only after the content is written; the import needs read access
    // alone, so it lists the row and shows no box.
    file.setPermissions(QFile::ReadOwner);
    dialogs.files.push_back({readOnly});
    Page().OnBrowseCsv();
    EXPECT_EQ(Rows(), QStringList{folder + "b.nsf||PST|" + folder + "|" + folder});
    EXPECT_TRUE(boxes->Texts().isEmpty());
}

// A job list is read in the encoding its byte-order mark names, else as UTF-8
// when it is valid UTF-8, else one byte per character; its lines end at CR LF,
// LF or CR, and a double quote is an ordinary character.
TEST_F(JobListCsvTest, TextIsReadInItsEncodingAndLinesEndAtCrLfLfOrCr)
{
    const QString a = folder + "a.nsf", b = folder + "b.nsf", out = folder + "Out,2024";
    // One name uses accented Latin letters and the other uses a character outside Latin-1. Only
    // the first can be written one byte per character, so the one-byte case lists only the first
    // row.
    const QString jurgen = folder + "J\u00fcrgen M\u00fcller.nsf", zhu = folder + "\u6731.nsf";
    for (const QString &name : {jurgen, zhu})
        ASSERT_TRUE(QFile(name).open(QIODevice::WriteOnly));
    // Both lines end in CR LF, including the last one, and the types differ in case.
    const QString names = jurgen + ",PST," + out + "\r\n" + zhu + ",pst," + out + "\r\n";
    const QStringList nameRows = {jurgen + "||PST|" + out + "|" + out, zhu + "||pst|" + out + "|" + out};
    // The encoder writes no byte-order mark, so each case prepends the mark it names.
    const auto encoded = [](QStringConverter::Encoding encoding, const QString &text) {
        QStringEncoder encoder(encoding);
        return QByteArray(encoder.encode(text));
    };
    // The field is 1 + 8191 = 8192 characters, the longest that is still read. It is read whole
    // and then fails only the existence check; the next test shows that 8193 characters are
    // refused.
    const QString longPath = u'/' + QString(8191, u'p');
    const struct {
        const char *name;
        QByteArray bytes;
        QStringList rows;
        QStringList boxes;
    } cases[] = {
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + names.toUtf8(), nameRows, {}},
        {"UTF-16LE with a byte-order mark", "\xFF\xFE" + encoded(QStringConverter::Utf16LE, names), nameRows, {}},
        {"UTF-16BE with a byte-order mark", "\xFE\xFF" + encoded(QStringConverter::Utf16BE, names), nameRows, {}},
        {"UTF-8 without a mark", names.toUtf8(), nameRows, {}},
        {"one byte per character", (jurgen + ",PST," + out).toLatin1(), {nameRows[0]}, {}},
        {"CR line ends", (a + ",PST," + out + "\r" + b + ",pst," + out + "\r").toLatin1(),
         {a + "||PST|" + out + "|" + out, b + "||pst|" + out + "|" + out}, {}},
        {"LF, CR and CR LF line ends", (a + ",PST," + out + "\n" + b + ",PST," + out + "\r" + a + ",pst," + out + "\r\n").toLatin1(),
         {a + "||PST|" + out + "|" + out, b + "||PST|" + out + "|" + out, a + "||pst|" + out + "|" + out}, {}},
        {"quotes are ordinary characters", ("\"" + a + "\",PST," + out).toLatin1(), {}, {"\"" + a + "\" file is not found."}},
        {"a field of 8192 characters is read", (longPath + ",PST," + out).toLatin1(), {}, {longPath + " file is not found."}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boxes->Clear();
        // ImportBytes writes the bytes exactly as given, so the byte-order marks and line ends
        // reach the reader unchanged.
        ImportBytes(c.bytes);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(boxes->Texts(), c.boxes);
    }
}

// What is picked is read as a file, within a bound: anything else is refused at
// once with its reason; a file that cannot be opened or read is told as such.
// Either way the list and the path box stay as they were.
TEST_F(JobListCsvTest, APickedFileThatIsNotImportedLeavesTheListAsItWas)
{
    const QString a = folder + "a.nsf", b = folder + "b.nsf", out = folder + "Out,2024";
    Import({a + ",PST," + out});
    const QStringList before = Rows();
    ASSERT_EQ(before.size(), 1);
    // plant creates whatever should sit at the path and reports whether it could. box is the
    // single text expected.
    struct Case {
        const char *name;
        std::function<bool(const QString &path)> plant;
        QString box; // the box shown, "%1" the path
    };
    // The bytes are captured by value, so each closure keeps its own copy after the factory call
    // has returned.
    const auto plant = [](const QByteArray &bytes) {
        return [bytes](const QString &path) { return ferrytest::plantFile(path, bytes); };
    };
    const QString refused = "The CSV file cannot be imported: \"%1\" ";
    const QString unreadable = "The CSV file you are importing is either opened or being used by another program.";
    std::vector<Case> cases;
    for (const ferrytest::NoCsvFile &c : ferrytest::noCsvFiles())
        cases.push_back({c.name, c.plant, refused + c.reason + "."});
    cases.insert(cases.end(), {
        {"a field past the bound", plant((a + ",PST," + out + "\r\n" + b + ",PST," + QString(8193, u'x')).toLatin1()),
         refused + "holds a field of more than 8192 characters on line 2."},
        {"a wrong byte-order mark", plant("\xEF\xBB\xBF" + (a + ",PST,/J\u00fcrgen").toLatin1()),
         refused + "begins with a UTF-8 byte-order mark but is not UTF-8 text."},
        {"a file gone since it was picked", [](const QString &) { return true; }, unreadable},
        {"a link that leads to itself",
         [](const QString &path) { return ::symlink(QFile::encodeName(path).constData(), QFile::encodeName(path).constData()) == 0; },
         unreadable},
    });
    // Root reads any file, whatever its permissions.
    if (::geteuid() != 0)
        cases.push_back({"a file the user may not read",
                         [](const QString &path) {
                             // The owner may write but not read, so opening the file for reading
                             // fails.
                             return ferrytest::plantFile(path, "x") && QFile::setPermissions(path, QFileDevice::WriteOwner);
                         },
                         unreadable});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes->Clear();
        // Every case reuses one path, and unlinking it clears whatever the previous case left
        // there, a symlink or FIFO included.
        const QString path = folder + "x.csv";
        ::unlink(QFile::encodeName(path).constData());
        ASSERT_TRUE(c.plant(path));
        Browse(path);
        // Exactly one box is expected, with "%1" replaced by this case's path.
        EXPECT_EQ(boxes->Texts(), QStringList{QString(c.box).replace("%1", path)});
        // The rows and the path box still come from the import made before the loop.
        EXPECT_EQ(Rows(), before);
        EXPECT_EQ(Page().CsvPathBox()->text(), folder + "jobs.csv");
    }
}

// The pick is read apart from the window: while it is read the window waits,
// taking no input, and its event loop goes on; a call posted before the pick
// is answered during the reading. A file past the bound of lines costs no more
// than the lines up to it.
TEST_F(JobListCsvTest, TheWindowAnswersWhileAPickIsRead)
{
    const QString a = folder + "a.nsf", b = folder + "b.nsf", out = folder + "Out,2024";
    const QString path = folder + "large.csv";
    // The first case fills the file up to kCsvFileSizeLimit with nothing but line ends. Its rows
    // are not compared.
    const struct {
        const char *name;
        QByteArray bytes;
        QStringList rows;
    } cases[] = {
        {"line ends up to the bound of bytes", QByteArray(ferry::kCsvFileSizeLimit, '\n'), {}},
        {"a job list", (a + ",PST," + out + "\r\n" + b + ",PST," + out).toLatin1(),
         {a + "||PST|" + out + "|" + out, b + "||PST|" + out + "|" + out}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ferrytest::plantFile(path, c.bytes));
        // picked becomes true only after Browse returns, so the queued call sees it false only if
        // it ran during the import.
        bool picked = false, answered = false, answeredWhileWaiting = false;
        // The call is queued before the pick. Only an event loop can run it, and in this test one
        // runs only while the page waits for the reading.
        QMetaObject::invokeMethod(
            &frame,
            [&] {
                answered = true;
                // A disabled frame shows that the call ran while the window was held from input.
                answeredWhileWaiting = !picked && !frame.isEnabled();
            },
            Qt::QueuedConnection);
        Browse(path);
        picked = true;
        EXPECT_TRUE(answered);
        EXPECT_TRUE(answeredWhileWaiting);
        // The frame is enabled again once the pick has been read.
        EXPECT_TRUE(frame.isEnabled());
        if (!c.rows.isEmpty()) {
            EXPECT_EQ(Rows(), c.rows);
        }
    }
}

// The pairs of rows are tried in order (each row with every later one); the
// first row of the first equal pair goes. Rows are equal when path, type and
// location are, case included.
TEST_F(JobListCsvTest, TheFirstRowWithAnEqualRowAfterItIsRemoved)
{
    const QString a = folder + "a.nsf", b = folder + "b.nsf", out = folder + "Out,2024";
    const QString A = a + ",PST," + out, B = b + ",PST," + out, C = a + ",pst," + out, D = a + ",PST," + folder;
    const QString rowA = a + "||PST|" + out + "|" + out, rowB = b + "||PST|" + out + "|" + out,
                  rowC = a + "||pst|" + out + "|" + out, rowD = a + "||PST|" + folder + "|" + folder;
    const QStringList duplicate = {"Duplicate entry in CSV file."};
    // Trace of A B A B: pairs (0,1) and then (0,2) are tried, and A equals A, so row 0 goes,
    // leaving B A B. Only one row is removed, so the repeated B stays. In A B C B, A and C differ
    // only in the case of the type, so the first equal pair is (1,3) and row 1 goes. D differs
    // from A only in its location, so the last case removes nothing and raises no box.
    const struct {
        QStringList lines;
        QStringList rows;
        QStringList boxes;
    } cases[] = {
        {{A, B, A, B}, {rowB, rowA, rowB}, duplicate},
        {{A, B, B, A}, {rowB, rowB, rowA}, duplicate},
        {{A, B, C, B}, {rowA, rowC, rowB}, duplicate},
        {{A, C, D, B}, {rowA, rowC, rowD, rowB}, {}},
    };
    // Each case's lines, joined by spaces, name it in any failure message.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines.join(u' ').toStdString());
        boxes->Clear();
        Import(c.lines);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(boxes->Texts(), c.boxes);
    }
}

// The split is at the first two backslashes. With only one, the part before it is the server and
// the rest is the password. With none, the whole text is the password. Backslashes after the
// second stay in the password. The shown form rebuilds server, user and a fixed mask, so empty
// parts leave a doubled backslash or a leading one.
TEST(JobLocation, SplitsAtTheFirstTwoSeparatorsAndNeverShowsThePassword)
{
    const struct {
        const char *location;
        const char *server, *user, *password, *shown;
    } cases[] = {
        {"srv\\user\\pw", "srv", "user", "pw", "srv\\user\\********"},
        {"srv\\pw", "srv", "", "pw", "srv\\\\********"},
        {"pw", "", "", "pw", "\\\\********"},
        {"srv\\user\\p\\w", "srv", "user", "p\\w", "srv\\user\\********"},
    };
    for (const auto &c : cases) {
        const JobLogon logon = SplitJobLocation(c.location);
        EXPECT_EQ(logon.server, c.server) << c.location;
        EXPECT_EQ(logon.user, c.user) << c.location;
        EXPECT_EQ(logon.password, c.password) << c.location;
        EXPECT_EQ(ShownJobLocation(SavingTypeKind::Exchange, c.location), c.shown) << c.location;
    }
    // A PST location is shown unchanged.
    EXPECT_EQ(ShownJobLocation(SavingTypeKind::Pst, "/out"), "/out");
    EXPECT_EQ(KindOfSavingType("PST"), SavingTypeKind::Pst);
    // The type need not be an exact word: "ES2016&ESM" and "pstES" both count as Exchange. "Es" is
    // Invalid, so the case of the letters matters.
    EXPECT_EQ(KindOfSavingType("ES2016&ESM"), SavingTypeKind::Exchange);
    EXPECT_EQ(KindOfSavingType("pstES"), SavingTypeKind::Exchange);
    EXPECT_EQ(KindOfSavingType("Es"), SavingTypeKind::Invalid);
}
