/*
 * Derives the job record's source name from a path: "C:\data\mail.v2.nsf" gives "mail", and a path
 * with no separator gives "".
 */
#include "shared/source_name.h"

namespace shared {

QString sourceNameOf(const QString &sourcePath)
{
    const qsizetype slash = std::max(sourcePath.lastIndexOf(u'/'), sourcePath.lastIndexOf(u'\\'));
    if (slash <= 0)
        return QString();
    QString name = sourcePath.mid(slash + 1);
    const qsizetype dot = name.indexOf(u'.');
    if (dot > 0)
        name.truncate(dot);
    return name;
}

} // namespace shared
