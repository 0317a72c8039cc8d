// The body of one document as work-folder files: which files each kind of body
// and saving mode gives, what they hold, and what the caller gets back.

#include "export/rich_text_pieces.h"
#include "export_test_util.h"
#include "notes_source_fixture.h"
#include "planted_fifo_watch.h"
#include "platform/text/utf16_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace exporttest;

namespace {

richtext::Document Paragraphs(const QStringList &lines)
{
    richtext::Document document;
    for (const QString &line : lines)
        document.blocks.append(richtext::Paragraph{{richtext::TextRun{line, {}}}, richtext::Alignment::Left});
    return document;
}

notesrt::ItemSpec RichText(const char *name, const QStringList &lines)
{
    return notesrt::ItemSpec::richText(QString::fromLatin1(name), Paragraphs(lines));
}

// An HTML item holding exactly these value bytes.
notesrt::ItemSpec HtmlBytes(const QByteArray &bytes)
{
    return notesrt::ItemSpec{QByteArray("Body"), LNITEMTYPE_HTML, bytes};
}

notesrt::DocumentSpec Mime(const QByteArray &contentType = "text/plain", const QByteArray &text = "Hello MIME")
{
    notesrt::DocumentSpec spec = Doc({TextItem("Subject", QStringLiteral("MIME"))});
    spec.mimeStream = "MIME-Version: 1.0\r\nContent-Type: " + contentType + "\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
        + text + "\r\n";
    return spec;
}

// Text with a zero character inside.
const QString kZeroInside = QStringLiteral("before") + QChar(u'\0') + QStringLiteral("after");

const QString kKept = QStringLiteral("kept");

struct BodyCase {
    const char *name;
    notesrt::DocumentSpec document;
    int savingMode;
    int force;
    QStringList files;
    QString text;  // the text output (kKept: left as the caller had it)
    QString html;  // the html output
};

class BodyConversion : public NotesSourceFixture
{
protected:
    int Convert(NOTEID id, QString *text, QString *html, int force = 0)
    {
        int flags = 7;
        QString reserved = QStringLiteral("reserved");
        const int result = source.ConvertBody(id, source.OpenDocument(id), &flags, &reserved, text, html, force);
        EXPECT_EQ(flags, 0);
        EXPECT_EQ(reserved, "reserved");
        return result;
    }
    QByteArray Work(const QString &name) const { return ReadBytes(workFolder + name); }
};

} // namespace

TEST_F(BodyConversion, FilesAndOutputsFollowTheBodyAndTheSavingMode)
{
    const QStringList rtfFiles{QStringLiteral("TextFile1.txt"), QStringLiteral("ch111.rtf"), QStringLiteral("ch2111.rtf")};
    const std::vector<BodyCase> cases = {
        {"no body", Doc({TextItem("Subject", QStringLiteral("x"))}), 2, 0, {}, kKept, kKept},
        {"MIME, mode 2", Mime(), 2, 0, {QStringLiteral("EmlFile.Eml")}, kKept, kKept},
        {"MIME, mode 3", Mime(), 3, 0, {QStringLiteral("EmlFile.Eml")}, kKept, kKept},
        {"MIME, mode 1: converted as any other", Mime(), 1, 0, {QStringLiteral("TextFile1.txt")},
         QStringLiteral("Hello MIME\r\n"), kKept},
        {"rich text, mode 1", Doc({RichText("Body", {QStringLiteral("Hello"), QStringLiteral("World")})}), 1, 0,
         {QStringLiteral("TextFile1.txt")}, QStringLiteral("Hello\r\nWorld\r\n"), kKept},
        {"rich text, mode 2", Doc({RichText("Body", {QStringLiteral("Hello")})}), 2, 0, rtfFiles,
         QStringLiteral("Hello\r\n"), kKept},
        {"rich text, mode 3", Doc({RichText("Body", {QStringLiteral("Hello")})}), 3, 0, rtfFiles,
         QStringLiteral("Hello\r\n"), kKept},
        {"rich text, mode 1 forced", Doc({RichText("Body", {QStringLiteral("Hello")})}), 1, 1, rtfFiles,
         QStringLiteral("Hello\r\n"), kKept},
        // A zero inside the rich text is dropped, not taken for the end of the text.
        {"rich text with a zero inside, mode 1", Doc({RichText("Body", {kZeroInside, QStringLiteral("next")})}), 1, 0,
         {QStringLiteral("TextFile1.txt")}, QStringLiteral("beforeafter\r\nnext\r\n"), kKept},
        {"rich text with a zero inside, mode 3", Doc({RichText("Body", {kZeroInside})}), 3, 0, rtfFiles,
         QStringLiteral("beforeafter\r\n"), kKept},
        // 8-bit text in a charset that is not known: UTF-8 when it is, else Windows-1252.
        {"MIME in an unknown charset, Windows-1252", Mime("text/plain; charset=x-unknown", "caf\xe9 \x80 5"), 1, 0,
         {QStringLiteral("TextFile1.txt")}, QStringLiteral("café € 5\r\n"), kKept},
        {"MIME in an unknown charset, UTF-8", Mime("text/plain; charset=x-unknown", "caf\xc3\xa9"), 1, 0,
         {QStringLiteral("TextFile1.txt")}, QStringLiteral("café\r\n"), kKept},
        {"MIME without a charset, Windows-1252", Mime("text/plain", "caf\xe9"), 1, 0,
         {QStringLiteral("TextFile1.txt")}, QStringLiteral("café\r\n"), kKept},
        {"rich-text Comment", Doc({RichText("Comment", {QStringLiteral("Note")})}), 1, 0,
         {QStringLiteral("TextFile1.txt")}, QStringLiteral("Note\r\n"), kKept},
        // The value is read with its type word in front, which is dropped.
        {"HTML", Doc({notesrt::ItemSpec::html(QStringLiteral("Body"), QStringLiteral("<p>Hi</p>"))}), 2, 0,
         {QStringLiteral("ch333.html")}, kKept, QStringLiteral("<p>Hi</p>")},
        // A zero inside a text body is dropped, never taken for the end of the text.
        {"HTML with a zero unit inside",
         Doc({HtmlBytes(Utf16Le(QStringLiteral("<b>x</b>")) + QByteArray(2, '\0') + Utf16Le(QStringLiteral("<i>y</i>")))}),
         2, 0, {QStringLiteral("ch333.html")}, kKept, QStringLiteral("<b>x</b><i>y</i>")},
        {"text list with a zero inside",
         Doc({notesrt::ItemSpec::text(QStringLiteral("Body"), {kZeroInside, QStringLiteral("next")})}), 1, 0,
         {QStringLiteral("TextFile1.txt")}, QStringLiteral("beforeafter;next"), kKept},
        {"MIME text with a zero inside, mode 1", Mime("text/plain; charset=utf-8", kZeroInside.toUtf8()), 1, 0,
         {QStringLiteral("TextFile1.txt")}, QStringLiteral("beforeafter\r\n"), kKept},
        {"MIME text in Latin-1 with a zero inside, mode 1",
         Mime("text/plain; charset=iso-8859-1", QByteArray("caf\xe9\0after", 10)), 1, 0,
         {QStringLiteral("TextFile1.txt")}, QStringLiteral("caf\u00e9after\r\n"), kKept},
        {"MIME HTML with a zero inside, mode 1", Mime("text/html; charset=utf-8", "<p>" + kZeroInside.toUtf8() + "</p>"),
         1, 0, {QStringLiteral("TextFile1.txt")}, QStringLiteral("beforeafter\r\n"), kKept},
        {"text list", Doc({notesrt::ItemSpec::text(QStringLiteral("Body"), {QStringLiteral("a"), QStringLiteral("b")})}),
         2, 0, {QStringLiteral("TextFile1.txt")}, QStringLiteral("a;b"), kKept},
        // Without a "Body" the text list of "Comment" is the body.
        {"text-list Comment",
         Doc({notesrt::ItemSpec::text(QStringLiteral("Comment"), {QStringLiteral("c"), QStringLiteral("d")})}), 2,
         0, {QStringLiteral("TextFile1.txt")}, QStringLiteral("c;d"), kKept},
    };
    QList<notesrt::DocumentSpec> documents;
    for (const BodyCase &c : cases)
        documents << c.document;
    const QList<NOTEID> ids = OpenDatabase(documents);
    source.SetMainFrame(&frame);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const BodyCase &c = cases[i];
        SCOPED_TRACE(c.name);
        source.SetSavingMode(c.savingMode);
        QString text = kKept, html = kKept;
        EXPECT_EQ(Convert(ids[i], &text, &html, c.force), 1);
        EXPECT_EQ(WorkFiles(), c.files);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(html, c.html);
        if (c.files.contains(QStringLiteral("TextFile1.txt"))) {
            EXPECT_EQ(Work(QStringLiteral("TextFile1.txt")), Utf16Le(c.text));
        }
        if (c.files.contains(QStringLiteral("ch333.html"))) {
            EXPECT_EQ(Work(QStringLiteral("ch333.html")), Utf16Le(c.html));
        }
        if (c.files.contains(QStringLiteral("ch111.rtf"))) {
            EXPECT_TRUE(Work(QStringLiteral("ch111.rtf")).startsWith("{\\rtf"));
            EXPECT_EQ(Work(QStringLiteral("ch111.rtf")), Work(QStringLiteral("ch2111.rtf")));
        }
        if (c.files.contains(QStringLiteral("EmlFile.Eml"))) {
            EXPECT_TRUE(Work(QStringLiteral("EmlFile.Eml")).contains("Hello MIME"));
        }
        // The files of each case stay for the next one: every conversion starts
        // from a clean set, so no body file of one document (the MIME message
        // above all, which the engine takes whenever it finds one) is taken for
        // the next.
    }
}

// A text-list body is read as any text item: value by value, a value of UTF-8
// letters and 8-bit bytes run by run, a character cut at its end left out; each
// a loss that says so.
TEST_F(BodyConversion, ATextListBodyOfBothKindsKeepsTheLettersOfEachAndSaysSo)
{
    const QList<NOTEID> ids = OpenDatabase(
        {Doc({notesrt::ItemSpec::textBytes(QStringLiteral("Body"), {"Gr\xc3\xbc\xdf" "e", "smile\xf0\x9f\x98", "Caf\xe9"})})});
    source.SetMainFrame(&frame);
    source.SetSavingMode(1);
    source.m_itemLosses.clear();
    QString text, html;
    EXPECT_EQ(Convert(ids[0], &text, &html), 1);
    EXPECT_EQ(text, QStringLiteral("Grüße;smile;Café"));
    EXPECT_EQ(source.m_itemLosses,
              (QStringList{QStringLiteral("The text body is damaged: it is saved as far as it is stored."),
                           QStringLiteral("The text body is not UTF-8: its UTF-8 letters are read as UTF-8, its other "
                                          "bytes as Windows-1252.")}));
}

// Saving mode 1 reads a MIME note's body itself: the words of every inline text
// part arrive, and the line of a part in a charset that is not known tells how
// its words were read.
TEST_F(BodyConversion, InMode1EveryInlineTextPartOfAMimeNoteArrives)
{
    notesrt::DocumentSpec note = Mime("multipart/mixed; boundary=\"b\"",
                                      "--b\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nfirst part\r\n"
                                      "--b\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                                      "iVBORw0KGgo=\r\n"
                                      "--b\r\nContent-Type: text/plain; charset=x-custom\r\n\r\ncaf\xe9 second part\r\n"
                                      "--b--");
    const QList<NOTEID> ids = OpenDatabase({note});
    source.SetMainFrame(&frame);
    source.SetSavingMode(1);
    QString text, html;
    EXPECT_EQ(Convert(ids[0], &text, &html), 1);
    EXPECT_EQ(text, QStringLiteral("first part\r\ncafé second part\r\n"));
    EXPECT_EQ(Work(QStringLiteral("TextFile1.txt")), Utf16Le(text));
    EXPECT_EQ(source.m_itemLosses,
              QStringList{QStringLiteral("The body text in the charset \"x-custom\", which is not known, is read as Windows-1252.")});
}

// Saved as text (mode 1), a MIME body text that is read by a guess is a loss: in a
// charset that is not known, or naming none while it is no UTF-8. A text that
// names none and is UTF-8 is no guess.
TEST_F(BodyConversion, AMimeTextReadByAGuessIsALoss)
{
    const struct {
        const char *what;
        notesrt::DocumentSpec document;
        QStringList losses;
    } cases[] = {
        {"no charset, UTF-8", Mime("text/plain", "caf\xc3\xa9"), {}},
        {"no charset, not UTF-8", Mime("text/plain", "caf\xe9"),
         {QStringLiteral("The plain-text body names no charset and is not UTF-8: it is read as Windows-1252.")}},
        {"an empty charset, not UTF-8", Mime("text/html; charset=\"\"", "<p>caf\xe9</p>"),
         {QStringLiteral("The HTML body names no charset and is not UTF-8: it is read as Windows-1252.")}},
        {"a charset that is not known", Mime("text/plain; charset=x-custom", "caf\xc3\xa9"),
         {QStringLiteral("The body text in the charset \"x-custom\", which is not known, is read as UTF-8.")}},
        // The body reads one alternative: the other one's charset is no loss.
        {"an alternative the body does not read",
         Mime("multipart/alternative; boundary=\"a\"",
              "--a\r\nContent-Type: text/plain; charset=utf-8\r\n\r\ncaf\xc3\xa9\r\n"
              "--a\r\nContent-Type: text/html; charset=x-custom\r\n\r\n<p>caf\xe9</p>\r\n--a--"),
         {}},
        // An inline text that names a file is body text all the same.
        {"an inline text naming a file",
         Mime("text/plain; charset=x-custom\r\nContent-Disposition: inline; filename=\"note.txt\"", "caf\xe9"),
         {QStringLiteral("The body text in the charset \"x-custom\", which is not known, is read as Windows-1252.")}},
    };
    QList<notesrt::DocumentSpec> documents;
    for (const auto &c : cases)
        documents << c.document;
    const QList<NOTEID> ids = OpenDatabase(documents);
    source.SetMainFrame(&frame);
    source.SetSavingMode(1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        source.m_itemLosses.clear();
        QString text, html;
        EXPECT_EQ(Convert(ids[qsizetype(i)], &text, &html), 1);
        EXPECT_EQ(text, QStringLiteral("caf\u00e9\r\n"));
        EXPECT_EQ(source.m_itemLosses, cases[i].losses);
    }
}

TEST_F(BodyConversion, ALongRepetitiveRichTextIsReadPieceByPieceToItsEnd)
{
    // Two full pieces of the same text, then more: equal pieces must not end the reading.
    const QString repeated(2 * LNRichText::kMaxReadBytes, u'x');
    const QList<NOTEID> ids = OpenDatabase({Doc({RichText("Body", {repeated, QStringLiteral("end")})})});
    source.SetMainFrame(&frame);
    source.SetSavingMode(1);

    // The one read from the cursor is cut short, which is what starts the piecewise read.
    LNDocument document = source.OpenDocument(ids[0]);
    LNRichText richText;
    ASSERT_EQ(document.GetItem(LNString("Body"), &richText), LNNOERROR);
    LNRTCursor cursor;
    ASSERT_EQ(richText.GetCursor(&cursor), LNNOERROR);
    LNString first;
    EXPECT_EQ(richText.GetText(&first, cursor), LNWARN_TOO_MUCH_TEXT);

    QString text, html;
    EXPECT_EQ(Convert(ids[0], &text, &html), 1);
    const QString whole = repeated + QStringLiteral("\r\nend\r\n");
    EXPECT_EQ(text.size(), whole.size());
    EXPECT_EQ(text, whole);
    EXPECT_EQ(Work(QStringLiteral("TextFile1.txt")), Utf16Le(whole));
}

TEST_F(BodyConversion, AnRtfExportOf51MiBOrMoreGoesToTheHtmlRendering)
{
    richtext::Document pictured = Paragraphs({QStringLiteral("Big")});
    std::get<richtext::Paragraph>(pictured.blocks[0]).runs.append(richtext::ImageRun{QStringLiteral("png"), QByteArray("\x89PNG"), 1, 1});
    const QList<NOTEID> ids = OpenDatabase({Doc({notesrt::ItemSpec::richText(QStringLiteral("Body"), pictured)})});
    source.SetMainFrame(&frame);
    source.SetSavingMode(3);
    const std::vector<std::pair<qint64, QStringList>> cases = {
        {53477375, {QStringLiteral("TextFile1.txt"), QStringLiteral("ch111.rtf"), QStringLiteral("ch2111.rtf")}},
        {53477376, {QStringLiteral("2ImageAttchment.txt"), QStringLiteral("2Imagech111.html"),
                    QStringLiteral("TextFile1.txt"), QStringLiteral("VZT1_1_4.png"), QStringLiteral("ch2111.rtf"),
                    QStringLiteral("output.log")}},
    };
    for (const auto &[size, files] : cases) {
        SCOPED_TRACE(size);
        QStringList measured;
        source.m_fileSizeOf = [&measured, size = size](const QString &path) {
            measured << QFileInfo(path).fileName();
            return size;
        };
        QString text, html;
        EXPECT_EQ(Convert(ids[0], &text, &html), 1);
        EXPECT_EQ(measured, QStringList{QStringLiteral("ch2111.rtf")});
        EXPECT_EQ(WorkFiles(), files);
    }
    // The rendering's log holds the converted text.
    EXPECT_TRUE(Work(QStringLiteral("output.log")).contains("Big"));

    EXPECT_TRUE(source.m_itemLosses.isEmpty());

    // An export that cannot be measured counts as failed: "ch111.rtf" gets the text
    // export, and the loss of the formatting is told. The rendering's files and
    // images of the conversion before are gone.
    source.m_fileSizeOf = [](const QString &) { return qint64(-1); };
    QString text, html;
    EXPECT_EQ(Convert(ids[0], &text, &html), 1);
    EXPECT_EQ(WorkFiles(), (QStringList{QStringLiteral("TextFile1.txt"), QStringLiteral("ch111.rtf"),
                                        QStringLiteral("ch2111.rtf")}));
    EXPECT_EQ(source.m_itemLosses, QStringList{QStringLiteral("The rich-text body could not be exported as RTF: it is "
                                                              "saved as plain text, without its formatting and images.")});
    EXPECT_FALSE(Work(QStringLiteral("ch111.rtf")).startsWith("{\\rtf"));
    EXPECT_TRUE(Work(QStringLiteral("ch111.rtf")).contains("Big"));
}

// Another process of the user may put a FIFO under the name of a file the
// conversion writes. The conversion does not wait for its other end: a body file
// that cannot be written ends it with the reason (the save loop's loss), a file
// the body can go without is a loss of its own; each names the file.
TEST_F(BodyConversion, AFifoUnderABodyFilesNameIsRefusedWithItsName)
{
    const QString lost = QStringLiteral(": it is saved as plain text, without its formatting and images.");
    struct PlantedCase {
        const char *file;
        int savingMode;
        qint64 exportSize; // what the RTF export measures; -1: its real size
        int result;
        QString loss; // "%1" the reason; none: the reason ends the conversion
    };
    const std::vector<PlantedCase> cases = {
        {"ch333.html", 2, -1, 0, QString()},
        {"TextFile1.txt", 2, -1, 0, QString()},
        {"ch111.rtf", 2, -1, 1, QStringLiteral("The RTF export could not be copied (%1)") + lost},
        {"output.log", 3, 53477376, 1, QStringLiteral("The large rich-text body could not be rendered as HTML (%1)") + lost},
        {"2Imagech111.html", 3, 53477376, 1,
         QStringLiteral("The large rich-text body could not be rendered as HTML (%1)") + lost},
    };
    const QList<NOTEID> ids =
        OpenDatabase({Doc({notesrt::ItemSpec::html(QStringLiteral("Body"), QStringLiteral("<p>Hi</p>"))}),
                      Doc({RichText("Body", {QStringLiteral("Hello")})})});
    source.SetMainFrame(&frame);
    for (const PlantedCase &c : cases) {
        SCOPED_TRACE(c.file);
        // The files of the case before go first, so the FIFO is what the conversion meets.
        source.RemoveItemWorkFiles();
        const QString planted = workFolder + QLatin1String(c.file);
        ASSERT_EQ(::mkfifo(QFile::encodeName(planted).constData(), 0600), 0) << std::strerror(errno);
        source.SetSavingMode(c.savingMode);
        source.m_fileSizeOf = nullptr;
        if (c.exportSize >= 0)
            source.m_fileSizeOf = [size = c.exportSize](const QString &) { return size; };
        source.m_itemLosses.clear();
        int result = -1;
        QString text, html;
        EXPECT_TRUE(ferrytest::runsWithin(std::chrono::seconds(20), {planted}, [&] {
            result = Convert(ids[c.file == QByteArrayView("ch333.html") ? 0 : 1], &text, &html);
        })) << "the conversion waited for the FIFO";
        EXPECT_EQ(result, c.result);
        const QString reason = QStringLiteral("\"%1\" is a FIFO, not a regular file").arg(planted);
        EXPECT_EQ(source.m_strBodyFileError, c.loss.isEmpty() ? reason : QString());
        EXPECT_EQ(source.m_itemLosses, c.loss.isEmpty() ? QStringList() : QStringList{c.loss.arg(reason)});
    }
}

TEST_F(BodyConversion, NoMainFrameOrAFailedRefreshConvertsNothing)
{
    const QList<NOTEID> ids = OpenDatabase({Doc({RichText("Body", {QStringLiteral("Text")})})});
    source.SetSavingMode(1);
    QString text = kKept, html = kKept;
    EXPECT_EQ(Convert(ids[0], &text, &html), 0);
    EXPECT_EQ(WorkFiles(), QStringList());
    EXPECT_EQ(text, kKept);

    // The refresh fails, whether the library raises its error or returns it.
    source.SetMainFrame(&frame);
    notesrt::faults::inject(QStringLiteral("LNNote::RefreshObjectFromNoteHandle"), LNERR_READ_FAILED, QString(),
                            ids[0]);
    for (const bool raised : {true, false}) {
        SCOPED_TRACE(raised);
        LNSetThrowAllErrorsGlobal(raised);
        EXPECT_EQ(Convert(ids[0], &text, &html), 0);
        EXPECT_EQ(WorkFiles(), QStringList());
        EXPECT_EQ(text, kKept);
    }
    LNSetThrowAllErrorsGlobal(true);
}

TEST_F(BodyConversion, APieceReadThatDoesNotMoveOnEndsTheReading)
{
    const QList<NOTEID> ids = OpenDatabase({Doc({RichText("Body", {QStringLiteral("Some text")})})});
    LNDocument document = source.OpenDocument(ids[0]);
    LNRichText richText;
    ASSERT_EQ(document.GetItem(LNString("Body"), &richText), LNNOERROR);
    LNRTCursor start, end;
    ASSERT_EQ(richText.GetCursor(&start), LNNOERROR);
    ASSERT_EQ(richText.GetEndCursor(&end), LNNOERROR);

    // A library that gives text but leaves the cursor where it was (after three
    // reads it gives nothing, so that a reading without the guard still ends).
    int reads = 0;
    const QString stuck = ReadRichTextPieces(start, end, [&reads](const LNRTCursor &from, const LNRTCursor &,
                                                                   LNRTCursor *next) {
        *next = from;
        return ++reads <= 3 ? QStringLiteral("x") : QString();
    });
    EXPECT_EQ(stuck, QStringLiteral("x"));
    EXPECT_EQ(reads, 1);

    // Two pieces, the cursor moving on by four units each time, and the end.
    const QString moving = ReadRichTextPieces(start, end, [](const LNRTCursor &from, const LNRTCursor &to,
                                                             LNRTCursor *next) {
        *next = from;
        *next += 4;
        return (*next < to) ? QStringLiteral("abcd") : QStringLiteral("e");
    });
    EXPECT_EQ(moving, QStringLiteral("abcdabcde"));
}
