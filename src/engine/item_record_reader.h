#pragma once

// The item record "11comtextjj.txt" as the engine reads it (docs/work-files.md):
// UTF-16LE without byte-order mark, lines ended by CR LF. Lines 1 to 14 (and line
// 15 of a mail) are fixed fields; for the kinds with item lines (calendar entry,
// task, journal entry, contact, distribution list) everything from line 15 on is
// the body of "<ITEM>" lines. Lines are split at CR LF only, so a bare line feed
// inside an item value stays part of the value.

#include <QString>
#include <QStringView>

#include <cstdint>

// The most an item record may hold: 8 MiB. The wizard writes a few hundred
// bytes for most items and a few MiB at the most (the recipients of a mail to
// thousands, the members of a large group); a record is read and parsed whole
// on the engine's event loop, so a larger bound would only let a planted
// record keep the engine from its commands and its termination signals.
inline constexpr qint64 kItemRecordSizeLimit = qint64(8) << 20;

// The record of one save-item command.
struct ItemRecordFields {
    int m_nItemType = -1;       // GetItemType of line 1
    int m_nImportance = 1;      // GetImportance of line 3
    QString m_strDate;          // line 4
    std::uint8_t m_bRead = 1;   // line 5: 0 when it is "FALSE"
    QString m_strFrom;          // line 6
    QString m_strTo;            // line 7
    QString m_strCc;            // line 8
    QString m_strBcc;           // line 9
    QString m_strSubject;       // line 10
    QString m_strBody;          // the item lines, each line followed by CR
    QString m_strFollowUp;      // line 2
    QString m_strToNames;       // line 11
    QString m_strCcNames;       // line 12
    QString m_strBccNames;      // line 13
    QString m_strFromName;      // line 14
    QString m_strLine15;        // line 15
};

// The record kind of a keyword: the first of "EMAIL" 0, "CALENDER" 1, "TASK" 2,
// "CONTACT" 3, "JOURNAL" 4, "NOTES" 5, "DIST_LIST" 6 that the text contains;
// -1 for none.
int GetItemType(const QString &text);

// "0", "1" or "2" (blanks around it allowed) gives that importance; anything
// else the normal importance 1.
int GetImportance(const QString &text);

// The text without any CR or LF.
QString RemoveLineBreaks(QString text);

// The record of a record text.
ItemRecordFields ParseItemRecord(QStringView text);

// Reads workFolder + "11comtextjj.txt", opened as a work file of at most
// kItemRecordSizeLimit bytes, into fields. False, with fields empty (type -1)
// and the reason in *error, when the file is missing, refused or cannot be read.
bool ReadItemRecord(const QString &workFolder, ItemRecordFields &fields, QString *error = nullptr);
