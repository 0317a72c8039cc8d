#include "export/folder_name_map.h"

#include "platform/settings/profile_settings.h"

#include <array>
#include <utility>

namespace {

// Takes the text before the first comma and removes it with its comma; without
// a comma the name is empty and the text stays as it is.
QString takeName(QString &text)
{
    const qsizetype comma = text.indexOf(u',');
    if (comma < 0)
        return QString();
    const QString name = text.left(comma);
    text.remove(0, comma + 1);
    return name;
}

bool holds(const QStringList *list, const QString &path)
{
    return list && list->contains(path, Qt::CaseSensitive);
}

} // namespace

FolderNamePairs ReadFolderNamePairs()
{
    FolderNamePairs pairs;
    pairs.text = ferry::GetProfileString(QStringLiteral("My Section"), QStringLiteral("My String Item"), QString());
    pairs.lastIndex = ferry::GetProfileInt(QStringLiteral("My Section"), QStringLiteral("My Int Item"), 0);
    return pairs;
}

QString MapTargetFolderPath(const QString &notesPath, const FolderNamePairs &pairs, bool duplicateMarkerExists,
                            const FolderKindLists &lists)
{
    static const std::array<std::pair<QString, QString>, 12> systemFolders = { {
        { QStringLiteral("($Inbox)\\"), QStringLiteral("Inbox\\") },
        { QStringLiteral("($All)\\"), QStringLiteral("All\\") },
        { QStringLiteral("($Sent)\\"), QStringLiteral("Sent\\") },
        { QStringLiteral("($Trash)\\"), QStringLiteral("Trash\\") },
        { QStringLiteral("($Alarms)\\"), QStringLiteral("Alarms\\") },
        { QStringLiteral("($JunkMail)\\"), QStringLiteral("Junk Mails\\") },
        { QStringLiteral("($Drafts)\\"), QStringLiteral("Drafts\\") },
        { QStringLiteral("($Meetings)\\"), QStringLiteral("Calendar\\") },
        { QStringLiteral("($ToDo)\\"), QStringLiteral("To Do\\") },
        { QStringLiteral("($Journal)\\"), QStringLiteral("Journal\\") },
        { QStringLiteral("($People)\\"), QStringLiteral("People\\") },
        { QStringLiteral("($Follow-Up)\\"), QStringLiteral("Follow Up\\") },
    } };

    QString target = notesPath;
    for (const auto &[key, value] : systemFolders)
        if (target == key)
            target = value;

    if (!target.isEmpty() && !pairs.text.isEmpty() && pairs.lastIndex >= 0) {
        const bool ownSent = notesPath.compare(QStringLiteral("Sent\\"), Qt::CaseInsensitive) == 0;
        QString text = pairs.text;
        // Once no comma is left every further pair is two empty names, which
        // change nothing, so the loop ends there however large the count is.
        for (qint64 i = 0; i <= pairs.lastIndex; ++i) {
            const QString notesName = takeName(text);
            const QString targetName = takeName(text);
            if (target == notesName + u'\\' && !(ownSent && duplicateMarkerExists))
                target = targetName + u'\\';
            if (!text.contains(u','))
                break;
        }
    }

    if (holds(lists.contacts, notesPath))
        target = QStringLiteral("Contacts\\");
    if (holds(lists.calendar, notesPath))
        target = QStringLiteral("Calendar\\");
    if (holds(lists.tasks, notesPath))
        target = QStringLiteral("Task\\");
    return target;
}
