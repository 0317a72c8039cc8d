// The mapping CSV, PST target names and the automatic matching of mailboxes.
#include "qt_printers.h"

#include "targets/mapping_rules.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(MappingCsv, FieldsAreTrimmedAndQuotedOnlyWhenNeeded)
{
    const QList<QStringList> rows = {{" /data/ann.nsf ", "/pst/ann.pst", ""},
                                     {"/data/a,b.nsf", "/pst/say \"hi\".pst", "mail01"}};
    const auto bytes = MappingCsvBytes(rows, nullptr);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, "/data/ann.nsf,/pst/ann.pst,\r\n\"/data/a,b.nsf\",\"/pst/say \"\"hi\"\".pst\",mail01\r\n");

    QString bad;
    EXPECT_FALSE(MappingCsvBytes({{"/data/\u6731.nsf"}}, &bad));
    EXPECT_EQ(bad, QString::fromUtf8("/data/\u6731.nsf"));
    // A line end inside a field would split its row on import; at either end it is trimmed.
    for (const char *field : {"/data/ann\n.nsf", "/pst/a\rb.pst", "/pst/x\r\n/y.pst"}) {
        EXPECT_FALSE(MappingCsvBytes({{"/data/ok.nsf", QString::fromLatin1(field), ""}}, &bad)) << field;
        EXPECT_EQ(bad, QString::fromLatin1(field));
    }
    EXPECT_EQ(*MappingCsvBytes({{"/data/ann.nsf\r\n", "/pst/ann.pst", ""}}, nullptr), "/data/ann.nsf,/pst/ann.pst,\r\n");
}

TEST(MappingCsv, LinesSplitAtCommasOutsideQuotes)
{
    struct Case {
        QString line;
        QStringList fields;
    };
    const Case cases[] = {
        {"", {}},
        {"a,b", {"a", "b"}},
        {"a,b,", {"a", "b", ""}},
        {" a , b", {" a ", " b"}},
        {"\"a,b\",c", {"a,b", "c"}},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {"a\"b,c", {"a\"b", "c"}},
        {"\"open", {"open"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MappingCsvFields(c.line), c.fields) << c.line.toStdString();

    const QList<QStringList> rows = {{"/data/a,b.nsf", "/pst/a\"b.pst", "", "x", "", "srv"}};
    const QString line = QString::fromLatin1(*MappingCsvBytes(rows, nullptr)).chopped(2);
    EXPECT_EQ(MappingCsvFields(line), rows[0]);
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
