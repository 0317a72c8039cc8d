// A picked CSV file, read a block at a time: the lines of its whole text, and
// no further than the first bound its text crosses.
#include "platform/text/csv_file.h"

#include "platform/text/unlabelled_text.h"
#include "qt_printers.h"
#include "scratch_file.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The bytes this thread has read through the system so far ("rchar" of
// /proc/thread-self/io); nothing where the system does not count them.
std::optional<qint64> bytesReadByThisThread()
{
    const int fd = ::open("/proc/thread-self/io", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char text[512] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    const QByteArray counts(text, n > 0 ? n : 0);
    const qsizetype at = counts.indexOf("rchar: ");
    if (at < 0)
        return std::nullopt;
    return counts.mid(at + 7, counts.indexOf('\n', at) - at - 7).toLongLong();
}

// Each line as "number: field|field|...", or the refusal.
QStringList shown(const std::optional<QList<ferry::CsvLine>> &lines, const QString &reason)
{
    if (!lines)
        return {QStringLiteral("refused: ") + reason};
    QStringList texts;
    for (const ferry::CsvLine &line : *lines)
        texts.append(QStringLiteral("%1: %2").arg(line.number).arg(line.fields.join(u'|')));
    return texts;
}

// A text whose refusal shows in its first 300 KiB, and 8 MiB more behind that:
// the reading ends within a block or two of where the text crosses a bound.
TEST(CsvFile, ReadsNoFurtherThanTheFirstBoundItsTextCrosses)
{
    if (!bytesReadByThisThread())
        GTEST_SKIP() << "the system does not count the bytes a thread reads (/proc/thread-self/io)";
    const QByteArray more = QByteArray("x,y\r\n").repeated((8 << 20) / 5);
    const struct {
        const char *name;
        QByteArray bytes;
        const char *reason;
    } cases[] = {
        {"line ends up to the bound of bytes", QByteArray(ferry::kCsvFileSizeLimit, '\n'), "holds more than 200000 lines"},
        {"more fields on a line than the bound", "a,b\r\n" + QByteArray(16, ',') + "\r\n" + more,
         "holds more than 16 fields on line 2"},
        {"a field past the bound", "a,b\r\nc," + QByteArray(8193, 'x') + "\r\n" + more,
         "holds a field of more than 8192 characters on line 2"},
        {"a quote never closed", "a,b\r\n\"" + more, "holds a field of more than 8192 characters on line 2"},
        {"text that does not follow its mark", "\xEF\xBB\xBF" "a,J\xfcrgen\r\n" + more,
         "begins with a UTF-8 byte-order mark but is not UTF-8 text"},
    };
    const QString path = scratchFile(QStringLiteral("bounded.csv"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        putBytes(path, c.bytes);
        const qint64 before = *bytesReadByThisThread();
        ferry::CsvFileError error;
        const std::optional<QList<ferry::CsvLine>> lines =
            ferry::readCsvFile(path, ferry::CsvQuotes::Enclose, 0, &error);
        const qint64 read = *bytesReadByThisThread() - before;
        EXPECT_EQ(shown(lines, error.reason), QStringList{QStringLiteral("refused: \"%1\" %2").arg(path, c.reason)});
        EXPECT_TRUE(error.refused);
        EXPECT_LT(read, qint64(1) << 20) << "of " << c.bytes.size() << " bytes";
    }
}

// A file at each bound of its text is read whole (the bound of bytes is the
// picked file's, PickedFile.*).
TEST(CsvFile, AFileAtEveryBoundIsRead)
{
    const struct {
        const char *name;
        QByteArray bytes;
        qsizetype lines;
    } cases[] = {
        {"the bound of lines", QByteArray("a,b\n").repeated(ferry::kCsvLineLimit), ferry::kCsvLineLimit},
        {"the bound of fields on a line", QByteArray(15, ',').append("\r\n"), 1},
        {"the bound of a field", QByteArray(8192, 'x').append(",\"").append(QByteArray(8191, 'y')).append("\"\"\""), 1},
    };
    const QString path = scratchFile(QStringLiteral("at-bound.csv"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        putBytes(path, c.bytes);
        ferry::CsvFileError error;
        const std::optional<QList<ferry::CsvLine>> lines = ferry::readCsvFile(path, ferry::CsvQuotes::Enclose, 0, &error);
        ASSERT_TRUE(lines) << error.reason.toStdString();
        EXPECT_EQ(lines->size(), c.lines);
    }
}

// Blocks end inside characters, line ends and quoted fields; text without a
// mark that proves not to be UTF-8 blocks later is read again from its start.
// Each file gives the lines of its text decoded and split whole.
TEST(CsvFile, TextReadInBlocksGivesTheLinesOfTheWholeText)
{
    const QString line = QStringLiteral("/data/J\u00fcrgen \u6731 \U0001F600.nsf,\"/pst/a\r\nb \"\"c\"\".pst\",srv\r\n");
    const QString text = line.repeated(20000);
    const auto encoded = [](QStringConverter::Encoding encoding, const QString &text) {
        QStringEncoder encoder(encoding);
        return QByteArray(encoder.encode(text));
    };
    const QByteArray latin1 = QStringLiteral("/data/a.nsf,/pst/a.pst,x\r\n").repeated(30000).toLatin1();
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8 without a mark", text.toUtf8()},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + text.toUtf8()},
        {"UTF-16LE with a mark", "\xFF\xFE" + encoded(QStringConverter::Utf16LE, text)},
        {"UTF-16BE with a mark", "\xFE\xFF" + encoded(QStringConverter::Utf16BE, text)},
        {"CR line ends", QString(text).replace(QStringLiteral("srv\r\n"), QStringLiteral("srv\r")).toUtf8()},
        {"one byte per character from a late byte on", latin1 + "/data/J\xfcrgen.nsf,\xe6\x9c,\r\n" + text.toUtf8()},
    };
    const QString path = scratchFile(QStringLiteral("blocks.csv"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.bytes.size(), 3 * 256 * 1024);
        putBytes(path, c.bytes);
        ferry::CsvFileError error;
        const QStringList read = shown(ferry::readCsvFile(path, ferry::CsvQuotes::Enclose, 0, &error), error.reason);
        QString reason;
        const std::optional<QString> whole = ferry::decodeUnlabelledText(c.bytes, &reason);
        ASSERT_TRUE(whole) << reason.toStdString();
        const QStringList expected = shown(ferry::splitCsvLines(*whole, {ferry::CsvQuotes::Enclose}, &reason), reason);
        ASSERT_GE(expected.size(), 20000);
        EXPECT_EQ(read, expected);
    }
}

// A stop set before the next block ends the reading there, with nothing read
// and no refusal.
TEST(CsvFile, AStopEndsTheReadingBeforeItsNextBlock)
{
    const QString path = scratchFile(QStringLiteral("stopped.csv"));
    putBytes(path, "a,b\r\n");
    const std::atomic<bool> stop{true};
    ferry::CsvFileError error;
    EXPECT_FALSE(ferry::readCsvFile(path, ferry::CsvQuotes::Enclose, 0, &error, &stop));
    EXPECT_FALSE(error.refused);
    EXPECT_EQ(error.reason, QStringLiteral("\"%1\" was not read to its end: the reading was stopped").arg(path));
}

} // namespace
