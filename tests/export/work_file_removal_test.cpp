/*
 * Checks that RemoveWorkFiles deletes just the listed names that exist in a folder given with a
 * trailing "/", leaves other files in place, and copes with listed names that have no file and
 * with a folder that does not exist.
 */
#include "export/work_file_removal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(WorkFileRemoval, RemovesTheNamedFilesThatAreThereAndNothingElse)
{
    QTemporaryDir tmp;
    const QString w = tmp.path() + u'/';
    for (const char *name : {"ch2111.rtf", "TextFile1.txt", "report.pdf"}) {
        QFile file(w + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // ch111.rtf and EmlFile.Eml were never created; they are names with no file.
    const char16_t *const names[] = {u"ch2111.rtf", u"ch111.rtf", u"TextFile1.txt", u"EmlFile.Eml"};
    RemoveWorkFiles(w, names);
    EXPECT_EQ(QDir(w).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              QStringList{QStringLiteral("report.pdf")});
    // A folder that is not there has nothing to remove.
    RemoveWorkFiles(w + QStringLiteral("missing/"), names);
}
