#include "notes/address_list.h"
#include "text_cases.h"

TEST(MakeAddressList, KeepsAddressesReducesCanonicalNamesDropsPlaceholders)
{
    expectEachCase(
        {
            {"", ""},
            {";", ";"},  // an empty entry stays as a bare ";"
            {"ann@corp.example;.;bo@corp.example;", "ann@corp.example;bo@corp.example;"},
            {"CN=Ann Lee/O=Corp;", "Ann Lee;"},
            {"Sales Team;", "Sales Team;"},
            {".;", ""},
            {"ann@corp.example", ""},  // text after the last ";" is no entry
            {"ann@corp.museum;", "ann@corp.museum;"},  // not plausible, kept unchanged
        },
        MakeAddressList);
    EXPECT_EQ(TerminateList(QString()), QString());
    EXPECT_EQ(TerminateList(QStringLiteral("a")), QStringLiteral("a;"));
}
