#pragma once

// The site: the folder that stands for the outside world of the Notes session (see
// docs/notes-site.md). "site.json" lists the Domino servers in order, each with the
// folder that holds its databases. The site is $FERRYMAIL_SITE, else the site
// generated into the build tree.

#include "platform/notes/lntypes.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace notesrt {

// The most site.json may hold (the Outlook layer's directory shares the file).
inline constexpr qint64 kSiteFileSizeLimit = qint64(64) << 20;

struct SiteServer {
    QString name;    // as listed, e.g. "CN=Mail01/O=Acme"
    QString folder;  // absolute path of its data folder
};

class Site {
public:
    static QString rootFolder();

    // Reads site.json of the root folder: LNERR_SITE_UNREADABLE when it is missing,
    // refused (it is read as a work file: a link, FIFO, device or a file of more
    // than kSiteFileSizeLimit bytes) or not valid, or when a server folder lies
    // outside the site.
    static LNSTATUS load(Site *site);

    const QList<SiteServer> &servers() const { return m_servers; }

    // The server of that name: canonical ("CN=Mail01/O=Acme") and abbreviated
    // ("Mail01/Acme") forms match each other, case-insensitively.
    const SiteServer *findServer(const QString &name) const;

    // The file of a database path on a server ("mail\jdoe.nsf", "\" or "/" between
    // levels). LNERR_PATH_OUTSIDE_SERVER for an absolute path, a drive, an empty,
    // "." or ".." level, or a file that (through a symbolic link) lies outside the
    // server's folder. A missing file is no error here; opening it reports it.
    static LNSTATUS resolve(const SiteServer &server, const QString &path, QString *filePath);

    // Database files of a server below `directory` ("" = the whole folder), as
    // server paths with "\" between levels, sorted. flags: 1 databases (.nsf),
    // 2 templates (.ntf), 4 include subfolders.
    static QStringList listDatabases(const SiteServer &server, const QString &directory, LNINT flags);

private:
    QList<SiteServer> m_servers;
};

} // namespace notesrt
