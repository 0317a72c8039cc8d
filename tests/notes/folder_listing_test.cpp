/*
 * Tests folder listing in CNotesSource on databases built with DatabaseBuilder. It covers the
 * mapping from folder name and entry count to a tree icon, the scan status text, and
 * OpenNsfAndListFolders. The recording tree and wait-dialog doubles write each call as a line in
 * one shared log. The fixture builds one database of two documents and eight views and folders.
 * Each test opens it in some mode and checks the names appended, the logged progress, tree and
 * status lines, the open-state flags, and how stop requests, open failures and injected faults
 * end. The last test stores odd names through SQL and checks that ListFolderItems finds each
 * folder by its listed name.
 */
#include "notes/notes_strings.h"
#include "notes/wizard_controls.h"
#include "notes_fixture.h"
#include "nsf_sql.h"
#include "recording_controls.h"

using notesrt::EntrySpec;

TEST(TreeIconIndex, ExactNamesThenEntries)
{
    const struct {
        const char *name;
        int entries;
        int icon;
    } cases[] = {
        {"($Inbox)", 12, 8}, {"($Inbox)", 0, 8},     {"($Sent)", 1, 10},    {"($Trash)", 1, 7},
        {"My Contacts", 0, 4}, {"($Alarms)", 1, 3},   {"($Calendar)", 1, 3}, {"($Meetings)", 0, 3},
        {"($JunkMail)", 1, 7}, {"($Drafts)", 5, 1},   {"($ToDo)", 1, 5},     {"By Diary Date", 1, 9},
        {"Group", 0, 11},      {"Projects", 3, 2},    {"Projects", 0, 1},    {"($inbox)", 0, 1},
    };
    // Exact names pick their icon whatever the count. Matching is case-sensitive, so "($inbox)"
    // gets the generic rule. Any other name gets 2 with entries and 1 without: Projects with 3
    // gives 2, and with 0 gives 1.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TreeIconIndex(QString::fromLatin1(c.name), c.entries), c.icon);
    }
}

TEST(ScanStatusText, KeepsItsExactSpacing)
{
    // The expected text keeps its CRLF pairs and the uneven spaces before each colon.
    EXPECT_EQ(ScanStatusText(3, 42, QStringLiteral("($Inbox)")),
              QStringLiteral("Please wait, the file is being scanned for emails and other items ...\r\n\r\n"
                             "Total Folder Found     :3  Total Email Found    :42\r\n"
                             "Last Folder Found     :($Inbox)"));
}

class FolderListing : public NotesFixture
{
protected:
    void SetUp() override
    {
        NotesFixture::SetUp();
        path = NewDatabasePath();
        notesrt::DatabaseBuilder builder(path);
        const NOTEID a = builder.addDocument(Doc({TextItem("Subject", "a")}));
        const NOTEID b = builder.addDocument(Doc({TextItem("Subject", "b")}));
        builder.addViewFolder(QStringLiteral("($Inbox)"), true, {EntrySpec::document(a), EntrySpec::document(b)});
        builder.addViewFolder(QStringLiteral("Projects\\2019"), true);
        builder.addViewFolder(QStringLiteral("(By Category)\\Work"), false, {EntrySpec::document(a)});
        // Contacts2 and Other ($People) are missing from the six-name listings and present in the
        // eight-name one.
        builder.addViewFolder(QStringLiteral("Contacts2"), false);
        builder.addViewFolder(QStringLiteral("($People)\\By Name"), false);
        builder.addViewFolder(QStringLiteral("Other ($People)"), false);
        builder.addViewFolder(QStringLiteral("($Meetings)"), false, {EntrySpec::document(b)});
        builder.addViewFolder(QStringLiteral("Contacts"), false);
        builder.finish();
    }

    QString path;
    RecordingLog log;
};

TEST_F(FolderListing, FolderModeFillsTreeProgressAndStatus)
{
    RecordingFolderTree tree(log);
    RecordingWaitDialog wait(log);
    source.SetFolderTree(&tree);
    source.SetWaitDialog(&wait);
    QStringList folders;
    // A fourth argument of 0 is the mode that drives the tree and the wait dialog; 1 lists names
    // only, as ListModeAndControlsWithoutWindowsStayUntouched shows.
    ASSERT_EQ(source.OpenNsfAndListFolders(path, QString(), folders, 0, 2), 1) << source.GetErrorText().toStdString();

    // Each name ends with a backslash, and hierarchical names keep their inner backslash.
    EXPECT_EQ(folders, QStringList({"($Inbox)\\", "Projects\\2019\\", "(By Category)\\Work\\", "($People)\\By Name\\",
                                    "($Meetings)\\", "Contacts\\"}));
    // Position is k times 100 over 8, truncated: 1 gives 12, 3 gives 37 and 8 gives 100. All eight
    // elements are counted, including the two that are not listed.
    EXPECT_EQ(log.linesStartingWith("pos "),
              QStringList({"pos 12", "pos 25", "pos 37", "pos 50", "pos 62", "pos 75", "pos 87", "pos 100"}));
    // Each tree line gives the name and then the same icon index twice, as TreeIconIndex yields
    // for that name and entry count.
    EXPECT_EQ(log.linesStartingWith("add "),
              QStringList({"add ($Inbox)\\ 8 8", "add Projects\\2019\\ 1 1", "add (By Category)\\Work\\ 2 2",
                           "add ($People)\\By Name\\ 1 1", "add ($Meetings)\\ 3 3", "add Contacts\\ 1 1"}));
    // Each data line pairs a running index from 1 with the folder's entry count.
    EXPECT_EQ(log.linesStartingWith("data "),
              QStringList({"data 1 2", "data 2 0", "data 3 1", "data 4 0", "data 5 1", "data 6 0"}));
    // The final status shows 6 listed folders, 4 as the sum of their entry counts (2+0+1+0+1+0),
    // and the last name without its backslash.
    EXPECT_EQ(log.linesStartingWith("status ").last(), QStringLiteral("status 6 4 Contacts"));
    EXPECT_EQ(source.m_bDatabaseOpen, 1);
    EXPECT_EQ(source.m_bDbHandleOpen, 1);
}

TEST_F(FolderListing, ViewChoiceAndDefault)
{
    QStringList all;
    ASSERT_EQ(source.OpenNsfAndListFolders(path, QString(), all, 1, 1), 1);
    // A fifth argument of 1 lists all eight, including Contacts2 and Other ($People).
    EXPECT_EQ(all.size(), 8);
    EXPECT_TRUE(all.contains("Contacts2\\") && all.contains("Other ($People)\\"));

    // With 0, the choice comes from m_bShowViewsDefault, and 1 there lists the same eight names.
    source.m_bShowViewsDefault = 1;
    QStringList byDefault;
    ASSERT_EQ(source.OpenNsfAndListFolders(path, QString(), byDefault, 1, 0), 1);
    EXPECT_EQ(byDefault, all);

    source.m_bShowViewsDefault = 0;
    // Six names are appended per call under a default of 0.
    QStringList twice;
    ASSERT_EQ(source.OpenNsfAndListFolders(path, QString(), twice, 1, 0), 1);
    ASSERT_EQ(source.OpenNsfAndListFolders(path, QString(), twice, 1, 0), 1);
    EXPECT_EQ(twice.size(), 12); // appended, never cleared
}

TEST_F(FolderListing, ListModeAndControlsWithoutWindowsStayUntouched)
{
    RecordingFolderTree tree(log);
    RecordingWaitDialog wait(log);
    source.SetFolderTree(&tree);
    source.SetWaitDialog(&wait);
    QStringList folders;
    // List mode writes nothing to the log, even with windows present.
    ASSERT_EQ(source.OpenNsfAndListFolders(path, QString(), folders, 1, 2), 1);
    EXPECT_EQ(folders.size(), 6);
    EXPECT_TRUE(log.lines().isEmpty());

    // The false argument makes the doubles report no window, so folder mode leaves them untouched
    // as well.
    RecordingFolderTree hiddenTree(log, false);
    RecordingWaitDialog hiddenWait(log, false);
    source.SetFolderTree(&hiddenTree);
    source.SetWaitDialog(&hiddenWait);
    ASSERT_EQ(source.OpenNsfAndListFolders(path, QString(), folders, 0, 2), 1);
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(FolderListing, FailedOpenClosesThePreviousDatabase)
{
    QStringList folders;
    ASSERT_EQ(source.OpenNsfAndListFolders(path, QString(), folders, 1, 2), 1);
    ASSERT_EQ(source.m_bDatabaseOpen, 1);

    folders.clear();
    // Opening a missing file fails, and the database opened before is closed with its handle
    // zeroed.
    EXPECT_EQ(source.OpenNsfAndListFolders(path + QStringLiteral(".missing"), QString(), folders, 1, 2), 0);
    EXPECT_EQ(source.m_bDatabaseOpen, 0);
    EXPECT_EQ(source.m_bDbHandleOpen, 0);
    EXPECT_EQ(source.m_hDb, 0u);
    EXPECT_FALSE(source.GetErrorText().isEmpty());
    EXPECT_TRUE(folders.isEmpty());

    // A fault injected into GetViewFolders makes the listing fail, with the error text that
    // NotesErrorText gives for that code.
    notesrt::faults::inject(QStringLiteral("LNDatabase::GetViewFolders"), LNERR_DATABASE_DAMAGED);
    EXPECT_EQ(source.OpenNsfAndListFolders(path, QString(), folders, 1, 2), 0);
    EXPECT_EQ(source.GetErrorText(), NotesErrorText(LNERR_DATABASE_DAMAGED));
}

TEST_F(FolderListing, StopBeforeTheListingFailsAndDuringItKeepsWhatWasListed)
{
    QStringList folders;
    // A stop requested before the call makes it fail with nothing listed.
    source.RequestStop();
    EXPECT_EQ(source.OpenNsfAndListFolders(path, QString(), folders, 1, 2), 0);
    EXPECT_TRUE(folders.isEmpty());

    // The user stops while the third element is being reached.
    class StoppingBar : public IProgressBar
    {
    public:
        explicit StoppingBar(CNotesSource &source) : m_source(source) {}
        void SetPos(int position) override
        {
            // 37 is the position of the third of eight elements, so the stop arrives while that
            // element is reached.
            if (position >= 37)
                m_source.RequestStop();
        }
        void SetText(const QString &) override {}
        CNotesSource &m_source;
    };
    class StoppingWait : public IWaitDialog
    {
    public:
        explicit StoppingWait(CNotesSource &source) : m_bar(source) {}
        bool HasWindow() const override { return true; }
        IProgressBar *GetProgressCtrl() override { return &m_bar; }
        void ShowScanStatus(int, int, const QString &) override {}
        StoppingBar m_bar;
    } wait(source);

    // The stop requested above would otherwise still stand.
    source.ClearStop();
    source.SetWaitDialog(&wait);
    EXPECT_EQ(source.OpenNsfAndListFolders(path, QString(), folders, 0, 2), 1);
    // The call still succeeds and keeps the three folders listed up to the stop, the third
    // included.
    EXPECT_EQ(folders, QStringList({"($Inbox)\\", "Projects\\2019\\", "(By Category)\\Work\\"}));
}

TEST_F(FolderListing, OddAndUnreadableFoldersAreListedAndFoundByTheirListedNames)
{
    const QString odd = NewDatabasePath();
    QList<NOTEID> documents;
    NOTEID unreadable = 0;
    {
        notesrt::DatabaseBuilder builder(odd);
        for (int i = 0; i < 6; ++i)
            documents << builder.addDocument(Doc({TextItem("Subject", QString::number(i))}));
        builder.addViewFolderBytes("M\xfcller", true, {EntrySpec::document(documents[0])});  // no UTF-8
        // An eight-byte name with a zero byte in its middle.
        builder.addViewFolderBytes(QByteArray("Nul\0tail", 8), true, {EntrySpec::document(documents[1])});
        builder.addViewFolder(QStringLiteral("Typed"), true, {EntrySpec::document(documents[2])});
        builder.addViewFolder(QStringLiteral("42"), true, {EntrySpec::document(documents[3])});
        unreadable = builder.addViewFolder(QStringLiteral("Unreadable"), true, {EntrySpec::document(documents[4])});
        builder.addViewFolder(QStringLiteral("($Inbox)"), true, {EntrySpec::document(documents[5])});
        builder.finish();
    }
    // Names stored as a text and as a number instead of as bytes.
    ferrytest::RunSqlOnNsf(odd, "UPDATE view_folders SET name = CAST(name AS TEXT) WHERE name = CAST('Typed' AS BLOB);"
                                "UPDATE view_folders SET name = 42 WHERE name = CAST('42' AS BLOB);");
    // Opening the Unreadable folder fails with a damaged-database code, yet the listing still
    // includes it.
    notesrt::faults::inject(QStringLiteral("LNViewFolder::Open"), LNERR_DATABASE_DAMAGED, QString(), unreadable);

    QStringList folders;
    ASSERT_EQ(source.OpenNsfAndListFolders(odd, QString(), folders, 1, 2), 1);
    // A zero inside a name is dropped, not taken for its end.
    EXPECT_EQ(folders, QStringList({QStringLiteral("M\u00fcller\\"), "Nultail\\", "Typed\\", "42\\", "Unreadable\\",
                                    "($Inbox)\\"}));
    // Each name as listed finds its own folder; the unreadable one lists nothing.
    for (qsizetype i = 0; i < folders.size(); ++i) {
        SCOPED_TRACE(folders[i].toStdString());
        RecordingItemList list;
        // Each name is passed exactly as listed, trailing backslash included.
        source.ListFolderItems(list, folders[i]);
        // Index 4 is Unreadable, whose open fails.
        if (i == 4) {
            EXPECT_TRUE(list.m_rows.isEmpty());
            continue;
        }
        ASSERT_EQ(list.m_rows.size(), 1);
        // Folder i holds document i, so a wrong lookup shows up as a different note id.
        EXPECT_EQ(list.m_rows[0].data, documents[i]);
    }
}
