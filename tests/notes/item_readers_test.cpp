/*
 * Tests the readers that turn a Notes document's items into text: the internet address check,
 * blanking of control characters, the attachment summary, the text, date and attachment readers,
 * classification, and the loss notes an ItemReadLosses collector gathers. The pure helpers are
 * tested alone. The rest read documents built by OneDocument from item specs, some holding raw
 * bytes to produce damaged, cut or mixed-encoding values. The time cases set a zone per case, so
 * both the date text and any loss note depend on the local zone. A reader notes losses to whatever
 * collector exists while it runs; the readers are never handed one.
 */
#include "notes/item_classification.h"
#include "notes/item_read_losses.h"
#include "notes/item_readers.h"
#include "notes/notes_strings.h"
#include "notes_fixture.h"
#include "scoped_time_zone.h"
#include "text_cases.h"

#include <QDateTime>

TEST(IsInternetAddress, LooksAtTheFirstAtSignAndTheFirstDot)
{
    // The rule as the cases show it: a value needs both "@" and ".", and neither may come first.
    // For CopyTo the first "@" must also precede the first "." of the whole value. Only From,
    // SendTo and CopyTo, in exact case, are ever checked.
    const struct {
        const char *item;
        const char *value;
        bool expected;
    } cases[] = {
        {"From", "ann@corp.example", true},
        {"From", "ann.lee@corp.example", true},   // a dotted local part is fine for From
        {"SendTo", "ann.lee@corp.example", true},
        {"CopyTo", "ann.lee@corp.example", false}, // but not for CopyTo: "." before "@"
        {"CopyTo", "ann@corp.example", true},
        {"From", "@corp.example", false},          // "@" first
        {"From", ".ann@corp", false},              // "." first
        {"From", "CN=Ann Lee/O=Corp", false},
        {"From", "ann@corp", false},               // no "."
        {"Subject", "ann@corp.example", false},     // other items never
        {"from", "ann@corp.example", false},
        // All recipients together: the first "@" and "." of the whole value count.
        {"CopyTo", "ann@corp;bo.li@corp.example", true},
        {"CopyTo", "Bo Li/Corp.;ann@corp.example", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.value);
        EXPECT_EQ(IsInternetAddress(QString::fromLatin1(c.item), QString::fromLatin1(c.value)), c.expected);
    }
}

TEST(BlankControlChars, BlanksTabsAndLineEndsOnly)
{
    // Only tab, CR and LF become blanks, one blank each; other C0 and C1 control characters stay.
    EXPECT_EQ(BlankControlChars(QStringLiteral("a\tb\rc\nd\u0081e\u0082f\u0001")),
              QStringLiteral("a b c d\u0081e\u0082f\u0001"));
    // A null string gives a null string.
    EXPECT_EQ(BlankControlChars(QString()), QString());
}

TEST(AttachmentSummary, JoinsEntriesWithCommaAndSizesWithBlanks)
{
    AttachmentSummary none;
    EXPECT_EQ(none.Text(), QString());

    AttachmentSummary two;
    // BeginEntry puts ", " before every entry but the first. AddSize also returns the size part it
    // adds.
    two.BeginEntry();
    two.AddName(QStringLiteral("a.pdf"));
    EXPECT_EQ(two.AddSize(1234), QStringLiteral(" Size :1234 "));
    two.BeginEntry();
    two.AddName(QStringLiteral("b.txt"));
    two.AddSize(56);
    EXPECT_EQ(two.Text(), QStringLiteral("a.pdf Size :1234 , b.txt Size :56 "));

    // An entry whose name could not be read still keeps the separator.
    AttachmentSummary broken;
    broken.BeginEntry();
    broken.AddName(QStringLiteral("a"));
    broken.AddSize(1);
    broken.BeginEntry();
    // An entry that got neither name nor size leaves only its separator. Entries a, empty and c
    // give "a Size :1 , , c Size :3 ".
    broken.BeginEntry();
    broken.AddName(QStringLiteral("c"));
    broken.AddSize(3);
    EXPECT_EQ(broken.Text(), QStringLiteral("a Size :1 , , c Size :3 "));
}

class ItemReaders : public NotesFixture
{
};

TEST_F(ItemReaders, TextItemsJoinValuesAndBlankControlCharacters)
{
    const LNDocument doc = OneDocument(Doc({
        TextItems("Categories", {"Work", "Golf"}),
        TextItem("Subject", QStringLiteral("line one\r\nline\ttwo")),
    }));
    // The values of a multi-value item are joined with ;.
    EXPECT_EQ(ReadTextItem(QStringLiteral("Categories"), doc), QStringLiteral("Work;Golf"));
    // CR and LF each become a blank, which is why two blanks stand between the lines.
    EXPECT_EQ(ReadTextItem(QStringLiteral("Subject"), doc), QStringLiteral("line one  line two"));
    // Item names are exact, so lower-case subject finds nothing.
    EXPECT_EQ(ReadTextItem(QStringLiteral("subject"), doc), QString());
    EXPECT_EQ(ReadTextItem(QStringLiteral("Missing"), doc), QString());
}

TEST_F(ItemReaders, SenderAndRecipientsFallBackToTheirInternetItems)
{
    const LNDocument notesNames = OneDocument(Doc({
        TextItem("From", QStringLiteral("CN=Ann Lee/O=Corp")),
        TextItem("INetFrom", QStringLiteral("Ann Lee <ann@corp.example>")),
        TextItem("CopyTo", QStringLiteral("bo.li@corp.example")), // dotted local part
        TextItem("InetCopyTo", QStringLiteral("Bo Li <bo.li@corp.example>")),
        TextItems("SendTo", {"CN=Cy Wu/O=Corp", "CN=Di Ho/O=Corp"}),
        TextItems("InetSendTo", {".", "dee@corp.example"}),
    }));
    // From is a Notes name, so INetFrom takes its place.
    EXPECT_EQ(ReadTextItem(QStringLiteral("From"), notesNames), QStringLiteral("Ann Lee <ann@corp.example>"));
    // CopyTo has a dot before its "@", which does not count as internet for CopyTo, so InetCopyTo
    // takes its place.
    EXPECT_EQ(ReadTextItem(QStringLiteral("CopyTo"), notesNames), QStringLiteral("Bo Li <bo.li@corp.example>"));
    // Once any value is real, every InetSendTo value is given whole, including the ".".
    EXPECT_EQ(ReadTextItem(QStringLiteral("SendTo"), notesNames), QStringLiteral(".;dee@corp.example"));
    // The Notes item's own values, as a recipient with a Notes address only needs them.
    EXPECT_EQ(ReadNotesTextItem(QStringLiteral("SendTo"), notesNames), QStringLiteral("CN=Cy Wu/O=Corp;CN=Di Ho/O=Corp"));
    EXPECT_EQ(ReadNotesTextItem(QStringLiteral("From"), notesNames), QStringLiteral("CN=Ann Lee/O=Corp"));
    // An item that is absent gives empty text.
    EXPECT_EQ(ReadNotesTextItem(QStringLiteral("BlindCopyTo"), notesNames), QString());

    const LNDocument placeholders = OneDocument(Doc({
        TextItem("From", QStringLiteral("CN=Ann Lee/O=Corp")),
        TextItem("INetFrom", QStringLiteral(".")),
        TextItems("CopyTo", {"CN=Bo Li/O=Corp"}),
        TextItems("InetCopyTo", {QString()}),
        TextItems("SendTo", {"CN=Cy Wu/O=Corp"}),
        TextItems("InetSendTo", {".", "."}),
    }));
    // "." stands for no value in address items: the Notes value stays.
    EXPECT_EQ(ReadTextItem(QStringLiteral("From"), placeholders), QStringLiteral("CN=Ann Lee/O=Corp"));
    // An empty internet value also keeps the Notes value.
    EXPECT_EQ(ReadTextItem(QStringLiteral("CopyTo"), placeholders), QStringLiteral("CN=Bo Li/O=Corp"));
    // When every value is ".", the internet item counts as empty.
    EXPECT_EQ(ReadTextItem(QStringLiteral("SendTo"), placeholders), QStringLiteral("CN=Cy Wu/O=Corp"));

    const LNDocument internet = OneDocument(Doc({
        TextItem("From", QStringLiteral("ann.lee@corp.example")),
        TextItem("INetFrom", QStringLiteral("other@corp.example")),
    }));
    // From is already an internet address, so INetFrom is not used.
    EXPECT_EQ(ReadTextItem(QStringLiteral("From"), internet), QStringLiteral("ann.lee@corp.example"));
}

TEST_F(ItemReaders, DatesAsTextAndTheFirstValue)
{
    const LNDatetime first = LNDatetime::fromParts(QDate(2021, 3, 4), QTime(14, 5, 6));
    const LNDatetime second = LNDatetime::fromParts(QDate(2021, 12, 24), std::nullopt);
    const LNDocument doc = OneDocument(Doc({notesrt::ItemSpec::datetimes(QStringLiteral("RepeatDates"), {first, second})}));

    // A date with a time is shown on a 12-hour clock, a date alone has no time, and the values are
    // joined with ;.
    EXPECT_EQ(ReadDateListItem(QStringLiteral("RepeatDates"), doc), QStringLiteral("03/04/2021 02:05:06 PM;12/24/2021"));
    EXPECT_EQ(ReadDateListItem(QStringLiteral("DueDate"), doc), QString());
    // ReadDatetimeItem gives only the first value.
    EXPECT_EQ(ReadDatetimeItem(QStringLiteral("RepeatDates"), doc), first);

    // A missing item reads as the current time in UTC. The bounds are one second either side, and
    // the lower one is cut down to whole seconds so a value kept to whole seconds still passes.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const LNDatetime now = ReadDatetimeItem(QStringLiteral("DueDate"), doc);
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);
    ASSERT_TRUE(now.IsDateSet() && now.IsTimeSet());
    const QDateTime read(*now.date(), *now.time(), Qt::UTC);
    EXPECT_GE(read, before.addMSecs(-before.time().msec()));
    EXPECT_LE(read, after);
}

TEST_F(ItemReaders, AttachmentsListedWithNamesAndSizes)
{
    const LNDocument none = OneDocument(Doc({TextItem("Subject", QStringLiteral("x"))}));
    // Null output lists are allowed, and no attachments give empty text.
    EXPECT_EQ(ListAttachments(none, nullptr, nullptr), QString());

    const LNDocument two = OneDocument(
        Doc({TextItem("Subject", QStringLiteral("x"))},
            {{QByteArray("report.pdf"), QByteArray(1234, 'a')}, {QByteArray("Übersicht.txt"), QByteArray(56, 'b')}}));
    QStringList names;
    QStringList sizes;
    // The summary joins entries with ", ", while the names and sizes come back as parallel lists
    // in attachment order.
    EXPECT_EQ(ListAttachments(two, &names, &sizes),
              QStringLiteral("report.pdf Size :1234 , Übersicht.txt Size :56 "));
    EXPECT_EQ(names, QStringList({QStringLiteral("report.pdf"), QStringLiteral("Übersicht.txt")}));
    EXPECT_EQ(sizes, QStringList({QStringLiteral(" Size :1234 "), QStringLiteral(" Size :56 ")}));
}

TEST_F(ItemReaders, ClassifiesADocumentByItsItems)
{
    const LNDocument group = OneDocument(Doc({TextItems("Members", {"a", "b"}), TextItem("FirstName", "x")}));
    // Members outranks FirstName here, as it does in ClassifyItemNames.
    EXPECT_EQ(ClassifyItem(group), shared::ItemDistList);
    const LNDocument mail = OneDocument(Doc({TextItem("CellPhoneNumber", "1")}));
    // A single phone number alone classifies as mail.
    EXPECT_EQ(ClassifyItem(mail), shared::ItemMail);
}

TEST_F(ItemReaders, UnreadableItemGivesEmptyText)
{
    const QString path = NewDatabasePath();
    NOTEID id = 0;
    {
        notesrt::DatabaseBuilder builder(path);
        id = builder.addDocument(Doc({TextItem("Subject", QStringLiteral("x"))}));
        builder.finish();
    }
    const LNDocument doc = OpenDocument(path, id);
    // Every item read fails, and the reader returns empty text instead of an error.
    notesrt::faults::inject(QStringLiteral("LNNote::GetItem"), LNERR_ITEM_DAMAGED);
    EXPECT_EQ(ReadTextItem(QStringLiteral("Subject"), doc), QString());
}

// A damaged text item gives what is stored of it, and the document's collector
// notes it once, by name; without a collector nothing is noted.
TEST_F(ItemReaders, ADamagedTextItemGivesWhatIsStoredAndIsNotedAsALoss)
{
    // Raw stored bytes, built so that the item counts as damaged while abc is still readable.
    const QByteArray cut = QByteArray("\x01\x00\x00\x00\xff\x00\x00\x00", 8) + "abc";
    const LNDocument doc = OneDocument(Doc({notesrt::ItemSpec{"Subject", LNITEMTYPE_TEXT, cut}, TextItem("Body", QStringLiteral("whole"))}));
    // Read before any collector exists: the same text comes back, with nothing to note the loss.
    EXPECT_EQ(ReadTextItem(QStringLiteral("Subject"), doc), QStringLiteral("abc"));
    ItemReadLosses losses;
    EXPECT_EQ(ReadTextItem(QStringLiteral("Subject"), doc), QStringLiteral("abc"));
    // Both readers read the same item, yet it is noted only once.
    EXPECT_EQ(ReadNotesTextItem(QStringLiteral("Subject"), doc), QStringLiteral("abc"));
    // An intact item adds no note.
    EXPECT_EQ(ReadTextItem(QStringLiteral("Body"), doc), QStringLiteral("whole"));
    EXPECT_EQ(losses.Reasons(),
              QStringList{QStringLiteral("The item \"Subject\" is damaged: it is saved as far as it is stored.")});
}

// A text item whose stored length ends inside a character keeps every letter
// before it; only the cut character is left out, and the loss is still noted.
TEST_F(ItemReaders, ATextItemCutInsideACharacterKeepsItsValidLetters)
{
    const QByteArray cut = QByteArray("\x01\x00\x00\x00\x0c\x00\x00\x00", 8) + QStringLiteral("Grüße Café").toUtf8();
    const LNDocument doc = OneDocument(Doc({notesrt::ItemSpec{"Subject", LNITEMTYPE_TEXT, cut}}));
    ItemReadLosses losses;
    // Only the cut é is lost; every letter before it stays.
    EXPECT_EQ(ReadTextItem(QStringLiteral("Subject"), doc), QStringLiteral("Grüße Caf"));
    EXPECT_EQ(losses.Reasons(),
              QStringList{QStringLiteral("The item \"Subject\" is damaged: it is saved as far as it is stored.")});
}

// A text item is read value by value: a value in 8 bits is read through the
// system code page (Windows-1252) and leaves the others their letters; a value
// of UTF-8 letters and 8-bit bytes is read run by run, each as what it is, and
// the item is noted as not UTF-8; a value whose last character its end does not
// complete (its stored length whole) keeps the letters before it, and the item
// is noted as damaged. A value of ASCII letters and one lone lead byte is 8-bit
// text.
TEST_F(ItemReaders, ATextItemIsReadValueByValue)
{
    // Selects the reasons a case expects; Both expects the damage note before the UTF-8 note.
    enum Note { None, Damaged, Mixed, Both };
    // The rows contrast the rules. An incomplete last character in an otherwise valid UTF-8 value
    // is damage, but a lone lead byte after plain ASCII is 8-bit text. A cut character before the
    // end makes the value mixed. Each value is judged alone, so one 8-bit value among UTF-8 ones
    // needs no note.
    const struct {
        const char *what;
        const char *item;
        QList<QByteArray> values;
        const char *expected;
        Note note;
    } cases[] = {
        {"UTF-8 with one 8-bit value", "Categories", {"Gr\xc3\xbc\xc3\x9f" "e", "Caf\xe9", "\xe6\x97\xa5\xe6\x9c\xac"},
         "Grüße;Café;日本", None},
        {"an incomplete last character", "Subject", {"K8 Gr\xc3\xbc\xc3\x9f" "e Caf\xc3"}, "K8 Grüße Caf", Damaged},
        {"an incomplete last character of three bytes", "Categories", {"Gr\xc3\xbc\xc3\x9f" "e", "\xe6\x97\xa5\xe6\x9c"},
         "Grüße;日", Damaged},
        {"an incomplete last character in a recipient", "SendTo", {"CN=J\xc3\xbcrgen M\xc3\xbc\xc3", "CN=Ann Lee/O=Acme"},
         "CN=Jürgen Mü;CN=Ann Lee/O=Acme", Damaged},
        {"an incomplete last character in the sender", "From", {"CN=J\xc3\xbcrgen M\xc3\xbc\xc3"}, "CN=Jürgen Mü", Damaged},
        {"a cut emoji after ASCII", "Subject", {"smile \xf0\x9f\x98"}, "smile ", Damaged},
        {"all 8-bit", "Categories", {"Gr\xfc\xdf" "e", "Caf\xe9", "\x93Jay\x94"}, "Grüße;Café;\u201cJay\u201d", None},
        {"all valid", "Categories", {"Gr\xc3\xbc\xc3\x9f" "e", "\xe6\x97\xa5\xe6\x9c\xac"}, "Grüße;日本", None},
        {"ASCII and a lead byte at the end", "Subject", {"Caf\xc3"}, "CafÃ", None},
        {"a sender of both kinds", "From", {"J\xc3\xbcrgen M\xfcller"}, "Jürgen Müller", Mixed},
        {"a category of both kinds", "Categories", {"Gr\xc3\xbc\xdf" "e Caf\xc3\xa9", "Caf\xe9"}, "Grüße Café;Café", Mixed},
        {"a cut character that is not the last", "Subject", {"Gr\xc3\xbc\xc3 e"}, "GrüÃ e", Mixed},
        {"both kinds and a cut character", "Subject", {"Gr\xc3\xbc\xdf" "e \xf0\x9f\x98"}, "Grüße ", Both},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString item = QString::fromLatin1(c.item);
        const LNDocument doc = OneDocument(Doc({notesrt::ItemSpec::textBytes(item, c.values)}));
        ItemReadLosses losses;
        EXPECT_EQ(ReadTextItem(item, doc), QString::fromUtf8(c.expected));
        QStringList expected;
        if (c.note == Damaged || c.note == Both)
            expected << QStringLiteral("The item \"%1\" is damaged: it is saved as far as it is stored.").arg(item);
        if (c.note == Mixed || c.note == Both)
            expected << QStringLiteral("The item \"%1\" is not UTF-8: its UTF-8 letters are read as UTF-8, its other "
                                       "bytes as Windows-1252.").arg(item);
        // The reasons come in the order built above, damage first.
        EXPECT_EQ(losses.Reasons(), expected);
    }
}

// An attachment name is read as a value of a text item is.
TEST_F(ItemReaders, AnAttachmentNameCutInsideItsLastCharacterKeepsTheLettersBeforeIt)
{
    // Three names: one all 8-bit, one cut inside its last character, and one UTF-8 with an 8-bit
    // byte.
    const LNDocument doc = OneDocument(Doc({TextItem("Subject", QStringLiteral("x"))},
                                           {{QByteArray("Caf\xe9.txt"), QByteArray("a")},
                                            {QByteArray("Gr\xc3\xbc\xc3\x9f" "e-\xe6\x97"), QByteArray("b")},
                                            {QByteArray("Gr\xc3\xbc\xc3\x9f" "e Caf\xe9.txt"), QByteArray("c")}}));
    ItemReadLosses losses;
    QStringList names;
    // Sizes are not wanted, so that output is null.
    ListAttachments(doc, &names, nullptr);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Café.txt"), QStringLiteral("Grüße-"), QStringLiteral("Grüße Café.txt")}));
    // Only the second and third names are noted, each under its name as read; the all-8-bit name
    // needs no note.
    EXPECT_EQ(losses.Reasons(),
              (QStringList{QStringLiteral("The name of the attachment \"Grüße-\" is damaged: it is saved as far as it is "
                                          "stored."),
                           QStringLiteral("The name of the attachment \"Grüße Café.txt\" is not UTF-8: its UTF-8 letters "
                                          "are read as UTF-8, its other bytes as Windows-1252.")}));
}

// A date and time goes on as the local text of its instant, which the engine reads
// back as the later of the two instants that show that time where summer time
// ends: a stored instant that is the earlier one is noted as a loss, with how much
// later it arrives. The later one, and every other time, is not. The creation
// date, which dates a mail without any other date, is noted alike.
TEST_F(ItemReaders, ATimeThatReadsBackAsAnotherInstantIsNotedAsALoss)
{
    // The zone offset is in minutes east of UTC, so -240 is four hours behind and 540 is Tokyo's
    // nine hours ahead.
    const auto at = [](int y, int mo, int d, int h, int mi, int zone) {
        return LNDatetime::fromParts(QDate(y, mo, d), QTime(h, mi), zone);
    };
    // In New York, 01:30 on 11/07/2021 comes first at -240 and again at -300. Storing the earlier
    // instant, or its UTC equal 05:30 at 0, is a 60-minute loss; the later one is not. Lord Howe
    // moves back only 30 minutes, from 660 to 630.
    const struct {
        const char *zone;
        LNDatetime stored;
        const char *text;
        const char *loss; // nullptr: none
        bool created = false; // the document's creation date, not its "PostedDate"
    } cases[] = {
        {"America/New_York", at(2021, 11, 7, 1, 30, -240), "11/07/2021 01:30:00 AM",
         "The time 11/07/2021 01:30:00 AM of \"PostedDate\" (the sent date) occurs twice where summer time ends: it is saved as the later "
         "one, 60 minutes after the time stored."},
        {"America/New_York", at(2021, 11, 7, 1, 30, -300), "11/07/2021 01:30:00 AM", nullptr},
        {"America/New_York", at(2021, 11, 7, 5, 30, 0), "11/07/2021 01:30:00 AM",
         "The time 11/07/2021 01:30:00 AM of \"PostedDate\" (the sent date) occurs twice where summer time ends: it is saved as the later "
         "one, 60 minutes after the time stored."},
        {"America/New_York", at(2021, 7, 1, 1, 30, -240), "07/01/2021 01:30:00 AM", nullptr},
        {"Australia/Lord_Howe", at(2021, 4, 4, 1, 45, 660), "04/04/2021 01:45:00 AM",
         "The time 04/04/2021 01:45:00 AM of \"PostedDate\" (the sent date) occurs twice where summer time ends: it is saved as the later "
         "one, 30 minutes after the time stored."},
        {"Australia/Lord_Howe", at(2021, 4, 4, 1, 45, 630), "04/04/2021 01:45:00 AM", nullptr},
        // A local day after the year 9999 cannot be a date text: the stored time
        // goes on as a local time, earlier by the zone's offset.
        {"Asia/Tokyo", at(9999, 12, 31, 23, 59, 0), "12/31/9999 11:59:00 PM",
         "The time 12/31/9999 11:59:00 PM (UTC) of \"PostedDate\" (the sent date) falls after the year 9999 in the local "
         "time: it is saved as 12/31/9999 11:59:00 PM local time, 540 minutes earlier."},
        {"Asia/Tokyo", at(9999, 12, 31, 23, 0, -300), "12/31/9999 11:00:00 PM",
         "The time 01/01/10000 04:00:00 AM (UTC) of \"PostedDate\" (the sent date) falls after the year 9999 in the "
         "local time: it is saved as 12/31/9999 11:00:00 PM local time, 840 minutes earlier."},
        {"Asia/Tokyo", at(9999, 12, 31, 23, 59, 540), "12/31/9999 11:59:00 PM", nullptr},
        {"America/New_York", at(9999, 12, 31, 23, 59, 0), "12/31/9999 06:59:00 PM", nullptr},
        // Before the year 1 the engine leaves the date out with its own loss.
        {"America/New_York", at(1, 1, 1, 0, 30, 0), "01/01/0001 12:30:00 AM", nullptr},
        {"Asia/Tokyo", at(9999, 12, 31, 23, 59, 0), "12/31/9999 11:59:00 PM",
         "The time 12/31/9999 11:59:00 PM (UTC) of the creation date of the document falls after the year 9999 in the "
         "local time: it is saved as 12/31/9999 11:59:00 PM local time, 540 minutes earlier.",
         true},
        {"America/New_York", at(2021, 11, 7, 1, 30, -240), "11/07/2021 01:30:00 AM",
         "The time 11/07/2021 01:30:00 AM of the creation date of the document occurs twice where summer time ends: it "
         "is saved as the later one, 60 minutes after the time stored.",
         true},
        {"America/New_York", at(9999, 12, 31, 23, 59, 0), "12/31/9999 06:59:00 PM", nullptr, true},
    };
    // The Tokyo rows trace like this. 23:59 UTC on 12/31/9999 is 08:59 on 01/01/10000 locally, so
    // the clock time is kept as local time, 540 minutes earlier. 23:00 at -300 is 04:00 UTC the
    // next day and 13:00 local, so saving 12/31/9999 11:00 PM local is 840 minutes earlier.
    for (const auto &c : cases) {
        const ferrytest::ScopedTimeZone zone(c.zone);
        const QStringList expected = c.loss ? QStringList{QString::fromLatin1(c.loss)} : QStringList();
        SCOPED_TRACE(std::string(c.zone) + " " + c.text + " at " + std::to_string(c.stored.GetZoneOffset())
                     + (c.created ? " (created)" : ""));
        // For the creation date, the time goes into the spec, its engine text is checked, and only
        // NoteCreationDateLoss notes the loss.
        if (c.created) {
            notesrt::DocumentSpec spec = Doc({TextItem("Subject", QStringLiteral("x"))});
            spec.created = c.stored;
            const LNDocument doc = OneDocument(spec);
            LNDatetime created;
            ASSERT_EQ(doc.GetCreated(&created), LNNOERROR);
            LNString text;
            ASSERT_EQ(created.GetText(&text), LNNOERROR);
            EXPECT_EQ(ToCString(text), QString::fromLatin1(c.text));
            ItemReadLosses losses;
            NoteCreationDateLoss(doc);
            EXPECT_EQ(losses.Reasons(), expected);
            continue;
        }
        // The other rows store the time as PostedDate and read it two ways, each with a fresh
        // collector, so each reader must note the loss on its own.
        const LNDocument doc = OneDocument(Doc({notesrt::ItemSpec::datetimes(QStringLiteral("PostedDate"), {c.stored})}));
        {
            ItemReadLosses losses;
            EXPECT_EQ(ReadSentDateText(doc), QString::fromLatin1(c.text));
            EXPECT_EQ(losses.Reasons(), expected);
        }
        ItemReadLosses losses;
        EXPECT_EQ(ReadDateListItem(QStringLiteral("PostedDate"), doc), QString::fromLatin1(c.text));
        EXPECT_EQ(losses.Reasons(), expected);
    }
}

// One date and time is one loss, however many items hold it: the loss names each
// of them. Another date is a loss of its own.
TEST_F(ItemReaders, OneTimeHeldByManyItemsIsOneLossNamingThemAll)
{
    const ferrytest::ScopedTimeZone zone("America/New_York");
    // In New York both 01:30 and 01:45 on 11/07/2021 occur twice.
    const LNDatetime repeated = LNDatetime::fromParts(QDate(2021, 11, 7), QTime(1, 30), -240);
    // 05:30 UTC is the same instant as 01:30 at -240, so both items share one loss.
    const LNDatetime repeatedToo = LNDatetime::fromParts(QDate(2021, 11, 7), QTime(5, 30), 0);
    // A different instant, which gives a second loss.
    const LNDatetime later = LNDatetime::fromParts(QDate(2021, 11, 7), QTime(1, 45), -240);
    const LNDocument doc = OneDocument(Doc({notesrt::ItemSpec::datetimes(QStringLiteral("STARTDATETIME"), {repeated}),
                                            notesrt::ItemSpec::datetimes(QStringLiteral("CalendarDateTime"), {repeatedToo}),
                                            notesrt::ItemSpec::datetimes(QStringLiteral("EndDateTime"), {later}),
                                            notesrt::ItemSpec::datetimes(QStringLiteral("X"), {repeated})}));
    ItemReadLosses losses;
    // STARTDATETIME is read twice but named once. Names follow the order in which the items were
    // first read, and losses the order in which they were first noted.
    for (const char *item : {"STARTDATETIME", "EndDateTime", "CalendarDateTime", "STARTDATETIME", "X"})
        ReadDateListItem(QString::fromLatin1(item), doc);
    // Known items carry a description in parentheses; X has none.
    EXPECT_EQ(losses.Reasons(),
              (QStringList{QStringLiteral("The time 11/07/2021 01:30:00 AM of \"STARTDATETIME\" (the start), "
                                          "\"CalendarDateTime\" (the calendar date) and \"X\" occurs twice where summer "
                                          "time ends: it is saved as the later one, 60 minutes after the time stored."),
                           QStringLiteral("The time 11/07/2021 01:45:00 AM of \"EndDateTime\" (the end) occurs twice where "
                                          "summer time ends: it is saved as the later one, 60 minutes after the time "
                                          "stored.")}));
}
