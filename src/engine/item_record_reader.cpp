#include "engine/item_record_reader.h"

#include "platform/folders/work_file.h"
#include "platform/text/utf16_file.h"
#include "shared/item_kinds.h"
#include "shared/work_files.h"

#include <QList>

namespace {

// Lines 1 to 14 are fixed for every kind; a mail has one more.
constexpr qsizetype kFixedLines = 14;

// The kinds whose body starts on line 15.
bool HasItemLines(const QString &keyword)
{
    for (const char *kind : {"CALENDER", "TASK", "JOURNAL", "CONTACT", "DIST_LIST"})
        if (keyword.compare(QLatin1String(kind), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The text without its label, which only ever stands at the start of its line.
QString WithoutLabel(const QString &text, const char *label)
{
    const QLatin1String l(label);
    // Only an exact-case prefix is removed: "to : x" keeps its whole text.
    return text.startsWith(l) ? text.mid(l.size()) : text;
}

} // namespace

int GetItemType(const QString &text)
{
    // A substring match in table order, so a text that holds two keywords takes the one listed
    // earlier.
    for (size_t i = 0; i < shared::kItemRecordKeywords.size(); ++i)
        if (text.contains(QLatin1String(shared::kItemRecordKeywords[i])))
            return int(i);
    return -1;
}

int GetImportance(const QString &text)
{
    const QString value = text.trimmed();
    if (value == u"0")
        return 0;
    if (value == u"2")
        return 2;
    return 1;
}

QString RemoveLineBreaks(QString text)
{
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

ItemRecordFields ParseItemRecord(QStringView text)
{
    // Line by line, each a view into the text: a record of millions of lines
    // costs no list of them.
    qsizetype at = 0;
    const auto nextLine = [&text, &at] {
        // Lines are split only at CR LF. A final CR LF moves at to the end, so no empty last line
        // is added.
        const qsizetype end = text.indexOf(u"\r\n", at);
        const QStringView line = text.mid(at, (end < 0 ? text.size() : end) - at);
        at = end < 0 ? text.size() : end + 2;
        return line;
    };
    QList<QStringView> head;
    while (head.size() < kFixedLines + 1 && at < text.size())
        head.append(nextLine());
    const auto line = [&head](qsizetype number) {
        // Line numbers count from 1. With a 10-line record, line(11) to line(15) give "".
        return number <= head.size() ? head.at(number - 1).toString() : QString();
    };
    const auto fixed = [&line](qsizetype number) { return RemoveLineBreaks(line(number)); };

    ItemRecordFields f;
    const QString keyword = fixed(1);
    f.m_nItemType = GetItemType(keyword);
    f.m_strFollowUp = fixed(2);
    f.m_nImportance = GetImportance(fixed(3));
    f.m_strDate = fixed(4);
    // Only the exact text "FALSE" marks the item unread; "false" or an empty line counts as read.
    f.m_bRead = fixed(5) == u"FALSE" ? 0 : 1;
    f.m_strFrom = WithoutLabel(fixed(6), "From : ");
    f.m_strTo = WithoutLabel(fixed(7), "To : ");
    f.m_strCc = WithoutLabel(fixed(8), "CC : ");
    f.m_strBcc = WithoutLabel(fixed(9), "Bcc : ");
    f.m_strSubject = WithoutLabel(fixed(10), "Subject : ");
    f.m_strToNames = fixed(11);
    f.m_strCcNames = fixed(12);
    f.m_strBccNames = fixed(13);
    f.m_strFromName = fixed(14);
    f.m_strLine15 = fixed(15);

    // The body: its lines, each followed by CR.
    QString body;
    body.reserve(text.size() - at + 1 + (head.size() > kFixedLines ? head.at(kFixedLines).size() + 1 : 0));
    if (HasItemLines(keyword.trimmed()) && head.size() > kFixedLines) {
        body += head.at(kFixedLines);
        body += u'\r';
    }
    while (at < text.size()) {
        body += nextLine();
        body += u'\r';
    }
    // The label is removed only from the start of the whole body, not from each line.
    f.m_strBody = WithoutLabel(body, "Body : ");
    return f;
}

bool ReadItemRecord(const QString &workFolder, ItemRecordFields &fields, QString *error)
{
    ferry::WorkFileError failure;
    const std::optional<QByteArray> bytes = ferry::readWorkFile(workFolder + shared::kItemRecordFile.toString(), &failure,
                                                                   kItemRecordSizeLimit);
    // On failure, fields is reset to its defaults (type -1), so a caller never keeps values from
    // an earlier record.
    fields = bytes ? ParseItemRecord(ferry::fromUtf16Le(*bytes)) : ItemRecordFields();
    if (!bytes && error)
        *error = failure.reason;
    return bytes.has_value();
}
