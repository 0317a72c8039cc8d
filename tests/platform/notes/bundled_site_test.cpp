/*
 * Checks the site generated at build time through the same session calls a client makes. The first
 * test lists the one server and its two mail databases. The second opens the local sample mailbox
 * and walks every view and folder entry and every document they reach, counting item kinds to pin
 * down what the sample holds. Errors are set to throw before that walk, so a read that fails
 * anywhere fails the test.
 */
#include "notes_test_support.h"

#include "platform/notes/site.h"

#include <QSet>

// The site generated at build time: one server with two mail databases and a local
// sample mailbox whose every document and item can be read.
class BundledSiteTest : public NotesTest {};

TEST_F(BundledSiteTest, ServerAndDatabases)
{
    // Cleared before the server list is asked for, so the expected names come from the bundled
    // site.
    qunsetenv("FERRYMAIL_SITE");
    LNText servers;
    ASSERT_EQ(session.GetServerNames(&servers), LNNOERROR);
    ASSERT_EQ(servers.GetCount(), 1);
    EXPECT_EQ(qs(servers[0]), QStringLiteral("CN=Mail01/O=Acme"));
    LNDatabaseArray dbs;
    ASSERT_EQ(session.GetDatabases(&dbs, servers[0], "", 5), LNNOERROR);
    ASSERT_EQ(dbs.GetCount(), 2);
    EXPECT_EQ(qs(dbs[0].GetFilePath()), QStringLiteral("mail\\asmith.nsf"));
    LNDatabase jdoe = dbs[1];
    ASSERT_EQ(jdoe.Open(), LNNOERROR);
    EXPECT_EQ(qs(jdoe.GetTitle()), QStringLiteral("John Doe's mail"));
}

TEST_F(BundledSiteTest, SampleMailboxReadsCompletely)
{
    LNDatabase db;
    ASSERT_EQ(session.GetDatabase(ln(notesrt::Site::rootFolder() + QStringLiteral("/local/sample-mailbox.nsf")), &db),
              LNNOERROR);
    ASSERT_EQ(db.Open(), LNNOERROR);
    LNSetThrowAllErrorsGlobal(true);  // any failing read fails the test
    LNViewFolderArray all;
    db.GetViewFolders(&all, true);
    QSet<QString> names;
    // A set, because one document shows up in several views and folders; each is then opened only
    // once below.
    QSet<NOTEID> documents;
    int categoryRows = 0;
    for (LNINT i = 0; i < all.GetCount(); ++i) {
        LNViewFolder vf = all[i];
        names.insert(qs(vf.GetName()));
        vf.Open(0);
        for (LNINT e = 0; e < vf.GetEntryCount(); ++e) {
            if (vf[e].IsCategory())
                ++categoryRows;
            else
                documents.insert(vf[e].GetNoteID());
        }
        vf.Close();
    }
    for (const char *name : {"($Inbox)", "($Sent)", "($Drafts)", "($Trash)", "($All)", "($Alarms)", "($JunkMail)",
                             "($Meetings)", "($ToDo)", "($Journal)", "($People)", "($Follow-Up)", "($Contacts)",
                             "($Calendar)", "Projects\\2019\\Q1", "By Category", "(Rules)"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(name))) << name;
    EXPECT_GE(categoryRows, 2);

    int mime = 0, richText = 0, html = 0, attachments = 0, groups = 0, contacts = 0;
    for (NOTEID id : documents) {
        LNDocument doc;
        db.GetDocument(id, &doc);
        doc.Open(0);
        if (doc.HasItem("Members"))
            ++groups;
        if (doc.HasItem("FirstName"))
            ++contacts;
        const LNITEMTYPE body = doc.GetItemType("Body");
        if (body == LNITEMTYPE_RICHTEXT) {
            ++richText;
            LNRichText rt;
            doc.GetItem("Body", &rt);
            LNString text;
            // The text is fetched only so that a rich-text body which cannot be read throws and
            // fails the test.
            rt.GetText(&text);
        } else if (body == LNITEMTYPE_HTML) {
            ++html;
        }
        // The same note is opened a second time with raw MIME so that a MIME body keeps its MIME
        // part type; the first open serves every other count.
        LNDocument raw;
        db.GetDocument(id, &raw);
        raw.Open(LNNOTEOPENFLAGS_RAW_MIME);
        if (raw.GetItemType("Body") == LNITEMTYPE_MIME_PART)
            ++mime;
        LNAttachmentArray list;
        doc.GetAttachments(&list);
        attachments += list.GetCount();
        doc.Close();
        raw.Close();
    }
    EXPECT_EQ(mime, 3);
    EXPECT_GE(richText, 10);
    EXPECT_EQ(html, 1);
    EXPECT_GE(attachments, 6);
    EXPECT_EQ(groups, 2);
    EXPECT_EQ(contacts, 2);
}
