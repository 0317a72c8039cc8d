/*
 * Names a PST job's files and finds existing entries of a folder without regard to case, never
 * changing the case of a name given.
 */
#include "engine/pst_names.h"

#include <QDir>

QString PstFileNameOf(const QString &jobName)
{
    // Any occurrence counts, not only a trailing one: "MY.PST.BAK" gets no suffix.
    return jobName.toUpper().contains(QStringLiteral(".PST")) ? jobName : jobName + QStringLiteral(".pst");
}

QString ExistingEntryIgnoringCase(const QString &folder, const QString &name)
{
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // An exact match wins when the folder holds names that differ only in case.
    if (entries.contains(name))
        return name;
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return QString();
}

QString PstFileIn(const QString &folder, const QString &jobName)
{
    const QString name = PstFileNameOf(jobName);
    const QString existing = ExistingEntryIgnoringCase(folder, name);
    return existing.isEmpty() ? name : existing;
}

QString SplitFileName(const QString &jobName, int n)
{
    // For example "JOB.PST" and 3 give "JOB", then "JOB3", then "JOB3.pst".
    const qsizetype dot = jobName.lastIndexOf(u'.');
    const QString base = dot >= 0 ? jobName.left(dot) : jobName;
    return PstFileNameOf(base + QString::number(n));
}
