/*
 * Decides which Notes folders a saving run keeps. The hidden, All, Sent and Trash switches are
 * tested first, then the exclude list or, only when that list is empty, the include list. Both
 * lists are comma-separated and are matched without regard to case against the folder's mapped,
 * upper-cased path, with its separators made single.
 */
#include "wizard/folder_filter.h"

#include "wizard/job_settings.h"

#include <QStringList>

namespace {

// The path as the filters compare it: mapped, with doubled separators made
// single, in upper case.
QString ComparedPath(const QString &path)
{
    // E.g. "Projects\Old\" maps to "PROJECTS\OLD\" with one more "\", and the replace folds that
    // doubled end back to "PROJECTS\OLD\"; "($Inbox)\" ends as "INBOX\".
    QString mapped = MapFolderName(path);
    mapped.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    return mapped.toUpper();
}

QStringList ListEntries(const QString &list)
{
    return list.split(u',', Qt::KeepEmptyParts);
}

// An entry with a level separator names that one folder; an entry without one
// names a top-level folder with everything below it.
bool ExcludeTest(const QString &excludeList, const QString &path)
{
    const QString compared = ComparedPath(path);
    // For "PROJECTS\OLD\" this is "PROJECTS\", the top-level folder that an entry without a
    // separator is matched against.
    const QString firstLevel = compared.left(compared.indexOf(u'\\')) + u'\\';
    for (const QString &item : ListEntries(excludeList)) {
        const QString entry = item.toUpper() + u'\\';
        // The entry "Projects" excludes "Projects\" and everything below it; the entry
        // "Projects\Old" excludes only "Projects\Old\".
        if (item.contains(u'\\') ? entry == compared : entry == firstLevel)
            return false;
    }
    return true;
}

bool IncludeTest(const QString &includeList, const QString &path)
{
    const QString compared = ComparedPath(path);
    for (const QString &item : ListEntries(includeList))
        if (item.toUpper() + u'\\' == compared)
            return true;
    return false;
}

bool IsKnownSystemFolder(const QString &path)
{
    static const char *const kKnown[] = {
        "($Inbox)\\",  "($All)\\",      "($Sent)\\",    "($Trash)\\",   "($Alarms)\\",
        "($JunkMail)\\", "($Drafts)\\", "($Meetings)\\", "($People)\\", "($Follow-Up)\\",
        "($ToDo)\\",   "($Journal)\\",  "($Contacts)\\", "(My Contacts)\\", "($Calendar)\\",
    };
    for (const char *known : kKnown)
        if (path == QLatin1String(known))
            return true;
    return false;
}

} // namespace

QString MapFolderName(const QString &path)
{
    static const struct {
        const char *upper;
        const char *name;
    } kNames[] = {
        {"($INBOX)\\", "Inbox"},       {"($ALL)\\", "All"},         {"($SENT)\\", "Sent"},
        {"($TRASH)\\", "Trash"},       {"MY CONTACTS", "My Contacts"}, {"($ALARMS)\\", "Alarms"},
        {"($JUNKMAIL)\\", "Junk Mails"}, {"($DRAFTS)\\", "Drafts"},   {"($MEETINGS)\\", "Calendar"},
        {"($TODO)\\", "To Do"},        {"($JOURNAL)\\", "Journal"}, {"($PEOPLE)\\", "People"},
        {"($FOLLOW-UP)\\", "Follow Up"},
    };
    const QString upper = path.toUpper();
    for (const auto &entry : kNames)
        if (upper == QLatin1String(entry.upper))
            return QLatin1String(entry.name) + u'\\';
    return upper + u'\\';
}

bool ShouldSaveFolder(const CJobSettings &settings, const QString &path)
{
    if (path.isEmpty())
        return false;
    // A path that starts with "(" and is not one of the listed system folders counts as hidden;
    // the list is matched with exact case.
    if (settings.IsSkipHiddenFolders() && !IsKnownSystemFolder(path) && path.startsWith(u'('))
        return false;
    // The substring tests also match folders below these ones.
    if (settings.IsSkipAllFolder() && path.contains(QLatin1String("($All)")))
        return false;
    if (settings.IsSkipSentFolder() && path.contains(QLatin1String("($Sent)")))
        return false;
    if (settings.IsSkipDeletedFolder() && path.contains(QLatin1String("$Trash)")))
        return false;
    // A non-empty exclude list decides alone, and the include list is then never consulted.
    if (!settings.GetExcludeFolders().isEmpty())
        return ExcludeTest(settings.GetExcludeFolders(), path);
    if (!settings.GetIncludeFolders().isEmpty())
        return IncludeTest(settings.GetIncludeFolders(), path);
    return true;
}
