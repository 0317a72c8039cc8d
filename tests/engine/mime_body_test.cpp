// HTML bodies and inline images that reach the engine as MIME text, and the
// image page of command 1127.
#include "engine/inline_images.h"
#include "engine/mime_body.h"

#include "engine_driver.h"
#include "import_test_support.h"
#include "platform/outlook/dispids.h"
#include "platform/text/utf16_file.h"

#include <QDir>
#include <QFile>
#include <QMap>

using namespace enginetest;
using outlook::DispatchRef;

namespace {

// The bytes every image part carries; the MIME texts embed them base64-encoded, and each decoded
// image file below is compared with them byte for byte.
const QByteArray kPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");

// A MIME text with an HTML part split by soft line breaks and two image parts.
QByteArray mimeText(const QByteArray &charsetLine, const QByteArray &secondId)
{
    // The HTML part is quoted-printable with a soft line break inside "München" and "=3D" for "=",
    // so a correct decode joins the word and yields src="cid:logo@x"; charsetLine becomes the
    // part's Content-Type header, and secondId is the Content-ID of the second image, which tests
    // set to names that must be refused.
    return "Content-Type: multipart/related; boundary=\"r\"\r\n\r\n--r\r\n" + charsetLine
        + "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
          "<html><body><p>Gr=C3=BC=C3=9Fe aus M=C3=BCn=\r\nchen</p><img src=3D\"cid:logo@x\"></body></html>\r\n"
          "--r\r\nContent-Type: image/png; name=\"logo.png\"\r\nContent-ID: <logo@x>\r\nContent-Transfer-Encoding: base64\r\n\r\n"
        + kPng.toBase64() + "\r\n\r\n--r\r\nContent-Type: image/png; name=\"evil.png\"\r\nContent-ID: <" + secondId
        + ">\r\nContent-Transfer-Encoding: base64\r\n\r\n" + kPng.toBase64() + "\r\n\r\n--r--\r\n";
}

// Cases inside one test call SetUp() again, so each case starts from its own state of the work
// folder, handler and log that ImportTest provides.
class MimeBodies : public ImportTest
{
};

} // namespace

TEST_F(MimeBodies, TheHtmlPartIsDecodedInItsCharsetOrNotKeptAtAll)
{
    // kept says both whether WrapHtmlBodyAsMime returns true and whether ch111.html must exist
    // afterwards.
    struct Case {
        const char *name;
        QByteArray text;
        bool kept;
    };
    // Only an HTML part with a declared charset is kept; without a charset, or when a base64
    // transfer-encoding header line follows the HTML with no boundary, no body file is written.
    const Case cases[] = {
        {"utf-8", mimeText("Content-Type: text/html; charset=\"utf-8\"\r\n", "x@x"), true},
        {"no charset", mimeText("Content-Type: text/html\r\n", "x@x"), false},
        {"cut by a base64 part", "Content-Type: text/html; charset=utf-8\r\n\r\n<html><body>Hello\r\n"
                                 "Content-Transfer-Encoding: base64\r\n",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        writeFile(QStringLiteral("ssaa.txt"), c.text);
        // WrapHtmlBodyAsMime reads ssaa.txt from the work folder and writes the decoded HTML part
        // as ch111.html.
        EXPECT_EQ(WrapHtmlBodyAsMime(work(), &handler.m_objLogManager), c.kept);
        EXPECT_EQ(QFile::exists(workFile(QStringLiteral("ch111.html"))), c.kept);
        if (c.kept) {
            // The soft break is gone, "=3D" is "=", and the UTF-8 bytes C3 BC and C3 9F are read
            // as "ü" and "ß".
            EXPECT_EQ(QString::fromUtf8(fileBytes(workFile(QStringLiteral("ch111.html")))),
                      QStringLiteral("<html><body><p>Grüße aus München</p><img src=\"cid:logo@x\"></body></html>"));
        }
        // ssaa.txt stays in both outcomes, and no other file is left behind.
        EXPECT_EQ(QDir(work()).entryList(QDir::Files), c.kept ? QStringList({"ch111.html", "ssaa.txt"}) : QStringList({"ssaa.txt"}));
    }
}

TEST_F(MimeBodies, AFileThatIsNoMimeLeavesNeitherItselfNorItsTemporaryCopy)
{
    writeFile(QStringLiteral("ch111.html"), "<p>no MIME parts here</p>");
    // A file with no MIME parts makes SaveFirstMimePartBody return false, and the listing below
    // shows that ch111.html is removed too; a missing file makes ConvertMimeToBinary return false.
    EXPECT_FALSE(SaveFirstMimePartBody(work(), QStringLiteral("ch111.html"), &handler.m_objLogManager));
    EXPECT_FALSE(ConvertMimeToBinary(work(), QStringLiteral("missing"), &handler.m_objLogManager));
    EXPECT_EQ(QDir(work()).entryList(QDir::Files), QStringList());
    // An image entity is decoded into its bytes.
    writeFile(QStringLiteral("logo"), "Content-ID: <logo>\r\nContent-Transfer-Encoding: base64\r\n\r\n" + kPng.toBase64());
    // ConvertMimeToBinary rewrites the entity in place: the file keeps its name and now holds only
    // the decoded bytes.
    EXPECT_TRUE(ConvertMimeToBinary(work(), QStringLiteral("logo"), &handler.m_objLogManager));
    EXPECT_EQ(fileBytes(workFile(QStringLiteral("logo"))), kPng);
    EXPECT_EQ(QDir(work()).entryList(QDir::Files), QStringList{QStringLiteral("logo")});
}

TEST_F(MimeBodies, InlineImagesAreFilesNamedByTheirContentIdsInsideTheWorkFolderOnly)
{
    writeFile(QStringLiteral("ssaa.txt"), mimeText("Content-Type: text/html; charset=utf-8\r\n", "../evil@x"));
    // Each accepted image is written under its Content-ID and listed in ImageAttchment.txt as a
    // UTF-16 line ending in CRLF; the id "../evil@x" would point outside the work folder, so only
    // logo@x is written and listed, and the refusal is logged.
    ExtractImageFromFile(workFile(QStringLiteral("ssaa.txt")), work(), &handler.m_objLogManager, {});
    EXPECT_EQ(fileBytes(workFile(QStringLiteral("logo@x"))), kPng);
    EXPECT_EQ(ferry::readUtf16File(workFile(QStringLiteral("ImageAttchment.txt"))), QStringLiteral("logo@x\r\n"));
    EXPECT_FALSE(QFile::exists(work() + QStringLiteral("../evil@x")));
    EXPECT_TRUE(sessionLog().contains(QStringLiteral("Refused : the inline image \"../evil@x\"")));

    // An image type no image test accepts ends the extraction.
    SetUp();
    QByteArray text = mimeText("Content-Type: text/html; charset=utf-8\r\n", "two@x");
    // Turning the first part's type into image/jpe stops the whole extraction, so not even the
    // list file is written.
    text.replace("image/png; name=\"logo.png\"", "image/jpe; name=\"logo.png\"");
    writeFile(QStringLiteral("ssaa.txt"), text);
    ExtractImageFromFile(workFile(QStringLiteral("ssaa.txt")), work(), &handler.m_objLogManager, {});
    EXPECT_FALSE(QFile::exists(workFile(QStringLiteral("ImageAttchment.txt"))));
}

TEST_F(MimeBodies, AContentIdThatNamesAFileOfTheItemNeverReplacesIt)
{
    // Names of files the item itself keeps in the work folder, including a case variant; an image
    // carrying one of them as its Content-ID is refused, the existing file keeps its bytes, and
    // logo@x is still extracted.
    for (const char *reserved : {"11comtextjj.txt", "Attchment.txt", "ATTCHMENT.TXT", "TextFile1.txt", "TextFile4.txt",
                                 "ch111.rtf", "Imagech111.html", "2ImageAttchment.txt"}) {
        SCOPED_TRACE(reserved);
        SetUp();
        // Losses are cleared per case, so the single loss expected below belongs to this case.
        handler.m_objLogManager.ClearItemLosses();
        const QString name = QString::fromLatin1(reserved);
        writeFile(name, "the item's own file");
        writeFile(QStringLiteral("ssaa.txt"), mimeText("Content-Type: text/html; charset=utf-8\r\n", reserved));
        ExtractImageFromFile(workFile(QStringLiteral("ssaa.txt")), work(), &handler.m_objLogManager, {});
        EXPECT_EQ(fileBytes(workFile(name)), QByteArray("the item's own file"));
        EXPECT_EQ(fileBytes(workFile(QStringLiteral("logo@x"))), kPng);
        EXPECT_EQ(ferry::readUtf16File(workFile(QStringLiteral("ImageAttchment.txt"))), QStringLiteral("logo@x\r\n"));
        EXPECT_TRUE(sessionLog().contains(QStringLiteral("Refused : the inline image \"%1\" has the name of a work-folder file").arg(name)));
        // The image is lost to the item, and the wizard is told.
        EXPECT_EQ(handler.m_objLogManager.ItemLosses().size(), 1);
    }
}

// The attachment list names the item's detached attachments: an inline image
// of that name (in any case) would be written over one and attach its bytes
// under the attachment's name.
TEST_F(MimeBodies, AContentIdThatNamesADetachedAttachmentNeverReplacesIt)
{
    // The detached attachment's name in its own case and in upper case; both must be refused.
    for (const char *id : {"report.pdf", "REPORT.PDF"}) {
        SCOPED_TRACE(id);
        SetUp();
        handler.m_objLogManager.ClearItemLosses();
        writeFile(QStringLiteral("ssaa.txt"), mimeText("Content-Type: text/html; charset=utf-8\r\n", id));
        writeFile(QStringLiteral("ch111.html"), QByteArray());
        writeFile(QStringLiteral("report.pdf"), "the report");
        // Each line gives the stored file name, a tab, then the display name, so report.pdf is
        // attached as "Report.pdf".
        writeUtf16(QStringLiteral("Attchment.txt"), QStringLiteral("report.pdf\tReport.pdf\r\n"));
        writeRecord(fixedLines(QStringLiteral("EMAIL")) << QString());
        QString error;
        ASSERT_TRUE(handler.ImportItem(folder, work(), QString(), workFile(QStringLiteral("Attchment.txt")), error));

        const DispatchRef attachments = savedItem().getProperty(outlook::dispid::item::Attachments).toDispatch();
        QMap<QString, QByteArray> attached;
        for (int i = 1; i <= attachments.getProperty(outlook::dispid::attachments::Count).toInt32(); ++i) {
            const DispatchRef a = attachments.getProperty(outlook::dispid::attachments::Item, {i}).toDispatch();
            // All attachments are saved to one temporary path in turn, and each is read back
            // before the next save writes over it.
            const QString path = QDir::tempPath() + QStringLiteral("/attachment.bin");
            a.invokeMethod(outlook::dispid::attachment::SaveAsFile, {path});
            attached.insert(a.getProperty(outlook::dispid::attachment::DisplayName).toString(), fileBytes(path));
        }
        // The report keeps its own bytes under its display name, the first image is attached as
        // logo@x, and the refused image is not attached at all.
        EXPECT_EQ(attached, (QMap<QString, QByteArray>{{"Report.pdf", "the report"}, {"logo@x", kPng}}));
        const QString refusal = QStringLiteral("Refused : the inline image \"%1\" has the name of an attachment of the item")
                                    .arg(QLatin1String(id));
        // The wizard's item losses hold exactly the refusal text, which is also written to the
        // session log.
        EXPECT_EQ(handler.m_objLogManager.ItemLosses(), QStringList{refusal});
        EXPECT_TRUE(sessionLog().contains(refusal));
    }
}

TEST_F(MimeBodies, AnHtmlBodyOfTheMimeTextArrivesWithItsImages)
{
    writeFile(QStringLiteral("ssaa.txt"), mimeText("Content-Type: text/html; charset=utf-8\r\n", "two@x"));
    writeFile(QStringLiteral("ch111.html"), QByteArray());
    writeRecord(fixedLines(QStringLiteral("EMAIL")) << QString());
    QString error;
    // With ch111.html empty, the HTML body the item gets comes from the HTML part in ssaa.txt.
    ASSERT_TRUE(handler.ImportItem(folder, work(), QString(), workFile(QStringLiteral("Attchment.txt")), error));
    const DispatchRef saved = savedItem();
    EXPECT_TRUE(saved.getProperty(outlook::dispid::item::HTMLBody).toString().contains(QStringLiteral("Grüße aus München")));
    const DispatchRef attachments = saved.getProperty(outlook::dispid::item::Attachments).toDispatch();
    // Both image parts are attached, the first being the one whose Content-ID is logo@x.
    ASSERT_EQ(attachments.getProperty(outlook::dispid::attachments::Count).toInt32(), 2);
    EXPECT_EQ(attachments.getProperty(outlook::dispid::attachments::Item, {1})
                  .toDispatch()
                  .getProperty(outlook::dispid::attachment::FileName)
                  .toString(),
              QStringLiteral("logo@x"));
}

TEST_F(MimeBodies, TheImagePageShowsTheFirstListedImage)
{
    // With no 2ImageAttchment.txt there is no image to show, so no page is built.
    EXPECT_FALSE(handler.BuildImagePage(QString()));
    writeUtf16(QStringLiteral("2ImageAttchment.txt"), QStringLiteral("VZT1A.jpeg\r\nVZT2B.jpeg\r\n"));
    // Only the first listed image goes into Imagech111.html, with fixed height, width and border
    // attributes; the second listed name is ignored.
    EXPECT_TRUE(handler.BuildImagePage(QString()));
    EXPECT_EQ(fileBytes(workFile(QStringLiteral("Imagech111.html"))),
              QByteArray("<html><head></head><body><img src=\"VZT1A.jpeg\" height=\"946\" width=\"1353\" border= \"0\">"
                         "</body></html>"));
}
