/*
 * Builds the bytes of the mapping CSV file, derives PST target paths from source paths, and finds
 * the listed target mailbox that matches a source mailbox. MappingCsvBytes quotes each field
 * through csvField, joins the fields with commas and ends each line with CR LF. It then picks
 * between a one-byte-per-character file and UTF-8 after a byte-order mark. PstTargetPath builds
 * its file name through SourceFileName, while UniquePstPath checks both a caller's set of taken
 * paths and the disk.
 */
#include "targets/mapping_rules.h"

#include "platform/text/one_byte_text.h"
#include "platform/text/utf8_text.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// The field trimmed, in double quotes (its quotes doubled) when it holds a
// comma, a double quote or a line end.
QString csvField(const QString &text)
{
    const QString field = text.trimmed();
    // Only these characters force quotes: "a,b" becomes "\"a,b\"" and say "x" becomes "\"say
    // \"\"x\"\"\"".
    const bool plain = std::none_of(field.begin(), field.end(), [](QChar c) {
        return c == u',' || c == u'"' || c == u'\r' || c == u'\n';
    });
    if (plain)
        return field;
    return u'"' + QString(field).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

} // namespace

QByteArray MappingCsvBytes(const QList<QStringList> &rows)
{
    QString text;
    for (const QStringList &row : rows) {
        QStringList fields;
        for (const QString &value : row)
            fields.append(csvField(value));
        text += fields.join(u',') + QStringLiteral("\r\n");
    }
    const ferry::OneByteText oneByte = ferry::toOneBytePerChar(text);
    const QByteArray &bytes = oneByte.bytes;
    // Bytes all below 0x80 read back the same under either encoding, so they stay one byte per
    // character.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
    // Non-ASCII bytes that form valid UTF-8 would be read back as other characters, so the text is
    // written as UTF-8 after a byte-order mark instead, as it is when cut marks text one byte per
    // character could not hold.
    if (oneByte.cut || (!ascii && ferry::isUtf8(bytes)))
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    return bytes;
}

QString SourceFileName(const QString &path)
{
    // With neither separator present, both lookups give -1 and mid(0) returns the whole path;
    // "mail\\jdoe.nsf" gives "jdoe.nsf".
    const qsizetype separator = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(separator + 1);
}

QString PstTargetPath(const QString &folder, const QString &sourcePath)
{
    QString name = SourceFileName(sourcePath);
    // The replacements match case exactly, so ".Nsf" stays; "jdoe.nsf" in folder "C:/out" gives
    // "C:/out/jdoe.pst".
    name.replace(QStringLiteral(".nsf"), QStringLiteral(".pst"))
        .replace(QStringLiteral(".NSF"), QStringLiteral(".pst"));
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

QString UniquePstPath(const QString &path, const QSet<QString> &taken)
{
    // A candidate counts as free only when it is neither in taken nor an existing file.
    const auto free = [&](const QString &candidate) {
        return !taken.contains(candidate) && !QFileInfo::exists(candidate);
    };
    if (free(path))
        return path;
    // A path with no "/" gives -1 here, so the folder part is empty.
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folder = path.left(slash + 1);
    const QString stem = path.mid(slash + 1).remove(QStringLiteral(".pst"));
    // "C:/out/jdoe.pst" tries "C:/out/jdoe(1).pst", then "(2)", and so on; the loop ends only on a
    // free candidate.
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
    // Only the indexes present in all three lists are looked at, so lists of unequal length are
    // never read past their ends.
    const qsizetype count = std::min({names.size(), classes.size(), signInIds.size()});
    for (qsizetype i = 0; i < count; ++i) {
        const bool user = classes[i].compare(QStringLiteral("user"), Qt::CaseInsensitive) == 0
            || classes[i].compare(QStringLiteral("inetOrgPerson"), Qt::CaseInsensitive) == 0;
        if (!user || names[i].isEmpty() || signInIds[i].isEmpty())
            continue;
        // With no "@", indexOf gives -1 and left returns the whole sign-in ID, which is then
        // compared as it is.
        const QString localPart = signInIds[i].left(signInIds[i].indexOf(u'@'));
        if (names[i].compare(sourceMailbox, Qt::CaseInsensitive) == 0
            || localPart.compare(sourceMailbox, Qt::CaseInsensitive) == 0)
            match = i;
    }
    return match;
}
