#include "platform/notes/mime_body.h"

#include <gtest/gtest.h>

using notesrt::htmlToPlainText;

TEST(HtmlToPlainText, MarkupOutTextIn)
{
    struct Case {
        const char *html;
        const char *text;
    } cases[] = {
        {"<html><head><title>t</title><style>p{}</style></head><body><p>One &amp; two</p><p>caf&#233;</p></body></html>",
         "One & two\ncaf\xc3\xa9"},
        {"<SCRIPT type=x>var a = '<p>';</script  >after", "after"},       // closed in another case, blanks before ">"
        {"<header>kept</header>", "kept"},                                 // no hidden element of that name
        {"<head>no end</p>text", "no end\ntext"},                          // unclosed: only the tag goes
        {"<style>a</stylesheet>b</style>c", "c"},
        {"a<br>b<BR/>c< br >d</P>e</pre>f", "a\nb\nc\nd\nef"},             // "</pre>" is no "</p>"
        {"<tr><td>a</td><td>b</td></tr>", "a\tb"},
        {"<td>a</td x>b", "ab"},
        {"a  \t\r\n b", "a b"},
        {"  lead <b>bold</b>  trail  ", "lead bold trail"},
        {"&lt;b&gt; &quot;q&quot; &nbsp;x &#x41;&#66; &#0; &#xD800; &amp;lt; &unknown; & alone", "<b> \"q\"  x AB   &lt; &unknown; & alone"},
        {"a < b and c > d", "a  d"},                                      // "< b and c >" reads as a tag
        {"x < y", "x < y"},                                                // a "<" no ">" follows is text
        {"<<<<", "<<<<"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(htmlToPlainText(QString::fromUtf8(c.html)), QString::fromUtf8(c.text)) << c.html;
}

TEST(HtmlToPlainText, RepeatedUnclosedElementsKeepTheirText)
{
    // Each unclosed "<head>" is a tag of its own; its text stays. Read in one pass,
    // however many there are.
    const QString html = QStringLiteral("<head>x").repeated(50000) + QStringLiteral("<script>y");
    EXPECT_EQ(htmlToPlainText(html), QStringLiteral("x").repeated(50000) + QStringLiteral("y"));
}
