/*
 * Reads every view and folder of a Notes database through the Notes C++ class library and turns
 * each entry that is not a category row into a SourceDocument. Each SourceDocument holds the
 * entry's Form, its Subject (ListName for a Group) and the bytes of each attachment.
 * readSourceFolders opens the session, database, views and documents in that order and closes them
 * as it goes. textItem fetches single text values, and attachmentsOf detaches files through one
 * scratch file in the sandbox folder. Failed steps are recorded as non-fatal gtest expectations,
 * so the read goes on past them.
 */
#include "source_documents.h"

#include "notes/notes_strings.h"
#include "platform/notes/lncpp.h"
#include "test_env.h"

#include <QFile>

#include <gtest/gtest.h>

namespace enginetest {

namespace {

// Returns the first value of a text item. It returns an empty string when the item is missing,
// fails to read or holds no values; a thrown LNStatusError counts as a missing item.
QString textItem(const LNDocument &document, const char *name)
{
    LNText text;
    try {
        if (document.GetItem(LNString(name), &text) != 0 || text.GetCount() == 0)
            return QString();
    } catch (const LNStatusError &) {
        return QString(); // no such item
    }
    return ToCString(text[0]);
}

// Every attachment is detached to the same sandbox path and read back before the next one
// overwrites it, so the path is removed only once, at the end. A multimap keeps files that share a
// name, and a failing GetAttachments gives an empty map.
QMultiMap<QString, QByteArray> attachmentsOf(const LNDocument &document)
{
    QMultiMap<QString, QByteArray> attachments;
    LNAttachmentArray array;
    if (document.GetAttachments(&array) != 0)
        return attachments;
    const QString path = ferrytest::sandboxFolder() + QStringLiteral("/source-attachment");
    for (LNINT i = 0; i < array.GetCount(); ++i) {
        EXPECT_EQ(array[i].Detach(ToLNString(path)), 0);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        attachments.insert(ToCString(array[i].GetAttachmentName()), file.readAll());
    }
    QFile::remove(path);
    return attachments;
}

} // namespace

QMap<QString, QList<SourceDocument>> readSourceFolders(const QString &path, const QString &server)
{
    QMap<QString, QList<SourceDocument>> folders;
    LNNotesSession session;
    EXPECT_EQ(session.Init(), 0);
    LNDatabase database;
    EXPECT_EQ(session.GetDatabase(ToLNString(path), &database, ToLNString(server)), 0);
    EXPECT_EQ(database.Open(), 0);
    LNViewFolderArray views;
    EXPECT_EQ(database.GetViewFolders(&views), 0);
    for (LNINT v = 0; v < views.GetCount(); ++v) {
        LNViewFolder view = views[v];
        EXPECT_EQ(view.Open(), 0);
        // operator[] creates the list, so a view with no documents still appears with an empty
        // list, and views sharing a name share one list.
        QList<SourceDocument> &documents = folders[ToCString(view.GetName())];
        for (LNINT e = 0; e < view.GetEntryCount(); ++e) {
            const LNVFEntry entry = view[e];
            if (entry.IsCategory())
                continue;
            LNDocument document;
            EXPECT_EQ(entry.GetDocument(&document), 0);
            EXPECT_EQ(document.Open(), 0);
            SourceDocument source;
            source.form = textItem(document, "Form");
            // A Group keeps its title in ListName, so for "Group" that item stands in the subject
            // field.
            source.subject = textItem(document, source.form == u"Group" ? "ListName" : "Subject");
            source.attachments = attachmentsOf(document);
            documents << source;
            document.Close();
        }
        view.Close();
    }
    database.Close();
    return folders;
}

} // namespace enginetest
