/*
 * Tests writeUtf16File and readUtf16File. The writer stores a QString as its raw UTF-16 units, low
 * byte first, with no byte-order mark and no check on the units, and the reader reads such a file
 * back unit for unit. Writes truncate unless Append is given, and failures give false or nullopt
 * with an optional error text.
 */
#include "platform/text/utf16_file.h"

#include "scratch_file.h"

#include <gtest/gtest.h>

TEST(Utf16File, WritesRawLittleEndianUnitsWithoutByteOrderMark)
{
    const QString path = scratchFile(QStringLiteral("units.txt"));
    // A surrogate pair, an unpaired surrogate, a NUL, CR LF and a lone LF pass unchanged.
    const QString text = QStringLiteral("A\U0001F600") + QChar(0xDC00) + QChar(0) + QStringLiteral("\u00E9\r\nz\n");
    ASSERT_TRUE(ferry::writeUtf16File(path, text));
    // Ten units give twenty bytes, each unit low byte first, so 'A' is stored as 41 00.
    EXPECT_EQ(fileBytes(path), QByteArray::fromHex("41003dd800de00dc0000e9000d000a007a000a00"));

    const std::optional<QString> back = ferry::readUtf16File(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, text);
}

TEST(Utf16File, AppendsAndTruncates)
{
    const QString path = scratchFile(QStringLiteral("log.txt"));
    ASSERT_TRUE(ferry::writeUtf16File(path, u"A\r\n", ferry::WriteMode::Append));
    ASSERT_TRUE(ferry::writeUtf16File(path, u"B\r\n", ferry::WriteMode::Append));
    EXPECT_EQ(ferry::readUtf16File(path), QStringLiteral("A\r\nB\r\n"));
    // The default mode truncates, so only "C" and its zero high byte remain.
    ASSERT_TRUE(ferry::writeUtf16File(path, u"C"));
    EXPECT_EQ(fileBytes(path), QByteArray("C\0", 2));
}

TEST(Utf16File, ReadsEdgeFilesAsTheyStand)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        QString text;
    };
    // A leading FF FE is not taken as a mark; it reads back as U+FEFF. Five bytes read as two
    // units and the fifth is dropped without error, so a single byte gives empty text.
    const Case cases[] = {
        {"empty", QByteArray(), QString()},
        {"odd byte count drops the half unit", QByteArray::fromHex("4100420043"), QStringLiteral("AB")},
        {"one byte only", QByteArray::fromHex("41"), QString()},
        {"byte-order mark is text", QByteArray::fromHex("fffe4100"), QStringLiteral("\uFEFFA")},
    };
    for (const Case &c : cases) {
        const QString path = scratchFile(QStringLiteral("edge.txt"));
        putBytes(path, c.bytes);
        const std::optional<QString> text = ferry::readUtf16File(path);
        ASSERT_TRUE(text.has_value()) << c.name;
        EXPECT_EQ(*text, c.text) << c.name;
    }
}

TEST(Utf16File, ReportsFilesThatCannotBeUsed)
{
    QString error;
    const QString missing = scratchFile(QStringLiteral("missing.txt"));
    EXPECT_FALSE(ferry::readUtf16File(missing, &error).has_value());
    // The error text names the file that could not be read.
    EXPECT_TRUE(error.contains(missing)) << error.toStdString();

    error.clear();
    EXPECT_FALSE(ferry::writeUtf16File(scratchFile(QStringLiteral("no/such/folder.txt")), u"x",
                                       ferry::WriteMode::Truncate, &error));
    EXPECT_FALSE(error.isEmpty());

    const QString target = scratchFile(QStringLiteral("target.txt"));
    putBytes(target, "keep");
    const QString link = scratchFile(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(target, link));
    // A write through a symbolic link is refused, and the link's target keeps its bytes.
    EXPECT_FALSE(ferry::writeUtf16File(link, u"x"));
    EXPECT_EQ(fileBytes(target), "keep");
}
