#pragma once

// The log of one HTML conversion ("output.log"): 8-bit text in the system code
// page, every line ended by CR LF. It also holds the converted page.

#include "platform/folders/work_file.h"

#include <QFile>
#include <QString>

class HtmlConversionLog
{
public:
    // Creates the log anew as a work file (platform/folders/work_file.h); false
    // with *error when it is refused or cannot be created.
    bool Open(const QString &path, ferry::WorkFileError *error);
    void Close() { m_file.close(); }

    void Line(const QString &text);
    // Text without a line end: the next line continues it.
    void Text(const QString &text);
    // A line whose text is given as bytes (the converted page).
    void RawLine(const QByteArray &bytes);
    void Separator() { Line(QStringLiteral("================================")); }

private:
    QFile m_file;
};

// Names of the addressable types and reference types of converter references.
QString AddressableTypeName(int type);
QString ReferenceTypeName(int type);

// The value of one hexadecimal digit (either case); 0 for any other character.
int HexDigitValue(QChar c);

// Where an inline image stands: the field offset "A.B" of a converter reference,
// A the item number in decimal, B the image's offset in the item in hexadecimal.
// Both texts go into the image's file name, so they are taken only when made of
// digits (A, 1 to 9 of them) and hexadecimal digits (B, 1 to 8 of them).
struct ImageOffset {
    QString itemText;
    QString offsetText;
    quint32 itemNumber = 0;
    quint32 offset = 0;
};
bool ParseImageOffset(const QString &value, ImageOffset *result);

// The file extension of an image of the given format ("png", "gif", ...): the
// format in lower case when it is 1 to 8 ASCII letters and digits, else "jpeg".
QString ImageFileExtension(const QString &format);
