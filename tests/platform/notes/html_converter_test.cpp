/*
 * Exercises the C HTML converter against a database that SetUp builds. The notes are a rich-text
 * body with a table and two images, a body split over two items, an HTML item, a text list, a MIME
 * stream, a note with no body, and one whose rich-text item holds other bytes. Each test converts
 * a note with ConvertNoteToHtml and reads the whole result back through convertedText. It walks
 * the image references through components, which also checks the lock, unlock and free rules of a
 * reference handle. Image bytes are fetched by element through a second converter, addressed by
 * item number and hex run offset.
 */
#include "notes_test_support.h"

#include "platform/notes/notes_c_api.h"

#include <QRegularExpression>

#include <string>

using namespace notesrt;
using namespace notesapi;

namespace {

// Image bytes need not be a valid image for the converter; a zero byte shows that
// they are copied as bytes.
const QByteArray kPng("\x89PNG\r\n\x1a\n\0one", 12);
// The explicit lengths, 12 and 8, count the zero bytes in, so QByteArray keeps what follows them.
// Built from a plain C string, it would stop at the first zero.
const QByteArray kJpeg("\xff\xd8\xff\xe0\0two", 8);

richtext::Paragraph paragraph(const QList<richtext::Run> &runs)
{
    return richtext::Paragraph{runs, richtext::Alignment::Left};
}

richtext::TextRun text(const QString &t, bool bold = false)
{
    // The style starts default; only bold is set, which the greeting needs to come out inside <b>.
    richtext::TextRun run{t, {}};
    run.style.bold = bold;
    return run;
}

// Runs counted for the offsets: 0 the greeting, 1 to 4 the table's cells (the png
// at 2), 5 to 14 ten text runs, 15 (hex F) the jpeg.
richtext::Document mailBody()
{
    richtext::Document document;
    document.blocks.append(paragraph({text(QStringLiteral("Hello <World>"), true)}));
    richtext::Table table;
    // Two rows of two cells: "a" and the png, then "b" and "c". In the run count "a" is 1, the png
    // 2, "b" 3 and "c" 4. The png's 2 by 3 size shows up as width and height in its img tag.
    table.rows = {{{{paragraph({text(QStringLiteral("a"))})}},
                   {{paragraph({richtext::ImageRun{QStringLiteral("png"), kPng, 2, 3}})}}},
                  {{{paragraph({text(QStringLiteral("b"))})}}, {{paragraph({text(QStringLiteral("c"))})}}}};
    document.blocks.append(table);
    // Ten digit runs take offsets 5 to 14, so the jpeg appended after them is run 15, written F in
    // its offset.
    QList<richtext::Run> runs;
    for (int i = 0; i < 10; ++i)
        runs.append(text(QString::number(i)));
    // A 0 by 0 size leaves width and height out of this image's tag, as the expected HTML shows.
    runs.append(richtext::ImageRun{QStringLiteral("jpeg"), kJpeg, 0, 0});
    document.blocks.append(paragraph(runs));
    return document;
}

QByteArray convertedText(HTMLHANDLE converter)
{
    // Asks for the length first and sizes the buffer to it, then copies from offset 0. On entry
    // copied is the buffer size; on return it is the bytes written, which must match the length.
    std::uint32_t length = 0;
    EXPECT_EQ(GetHtmlNumberProperty(converter, HTML_PROPERTY_TEXT_LENGTH, &length), NOERROR);
    QByteArray text(int(length), '\0');
    std::uint32_t copied = length;
    EXPECT_EQ(GetHtmlText(converter, 0, &copied, text.data()), NOERROR);
    EXPECT_EQ(copied, length);
    return text;
}

// A component copied out of a locked record, so it stays readable after the reference is freed; a
// null text is stored as the marker "<null>".
struct Component {
    std::uint32_t addressableType;
    std::uint32_t referenceType;
    std::string text;
};

} // namespace

class HtmlConverterTest : public NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
        // The process must be initialised before the database is built and opened. The HTML
        // process support and the converter come after the database, and TearDown undoes all of
        // them in reverse.
        ASSERT_EQ(InitProcess(0, nullptr), NOERROR);
        DatabaseBuilder b(path("h.nsf"));
        richId = b.addDocument(DocumentSpec{{ItemSpec::text(QStringLiteral("Subject"), QStringLiteral("s")),
                                             ItemSpec::richText(QStringLiteral("Body"), mailBody())},
                                            {}, {}, {}, {}});
        richtext::Document second;
        second.blocks.append(paragraph({richtext::ImageRun{QStringLiteral("gif"), QByteArray("GIF89a"), 0, 0}}));
        richtext::Document first;
        first.blocks.append(paragraph({text(QStringLiteral("part one"))}));
        // Two rich-text items of the same name are numbered 1 and 2 by the converter, so the gif
        // in the second is addressed as item 2, run 0.
        twoItemsId = b.addDocument(DocumentSpec{{ItemSpec::richText(QStringLiteral("Body"), first),
                                                 ItemSpec::richText(QStringLiteral("Body"), second)},
                                                {}, {}, {}, {}});
        // The é is expected back as its UTF-8 bytes c3 a9 in the converted text.
        htmlId = b.addDocument(
            DocumentSpec{{ItemSpec::html(QStringLiteral("Body"), QStringLiteral("<p>caf\u00e9</p>"))}, {}, {}, {}, {}});
        // A text list of two values comes out as two paragraphs, with the "<" of the second
        // escaped.
        textId = b.addDocument(DocumentSpec{
            {ItemSpec::text(QStringLiteral("Body"), QStringList{QStringLiteral("one"), QStringLiteral("a<b")})},
            {}, {}, {}, {}});
        DocumentSpec mime;
        mime.mimeStream = "From: a@example.com\r\nSubject: m\r\nMIME-Version: 1.0\r\n"
                          "Content-Type: multipart/alternative; boundary=b\r\n\r\n"
                          "--b\r\nContent-Type: text/plain\r\n\r\nplain\r\n"
                          "--b\r\nContent-Type: text/html\r\n\r\n<p>rich</p>\r\n--b--\r\n";
        // A multipart/alternative stream whose expected HTML is the text/html part's, not the
        // plain one.
        mimeId = b.addDocument(mime);
        noBodyId = b.addDocument(DocumentSpec{{ItemSpec::text(QStringLiteral("Subject"), QStringLiteral("x"))}, {}, {}, {}, {}});
        // Typed as rich text but holding other bytes; conversion and element lookups on this note
        // give ERR_HTML_BODY_DAMAGED.
        damagedId = b.addDocument(
            DocumentSpec{{ItemSpec{"Body", LNITEMTYPE_RICHTEXT, QByteArray("not rich text")}}, {}, {}, {}, {}});
        b.finish();
        ASSERT_EQ(OpenDatabase(path("h.nsf").toUtf8().constData(), &db), NOERROR);
        // CreateHtmlConverter fails with ERR_HTML_NOT_INITIALIZED unless this has run first.
        ASSERT_EQ(HtmlProcessInit(), NOERROR);
        ASSERT_EQ(CreateHtmlConverter(&converter), NOERROR);
    }
    void TearDown() override
    {
        // Notes go first, before the converter, the HTML support, the database and the process
        // they depend on.
        for (NOTEHANDLE note : std::as_const(notes))
            CloseNote(note);
        DestroyHtmlConverter(converter);
        HtmlProcessTerm();
        CloseDatabase(db);
        TermProcess();
        NotesTest::TearDown();
    }

    NOTEHANDLE open(NOTEID id)
    {
        NOTEHANDLE note = 0;
        EXPECT_EQ(OpenNote(db, id, 4, &note), NOERROR);
        notes.append(note);
        return note;
    }

    QList<Component> components(std::uint32_t index, std::uint32_t *type = nullptr, std::string *refText = nullptr)
    {
        REFHANDLE ref = 0;
        EXPECT_EQ(GetHtmlReference(converter, index, &ref), NOERROR);
        const HtmlReference *record = nullptr;
        EXPECT_EQ(LockHtmlReference(ref, &record), NOERROR);
        QList<Component> result;
        if (!record)
            return result;
        if (type)
            *type = record->type;
        if (refText)
            *refText = record->text;
        // Each image reference checked here opens an element and carries exactly one argument, its
        // field element format as text.
        EXPECT_EQ(record->commandId, HTML_COMMAND_OPEN_ELEMENT);
        for (std::uint32_t j = 0; j < record->componentCount; ++j) {
            const HtmlReferenceComponent &c = record->components[j];
            result.append({c.addressableType, c.referenceType, c.text ? c.text : "<null>"});
        }
        EXPECT_EQ(record->argumentCount, 1u);
        EXPECT_EQ(record->arguments[0].argumentId, HTML_ARGUMENT_FIELD_ELEMENT_FORMAT);
        EXPECT_EQ(record->arguments[0].valueType, HTML_ARGUMENT_VALUE_TEXT);
        // The order matters: the free is refused while the lock is held, so unlocking must come
        // before the free that succeeds.
        EXPECT_EQ(FreeHtmlReference(ref), ERR_HTML_REFERENCE_LOCKED);
        EXPECT_EQ(UnlockHtmlReference(ref), NOERROR);
        EXPECT_EQ(UnlockHtmlReference(ref), ERR_HTML_REFERENCE_NOT_LOCKED);
        EXPECT_EQ(FreeHtmlReference(ref), NOERROR);
        EXPECT_EQ(LockHtmlReference(ref, &record), ERR_INVALID_HANDLE);
        return result;
    }

    // The element's bytes read as a caller does: a second converter, length, copy.
    QByteArray element(NOTEHANDLE note, const char *field, std::uint32_t item, std::uint32_t offset,
                       STATUS expected = NOERROR)
    {
        // A separate converter, so the main one's text and references stay as they are while an
        // element is read.
        HTMLHANDLE second = 0;
        EXPECT_EQ(CreateHtmlConverter(&second), NOERROR);
        EXPECT_EQ(ConvertHtmlElement(second, db, note, field, item, offset), expected);
        // After a failed conversion there is nothing to read, so no text is asked for.
        QByteArray bytes = expected == NOERROR ? convertedText(second) : QByteArray();
        // Starting at 99 proves the property call writes 0 itself, even when it fails with
        // ERR_HTML_NOTHING_CONVERTED.
        std::uint32_t count = 99;
        EXPECT_EQ(GetHtmlNumberProperty(second, HTML_PROPERTY_REFERENCE_COUNT, &count),
                  expected == NOERROR ? NOERROR : ERR_HTML_NOTHING_CONVERTED);
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(DestroyHtmlConverter(second), NOERROR);
        return bytes;
    }

    DBHANDLE db = 0;
    HTMLHANDLE converter = 0;
    QList<NOTEHANDLE> notes;
    NOTEID richId = 0, twoItemsId = 0, htmlId = 0, textId = 0, mimeId = 0, noBodyId = 0, damagedId = 0;
};

TEST_F(HtmlConverterTest, RichTextBodyGivesTextImagesAsReferencesAndTheirElements)
{
    const char *options[] = {"ForceSectionExpand=1", "RowAtATimeTableAlt=1", "ForceOutlineExpand=1", ""};
    ASSERT_EQ(SetHtmlOptions(converter, options), NOERROR);
    const NOTEHANDLE note = open(richId);
    ASSERT_EQ(ConvertNoteToHtml(converter, db, note, 0, nullptr), NOERROR);

    const QByteArray html = convertedText(converter);
    // The greeting's bold becomes <b> and its angle brackets are escaped; the table follows with a
    // border of 1.
    EXPECT_TRUE(html.startsWith("<p><b>Hello &lt;World&gt;</b></p>\n<table border=\"1\">")) << html.constData();
    // The src names the field, item 1 and run 2, with its "&" escaped as "&amp;" inside the
    // attribute.
    EXPECT_TRUE(html.contains("<td><p><img src=\"Body/1.2?OpenElement&amp;FieldElemFormat=png\" width=\"2\" "
                              "height=\"3\" alt=\"\"></p></td>"))
        << html.constData();
    EXPECT_TRUE(html.contains("<img src=\"Body/1.F?OpenElement&amp;FieldElemFormat=jpeg\" alt=\"\">"));

    std::uint32_t count = 0;
    ASSERT_EQ(GetHtmlNumberProperty(converter, HTML_PROPERTY_REFERENCE_COUNT, &count), NOERROR);
    // One reference per image, in document order: index 0 the png, index 1 the jpeg.
    ASSERT_EQ(count, 2u);

    // Offsets are item number, a dot, then the run offset in hex: "1.2" and "1.F".
    const QList<QByteArray> offsets{"1.2", "1.F"};
    for (std::uint32_t i = 0; i < 2; ++i) {
        std::uint32_t type = 0;
        std::string refText;
        const QList<Component> c = components(i, &type, &refText);
        EXPECT_EQ(type, HTML_REFERENCE_IMAGE);
        EXPECT_EQ(refText, (i == 0 ? "Body/1.2?OpenElement&FieldElemFormat=png"
                                   : "Body/1.F?OpenElement&FieldElemFormat=jpeg"));
        ASSERT_EQ(c.size(), 4);
        EXPECT_EQ(c[0].addressableType, UAT_DATABASE);
        EXPECT_EQ(c[0].referenceType, URT_REPLICA_ID);
        // The replica id must be 16 upper-case hex digits and the document's UNID 32.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{16}$")).match(QString::fromStdString(c[0].text)).hasMatch());
        EXPECT_EQ(c[1].addressableType, UAT_DOCUMENT);
        EXPECT_EQ(c[1].referenceType, URT_UNID);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(QString::fromStdString(c[1].text)).hasMatch());
        // What a caller walks for an inline image: the field, then its offset.
        EXPECT_EQ(c[2].addressableType, UAT_FIELD);
        EXPECT_EQ(c[2].referenceType, URT_NAME);
        EXPECT_EQ(c[2].text, "Body");
        EXPECT_EQ(c[3].addressableType, UAT_FIELD_OFFSET);
        EXPECT_EQ(c[3].referenceType, URT_NAME);
        EXPECT_EQ(QByteArray(c[3].text.c_str()), offsets[i]);
    }
    REFHANDLE none = 0;
    // Index 2 is one past the last; the handle passed in stays 0.
    EXPECT_EQ(GetHtmlReference(converter, 2, &none), ERR_HTML_NO_SUCH_REFERENCE);
    EXPECT_EQ(none, 0u);

    // The elements the offsets name: item 1, offsets 0x2 and 0xF.
    EXPECT_EQ(element(note, "Body", 1, 0x2), kPng);
    EXPECT_EQ(element(note, "Body", 1, 0xF), kJpeg);

    // Setting a reference's text changes that image's src, and only that.
    ASSERT_EQ(SetHtmlReferenceText(converter, 1, "VZT1F.jpeg"), NOERROR);
    // The replaced string is the escaped "&amp;" form, as it sits in the HTML; the reference text
    // itself holds a plain "&". Every other byte of the first conversion must be unchanged.
    QByteArray expected = html;
    expected.replace("Body/1.F?OpenElement&amp;FieldElemFormat=jpeg", "VZT1F.jpeg");
    EXPECT_EQ(convertedText(converter), expected);
    std::string refText;
    // The locked record carries the new text as well.
    components(1, nullptr, &refText);
    EXPECT_EQ(refText, "VZT1F.jpeg");
    EXPECT_EQ(SetHtmlReferenceText(converter, 2, "x"), ERR_HTML_NO_SUCH_REFERENCE);

    // Reading a piece of the text, and past its end.
    char piece[8];
    // length goes in as the buffer size and comes back as the bytes copied: from offset 3 a full 8
    // bytes, the same as mid(3, 8).
    std::uint32_t length = sizeof piece;
    ASSERT_EQ(GetHtmlText(converter, 3, &length, piece), NOERROR);
    EXPECT_EQ(QByteArray(piece, int(length)), expected.mid(3, 8));
    length = sizeof piece;
    // Two bytes before the end only 2 are left, so length comes back as 2 rather than 8.
    ASSERT_EQ(GetHtmlText(converter, std::uint32_t(expected.size()) - 2, &length, piece), NOERROR);
    EXPECT_EQ(length, 2u);
    length = sizeof piece;
    // An offset one past the end is refused, and length is set to 0.
    EXPECT_EQ(GetHtmlText(converter, std::uint32_t(expected.size()) + 1, &length, piece), ERR_HTML_OFFSET_BEYOND_TEXT);
    EXPECT_EQ(length, 0u);
}

TEST_F(HtmlConverterTest, EveryRichTextBodyItemIsRenderedWithItsItemNumber)
{
    const NOTEHANDLE note = open(twoItemsId);
    ASSERT_EQ(ConvertNoteToHtml(converter, db, note, 0, nullptr), NOERROR);
    // Both items are rendered in order; the gif has no size, since it was built 0 by 0.
    EXPECT_EQ(convertedText(converter),
              "<p>part one</p>\n<p><img src=\"Body/2.0?OpenElement&amp;FieldElemFormat=gif\" alt=\"\"></p>");
    const QList<Component> c = components(0);
    ASSERT_EQ(c.size(), 4);
    EXPECT_EQ(c[3].text, "2.0");
    EXPECT_EQ(element(note, "Body", 2, 0), QByteArray("GIF89a"));
    element(note, "Body", 1, 0, ERR_HTML_ELEMENT_NOT_FOUND);  // item 1 holds text there
}

TEST_F(HtmlConverterTest, OtherBodiesGiveTheirHtmlWithoutReferences)
{
    // Each of these bodies converts with no references, so the count is 0 and setting reference 0
    // fails. The text is trimmed so that leading or trailing white space does not count. The count
    // starts at 99 to show that the call writes it.
    const struct {
        NOTEID *id;
        QByteArray html;
    } cases[] = {
        {&htmlId, "<p>caf\xc3\xa9</p>"},
        {&textId, "<p>one</p>\n<p>a&lt;b</p>"},
        {&mimeId, "<p>rich</p>"},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(ConvertNoteToHtml(converter, db, open(*c.id), 0, nullptr), NOERROR);
        EXPECT_EQ(convertedText(converter).trimmed(), c.html);
        std::uint32_t count = 99;
        EXPECT_EQ(GetHtmlNumberProperty(converter, HTML_PROPERTY_REFERENCE_COUNT, &count), NOERROR);
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(SetHtmlReferenceText(converter, 0, "x"), ERR_HTML_NO_SUCH_REFERENCE);
    }
}

TEST_F(HtmlConverterTest, FailuresGiveTheirStatusesAndLeaveNoResult)
{
    std::uint32_t value = 0;
    // Before any conversion, even the text length is refused.
    EXPECT_EQ(GetHtmlNumberProperty(converter, HTML_PROPERTY_TEXT_LENGTH, &value), ERR_HTML_NOTHING_CONVERTED);

    // Names are matched with their case. An unknown or miscased name is an unknown option; a
    // missing value, the value "yes" or an empty name is a bad option. Each list below holds one
    // entry and ends with nullptr.
    const struct {
        const char *entry;
        STATUS status;
    } options[] = {
        {"ForceSectionExpand=0", NOERROR},     {"Foo=1", ERR_HTML_UNKNOWN_OPTION},
        {"forcesectionexpand=1", ERR_HTML_UNKNOWN_OPTION}, {"ForceOutlineExpand", ERR_HTML_BAD_OPTION},
        {"RowAtATimeTableAlt=yes", ERR_HTML_BAD_OPTION}, {"=1", ERR_HTML_BAD_OPTION},
    };
    for (const auto &o : options) {
        const char *list[] = {o.entry, nullptr};
        EXPECT_EQ(SetHtmlOptions(converter, list), o.status) << o.entry;
    }

    // A good conversion, then failing ones: each leaves no result behind.
    const NOTEHANDLE rich = open(richId);
    const struct {
        NOTEID id;
        STATUS status;
    } notesToConvert[] = {{noBodyId, ERR_HTML_NO_BODY}, {damagedId, ERR_HTML_BODY_DAMAGED}};
    // A good conversion comes before each failing one, so these checks show that a failure clears
    // the earlier result instead of leaving it readable.
    for (const auto &n : notesToConvert) {
        ASSERT_EQ(ConvertNoteToHtml(converter, db, rich, 0, nullptr), NOERROR);
        EXPECT_EQ(ConvertNoteToHtml(converter, db, open(n.id), 0, nullptr), n.status);
        EXPECT_EQ(GetHtmlNumberProperty(converter, HTML_PROPERTY_REFERENCE_COUNT, &value), ERR_HTML_NOTHING_CONVERTED);
        REFHANDLE ref = 0;
        EXPECT_EQ(GetHtmlReference(converter, 0, &ref), ERR_HTML_NOTHING_CONVERTED);
        char buffer[4];
        std::uint32_t length = sizeof buffer;
        EXPECT_EQ(GetHtmlText(converter, 0, &length, buffer), ERR_HTML_NOTHING_CONVERTED);
    }

    ASSERT_EQ(ConvertNoteToHtml(converter, db, rich, 0, nullptr), NOERROR);
    // 7 is not a property the converter knows.
    EXPECT_EQ(GetHtmlNumberProperty(converter, 7, &value), ERR_HTML_UNKNOWN_PROPERTY);
    // A nonzero fourth argument is refused; so is a converter handle that was never made, and a
    // null note.
    EXPECT_EQ(ConvertNoteToHtml(converter, db, rich, 1, nullptr), ERR_INVALID_ARGUMENT);
    EXPECT_EQ(ConvertNoteToHtml(converter + 1000, db, rich, 0, nullptr), ERR_INVALID_HANDLE);
    EXPECT_EQ(ConvertNoteToHtml(converter, db, 0, 0, nullptr), ERR_INVALID_HANDLE);

    // Elements that are not there: another case of the field name, a text run, an
    // item number past the last, a field that is not rich text.
    element(rich, "body", 1, 2, ERR_HTML_ELEMENT_NOT_FOUND);
    element(rich, "Body", 1, 0, ERR_HTML_ELEMENT_NOT_FOUND);
    // 0x40 is past run 15, the last one of the body.
    element(rich, "Body", 1, 0x40, ERR_HTML_ELEMENT_NOT_FOUND);
    element(rich, "Body", 2, 2, ERR_HTML_ELEMENT_NOT_FOUND);
    element(rich, "Subject", 1, 0, ERR_HTML_ELEMENT_NOT_FOUND);
    // A damaged body gives its own status here, not "not found".
    element(open(damagedId), "Body", 1, 0, ERR_HTML_BODY_DAMAGED);

    // A note of another database.
    {
        // Built in its own block so the builder is finished and out of scope before the file is
        // opened.
        DatabaseBuilder b(path("other.nsf"));
        b.addDocument(DocumentSpec{{ItemSpec::richText(QStringLiteral("Body"), mailBody())}, {}, {}, {}, {}});
        b.finish();
    }
    DBHANDLE other = 0;
    ASSERT_EQ(OpenDatabase(path("other.nsf").toUtf8().constData(), &other), NOERROR);
    NOTEHANDLE otherNote = 0;
    ASSERT_EQ(OpenNote(other, 4, 0, &otherNote), NOERROR);
    // A note from a database other than the one passed is refused as an invalid argument.
    EXPECT_EQ(ConvertNoteToHtml(converter, db, otherNote, 0, nullptr), ERR_INVALID_ARGUMENT);
    CloseNote(otherNote);
    CloseDatabase(other);

    // Without the process support no converter is made.
    HtmlProcessTerm();
    HTMLHANDLE none = 0;
    EXPECT_EQ(CreateHtmlConverter(&none), ERR_HTML_NOT_INITIALIZED);
    // Initialised again so the HtmlProcessTerm in TearDown has its pair.
    ASSERT_EQ(HtmlProcessInit(), NOERROR);

    // The loop takes these statuses as one consecutive range. Each must have its own text, not the
    // generic one that starts with "Notes error".
    for (STATUS status = ERR_HTML_NOT_INITIALIZED; status <= ERR_HTML_REFERENCE_NOT_LOCKED; ++status) {
        char text[200];
        GetErrorText(status, text, sizeof text);
        EXPECT_FALSE(std::string(text).starts_with("Notes error")) << status;
    }
}

TEST_F(HtmlConverterTest, InjectedFaultsFailTheNamedCallForTheirNote)
{
    // Each fault names a call, the status it returns, a database path and a note. Only calls on
    // that note fail: here the htmlId conversion fails while richId converts. An empty path still
    // matches notes of h.nsf.
    faults::inject(QStringLiteral("ConvertNoteToHtml"), ERR_NOTE_READ, path("h.nsf"), htmlId);
    faults::inject(QStringLiteral("ConvertHtmlElement"), ERR_NOTE_READ, QString(), richId);
    faults::inject(QStringLiteral("SetHtmlReferenceText"), ERR_HTML_BODY_DAMAGED, QString(), richId);
    faults::inject(QStringLiteral("LockHtmlReference"), ERR_NOTE_READ, path("h.nsf"), richId);
    const NOTEHANDLE rich = open(richId);
    EXPECT_EQ(ConvertNoteToHtml(converter, db, open(htmlId), 0, nullptr), ERR_NOTE_READ);
    EXPECT_EQ(ConvertNoteToHtml(converter, db, rich, 0, nullptr), NOERROR);
    EXPECT_EQ(SetHtmlReferenceText(converter, 0, "x"), ERR_HTML_BODY_DAMAGED);
    REFHANDLE ref = 0;
    ASSERT_EQ(GetHtmlReference(converter, 0, &ref), NOERROR);
    const HtmlReference *record = nullptr;
    // A failed lock leaves record null.
    EXPECT_EQ(LockHtmlReference(ref, &record), ERR_NOTE_READ);
    EXPECT_EQ(record, nullptr);
    // Since the lock failed, nothing is held and the free goes through.
    EXPECT_EQ(FreeHtmlReference(ref), NOERROR);
    element(rich, "Body", 1, 2, ERR_NOTE_READ);
    // The ConvertHtmlElement fault is for richId only, so an element of another note is still
    // read.
    EXPECT_EQ(element(open(twoItemsId), "Body", 2, 0), QByteArray("GIF89a"));
}
