#pragma once
// The files one piece of work writes into a folder, noted as they are written so
// that exactly those are removed once the work is done: the folder is not
// listed, and no name that was never written is removed.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace ferry {

class WrittenFiles
{
public:
    // The folder the files go into (ending in "/"); empty: none. The names noted
    // for another folder are forgotten.
    void setFolder(const QString &folder);
    const QString &folder() const { return m_folder; }

    // The path of the file of that name in the folder, noted as written (once,
    // however often it is asked for); empty, and nothing noted, without a
    // folder. Note a file before it is opened for writing, so that a file left
    // part-written is removed too.
    QString path(QStringView name);

    // Removes every noted file (one that is gone already is no failure; a
    // symbolic link is removed as a link) and forgets the names.
    void removeAll();

    const QStringList &names() const { return m_names; }

private:
    QString m_folder;
    QStringList m_names;
};

} // namespace ferry
