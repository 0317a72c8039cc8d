#include "platform/settings/profile_settings.h"

#include <QSettings>
#include <QVariant>

#include <memory>
#include <optional>

namespace ferry {

namespace {

const QString kOrganisation = QStringLiteral("Local AppWizard-Generated Applications");
const QString kApplication = QStringLiteral("Ferrymail");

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

// A fresh view of the profile for each call, so values written by the other
// programs are seen; the user-wide system file is not consulted, as the
// registry profile had no such fallback.
std::unique_ptr<QSettings> openProfile()
{
    auto settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, kOrganisation, kApplication);
    settings->setFallbacksEnabled(false);
    return settings;
}

std::optional<QVariant> readValue(const QString &section, const QString &entry)
{
    const std::optional<QString> key = settingsKey(section, entry);
    if (!key)
        return std::nullopt;
    const QVariant value = openProfile()->value(*key);
    if (!value.isValid())
        return std::nullopt;
    return value;
}

bool writeValue(const QString &section, const QString &entry, const QVariant &value)
{
    const std::optional<QString> key = settingsKey(section, entry);
    if (!key)
        return false;
    const std::unique_ptr<QSettings> settings = openProfile();
    settings->setValue(*key, value);
    settings->sync();
    return settings->status() == QSettings::NoError;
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

bool WriteProfileInt(const QString &section, const QString &entry, int value)
{
    return writeValue(section, entry, value);
}

bool WriteProfileString(const QString &section, const QString &entry, const QString &value)
{
    return writeValue(section, entry, value);
}

QByteArray GetProfileBinary(const QString &section, const QString &entry)
{
    const std::optional<QVariant> value = readValue(section, entry);
    return value ? value->toByteArray() : QByteArray();
}

bool WriteProfileBinary(const QString &section, const QString &entry, const QByteArray &value)
{
    return writeValue(section, entry, value);
}

} // namespace ferry
