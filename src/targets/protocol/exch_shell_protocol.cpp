/*
 * Builds and parses FerryExchShell's command line and request file, and reads its answer into
 * records. BuildExchShellRequest and ParseExchShellRequest mirror each other, as do
 * ExchShellCommandLine and ExchShellFileFromCommandLine. FormatExchShellRecord writes the lines
 * that ParseExchShellAnswer reads back through CShellObjectRecord::AddLine.
 */
#include "targets/protocol/exch_shell_protocol.h"

#include "platform/text/line_reader.h"
#include "platform/text/one_byte_text.h"

namespace {

// ParseExchShellRequest looks for this ending as "\r\r" in front of each LF.
const QByteArray kRequestLineEnd = QByteArrayLiteral("\r\r\n");

bool fitsOneLine(const QString &text)
{
    const ferry::OneByteText bytes = ferry::toOneBytePerChar(text);
    // A line end inside a value would add a line to the request and shift every field after it.
    return !bytes.cut && !text.contains(u'\n') && !text.contains(u'\r');
}

} // namespace

QString ExchShellCommandLine(const QString &fileName)
{
    return kExchShellMode + u' ' + kExchShellGivenFileSwitch + u' ' + fileName;
}

std::optional<QString> ExchShellFileFromCommandLine(const QString &commandLine)
{
    const QString prefix = kExchShellMode + u' ' + kExchShellGivenFileSwitch + u' ';
    if (!commandLine.startsWith(prefix))
        return std::nullopt;
    // Everything after the prefix is the name, blanks included; a bare prefix gives an empty name
    // rather than nothing.
    return commandLine.mid(prefix.size());
}

std::optional<QByteArray> BuildExchShellRequest(const QString &userId, const QString &password)
{
    if (!fitsOneLine(userId) || !fitsOneLine(password))
        return std::nullopt;
    QByteArray bytes;
    for (const QString &line : {kGetAllMailboxesRequest, userId, password})
        bytes += ferry::toOneBytePerChar(line).bytes + kRequestLineEnd;
    // The endpoint carries no line end, so the file holds exactly three LFs.
    bytes += ferry::toOneBytePerChar(kOffice365Endpoint).bytes;
    return bytes;
}

std::optional<ExchShellRequest> ParseExchShellRequest(const QByteArray &bytes)
{
    QList<QByteArray> parts = bytes.split('\n');
    // An extra LF anywhere, for example in the endpoint, gives a fifth part and the file is
    // refused.
    if (parts.size() != 4)
        return std::nullopt;
    for (int i = 0; i < 3; ++i) {
        if (!parts[i].endsWith("\r\r"))
            return std::nullopt;
        parts[i].chop(2);
    }
    ExchShellRequest request{ferry::fromOneBytePerChar(parts[0]), ferry::fromOneBytePerChar(parts[1]),
                             ferry::fromOneBytePerChar(parts[2]), ferry::fromOneBytePerChar(parts[3])};
    if (request.request != kGetAllMailboxesRequest)
        return std::nullopt;
    return request;
}

void CShellObjectRecord::AddLine(const QString &line)
{
    if (!line.startsWith(QStringLiteral("<<")))
        return;
    qsizetype start = 0;
    // All leading "<" characters are skipped, so "<<<k>>v" still gives the key "k".
    while (start < line.size() && line[start] == u'<')
        ++start;
    const QString text = line.mid(start);
    const qsizetype close = text.indexOf(QStringLiteral(">>"));
    // This test rejects both a missing ">>" (-1) and an empty key, where ">>" directly follows the
    // "<" run (0).
    if (close < 1)
        return;
    QString key = text.left(close);
    while (key.endsWith(u'>'))
        key.chop(1);
    // The value starts at the ">>" itself, and the loop below strips that ">" run: "<<k>>>v" gives
    // "v". A later ">>" stays in the value: "<<k>>a>>b" gives "a>>b".
    QString value = text.mid(close);
    qsizetype valueStart = 0;
    while (valueStart < value.size() && value[valueStart] == u'>')
        ++valueStart;
    value = value.mid(valueStart);
    if (key.isEmpty() || value.isEmpty())
        return;
    m_lstKeys.append(key);
    m_lstValues.append(value);
}

QString ParseExchShellAnswer(const QByteArray &bytes, CShellObjectList &records)
{
    records.DeleteAll();
    ferry::LineReader reader(ferry::fromOneBytePerChar(bytes), ferry::LineReader::DropCarriageReturn);
    std::unique_ptr<CShellObjectRecord> current;
    // Only a non-empty line seen before any marker makes the answer an error.
    bool markerSeen = false;
    const auto keepCurrent = [&] {
        // A marker followed only by empty or unreadable lines leaves a record without keys, which
        // is dropped.
        if (current && !current->m_lstKeys.isEmpty())
            records.Append(std::move(current));
        current.reset();
    };
    while (const std::optional<QString> line = reader.readLine()) {
        if (*line == kNewMailboxMarker) {
            markerSeen = true;
            keepCurrent();
            // From the first marker on, current is never null, so the last branch can dereference
            // it.
            current = std::make_unique<CShellObjectRecord>();
        } else if (line->isEmpty()) {
            continue;
        } else if (!markerSeen) {
            // No record has been appended yet, so an error answer leaves the list empty.
            QString error = *line;
            while (const std::optional<QString> more = reader.readLine())
                error += *more;
            return error;
        } else {
            current->AddLine(*line);
        }
    }
    // The last record has no marker after it, so it is kept here.
    keepCurrent();
    return QString();
}

QString FormatExchShellRecord(const QList<std::pair<QString, QString>> &pairs)
{
    // The text ends with a line feed; a record with no pairs is only the marker line, which the
    // parser drops.
    QString text = kNewMailboxMarker + u'\n';
    for (const auto &[key, value] : pairs)
        text += QStringLiteral("<<") + key + QStringLiteral(">>") + value + u'\n';
    return text;
}
