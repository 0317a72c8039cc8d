#pragma once

// Edits a written Notes database file with SQL, as a damaged or hostile file would
// hold it. The test program links SQLite for this.

#include <QFile>
#include <QString>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace ferrytest {

inline void RunSqlOnNsf(const QString &path, const QByteArray &statements)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    const int rc = sqlite3_exec(db, statements.constData(), nullptr, nullptr, nullptr);
    EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(db) << " in " << statements.constData();
    sqlite3_close(db);
}

} // namespace ferrytest
