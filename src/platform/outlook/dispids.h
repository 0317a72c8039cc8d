#pragma once
// Dispatch identifiers of every member of the objects this layer provides. The
// engine calls members by these numbers; the numbers of the members the engine
// was written against are fixed, the others (marked "ours") are this layer's
// choice and stay as they are.

#include "platform/outlook/dispatch.h"

namespace outlook::dispid {

// "Redemption.RDOSession"
namespace session {
constexpr DispId LoggedOn = 2;                          // get: Boolean
constexpr DispId Logon = 4;                             // method: profile, password, show dialog, new session, parent window, no mailbox
constexpr DispId Stores = 6;                            // get: store collection
constexpr DispId Logoff = 18;                           // method
constexpr DispId ExchangeMailboxServerVersion = 0x6002001C; // get: text
constexpr DispId OutlookVersion = 0x6002001D;           // get: text
constexpr DispId ConnectIgnoreNoPF = 0x60020029;        // get/put: Boolean
constexpr DispId ParentWindow = 0x6002002B;             // get/put: window handle
constexpr DispId ConnectEncryptData = 0x6002002D;       // get/put: Boolean
constexpr DispId AllowLogonPrompts = 0x60020030;        // get/put: Boolean
constexpr DispId ProfileName = 0x60020031;              // ours: get: profile of the logon
} // namespace session

// Store collection
namespace stores {
constexpr DispId Count = 2;                     // get
constexpr DispId Item = 3;                      // method: index from 1, open flags
constexpr DispId DefaultStore = 4;              // get
constexpr DispId AddPSTStore = 5;               // method: path, format, display name
constexpr DispId GetStoreFromID = 8;            // method: entry identifier, flags
constexpr DispId AddPstStoreWithPassword = 0x6002000E; // method: path, format, display name, password, remember, encryption
constexpr DispId GetSharedMailbox = 0x60020011; // ours: method: e-mail address, display name or LegacyDN
} // namespace stores

// Store (PST or Exchange mailbox)
namespace store {
constexpr DispId Flush = 6;                     // method: every commit of the file reaches the disk now
constexpr DispId Name = 10;                     // get/put: display name
constexpr DispId StoreKind = 0x65;              // get: 2 PST, 3 primary mailbox, 4 other mailbox
constexpr DispId Validate = 0x60040001;         // method: reads the whole folder tree
constexpr DispId EntryID = 0x60050001;          // ours: get: store entry identifier (hex text)
constexpr DispId RootFolder = 0x6005000A;       // ours: get: top of the visible folder tree
constexpr DispId ExchangeManageStore = 0x6005000C; // get
constexpr DispId RecoveryNote = 0x6005000D;     // ours: get: "" or what opening the file could not take (text naming the file)
constexpr DispId CreateStoreEntryID = 0x60020000;  // manage store: method: store DN, mailbox DN, flags
} // namespace store

// The deepest folder tree Validate accepts, in levels below the file's root
// folder (RootFolder is level 1); a deeper tree is refused as damaged.
constexpr int kMaxFolderDepth = 100;

// Store kinds
constexpr int32_t kStoreKindPst = 2;
constexpr int32_t kStoreKindPrimaryMailbox = 3;
constexpr int32_t kStoreKindOtherMailbox = 4;

// Folder
namespace folder {
constexpr DispId Commit = 6;            // method: commit point of what was saved (see docs)
constexpr DispId Name = 10;             // get
constexpr DispId Items = 0x11;          // get
constexpr DispId Folders = 0x12;        // ours: get: subfolder collection
constexpr DispId ContainerClass = 0x13; // ours: get
constexpr DispId EntryID = 0x60050001;  // ours: get
} // namespace folder

// Subfolder collection (ours)
namespace folders {
constexpr DispId Count = 2;    // get
constexpr DispId Item = 3;     // method: index from 1, or name
constexpr DispId Add = 4;      // method: name, folder class
constexpr DispId GetFirst = 5; // method
constexpr DispId GetNext = 7;  // method
} // namespace folders

// Item collection
namespace items {
constexpr DispId Count = 2; // ours: get
constexpr DispId Item = 3;  // ours: method: index from 1 (saved items)
constexpr DispId Add = 4;   // method: message class
} // namespace items

// Item (every kind)
namespace item {
constexpr DispId Subject = 0;
constexpr DispId Fields = 3;                 // get/put: MAPI property tag
constexpr DispId Save = 6;                   // method
constexpr DispId Copy = 0xF032;              // method: a new, unsaved item of the same content in the same folder
constexpr DispId BCC = 9;
constexpr DispId Body = 11;
constexpr DispId CC = 14;
constexpr DispId Description = 0x11;         // distribution lists: the list's description
constexpr DispId FlagDueBy = 0x16;
constexpr DispId FlagIcon = 0x17;
constexpr DispId FlagRequest = 0x18;
constexpr DispId FlagStatus = 0x19;
constexpr DispId HTMLBody = 0x1A;
constexpr DispId Importance = 0x1B;
constexpr DispId MessageClass = 0x1E;
constexpr DispId ReceivedTime = 0x29;
constexpr DispId SenderEmailAddress = 50;
constexpr DispId SenderName = 52;
constexpr DispId SentOn = 57;
constexpr DispId SentOnBehalfOfName = 58;
constexpr DispId SentOnBehalfOfEmailAddress = 59;
constexpr DispId To = 64;
constexpr DispId UnRead = 0x41;
constexpr DispId RTFBody = 0x45;
constexpr DispId Import = 0x47;              // method: file path, format (1024: RFC 822)
constexpr DispId Attachments = 0x49;
constexpr DispId Recipients = 77;
constexpr DispId AddMemberEx = 0x6004000B;   // distribution lists: name, address, address type
constexpr DispId AddPicture = 0x600400E0;    // contacts: picture file path
constexpr DispId GetIDsFromNames = 0x60040010; // ours: property set GUID text, number or name -> tag (type 0)
constexpr DispId EntryID = 0x60050001;       // ours: get
constexpr DispId Categories = 0x1001;        // ours: every kind
// Appointments (and Start/End of journal entries), ours
constexpr DispId Start = 0x2001;
constexpr DispId End = 0x2002;
constexpr DispId AllDayEvent = 0x2003;
constexpr DispId MeetingStatus = 0x2004;
constexpr DispId Location = 0x2005;
constexpr DispId GetRecurrencePattern = 0x2006; // method
constexpr DispId BusyStatus = 0x2007;
constexpr DispId IsRecurring = 0x2008;          // get
constexpr DispId StartUTC = 0x2009;             // the start and end as automation dates in UTC
constexpr DispId EndUTC = 0x200A;
// Tasks (Companies also of journal entries), ours
constexpr DispId Owner = 0x2201;
constexpr DispId Mileage = 0x2202;
constexpr DispId BillingInformation = 0x2203;
constexpr DispId Companies = 0x2204;
constexpr DispId StartDate = 0x2205;
constexpr DispId DueDate = 0x2206;
constexpr DispId Status = 0x2207;
constexpr DispId PercentComplete = 0x2208;
// Journal entries, ours
constexpr DispId Type = 0x2301;
constexpr DispId Duration = 0x2302;
// Contacts, ours
constexpr DispId FirstName = 0x2401;
constexpr DispId LastName = 0x2402;
constexpr DispId CompanyName = 0x2403;
constexpr DispId JobTitle = 0x2404;
constexpr DispId MiddleName = 0x2405;
constexpr DispId FullName = 0x2406;
constexpr DispId FileAs = 0x2407;
constexpr DispId CallbackTelephoneNumber = 0x2408;
constexpr DispId PrimaryTelephoneNumber = 0x2409;
constexpr DispId Business2TelephoneNumber = 0x240A;
constexpr DispId RadioTelephoneNumber = 0x240B;
constexpr DispId CarTelephoneNumber = 0x240C;
constexpr DispId OtherTelephoneNumber = 0x240D;
constexpr DispId PagerNumber = 0x240E;
constexpr DispId OtherFaxNumber = 0x240F;
constexpr DispId HomeFaxNumber = 0x2410;
constexpr DispId TelexNumber = 0x2411;
constexpr DispId ISDNNumber = 0x2412;
constexpr DispId AssistantTelephoneNumber = 0x2413;
constexpr DispId Home2TelephoneNumber = 0x2414;
constexpr DispId TTYTDDTelephoneNumber = 0x2415;
constexpr DispId CompanyMainTelephoneNumber = 0x2416;
constexpr DispId BusinessTelephoneNumber = 0x2417;
constexpr DispId HomeTelephoneNumber = 0x2418;
constexpr DispId MobileTelephoneNumber = 0x2419;
constexpr DispId BusinessFaxNumber = 0x241A;
constexpr DispId BusinessAddressPostOfficeBox = 0x241B;
constexpr DispId BusinessAddressCountry = 0x241C;
constexpr DispId BusinessAddressCity = 0x241D;
constexpr DispId BusinessAddressState = 0x241E;
constexpr DispId BusinessAddressStreet = 0x241F;
constexpr DispId BusinessAddressPostalCode = 0x2420;
constexpr DispId HomeAddressStreet = 0x2421;
constexpr DispId HomeAddressCity = 0x2422;
constexpr DispId HomeAddressCountry = 0x2423;
constexpr DispId HomeAddressPostalCode = 0x2424;
constexpr DispId HomeAddressState = 0x2425;
constexpr DispId HomeAddressPostOfficeBox = 0x2426;
constexpr DispId OtherAddressStreet = 0x2427;
constexpr DispId OtherAddressCity = 0x2428;
constexpr DispId OtherAddressCountry = 0x2429;
constexpr DispId OtherAddressPostalCode = 0x242A;
constexpr DispId OtherAddressState = 0x242B;
constexpr DispId OtherAddressPostOfficeBox = 0x242C;
constexpr DispId Email1Address = 0x242D;
constexpr DispId Email1AddressType = 0x242E;
constexpr DispId Email1DisplayName = 0x242F;
constexpr DispId Email2Address = 0x2430;
constexpr DispId Email2AddressType = 0x2431;
constexpr DispId Email2DisplayName = 0x2432;
constexpr DispId Email3Address = 0x2433;
constexpr DispId Email3AddressType = 0x2434;
constexpr DispId Email3DisplayName = 0x2435;
constexpr DispId WebPage = 0x2436;
constexpr DispId IMAddress = 0x2437;
constexpr DispId Department = 0x2438;
constexpr DispId OfficeLocation = 0x2439;
constexpr DispId Profession = 0x243A;
constexpr DispId ManagerName = 0x243B;
constexpr DispId AssistantName = 0x243C;
constexpr DispId NickName = 0x243D;
constexpr DispId Spouse = 0x243E;
constexpr DispId Title = 0x243F;
constexpr DispId Suffix = 0x2440;
constexpr DispId InternetFreeBusyAddress = 0x2441;
constexpr DispId GovernmentIDNumber = 0x2442;
constexpr DispId OrganizationalIDNumber = 0x2443;
constexpr DispId Hobby = 0x2444;
constexpr DispId ReferredBy = 0x2445;
constexpr DispId ComputerNetworkName = 0x2446;
constexpr DispId CustomerID = 0x2447;
constexpr DispId FTPSite = 0x2448;
constexpr DispId PersonalHomePage = 0x2449;
constexpr DispId Children = 0x244A;
constexpr DispId Language = 0x244B;
constexpr DispId HasPicture = 0x2480; // get
// Distribution lists, ours
constexpr DispId DLName = 0x2501;
constexpr DispId AddMember = 0x2502;   // method: name, address, address type as AddMemberEx
constexpr DispId MemberCount = 0x2503; // get
} // namespace item

// Recurrence pattern (ours)
namespace recurrence {
constexpr DispId RecurrenceType = 0x2101; // 0 daily, 1 weekly, 2 monthly, 3 monthly by position, 5 yearly, 6 yearly by position
constexpr DispId Instance = 0x2102;
constexpr DispId DayOfWeekMask = 0x2103;
constexpr DispId MonthOfYear = 0x2104;
constexpr DispId DayOfMonth = 0x2105;
constexpr DispId StartTime = 0x2106;
constexpr DispId EndTime = 0x2107;
constexpr DispId Duration = 0x2108;       // minutes
constexpr DispId Occurrences = 0x2109;
constexpr DispId PatternStartDate = 0x210A;
constexpr DispId PatternEndDate = 0x210B;
constexpr DispId NoEndDate = 0x210C;
constexpr DispId Interval = 0x210D;
} // namespace recurrence

// Recipient collection and recipient
namespace recipients {
constexpr DispId Item = 0;      // ours: get: index from 1
constexpr DispId Add = 3;       // method: name, address, address type, type
constexpr DispId Count = 0x50;  // ours
constexpr DispId Remove = 0x54; // ours: method: index from 1
} // namespace recipients
namespace recipient {
constexpr DispId Name = 1;        // ours
constexpr DispId Address = 2;     // ours
constexpr DispId Type = 3;        // ours: 1 To, 2 CC, 3 BCC
constexpr DispId AddressType = 4; // ours
} // namespace recipient

// Attachment collection and attachment
namespace attachments {
constexpr DispId Item = 0;      // get: index from 1
constexpr DispId Count = 0x50;  // get
constexpr DispId Remove = 0x54; // method: index from 1
constexpr DispId Add = 101;     // method: source path, type (1 by value), position, display name
} // namespace attachments
namespace attachment {
constexpr DispId Save = 6;           // method
constexpr DispId SaveAsFile = 0xB;   // method: file path
constexpr DispId FileName = 0x67;    // get, put
constexpr DispId DisplayName = 0x68; // ours: get, put
constexpr DispId Position = 0x69;    // ours: get
constexpr DispId Type = 0x6A;        // ours: get
constexpr DispId ContentID = 0x6B;   // ours: get
constexpr DispId Size = 0x6C;        // ours: get
constexpr DispId AsArray = 0x6D;     // ours: get: the bytes
} // namespace attachment

// "ProfMan.Profiles" and the objects reached from it
namespace profiles {
constexpr DispId Count = 1;  // get
constexpr DispId Item = 2;   // get: index from 1
constexpr DispId Add = 3;    // method: name, show dialog, default, parent window
constexpr DispId Remove = 4; // method: index from 1
} // namespace profiles
namespace profile {
constexpr DispId Name = 1;     // get
constexpr DispId Services = 5; // get
} // namespace profile
namespace services {
constexpr DispId Count = 1; // ours: get
constexpr DispId Item = 2;  // ours: get: index from 1
constexpr DispId Add = 3;   // method: service name, display name, show dialog, parent window
} // namespace services
namespace service {
constexpr DispId Providers = 1;      // get
constexpr DispId ServiceName = 2;    // ours: get
constexpr DispId DisplayName = 3;    // ours: get
constexpr DispId Configure = 7;      // method: flags, parent window, property bag
constexpr DispId ProfileSection = 9; // get
} // namespace service
namespace providers {
constexpr DispId Count = 1; // get
constexpr DispId Item = 2;  // get: index from 1
} // namespace providers
namespace provider {
constexpr DispId DisplayName = 1;    // ours: get
constexpr DispId ResourceType = 5;   // get
constexpr DispId ProfileSection = 7; // get
} // namespace provider
namespace section {
constexpr DispId Item = 5; // get/put: property tag [, value]
} // namespace section
// "ProfMan.PropertyBag"
namespace propertyBag {
constexpr DispId Count = 1; // ours: get
constexpr DispId Add = 3;   // method: property tag, value
} // namespace propertyBag

} // namespace outlook::dispid
