/*
 * Removes every CR and LF from a text, and joins a label and value into one CRLF-ended line unless
 * the value is empty.
 */
#include "notes/text_lines.h"

QString StripCrLf(const QString &text)
{
    QString stripped = text;
    stripped.remove(QLatin1Char('\r'));
    stripped.remove(QLatin1Char('\n'));
    return stripped;
}

QString MakeLabelledLine(const QString &label, const QString &value)
{
    if (value.isEmpty())
        return QString();
    return label + value + QStringLiteral("\r\n");
}
