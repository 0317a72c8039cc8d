/*
 * Builds and parses QarnetExchMailbox's parameter text and turns the first line of its answer into
 * a directory of servers and mailboxes. RecordCursor walks the line from tag to tag.
 * ParseMailboxAnswerLine takes five values per record from it and files each record under its
 * server through CDirMailboxList::FindOrAddServer. FormatMailboxRecord writes the layout the
 * parser reads.
 */
#include "targets/protocol/mailbox_directory.h"

#include "platform/text/utf16_file.h"

#include <QStringList>

namespace {

// The rest of the answer line, cut record value by record value.
class RecordCursor
{
public:
    explicit RecordCursor(QString rest) : m_rest(std::move(rest)) {}

    // Finds the tag that ends the current value; when it lies at the third
    // character or later, the value is the text before it without `ownTag`
    // and the rest starts at the tag.
    bool take(const QString &endTag, const QString &ownTag, QString &value)
    {
        const qsizetype at = m_rest.indexOf(endTag);
        // A missing tag gives -1; a tag at index 0 or 1 also fails, so a value shorter than two
        // characters cannot be taken.
        if (at < 2)
            return false;
        // remove deletes every occurrence of ownTag, not just the leading one: "<LPTSNLP>EX1"
        // gives "EX1".
        value = m_rest.left(at).remove(ownTag);
        // The rest keeps the end tag at its start, so the next take strips it as its own tag.
        m_rest = m_rest.mid(at);
        return true;
    }

    QString restWithout(const QString &tag) const { return QString(m_rest).remove(tag); }

private:
    QString m_rest;
};

} // namespace

QString BuildMailboxListerParameters(const QString &server, const QString &user, const QString &password)
{
    // Server "dc", user "u" and password "p" give: Gety Domain Mailbox"0"0"dc"u"p.
    return QStringList{kMailboxListerRequest, QStringLiteral("0"), QStringLiteral("0"), server, user, password}
        .join(u'"');
}

std::optional<MailboxListerParameters> ParseMailboxListerParameters(const QString &text)
{
    QStringList fields;
    qsizetype start = 0;
    for (int i = 0; i < 5; ++i) {
        const qsizetype quote = text.indexOf(u'"', start);
        if (quote < 0)
            return std::nullopt;
        fields.append(text.mid(start, quote - start));
        start = quote + 1;
    }
    // The two "0" fields are read but not returned.
    return MailboxListerParameters{fields[0], fields[3], fields[4], text.mid(start)};
}

CExchangeServerEntry *CDirMailboxList::FindOrAddServer(const QString &name)
{
    // Names are compared ignoring case, and a new entry stores the upper-cased name.
    const QString upper = name.toUpper();
    for (const auto &server : m_servers)
        if (server->m_strName.toUpper() == upper)
            return server.get();
    m_servers.push_back(std::make_unique<CExchangeServerEntry>());
    m_servers.back()->m_strName = upper;
    return m_servers.back().get();
}

QString MailboxAnswerFirstLine(QByteArrayView bytes)
{
    const QString text = ferry::fromUtf16Le(bytes);
    const qsizetype lineFeed = text.indexOf(u'\n');
    // A text without a line feed is its own first line.
    return lineFeed < 0 ? text : text.left(lineFeed);
}

int ParseMailboxAnswerLine(const QString &line, CDirMailboxList &directory)
{
    int count = 0;
    RecordCursor cursor(line);
    for (;;) {
        CDirMailboxEntry entry;
        QString server;
        // The && chain stops at the first missing tag and leaves the later values empty.
        const bool whole = cursor.take(kServerNameTag, kUserDnTag, entry.m_strDn)
            && cursor.take(kMailboxDnTag, kServerNameTag, server)
            && cursor.take(kEmailTag, kMailboxDnTag, entry.m_strMailboxDn)
            && cursor.take(kAccountNameTag, kEmailTag, entry.m_strEmail)
            && cursor.take(kUserDnTag, kAccountNameTag, entry.m_strSamAccountName);
        if (!whole)
            entry.m_strSamAccountName = cursor.restWithout(kAccountNameTag);
        // Records read before this one stay in the directory.
        if (entry.m_strDn.isEmpty() || server.isEmpty() || entry.m_strMailboxDn.isEmpty())
            return count;
        // Upper-casing and trimming here make " ex1 " and "EX1" share one entry.
        directory.FindOrAddServer(server.toUpper().trimmed())->m_mailboxes.push_back(entry);
        // The only exit is the return above: each record kept has moved the cursor past at least
        // three tags, so every pass consumes text.
        ++count;
    }
}

QString FormatMailboxRecord(const QString &userDn, const QString &serverName, const QString &mailboxDn,
                            const QString &email, const QString &accountName)
{
    // Records are joined with no separator; a run of them forms the answer line.
    return kUserDnTag + userDn + kServerNameTag + serverName + kMailboxDnTag + mailboxDn + kEmailTag + email
        + kAccountNameTag + accountName;
}
