#include "notes/display_names.h"
#include "text_cases.h"

TEST(ListDisplayNames, GivesTheDisplayNameOfEachEntry)
{
    expectEachCase(
        {
            {"", ""},
            {"CN=Ann Lee/OU=Sales/O=Corp;", "Ann Lee;"},
            {"Ann Lee <u@v>;", "Ann Lee ;"},
            {"u@v;", "u;"},
            {"<u@v>;", "u;"},
            {"<u>;", "<u>;"},
            {"@corp;", "@corp;"},
            {"Sales Team;", "Sales Team;"},
            {"CN=Ann Lee/O=Corp;Bo Li <bo@corp.org>;cy@corp.org;Sales Team;",
             "Ann Lee;Bo Li ;cy;Sales Team;"},
        },
        ListDisplayNames);
}

TEST(ListDisplayNames, IgnoresTextAfterTheLastSeparator)
{
    expectEachCase(
        {
            {"A;B", "A;"},
            {"no separator", ""},
        },
        ListDisplayNames);
}

// The engine pairs the k-th display name with the k-th address, so no entry may
// vanish from the list or stop it early.
TEST(ListDisplayNames, KeepsOneNamePerEntry)
{
    expectEachCase(
        {
            {"Ann Lee/Sales/Corp;", "Ann Lee;"},
            {"CN=Ann Lee/O=Corp;Bo Li/Corp;CN=Cy Wu/O=Corp;", "Ann Lee;Bo Li;Cy Wu;"},
            {"=x/Corp;", "=x;"},
            {"A;;B;", "A;;B;"},
            {";", ";"},
        },
        ListDisplayNames);
}
