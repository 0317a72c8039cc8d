/*
 * Keeps the user's Outlook profiles as one JSON document. toJson and fromJson map profiles,
 * services, providers and their property sections to nested objects under a format number, with
 * each tag written as hex text and each value stored by the kind its tag's type selects. readFile
 * turns a missing file into an empty store and any read or parse failure into false with a reason.
 * ProfileStore::update ensures the private folder, takes a lock file beside the store, re-reads
 * it, lets the caller edit and writes the whole file anew; read takes no lock.
 */
#include "platform/outlook/profile_store.h"

#include "platform/folders/file_lock.h"
#include "platform/folders/private_folder.h"
#include "platform/folders/replaced_work_file.h"
#include "platform/folders/work_file.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace outlook {
namespace {

constexpr int kFormat = 1;

// Writes eight upper-case hex digits after a lower-case "0x": 0x6602001f becomes "0x6602001F",
// since toUpper runs before the prefix is added.
QString tagText(uint32_t tag) { return QStringLiteral("0x") + QStringLiteral("%1").arg(tag, 8, 16, QLatin1Char('0')).toUpper(); }

// A key is a tag only if it has the "0x" prefix that tagText writes and a base-16 value that
// toUInt accepts.
bool parseTag(const QString &text, uint32_t *tag)
{
    bool ok = false;
    *tag = text.toUInt(&ok, 16);
    return ok && text.startsWith(QLatin1String("0x"));
}

// Numbers go out as JSON integers, bytes as base64 text and every other type as plain text,
// matching valueFromJson.
QJsonValue valueToJson(uint32_t tag, const QVariant &value)
{
    switch (sectionValueKind(tag)) {
    case SectionValueKind::Number: return QJsonValue(value.toLongLong());
    case SectionValueKind::Bytes: return QJsonValue(QString::fromLatin1(value.toByteArray().toBase64()));
    case SectionValueKind::Text: break;
    }
    return QJsonValue(value.toString());
}

// Reverses valueToJson. A number comes back as a 32-bit QVariant, so a section read from the file
// holds the same types as one filled through the ProfMan objects.
QVariant valueFromJson(uint32_t tag, const QJsonValue &json)
{
    switch (sectionValueKind(tag)) {
    case SectionValueKind::Number: return QVariant(qint32(json.toInteger()));
    case SectionValueKind::Bytes: return QVariant(QByteArray::fromBase64(json.toString().toLatin1()));
    case SectionValueKind::Text: break;
    }
    return QVariant(json.toString());
}

QJsonObject sectionToJson(const ProfileSection &section)
{
    QJsonObject o;
    for (auto it = section.begin(); it != section.end(); ++it)
        o.insert(tagText(it.key()), valueToJson(it.key(), it.value()));
    return o;
}

// A missing section (undefined) is an empty one. Any other non-object, or any key that is not a
// tag, makes the whole file damaged. Entries are added to what section already holds.
bool sectionFromJson(const QJsonValue &json, ProfileSection *section)
{
    if (!json.isUndefined() && !json.isObject())
        return false;
    const QJsonObject o = json.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        uint32_t tag = 0;
        if (!parseTag(it.key(), &tag))
            return false;
        section->insert(tag, valueFromJson(tag, it.value()));
    }
    return true;
}

QByteArray toJson(const QList<ProfileRecord> &profiles)
{
    QJsonArray list;
    for (const ProfileRecord &p : profiles) {
        QJsonArray services;
        for (const ServiceRecord &s : p.services) {
            QJsonArray providers;
            for (const ProviderRecord &r : s.providers)
                providers.append(QJsonObject{{QStringLiteral("id"), r.id},
                                             {QStringLiteral("resourceType"), r.resourceType},
                                             {QStringLiteral("displayName"), r.displayName},
                                             {QStringLiteral("section"), sectionToJson(r.section)}});
            services.append(QJsonObject{{QStringLiteral("id"), s.id},
                                        {QStringLiteral("service"), s.serviceName},
                                        {QStringLiteral("displayName"), s.displayName},
                                        {QStringLiteral("section"), sectionToJson(s.section)},
                                        {QStringLiteral("providers"), providers}});
        }
        list.append(QJsonObject{{QStringLiteral("id"), p.id},
                                {QStringLiteral("name"), p.name},
                                {QStringLiteral("services"), services}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("format"), kFormat}, {QStringLiteral("profiles"), list}}).toJson();
}

// Fails on the first bad record, such as a profile without an id or name, or a service or provider
// without an id, leaving profiles partly filled; readFile clears it. A missing profiles, services
// or providers array reads as empty.
bool fromJson(const QByteArray &bytes, QList<ProfileRecord> *profiles)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()
        || doc.object().value(QStringLiteral("format")).toInt() != kFormat)
        return false;
    for (const QJsonValue &pv : doc.object().value(QStringLiteral("profiles")).toArray()) {
        const QJsonObject po = pv.toObject();
        ProfileRecord p;
        p.id = po.value(QStringLiteral("id")).toString();
        p.name = po.value(QStringLiteral("name")).toString();
        if (p.id.isEmpty() || p.name.isEmpty())
            return false;
        for (const QJsonValue &sv : po.value(QStringLiteral("services")).toArray()) {
            const QJsonObject so = sv.toObject();
            ServiceRecord s;
            s.id = so.value(QStringLiteral("id")).toString();
            s.serviceName = so.value(QStringLiteral("service")).toString();
            s.displayName = so.value(QStringLiteral("displayName")).toString();
            if (s.id.isEmpty() || !sectionFromJson(so.value(QStringLiteral("section")), &s.section))
                return false;
            for (const QJsonValue &rv : so.value(QStringLiteral("providers")).toArray()) {
                const QJsonObject ro = rv.toObject();
                ProviderRecord r;
                r.id = ro.value(QStringLiteral("id")).toString();
                r.resourceType = ro.value(QStringLiteral("resourceType")).toInt();
                r.displayName = ro.value(QStringLiteral("displayName")).toString();
                if (r.id.isEmpty() || !sectionFromJson(ro.value(QStringLiteral("section")), &r.section))
                    return false;
                s.providers.append(r);
            }
            p.services.append(s);
        }
        profiles->append(p);
    }
    return true;
}

// The store lies in a private folder that another process of the user can put
// anything into: it is read as a work file, so that a FIFO, a device or a link
// under its name is refused at once.
bool readFile(const QString &path, QList<ProfileRecord> *profiles, QString *error)
{
    profiles->clear();
    ferry::WorkFileError failure;
    const std::optional<QByteArray> bytes = ferry::readWorkFile(path, &failure);
    // A store that has never been written is an empty list, not an error.
    if (!bytes && failure.missing)
        return true;
    if (!bytes) {
        *error = QStringLiteral("The Outlook profile store cannot be read: %1").arg(failure.reason);
        return false;
    }
    if (!fromJson(*bytes, profiles)) {
        // Drops the records fromJson appended before it failed, so a caller never works on half a
        // store.
        profiles->clear();
        *error = QStringLiteral("The Outlook profile store \"%1\" is damaged").arg(path);
        return false;
    }
    return true;
}

QString configFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Ferrymail");
}

} // namespace

QString ProfileStore::filePath() { return configFolder() + QStringLiteral("/outlook-profiles.json"); }

// A null error is pointed at a local, so readFile can always write its reason.
bool ProfileStore::read(QList<ProfileRecord> *profiles, QString *error)
{
    QString ignored;
    return readFile(filePath(), profiles, error ? error : &ignored);
}

// The order is folder, lock, then read, so change() edits what is on disk at that moment and no
// other writer can come between the read and the replacement. If change() returns false, nothing
// is written and the result is still true. An exception thrown from change() leaves before the
// write, so the file stays as it was.
bool ProfileStore::update(const std::function<bool(QList<ProfileRecord> &)> &change, QString *error)
{
    QString ignored;
    QString &why = error ? *error : ignored;
    const ferry::FolderResult folder = ferry::ensurePrivateFolder(configFolder());
    if (!folder.ok()) {
        why = folder.error;
        return false;
    }
    ferry::FileLock lock;
    QString lockError;
    // Waits up to 10 seconds for another process that holds the lock.
    if (!lock.acquire(filePath() + QStringLiteral(".lock"), std::chrono::seconds(10), &lockError)) {
        why = QStringLiteral("The Outlook profile store \"%1\" cannot be changed: %2").arg(filePath(), lockError);
        return false;
    }
    QList<ProfileRecord> profiles;
    if (!readFile(filePath(), &profiles, &why))
        return false;
    if (!change(profiles))
        return true;
    // A new file renamed into place, which never writes through a link that
    // stands under the name.
    ferry::WorkFileError failure;
    if (!ferry::replaceWorkFile(filePath(), toJson(profiles), &failure, ferry::ReplaceSync::ToDisk)) {
        why = QStringLiteral("The Outlook profile store cannot be written: %1").arg(failure.reason);
        return false;
    }
    return true;
}

// The exact pass runs first, so with both "Work" and "work" present, find(list, "work") gives
// "work" even when "Work" comes earlier.
std::optional<ProfileRecord> ProfileStore::find(const QList<ProfileRecord> &profiles, const QString &name)
{
    for (const ProfileRecord &p : profiles)
        if (p.name == name)
            return p;
    for (const ProfileRecord &p : profiles)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p;
    return std::nullopt;
}

// A store that cannot be read gives an empty list, with the reason in error when one is given.
QStringList profileNames(QString *error)
{
    QList<ProfileRecord> profiles;
    QStringList names;
    if (ProfileStore::read(&profiles, error))
        for (const ProfileRecord &p : profiles)
            names << p.name;
    return names;
}

} // namespace outlook
