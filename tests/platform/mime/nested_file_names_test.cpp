#include "platform/mime/gmime_objects.h"
#include "platform/mime/part_file.h"

#include <QStringList>

#include <gtest/gtest.h>

// The lines of the names of nested parts: each line once, in the order of the
// parts, through multiparts within multiparts. (bench/item_records times a
// message of 80,000 parts, each with a name of its own.)
TEST(NestedFileNames, EachLineComesOnceInTheOrderOfItsParts)
{
    const QString line = QStringLiteral("The file name \"%1\" names no charset and is not UTF-8: it is read as Windows-1252.");
    const auto part = [](const QByteArray &name) {
        return "--b\r\nContent-Type: text/plain\r\nContent-Disposition: attachment; filename=\"" + name + "\"\r\n\r\nx\r\n";
    };
    const auto multipart = [](const QByteArray &boundary, const QByteArray &parts) {
        return "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n" + parts + "--" + boundary + "--\r\n";
    };
    // Each name twice, the second time after all the others.
    constexpr int kMany = 1000;
    QByteArray many;
    QStringList manyLines;
    for (int i = 0; i < 2 * kMany; ++i)
        many += part("caf\xe9" + QByteArray::number(i % kMany));
    for (int i = 0; i < kMany; ++i)
        manyLines << line.arg(QStringLiteral("café%1").arg(i));
    const struct {
        const char *name;
        QByteArray message;
        QStringList lines;
    } cases[] = {
        {"the same name twice, a UTF-8 name between",
         multipart("b", part("caf\xe9") + part("Gr\xc3\xbc\xc3\x9f" "e") + part("caf\xe9") + part("\x93q\x94")),
         {line.arg(QStringLiteral("café")), line.arg(QStringLiteral("“q”"))}},
        {"a multipart within",
         multipart("b", part("\x93q\x94") + "--b\r\n" + multipart("c", part("caf\xe9").replace("--b", "--c") + part("\x93q\x94").replace("--b", "--c"))
                            + part("\xe0")),
         {line.arg(QStringLiteral("“q”")), line.arg(QStringLiteral("café")), line.arg(QStringLiteral("à"))}},
        {"a thousand names, each twice", multipart("b", many), manyLines},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const gmime::Object<GMimeObject> entity = gmime::ParseEntity("MIME-Version: 1.0\r\n" + c.message);
        ASSERT_TRUE(entity);
        EXPECT_EQ(gmime::NestedFileNameReasons(entity.get()), c.lines);
    }
}
