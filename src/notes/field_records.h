#pragma once

// Plain records of the values that the field readers take from one Notes
// document, for the record writers and the item preview. Every field starts
// empty; records are returned and copied by value.

#include <QString>

// One line of an item preview page: label, value and CR LF; "" when the value is
// "" or "." (no value).
QString PreviewLine(const QString &label, const QString &value);

// Subject, sender, recipients (addresses and display names), sent date,
// attachment summary and message id of any document. Address and display-name
// lists have ";" after every entry; each name list holds the name of each
// address of its list at the same place, or is empty (address_list.h).
struct AddressFields
{
    QString m_strSubject;
    QString m_strFrom;
    QString m_strTo;
    QString m_strSentDate;
    QString m_strAttachments;
    QString m_strCc;
    QString m_strBcc;
    QString m_strToNames;
    QString m_strCcNames;
    QString m_strBccNames;
    QString m_strFromName;
    QString m_strMessageId;

    // The item preview page of these fields.
    QString GetPreviewText() const;
};

// What the preview shows of a calendar entry or meeting.
struct CalendarFields
{
    QString m_strSubject;
    QString m_strFrom;
    QString m_strTo;
    QString m_strLocation;
    QString m_strStartDate;
    QString m_strEndDate;
    QString m_strAttachments;
    QString m_strRepeatDates;
    QString m_strCategories;

    // The item preview page of these fields.
    QString GetPreviewText() const;
};

// A group document (distribution list).
struct GroupFields
{
    QString m_strMembers;
    QString m_strFrom;
    QString m_strListName;
    QString m_strListOwner;
    QString m_strListAdmin;
    QString m_strCategories;
    QString m_strDescription;
    QString m_strAttachments;

    // The item preview page of these fields.
    QString GetPreviewText() const;
};

// What the preview shows of a task.
struct TaskFields
{
    QString m_strSubject;
    QString m_strFrom;
    QString m_strTo;
    QString m_strStartDate;
    QString m_strDueDate;
    QString m_strAttachments;
    QString m_strCc;
    QString m_strBcc;
    QString m_strImportance;

    // The item preview page of these fields.
    QString GetPreviewText() const;
};

// What the preview shows of a journal entry.
struct JournalFields
{
    QString m_strSubject;
    QString m_strFrom;
    QString m_strTo;
    QString m_strCreated;
    QString m_strDiaryDate;
    QString m_strAttachments;
    QString m_strCategories;
    QString m_strCc;
    QString m_strBcc;

    // The item preview page of these fields.
    QString GetPreviewText() const;
};

// A contact (person document): 68 fields.
struct ContactFields
{
    QString m_strFrom;
    QString m_strFullNameInput;
    QString m_strNameHelperInput;
    QString m_strCompanyName;
    QString m_strJobTitle;
    QString m_strAltFullName;
    QString m_strFirstName;
    QString m_strMiddleInitial;
    QString m_strLastName;
    QString m_strTitle;
    QString m_strSuffix;
    QString m_strMailAddress;
    QString m_strInternetAddress;
    QString m_strPrimaryPhoneNumber;
    QString m_strPrimaryAddress;
    QString m_strEmail1;
    QString m_strMiscPhone1;
    QString m_strMiscPhone2;
    QString m_strMiscPhone3;
    QString m_strEmail5;
    QString m_strOfficePhoneNumber;
    QString m_strPhoneNumber;
    QString m_strCellPhoneNumber;
    QString m_strOfficeFaxPhoneNumber;
    QString m_strPhoneNumber6;
    QString m_strPhoneNumber8;
    QString m_strHomeFaxPhoneNumber;
    QString m_strPhoneNumber9;
    QString m_strPhoneNumber10;
    QString m_strSametimeLogin;
    QString m_strDepartment;
    QString m_strLocation;
    QString m_strManager;
    QString m_strAssistant;
    QString m_strWebSite;
    QString m_strBlogSite;
    QString m_strSpouse;
    QString m_strChildren;
    QString m_strBirthday;
    QString m_strAnniversary;
    QString m_strOfficeStreetAddress;
    QString m_strOfficeCity;
    QString m_strOfficeState;
    QString m_strOfficeZip;
    QString m_strOfficeCountry;
    QString m_strStreetAddress;
    QString m_strCity;
    QString m_strState;
    QString m_strZip;
    QString m_strCountry;
    QString m_strOtherStreetAddress;
    QString m_strOtherCity;
    QString m_strOtherState;
    QString m_strOtherZip;
    QString m_strOtherCountry;
    QString m_strCategories;
    QString m_strFullName;
    QString m_strShortName;
    QString m_strAltFullNameSort;
    QString m_strMailDomain;
    QString m_strMailSystem;
    QString m_strType;
    QString m_strInternetAddress1;
    QString m_strHomeAddress;
    QString m_strBusinessAddress;
    QString m_strAttachments;
    QString m_strPhoto;
    QString m_strGroups;

    // The three overlapping parts of the contact summary of the item list: one
    // "label : value" line with CR LF per field, empty values included.
    QString MakeContactSummary() const;
    QString MakeContactSummary2() const;
    QString MakeContactSummary3() const;
    // The item preview page of these fields.
    QString GetPreviewText() const;
};
