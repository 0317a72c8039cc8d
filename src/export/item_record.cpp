#include "export/item_record.h"

#include "platform/folders/work_file.h"
#include "platform/text/one_byte_text.h"
#include "platform/text/text_mode_file.h"

namespace {

const QString kItemOpen = QStringLiteral("<ITEM>");
const QString kItemClose = QStringLiteral("</ITEM>");
const QString kLineEnd = QStringLiteral("\r\n");

} // namespace

QString ItemLineValue(const QString &value)
{
    // Putting a blank before the ">" of a marker cannot form a new marker: the
    // blank splits the text, and no marker begins with ">" or ends in "M".
    // The two markers cannot overlap, so one pass over each is enough.
    QString result = value;
    result.replace(kItemOpen, QStringLiteral("<ITEM >"));
    result.replace(kItemClose, QStringLiteral("</ITEM >"));
    return result;
}

QString MakeItemLine(QString text, QString value, QString key)
{
    if (value.isEmpty())
        return text;
    text += kItemOpen;
    text += key;
    text += QStringLiteral(" : ");
    text += ItemLineValue(value);
    text += kItemClose;
    text += kLineEnd;
    return text;
}

QString ItemRecordText(const QStringList &fixedLines, const QString &itemLines)
{
    QString text;
    for (QString line : fixedLines) {
        line.replace(QChar(u'\r'), QChar(u' '));
        line.replace(QChar(u'\n'), QChar(u' '));
        text += line;
        text += kLineEnd;
    }
    text += itemLines;
    return text;
}

QString HeaderFileText(const QString &date, const QString &from, const QString &to)
{
    return QStringLiteral("Date: ") + date + QStringLiteral("\nDelivery-date:") + date + QStringLiteral("\nFrom: ")
        + from + QStringLiteral("\nTo: ") + to;
}

HeaderWriteResult WriteHeaderFile(const QString &path, const QString &date, const QString &from,
                                  const QString &to)
{
    const QString text = HeaderFileText(date, from, to);
    HeaderWriteResult result;
    const QByteArray eightBit = ferry::toOneBytePerCharWithQuestionMarks(text, &result.replaced);
    ferry::WorkFileError error;
    result.ok = ferry::writeWorkFile(path, ferry::toTextModeLineEnds(eightBit), ferry::WorkFileMode::Replace, &error);
    result.error = error.reason;
    return result;
}
