#include "notes/address_list.h"
#include "text_cases.h"

TEST(MakeAddressList, KeepsAddressesReducesCanonicalNamesDropsNonRecipients)
{
    expectEachCase(
        {
            {"", ""},
            {";", ""},  // an empty entry is no recipient
            {"ann@corp.example;;bo@corp.example;", "ann@corp.example;bo@corp.example;"},
            {"ann@corp.example;.;bo@corp.example;", "ann@corp.example;bo@corp.example;"},
            {"CN=Ann Lee/O=Corp;", "Ann Lee;"},
            {"Sales Team;", "Sales Team;"},
            {".;", ""},
            {"ann@corp.example", ""},  // text after the last ";" is no entry
            {"ann@corp.museum;", "ann@corp.museum;"},  // not plausible, kept unchanged
        },
        [](const QString &list) { return MakeAddressList(list, QString()).addresses; });
    EXPECT_EQ(TerminateList(QString()), QString());
    EXPECT_EQ(TerminateList(QStringLiteral("a")), QStringLiteral("a;"));
}

// The engine pairs the k-th address with the k-th name: a name goes wherever its
// address goes, and a name list that cannot be paired gives no names at all. An
// entry of the internet list without an address ("." or empty) is a recipient
// with a Notes address only, named by the common name of the Notes name in its
// place, also when the other names cannot be paired. The Notes item and the
// internet list pair by place as far as both reach: a Notes name beyond the end
// of the internet list is a recipient with a Notes address only as well, and an
// entry without an address beyond the end of the Notes item is unplaced.
TEST(MakeAddressList, EachNameStaysWithItsAddress)
{
    struct Case {
        const char *list, *names, *notes, *addresses, *pairedNames;
        QList<qsizetype> unplaced = {};
    };
    const Case cases[] = {
        {"ann@corp.org;.;cy@corp.org;", "Ann Lee/Corp;Bo Li/Corp;Cy Wu/Corp;", "", "ann@corp.org;Bo Li/Corp;cy@corp.org;",
         "Ann Lee;Bo Li;Cy Wu;"},
        {"ann@corp.org;;cy@corp.org;", "Ann;Bo;Cy;", "", "ann@corp.org;Bo;cy@corp.org;", "Ann;Bo;Cy;"},
        {"CN=Ann Lee/O=Corp;bo@corp.org;", "CN=Ann Lee/O=Corp;Bo Li <bo@corp.org>;", "", "Ann Lee;bo@corp.org;",
         "Ann Lee;Bo Li ;"},
        {"ann@corp.org;bo@corp.org;", ";Bo;", "", "ann@corp.org;bo@corp.org;", ";Bo;"},  // an empty name keeps its place
        {"ann@corp.org;bo@corp.org;", "Team;", "", "ann@corp.org;bo@corp.org;", ""},   // one name for two addresses
        {"ann@corp.org;", "", "", "ann@corp.org;", ""},
        {".;", "Ann;", "", "Ann;", "Ann;"},
        // A Notes name that is an internet address gives that address.
        {".;", "Bo Li <bo@corp.org>;", "", "Bo Li <bo@corp.org>;", "Bo Li ;"},
        // The names are the internet item itself: the Notes item names the recipient.
        {"ann@corp.org;.;", "ann@corp.org;.;", "CN=Ann Lee/O=Corp;CN=Bo Li/OU=Sales/O=Corp;",
         "ann@corp.org;Bo Li/Sales/Corp;", "ann;Bo Li;"},
        {"ann@corp.org;.;", "Ann;", "CN=Ann Lee/O=Corp;CN=Bo Li/O=Corp;", "ann@corp.org;Bo Li/Corp;", ";Bo Li;"},
        {".;", "", "CN=Gus/O=Corp;", "Gus/Corp;", "Gus;"},
        // Nothing in either place names nobody.
        {".;", ".;", "", "", "", {0}},
        {"ann@corp.org;.;", "ann@corp.org;.;", "CN=Ann Lee/O=Corp;.;", "ann@corp.org;", "ann;"},
        // Three Notes names beside two internet entries: all three arrive.
        {".;bo@corp.org;", ".;bo@corp.org;", "CN=Ann Lee/O=Corp;CN=Bo Li/O=Corp;CN=Cy Wu/OU=Sales/O=Corp;",
         "Ann Lee/Corp;bo@corp.org;Cy Wu/Sales/Corp;", "Ann Lee;bo;Cy Wu;"},
        {"ann@corp.org;", "Team;Other;", "CN=Ann Lee/O=Corp;CN=Bo Li/O=Corp;", "ann@corp.org;Bo Li/Corp;", ";Bo Li;"},
        {"ann@corp.org;", "ann@corp.org;", "CN=Ann Lee/O=Corp;.;;", "ann@corp.org;", "ann;"},
        // No Notes name in its place: the entry goes with its name, unplaced.
        {"ann@corp.org;.;", "ann@corp.org;.;", "CN=Ann Lee/O=Corp;", "ann@corp.org;", "ann;", {1}},
        {".;bo@corp.org;;", ".;bo@corp.org;;", "CN=Ann Lee/O=Corp;", "Ann Lee/Corp;bo@corp.org;", "Ann Lee;bo;", {2}},
        // Without internet entries the Notes names are no recipients of this list.
        {"", "", "CN=Ann Lee/O=Corp;", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.list) + " / " + c.names + " / " + c.notes);
        const AddressList list =
            MakeAddressList(QString::fromUtf8(c.list), QString::fromUtf8(c.names), QString::fromUtf8(c.notes));
        EXPECT_EQ(list.addresses, QString::fromUtf8(c.addresses));
        EXPECT_EQ(list.names, QString::fromUtf8(c.pairedNames));
        EXPECT_EQ(list.unplaced, c.unplaced);
    }
}

TEST(NotesAddressOf, AnInternetAddressStaysANotesNameIsAbbreviated)
{
    expectEachCase(
        {
            {"CN=Bo Li/OU=Sales/O=Corp", "Bo Li/Sales/Corp"},
            {"Bo Li/Corp", "Bo Li/Corp"},
            {"Gus", "Gus"},
            {"bo@corp.org", "bo@corp.org"},
            {"Bo Li <bo@corp.org>", "Bo Li <bo@corp.org>"},
            {".", ""},
            {" ", ""},
            {"", ""},
        },
        NotesAddressOf);
}
