/*
 * Table-driven tests, through expectEachCase, of CleanNotesAddress and of the name helpers built
 * on its result. The cleaning removes uppercase CN=, OU= and O= markers, "=SMTP:", ".;" pairs,
 * dots next to a space, and a lone dot. A doubled dot removes every dot in the text. The
 * common-name, abbreviated, address and longest-address helpers each start from the cleaned text.
 * Lowercase markers stay as they are.
 */
#include "notes/name_cleanup.h"
#include "text_cases.h"

TEST(CleanNotesAddress, RemovesNameMarkersAndPlaceholders)
{
    expectEachCase(
        {
            {"", ""},
            {".", ""},
            {".;.", ""},  // ".;" goes, the "." left over is the placeholder
            {" .", ""},
            {"CN=Ann Lee/OU=Sales/O=Corp", "Ann Lee/Sales/Corp"},
            {"Ann B. Lee", "Ann BLee"},
            {"a .b", "ab"},
            {"ann..lee", "annlee"},
            // A doubled dot anywhere takes every dot with it.
            {"ann.lee..x@corp.example", "annleex@corpexample"},
            {"Ann Lee/Corp.;Bo", "Ann Lee/CorpBo"}, // ".;" goes as a pair
            {"INFO=1", "INF1"},
            {"cn=Ann/ou=Sales/o=Corp", "cn=Ann/ou=Sales/o=Corp"},
            {"Sales/CN=Ann", "Sales/Ann"},
            // A removal that forms a new marker removes that one too.
            {"CCN=N=Ann", "Ann"},
            // "OU=" goes after "O=", so an "O=" that it uncovers stays.
            {"OOU==X", "O=X"},
            {"ann=SMTP:ann@corp.example", "annann@corp.example"},
        },
        CleanNotesAddress);
}

// The length is measured after cleaning. The raw second case has 33 characters, but its cleaned
// form "Ann Lee/Corp;Bo Li/Corp" has only 23, so its ";" stays tight. Only cleaned texts longer
// than 32 units get " ; ".
TEST(CleanNotesAddress, SpreadsSeparatorsOnlyInTextsLongerThan32Characters)
{
    expectEachCase(
        {
            {"CN=Ann Lee/O=Corp;CN=Bo Li/O=Corp;CN=Cy Wu/O=Corp", "Ann Lee/Corp ; Bo Li/Corp ; Cy Wu/Corp"},
            {"CN=Ann Lee/O=Corp;CN=Bo Li/O=Corp", "Ann Lee/Corp;Bo Li/Corp"},
            {"Ann Lee/Corp;Bo Li/Corp;Cy Wu/Co", "Ann Lee/Corp;Bo Li/Corp;Cy Wu/Co"},        // 32
            {"Ann Lee/Corp;Bo Li/Corp;Cy Wu/Cor", "Ann Lee/Corp ; Bo Li/Corp ; Cy Wu/Cor"}, // 33
            // Lengths count UTF-16 code units, not bytes: 32 here.
            {"Jürgen Müller/Corp;Zoë Ångström/", "Jürgen Müller/Corp;Zoë Ångström/"},
            // A character outside the basic plane counts twice: 33 here.
            {"Ann Lee/Corp;Bo Li/Corp;Cy Wu/C\U0001F600", "Ann Lee/Corp ; Bo Li/Corp ; Cy Wu/C\U0001F600"},
        },
        CleanNotesAddress);
}

// The common name is the cleaned text before its first slash. When that part is empty, as in
// "CN=/O=Corp" cleaned to "/Corp", the whole cleaned text is returned instead.
TEST(NotesNameToCommonName, KeepsWhatPrecedesTheFirstSlash)
{
    expectEachCase(
        {
            {"", ""},
            {".", ""},
            {"CN=Ann Lee/OU=Sales/O=Corp", "Ann Lee"},
            {"Ann Lee/Sales/Corp", "Ann Lee"},
            {"CN=Ann Lee/O=Corp;CN=Bo Li/O=Corp", "Ann Lee"},
            {"Ann Lee <ann@corp.example>", "Ann Lee <ann@corp.example>"},
            {"Sales Team", "Sales Team"},
            // No common-name part: the whole cleaned text is the best name there is.
            {"/Sales/Corp", "/Sales/Corp"},
            {"CN=/O=Corp", "/Corp"},
        },
        NotesNameToCommonName);
}

TEST(NotesNameToAbbreviated, IsTheCleanedText)
{
    expectEachCase(
        {
            {"", ""},
            {".", ""},
            {"CN=Ann Lee/OU=Sales/O=Corp", "Ann Lee/Sales/Corp"},
            {"Ann Lee/Sales/Corp", "Ann Lee/Sales/Corp"},
        },
        NotesNameToAbbreviated);
}

// The part from the last "<" to a final ">" is taken, so an earlier stray "<" is skipped. Texts
// without brackets come back cleaned.
TEST(NotesNameToAddress, TakesTheBracketedAddressOfNameAddressForm)
{
    expectEachCase(
        {
            {"", ""},
            {".", ""},
            {"Ann Lee <ann@corp.example>", "<ann@corp.example>"},
            {"<ann@corp.example>", "<ann@corp.example>"},
            {"Ann < Lee <ann@corp.example>", "<ann@corp.example>"},
            {"ann@corp.example", "ann@corp.example"},
            {"CN=Ann Lee/O=Corp", "Ann Lee/Corp"},
        },
        NotesNameToAddress);
}

// Returned whole when text follows the ">", when there are several addresses, when a ">" comes
// before the "<", or when the bracket is never closed.
TEST(NotesNameToAddress, ReturnsOtherBracketedTextsWholeSoNoRecipientIsLost)
{
    expectEachCase(
        {
            {"Ann <a@x.org> (work)", "Ann <a@x.org> (work)"},
            {"Ann <a@x.org>;Bo <b@x.org>", "Ann <a@x.org>;Bo <b@x.org>"},
            {"x>y <a@x.org>", "x>y <a@x.org>"},
            {"a> b", "a> b"},
            {"Ann <a@x.org", "Ann <a@x.org"},
        },
        NotesNameToAddress);
}

// Lengths of the cleaned texts are compared, and the cleaned text of the winner is returned.
// Dots-only inputs clean to empty, so the result is empty.
TEST(PickLongestAddress, ComparesCleanedTextsAndPrefersTheEarlierOnATie)
{
    struct Case {
        const char *first, *second, *third, *expected;
    };
    const std::vector<Case> cases = {
        {"", "", "", ""},
        {"ab", "cd", "e", "ab"},
        {"a", "bc", "de", "bc"},
        {"a", "b", "cde", "cde"},
        {"ab", "c", "de", "ab"},
        // Raw "CN=Ann/O=C" is the longest, cleaned "Ann/C" is not.
        {"CN=Ann/O=C", "Ann/Co", "x", "Ann/Co"},
        {"CN=Ann", ".", "", "Ann"},
        {".", "..", ". .", ""},
    };
    for (const Case &c : cases) {
        // Labels each failure with its three inputs, since one test body runs every case.
        SCOPED_TRACE(std::string(c.first) + " | " + c.second + " | " + c.third);
        EXPECT_EQ(PickLongestAddress(QString::fromUtf8(c.first), QString::fromUtf8(c.second),
                                     QString::fromUtf8(c.third)),
                  QString::fromUtf8(c.expected));
    }
}
