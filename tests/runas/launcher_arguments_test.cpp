/*
 * Checks how ParseLauncherArguments splits a command line into four bracketed tokens plus the
 * engine's remaining text. Each table case sets m_strCommandLine on a fresh app and parses it. It
 * then either compares the five fields or, for a refused line, checks that the reason holds the
 * expected fragment and never quotes the password value.
 */
#include "runas/create_process_function_app.h"

#include <gtest/gtest.h>

namespace {

struct Tokens {
    QString user, password, domain, reserved, engine;
};

struct Case {
    const char *name;
    QString commandLine;
    Tokens expected;     // when error is empty
    const char *error;   // part of the reason when the line is refused, else ""
};

// The "<GUID>" prefix matters: with only three tokens before it, the fourth token takes "<GUID>"
// and the remaining text is refused because it holds none.
const QString kTitle = QStringLiteral("<GUID>{4F1C2A9E-0B7D-4E55-9A1B-3C2D1E0F9A8B} Title");

std::vector<Case> cases()
{
    // A value of exactly kMaxTokenLength characters is accepted, while the same value plus one "x"
    // is refused as too long.
    const QString longest(CCreateProcessFunctionApp::kMaxTokenLength, u'x');
    // Inside a token, ">>" stands for one ">" and a single ">" closes it. For "<p>>w<d>>>", "p" is
    // followed by ">>" giving ">", then "w<d", then ">>" giving ">", and the last ">" closes the
    // token, so the value is "p>w<d>".
    return {
        {"four tokens, then a blank and the engine's title",
         QStringLiteral("<jdoe><secret><FERRY><res> ") + kTitle,
         {"jdoe", "secret", "FERRY", "res", QStringLiteral(" ") + kTitle}, ""},
        {"blanks between the tokens; the engine's leading blanks stay",
         QStringLiteral(" <jdoe>  <secret>\t<FERRY> <res>   ") + kTitle,
         {"jdoe", "secret", "FERRY", "res", QStringLiteral("   ") + kTitle}, ""},
        {"a doubled > is one > of the value; < stands for itself",
         QStringLiteral("<a<b><p>>w<d>>><do>>m><>>> ") + kTitle,
         {"a<b", "p>w<d>", "do>m", ">", QStringLiteral(" ") + kTitle}, ""},
        {"empty brackets give empty tokens",
         QStringLiteral("<jdoe><><><>") + kTitle, {"jdoe", "", "", "", kTitle}, ""},
        {"non-ASCII values and the longest value",
         QStringLiteral("<j\u00FCrgen><p\u00E4ss \u4E2D><") + longest + QStringLiteral("><> ") + kTitle,
         {QStringLiteral("j\u00FCrgen"), QStringLiteral("p\u00E4ss \u4E2D"), longest, "", QStringLiteral(" ") + kTitle}, ""},

        {"three tokens leave the engine without its title",
         QStringLiteral("<jdoe><secret><FERRY> ") + kTitle, {}, "holds no \"<GUID>\""},
        {"an undoubled > in the password leaves text before the domain",
         QStringLiteral("<jdoe><pa>ss><FERRY><res> ") + kTitle, {}, "Text stands before the domain token"},
        {"no brackets at all", QStringLiteral("jdoe secret FERRY ") + kTitle, {},
         "Text stands before the user name token"},
        {"a token without its closing bracket", QStringLiteral("<jdoe><secret"), {},
         "The password token has no closing \">\""},
        {"an empty command line", QString(), {}, "The user name token is missing"},
        {"too few tokens", QStringLiteral("<jdoe><secret>"), {}, "The domain token is missing"},
        {"an empty user name", QStringLiteral("<><secret><FERRY><> ") + kTitle, {}, "user name token of Ferryrun's command line is empty"},
        {"a value longer than the limit",
         QStringLiteral("<jdoe><") + longest + QStringLiteral("x><><> ") + kTitle, {},
         "password token of Ferryrun's command line is longer than 1999 characters"},
    };
}

} // namespace

TEST(LauncherArguments, TokensAndTheEngineCommandLine)
{
    // A new app for each case keeps fields from an earlier parse from carrying over.
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        CCreateProcessFunctionApp app;
        app.m_strCommandLine = c.commandLine;
        QString error;
        const bool ok = app.ParseLauncherArguments(&error);
        // An empty error text marks a line that must parse; any other text is a fragment the
        // reason must contain.
        if (*c.error) {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(error.contains(QLatin1String(c.error))) << error.toStdString();
            // The refused lines that carry a password use the value "secret", so this holds the
            // reason to naming the token, not quoting it.
            EXPECT_FALSE(error.contains(QLatin1String("secret"))) << "the reason never quotes a value";
            continue;
        }
        // ASSERT returns from the whole test body, so a failed parse ends all remaining cases
        // rather than comparing unset fields.
        ASSERT_TRUE(ok) << error.toStdString();
        EXPECT_EQ(app.m_strUserName, c.expected.user);
        EXPECT_EQ(app.m_strPassword, c.expected.password);
        EXPECT_EQ(app.m_strDomain, c.expected.domain);
        EXPECT_EQ(app.m_strReserved, c.expected.reserved);
        // The engine's text keeps every blank between the fourth token and the title, as the
        // expected values show.
        EXPECT_EQ(app.m_strEngineArguments, c.expected.engine);
    }
}
