// The program log "log.txt" holds one byte per character. A character it cannot
// hold is written as "?", so the rest of its line and the line's own end follow
// and the next line starts on a line of its own.
#include "export_test_util.h"

#include "notes/notes_source.h"
#include "platform/folders/user_folders.h"
#include "shared/work_files.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(ProgramLog, ACharacterBeyondOneByteIsAQuestionMarkAndEveryLineKeepsItsEnd)
{
    const QString log = ferry::systemTempFolder().path + shared::kProgramLogFile.toString();
    QFile::remove(log);
    const struct {
        QString text;
        QByteArray bytes;
    } lines[] = {
        {QStringLiteral("CMainFrame::SaveFolder"), "CMainFrame::SaveFolder"},
        {QStringLiteral("Grüße aus Köln"), "Gr\xfc\xdf" "e aus K\xf6ln"},
        {QStringLiteral("日本 folder"), "?? folder"},
        {QStringLiteral("a smile 😀 for 5 €, Łukasz"), "a smile ? for 5 ?, ?ukasz"},
        {QStringLiteral("half ") + QChar(0xD83D) + QStringLiteral(" a pair"), "half ? a pair"},
        {QStringLiteral("last"), "last"},
    };
    QByteArray expected;
    for (const auto &line : lines) {
        QString failure;
        EXPECT_TRUE(CNotesSource::WriteLog(line.text, &failure)) << failure.toStdString();
        // CR LF through text mode, as the log has always held its line ends.
        expected += line.bytes + "\r\r\n";
    }
    EXPECT_EQ(exporttest::ReadBytes(log), expected);
}
