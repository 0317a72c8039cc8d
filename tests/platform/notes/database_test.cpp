/*
 * Tests the object-style reader over databases built on disk. The first kind is a mail database
 * built for each test, with one document holding every item kind. The second kind is a file whose
 * stored rows are changed through SQL after it is built. DatabaseTest checks titles, the stored
 * order of views and folders, folder entries with category rows, item types and values,
 * case-sensitive item names, raw item bytes, headers readable before a note is opened, and nested
 * open and close counts. StoredRowsTest writes rows a sound builder never makes, such as overwide
 * ids, out-of-range dates, cut-short text lists and stray rows, and checks that each is read as
 * damaged, read with a warning, or not read at all.
 */
#include "notes_test_support.h"
#include "nsf_sql.h"

using namespace notesrt;

namespace {

// Builds a rich-text body with one left-aligned paragraph per line, each holding a single unstyled
// run.
richtext::Document paragraphs(const QStringList &lines)
{
    richtext::Document doc;
    for (const QString &line : lines)
        doc.blocks.append(richtext::Paragraph{{richtext::TextRun{line, {}}}, richtext::Alignment::Left});
    return doc;
}

} // namespace

class DatabaseTest : public NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
        DatabaseBuilder b(path("mail.nsf"), QStringLiteral("Ann's mail"));
        DocumentSpec mail;
        // Each item feeds a test below: the two spellings of country differ only in case, the
        // second PostedDate has a date but no time, and Bad holds a byte that is not valid UTF-8.
        mail.items = {
            ItemSpec::text(QStringLiteral("Subject"), QStringLiteral("Grüße")),
            ItemSpec::text(QStringLiteral("SendTo"), QStringList{QStringLiteral("a@x.org"), QStringLiteral("b@y.org")}),
            ItemSpec::text(QStringLiteral("country"), QStringLiteral("lower")),
            ItemSpec::text(QStringLiteral("Country"), QStringLiteral("upper")),
            ItemSpec::numbers(QStringLiteral("Importance"), {1, 2.5}),
            ItemSpec::datetimes(QStringLiteral("PostedDate"),
                                {LNDatetime::fromParts(QDate(2021, 3, 7), QTime(14, 5, 9)),
                                 LNDatetime::fromParts(QDate(2021, 3, 8), std::nullopt)}),
            ItemSpec::richText(QStringLiteral("Body"), paragraphs({QStringLiteral("Hello"), QStringLiteral("World")})),
            ItemSpec::html(QStringLiteral("HtmlBody"), QStringLiteral("<p>Hé</p>")),
            ItemSpec::raw(QStringLiteral("$Raw"), QByteArray("\x00\x01\x02", 3)),
            ItemSpec::textBytes(QStringLiteral("Bad"), {QByteArray("M\xfcller")}),
        };
        // The created time lands in the note header, which is read before the note is opened.
        mail.created = LNDatetime::fromParts(QDate(2021, 3, 6), QTime(8, 0, 0));
        mailId = b.addDocument(mail);
        otherId = b.addDocument(DocumentSpec{});
        // The category row sits between the two documents, so the test can check that entries keep
        // their stored order and that a category row opens no document.
        b.addViewFolder(QStringLiteral("($Inbox)"), true,
                        {EntrySpec::document(mailId), EntrySpec::categoryRow(QStringLiteral("2021")),
                         EntrySpec::document(otherId)});
        // The false argument makes this a view; it is the one entry left out when GetViewFolders
        // is asked for folders only, which gives 2 of 3.
        b.addViewFolder(QStringLiteral("($All)"), false, {EntrySpec::document(otherId)});
        b.addViewFolder(QStringLiteral("Projects\\2019\\Q1"), true);
        b.finish();
        db = openLocal(QStringLiteral("mail.nsf"));
    }

    LNDocument openMail()
    {
        LNDocument doc;
        EXPECT_EQ(db.GetDocument(mailId, &doc), LNNOERROR);
        EXPECT_EQ(doc.Open(0), LNNOERROR);
        return doc;
    }

    NOTEID mailId = 0, otherId = 0;
    LNDatabase db;
};

TEST_F(DatabaseTest, DatabaseNamesAndFoldersInStoredOrder)
{
    EXPECT_EQ(qs(db.GetTitle()), QStringLiteral("Ann's mail"));
    EXPECT_EQ(qs(db.GetFileName()), QStringLiteral("mail.nsf"));
    EXPECT_EQ(qs(db.GetServer()), QString());
    LNViewFolderArray all, folders;
    ASSERT_EQ(db.GetViewFolders(&all, true), LNNOERROR);
    ASSERT_EQ(db.GetViewFolders(&folders, false), LNNOERROR);
    ASSERT_EQ(all.GetCount(), 3);
    EXPECT_EQ(qs(all[0].GetName()), QStringLiteral("($Inbox)"));
    EXPECT_TRUE(all[0].IsFolder());
    EXPECT_FALSE(all[1].IsFolder());
    EXPECT_EQ(qs(all[2].GetName()), QStringLiteral("Projects\\2019\\Q1"));
    EXPECT_EQ(folders.GetCount(), 2);
}

TEST_F(DatabaseTest, FolderEntriesKeepTheirOrderAndCategoryRows)
{
    LNViewFolderArray all;
    ASSERT_EQ(db.GetViewFolders(&all), LNNOERROR);
    LNViewFolder inbox = all[0];
    // Entries are loaded by Open, so the count is 0 until then.
    EXPECT_EQ(inbox.GetEntryCount(), 0);  // not open yet
    ASSERT_EQ(inbox.Open(0), LNNOERROR);
    ASSERT_EQ(inbox.GetEntryCount(), 3);
    EXPECT_EQ(inbox[0].GetNoteID(), mailId);
    EXPECT_TRUE(inbox[1].IsCategory());
    EXPECT_EQ(inbox[2].GetNoteID(), otherId);
    LNDocument doc;
    EXPECT_EQ(inbox[1].GetDocument(&doc), LNERR_ENTRY_NOT_DOCUMENT);
    ASSERT_EQ(inbox[0].GetDocument(&doc), LNNOERROR);
    EXPECT_EQ(doc.GetNoteID(), mailId);
    EXPECT_EQ(inbox.Close(), LNNOERROR);
    // A second Close reports the folder as not open instead of succeeding again.
    EXPECT_EQ(inbox.Close(), LNERR_NOTE_NOT_OPEN);
}

TEST_F(DatabaseTest, ItemTypesAndValues)
{
    LNDocument doc = openMail();
    struct Case {
        const char *name;
        LNITEMTYPE type;
        const char *text;  // LNText::GetText with ";", or nullptr when not a text
    } cases[] = {
        {"Subject", LNITEMTYPE_TEXT, "Grüße"},
        {"SendTo", LNITEMTYPE_TEXT, "a@x.org;b@y.org"},
        {"Importance", LNITEMTYPE_NUMBERS, "1;2.5"},
        {"PostedDate", LNITEMTYPE_DATETIMES, "03/07/2021 02:05:09 PM;03/08/2021"},
        {"Body", LNITEMTYPE_RICHTEXT, nullptr},
        {"HtmlBody", LNITEMTYPE_HTML, nullptr},
        {"$Raw", LNITEMTYPE_RAW, nullptr},
        {"Missing", LNITEMTYPE_ERROR, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(doc.GetItemType(c.name), c.type);
        EXPECT_EQ(doc.HasItem(c.name), c.type != LNITEMTYPE_ERROR);
        LNText text;
        const LNSTATUS status = doc.GetItem(c.name, &text);
        if (c.text) {
            ASSERT_EQ(status, LNNOERROR);
            LNString joined;
            ASSERT_EQ(text.GetText(&joined, ";"), LNNOERROR);
            EXPECT_EQ(qs(joined), QString::fromUtf8(c.text));
        } else {
            // A missing item reports not found; an item of another type reports a type mismatch,
            // not an empty list.
            EXPECT_EQ(status, c.type == LNITEMTYPE_ERROR ? LNERR_ITEM_NOT_FOUND : LNERR_ITEM_TYPE_MISMATCH);
        }
    }
    LNDatetimes dates;
    ASSERT_EQ(doc.GetItem("PostedDate", &dates), LNNOERROR);
    ASSERT_EQ(dates.GetCount(), 2);
    EXPECT_EQ(dates[0].GetHour(), 14);
    EXPECT_FALSE(dates[1].IsTimeSet());
    // The mismatch also holds the other way round: a text item cannot be read into a date list.
    EXPECT_EQ(doc.GetItem("Subject", &dates), LNERR_ITEM_TYPE_MISMATCH);
}

TEST_F(DatabaseTest, ItemNamesAreCaseSensitive)
{
    LNDocument doc = openMail();
    LNText text;
    LNString value;
    ASSERT_EQ(doc.GetItem("country", &text), LNNOERROR);
    text.GetText(&value, ";");
    EXPECT_EQ(qs(value), QStringLiteral("lower"));
    ASSERT_EQ(doc.GetItem("Country", &text), LNNOERROR);
    text.GetText(&value, ";");
    EXPECT_EQ(qs(value), QStringLiteral("upper"));
    EXPECT_FALSE(doc.HasItem("COUNTRY"));
    EXPECT_FALSE(doc.HasItem("subject"));
}

TEST_F(DatabaseTest, RawValueCarriesTheTypeWord)
{
    LNDocument doc = openMail();
    LNItem html;
    ASSERT_EQ(doc.GetItem("HtmlBody", &html), LNNOERROR);
    // The value begins with a two-byte type word, followed by the HTML as UTF-16 little-endian at
    // two bytes per character: 2 + 9 × 2 = 20 bytes.
    const QByteArray expected = QByteArray("\x15\x00", 2) + QByteArray("<\0p\0>\0H\0\xe9\0<\0/\0p\0>\0", 18);
    ASSERT_EQ(html.GetValueSize(), expected.size());
    // Four spare bytes show that Read stops at the end of the value and reports only what it read.
    QByteArray buffer(expected.size() + 4, '\0');
    LNINT read = 0;
    ASSERT_EQ(html.Read(0, LNINT(buffer.size()), buffer.data(), &read), LNNOERROR);
    EXPECT_EQ(read, expected.size());
    EXPECT_EQ(buffer.left(read), expected);
    // Offset 2 skips the type word, so four bytes give the first two characters.
    ASSERT_EQ(html.Read(2, 4, buffer.data(), &read), LNNOERROR);
    EXPECT_EQ(buffer.left(read), QByteArray("<\0p\0", 4));
}

TEST_F(DatabaseTest, InvalidUtf8StaysAsRawBytes)
{
    LNDocument doc = openMail();
    LNText text;
    ASSERT_EQ(doc.GetItem("Bad", &text), LNNOERROR);
    EXPECT_EQ(text[0].bytes(), QByteArray("M\xfcller"));
    char16_t buffer[32];
    LNINT length;
    // Translation fails on the byte that is not UTF-8, while bytes() above still returns the
    // stored value unchanged.
    EXPECT_EQ(LNStringTranslate(text[0], 0, sizeof buffer, buffer, &length), LNERR_TRANSLATE_FAILED);
}

TEST_F(DatabaseTest, NoteHeaderWithoutOpeningItemsOnlyWhenOpen)
{
    LNDocument doc;
    ASSERT_EQ(db.GetDocument(mailId, &doc), LNNOERROR);
    LNDatetime created;
    // GetDocument alone gives the header, so the created time and size can be read, but items are
    // not there until Open.
    ASSERT_EQ(doc.GetCreated(&created), LNNOERROR);
    LNString text;
    created.GetText(&text);
    EXPECT_STREQ(text.GetBuf(), "03/06/2021 08:00:00 AM");
    EXPECT_GT(doc.GetSize(), 200);
    EXPECT_FALSE(doc.HasItem("Subject"));
    EXPECT_EQ(doc.RefreshObjectFromNoteHandle(), LNERR_NOTE_NOT_OPEN);
    // Copies share one note, so opening the copy makes doc open as well, and closing the copy
    // closes doc too.
    LNDocument copy = doc;  // copies share the note
    ASSERT_EQ(copy.Open(0), LNNOERROR);
    EXPECT_TRUE(doc.HasItem("Subject"));
    EXPECT_EQ(doc.RefreshObjectFromNoteHandle(), LNNOERROR);
    EXPECT_EQ(copy.Close(), LNNOERROR);
    EXPECT_FALSE(doc.IsOpen());

    LNViewFolderArray all;
    db.GetViewFolders(&all);
    LNDocument notADocument;
    // A view or folder has a note id too, but GetDocument refuses it as not a document.
    EXPECT_EQ(db.GetDocument(all[0].GetNoteID(), &notADocument), LNERR_NOT_A_DOCUMENT);
    EXPECT_EQ(db.GetDocument(9999, &notADocument), LNERR_NOTE_NOT_FOUND);
}

TEST_F(DatabaseTest, SentDateOfAMailMessage)
{
    LNDocument doc = openMail();
    LNDatetime sent;
    // The sent date matches the first PostedDate value (the 7th), not the created time (the 6th).
    ASSERT_EQ(LNMailMessage(doc).GetDateSent(&sent), LNNOERROR);
    EXPECT_EQ(sent.GetDay(), 7);
    LNDocument other;
    db.GetDocument(otherId, &other);
    other.Open(0);
    // The other document has no PostedDate, so the status is returned while errors do not yet
    // throw.
    EXPECT_EQ(LNMailMessage(other).GetDateSent(&sent), LNERR_NO_SENT_DATE);
    // From here on, the same failure is thrown as an LNStatusError carrying the status.
    LNSetThrowAllErrorsGlobal(true);
    try {
        LNMailMessage(other).GetDateSent(&sent);
        ADD_FAILURE() << "no exception";
    } catch (const LNStatusError &e) {
        EXPECT_EQ(e.GetStatus(), LNERR_NO_SENT_DATE);
    }
}

TEST_F(DatabaseTest, CloseNestsAndClosedDatabaseRefusesReads)
{
    // db is already open once from SetUp; opening the copy adds a second count, so the first Close
    // leaves it open.
    LNDatabase again = db;
    ASSERT_EQ(again.Open(), LNNOERROR);
    EXPECT_EQ(db.Close(), LNNOERROR);
    EXPECT_TRUE(db.IsOpen());
    EXPECT_EQ(db.Close(), LNNOERROR);
    EXPECT_FALSE(db.IsOpen());
    LNViewFolderArray all;
    // Once the count reaches zero, reads and any further Close report the database as not open.
    EXPECT_EQ(db.GetViewFolders(&all), LNERR_DATABASE_NOT_OPEN);
    EXPECT_EQ(db.Close(), LNERR_DATABASE_NOT_OPEN);
}

// Rows a damaged or hostile file can hold, written into a good database.
class StoredRowsTest : public NotesTest {
protected:
    // Runs SQL straight on the file after the builder has finished, to store rows the builder
    // would not write.
    void sql(const QString &name, const QByteArray &statement) { ferrytest::RunSqlOnNsf(path(name), statement); }
};

TEST_F(StoredRowsTest, NoteIdsAreReadAtTheirFullWidth)
{
    NOTEID folderId = 0, movedId = 0, firstId = 0;
    {
        DatabaseBuilder b(path("ids.nsf"));
        firstId = b.addDocument(DocumentSpec{});
        const NOTEID second = b.addDocument(DocumentSpec{});
        // Its entries are added below by SQL, one per case, at positions 0 to 9 in table order.
        folderId = b.addViewFolder(QStringLiteral("Rows"), true);
        // A folder whose stored id does not fit 32 bits reads its own entries, not
        // those of the folder its id would be cut to.
        movedId = b.addViewFolder(QStringLiteral("Moved"), true, {EntrySpec::document(second)});
        b.finish();
    }
    // Only a positive integer below the category bit is kept as an entry's id. NULL reads as a
    // category row. Every other stored value reads as a damaged document row with id 0. Row 4 must
    // open the first document, so the test relies on that document having id 4. 2147483644 passes
    // the check but names no note, so opening it gives not found.
    struct Case {
        const char *stored;  // the entry's note_id as SQL
        bool category;
        NOTEID noteId;
        LNSTATUS status;
    } cases[] = {
        {"4", false, 4, LNNOERROR},
        {"NULL", true, NOTEID_CATEGORY | 1, LNERR_ENTRY_NOT_DOCUMENT},
        {"4294967300", false, 0, LNERR_ENTRY_DAMAGED},  // 2^32 + 4: never note 4
        {"'abc'", false, 0, LNERR_ENTRY_DAMAGED},       // no number: a document row all the same
        {"4.5", false, 0, LNERR_ENTRY_DAMAGED},
        {"x'04'", false, 0, LNERR_ENTRY_DAMAGED},
        {"0", false, 0, LNERR_ENTRY_DAMAGED},
        {"-4", false, 0, LNERR_ENTRY_DAMAGED},
        {"2147483648", false, 0, LNERR_ENTRY_DAMAGED},  // the bit of the rows without a document
        {"2147483644", false, 2147483644, LNERR_NOTE_NOT_FOUND},
    };
    QByteArray rows;
    for (size_t i = 0; i < std::size(cases); ++i)
        rows += QByteArray("INSERT INTO entries(view_id, position, note_id, category) VALUES(") + QByteArray::number(folderId)
                + ", " + QByteArray::number(qulonglong(i)) + ", " + cases[i].stored + ", NULL);";
    sql(QStringLiteral("ids.nsf"), rows);
    const QByteArray moved = QByteArray::number(qint64(movedId) + (qint64(1) << 32));
    // Both view_folders and entries are updated, so the raised id still links the Moved folder to
    // its single entry.
    sql(QStringLiteral("ids.nsf"), "UPDATE view_folders SET note_id = " + moved + " WHERE note_id = "
                                       + QByteArray::number(movedId) + "; UPDATE entries SET view_id = " + moved
                                       + " WHERE view_id = " + QByteArray::number(movedId) + ";");

    LNDatabase db = openLocal(QStringLiteral("ids.nsf"));
    LNViewFolderArray all;
    ASSERT_EQ(db.GetViewFolders(&all), LNNOERROR);
    // GetViewFolders returns them in stored order, so Rows is first and Moved second.
    LNViewFolder folder = all[0];
    ASSERT_EQ(folder.Open(0), LNNOERROR);
    ASSERT_EQ(folder.GetEntryCount(), LNINT(std::size(cases)));
    for (LNINT i = 0; i < folder.GetEntryCount(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.stored);
        const LNVFEntry entry = folder[i];
        EXPECT_EQ(bool(entry.IsCategory()), c.category);
        EXPECT_EQ(entry.GetNoteID(), c.noteId);
        LNDocument document;
        EXPECT_EQ(entry.GetDocument(&document), c.status);
        if (c.status == LNNOERROR) {
            EXPECT_EQ(document.GetNoteID(), firstId);
        }
    }
    LNViewFolder movedFolder = all[1];
    ASSERT_EQ(movedFolder.Open(0), LNNOERROR);
    EXPECT_EQ(movedFolder.GetEntryCount(), 1);
}

TEST_F(StoredRowsTest, DatesOutsideTheYearsOneTo9999AreDamaged)
{
    // Dates without a time, so their text form is the date alone.
    const auto day = [](const QDate &date) { return LNDatetime::fromParts(date, std::nullopt); };
    struct Case {
        QDate date;
        const char *text;  // nullptr: the value is damaged
    } cases[] = {
        {QDate(1, 1, 1), "01/01/0001"},
        {QDate(9999, 12, 31), "12/31/9999"},
        {QDate::fromJulianDay(1), nullptr},  // 11/25/-4714
        {QDate(-1, 12, 31), nullptr},
        {QDate(10000, 1, 1), nullptr},
    };
    QList<NOTEID> ids;
    NOTEID badHeader = 0;
    {
        DatabaseBuilder b(path("dates.nsf"));
        for (const Case &c : cases)
            ids << b.addDocument(DocumentSpec{{ItemSpec::datetimes(QStringLiteral("D"), {day(c.date)})}, {}, {}, {}, {}});
        DocumentSpec header;
        // A header created in year 10000 makes GetDocument itself fail, not just a later item
        // read.
        header.created = day(QDate(10000, 1, 1));
        badHeader = b.addDocument(header);
        b.finish();
    }
    LNDatabase db = openLocal(QStringLiteral("dates.nsf"));
    for (qsizetype i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        LNDocument doc;
        ASSERT_EQ(db.GetDocument(ids[i], &doc), LNNOERROR);
        ASSERT_EQ(doc.Open(0), LNNOERROR);
        LNDatetimes dates;
        LNText text;
        // An out-of-range date fails whether it is read as dates or as text.
        if (!cases[i].text) {
            EXPECT_EQ(doc.GetItem("D", &dates), LNERR_ITEM_DAMAGED);
            EXPECT_EQ(doc.GetItem("D", &text), LNERR_ITEM_DAMAGED);
            continue;
        }
        ASSERT_EQ(doc.GetItem("D", &text), LNNOERROR);
        EXPECT_EQ(qs(text[0]), QString::fromLatin1(cases[i].text));
    }
    LNDocument doc;
    EXPECT_EQ(db.GetDocument(badHeader, &doc), LNERR_DATABASE_DAMAGED);
}

// A text list whose stored bytes end early, or go on after its last value, is
// read as far as it is stored, with a warning; only a list without even its count
// fails. A damaged list of another type still fails.
TEST_F(StoredRowsTest, ADamagedTextListIsReadAsFarAsItIsStored)
{
    // The four bytes of v in the host's byte order, used for each count and length in a stored
    // list.
    const auto u32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
    struct Case {
        const char *what;
        QByteArray stored;
        LNSTATUS status;
        QStringList values;
    };
    // Grüße Café is 13 UTF-8 bytes, since ü, ß and é take two each. So length 12 stops inside é,
    // length 11 stops right after f, and both read Grüße Caf. The no-count case stores two bytes,
    // fewer than the four a count needs.
    const Case cases[] = {
        {"whole", u32(2) + u32(3) + "abc" + u32(1) + "d", LNNOERROR, {"abc", "d"}},
        {"length 255, three bytes there", u32(1) + u32(255) + "abc", LNWARN_ITEM_DAMAGED, {"abc"}},
        {"more values counted than stored", u32(3) + u32(1) + "a" + u32(1) + "b", LNWARN_ITEM_DAMAGED, {"a", "b"}},
        {"a length cut short", u32(2) + u32(1) + "a" + QByteArray("\x02\x00", 2), LNWARN_ITEM_DAMAGED, {"a"}},
        {"bytes after the last value", u32(1) + u32(3) + "abc" + "zz", LNWARN_ITEM_DAMAGED, {"abc"}},
        // Cut inside a character: the valid letters stay, the incomplete one goes.
        {"a length that ends inside a character", u32(1) + u32(12) + "Grüße Café", LNWARN_ITEM_DAMAGED, {"Grüße Caf"}},
        {"stored bytes that end inside a character", u32(2) + u32(1) + "a" + u32(20) + "Grüße \xF0\x9F\x98",
         LNWARN_ITEM_DAMAGED, {"a", "Grüße "}},
        {"a length that ends after a whole character", u32(1) + u32(11) + "Grüße Café", LNWARN_ITEM_DAMAGED, {"Grüße Caf"}},
        // A text in 8 bits is no UTF-8 before its end either: every byte stays.
        {"8-bit text cut short", u32(1) + u32(20) + "d\xe9j\xe0 \xe9", LNWARN_ITEM_DAMAGED,
         {QString::fromUtf8("d\xe9j\xe0 \xe9")}},
        {"no count", QByteArray("\x01\x00", 2), LNERR_ITEM_DAMAGED, {}},
    };
    QList<NOTEID> ids;
    {
        DatabaseBuilder b(path("texts.nsf"));
        for (const Case &c : cases)
            ids << b.addDocument(DocumentSpec{{ItemSpec{"T", LNITEMTYPE_TEXT, c.stored},
                                               ItemSpec{"N", LNITEMTYPE_NUMBERS, u32(2) + QByteArray(8, '\0')}},
                                              {}, {}, {}, {}});
        b.finish();
    }
    LNDatabase db = openLocal(QStringLiteral("texts.nsf"));
    for (qsizetype i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        LNDocument doc;
        ASSERT_EQ(db.GetDocument(ids[i], &doc), LNNOERROR);
        ASSERT_EQ(doc.Open(0), LNNOERROR);
        LNText text;
        // A warning still fills the list with whatever could be read, so the values are compared
        // for every status.
        EXPECT_EQ(doc.GetItem("T", &text), cases[i].status);
        QStringList values;
        for (LNINT v = 0; v < text.GetCount(); ++v)
            values << qs(text[v]);
        EXPECT_EQ(values, cases[i].values);
        EXPECT_EQ(doc.GetItem("N", &text), LNERR_ITEM_DAMAGED);
    }
}

// Documents are read ahead in the order of their ids; every order of reading still
// gives each document its own header, items and attachments, and rows whose note
// id is no integer belong to no document.
TEST_F(StoredRowsTest, DocumentsReadInAnyOrderGetOnlyTheirOwnRows)
{
    constexpr int kDocuments = 120;
    QList<NOTEID> ids;
    {
        DatabaseBuilder b(path("order.nsf"));
        for (int i = 0; i < kDocuments; ++i) {
            DocumentSpec spec{{ItemSpec::text(QStringLiteral("N"), QString::number(i)),
                               ItemSpec::text(QStringLiteral("Subject"), QStringLiteral("Mail %1").arg(i))},
                              {},
                              {},
                              {},
                              {}};
            // Every third document gets one attachment, so documents 0, 3, …, 117 have one and the
            // rest have none.
            if (i % 3 == 0)
                spec.attachments << AttachmentSpec{"file" + QByteArray::number(i) + ".txt", "x"};
            ids << b.addDocument(spec);
        }
        b.finish();
    }
    // Rows of no document between the first two, and the note of document 50 gone
    // with its rows left behind.
    const QByteArray between = QByteArray::number(ids[0]) + ".5";
    sql(QStringLiteral("order.nsf"),
        "INSERT INTO items(note_id, seq, name, type, value) SELECT " + between + ", seq, 'Stray', type, value FROM items"
        " WHERE note_id = " + QByteArray::number(ids[1]) + ";"
        "INSERT INTO items(note_id, seq, name, type, value) SELECT 'abc', seq, 'Stray', type, value FROM items LIMIT 1;"
        "INSERT INTO attachments(note_id, seq, name, size) VALUES(" + between + ", 0, 'stray.txt', 1);"
        "DELETE FROM notes WHERE note_id = " + QByteArray::number(ids[50]) + ";");

    // Every document in id order, then jumps back, repeats, goes to the end and back, and jumps
    // far ahead, so reads that depend on position are checked against each document's own rows.
    QList<int> order;
    for (int i = 0; i < kDocuments; ++i)
        order << i;                                   // onwards
    order << 0 << 1 << 1 << 119 << 2 << 118 << 3;     // back, again, to the end and back
    order << 4 << 100 << 101 << 49 << 50 << 51;       // far ahead, then back over the missing note
    LNDatabase db = openLocal(QStringLiteral("order.nsf"));
    for (int i : order) {
        SCOPED_TRACE(i);
        LNDocument doc;
        const LNSTATUS status = db.GetDocument(ids[i], &doc);
        // Its note row is gone but its items remain, so the document is not found instead of being
        // built from the leftover rows.
        if (i == 50) {
            EXPECT_EQ(status, LNERR_NOTE_NOT_FOUND);
            continue;
        }
        ASSERT_EQ(status, LNNOERROR);
        ASSERT_EQ(doc.Open(0), LNNOERROR);
        EXPECT_EQ(doc.GetNoteID(), ids[i]);
        LNText n;
        ASSERT_EQ(doc.GetItem("N", &n), LNNOERROR);
        EXPECT_EQ(qs(n[0]), QString::number(i));
        EXPECT_TRUE(doc.HasItem("Subject"));
        // Items stored under the non-integer ids must not show up on any document.
        EXPECT_FALSE(doc.HasItem("Stray"));
        LNAttachmentArray attachments;
        ASSERT_EQ(doc.GetAttachments(&attachments), LNNOERROR);
        // The stray attachment under the real-valued id must not add to any document's count.
        ASSERT_EQ(attachments.GetCount(), i % 3 == 0 ? 1 : 0);
        if (i % 3 == 0) {
            EXPECT_EQ(attachments[0].GetAttachmentName().bytes(), "file" + QByteArray::number(i) + ".txt");
        }
    }
}
