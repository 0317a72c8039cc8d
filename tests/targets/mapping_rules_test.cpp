// The mapping CSV, PST target names and the automatic matching of mailboxes.
#include "qt_printers.h"

#include "targets/mapping_rules.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(MappingCsv, FieldsAreTrimmedAndQuotedOnlyWhenNeeded)
{
    const QList<QStringList> rows = {{" /data/ann.nsf\r\n", "/pst/ann.pst", ""},
                                     {"/data/a,b.nsf", "/pst/say \"hi\".pst", "mail01"},
                                     {"/data/ann\n.nsf", "/pst/a\rb.pst", "/pst/x\r\n/y.pst"}};
    EXPECT_EQ(MappingCsvBytes(rows), "/data/ann.nsf,/pst/ann.pst,\r\n\"/data/a,b.nsf\",\"/pst/say \"\"hi\"\".pst\",mail01\r\n"
                                     "\"/data/ann\n.nsf\",\"/pst/a\rb.pst\",\"/pst/x\r\n/y.pst\"\r\n");
}

// One byte per character, unless that cannot carry the text or would read back
// as other text: then UTF-8 after a byte-order mark.
TEST(MappingCsv, OneBytePerCharacterUnlessItWouldNotReadBackTheSame)
{
    const struct {
        const char *name;
        QString field;
        QByteArray bytes;
    } cases[] = {
        {"ASCII", "/pst/ann.pst", "/pst/ann.pst\r\n"},
        {"Latin-1", "/pst/J\u00fcrgen.pst", "/pst/J\xfcrgen.pst\r\n"},
        {"beyond one byte", "/pst/\u6731.pst", "\xEF\xBB\xBF/pst/\xE6\x9C\xB1.pst\r\n"},
        {"Latin-1 bytes that are valid UTF-8", "/pst/\u00c3\u00a9.pst", "\xEF\xBB\xBF/pst/\xC3\x83\xC2\xA9.pst\r\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MappingCsvBytes({{c.field}}), c.bytes) << c.name;
}

TEST(PstTargets, NamesFromSourcesAndUniqueNumbering)
{
    EXPECT_EQ(SourceFileName("/data/mail/ann.nsf"), "ann.nsf");
    EXPECT_EQ(SourceFileName("mail\\ann.nsf"), "ann.nsf");
    EXPECT_EQ(SourceFileName("ann.nsf"), "ann.nsf");
    EXPECT_EQ(PstTargetPath("/pst", "/data/ANN.NSF"), "/pst/ANN.pst");
    EXPECT_EQ(PstTargetPath("/pst/", "mail\\bob.nsf"), "/pst/bob.pst");

    QTemporaryDir folder;
    const QString ann = folder.path() + "/ann.pst";
    EXPECT_EQ(UniquePstPath(ann, {}), ann);
    for (const QString &existing : {ann, folder.path() + "/ann(1).pst"}) {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(UniquePstPath(ann, {}), folder.path() + "/ann(2).pst");
    EXPECT_EQ(UniquePstPath(ann, {folder.path() + "/ann(2).pst"}), folder.path() + "/ann(3).pst");
    const QString bob = folder.path() + "/bob.pst";
    EXPECT_EQ(UniquePstPath(bob, {bob}), folder.path() + "/bob(1).pst");
}

TEST(AutoMatch, ExchangeByNameAndOffice365ByNameOrLocalPart)
{
    EXPECT_EQ(FindExchangeMailbox("ann", {"Bob", "ANN", "ann"}), 1);
    EXPECT_FALSE(FindExchangeMailbox("cy", {"Bob"}));

    const QStringList names = {"Ann Lee", "Bob", "Cy", "Dee", "Rooms"};
    const QStringList classes = {"user", "inetOrgPerson", "group", "User", "user"};
    const QStringList signIns = {"ann@t.example", "robert@t.example", "cy@t.example", "@t.example", "rooms"};
    struct Case {
        const char *source;
        std::optional<qsizetype> match;
    };
    const Case cases[] = {
        {"ann", 0},        // local part of the sign-in ID
        {"ANN LEE", 0},    // name
        {"bob", 1},        // name; the local part differs
        {"robert", 1},     // local part; the name differs
        {"cy", std::nullopt}, // a group is no target
        {"dee", 3},
        {"nobody", std::nullopt}, // an ID with nothing before "@" matches nothing else
        {"rooms", 4},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindOffice365Mailbox(c.source, names, classes, signIns), c.match) << c.source;
}

} // namespace
