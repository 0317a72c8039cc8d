#pragma once

// Small Notes databases for the reader tests: a builder in the sandbox, a started
// Notes source, and documents opened by note id.

#include "notes/notes_source.h"
#include "platform/notes/database_builder.h"
#include "platform/notes/fault_injection.h"
#include "notes_document_specs.h"
#include "test_env.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>

// Read access to the state the tests check.
class NotesSourceProbe : public CNotesSource
{
public:
    using CNotesSource::m_bDatabaseOpen;
    using CNotesSource::m_bDbHandleOpen;
    using CNotesSource::m_bSessionOpen;
    using CNotesSource::m_hDb;
    using CNotesSource::m_pMainFrame;
    using CNotesSource::m_nSavingMode;
    using CNotesSource::m_bMarkUnread;
    using CNotesSource::m_pFolderTree;
    using CNotesSource::m_pWaitDlg;
    using CNotesSource::m_pItemProgress;
    using CNotesSource::m_bAskLargePreview;
    using CNotesSource::m_bShowLargePreview;
};

using ferrytest::Doc;
using ferrytest::TextItem;
using ferrytest::TextItems;

class NotesFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(source.InitNotes(), 1) << source.GetErrorText().toStdString();
    }
    void TearDown() override
    {
        notesrt::faults::clear();
        source.CloseNotes();
    }

    // A fresh database file in the sandbox.
    QString NewDatabasePath(const QString &name = QStringLiteral("test.nsf"))
    {
        const QString folder = ferrytest::sandboxFolder() + QStringLiteral("/db-") + QString::number(++m_counter);
        QDir().mkpath(folder);
        return folder + QLatin1Char('/') + name;
    }

    // A database of one document; returns the document opened.
    LNDocument OneDocument(const notesrt::DocumentSpec &spec)
    {
        const QString path = NewDatabasePath();
        NOTEID id = 0;
        {
            notesrt::DatabaseBuilder builder(path);
            id = builder.addDocument(spec);
            builder.finish();
        }
        return OpenDocument(path, id);
    }

    LNDocument OpenDocument(const QString &path, NOTEID id)
    {
        LNDatabase database;
        EXPECT_EQ(m_session.GetDatabase(LNString(path.toUtf8()), &database), LNNOERROR);
        EXPECT_EQ(database.Open(), LNNOERROR);
        m_databases.append(database);
        LNDocument document;
        EXPECT_EQ(database.GetDocument(id, &document), LNNOERROR);
        EXPECT_EQ(document.Open(), LNNOERROR);
        return document;
    }

    NotesSourceProbe source;

private:
    // A session of its own keeps the runtime started for the documents the tests open.
    struct Session : LNNotesSession {
        Session() { Init(802); }
    } m_session;
    QList<LNDatabase> m_databases;
    int m_counter = 0;
};
