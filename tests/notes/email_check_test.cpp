#include "notes/email_check.h"
#include "text_cases.h"

TEST(IsPlausibleEmail, NeedsAnAtAfterTheFirstCharacterAndATailOfTwoToFive)
{
    struct Case {
        const char *text;
        bool plausible;
    };
    const std::vector<Case> cases = {
        {"", false},
        {"ann@corp.example", false}, // tail of 7
        {"ann@corp.org", true},
        {"ann@corp.info", true},
        {"a@b.abcde", true},
        {"a@b.museum", false},
        {"a@b.c", false},
        {"a@b.", false},
        {"Ann <a@b.tld>", true}, // the closing bracket counts
        {"@corp.org", false},
        {"ann.corp.org", false},
        {"u@v", true}, // no dot: the whole text is the tail
        {"u@vwxyz", false},
        {"a.b@co", true}, // the tail is what follows the last dot: "b@co"
        {"CN=Ann Lee/O=Corp", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsPlausibleEmail(QString::fromUtf8(c.text)), c.plausible);
    }
}
