#pragma once

// The item record "11comtextjj.txt" and the header file "aasesedd.eml" that a
// record writer leaves in the work folder for the engine (docs/work-files.md).
//
// The record is UTF-16LE without byte-order mark: the item keyword, the kind's
// fixed lines (15 for mail, 14 for every other kind), each ended by CR LF, then
// the item lines "<ITEM>key : value</ITEM>" CR LF of the kind's further fields.

#include <QString>
#include <QStringList>

// The text with the item line of key and value appended, or the text unchanged
// when the value is empty. The engine finds item lines by their markers, so a
// value's own "<ITEM>" and "</ITEM>" are written as "<ITEM >" and "</ITEM >":
// a value can never open or close an item line.
QString MakeItemLine(QString text, QString value, QString key);

// A value as it may stand in an item line (the marker rule of MakeItemLine).
QString ItemLineValue(const QString &value);

// The whole record text: each fixed line followed by CR LF, then the item lines.
// The engine counts the fixed lines by their line feeds, so a CR or LF inside a
// fixed line's value becomes a blank; nothing else is changed.
QString ItemRecordText(const QStringList &fixedLines, const QString &itemLines);

// Line 5 of every record.
inline QString ReadMarkText(int markUnread) { return markUnread ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }

// The text of the header file: "Date: " D "\nDelivery-date:" D "\nFrom: " F
// "\nTo: " T, without a line end after T.
QString HeaderFileText(const QString &date, const QString &from, const QString &to);

struct HeaderWriteResult {
    bool ok = false;        // the file was written
    bool replaced = false;  // characters above U+00FF were written as "?"
    QString error;          // why the file could not be written
};

// Writes the header file at path: one byte per character, each LF as CR LF.
// The header has only 8-bit room, so a character above U+00FF (a surrogate pair
// counting as one) is written as "?" and the rest of the header follows. The
// file is written as a work file (platform/folders/work_file.h).
HeaderWriteResult WriteHeaderFile(const QString &path, const QString &date, const QString &from,
                                  const QString &to);
