#include "notes/html_conversion_log.h"
#include "notes_fixture.h"
#include "platform/text/utf16_file.h"

#include <QFile>

namespace {

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

richtext::Document BodyWithTwoImages()
{
    richtext::Document document;
    richtext::Paragraph first;
    first.runs = {richtext::TextRun{QStringLiteral("Before "), {}},
                  richtext::ImageRun{QStringLiteral("png"), QByteArray("PNG-BYTES"), 10, 10}};
    richtext::Paragraph second;
    second.runs = {richtext::ImageRun{QStringLiteral("jpeg"), QByteArray("JPEG-BYTES"), 5, 5},
                   richtext::TextRun{QStringLiteral(" after"), {}}};
    document.blocks = {first, second};
    return document;
}

} // namespace

TEST(HtmlConversionLog, NameTablesAndHexDigits)
{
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

class HtmlConverter : public NotesFixture
{
protected:
    void SetUp() override
    {
        NotesFixture::SetUp();
        work = ferrytest::sandboxFolder() + QStringLiteral("/work/");
        QDir().mkpath(work);
        databasePath = NewDatabasePath();
        notesrt::DatabaseBuilder builder(databasePath);
        withImages = builder.addDocument(Doc({notesrt::ItemSpec::richText(QStringLiteral("Body"), BodyWithTwoImages())}));
        plain = builder.addDocument(Doc({TextItem("Subject", "plain")}));
        builder.finish();
    }

    void OpenDatabase()
    {
        QStringList folders;
        ASSERT_EQ(source.OpenNsfAndListFolders(databasePath, QString(), folders, 1, 2), 1);
    }

    QString work;
    QString databasePath;
    NOTEID withImages = 0;
    NOTEID plain = 0;
};

TEST_F(HtmlConverter, ExtractsInlineImagesIntoTheWorkFolderOnly)
{
    OpenDatabase();
    ASSERT_EQ(source.ConvertDocumentToHtml(withImages, work), 0);

    const QString id = QString::number(withImages, 16).toUpper();
    const QString first = QStringLiteral("VZT1_1_%1.png").arg(id);
    const QString second = QStringLiteral("VZT1_2_%1.jpeg").arg(id);
    EXPECT_EQ(ReadFile(work + first), QByteArray("PNG-BYTES"));
    EXPECT_EQ(ReadFile(work + second), QByteArray("JPEG-BYTES"));
    EXPECT_EQ(ferry::readUtf16File(work + QStringLiteral("2ImageAttchment.txt")).value_or(QString()),
              first + QStringLiteral("\r\n") + second + QStringLiteral("\r\n"));
    EXPECT_TRUE(QDir(QFileInfo(databasePath).path()).entryList({QStringLiteral("VZT*")}).isEmpty());

    const QByteArray log = ReadFile(work + QStringLiteral("output.log"));
    EXPECT_TRUE(log.startsWith("Hi from HAPI\r\n"));
    EXPECT_TRUE(log.contains("<HAPI:RefList count=2\r\n"));
    EXPECT_TRUE(log.contains("\t\t\tAddressableType: UAT_FieldOffset\r\n"));
    EXPECT_TRUE(log.contains(("src=\"" + first + "\"").toLatin1()));
    EXPECT_TRUE(log.endsWith(">>>>> terminating HTMLProcess <<<<<<\r\n\r\nBye From HAPI\r\n"));
    EXPECT_FALSE(log.contains("\n\n")); // every line end is CR LF
    EXPECT_TRUE(QFile::exists(work + QStringLiteral("2Imagech111.html")));
    EXPECT_EQ(QFileInfo(work + QStringLiteral("2Imagech111.html")).size(), 0);
}

TEST_F(HtmlConverter, NoteWithoutReferencesListsNoImages)
{
    OpenDatabase();
    ASSERT_EQ(source.ConvertDocumentToHtml(plain, work), 0);
    EXPECT_TRUE(ReadFile(work + QStringLiteral("output.log")).contains("<HAPI:RefList count=0\r\n"));
    EXPECT_FALSE(QFile::exists(work + QStringLiteral("2ImageAttchment.txt")));
}

TEST_F(HtmlConverter, FailuresAreReported)
{
    EXPECT_EQ(source.ConvertDocumentToHtml(plain, work), 1); // no database open
    EXPECT_TRUE(ReadFile(work + QStringLiteral("output.log")).contains("** Error on Open database : "));

    OpenDatabase();
    EXPECT_EQ(source.ConvertDocumentToHtml(4444, work), 1);
    const QByteArray log = ReadFile(work + QStringLiteral("output.log"));
    EXPECT_TRUE(log.contains("** Error in opening note : "));
    EXPECT_TRUE(log.contains("Error in Convertting Note\r\n"));
    EXPECT_FALSE(log.contains("Bye From HAPI"));

    EXPECT_EQ(source.ConvertDocumentToHtml(plain, work + QStringLiteral("missing/")), 1);
}
