#pragma once

// A Notes source over a small database of the test's documents, with the work
// folder emptied before each test.

#include "notes/notes_source.h"
#include "notes_test_frame.h"
#include "platform/folders/user_folders.h"
#include "platform/notes/database_builder.h"
#include "platform/notes/fault_injection.h"
#include "test_env.h"

#include <QDir>

#include <gtest/gtest.h>

namespace exporttest {

// Reaches the state and the database the tests need.
class NotesSourceProbe : public CNotesSource
{
public:
    using CNotesSource::m_bAskLargePreview;
    using CNotesSource::m_bShowLargePreview;
    using CNotesSource::m_strItemSummary;

    // The document of the note id, opened.
    LNDocument OpenDocument(NOTEID id)
    {
        LNDocument document;
        EXPECT_EQ(m_database.GetDocument(id, &document), LNNOERROR);
        EXPECT_EQ(document.Open(), LNNOERROR);
        return document;
    }
};

class NotesSourceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(source.InitNotes(), 1) << source.GetErrorText().toStdString();
        workFolder = ferry::workFolder().path;
        ASSERT_FALSE(workFolder.isEmpty());
        QDir(workFolder).removeRecursively();
        QDir().mkpath(workFolder);
    }
    void TearDown() override
    {
        notesrt::faults::clear();
        source.CloseNotes();
    }

    // Writes a database of the documents and opens it in the source; the note ids
    // follow the documents' order.
    QList<NOTEID> OpenDatabase(const QList<notesrt::DocumentSpec> &documents)
    {
        const QString path = ferrytest::sandboxFolder() + QStringLiteral("/source-%1.nsf").arg(++m_counter);
        QList<NOTEID> ids;
        {
            notesrt::DatabaseBuilder builder(path);
            for (const notesrt::DocumentSpec &document : documents)
                ids << builder.addDocument(document);
            builder.finish();
        }
        QStringList folders;
        EXPECT_EQ(source.OpenNsfAndListFolders(path, QString(), folders, 1, 0), 1)
            << source.GetErrorText().toStdString();
        frame.path = path;
        return ids;
    }

    // The files of the work folder, sorted.
    QStringList WorkFiles() const
    {
        QStringList names = QDir(workFolder).entryList(QDir::Files);
        names.sort();
        return names;
    }

    NotesSourceProbe source;
    NotesFrame frame;
    QString workFolder;

private:
    int m_counter = 0;
};

} // namespace exporttest
