#include "platform/settings/profile_settings.h"

#include "platform/folders/private_folder.h"
#include "platform/folders/replaced_work_file.h"
#include "platform/folders/work_file.h"
#include "platform/msgbox/message_box.h"
#include "platform/settings/profile_ini.h"

#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QVariant>

#include <mutex>
#include <optional>

namespace ferry {

namespace {

const QString kOrganisation = QStringLiteral("Local AppWizard-Generated Applications");
const QString kApplication = QStringLiteral("Ferrymail");

// The most the profile may hold: a few kilobytes in use (the window layout,
// the dialogs' choices, the folder-name map).
constexpr qint64 kProfileSizeLimit = qint64(16) << 20;

// One reading or writing of the profile at a time in this process, so that
// two writes never drop each other's value.
std::mutex g_profileMutex;

// The QSettings key of a section and entry, or nothing for a name that cannot
// be stored as given.
std::optional<QString> settingsKey(const QString &section, const QString &entry)
{
    if (section.isEmpty() || entry.isEmpty() || section.contains(QLatin1Char('/'))
        || entry.contains(QLatin1Char('/')) || entry.contains(QLatin1Char('\\')))
        return std::nullopt;
    QString group = section;
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return group + QLatin1Char('/') + entry;
}

// Where QSettings keeps the user's settings of the organisation's application.
QString profilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + kOrganisation + u'/'
        + kApplication + QStringLiteral(".ini");
}

// The profile's bytes as the file holds them, read as a work file: a missing
// file is an empty profile. Anything else under the name that is no work file
// (a link, a FIFO, a device, a file of several links) is refused unopened or
// unread: the profile is empty, *problem says why, and the name may be
// replaced by a write. A file past the bound, or one that cannot be read for
// another reason, leaves the profile empty too, with *problem, but may not be
// replaced: it may hold the user's settings.
struct ReadProfile {
    QByteArray bytes;
    QString problem;
    bool replaceable = true;
};

ReadProfile readProfile(const QString &path)
{
    ReadProfile read;
    WorkFileError error;
    if (std::optional<QByteArray> bytes = readWorkFile(path, &error, kProfileSizeLimit)) {
        read.bytes = std::move(*bytes);
    } else if (!error.missing) {
        read.problem = error.reason;
        read.replaceable = error.refused && !error.tooLarge;
    }
    return read;
}

// Tells the user once per process of each reason why the profile cannot be
// read; the program goes on with its defaults. Never called with the profile
// held: the box waits for the user.
void tellProblem(const QString &problem)
{
    static std::mutex toldMutex;
    static QSet<QString> told;
    {
        const std::lock_guard<std::mutex> lock(toldMutex);
        if (told.contains(problem))
            return;
        told.insert(problem);
    }
    showInformation(QStringLiteral("The program's settings cannot be read: %1. The program goes on with its default "
                                   "settings.")
                        .arg(problem));
}

std::optional<QVariant> readValue(const QString &section, const QString &entry)
{
    const std::optional<QString> key = settingsKey(section, entry);
    if (!key)
        return std::nullopt;
    ReadProfile read;
    {
        const std::lock_guard<std::mutex> lock(g_profileMutex);
        read = readProfile(profilePath());
    }
    if (!read.problem.isEmpty())
        tellProblem(read.problem);
    std::optional<QVariant> value = ProfileIni::valueIn(read.bytes, *key);
    if (value && !value->isValid())
        return std::nullopt; // stored as "no value"
    return value;
}

bool writeValue(const QString &section, const QString &entry, const QVariant &value, QString *error)
{
    const std::optional<QString> key = settingsKey(section, entry);
    if (!key) {
        if (error)
            *error = QStringLiteral("the setting \"%1\" of \"%2\" has no name that the profile can hold").arg(entry, section);
        return false;
    }
    bool written = false;
    QString problem;
    QString failure;
    {
        const std::lock_guard<std::mutex> lock(g_profileMutex);
        const QString path = profilePath();
        ReadProfile read = readProfile(path);
        problem = read.problem;
        if (!read.replaceable) {
            failure = read.problem;
        } else {
            ProfileIni ini = ProfileIni::parse(read.bytes);
            ini.setValue(*key, value);
            const QByteArray bytes = ini.toBytes();
            // Never more than a read takes: the profile would be refused from
            // the next read on, every setting at its default.
            if (bytes.size() > kProfileSizeLimit) {
                failure = QStringLiteral("\"%1\" would hold %2 bytes, more than the %3 bytes the profile may hold; "
                                         "it is left as it was")
                              .arg(path)
                              .arg(bytes.size())
                              .arg(kProfileSizeLimit);
            } else {
                // Written whole under a new name and renamed into place: what
                // stood under the name (a link of a file elsewhere, a FIFO) is
                // replaced, never opened or written through. The folders it
                // lies in are private when made here, whatever the umask.
                WorkFileError replaceError;
                if (makeMissingFolders(QFileInfo(path).path(), &failure)) {
                    written = replaceWorkFile(path, bytes, &replaceError, ReplaceSync::ToDisk);
                    if (!written)
                        failure = replaceError.reason;
                }
            }
        }
    }
    if (!problem.isEmpty())
        tellProblem(problem);
    if (!written && error)
        *error = failure;
    return written;
}

} // namespace

int GetProfileInt(const QString &section, const QString &entry, int defaultValue)
{
    const std::optional<QVariant> value = readValue(section, entry);
    if (!value)
        return defaultValue;
    bool ok = false;
    const int number = value->toString().toInt(&ok);
    return ok ? number : defaultValue;
}

QString GetProfileString(const QString &section, const QString &entry, const QString &defaultValue)
{
    const std::optional<QVariant> value = readValue(section, entry);
    return value ? value->toString() : defaultValue;
}

bool WriteProfileInt(const QString &section, const QString &entry, int value, QString *error)
{
    return writeValue(section, entry, value, error);
}

bool WriteProfileString(const QString &section, const QString &entry, const QString &value, QString *error)
{
    return writeValue(section, entry, value, error);
}

QByteArray GetProfileBinary(const QString &section, const QString &entry)
{
    const std::optional<QVariant> value = readValue(section, entry);
    return value ? value->toByteArray() : QByteArray();
}

bool WriteProfileBinary(const QString &section, const QString &entry, const QByteArray &value, QString *error)
{
    return writeValue(section, entry, value, error);
}

} // namespace ferry
