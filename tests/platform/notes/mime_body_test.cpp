/*
 * Builds MIME messages from header and body pieces and checks which parts mimeToRichText turns
 * into body text, read back through toPlainText. part puts a blank line between a part's headers
 * and its body. multipart puts a boundary line before each part and closes with the final
 * boundary. Each case gets the same From, Subject and MIME-Version headers in front.
 */
#include "platform/notes/mime_body.h"
#include "platform/richtext/plain_text.h"

#include <gtest/gtest.h>

namespace {

QByteArray part(const QByteArray &headers, const QByteArray &body)
{
    return headers + "\r\n\r\n" + body + "\r\n";
}

// The boundary is quoted in the Content-Type; nested multiparts pass their own boundaries ("a",
// "r") so an inner one cannot close an outer one.
QByteArray multipart(const QByteArray &subtype, const QList<QByteArray> &parts, const QByteArray &boundary = "b")
{
    QByteArray text = "Content-Type: multipart/" + subtype + "; boundary=\"" + boundary + "\"\r\n\r\n";
    for (const QByteArray &one : parts)
        text += "--" + boundary + "\r\n" + one;
    return text + "--" + boundary + "--\r\n";
}

const QByteArray kPlain = part("Content-Type: text/plain; charset=utf-8", "Gr\xc3\xbc\xc3\x9f" "e");
// An unknown charset with 8bit bytes; the expected text shows the e9 byte read as é.
const QByteArray kCustom =
    part("Content-Type: text/plain; charset=x-custom\r\nContent-Transfer-Encoding: 8bit", "caf\xe9 second");
const QByteArray kHtml = part("Content-Type: text/html; charset=utf-8", "<p>One &amp; two</p>");
const QByteArray kImage = part("Content-Type: image/png\r\nContent-Transfer-Encoding: base64", "iVBORw0KGgo=");
const QByteArray kAttached =
    part("Content-Type: text/plain; name=\"a.txt\"\r\nContent-Disposition: attachment; filename=\"a.txt\"", "file");
const QByteArray kMessage = part("Content-Type: message/rfc822",
                                 "From: x@example.org\r\nSubject: inner\r\nContent-Type: text/plain\r\n\r\ninner text");

} // namespace

// The body of a MIME note read as rich text holds the words of every inline text
// part, in their order, and those of one alternative of the same text.
TEST(MimeToRichText, EveryInlineTextPartArrivesOneAlternativeOfEach)
{
    const struct {
        const char *name;
        QByteArray body;
        const char *text;
    } cases[] = {
        {"one text part", kPlain, "Grüße\r\n"},
        {"a second inline text part after an image", multipart("mixed", {kPlain, kImage, kCustom}),
         "Grüße\r\ncafé second\r\n"},
        {"an HTML part and a text part", multipart("mixed", {kHtml, kPlain}), "One & two\r\nGrüße\r\n"},
        {"an attachment and an attached message are no body",
         multipart("mixed", {kPlain, kAttached, kMessage}), "Grüße\r\n"},
        {"plain and HTML alternatives", multipart("alternative", {kHtml, kPlain}), "Grüße\r\n"},
        {"HTML alone among the alternatives", multipart("alternative", {kImage, kHtml}), "One & two\r\n"},
        {"alternatives inside the mixed parts",
         multipart("mixed", {multipart("alternative", {kPlain, multipart("related", {kHtml, kImage}, "r")}, "a"),
                             kCustom}),
         "Grüße\r\ncafé second\r\n"},
        {"no text part", multipart("mixed", {kImage}), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<richtext::Document> document =
            notesrt::mimeToRichText("From: ann@example.org\r\nSubject: s\r\nMIME-Version: 1.0\r\n" + c.body);
        ASSERT_TRUE(document);
        EXPECT_EQ(richtext::toPlainText(*document), QString::fromUtf8(c.text));
    }
    // Input that is no message gives no document at all.
    EXPECT_FALSE(notesrt::mimeToRichText("this is no message at all"));
}
