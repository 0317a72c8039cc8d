/*
 * Reads the site folder into a list of Domino servers and maps server database paths to files
 * inside each server's folder. load reads site.json under rootFolder into the server list,
 * findServer matches a name through a lowercase abbreviated key, and resolve and listDatabases
 * work from the folder of the SiteServer they are given. Each server folder, database path and
 * listing directory passes through levels, and existing files are checked by canonical path with
 * isInside, so a symbolic link cannot lead out of the folder.
 */
#include "platform/notes/site.h"

#include "platform/notes/lnstatus.h"

#include "platform/folders/work_file.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace notesrt {
namespace {

// "CN=Mail01/O=Acme" and "Mail01/Acme" both become "mail01/acme".
QString abbreviatedKey(const QString &name)
{
    // For "CN=Mail01/O=Acme" the parts are "CN=Mail01" and "O=Acme". Their '=' lies at index 2 and
    // 1, so the prefixes are cut, giving "mail01/acme". A label of three or more characters before
    // '=' is kept.
    QStringList parts = name.trimmed().split(QLatin1Char('/'));
    for (QString &p : parts) {
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        if (eq > 0 && eq <= 2)
            p = p.mid(eq + 1);
        p = p.trimmed().toLower();
    }
    return parts.join(QLatin1Char('/'));
}

bool isInside(const QString &canonicalFolder, const QString &canonicalPath)
{
    // The added '/' stops "/s/mail" from matching "/s/mailx/a". The folder itself is never inside
    // by this test.
    return canonicalPath.startsWith(canonicalFolder + QLatin1Char('/'));
}

// Splits a server path into its levels; empty when the path is not a plain relative one.
QStringList levels(const QString &path)
{
    // A leading '\' or '/' marks an absolute path. Both separators split levels, and ':' in any
    // level refuses a drive such as "C:".
    if (path.isEmpty() || path.startsWith(QLatin1Char('\\')) || path.startsWith(QLatin1Char('/')))
        return {};
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = p.split(QLatin1Char('/'));
    for (const QString &part : parts)
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") || part.contains(QLatin1Char(':')))
            return {};
    return parts;
}

} // namespace

QString Site::rootFolder()
{
    const QString configured = qEnvironmentVariable("FERRYMAIL_SITE");
    if (!configured.isEmpty())
        return QDir(configured).absolutePath();
    return QStringLiteral(FERRY_BUNDLED_SITE);
}

LNSTATUS Site::load(Site *site)
{
    const QString root = rootFolder();
    // Read as a work file: a FIFO, a device, a link or a file past the bound
    // under the name is refused at once, never waited for or read on and on.
    const std::optional<QByteArray> bytes =
        ferry::readWorkFile(root + QStringLiteral("/site.json"), nullptr, kSiteFileSizeLimit);
    if (!bytes)
        return LNERR_SITE_UNREADABLE;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return LNERR_SITE_UNREADABLE;
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    // If an entry is refused, the servers appended before it stay in the list.
    site->m_servers.clear();
    for (const QJsonValue &v : doc.object().value(QStringLiteral("servers")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString name = o.value(QStringLiteral("name")).toString();
        const QStringList folder = levels(o.value(QStringLiteral("folder")).toString());
        if (name.isEmpty() || folder.isEmpty())
            return LNERR_SITE_UNREADABLE;
        const QString path = root + QLatin1Char('/') + folder.join(QLatin1Char('/'));
        // A folder that does not exist yet has an empty canonical path and is accepted. Only an
        // existing folder that resolves outside the root is refused.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (!canonical.isEmpty() && !isInside(canonicalRoot, canonical))
            return LNERR_SITE_UNREADABLE;
        site->m_servers.append(SiteServer{name, path});
    }
    return LNNOERROR;
}

const SiteServer *Site::findServer(const QString &name) const
{
    const QString key = abbreviatedKey(name);
    for (const SiteServer &s : m_servers)
        if (abbreviatedKey(s.name) == key)
            return &s;
    return nullptr;
}

LNSTATUS Site::resolve(const SiteServer &server, const QString &path, QString *filePath)
{
    const QStringList parts = levels(path);
    if (parts.isEmpty())
        return LNERR_PATH_OUTSIDE_SERVER;
    const QString candidate = server.folder + QLatin1Char('/') + parts.join(QLatin1Char('/'));
    const QFileInfo info(candidate);
    // isSymLink catches a dangling link, for which exists() is false. Its empty canonical path is
    // then refused. A missing plain file passes unchecked.
    if (info.exists() || info.isSymLink()) {
        const QString canonicalFolder = QFileInfo(server.folder).canonicalFilePath();
        const QString canonical = info.canonicalFilePath();
        if (canonical.isEmpty() || canonicalFolder.isEmpty() || !isInside(canonicalFolder, canonical))
            return LNERR_PATH_OUTSIDE_SERVER;
    }
    *filePath = candidate;
    return LNNOERROR;
}

QStringList Site::listDatabases(const SiteServer &server, const QString &directory, LNINT flags)
{
    QString start = server.folder;
    if (!directory.isEmpty()) {
        const QStringList parts = levels(directory);
        if (parts.isEmpty())
            return {};
        start += QLatin1Char('/') + parts.join(QLatin1Char('/'));
    }
    const QString canonicalFolder = QFileInfo(server.folder).canonicalFilePath();
    const QString canonicalStart = QFileInfo(start).canonicalFilePath();
    // An empty directory leaves start equal to the folder, which isInside alone would reject.
    if (canonicalFolder.isEmpty() || canonicalStart.isEmpty()
        || (canonicalStart != canonicalFolder && !isInside(canonicalFolder, canonicalStart)))
        return {};
    QStringList suffixes;
    // For example, flags 5 lists .nsf files with subfolders, and flags 3 lists .nsf and .ntf in
    // start only. The suffix is lowercased below, so "MAIL.NSF" matches.
    if (flags & 1)
        suffixes << QStringLiteral("nsf");
    if (flags & 2)
        suffixes << QStringLiteral("ntf");
    QStringList found;
    QDirIterator it(canonicalStart, QDir::Files | QDir::Hidden,
                    (flags & 4) ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (!suffixes.contains(info.suffix().toLower()))
            continue;
        const QString canonical = info.canonicalFilePath();
        // A file reached through a link that resolves outside the server folder is skipped.
        if (!isInside(canonicalFolder, canonical))
            continue;
        // The relative path comes from the absolute, not the canonical, path, so a link keeps its
        // own name. "mail/jdoe.nsf" becomes "mail\jdoe.nsf".
        QString relative = QDir(canonicalFolder).relativeFilePath(info.absoluteFilePath());
        relative.replace(QLatin1Char('/'), QLatin1Char('\\'));
        found << relative;
    }
    found.sort();
    return found;
}

} // namespace notesrt
