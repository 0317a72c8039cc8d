#include "notes_fixture.h"

#include "notes/item_read_losses.h"

using notesrt::ItemSpec;

// Adds nothing to NotesFixture, so these tests get its setup under their own suite name.
class FieldReaders : public NotesFixture
{
};

TEST_F(FieldReaders, AddressesOfAMail)
{
    // There are three internet To entries against two Notes To names, and the middle internet
    // entry is the "." placeholder.
    const LNDocument doc = OneDocument(Doc({
        TextItem("Subject", "Hi"),
        TextItem("From", "CN=Ann Lee/OU=Sales/O=Corp"),
        TextItems("InetSendTo", {"ann@corp.example", ".", "bo@corp.example"}),
        TextItems("SendTo", {"CN=Ann Lee/O=Corp", "CN=Bo Li/O=Corp"}),
        TextItems("InetCopyTo", {"CN=Cy Wu/O=Corp"}),
        TextItems("CopyTo", {"Cy Wu/Corp"}),
        TextItem("$MessageID", "<id@corp>"),
    }));
    const AddressFields f = CNotesSource::ConvertAddresses(doc, nullptr, nullptr);
    EXPECT_EQ(f.m_strSubject, QStringLiteral("Hi"));
    // From is reduced to the common-name part of the hierarchical name, while FromName carries
    // that name as a one-entry list ended by a semicolon.
    EXPECT_EQ(f.m_strFrom, QStringLiteral("Ann Lee"));
    EXPECT_EQ(f.m_strFromName, QStringLiteral("Ann Lee;"));
    // "SendTo" reads as its internet item, so the names come from the same entries;
    // the "." entry takes the Notes name in its place, also when the Notes item
    // holds two names for three entries.
    EXPECT_EQ(f.m_strTo, QStringLiteral("ann@corp.example;Bo Li/Corp;bo@corp.example;"));
    EXPECT_EQ(f.m_strToNames, QStringLiteral("ann;Bo Li;bo;"));
    EXPECT_EQ(f.m_strCc, QStringLiteral("Cy Wu;"));          // the internet item wins
    EXPECT_EQ(f.m_strCcNames, QStringLiteral("Cy Wu;"));     // the Notes item gives the names
    // With no blind-copy item at all the list is an empty string, not a lone separator.
    EXPECT_EQ(f.m_strBcc, QString());
    // $MessageID is read because MessageID is absent; RecipientFallbacksOfAMail shows MessageID
    // winning when both exist.
    EXPECT_EQ(f.m_strMessageId, QStringLiteral("<id@corp>"));
    // The document has no PostedDate item, so the sent date stays empty.
    EXPECT_EQ(f.m_strSentDate, QString());
}

// The engine pairs the k-th address of each list with the k-th name of its name
// list, so every name must stay with its own address. A recipient with a Notes
// address only ("." in the internet item, or a Notes name beyond its end) stays
// too, under its Notes name; one that no Notes name stands beside is a loss of
// the item that says where it was.
TEST_F(FieldReaders, EveryRecipientKeepsItsOwnName)
{
    // Each row names the Notes-side item and the internet item with their values, which
    // AddressFields list and name list to check, and the expected loss reasons.
    static const struct {
        const char *namesItem;
        QStringList names;
        const char *addressItem;
        QStringList addresses;
        // Pointers to members let one loop check To, Cc or Bcc with the same code.
        QString AddressFields::*list;
        QString AddressFields::*listNames;
        const char *expectedList, *expectedNames;
        // Defaults to no losses, so only the rows that drop a recipient spell out their reasons.
        QStringList losses = {};
    } kCases[] = {
        // The Notes item holds the internet forms itself, a placeholder between.
        {"SendTo", {"Ann Lee <ann@corp.org>", "CN=Bo Li/O=Corp", "Cy Wu <cy@corp.org>"}, "InetSendTo",
         {"ann@corp.org", ".", "cy@corp.org"}, &AddressFields::m_strTo, &AddressFields::m_strToNames,
         "ann@corp.org;Bo Li/Corp;cy@corp.org;", "Ann Lee ;Bo Li;Cy Wu ;"},
        {"CopyTo", {"Di Po <di@corp.org>", "CN=Ed Ma/O=Corp", "Fa Ng <fa@corp.org>"}, "InetCopyTo",
         {"di@corp.org", ".", "fa@corp.org"}, &AddressFields::m_strCc, &AddressFields::m_strCcNames,
         "di@corp.org;Ed Ma/Corp;fa@corp.org;", "Di Po ;Ed Ma;Fa Ng ;"},
        // The typed blind-copy names against the internet item.
        {"EnterBlindCopyTo", {"Gus", "Hal"}, "InetBlindCopyTo", {".", "hal@corp.org"}, &AddressFields::m_strBcc,
         &AddressFields::m_strBccNames, "Gus;hal@corp.org;", "Gus;Hal;"},
        // Notes names alone read as the internet item, "." and all: the Notes item
        // itself names the recipient without an internet address.
        {"SendTo", {"CN=Ann Lee/O=Corp", "CN=Bo Li/OU=Sales/O=Corp"}, "InetSendTo", {"ann@corp.org", "."},
         &AddressFields::m_strTo, &AddressFields::m_strToNames, "ann@corp.org;Bo Li/Sales/Corp;", "ann;Bo Li;"},
        {"CopyTo", {"CN=Ed Ma/O=Corp", "CN=Fa Ng/O=Corp"}, "InetCopyTo", {".", "fa@corp.org"},
         &AddressFields::m_strCc, &AddressFields::m_strCcNames, "Ed Ma/Corp;fa@corp.org;", "Ed Ma;fa;"},
        // Without a Notes name in its place, "." names nobody: it is a loss.
        {"SendTo", {"CN=Ann Lee/O=Corp"}, "InetSendTo", {"ann@corp.org", "."}, &AddressFields::m_strTo,
         &AddressFields::m_strToNames, "ann@corp.org;", "ann;",
         {"The recipient 2 of \"InetSendTo\" (\".\") has no Notes name in its place in \"SendTo\": it is left out."}},
        {"CopyTo", {"CN=Ed Ma/O=Corp"}, "InetCopyTo", {".", "fa@corp.org", ""}, &AddressFields::m_strCc,
         &AddressFields::m_strCcNames, "Ed Ma/Corp;fa@corp.org;", "Ed Ma;fa;",
         {"The recipient 3 of \"InetCopyTo\" (\"\") has no Notes name in its place in \"CopyTo\": it is left out."}},
        // Three Notes names beside two internet entries: every one arrives, in its
        // place or after the others.
        {"SendTo", {"CN=Ann Lee/O=Corp", "CN=Bo Two/O=Corp", "CN=Cy Wu/OU=Sales/O=Corp"}, "InetSendTo",
         {".", "b.two@corp.org"}, &AddressFields::m_strTo, &AddressFields::m_strToNames,
         "Ann Lee/Corp;b.two@corp.org;Cy Wu/Sales/Corp;", "Ann Lee;b.two;Cy Wu;"},
        {"CopyTo", {"CN=Ed Ma/O=Corp", "CN=Fa Ng/O=Corp", "CN=Gi Ro/O=Corp"}, "InetCopyTo", {".", "fa@corp.org"},
         &AddressFields::m_strCc, &AddressFields::m_strCcNames, "Ed Ma/Corp;fa@corp.org;Gi Ro/Corp;",
         "Ed Ma;fa;Gi Ro;"},
        {"BlindCopyTo", {"CN=Gus/O=Corp", "CN=Hal/O=Corp", "CN=Ivy/O=Corp"}, "InetBlindCopyTo", {".", "hal@corp.org"},
         &AddressFields::m_strBcc, &AddressFields::m_strBccNames, "Gus/Corp;hal@corp.org;Ivy/Corp;", "Gus;;Ivy;"},
        // Without the Notes item the alternative names stand in its places: a
        // name beyond the end of the internet item arrives after the others, and
        // a "." beyond the end of the names is a loss that names them.
        {"AltCopyTo", {"CN=Ed Ma/O=Corp", "CN=Fa Ng/O=Corp", "CN=Gi Ro/O=Corp"}, "InetCopyTo",
         {"ed@corp.org", "fa@corp.org"}, &AddressFields::m_strCc, &AddressFields::m_strCcNames,
         "ed@corp.org;fa@corp.org;Gi Ro/Corp;", ";;Gi Ro;"},
        {"AltBlindCopyTo", {"CN=Gus/O=Corp", "CN=Hal/O=Corp", "CN=Ivy/O=Corp"}, "InetBlindCopyTo", {".", "hal@corp.org"},
         &AddressFields::m_strBcc, &AddressFields::m_strBccNames, "Gus/Corp;hal@corp.org;Ivy/Corp;", "Gus;;Ivy;"},
        {"EnterBlindCopyTo", {"Gus", "Hal", "Ivy"}, "InetBlindCopyTo", {"gus@corp.org", "hal@corp.org"},
         &AddressFields::m_strBcc, &AddressFields::m_strBccNames, "gus@corp.org;hal@corp.org;Ivy;", ";;Ivy;"},
        {"AltCopyTo", {"CN=Ed Ma/O=Corp"}, "InetCopyTo", {"ed@corp.org", "."}, &AddressFields::m_strCc,
         &AddressFields::m_strCcNames, "ed@corp.org;", "",
         {"The recipient 2 of \"InetCopyTo\" (\".\") has no Notes name in its place in \"AltCopyTo\": it is left out."}},
        // Names that cannot be paired with the addresses are not given at all.
        {"EnterBlindCopyTo", {"Team"}, "InetBlindCopyTo", {"gus@corp.org", "hal@corp.org"},
         &AddressFields::m_strBcc, &AddressFields::m_strBccNames, "gus@corp.org;hal@corp.org;", ""},
    };
    // Worked row: AltCopyTo names Ed Ma, Fa Ng and Gi Ro against ed@ and fa@. The two internet
    // addresses keep their places and Gi Ro/Corp is appended third. The names list ";;Gi Ro;"
    // leaves the first two names empty, so Gi Ro still lines up with the third address.
    for (const auto &c : kCases) {
        // The trace joins the internet item name with the expected list, because several rows
        // share the same item names.
        SCOPED_TRACE(std::string(c.addressItem) + " " + c.expectedList);
        ItemReadLosses losses;
        // Each row's document holds just its two items, so no other item can feed the lists being
        // checked.
        const AddressFields f = CNotesSource::ConvertAddresses(
            OneDocument(Doc({TextItems(c.namesItem, c.names), TextItems(c.addressItem, c.addresses)})), nullptr,
            nullptr);
        // Dereferencing the row's member pointers picks the address list and its name list out of
        // the result.
        EXPECT_EQ(f.*c.list, QString::fromUtf8(c.expectedList));
        EXPECT_EQ(f.*c.listNames, QString::fromUtf8(c.expectedNames));
        EXPECT_EQ(losses.Reasons(), c.losses);
    }
}

// A name list that stands in for an empty Notes item ("AltCopyTo" for "CopyTo",
// "EnterBlindCopyTo" or "AltBlindCopyTo" for "BlindCopyTo") with no internet
// list beside it carries its names, each under its Notes address, as a Notes
// name beyond the end of an internet list is carried.
TEST_F(FieldReaders, AStandInNameListAloneIsCarriedUnderItsNotesAddresses)
{
    // These rows have no internet item and expect no losses, so the struct carries only the names
    // item and its two targets.
    static const struct {
        const char *namesItem;
        QStringList names;
        QString AddressFields::*list;
        QString AddressFields::*listNames;
        const char *expectedList, *expectedNames;
    } kCases[] = {
        {"AltCopyTo", {"CN=Op One/O=Acme", "CN=Op Two/OU=Sales/O=Acme"}, &AddressFields::m_strCc,
         &AddressFields::m_strCcNames, "Op One/Acme;Op Two/Sales/Acme;", "Op One;Op Two;"},
        {"EnterBlindCopyTo", {"Gus", "Hal"}, &AddressFields::m_strBcc, &AddressFields::m_strBccNames, "Gus;Hal;",
         "Gus;Hal;"},
        {"AltBlindCopyTo", {"CN=Ivy/O=Acme", ".", "ivy@acme.example"}, &AddressFields::m_strBcc,
         &AddressFields::m_strBccNames, "Ivy/Acme;ivy@acme.example;", "Ivy;ivy;"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.namesItem);
        ItemReadLosses losses;
        const AddressFields f =
            CNotesSource::ConvertAddresses(OneDocument(Doc({TextItems(c.namesItem, c.names)})), nullptr, nullptr);
        EXPECT_EQ(f.*c.list, QString::fromUtf8(c.expectedList));
        EXPECT_EQ(f.*c.listNames, QString::fromUtf8(c.expectedNames));
        EXPECT_EQ(losses.Reasons(), QStringList());
    }
}

TEST_F(FieldReaders, RecipientFallbacksOfAMail)
{
    // No recipient is an empty list, not an empty entry.
    const AddressFields none = CNotesSource::ConvertAddresses(OneDocument(Doc({TextItem("Subject", "x")})), nullptr, nullptr);
    EXPECT_EQ(none.m_strTo, QString());
    EXPECT_EQ(none.m_strToNames, QString());

    // A lone "." placeholder in SendTo yields no To entry, neither a "." nor an empty entry.
    const AddressFields dot = CNotesSource::ConvertAddresses(OneDocument(Doc({TextItem("SendTo", ".")})), nullptr, nullptr);
    EXPECT_EQ(dot.m_strTo, QString());

    // Hour 3 is used so that the check shows a 12-hour clock with an AM suffix.
    const LNDatetime sent = LNDatetime::fromParts(QDate(2022, 1, 2), QTime(3, 4, 5));
    const AddressFields dated = CNotesSource::ConvertAddresses(
        OneDocument(Doc({ItemSpec::datetimes("PostedDate", {sent}), TextItem("MessageID", "<m1>"),
                         TextItem("$MessageID", "<m2>")})),
        nullptr, nullptr);
    // PostedDate is rendered as month/day/year with a 12-hour time: 2 January 2022, 03:04:05 reads
    // "01/02/2022 03:04:05 AM".
    EXPECT_EQ(dated.m_strSentDate, QStringLiteral("01/02/2022 03:04:05 AM"));
    // MessageID wins over $MessageID when both are present.
    EXPECT_EQ(dated.m_strMessageId, QStringLiteral("<m1>"));
}

TEST_F(FieldReaders, CalendarEntry)
{
    // ReadCalendarFields fills these with the names and sizes of the document's attachments.
    QStringList names, sizes;
    // The document carries two attachments, of 3 and 4 bytes, after its items.
    const LNDocument doc = OneDocument(Doc(
        {TextItem("Subject", "Review"), TextItem("From", "CN=Ann Lee/O=Corp"), TextItem("INetFrom", "Ann <ann@corp.example>"),
         TextItem("SendTo", "CN=Bo Li Longer Name/O=Corp"), TextItem("InetSendTo", "Bo <bo@corp.example>"),
         TextItem("Location", "Room 1"), TextItems("Categories", {"A", "B"}),
         ItemSpec::datetimes("RepeatDates", {LNDatetime::fromParts(QDate(2021, 1, 1), std::nullopt),
                                             LNDatetime::fromParts(QDate(2021, 1, 8), std::nullopt)})},
        {{"x.ics", QByteArray(3, 'x')}, {"y.txt", QByteArray(4, 'y')}}));
    const CalendarFields f = CNotesSource::ReadCalendarFields(doc, &names, &sizes);
    // INetFrom is taken verbatim, display name included, in place of the Notes From.
    EXPECT_EQ(f.m_strFrom, QStringLiteral("Ann <ann@corp.example>"));
    // To keeps only the bracketed address of InetSendTo; both the display name and the Notes
    // SendTo are dropped.
    EXPECT_EQ(f.m_strTo, QStringLiteral("<bo@corp.example>"));
    EXPECT_EQ(f.m_strLocation, QStringLiteral("Room 1"));
    // Date-only values are written month/day/year and joined with ";" with no trailing separator,
    // unlike the mail lists.
    EXPECT_EQ(f.m_strRepeatDates, QStringLiteral("01/01/2021;01/08/2021"));
    EXPECT_EQ(f.m_strCategories, QStringLiteral("A;B"));
    EXPECT_EQ(names, QStringList({"x.ics", "y.txt"}));
    // Only the number of sizes is checked, not their values.
    EXPECT_EQ(sizes.size(), 2);

    // Placeholders in both SendTo and EnterSendTo leave To empty.
    const CalendarFields dots = CNotesSource::ReadCalendarFields(
        OneDocument(Doc({TextItem("SendTo", "."), TextItem("EnterSendTo", ".")})), nullptr, nullptr);
    EXPECT_EQ(dots.m_strTo, QString());
}

TEST_F(FieldReaders, Group)
{
    // Members keeps each entry verbatim, Notes hierarchical names included, joined with ";" and
    // with no trailing separator.
    const GroupFields f = CNotesSource::ReadGroupFields(
        OneDocument(Doc({TextItems("Members", {"CN=A/O=C", "b@c.d", "Team"}), TextItem("From", "CN=Ann Lee/O=Corp"),
                         TextItem("ListName", "Team")})),
        nullptr, nullptr);
    EXPECT_EQ(f.m_strMembers, QStringLiteral("CN=A/O=C;b@c.d;Team"));
    // Unlike the mail and task readers, the group From keeps the full hierarchical name.
    EXPECT_EQ(f.m_strFrom, QStringLiteral("CN=Ann Lee/O=Corp"));
    EXPECT_EQ(f.m_strListName, QStringLiteral("Team"));
    // Items that are absent give empty strings.
    EXPECT_EQ(f.m_strDescription, QString());
    EXPECT_EQ(f.m_strAttachments, QString());
}

TEST_F(FieldReaders, TaskAndJournalShareTheSenderAndRecipientChoice)
{
    // INetFrom is a placeholder here, so the sender comes from the Notes From.
    const LNDocument task = OneDocument(Doc({
        TextItem("From", "CN=Ann Lee/O=Corp"), TextItem("INetFrom", "."),
        TextItem("SendTo", "CN=Ann Lee/O=Corp"), TextItem("EnterSendTo", "Bo Li"),
        TextItem("CopyTo", "Cy/Corp"), TextItem("EnterCopyTo", "Di/Corp"),
        ItemSpec::datetimes("DueDate", {LNDatetime::fromParts(QDate(2021, 2, 3), std::nullopt),
                                        LNDatetime::fromParts(QDate(2021, 2, 4), std::nullopt)}),
        TextItem("Importance", "1"),
    }));
    const TaskFields t = CNotesSource::ReadTaskFields(task, nullptr, nullptr);
    // From is reduced to the common name.
    EXPECT_EQ(t.m_strFrom, QStringLiteral("Ann Lee"));
    // SendTo wins over EnterSendTo and is shown without the CN= and O= labels.
    EXPECT_EQ(t.m_strTo, QStringLiteral("Ann Lee/Corp"));
    // CopyTo wins over EnterCopyTo.
    EXPECT_EQ(t.m_strCc, QStringLiteral("Cy/Corp"));
    EXPECT_EQ(t.m_strBcc, QString());
    // Both DueDate values are kept, month/day/year, joined with ";".
    EXPECT_EQ(t.m_strDueDate, QStringLiteral("02/03/2021;02/04/2021"));
    EXPECT_EQ(t.m_strImportance, QStringLiteral("1"));

    // With an internet To beside SendTo, the task keeps only the bracketed internet address, as
    // the calendar reader does.
    const TaskFields withInternet = CNotesSource::ReadTaskFields(
        OneDocument(Doc({TextItem("SendTo", "CN=Ann Lee/O=Corp"), TextItem("InetSendTo", "Ann Lee <ann@corp.example>")})),
        nullptr, nullptr);
    EXPECT_EQ(withInternet.m_strTo, QStringLiteral("<ann@corp.example>"));

    const JournalFields j = CNotesSource::ReadJournalFields(
        OneDocument(Doc({TextItem("Subject", "Day"), TextItems("Categories", {"x", "y"}),
                         ItemSpec::datetimes("TimeCreated", {LNDatetime::fromParts(QDate(2021, 5, 5), std::nullopt)})})),
        nullptr, nullptr);
    EXPECT_EQ(j.m_strCreated, QStringLiteral("05/05/2021"));
    // Only TimeCreated is present, so DiaryDate stays empty.
    EXPECT_EQ(j.m_strDiaryDate, QString());
    EXPECT_EQ(j.m_strCategories, QStringLiteral("x;y"));
    // A journal with no recipient items leaves all three recipient fields empty.
    EXPECT_TRUE(j.m_strTo.isEmpty() && j.m_strCc.isEmpty() && j.m_strBcc.isEmpty());
}

TEST_F(FieldReaders, ContactItemsAreMatchedExactly)
{
    const ContactFields empty = CNotesSource::ReadContactFields(OneDocument(Doc({TextItem("Subject", "x")})), nullptr, nullptr);
    // With no contact items, the summary holds 26 label lines with an empty value, each ending in
    // " : " and CRLF.
    EXPECT_EQ(empty.MakeContactSummary3().count(QStringLiteral(" : \r\n")), 26);

    // Both Country and country are present, and only the lower-case item feeds the country field.
    const ContactFields f = CNotesSource::ReadContactFields(
        OneDocument(Doc({TextItem("From", "CN=Ann Lee/OU=Sales/O=Corp"), TextItem("dspEmail1", "Ann Lee"),
                         TextItem("Country", "Wrong"), TextItem("country", "Right"), TextItem("OfficeZIP", "123"),
                         TextItem("Blogsite", "b"), TextItem("primaryPhoneNumber", "p"),
                         TextItems("Categories", {"Work", "Golf"})})),
        nullptr, nullptr);
    EXPECT_EQ(f.m_strFrom, QStringLiteral("Ann Lee"));
    // dspEmail1 fills Email1 because email_1 is absent.
    EXPECT_EQ(f.m_strEmail1, QStringLiteral("Ann Lee"));
    EXPECT_EQ(f.m_strCountry, QStringLiteral("Right"));
    EXPECT_EQ(f.m_strOfficeZip, QStringLiteral("123"));
    EXPECT_EQ(f.m_strBlogSite, QStringLiteral("b"));
    EXPECT_EQ(f.m_strPrimaryPhoneNumber, QStringLiteral("p"));
    EXPECT_EQ(f.m_strCategories, QStringLiteral("Work;Golf"));

    const ContactFields both = CNotesSource::ReadContactFields(
        OneDocument(Doc({TextItem("email_1", "ann@corp.example"), TextItem("dspEmail1", "Ann Lee")})), nullptr, nullptr);
    // email_1 wins over dspEmail1 when both exist.
    EXPECT_EQ(both.m_strEmail1, QStringLiteral("ann@corp.example"));
}

TEST_F(FieldReaders, EveryContactFieldReadsItsOwnItem)
{
    // Each item holds its own name, so a field that reads the wrong item shows it.
    static const struct {
        const char *item;
        // A member pointer, so one loop can check every field against its own item.
        QString ContactFields::*field;
    } kRows[] = {
        {"FullNameInput", &ContactFields::m_strFullNameInput},
        {"NameHelperInput", &ContactFields::m_strNameHelperInput},
        {"CompanyName", &ContactFields::m_strCompanyName},
        {"JobTitle", &ContactFields::m_strJobTitle},
        {"AltFullName", &ContactFields::m_strAltFullName},
        {"FirstName", &ContactFields::m_strFirstName},
        {"MiddleInitial", &ContactFields::m_strMiddleInitial},
        {"LastName", &ContactFields::m_strLastName},
        {"Title", &ContactFields::m_strTitle},
        {"Suffix", &ContactFields::m_strSuffix},
        {"MailAddress", &ContactFields::m_strMailAddress},
        {"InternetAddress", &ContactFields::m_strInternetAddress},
        {"primaryPhoneNumber", &ContactFields::m_strPrimaryPhoneNumber},
        {"primaryAddress", &ContactFields::m_strPrimaryAddress},
        {"email_1", &ContactFields::m_strEmail1},
        {"MiscPhone1", &ContactFields::m_strMiscPhone1},
        {"MiscPhone2", &ContactFields::m_strMiscPhone2},
        {"MiscPhone3", &ContactFields::m_strMiscPhone3},
        {"email_5", &ContactFields::m_strEmail5},
        {"OfficePhoneNumber", &ContactFields::m_strOfficePhoneNumber},
        {"PhoneNumber", &ContactFields::m_strPhoneNumber},
        {"CellPhoneNumber", &ContactFields::m_strCellPhoneNumber},
        {"OfficeFAXPhoneNumber", &ContactFields::m_strOfficeFaxPhoneNumber},
        {"PhoneNumber_6", &ContactFields::m_strPhoneNumber6},
        {"PhoneNumber_8", &ContactFields::m_strPhoneNumber8},
        {"HomeFAXPhoneNumber", &ContactFields::m_strHomeFaxPhoneNumber},
        {"PhoneNumber_9", &ContactFields::m_strPhoneNumber9},
        {"PhoneNumber_10", &ContactFields::m_strPhoneNumber10},
        {"SametimeLogin", &ContactFields::m_strSametimeLogin},
        {"Department", &ContactFields::m_strDepartment},
        {"Location", &ContactFields::m_strLocation},
        {"Manager", &ContactFields::m_strManager},
        {"Assistant", &ContactFields::m_strAssistant},
        {"WebSite", &ContactFields::m_strWebSite},
        {"Blogsite", &ContactFields::m_strBlogSite},
        {"Spouse", &ContactFields::m_strSpouse},
        {"Children", &ContactFields::m_strChildren},
        {"Birthday", &ContactFields::m_strBirthday},
        {"Anniversary", &ContactFields::m_strAnniversary},
        {"OfficeStreetAddress", &ContactFields::m_strOfficeStreetAddress},
        {"OfficeCity", &ContactFields::m_strOfficeCity},
        {"OfficeState", &ContactFields::m_strOfficeState},
        {"OfficeZIP", &ContactFields::m_strOfficeZip},
        {"OfficeCountry", &ContactFields::m_strOfficeCountry},
        {"StreetAddress", &ContactFields::m_strStreetAddress},
        {"City", &ContactFields::m_strCity},
        {"State", &ContactFields::m_strState},
        {"Zip", &ContactFields::m_strZip},
        {"country", &ContactFields::m_strCountry},
        {"OtherStreetAddress", &ContactFields::m_strOtherStreetAddress},
        {"OtherCity", &ContactFields::m_strOtherCity},
        {"OtherState", &ContactFields::m_strOtherState},
        {"OtherZip", &ContactFields::m_strOtherZip},
        {"OtherCountry", &ContactFields::m_strOtherCountry},
        {"Categories", &ContactFields::m_strCategories},
        {"FullName", &ContactFields::m_strFullName},
        {"ShortName", &ContactFields::m_strShortName},
        {"AltFullNameSort", &ContactFields::m_strAltFullNameSort},
        {"MailDomain", &ContactFields::m_strMailDomain},
        {"MailSystem", &ContactFields::m_strMailSystem},
        {"Type", &ContactFields::m_strType},
        {"InternetAddress1", &ContactFields::m_strInternetAddress1},
        {"HomeAddress", &ContactFields::m_strHomeAddress},
        {"BusinessAddress", &ContactFields::m_strBusinessAddress},
        {"Photo", &ContactFields::m_strPhoto},
        {"Groups", &ContactFields::m_strGroups},
    };
    // Each row's item is stored with a value built from its own name, such as "v-OfficeZIP", so a
    // field that reads a neighbour's item fails with a visible mismatch.
    QList<notesrt::ItemSpec> items;
    for (const auto &row : kRows)
        items.append(TextItem(row.item, QStringLiteral("v-") + QString::fromLatin1(row.item)));
    // From is added last and is checked separately, because it is reduced to the common name
    // rather than copied.
    items.append(TextItem("From", "CN=Ann Lee/OU=Sales/O=Corp"));
    // A single attachment of 5 bytes feeds the attachments field.
    const ContactFields f = CNotesSource::ReadContactFields(OneDocument(Doc(items, {{"a.txt", QByteArray(5, 'a')}})),
                                                            nullptr, nullptr);
    for (const auto &row : kRows)
        EXPECT_EQ(f.*row.field, QStringLiteral("v-") + QString::fromLatin1(row.item)) << row.item;
    EXPECT_EQ(f.m_strFrom, QStringLiteral("Ann Lee"));
    // Attachments are listed as the name, " Size :", the byte count and a trailing space: a.txt of
    // 5 bytes gives "a.txt Size :5 ".
    EXPECT_EQ(f.m_strAttachments, QStringLiteral("a.txt Size :5 "));

    // Item names are matched with their case: "Country" is not "country".
    const ContactFields capital =
        CNotesSource::ReadContactFields(OneDocument(Doc({TextItem("Country", "Wrong")})), nullptr, nullptr);
    EXPECT_EQ(capital.m_strCountry, QString());
}

TEST_F(FieldReaders, ItemNamesOfTheOtherReaders)
{
    // Builds a date-only value on day d of March 2021.
    const auto day = [](int d) { return LNDatetime::fromParts(QDate(2021, 3, d), std::nullopt); };

    // Upper-case STARTDATETIME and mixed-case EndDateTime are the spellings under which the
    // calendar reader finds the dates.
    const CalendarFields c = CNotesSource::ReadCalendarFields(
        OneDocument(Doc({TextItem("Subject", "s"), ItemSpec::datetimes("STARTDATETIME", {day(1)}),
                         ItemSpec::datetimes("EndDateTime", {day(2)}), TextItem("EnterSendTo", "Bo Li")})),
        nullptr, nullptr);
    EXPECT_EQ(c.m_strSubject, QStringLiteral("s"));
    EXPECT_EQ(c.m_strStartDate, QStringLiteral("03/01/2021"));
    EXPECT_EQ(c.m_strEndDate, QStringLiteral("03/02/2021"));
    // With no SendTo, To comes from EnterSendTo.
    EXPECT_EQ(c.m_strTo, QStringLiteral("Bo Li"));

    const GroupFields g = CNotesSource::ReadGroupFields(
        OneDocument(Doc({TextItem("Categories", "c"), TextItem("ListAdmin", "a"), TextItem("ListOwner", "o"),
                         TextItem("ListDescription", "d")})),
        nullptr, nullptr);
    EXPECT_EQ(g.m_strCategories, QStringLiteral("c"));
    EXPECT_EQ(g.m_strListAdmin, QStringLiteral("a"));
    EXPECT_EQ(g.m_strListOwner, QStringLiteral("o"));
    EXPECT_EQ(g.m_strDescription, QStringLiteral("d"));

    // The task reads InetCopyTo, and InetBlindCopyTo over BlindCopyTo and EnterBlindCopyTo.
    const TaskFields t = CNotesSource::ReadTaskFields(
        OneDocument(Doc({TextItem("Subject", "s"), ItemSpec::datetimes("STARTDATETIME", {day(3)}),
                         TextItem("InetCopyTo", "cc@corp.example"), TextItem("BlindCopyTo", "B"),
                         TextItem("InetBlindCopyTo", "bcc@corp.example"), TextItem("EnterBlindCopyTo", "E")})),
        nullptr, nullptr);
    EXPECT_EQ(t.m_strSubject, QStringLiteral("s"));
    EXPECT_EQ(t.m_strStartDate, QStringLiteral("03/03/2021"));
    EXPECT_EQ(t.m_strCc, QStringLiteral("cc@corp.example"));
    EXPECT_EQ(t.m_strBcc, QStringLiteral("bcc@corp.example"));

    const JournalFields j = CNotesSource::ReadJournalFields(
        OneDocument(Doc({TextItem("From", "CN=Ann Lee/O=Corp"), ItemSpec::datetimes("DiaryDate", {day(4)}),
                         TextItem("EnterCopyTo", "Cy Wu")})),
        nullptr, nullptr);
    EXPECT_EQ(j.m_strFrom, QStringLiteral("Ann Lee"));
    EXPECT_EQ(j.m_strDiaryDate, QStringLiteral("03/04/2021"));
    EXPECT_EQ(j.m_strCreated, QString());
    // EnterCopyTo feeds the journal's Cc when no other copy item exists.
    EXPECT_EQ(j.m_strCc, QStringLiteral("Cy Wu"));

    // Mail: the entered main recipients when neither "InetSendTo" nor "SendTo"
    // holds any, the copy names of "AltCopyTo", and the blind-copy list and names.
    const AddressFields a = CNotesSource::ConvertAddresses(
        OneDocument(Doc({TextItem("EnterSendTo", "Bo Li"), TextItem("InetCopyTo", "cy@corp.example"),
                         TextItem("AltCopyTo", "CN=Cy Wu/O=Corp"), TextItem("BlindCopyTo", "CN=Di Po/O=Corp"),
                         TextItem("AltBlindCopyTo", "Ed Ma/Corp")})),
        nullptr, nullptr);
    // EnterSendTo is used as given, with a trailing separator, but yields no names.
    EXPECT_EQ(a.m_strTo, QStringLiteral("Bo Li;"));
    EXPECT_EQ(a.m_strToNames, QString());
    EXPECT_EQ(a.m_strCc, QStringLiteral("cy@corp.example;"));
    // AltCopyTo gives the names of the internet copy list: CN=Cy Wu/O=Corp becomes Cy Wu.
    EXPECT_EQ(a.m_strCcNames, QStringLiteral("Cy Wu;"));
    // With no internet blind-copy item, BlindCopyTo gives the list as its common name, and
    // AltBlindCopyTo gives the names.
    EXPECT_EQ(a.m_strBcc, QStringLiteral("Di Po;"));
    EXPECT_EQ(a.m_strBccNames, QStringLiteral("Ed Ma;"));

    // Four blind-copy items at once: the internet item supplies the address, and EnterBlindCopyTo
    // wins over AltBlindCopyTo for the name.
    const AddressFields entered = CNotesSource::ConvertAddresses(
        OneDocument(Doc({TextItem("EnterBlindCopyTo", "Fa Ng"), TextItem("AltBlindCopyTo", "Ed Ma"),
                         TextItem("InetBlindCopyTo", "fa@corp.example"), TextItem("BlindCopyTo", "Fa Ng")})),
        nullptr, nullptr);
    EXPECT_EQ(entered.m_strBcc, QStringLiteral("fa@corp.example;"));
    EXPECT_EQ(entered.m_strBccNames, QStringLiteral("Fa Ng;"));
}
