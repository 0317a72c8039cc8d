#pragma once

// What the item import tests share: a handler logged on to a new PST file with
// an open folder, the engine's work folder emptied, the logs in the sandbox, and
// the item files written the way the wizard writes them.

#include "engine/item_record_reader.h"
#include "engine/outlook_handler.h"
#include "platform/outlook/dispatch.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace enginetest {

class ImportTest : public ::testing::Test
{
protected:
    void SetUp() override;

    // The engine's work folder, ending in "/".
    const QString &work() const { return m_work; }
    // The PST file the handler is logged on to.
    const QString &pstPath() const { return m_pst; }
    QString workFile(const QString &name) const { return m_work + name; }
    void writeFile(const QString &name, const QByteArray &bytes) const;
    void writeUtf16(const QString &name, const QString &text) const;
    // The item record the wizard writes: its fixed lines, then the item lines.
    void writeRecord(const QStringList &fixedLines, const QString &itemLines = QString()) const;

    // A new item of the class in the open folder, and the folder's saved items.
    outlook::DispatchRef newItem(const QString &messageClass) const;
    outlook::DispatchRef items() const;
    outlook::DispatchRef savedItem(int index = 1) const;
    int savedCount() const;

    // The texts of the two logs so far; the lines the handler gathered are flushed first.
    QString stepLog();
    QString sessionLog();

    CFenraOutlookHandler handler;
    outlook::DispatchRef folder;

private:
    QString m_work;
    QString m_logs;
    QString m_pst;
};

// A record's fourteen fixed lines with the keyword, the date (line 4), the
// sender (line 6), the recipients (line 7) and the subject (line 10).
QStringList fixedLines(const QString &keyword, const QString &date = QString(), const QString &from = QString(),
                       const QString &to = QString(), const QString &subject = QString());

// The files of one mail in the engine's work folder, which is emptied first:
// its record with the subject (none when the subject is empty) and the files.
void writeEngineItem(const QString &subject, const QList<std::pair<QString, QByteArray>> &files = {});

} // namespace enginetest
