/*
 * Reads rich-text bodies through the LN C++ classes over a database built in SetUp. It holds a
 * formatted paragraph with a table, a 3000-paragraph text, plain and HTML MIME notes, a broken
 * MIME stream, rich text that does not decode, and an encoding cut five bytes short. Tests go from
 * LNDocument to LNRichText with GetItem, then read plain text whole or between cursors and export
 * TXT and RTF. They also check the damage statuses, the parser error handler that lets a reader go
 * on, and the StopQuestion that stops a reading.
 */
#include "notes_test_support.h"

#include "platform/richtext/codec.h"
#include "platform/richtext/stop_question.h"

#include <QFile>

using namespace notesrt;

namespace {

// Its plain text is "Dear Zoë €", then "a1" tab "b1", each block ending in CRLF. "Dear " is 5
// characters, so a cursor moved by 5 starts at "Zoë".
richtext::Document formatted()
{
    richtext::TextStyle bold;
    bold.bold = true;
    richtext::Table table;
    table.rows = {{richtext::TableCell{{richtext::Paragraph{{richtext::TextRun{QStringLiteral("a1"), {}}}, {}}}},
                   richtext::TableCell{{richtext::Paragraph{{richtext::TextRun{QStringLiteral("b1"), {}}}, {}}}}}};
    return richtext::Document{{richtext::Paragraph{{richtext::TextRun{QStringLiteral("Dear "), {}},
                                                   richtext::TextRun{QStringLiteral("Zoë €"), bold}},
                                                  {}},
                               table}};
}

// A long text of many paragraphs, with multi-byte characters, so pieces end inside them.
richtext::Document longDocument(QString *plain)
{
    richtext::Document doc;
    for (int i = 0; i < 3000; ++i) {
        // Each line repeats three times and holds characters of two, three and four UTF-8 bytes,
        // so a byte limit can fall inside any of them.
        const QString line = QStringLiteral("Zeile %1 äöü € 😀 ").arg(i).repeated(3);
        doc.blocks.append(richtext::Paragraph{{richtext::TextRun{line, {}}}, {}});
        *plain += line + QStringLiteral("\r\n");
    }
    return doc;
}

const QByteArray kPlainMime =
    "From: Ann <ann@example.com>\r\nTo: bob@example.com\r\nSubject: Hi\r\nMIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
    "--b1\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
    "Gr=C3=BC=C3=9Fe\r\nsecond line\r\n"
    "--b1\r\nContent-Type: application/pdf; name=\"a.pdf\"\r\nContent-Disposition: attachment; filename=\"a.pdf\"\r\n"
    "Content-Transfer-Encoding: base64\r\n\r\nJVBERg==\r\n--b1--\r\n";

const QByteArray kHtmlMime =
    "From: ann@example.com\r\nSubject: Html\r\nMIME-Version: 1.0\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
    "<html><head><style>p{}</style></head><body><p>One &amp; two</p><p>caf&#233;</p></body></html>\r\n";

} // namespace

class RichTextTest : public NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
        DatabaseBuilder b(path("rt.nsf"));
        formattedId = b.addDocument(DocumentSpec{{ItemSpec::richText(QStringLiteral("Body"), formatted())}, {}, {}, {}, {}});
        longId = b.addDocument(DocumentSpec{{ItemSpec::richText(QStringLiteral("Body"), longDocument(&longPlain))}, {}, {}, {}, {}});
        DocumentSpec plainMime;
        plainMime.items = {ItemSpec::text(QStringLiteral("Subject"), QStringLiteral("Hi"))};
        plainMime.mimeStream = kPlainMime;
        plainMimeId = b.addDocument(plainMime);
        DocumentSpec htmlMime;
        htmlMime.mimeStream = kHtmlMime;
        htmlMimeId = b.addDocument(htmlMime);
        DocumentSpec broken;
        broken.mimeStream = "this is no message at all";
        brokenMimeId = b.addDocument(broken);
        damagedId = b.addDocument(DocumentSpec{{ItemSpec{"Body", LNITEMTYPE_RICHTEXT, "\xff\x00garbage"}}, {}, {}, {}, {}});
        {
            const QByteArray whole = richtext::encode(formatted());
            // The encoding of formatted() without its last five bytes; only the paragraph before
            // the table survives, as DamagedContentGivesAStatus shows.
            cutId = b.addDocument(DocumentSpec{{ItemSpec{"Body", LNITEMTYPE_RICHTEXT, whole.left(whole.size() - 5)}}, {}, {}, {}, {}});
        }
        b.finish();
        // Opened only after finish, once the file is complete.
        db = openLocal(QStringLiteral("rt.nsf"));
    }

    // Opens the note and checks GetItem's status against the one the caller expects; on a failure
    // the returned object is still empty.
    LNRichText body(NOTEID id, LNNOTEOPENFLAGS flags = 0, LNSTATUS expected = LNNOERROR)
    {
        LNDocument doc;
        EXPECT_EQ(db.GetDocument(id, &doc), LNNOERROR);
        EXPECT_EQ(doc.Open(flags), LNNOERROR);
        LNRichText rt;
        EXPECT_EQ(doc.GetItem("Body", &rt), expected);
        return rt;
    }

    NOTEID formattedId = 0, longId = 0, plainMimeId = 0, htmlMimeId = 0, brokenMimeId = 0, damagedId = 0, cutId = 0;
    QString longPlain;
    LNDatabase db;
};

TEST_F(RichTextTest, PlainTextOfParagraphsAndTables)
{
    LNRichText rt = body(formattedId);
    LNString text;
    ASSERT_EQ(rt.GetText(&text), LNNOERROR);
    EXPECT_EQ(qs(text), QStringLiteral("Dear Zoë €\r\na1\tb1\r\n"));
    LNRTCursor start;
    ASSERT_EQ(rt.GetCursor(&start), LNNOERROR);
    start += 5;
    ASSERT_EQ(rt.GetText(&text, start), LNNOERROR);
    EXPECT_EQ(qs(text), QStringLiteral("Zoë €\r\na1\tb1\r\n"));
}

TEST_F(RichTextTest, CursorReadIsCutAtTheMaximumWithAWarning)
{
    // Errors would be thrown from here on, yet the too-much-text warning below still comes back as
    // a status.
    LNSetThrowAllErrorsGlobal(true);  // a warning is returned, never raised
    LNRichText rt = body(longId);
    LNString whole;
    ASSERT_EQ(rt.GetText(&whole), LNNOERROR);
    EXPECT_EQ(qs(whole), longPlain);
    // The whole text is over three times the limit, so reading it piece by piece takes at least
    // four pieces, as checked at the end.
    ASSERT_GT(whole.GetByteLength(), 3 * LNRichText::kMaxReadBytes);

    LNRTCursor start, end;
    ASSERT_EQ(rt.GetCursor(&start), LNNOERROR);
    ASSERT_EQ(rt.GetEndCursor(&end), LNNOERROR);
    // Cursor distance counts UTF-16 units like QString::size, so each emoji counts 2.
    EXPECT_EQ(end - start, longPlain.size());
    LNString first;
    EXPECT_EQ(rt.GetText(&first, start), LNWARN_TOO_MUCH_TEXT);
    EXPECT_LE(first.GetByteLength(), LNRichText::kMaxReadBytes);
    // A piece ends on a whole character, so at most 3 bytes below the limit go unused: a 4-byte
    // character that does not fit is left for the next piece.
    EXPECT_GT(first.GetByteLength(), LNRichText::kMaxReadBytes - 4);
    EXPECT_TRUE(longPlain.startsWith(qs(first)));

    // Piece by piece with a second object over the same item, as a reader that met
    // the warning does: the pieces put together are the whole text.
    LNRichText second = body(longId);
    LNRTCursor cursor, stop;
    second.GetCursor(&cursor);
    second.GetEndCursor(&stop);
    QString joined;
    int pieces = 0;
    for (;;) {
        LNString piece;
        // The cursor after the piece is written back into cursor; an empty piece marks the end.
        ASSERT_EQ(second.GetText(cursor, stop, &piece, &cursor), LNNOERROR);
        if (piece.GetByteLength() == 0)
            break;
        // No replacement character means that no piece split a character.
        EXPECT_FALSE(QString::fromUtf8(piece.bytes()).contains(QChar::ReplacementCharacter));
        joined += qs(piece);
        ++pieces;
    }
    EXPECT_EQ(joined, longPlain);
    EXPECT_GE(pieces, 4);
}

TEST_F(RichTextTest, CursorsOfOtherTextAreRefused)
{
    LNRichText a = body(formattedId);
    LNRichText b = body(longId);
    LNRTCursor ca, cb;
    a.GetCursor(&ca);
    b.GetEndCursor(&cb);
    LNString text;
    // A cursor of another rich-text object is refused, even when paired with one of this object.
    EXPECT_EQ(a.GetText(ca, cb, &text), LNERR_CURSOR_INVALID);
}

TEST_F(RichTextTest, ExportTxtAndRtf)
{
    LNRichText rt = body(formattedId);
    LNRTCursor start, end;
    rt.GetCursor(&start);
    rt.GetEndCursor(&end);
    const QString txt = path("body.txt"), rtf = path("body.rtf");
    ASSERT_EQ(rt.Export(ln(txt), start, end, "TXT"), LNNOERROR);
    ASSERT_EQ(rt.Export(ln(rtf), "nxrtf2.dll", start, end, "RTF"), LNNOERROR);
    QFile t(txt), r(rtf);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.readAll(), QByteArray("Dear Zo\xeb \x80\r\na1\tb1\r\n"));  // Windows-1252
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    const QByteArray bytes = r.readAll();
    EXPECT_TRUE(bytes.startsWith("{\\rtf1"));
    EXPECT_TRUE(bytes.contains("\\u235?"));   // ë
    EXPECT_TRUE(bytes.contains("\\u8364?"));  // €
    EXPECT_FALSE(bytes.contains('\0'));
    for (char c : bytes)
        EXPECT_EQ(c & 0x80, 0);
    // An unknown format name is refused, and a path in a folder that does not exist fails to
    // write.
    EXPECT_EQ(rt.Export(ln(txt), start, end, "DOC"), LNERR_EXPORT_FORMAT);
    EXPECT_EQ(rt.Export(ln(path("missing/dir/x.rtf")), start, end, "RTF"), LNERR_FILE_WRITE);
}

TEST_F(RichTextTest, MimeNoteShowsItsTextPartAsRichTextOrItsStreamWhenRaw)
{
    LNString text;
    ASSERT_EQ(body(plainMimeId).GetText(&text), LNNOERROR);
    // The quoted-printable text part is decoded, and the PDF attachment adds nothing.
    EXPECT_EQ(qs(text), QStringLiteral("Grüße\r\nsecond line\r\n"));
    ASSERT_EQ(body(htmlMimeId).GetText(&text), LNNOERROR);
    // Markup and the style are dropped, each paragraph becomes a line, and entities are decoded.
    EXPECT_EQ(qs(text), QStringLiteral("One & two\r\ncafé\r\n"));

    LNDocument raw;
    db.GetDocument(plainMimeId, &raw);
    // Opened raw, Body stays a MIME part whose value holds the stored stream.
    ASSERT_EQ(raw.Open(LNNOTEOPENFLAGS_RAW_MIME), LNNOERROR);
    EXPECT_EQ(raw.GetItemType("Body"), LNITEMTYPE_MIME_PART);
    LNItem item;
    ASSERT_EQ(raw.GetItem("Body", &item), LNNOERROR);
    QByteArray value(item.GetValueSize(), '\0');
    LNINT read = 0;
    ASSERT_EQ(item.Read(0, value.size(), value.data(), &read), LNNOERROR);
    // Past its first two bytes, the value is exactly the stream the note was built with.
    EXPECT_EQ(value.mid(2), kPlainMime);
    EXPECT_TRUE(raw.HasItem("Subject"));
}

TEST_F(RichTextTest, DamagedContentGivesAStatus)
{
    LNDocument broken;
    db.GetDocument(brokenMimeId, &broken);
    ASSERT_EQ(broken.Open(0), LNNOERROR);
    // The broken stream still shows Body as rich text; only reading it fails with a MIME status.
    EXPECT_EQ(broken.GetItemType("Body"), LNITEMTYPE_RICHTEXT);
    LNRichText rt;
    EXPECT_EQ(broken.GetItem("Body", &rt), LNERR_MIME_DAMAGED);
    body(damagedId, 0, LNERR_RICHTEXT_DAMAGED);

    body(cutId, 0, LNERR_RICHTEXT_DAMAGED);

    // With a parser error handler that lets the reader go on, damaged rich text is
    // read as far as it goes: nothing of garbage, the paragraphs before the cut of
    // a value cut short (its table was in the part cut off).
    session.SetRTParserErrorHandler([](LNSTATUS) -> LNSTATUS { return 0; });
    // With the handler returning 0, garbage reads as no text at all, while the cut value keeps its
    // first paragraph.
    for (const auto &[id, expected] : {std::pair{damagedId, QString()}, std::pair{cutId, QStringLiteral("Dear Zoë €\r\n")}}) {
        LNString text;
        ASSERT_EQ(body(id).GetText(&text), LNNOERROR);
        EXPECT_EQ(qs(text), expected);
    }
    session.SetRTParserErrorHandler(nullptr);
}

namespace {

richtext::Document lines(const QStringList &texts)
{
    richtext::Document doc;
    for (const QString &text : texts)
        doc.blocks.append(richtext::Paragraph{{richtext::TextRun{text, {}}}, {}});
    return doc;
}

// A rich-text value cut inside its last paragraph.
QByteArray cutInLastParagraph(const QStringList &texts)
{
    const QByteArray whole = richtext::encode(lines(texts));
    // Three bytes off the end lands inside the last paragraph.
    return whole.left(whole.size() - 3);
}

} // namespace

TEST_F(RichTextTest, BodyStoredAsSeveralItemsIsReadWholeInOrder)
{
    // The damaged item holds "two" and a cut "lost"; read on past the damage, "two" is kept and
    // "lost" is dropped.
    const ItemSpec damaged{"Body", LNITEMTYPE_RICHTEXT, cutInLastParagraph({QStringLiteral("two"), QStringLiteral("lost")})};
    NOTEID splitId = 0, damagedId = 0;
    {
        DatabaseBuilder b(path("split.nsf"));
        // A Subject item between the Body items does not break them apart; all three are joined in
        // order.
        splitId = b.addDocument(DocumentSpec{{ItemSpec::richText(QStringLiteral("Body"), lines({QStringLiteral("one")})),
                                              ItemSpec::text(QStringLiteral("Subject"), QStringLiteral("between")),
                                              ItemSpec::richText(QStringLiteral("Body"), lines({QStringLiteral("two")})),
                                              ItemSpec::richText(QStringLiteral("Body"), lines({QStringLiteral("three")}))},
                                             {}, {}, {}, {}});
        damagedId = b.addDocument(DocumentSpec{{ItemSpec::richText(QStringLiteral("Body"), lines({QStringLiteral("one")})),
                                                damaged,
                                                ItemSpec::richText(QStringLiteral("Body"), lines({QStringLiteral("three")}))},
                                               {}, {}, {}, {}});
        b.finish();
    }
    LNDatabase split = openLocal(QStringLiteral("split.nsf"));
    // Reads text only when GetItem is expected to succeed; otherwise it returns an empty string.
    const auto bodyText = [&split](NOTEID id, LNSTATUS expected) {
        LNDocument doc;
        EXPECT_EQ(split.GetDocument(id, &doc), LNNOERROR);
        EXPECT_EQ(doc.Open(0), LNNOERROR);
        LNRichText rt;
        EXPECT_EQ(doc.GetItem("Body", &rt), expected);
        LNString text;
        if (expected == LNNOERROR) {
            EXPECT_EQ(rt.GetText(&text), LNNOERROR);
        }
        return QString::fromUtf8(text.bytes());
    };
    EXPECT_EQ(bodyText(splitId, LNNOERROR), QStringLiteral("one\r\ntwo\r\nthree\r\n"));
    // One damaged item of three: the reader is asked, and if it goes on it gets
    // everything that can be read, in order.
    bodyText(damagedId, LNERR_RICHTEXT_DAMAGED);
    session.SetRTParserErrorHandler([](LNSTATUS) -> LNSTATUS { return 0; });
    EXPECT_EQ(bodyText(damagedId, LNNOERROR), QStringLiteral("one\r\ntwo\r\nthree\r\n"));
    session.SetRTParserErrorHandler(nullptr);
}

// A reading asked to stop (platform/richtext/stop_question.h) between the
// blocks of its decoding or rendering gives its own status: the rich text is
// not taken for damaged, nothing cut short is kept for the next reading, and
// an export asked to stop writes nothing.
TEST_F(RichTextTest, AReadingAskedToStopGivesItsStatusAndKeepsNothing)
{
    int damagedCalls = 0;
    // The handler lambda captures nothing, so it reaches the counter through a static pointer.
    static int *calls = nullptr;
    calls = &damagedCalls;
    session.SetRTParserErrorHandler([](LNSTATUS) -> LNSTATUS {
        ++*calls;
        return 0;
    });
    LNDocument doc;
    ASSERT_EQ(db.GetDocument(longId, &doc), LNNOERROR);
    ASSERT_EQ(doc.Open(), LNNOERROR);
    for (const int yesAt : {1, 1000, 4000}) {
        SCOPED_TRACE(yesAt);
        int asked = 0;
        const richtext::StopQuestion stop([&] { return ++asked >= yesAt; });
        LNRichText rt;
        EXPECT_EQ(doc.GetItem("Body", &rt), LNERR_STOPPED);
        // The question is asked until it says yes, yesAt times exactly. Reaching 4000 on a text of
        // 3000 paragraphs shows it is asked more than once per paragraph.
        EXPECT_EQ(asked, yesAt);
    }
    // A stop is never reported to the damage handler.
    EXPECT_EQ(damagedCalls, 0);
    LNRichText rt;
    // After the stopped readings a fresh GetItem reads the whole text, so nothing cut short was
    // kept.
    ASSERT_EQ(doc.GetItem("Body", &rt), LNNOERROR);
    LNString whole;
    ASSERT_EQ(rt.GetText(&whole), LNNOERROR);
    EXPECT_EQ(qs(whole), longPlain);

    LNRTCursor start, end;
    rt.GetCursor(&start);
    rt.GetEndCursor(&end);
    const QString rtf = path("stopped.rtf");
    {
        // This question says yes at once and holds only while it is in scope.
        const richtext::StopQuestion stop([] { return true; });
        EXPECT_EQ(rt.Export(ln(rtf), start, end, "RTF"), LNERR_STOPPED);
    }
    EXPECT_FALSE(QFile::exists(rtf));
    session.SetRTParserErrorHandler(nullptr);
}
