/*
 * Keeps the folder and every name that path() hands out, so that removeAll unlinks exactly those
 * files; moving to another folder forgets the names.
 */
#include "platform/folders/written_files.h"

#include <QFile>

#include <unistd.h>

namespace ferry {

void WrittenFiles::setFolder(const QString &folder)
{
    // Setting the same folder again keeps the names noted so far.
    if (folder == m_folder)
        return;
    m_folder = folder;
    m_names.clear();
}

QString WrittenFiles::path(QStringView name)
{
    if (m_folder.isEmpty())
        return QString();
    if (!m_names.contains(name))
        m_names.append(name.toString());
    return m_folder + name.toString();
}

void WrittenFiles::removeAll()
{
    for (const QString &name : std::as_const(m_names))
        ::unlink(QFile::encodeName(m_folder + name).constData());
    m_names.clear();
}

} // namespace ferry
