/*
 * Tests CreateFolder, which turns a backslash-separated Notes folder path into target folders. It
 * also tests the helpers that split paths and map Notes system names and kinds to target names and
 * folder classes. PstFolders logs a handler on to a fresh PST file and, after releasing the
 * handler's objects, reads the resulting tree back with folderTree. RefusingFolder and
 * RefusingFolders fake a store whose folder collections throw when chosen names are added, to show
 * that a failed level leaves no current folder. Every call is checked for its result, the current
 * folder, the caller's reference, the error text and the recorded path and kind.
 */
#include "engine/outlook_handler.h"

#include "engine_test_support.h"
#include "platform/outlook/dispids.h"
#include "platform/outlook/errors.h"

#include <gtest/gtest.h>

using namespace enginetest;
using outlook::DispatchRef;
using outlook::Variant;

namespace {

// A handler logged on to a new PST file of the sandbox.
class PstFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = freshFolder(QStringLiteral("folders")) + QStringLiteral("/FOLDERS.pst");
        QString error;
        // The file lies in a fresh sandbox folder, so each test starts from a new store, and a
        // failed open aborts the test with the handler's message.
        ASSERT_TRUE(handler.OpenPstStore(path, 0, error)) << error.toStdString();
    }

    // The name of the handler's current folder, "" when it has none.
    QString current() const
    {
        // Reads the Name property of the current folder through automation on each call.
        return handler.m_objIRDOCurrentFolder ? handler.m_objIRDOCurrentFolder.getProperty(outlook::dispid::folder::Name).toString()
                                              : QString();
    }

    QString path;
    CFenraOutlookHandler handler;
};

} // namespace

TEST_F(PstFolders, EachCommandOpensOrAddsItsLevelsAndMakesTheLastOneCurrent)
{
    struct Case {
        QString path;
        int kind;
        bool ok;
        QString current;
    };
    // Kinds pick the last level's folder class. The kind-3 "inbox" command finds the existing
    // Inbox and leaves its class as it was.
    const Case cases[] = {
        { QStringLiteral("($Inbox)\\"), 0, true, QStringLiteral("Inbox") },
        { QStringLiteral("($Journal)\\"), 6, true, QStringLiteral("Journals") },
        { QStringLiteral("Parent\\Child\\"), 2, true, QStringLiteral("Child") },
        // Names compare without regard to case; the existing folder is used as it is.
        { QStringLiteral("PARENT\\Other\\"), 4, true, QStringLiteral("Other") },
        { QStringLiteral("inbox\\"), 3, true, QStringLiteral("Inbox") },
        // Empty levels are skipped; the text after the last backslash is no level.
        { QStringLiteral("\\\\Deep\\\\($Meetings)\\ignored"), 5, true, QStringLiteral("Calendar") },
        { QStringLiteral("Notes\\($People)\\"), 3, true, QStringLiteral("($People)") },
        // A path that names no folder leaves no current folder behind.
        { QStringLiteral("Inbox"), 0, false, QString() },
        { QStringLiteral("\\\\"), 0, false, QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        DispatchRef callerFolder;
        QString error;
        EXPECT_EQ(handler.CreateFolder(c.path, callerFolder, c.kind, 1, error), c.ok);
        EXPECT_EQ(current(), c.current);
        // Even on failure the caller's reference is the handler's current folder, and in that case
        // both are empty.
        EXPECT_TRUE(callerFolder.sameObject(handler.m_objIRDOCurrentFolder));
        EXPECT_EQ(error.isEmpty(), c.ok) << error.toStdString();
        // The path and kind are recorded as given, even when the call fails.
        EXPECT_EQ(handler.m_strCurrentFolderPath, c.path);
        EXPECT_EQ(handler.m_nCurrentFolderKind, c.kind);
    }
    handler.ReleaseObjects();
    // Intermediate levels get IPF.Note, while the last level gets its kind's class. Deleted Items
    // is already in the new file, and ($Meetings) became Calendar.
    EXPECT_EQ(folderTree(path), (QStringList { "Deleted Items [IPF.Note]", "Inbox [IPF.NOTE]", "Journals [IPF.Journal]", "Parent [IPF.Note]",
                                               "Parent/Child [IPF.TASK]", "Parent/Other [IPF.Appointment]",
                                               "Deep [IPF.Note]", "Deep/Calendar [IPF.StickyNote]", "Notes [IPF.Note]",
                                               "Notes/($People) [IPF.CONTACT]" }));
}

TEST_F(PstFolders, APathDeeperThanTheStoreOpensAgainIsRefusedBeforeAnyLevelIsAdded)
{
    // The store's check after opening reads trees up to 100 levels below the
    // file's root; the top folder is the first of them.
    auto pathOf = [](int levels) {
        QString path;
        for (int i = 0; i < levels; ++i)
            path += QStringLiteral("L%1\\").arg(i);
        return path;
    };
    DispatchRef callerFolder;
    QString error;
    // 100 levels is one more than the 99 allowed below the top folder. The check comes before
    // anything is added, which the count of 100 below confirms.
    EXPECT_FALSE(handler.CreateFolder(pathOf(100), callerFolder, 0, 1, error));
    EXPECT_EQ(error, "The folder path has 100 levels; a store holds at most 99 below its top folder");
    // A refused path leaves the caller's reference empty.
    EXPECT_FALSE(callerFolder);
    error.clear();
    ASSERT_TRUE(handler.CreateFolder(pathOf(99), callerFolder, 0, 1, error)) << error.toStdString();
    EXPECT_EQ(current(), "L98");
    handler.ReleaseObjects();
    EXPECT_EQ(folderTree(path).size(), 100); // Deleted Items and the 99 levels

    // The file opens again with its check.
    CFenraOutlookHandler again;
    // Reopening runs the store's depth check over the 99-level tree just written.
    ASSERT_TRUE(again.OpenPstStore(path, 0, error)) << error.toStdString();
}

namespace {

// Folders of a store that refuses to add the folders named in `refused`.
class RefusingFolders : public outlook::DispatchObject
{
public:
    explicit RefusingFolders(QStringList refused) : m_refused(std::move(refused)) {}
    Variant invoke(outlook::DispId id, outlook::CallKind, const std::vector<Variant> &args) override;

private:
    QStringList m_refused;
};

class RefusingFolder : public outlook::DispatchObject
{
public:
    RefusingFolder(QString name, QStringList refused)
        : m_name(std::move(name)), m_folders(std::make_shared<RefusingFolders>(std::move(refused)))
    {
    }
    // This object serves as a folder and also as the store, since RootFolder answers with itself.
    Variant invoke(outlook::DispId id, outlook::CallKind, const std::vector<Variant> &) override
    {
        if (id == outlook::dispid::folder::Name)
            return m_name;
        if (id == outlook::dispid::folder::Folders)
            return Variant(std::static_pointer_cast<outlook::DispatchObject>(m_folders));
        if (id == outlook::dispid::store::RootFolder)
            return Variant(shared_from_this());
        throw outlook::DispatchException(outlook::scode::MemberNotFound, QStringLiteral("Unknown member"));
    }

private:
    QString m_name;
    std::shared_ptr<RefusingFolders> m_folders;
};

Variant RefusingFolders::invoke(outlook::DispId id, outlook::CallKind, const std::vector<Variant> &args)
{
    // Enumeration ends at once, so the collection always looks empty and every level is added anew
    // rather than found.
    if (id == outlook::dispid::folders::GetFirst || id == outlook::dispid::folders::GetNext)
        return Variant();
    if (id == outlook::dispid::folders::Add) {
        const QString name = args.at(0).toString();
        if (m_refused.contains(name))
            throw outlook::DispatchException(outlook::scode::AccessDenied, QStringLiteral("Adding %1 is refused").arg(name));
        // Each new folder gets its own collection with the same refused list, so a refusal applies
        // at any depth.
        return Variant(std::make_shared<RefusingFolder>(name, m_refused));
    }
    throw outlook::DispatchException(outlook::scode::MemberNotFound, QStringLiteral("Unknown member"));
}

} // namespace

TEST(TargetFolders, ALevelThatCannotBeAddedLeavesNoCurrentFolder)
{
    // The same object serves as the store and as its root folder.
    CFenraOutlookHandler handler;
    handler.m_objIRDOPstStore = DispatchRef(std::make_shared<RefusingFolder>(QStringLiteral("root"), QStringList { "Locked" }));
    DispatchRef callerFolder;
    QString error;
    // A name that is not refused is added under the root and made current.
    ASSERT_TRUE(handler.CreateFolder(QStringLiteral("Open\\"), callerFolder, 0, 0, error));
    ASSERT_TRUE(callerFolder);

    // Locked is refused at the top, as a second level, and as a middle level where Below is never
    // reached.
    for (const QString &path : { QStringLiteral("Locked\\"), QStringLiteral("Open\\Locked\\"),
                                QStringLiteral("Open\\Locked\\Below\\") }) {
        SCOPED_TRACE(path.toStdString());
        error.clear();
        EXPECT_FALSE(handler.CreateFolder(path, callerFolder, 0, 0, error));
        EXPECT_EQ(error, "Adding Locked is refused");
        EXPECT_FALSE(handler.m_objIRDOCurrentFolder);
        // The failure also clears the reference left by the earlier successful call.
        EXPECT_FALSE(callerFolder);
    }

    // Without a store of its mode nothing is made either.
    handler.m_bExchangeMode = true;
    EXPECT_FALSE(handler.CreateFolder(QStringLiteral("Open\\"), callerFolder, 0, 0, error));
    EXPECT_EQ(error, "The target mailbox is not open");
}

TEST(TargetFolders, NotesSystemNamesMapToTheEnginesNames)
{
    // The C literal is a\\b\c: the empty level between a and b is dropped, and c, after the last
    // backslash, is not a level.
    EXPECT_EQ(GetPathLevels(QStringLiteral("a\\\\b\\c")), (QStringList { "a", "b" }));
    // Only these exact-case system names are mapped, so ($People) and the lower-case ($inbox) pass
    // through unchanged.
    const std::pair<const char *, const char *> names[] = {
        { "($Inbox)", "Inbox" },     { "($All)", "All" },           { "($Sent)", "Sent" },
        { "($Trash)", "Trash" },     { "($Alarms)", "Alarms" },     { "($JunkMail)", "Junk Mails" },
        { "($Drafts)", "Drafts" },   { "($Meetings)", "Calendar" }, { "($ToDo)", "To Do" },
        { "($Journal)", "Journals" }, { "($Follow-Up)", "Follow Up" }, { "($People)", "($People)" },
        { "($inbox)", "($inbox)" },
    };
    for (const auto &[notesName, targetName] : names)
        EXPECT_EQ(MapNotesFolderName(QString::fromLatin1(notesName)), QString::fromLatin1(targetName));
    // Kinds 0, 1 and 7 share IPF.NOTE, and each other kind has its own class.
    const std::pair<int, const char *> classes[] = {
        { 0, "IPF.NOTE" }, { 1, "IPF.NOTE" }, { 2, "IPF.TASK" }, { 3, "IPF.CONTACT" },
        { 4, "IPF.Appointment" }, { 5, "IPF.StickyNote" }, { 6, "IPF.Journal" }, { 7, "IPF.NOTE" },
    };
    for (const auto &[kind, folderClass] : classes)
        EXPECT_EQ(GetFolderClass(kind), QString::fromLatin1(folderClass));
}
