/*
 * Sets up the shared state of the item import tests and gives them helpers over it. SetUp empties
 * the engine's work folder, points the handler's step and session logs into a fresh sandbox
 * folder, logs the handler on to a new PST file and creates an Inbox folder in it. The write
 * helpers put bytes or UTF-16 text into the work folder under the names the import reads. The item
 * helpers reach the open folder's items through dispatch ids. The log readers flush the log
 * manager before reading. writeEngineItem is a free function for tests that drive a separate
 * engine run.
 */
#include "import_test_support.h"

#include "engine_driver.h"
#include "engine_test_support.h"

#include "engine/engine_folders.h"
#include "export/item_record.h"
#include "platform/outlook/dispids.h"
#include "platform/text/utf16_file.h"
#include "platform/text/write_mode.h"

#include <QDir>

namespace enginetest {

void ImportTest::SetUp()
{
    // The path is asserted non-empty before it is used, because QDir with an empty path means the
    // current directory, and the next line would empty that instead.
    m_work = GetEngineWorkFolder();
    ASSERT_FALSE(m_work.isEmpty());
    QDir(m_work).removeRecursively();
    QDir().mkpath(m_work);
    m_logs = freshFolder(QStringLiteral("import-logs"));
    // Both logs sit in a folder made fresh for this test, so stepLog and sessionLog see only lines
    // this test produced.
    handler.m_objLogManager.SetGeneratorLogPath(m_logs + QStringLiteral("/LogGenerator.txt"));
    handler.m_objLogManager.SetSessionLogPath(m_logs + QStringLiteral("/session.txt"));
    QString error;
    m_pst = freshFolder(QStringLiteral("import-pst")) + QStringLiteral("/IMPORT.pst");
    ASSERT_TRUE(handler.OpenPstStore(m_pst, 0, error))
        << error.toStdString();
    // The folder created here is the one that items(), newItem() and each import of the tests use.
    ASSERT_TRUE(handler.CreateFolder(QStringLiteral("Inbox\\"), folder, 0, 0, error)) << error.toStdString();
}

void ImportTest::writeFile(const QString &name, const QByteArray &bytes) const
{
    ASSERT_TRUE(ferry::writeFileBytes(m_work + name, bytes, ferry::WriteMode::Truncate, nullptr));
}

void ImportTest::writeUtf16(const QString &name, const QString &text) const
{
    ASSERT_TRUE(ferry::writeUtf16File(m_work + name, text));
}

void ImportTest::writeRecord(const QStringList &fixed, const QString &itemLines) const
{
    // Every record goes under the one fixed name the import reads, as UTF-16 text.
    writeUtf16(QStringLiteral("11comtextjj.txt"), ItemRecordText(fixed, itemLines));
}

outlook::DispatchRef ImportTest::items() const
{
    return folder.getProperty(outlook::dispid::folder::Items).toDispatch();
}

outlook::DispatchRef ImportTest::newItem(const QString &messageClass) const
{
    return items().invokeMethod(outlook::dispid::items::Add, {messageClass}).toDispatch();
}

outlook::DispatchRef ImportTest::savedItem(int index) const
{
    // The index is handed to the collection's Item method as given; the default 1 asks for the
    // first saved item.
    return items().invokeMethod(outlook::dispid::items::Item, {index}).toDispatch();
}

int ImportTest::savedCount() const
{
    return items().getProperty(outlook::dispid::items::Count).toInt32();
}

QString ImportTest::stepLog()
{
    handler.m_objLogManager.Flush();
    return logText(m_logs + QStringLiteral("/LogGenerator.txt"));
}

QString ImportTest::sessionLog()
{
    handler.m_objLogManager.Flush();
    return logText(m_logs + QStringLiteral("/session.txt"));
}

QStringList fixedLines(const QString &keyword, const QString &date, const QString &from, const QString &to,
                       const QString &subject)
{
    // Fourteen entries: 0 is the keyword, 3 the date, 4 a fixed "FALSE", 5 the sender, 6 the To
    // list and 9 the subject. The others stay empty for callers to fill; tests set 7, 8 and 10 to
    // 12.
    return {keyword, QString(), QString(), date, QStringLiteral("FALSE"), from, to, QString(), QString(), subject,
            QString(), QString(), QString(), QString()};
}

void writeEngineItem(const QString &subject, const QList<std::pair<QString, QByteArray>> &files)
{
    const QString work = GetEngineWorkFolder();
    ASSERT_FALSE(work.isEmpty());
    QDir(work).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(work));
    // An empty subject writes no record at all, which the answers test uses to get an item whose
    // record cannot be read.
    if (!subject.isEmpty()) {
        ASSERT_TRUE(ferry::writeUtf16File(
            work + QStringLiteral("11comtextjj.txt"),
            ItemRecordText(fixedLines(QStringLiteral("EMAIL"), QString(), QString(), QString(), subject) << QString(),
                           QString())));
    }
    for (const auto &[name, bytes] : files)
        ASSERT_TRUE(ferry::writeFileBytes(work + name, bytes, ferry::WriteMode::Truncate, nullptr));
}

} // namespace enginetest
