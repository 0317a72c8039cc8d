// The name a part goes by as a file: an RFC 2231 name or an encoded word whose
// charset label names UTF-8 while its bytes are not is read as a name that
// names no charset, run by run, and says so; a correct label and an encoded
// word within a quoted name are read as they are labelled.
#include "platform/mime/gmime_objects.h"
#include "platform/mime/part_file.h"

#include <gtest/gtest.h>

namespace {

// Each case wraps its content headers into a one-part message, parses it with gmime::ParseEntity
// and reads the leaf through gmime::LeafPartFile, checking the decoded name, the reason line and
// the decoded body. gmime::NestedFileNameReasons on the same entity must give that reason line
// once, or an empty list. The second test parses a multipart message holding two attachments and
// an attached message, reads each through PartFileName and AttachedMessageFile, and checks the
// gathered reason lines. The two templates below are the expected reason lines; %1 is filled with
// the decoded name.
const QString kMislabelled = QStringLiteral("The file name \"%1\" is not in the charset it names: it is read as Windows-1252.");
// Used where valid UTF-8 sequences and stray 8-bit bytes share one name: in Gr%C3%BC%DFe the pair
// C3 BC gives ü and the lone DF gives ß, as the expected name Grüße shows.
const QString kMislabelledMixed = QStringLiteral(
    "The file name \"%1\" is not in the charset it names: its UTF-8 letters are read as UTF-8, its other bytes as "
    "Windows-1252.");

// The headers of an attachment whose Content-Disposition has `parameters`.
QByteArray Attachment(const char *parameters)
{
    // The parameters follow "attachment; " directly, with no CRLF after them, because
    // OnePartMessage supplies the line end.
    return QByteArray("Content-Type: application/octet-stream\r\nContent-Disposition: attachment; ") + parameters;
}

// The transfer-encoding header follows the given headers after a CRLF, then a blank line and the
// base64 of "bytes", so every case decodes to the same body whatever its name.
QByteArray OnePartMessage(const QByteArray &contentHeaders)
{
    return "From: ann@acme.example\r\nSubject: one part\r\nMIME-Version: 1.0\r\n" + contentHeaders
        + "\r\nContent-Transfer-Encoding: base64\r\n\r\n" + QByteArray("bytes").toBase64() + "\r\n";
}

} // namespace

TEST(PartFile, ANameWhoseCharsetLabelIsWrongIsReadAsANameThatNamesNone)
{
    // The last four cases use encoded words. In the split case, =C3 ends the first word and
    // =BC=C3=9F opens the second, and the result is Grüße with no reason line, so adjacent words
    // with the same label are joined before their bytes are checked.
    const struct {
        const char *what;
        QByteArray headers;
        QString name;
        QString reason; // its line, %1 the name; none where the name is read as labelled
    } cases[] = {
        {"RFC 2231, UTF-8 holding a Latin-1 byte", Attachment("filename*=UTF-8''Caf%E9.txt"), QStringLiteral("Café.txt"),
         kMislabelled},
        {"RFC 2231, UTF-8 letters and one 8-bit byte", Attachment("filename*=utf-8'de'Gr%C3%BC%DFe.txt"),
         QStringLiteral("Grüße.txt"), kMislabelledMixed},
        {"RFC 2231, US-ASCII holding typographic quotes", Attachment("filename*=\"us-ascii''%93q%94.txt\""),
         QStringLiteral("“q”.txt"), kMislabelled},
        {"RFC 2231 in segments",
         "Content-Type: application/octet-stream\r\nContent-Disposition: attachment;\r\n filename*0*=utf-8''Caf%E9;\r\n "
         "filename*1=\" menu.txt\"",
         QStringLiteral("Café menu.txt"), kMislabelled},
        {"RFC 2231 in the Content-Type", "Content-Type: application/pdf; name*=UTF-8''Caf%E9.pdf", QStringLiteral("Café.pdf"),
         kMislabelled},
        {"RFC 2231, UTF-8 that is UTF-8", Attachment("filename*=UTF-8''Gr%C3%BC%C3%9Fe.txt"), QStringLiteral("Grüße.txt"),
         QString()},
        {"RFC 2231, Latin-1 labelled so", Attachment("filename*=iso-8859-1''Caf%E9.txt"), QStringLiteral("Café.txt"),
         QString()},
        {"an encoded word in a quoted name, UTF-8 holding a Latin-1 byte", Attachment("filename=\"=?utf-8?Q?Caf=E9?=.txt\""),
         QStringLiteral("Café.txt"), kMislabelled},
        {"two encoded words read together, one name of both kinds",
         Attachment("filename=\"=?utf-8?B?R3LDvA==?= =?UTF-8?Q?=DFe_menu?=.txt\""), QStringLiteral("Grüße menu.txt"),
         kMislabelledMixed},
        {"a letter of UTF-8 split between two encoded words", Attachment("filename=\"=?utf-8?Q?Gr=C3?= =?utf-8?Q?=BC=C3=9Fe?=.txt\""),
         QStringLiteral("Grüße.txt"), QString()},
        {"an encoded word in a quoted name, Latin-1 labelled so", Attachment("filename=\"=?iso-8859-1?Q?Caf=E9?=.txt\""),
         QStringLiteral("Café.txt"), QString()},
        {"an encoded word in a token, UTF-8 labelled so", Attachment("filename==?utf-8?B?Q2Fmw6kudHh0?="),
         QStringLiteral("Café.txt"), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // An empty reason stays empty; otherwise %1 takes the expected name, so the check covers
        // both the template and the name it quotes.
        const QString reason = c.reason.isEmpty() ? QString() : c.reason.arg(c.name);
        const gmime::Object<GMimeObject> entity = gmime::ParseEntity(OnePartMessage(c.headers));
        // A failed ASSERT here returns from the whole test, so the later cases do not run.
        ASSERT_TRUE(entity);
        // A nullopt result means the entity yielded no file part at all.
        const std::optional<gmime::PartFile> file = gmime::LeafPartFile(entity.get());
        ASSERT_TRUE(file);
        EXPECT_EQ(file->name, c.name);
        EXPECT_EQ(file->nameReason, reason);
        // The body decodes from base64 to the same five bytes in every case.
        EXPECT_EQ(file->bytes, QByteArray("bytes"));
        // No header line tells of a wrong label: the message of one part gives
        // the name's own line.
        EXPECT_EQ(gmime::NestedFileNameReasons(entity.get()), reason.isEmpty() ? QStringList() : QStringList{reason});
    }
}

// Two attachments that decode to the same name from different encodings, plus an attached message,
// must each give a reason line, and a line repeated across parts must appear only once.
TEST(PartFile, NestedPartsAndAttachedMessagesWhoseLabelIsWrongGiveTheirLinesOnce)
{
    // Part 0 is plain text with no name. Parts 1 and 2 are named by RFC 2231 and by an encoded
    // word. Part 3 is message/rfc822, and its inner Subject mixes a mislabelled UTF-8 word with a
    // correctly labelled Latin-1 word; the underscore there is a Q-encoded space.
    const QByteArray message =
        "From: ann@acme.example\r\nSubject: nested\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
        "--b\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nSee the files.\r\n"
        "--b\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; filename*=UTF-8''Caf%E9.txt\r\n\r\n"
        "one\r\n"
        "--b\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; "
        "filename=\"=?utf-8?Q?Caf=E9?=.txt\"\r\n\r\nsame name\r\n"
        "--b\r\nContent-Type: message/rfc822\r\nContent-Disposition: attachment\r\n\r\n"
        "From: bo@acme.example\r\nSubject: =?utf-8?Q?Men=FC?= =?iso-8859-1?Q?_f=FCr?= 2\r\n\r\nInner body\r\n"
        "--b--\r\n";
    const gmime::Object<GMimeObject> entity = gmime::ParseEntity(message);
    ASSERT_TRUE(entity && GMIME_IS_MULTIPART(entity.get()));
    GMimeMultipart *parts = GMIME_MULTIPART(entity.get());
    // Indexes 0 to 3 follow the order of the parts in the message.
    ASSERT_EQ(g_mime_multipart_get_count(parts), 4);
    EXPECT_EQ(gmime::PartFileName(g_mime_multipart_get_part(parts, 1)), QStringLiteral("Café.txt"));
    EXPECT_EQ(gmime::PartFileName(g_mime_multipart_get_part(parts, 2)), QStringLiteral("Café.txt"));
    // The attached message has no filename parameter, so its name comes from the inner Subject
    // with ".eml" appended, as the expected value shows.
    const std::optional<gmime::PartFile> attached =
        gmime::AttachedMessageFile(GMIME_MESSAGE_PART(g_mime_multipart_get_part(parts, 3)));
    ASSERT_TRUE(attached);
    EXPECT_EQ(attached->name, QStringLiteral("Menü für 2.eml"));
    // The single-charset template is expected here, not the mixed one, even though one of the two
    // words carries a correct label.
    EXPECT_EQ(attached->nameReason, kMislabelled.arg(QStringLiteral("Menü für 2.eml")));
    // Parts 1 and 2 both reduce to the same Café.txt line, so the list holds two lines rather than
    // three, in the order the parts appear.
    EXPECT_EQ(gmime::NestedFileNameReasons(entity.get()),
              (QStringList{kMislabelled.arg(QStringLiteral("Café.txt")), kMislabelled.arg(QStringLiteral("Menü für 2.eml"))}));
}
