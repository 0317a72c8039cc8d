#pragma once

#include "platform/notes/database_builder.h"
#include "platform/notes/fault_injection.h"
#include "platform/notes/lncpp.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Each test starts with a Notes session, errors returned (not raised), no faults
// and a fresh folder.
class NotesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LNSetThrowAllErrorsGlobal(false);
        notesrt::faults::clear();
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(session.Init(802), LNNOERROR);
    }
    void TearDown() override
    {
        notesrt::faults::clear();
        LNSetThrowAllErrorsGlobal(false);
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    // Opens a local database of the test folder.
    LNDatabase openLocal(const QString &name)
    {
        LNDatabase db;
        EXPECT_EQ(session.GetDatabase(ln(path(name)), &db), LNNOERROR);
        EXPECT_EQ(db.Open(), LNNOERROR);
        return db;
    }

    static LNString ln(const QString &text) { return LNString(text.toUtf8()); }
    static QString qs(const LNString &text) { return QString::fromUtf8(text.bytes()); }

    QTemporaryDir dir;
    LNNotesSession session;
};
