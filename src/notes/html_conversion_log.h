#pragma once

// The log of one HTML rendering ("output.log"): 8-bit text in the system code
// page, every line ended by CR LF. It also holds the rendered page.

#include <QFile>
#include <QString>

class HtmlConversionLog
{
public:
    // Creates the log anew; false when it cannot be created.
    bool Open(const QString &path);
    void Close() { m_file.close(); }

    void Line(const QString &text);
    // A line whose text is given as bytes (the rendered page).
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
