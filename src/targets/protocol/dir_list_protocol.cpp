/*
 * Builds the argument string FerryDirList receives and parses it back as the helper would, then
 * reads each of the helper's answers. An answer file is first split into lines by AnswerFileLines,
 * and each Read function takes that list. The listing readers share listedLines for the
 * stop-at-the-first-empty-line rule and use CountTagFields and GetTagField for the field layout.
 */
#include "targets/protocol/dir_list_protocol.h"

#include "platform/text/line_reader.h"
#include "platform/text/one_byte_text.h"
#include "targets/protocol/leading_integer.h"

#include <climits>

namespace {

// The answer lines of a listing: up to the first empty line, the first one
// trimmed when asked.
QStringList listedLines(const QStringList &lines, bool trimFirst)
{
    QStringList listed;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Trimming comes before the emptiness test, so a first line of only white space ends the
        // listing at once and gives an empty list rather than an entry.
        const QString line = i == 0 && trimFirst ? lines[i].trimmed() : lines[i];
        // Lines after the first empty line are never looked at, even when they hold entries.
        if (line.isEmpty())
            break;
        listed.append(line);
    }
    return listed;
}

QString firstLineTrimmed(const QStringList &lines)
{
    // An empty file gives an empty string, which callers then read as an error text or as version
    // 0.
    return lines.isEmpty() ? QString() : lines.first().trimmed();
}

} // namespace

QString BuildDirListArguments(const QString &server, const QString &user, const QString &password,
                              const QString &command)
{
    // Every field gets a trailing tag, the last one too, so "dc", "u", "p", "cmd" gives
    // "dc<T>u<T>p<T>cmd<T>"; ParseDirListArguments relies on that final tag.
    return JoinTagFields({server, user, password, command});
}

std::optional<DirListArguments> ParseDirListArguments(const QString &text)
{
    if (!text.endsWith(kTreeTag))
        return std::nullopt;
    // The trailing tag leaves an empty last part, so the part count minus one is the field count:
    // "a<T>b<T>c<T>d<T>" splits into five parts and four fields.
    const QStringList parts = text.split(kTreeTag);
    const qsizetype fields = parts.size() - 1;
    if (fields < 4)
        return std::nullopt;
    DirListArguments arguments;
    arguments.server = parts[0];
    arguments.user = parts[1];
    // For a password "x<T>y", fields is 5: mid(2, 2) takes parts 2 and 3 and rejoins them with the
    // tag, and the command is parts[4].
    arguments.password = parts.mid(2, fields - 3).join(kTreeTag);
    arguments.command = parts[fields - 1];
    return arguments;
}

int CountTagFields(const QString &line)
{
    return int(line.count(kTreeTag));
}

QString GetTagField(const QString &line, int n)
{
    // Without this test, split would hand back a tagless line whole as field 0. An n past the last
    // part gives an empty string through value().
    if (n < 0 || !line.contains(kTreeTag))
        return QString();
    return line.split(kTreeTag).value(n);
}

QString JoinTagFields(const QStringList &fields)
{
    QString line;
    for (const QString &field : fields)
        line += field + kTreeTag;
    return line;
}

QStringList AnswerFileLines(QByteArrayView bytes)
{
    ferry::LineReader reader(ferry::fromOneBytePerChar(bytes), ferry::LineReader::DropCarriageReturn);
    QStringList lines;
    while (const std::optional<QString> line = reader.readLine())
        lines.append(*line);
    return lines;
}

CredentialAnswer ReadCredentialAnswer(const QStringList &lines, QString *errorText)
{
    const QString answer = firstLineTrimmed(lines);
    // The comparison is exact and case-sensitive, so "True" falls through and is shown as an error
    // text.
    if (answer == QStringLiteral("true"))
        return CredentialAnswer::Accepted;
    if (answer == QStringLiteral("false"))
        return CredentialAnswer::Rejected;
    // A null errorText is allowed when only the verdict is needed.
    if (errorText)
        *errorText = answer;
    return CredentialAnswer::ErrorText;
}

int ReadOutlookVersion(const QStringList &lines)
{
    // The clamp keeps a value such as 99999999999 at INT_MAX instead of letting it wrap when
    // narrowed to int.
    return int(qBound(qint64(INT_MIN), LeadingInteger(firstLineTrimmed(lines)), qint64(INT_MAX)));
}

std::optional<ExchangeServerList> ReadExchangeServerList(const QStringList &lines)
{
    ExchangeServerList servers;
    for (const QString &line : listedLines(lines, true)) {
        // One malformed line discards the whole list, entries read before it included.
        if (CountTagFields(line) < 2)
            return std::nullopt;
        servers.names.append(GetTagField(line, 0));
        servers.keys.append(GetTagField(line, 1));
    }
    return servers;
}

std::optional<QStringList> ReadProfileList(const QStringList &lines)
{
    QStringList profiles;
    for (const QString &line : listedLines(lines, true)) {
        if (CountTagFields(line) < 1)
            return std::nullopt;
        profiles.append(GetTagField(line, 0));
    }
    return profiles;
}

std::optional<ExchangeMailboxList> ReadExchangeMailboxList(const QStringList &lines)
{
    ExchangeMailboxList mailboxes;
    for (const QString &line : listedLines(lines, false)) {
        // Four tags are required although field 0 is never read, because field 3 is the text
        // before the fourth tag.
        if (CountTagFields(line) < 4)
            return std::nullopt;
        mailboxes.names.append(GetTagField(line, 1));
        mailboxes.legacyDns.append(GetTagField(line, 2));
        mailboxes.emails.append(GetTagField(line, 3));
    }
    return mailboxes;
}
