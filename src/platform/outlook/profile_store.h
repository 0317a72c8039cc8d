#pragma once
// The Outlook profiles of the current user: what MAPI keeps in the user's
// registry hive, here one JSON file in the user's configuration folder that only
// the user can read or write (mode 0600, folder 0700):
//
//   $XDG_CONFIG_HOME/Ferrymail/outlook-profiles.json   (default ~/.config/...)
//
// Every reader of profiles (the ProfMan objects, the session's logon, the
// directory helper programs) goes through this one reader. Changes are made under
// a lock file beside it (platform/folders/file_lock.h) and written whole through
// a temporary file, so a reader never sees half a file. The format is in docs/outlook-layer.md.

#include "platform/outlook/profile_tags.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <optional>

namespace outlook {

// Property values of a profile section by MAPI tag: texts (tags ending in 001E
// and 001F), 32-bit numbers (0003, and 000B as given), byte arrays (0102).
using ProfileSection = QMap<uint32_t, QVariant>;

// How a section keeps the value of a tag: by the tag's type, a 32-bit number
// (0002, 0003, 000B), bytes (0102) or, for any other type, text.
enum class SectionValueKind { Number, Bytes, Text };
constexpr SectionValueKind sectionValueKind(uint32_t tag)
{
    switch (tag & 0xFFFF) {
    case 0x0002:
    case 0x0003:
    case 0x000B: return SectionValueKind::Number;
    case 0x0102: return SectionValueKind::Bytes;
    default: return SectionValueKind::Text;
    }
}

struct ProviderRecord {
    QString id;          // stable within the profile store
    int resourceType = 0; // 33 store, 35 address book, 36 transport
    QString displayName;
    ProfileSection section;
};

struct ServiceRecord {
    QString id;
    QString serviceName; // "MSPST MS", "MSEMS"
    QString displayName;
    ProfileSection section;
    QList<ProviderRecord> providers;
};

struct ProfileRecord {
    QString id;
    QString name;
    QList<ServiceRecord> services;
};

class ProfileStore {
public:
    static QString filePath();

    // All profiles in their order. A missing file is an empty store; a file that
    // cannot be read or parsed gives false and the reason.
    static bool read(QList<ProfileRecord> *profiles, QString *error);

    // Reads the profiles under the lock, lets change() edit them and writes the
    // result when change() returns true. False with the reason when the store
    // cannot be locked, read or written (the file is then left as it was).
    static bool update(const std::function<bool(QList<ProfileRecord> &)> &change, QString *error);

    // The profile of that name: the first of exactly that name, else the first
    // whose name differs only in letter case.
    static std::optional<ProfileRecord> find(const QList<ProfileRecord> &profiles, const QString &name);
};

// The names of the user's profiles in their order (for the profile lister).
QStringList profileNames(QString *error = nullptr);

} // namespace outlook
