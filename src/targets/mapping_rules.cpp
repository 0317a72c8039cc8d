#include "targets/mapping_rules.h"

#include "platform/text/one_byte_text.h"

#include <QFileInfo>

namespace {

QString csvField(const QString &text)
{
    const QString field = text.trimmed();
    if (!field.contains(u',') && !field.contains(u'"'))
        return field;
    return u'"' + QString(field).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

} // namespace

std::optional<QByteArray> MappingCsvBytes(const QList<QStringList> &rows, QString *badField)
{
    QByteArray bytes;
    for (const QStringList &row : rows) {
        QStringList fields;
        for (const QString &text : row) {
            const QString trimmed = text.trimmed();
            const ferry::OneByteText field = ferry::toOneBytePerChar(csvField(text));
            // A line end inside a field would split its row on import.
            if (field.cut || trimmed.contains(u'\r') || trimmed.contains(u'\n')) {
                if (badField)
                    *badField = trimmed;
                return std::nullopt;
            }
            fields.append(QString::fromLatin1(field.bytes));
        }
        bytes += fields.join(u',').toLatin1() + "\r\n";
    }
    return bytes;
}

QStringList MappingCsvFields(const QString &line)
{
    QStringList fields;
    if (line.isEmpty())
        return fields;
    qsizetype i = 0;
    for (;;) {
        QString field;
        if (i < line.size() && line[i] == u'"') {
            ++i;
            for (; i < line.size(); ++i) {
                if (line[i] != u'"') {
                    field += line[i];
                } else if (i + 1 < line.size() && line[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
        }
        // Unquoted text, or what follows a closing quote, runs to the next comma.
        const qsizetype comma = line.indexOf(u',', i);
        field += line.mid(i, comma < 0 ? -1 : comma - i);
        fields.append(field);
        if (comma < 0)
            return fields;
        i = comma + 1;
    }
}

QString SourceFileName(const QString &path)
{
    const qsizetype separator = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(separator + 1);
}

QString PstTargetPath(const QString &folder, const QString &sourcePath)
{
    QString name = SourceFileName(sourcePath);
    name.replace(QStringLiteral(".nsf"), QStringLiteral(".pst"))
        .replace(QStringLiteral(".NSF"), QStringLiteral(".pst"));
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

QString UniquePstPath(const QString &path, const QSet<QString> &taken)
{
    const auto free = [&](const QString &candidate) {
        return !taken.contains(candidate) && !QFileInfo::exists(candidate);
    };
    if (free(path))
        return path;
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folder = path.left(slash + 1);
    const QString stem = path.mid(slash + 1).remove(QStringLiteral(".pst"));
    for (int n = 1;; ++n) {
        const QString candidate = folder + stem + QStringLiteral("(%1).pst").arg(n);
        if (free(candidate))
            return candidate;
    }
}

std::optional<qsizetype> FindExchangeMailbox(const QString &sourceMailbox, const QStringList &names)
{
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names[i].compare(sourceMailbox, Qt::CaseInsensitive) == 0)
            return i;
    return std::nullopt;
}

std::optional<qsizetype> FindOffice365Mailbox(const QString &sourceMailbox, const QStringList &names,
                                              const QStringList &classes, const QStringList &signInIds)
{
    std::optional<qsizetype> match;
    const qsizetype count = std::min({names.size(), classes.size(), signInIds.size()});
    for (qsizetype i = 0; i < count; ++i) {
        const bool user = classes[i].compare(QStringLiteral("user"), Qt::CaseInsensitive) == 0
            || classes[i].compare(QStringLiteral("inetOrgPerson"), Qt::CaseInsensitive) == 0;
        if (!user || names[i].isEmpty() || signInIds[i].isEmpty())
            continue;
        const QString localPart = signInIds[i].left(signInIds[i].indexOf(u'@'));
        if (names[i].compare(sourceMailbox, Qt::CaseInsensitive) == 0
            || localPart.compare(sourceMailbox, Qt::CaseInsensitive) == 0)
            match = i;
    }
    return match;
}
