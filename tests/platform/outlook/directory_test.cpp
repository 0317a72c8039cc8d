// The site file as another process of the user may leave it: whatever stands
// under its name that is no work file is refused at once, and the directory
// is not loaded, with the file's name and the reason.
#include "platform/outlook/directory.h"

#include "planted_fifo_watch.h"
#include "planted_files.h"
#include "test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

TEST(OutlookDirectory, ASiteFileThatIsNoWorkFileIsRefusedWithItsNameAndReason)
{
    const QString site = ferrytest::sandboxFolder() + QStringLiteral("/planted-site");
    QDir(site).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(site));
    // A valid site elsewhere, which the links lead to.
    const QString outside = ferrytest::sandboxFolder() + QStringLiteral("/outside-site.json");
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(R"({"format": 1, "exchange": {"mailboxes": []}})");
    }
    qputenv("FERRYMAIL_SITE", QFile::encodeName(site));
    const QString siteFile = site + QStringLiteral("/site.json");
    for (const ferrytest::PlantedFile &planted : ferrytest::plantedFiles()) {
        SCOPED_TRACE(planted.name);
        QFile::remove(siteFile);
        ASSERT_TRUE(planted.plant(siteFile, outside));
        QString error;
        std::shared_ptr<const outlook::Directory> directory;
        EXPECT_TRUE(ferrytest::runsWithin(std::chrono::seconds(60), {siteFile},
                                          [&] { directory = outlook::Directory::load(&error); }));
        EXPECT_FALSE(directory);
        EXPECT_TRUE(error.startsWith(QStringLiteral("The site file cannot be read: \"%1\" %2").arg(siteFile, planted.reason)))
            << error.toStdString();
    }
    QFile::remove(siteFile);
    QString error;
    EXPECT_FALSE(outlook::Directory::load(&error));
    EXPECT_EQ(error, QStringLiteral("The site file cannot be read: \"%1\" does not exist").arg(siteFile));
    ASSERT_TRUE(QFile::copy(outside, siteFile));
    EXPECT_TRUE(outlook::Directory::load(&error)) << error.toStdString();
    qunsetenv("FERRYMAIL_SITE");
}
