/*
 * Tests how one Notes document is turned into HTML, starting with the small name, hex and offset
 * helpers of the conversion log and then ConvertDocumentToHtml on documents that the fixture
 * builds. A conversion writes several files into a work folder: output.log, which traces each
 * step, the page alone as 2Imagech111.html, each image as a VZT file, and the image file names
 * added to a UTF-16 list. Each test opens a database, converts a note and reads those files back.
 * Faults injected by call name check that each listed failing step returns 1, logs its own line
 * and leaves behind no images, no list and no page content.
 */
#include "notes/html_conversion_log.h"
#include "file_bytes.h"
#include "notes_fixture.h"
#include "platform/notes/notes_c_api.h"
#include "platform/richtext/html.h"
#include "platform/text/utf16_file.h"
#include "test_site.h"

#include <QFile>

namespace {

// The log ends its lines with CRLF, so expected text is written with plain \n and converted here.
// Any \r\n already in the input would become \r\r\n, so callers pass text without one.
QByteArray CrLf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

// A png in the first paragraph, a gif opening the second.
richtext::Document BodyWithTwoImages(const QByteArray &pngBytes, const QByteArray &gifBytes)
{
    richtext::Document document;
    richtext::Paragraph first;
    first.runs = {richtext::TextRun{QStringLiteral("Before "), {}},
                  richtext::ImageRun{QStringLiteral("png"), pngBytes, 10, 10}};
    richtext::Paragraph second;
    second.runs = {richtext::ImageRun{QStringLiteral("gif"), gifBytes, 5, 5},
                   richtext::TextRun{QStringLiteral(" after"), {}}};
    document.blocks = {first, second};
    return document;
}

// The log lines of one image reference as the converter hands it out.
QByteArray ReferenceLog(int index, const QString &text, const QString &offset, const QString &format)
{
    // Builds the header of one reference from its index and link text. The fixed Type, CmdId and
    // NTargets values match what the converter logs for every image reference in these tests.
    QByteArray log = QStringLiteral("<Reference N=\"%1\"\n\tType:     2\n\tCmdId:    1\n\tText:     %2\n\tNTargets: 4\n")
                         .arg(index)
                         .arg(text)
                         .toLatin1();
    // One row per target: addressable type, reference type and value. A null value marks the field
    // offset, which differs per image (1.1, then 1.2) and so comes from the argument.
    const char *const components[][3] = {{"UAT_Database", "URT_RepId", "-repid-"},
                                         {"UAT_Document", "URT_Unid", "-uViewID-"},
                                         {"UAT_Field", "URT_Name", "Body"},
                                         {"UAT_FieldOffset", "URT_Name", nullptr}};
    for (int j = 0; j < 4; ++j) {
        log += "\t\t<Component N=\"" + QByteArray::number(j) + "\"\n";
        log += QByteArray("\t\t\tAddressableType: ") + components[j][0] + "\n";
        log += QByteArray("\t\t\tReferenceType:   ") + components[j][1] + "\n";
        log += "\t\t\t\t<RefValue>:\n";
        log += "\t\t\t\t" + (components[j][2] ? QByteArray(components[j][2]) : offset.toLatin1()) + "\n";
        // Each component closes with a blank line and the separator rule, in the same order the
        // log prints them.
        log += "\t\t\t\t</RefValue>\n\n\t\t</Component>\n================================\n";
    }
    log += "</Reference>\n";
    // After the reference comes its single URL argument, which holds the image format, for example
    // png or gif.
    log += "<URLArg N=0\n\t\tCmdArgID: 1\n\t\tCmdArgValueType:   0\n\t\t\t<ArgValue>:\n\t\t\t" + format.toLatin1()
           + "\n\t\t\t</ArgValue>\n</URLArg>\n";
    // The conversion comes last so that every line end in the block becomes CRLF, including those
    // built from the component strings.
    return CrLf(log);
}

} // namespace

TEST(HtmlConversionLog, NameTablesAndHexDigits)
{
    // An index inside the table gives its name, and anything outside it gives UnKnown. Here 25 is
    // the last addressable type and 6 the last reference type, so 26, 7 and -1 all fall outside.
    EXPECT_EQ(AddressableTypeName(0), QStringLiteral("UAT_None"));
    EXPECT_EQ(AddressableTypeName(11), QStringLiteral("UAT_FieldOffset"));
    EXPECT_EQ(AddressableTypeName(25), QStringLiteral("UAT_NumberOfTypes"));
    EXPECT_EQ(AddressableTypeName(26), QStringLiteral("UnKnown"));
    EXPECT_EQ(AddressableTypeName(-1), QStringLiteral("UnKnown"));
    EXPECT_EQ(ReferenceTypeName(6), QStringLiteral("URT_NumberOfTypes"));
    EXPECT_EQ(ReferenceTypeName(7), QStringLiteral("UnKnown"));
    const struct {
        char c;
        int value;
    } digits[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'F', 15}, {'g', 0}, {'.', 0}};
    for (const auto &d : digits)
        EXPECT_EQ(HexDigitValue(QLatin1Char(d.c)), d.value) << d.c;
}

// The offset's two parts end up in a file name: only digits pass.
TEST(HtmlConversionLog, ImageOffsetsAndExtensions)
{
    // The item part is decimal and the offset part is hexadecimal, so "1.2F3" gives item 1 and
    // offset 0x2F3 (755). The item part is refused at ten digits even though 1234567890 fits in 32
    // bits. A nine-digit offset is refused too. Signs, blanks, a 0x prefix, a second dot, path
    // parts and non-ASCII input all fail.
    const struct {
        const char *value;
        bool valid;
        quint32 item;
        quint32 offset;
    } offsets[] = {
        {"1.2F3", true, 1, 0x2F3},     {"12.f3", true, 12, 0xF3},     {"123456789.FFFFFFFF", true, 123456789, 0xFFFFFFFF},
        {"1", false, 0, 0},            {"1.", false, 0, 0},           {".A", false, 0, 0},
        {"1.2.3", false, 0, 0},        {"1.../x", false, 0, 0},       {"1./../../x", false, 0, 0},
        {"1234567890.1", false, 0, 0}, {"1.123456789", false, 0, 0},  {"+1.A", false, 0, 0},
        {" 1.A", false, 0, 0},         {"1.0x1", false, 0, 0},        {"\xd9\xa1.A", false, 0, 0},
    };
    for (const auto &o : offsets) {
        ImageOffset parsed;
        // ASSERT, so a wrong verdict stops the test before it reads the fields of a parse that
        // failed.
        ASSERT_EQ(ParseImageOffset(QString::fromUtf8(o.value), &parsed), o.valid) << o.value;
        if (!o.valid)
            continue;
        EXPECT_EQ(parsed.itemNumber, o.item) << o.value;
        EXPECT_EQ(parsed.offset, o.offset) << o.value;
        // The parse also keeps the text of both parts, and joined with the dot they must give back
        // the input exactly.
        EXPECT_EQ(parsed.itemText + QLatin1Char('.') + parsed.offsetText, QString::fromUtf8(o.value));
    }

    // A short, letters-only format is lowercased, so "GIF" becomes gif. An empty format, a long
    // one, or one holding a slash, dot or blank falls back to jpeg.
    const struct {
        const char *format;
        const char *extension;
    } formats[] = {{"png", "png"}, {"GIF", "gif"}, {"jpeg", "jpeg"}, {"", "jpeg"}, {"../x", "jpeg"},
                   {"png/x", "jpeg"}, {"verylongformat", "jpeg"}, {"p ng", "jpeg"}};
    for (const auto &f : formats)
        EXPECT_EQ(ImageFileExtension(QString::fromUtf8(f.format)), QString::fromLatin1(f.extension)) << f.format;
}

// Gives each test its own work folder and a fresh database with two documents. withImages holds
// the two-image body and plain holds a single text item; the fixture keeps both note ids for the
// conversions.
class HtmlConverter : public NotesFixture
{
protected:
    void SetUp() override
    {
        NotesFixture::SetUp();
        // A work folder of the test's own: the sandbox is shared by the whole test program.
        work = ferrytest::sandboxFolder() + QStringLiteral("/work-")
               + QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
               + QLatin1Char('/');
        // The folder is created up front because a conversion into a missing folder fails, as
        // MissingDatabaseNoteOrFolderFails shows.
        QDir().mkpath(work);
        // A path beyond Latin-1 reaches the C interface whole.
        databasePath = NewDatabasePath(QStringLiteral("Post \u65e5\u672c.nsf"));
        notesrt::DatabaseBuilder builder(databasePath);
        withImages = builder.addDocument(Doc({notesrt::ItemSpec::richText(QStringLiteral("Body"), body)}));
        plain = builder.addDocument(Doc({TextItem("Body", "plain")}));
        builder.finish();
    }

    // Returns 1 on success; on failure the source's error text is printed. ASSERT inside a helper
    // only leaves the helper, so the calling test goes on after a failed open.
    void OpenDatabase(const QString &path, const QString &server = QString())
    {
        QStringList folders;
        ASSERT_EQ(source.OpenNsfAndListFolders(path, server, folders, 1, 2), 1) << source.GetErrorText().toStdString();
    }

    // Rebuilds the name the converter gives an image file: VZT1_, the image's offset number, the
    // note id in upper-case hex, then the extension. For example, note id 0x1A2 with offset 1 and
    // png gives VZT1_1_1A2.png.
    QString ImageName(int offset, const char *extension) const
    {
        return QStringLiteral("VZT1_%1_%2.%3")
            .arg(offset)
            .arg(QString::number(withImages, 16).toUpper(), QString::fromLatin1(extension));
    }

    QByteArray Log() const { return ReadFile(work + QStringLiteral("output.log")); }
    QString ImageList() const
    {
        // A list that is missing or unreadable reads as empty text, so tests compare it without
        // checking that it exists.
        return ferry::readUtf16File(work + QStringLiteral("2ImageAttchment.txt")).value_or(QString());
    }

    // The explicit lengths keep the bytes after the embedded NULs. The char* constructor alone
    // would stop at the first NUL, and then the files would not be compared byte for byte.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n\0png-bytes", 18);
    const QByteArray gif = QByteArray("GIF89a\0\xff gif", 12);
    // Built from png and gif, which are declared before body and so are initialized before it.
    // Moving body above them would build the document from empty arrays.
    const richtext::Document body = BodyWithTwoImages(png, gif);
    QString work;
    QString databasePath;
    // Note ids from the builder; they stay 0 until SetUp runs.
    NOTEID withImages = 0;
    NOTEID plain = 0;
};

TEST_F(HtmlConverter, ExtractsImagesIntoTheWorkFolderAndLogsEveryStep)
{
    OpenDatabase(databasePath);
    // A stale page and an earlier list are planted first. The page must be replaced, while the
    // list keeps its line and gains the new names.
    WriteFile(work + QStringLiteral("2Imagech111.html"), "stale page");
    ASSERT_TRUE(ferry::writeUtf16File(work + QStringLiteral("2ImageAttchment.txt"), u"earlier.png\r\n"));

    // 0 is success; the failure cases below return 1.
    ASSERT_EQ(source.ConvertDocumentToHtml(withImages, work), 0);

    const QString first = ImageName(1, "png");
    const QString second = ImageName(2, "gif");
    // Each image file holds exactly the bytes stored in the body.
    EXPECT_EQ(ReadFile(work + first), png);
    EXPECT_EQ(ReadFile(work + second), gif);
    // The new names follow the earlier line in image order, each ending in CRLF.
    EXPECT_EQ(ImageList(), QStringLiteral("earlier.png\r\n") + first + QStringLiteral("\r\n") + second
                               + QStringLiteral("\r\n"));
    // Images go only to the work folder; none appear next to the database file.
    EXPECT_TRUE(QDir(QFileInfo(databasePath).path()).entryList({QStringLiteral("VZT*")}).isEmpty());

    // The page as the converter renders it, its images pointing at their files.
    richtext::HtmlRendering page = richtext::toHtml(body, QStringLiteral("Body"), 1);
    // The expected page is rendered here with toHtml, then its two references are given the image
    // file names, the way the converter's page must come out.
    const QList<richtext::ImageReference> references = page.references();
    ASSERT_EQ(references.size(), 2);
    page.setReferenceText(0, first);
    page.setReferenceText(1, second);
    const QByteArray text = page.text();
    // The log's MIMEMaxLineLenSeen is the longest line of the page text after splitting on \n. For
    // example, lines of 40 and 70 bytes give 70.
    qsizetype longest = 0;
    for (const QByteArray &line : text.split('\n'))
        longest = std::max(longest, line.size());
    // Confirms the renamed reference shows up as a src attribute, so the expected log really
    // covers the image links.
    ASSERT_TRUE(text.contains(("src=\"" + first + "\"").toLatin1()));

    // The expected log has the fixed step lines, then the reference list with both references in
    // order, then the page framed by its byte length and longest line, and finally the closing
    // lines.
    const QByteArray expected =
        CrLf("Hi from HAPI\n================================\nOpen the document to convert\n"
             "================================\nCreating HTMLConverter\n================================\n"
             "Begin to Convert Note\n================================\n</pre>\n<!--\n<HAPI:RefList count=2\n")
        + ReferenceLog(0, references[0].text, QStringLiteral("1.1"), QStringLiteral("png"))
        + ReferenceLog(1, references[1].text, QStringLiteral("1.2"), QStringLiteral("gif"))
        + CrLf("-->\n<hr>\n<HAPI:HTMLText length=" + QByteArray::number(text.size()) + "\n MIMEMaxLineLenSeen="
               + QByteArray::number(longest) + "\n>\n" + text + "\n</HAPI:HTMLText>\n<hr>\n"
               + ">>>>> terminating HTMLProcess <<<<<<\n\nBye From HAPI\n");
    EXPECT_EQ(Log(), expected);
    // Before renaming, a reference's text is the field name, the offset and the query that asks
    // for that format.
    EXPECT_EQ(references[0].text, QStringLiteral("Body/1.1?OpenElement&FieldElemFormat=png"));
    // The page alone, for the engine: the stale page of an earlier document is gone.
    EXPECT_EQ(ReadFile(work + QStringLiteral("2Imagech111.html")), text);
}

TEST_F(HtmlConverter, NoteWithoutImagesListsNone)
{
    OpenDatabase(databasePath);
    ASSERT_EQ(source.ConvertDocumentToHtml(plain, work), 0);
    const QByteArray log = Log();
    // With no images the reference list has count=0 and the comment closes at once.
    EXPECT_TRUE(log.contains("<!--\r\n<HAPI:RefList count=0\r\n-->\r\n<hr>\r\n<HAPI:HTMLText length=")) << log.constData();
    EXPECT_TRUE(log.contains(">\r\n<p>plain</p>\r\n</HAPI:HTMLText>\r\n")) << log.constData();
    // The page file holds only the page, with no line end after it.
    EXPECT_EQ(ReadFile(work + QStringLiteral("2Imagech111.html")), QByteArray("<p>plain</p>"));
    // No list file is created when there is nothing to list.
    EXPECT_FALSE(QFile::exists(work + QStringLiteral("2ImageAttchment.txt")));
    EXPECT_TRUE(QDir(work).entryList({QStringLiteral("VZT*")}).isEmpty());

    // A page that cannot be written (a link in its place is not followed) fails
    // the conversion and leaves no page.
    const QString elsewhere = ferrytest::sandboxFolder() + QStringLiteral("/elsewhere.html");
    // An empty file outside the work folder shows whether the converter wrote through the link.
    WriteFile(elsewhere, QByteArray());
    QFile::remove(work + QStringLiteral("2Imagech111.html"));
    ASSERT_TRUE(QFile::link(elsewhere, work + QStringLiteral("2Imagech111.html")));
    EXPECT_EQ(source.ConvertDocumentToHtml(plain, work), 1);
    EXPECT_TRUE(Log().contains("Error: the converted page cannot be written: ")) << Log().constData();
    // The link itself is gone, and its target is still empty.
    EXPECT_FALSE(QFileInfo(work + QStringLiteral("2Imagech111.html")).isSymLink());
    EXPECT_EQ(ReadFile(elsewhere), QByteArray());
}

TEST_F(HtmlConverter, ServerDatabaseIsTheOneOfTheServer)
{
    // The server's database is built under the folder this returns, at mail01/mail/c.nsf.
    const QString site = MakeTestSite(QStringLiteral("html"));
    // A local file with the same relative path holds another image.
    QDir::setCurrent(ferrytest::sandboxFolder());
    QDir().mkpath(QStringLiteral("mail"));
    QFile::copy(databasePath, QStringLiteral("mail/c.nsf"));
    {
        notesrt::DatabaseBuilder server(site + QStringLiteral("/mail01/mail/c.nsf"));
        const NOTEID id = server.addDocument(
            Doc({notesrt::ItemSpec::richText(QStringLiteral("Body"), BodyWithTwoImages("server png", "server gif"))}));
        server.finish();
        // Both databases hold the note under the same id, so the id alone cannot pick the server's
        // document.
        ASSERT_EQ(id, withImages);
    }
    OpenDatabase(QStringLiteral("mail\\c.nsf"), QStringLiteral("CN=Mail01/O=Acme"));

    ASSERT_EQ(source.ConvertDocumentToHtml(withImages, work), 0);
    // The server's bytes show that the conversion read the server's database and not the local
    // copy.
    EXPECT_EQ(ReadFile(work + ImageName(1, "png")), QByteArray("server png"));
    EXPECT_EQ(ReadFile(work + ImageName(2, "gif")), QByteArray("server gif"));

    // Faults are cleared between injections so that each failure is tested on its own.
    notesrt::faults::inject(QStringLiteral("OpenNote"), notesapi::ERR_NOTE_READ);
    EXPECT_EQ(source.ConvertDocumentToHtml(withImages, work), 1);
    EXPECT_TRUE(Log().contains("** Error in opening note : 561\r\n"));
    notesrt::faults::clear();
    notesrt::faults::inject(QStringLiteral("OpenDatabase"), notesapi::ERR_DATABASE_OPEN);
    EXPECT_EQ(source.ConvertDocumentToHtml(withImages, work), 1);
    // The log names the database as the server name, then !!, then the path.
    EXPECT_TRUE(Log().contains("** Error on Open database : CN=Mail01/O=Acme!!mail\\c.nsf\r\n"));
}

// Every failing call ends the conversion with 1 and its line in the log; nothing
// half-done is listed.
TEST_F(HtmlConverter, FailingCallsFailTheConversion)
{
    OpenDatabase(databasePath);
    // Each row gives the call to fail, whether the two-image document or the plain one is
    // converted, and a log fragment that pins down where the failure shows. GetHtmlText fails at a
    // different step in each case: with images it fails fetching the first image's bytes, without
    // them it fails fetching the page text.
    const struct {
        const char *call;
        bool images;
        const char *line;
    } cases[] = {
        {"OpenDatabase", true, "** Error on Open database : "},
        {"OpenNote", true, "================================\r\nOpen the document to convert\r\n** Error in opening note : 561\r\n"},
        {"CreateHtmlConverter", true,
         "Creating HTMLConverter\r\nError in Creating HTMLConverter\r\n================================\r\n</pre>\r\n"
         "<!--\r\n================================\r\nError when put out the reference in the document\r\n"},
        {"SetHtmlOptions", true, "Creating HTMLConverter\r\nError in Setting HTMLOption\r\n"},
        {"ConvertNoteToHtml", true, "Begin to Convert Note\r\nError in Convertting Note\r\n"},
        {"GetHtmlNumberProperty", false, "<!--\r\n================================\r\nError when put out the reference"},
        {"GetHtmlReference", true, "<HAPI:RefList count=2\r\nError in Getting Reference\r\n"},
        {"LockHtmlReference", true, "<HAPI:RefList count=2\r\nError in Lock And Fixup Reference\r\n"},
        {"ConvertHtmlElement", true, "</Reference>\r\nError: Convert Element fail\r\n"},
        {"GetHtmlText", true, "</Reference>\r\nHTML Get Image Binary text fail\r\n"},
        {"GetHtmlText", false,
         "<hr>\r\nError: When getting text From converter, error occur\r\n================================\r\n"
         "Error when put out the translated HTML text\r\n"},
        {"SetHtmlReferenceText", true, "</Reference>\r\nError: HTML Set Reference Text Fail\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.call) + (c.images ? " (images)" : " (plain)"));
        // Each case starts with a fresh, empty work folder, so files left by an earlier case can
        // neither satisfy nor spoil its checks.
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        // Every case injects the same error code; only the failing call differs.
        notesrt::faults::inject(QString::fromLatin1(c.call), notesapi::ERR_NOTE_READ);
        EXPECT_EQ(source.ConvertDocumentToHtml(c.images ? withImages : plain, work), 1);
        // Cleared at once so the next case and the final conversion run without the fault.
        notesrt::faults::clear();
        const QByteArray log = Log();
        EXPECT_TRUE(log.startsWith("Hi from HAPI\r\n")) << log.constData();
        EXPECT_TRUE(log.contains(c.line)) << log.constData();
        // The closing line is written only when a conversion completes.
        EXPECT_FALSE(log.contains("Bye From HAPI"));
        EXPECT_FALSE(QFile::exists(work + QStringLiteral("2ImageAttchment.txt")));
        EXPECT_TRUE(QDir(work).entryList({QStringLiteral("VZT*")}).isEmpty());
        // Size 0 holds whether the page is empty or was never created, since QFileInfo reports 0
        // for a missing file.
        EXPECT_EQ(QFileInfo(work + QStringLiteral("2Imagech111.html")).size(), 0);
    }
    // Nothing of the failures is left held: the same document converts again.
    EXPECT_EQ(source.ConvertDocumentToHtml(withImages, work), 0);
    // The list holds only the two new names: the last case wiped the folder and, since it failed,
    // wrote no list.
    EXPECT_EQ(ImageList(), ImageName(1, "png") + QStringLiteral("\r\n") + ImageName(2, "gif") + QStringLiteral("\r\n"));
}

TEST_F(HtmlConverter, MissingDatabaseNoteOrFolderFails)
{
    EXPECT_EQ(source.ConvertDocumentToHtml(plain, work), 1); // no database open
    // With no database open, the database name in the log line is empty.
    EXPECT_TRUE(Log().contains("Hi from HAPI\r\n** Error on Open database : \r\n"));

    OpenDatabase(databasePath);
    // An id that is not in the database fails at opening the note, after the earlier step lines.
    EXPECT_EQ(source.ConvertDocumentToHtml(4444, work), 1);
    EXPECT_TRUE(Log().endsWith("Open the document to convert\r\n** Error in opening note : 560\r\n")) << Log().constData();

    // A work folder that does not exist, or an empty one, fails the conversion; it is not created.
    EXPECT_EQ(source.ConvertDocumentToHtml(plain, work + QStringLiteral("missing/")), 1);
    EXPECT_EQ(source.ConvertDocumentToHtml(plain, QString()), 1);
}
