/*
 * Implements the ProfMan automation objects over the profile store: a tree from the profiles
 * collection down to profiles, services, providers and their property sections, plus a property
 * bag for configuring a service. Each object holds only the ids that locate its record and
 * re-reads the store on every call, so it sees changes made by other processes and throws NotFound
 * once its record is gone. Every change goes through ProfileStore::update and is edited under the
 * store's lock; an exception thrown inside the edit stops the write. A failure to read or write
 * the store surfaces as a DiskError OleException.
 */
#include "platform/outlook/profman.h"

#include "platform/outlook/dispids.h"
#include "platform/outlook/member_table.h"
#include "platform/outlook/profile_store.h"

#include <QUuid>

#include <algorithm>

namespace outlook {
namespace {

constexpr int32_t kUnconfigured = int32_t(0x8004011C); // MAPI_E_UNCONFIGURED

// Ids are fresh UUIDs without braces, so records keep their identity when others are added or
// removed, and collection objects can hand out children by id rather than by position.
QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QList<ProfileRecord> readProfiles()
{
    QList<ProfileRecord> profiles;
    QString error;
    if (!ProfileStore::read(&profiles, &error))
        throw OleException(scode::DiskError, error);
    return profiles;
}

void updateProfiles(const std::function<bool(QList<ProfileRecord> &)> &change)
{
    QString error;
    if (!ProfileStore::update(change, &error))
        throw OleException(scode::DiskError, error);
}

// Throws NotFound. The lookups below end with this call instead of a return, so they never give a
// null pointer.
[[noreturn]] void gone(const QString &what)
{
    throw DispatchException(scode::NotFound, QStringLiteral("The %1 no longer exists in the Outlook profile store").arg(what));
}

// Searches by id in the list the caller just read. The pointer is valid only while that list lives
// and stays unchanged.
ProfileRecord *profileById(QList<ProfileRecord> &list, const QString &id)
{
    for (ProfileRecord &p : list)
        if (p.id == id)
            return &p;
    gone(QStringLiteral("profile"));
}

ServiceRecord *serviceById(ProfileRecord &profile, const QString &id)
{
    for (ServiceRecord &s : profile.services)
        if (s.id == id)
            return &s;
    gone(QStringLiteral("message service"));
}

ProviderRecord *providerById(ServiceRecord &service, const QString &id)
{
    for (ProviderRecord &r : service.providers)
        if (r.id == id)
            return &r;
    gone(QStringLiteral("provider"));
}

// A value as its tag's type stores it.
QVariant sectionValue(uint32_t tag, const Variant &value)
{
    // Uses the same kinds as the store's JSON form, so a value set here keeps its type through a
    // write and a later read of the file.
    switch (sectionValueKind(tag)) {
    case SectionValueKind::Number: return QVariant(value.toInt32());
    case SectionValueKind::Bytes: return QVariant(value.toBytes());
    case SectionValueKind::Text: break;
    }
    return QVariant(value.toString());
}

// Reverses sectionValue, picking the caller-side type from the tag rather than from what the
// QVariant holds.
Variant toVariant(uint32_t tag, const QVariant &value)
{
    switch (sectionValueKind(tag)) {
    case SectionValueKind::Number: return Variant(int(value.toInt()));
    case SectionValueKind::Bytes: return Variant(value.toByteArray());
    case SectionValueKind::Text: break;
    }
    return Variant(value.toString());
}

// The providers a message service brings into a profile.
QList<ProviderRecord> providersOf(const QString &serviceName)
{
    // Every provider gets a new id and an empty section. The service name is matched without
    // regard to letter case, so "msems" brings in the three Exchange providers.
    auto make = [](int type, const char *name) {
        return ProviderRecord{newId(), type, QString::fromLatin1(name), {}};
    };
    if (serviceName.compare(QLatin1String("MSPST MS"), Qt::CaseInsensitive) == 0)
        return {make(kStoreProvider, "Personal Folders")};
    if (serviceName.compare(QLatin1String("MSEMS"), Qt::CaseInsensitive) == 0)
        return {make(kStoreProvider, "Microsoft Exchange Message Store"),
                make(kAddressBookProvider, "Microsoft Exchange Directory Service"),
                make(kTransportProvider, "Microsoft Exchange Transport")};
    // Any other service name is refused before anything is written, since ServicesObject's Add
    // calls this first.
    throw DispatchException(scode::NotFound,
                            QStringLiteral("The message service \"%1\" is not installed").arg(serviceName));
}

// Where a profile section lives: a service's own section or one of its providers'.
struct SectionPlace {
    QString profileId;
    QString serviceId;
    QString providerId; // empty: the service's own section
};

// Each step throws NotFound if its record is gone, so the reference always points to an existing
// section of list.
ProfileSection &sectionAt(QList<ProfileRecord> &list, const SectionPlace &place)
{
    ServiceRecord *s = serviceById(*profileById(list, place.profileId), place.serviceId);
    return place.providerId.isEmpty() ? s->section : providerById(*s, place.providerId)->section;
}

class SectionObject : public TableObject<SectionObject> {
public:
    explicit SectionObject(SectionPlace place) : m_place(std::move(place)) {}
    // Item is both a getter and a setter, keyed by the tag passed as its one argument.
    static MemberTable<SectionObject> members()
    {
        MemberTable<SectionObject> t(QStringLiteral("IProfSect"));
        t.get(dispid::section::Item, QStringLiteral("Item"), [](SectionObject &self, const Args &a) {
             // The int argument is taken back as unsigned, so a tag given as a negative int32
             // keeps its bit pattern.
             const uint32_t tag = uint32_t(a.int32(0));
             QList<ProfileRecord> list = readProfiles();
             const ProfileSection &section = sectionAt(list, self.m_place);
             // An unset tag is an error, not an empty value; the message shows the tag as eight
             // hex digits.
             if (!section.contains(tag))
                 throw DispatchException(scode::NotFound,
                                         QStringLiteral("The property 0x%1 is not set in this profile section")
                                             .arg(tag, 8, 16, QLatin1Char('0')));
             return toVariant(tag, section.value(tag));
         }, 1, 1)
            .put(dispid::section::Item, QStringLiteral("Item"), [](SectionObject &self, const Args &a, const Variant &v) {
                const uint32_t tag = uint32_t(a.int32(0));
                // The value is converted before the lock is taken, and the section is looked up
                // afresh inside the edit, so changes another process made since this object was
                // created are kept.
                const QVariant value = sectionValue(tag, v);
                updateProfiles([&](QList<ProfileRecord> &list) {
                    sectionAt(list, self.m_place).insert(tag, value);
                    return true;
                });
            }, 1);
        return t;
    }

private:
    SectionPlace m_place;
};

class ProviderObject : public TableObject<ProviderObject> {
public:
    ProviderObject(QString profileId, QString serviceId, QString providerId)
        : m_profileId(std::move(profileId)), m_serviceId(std::move(serviceId)), m_providerId(std::move(providerId)) {}
    static MemberTable<ProviderObject> members()
    {
        MemberTable<ProviderObject> t(QStringLiteral("IProvider"));
        t.get(dispid::provider::DisplayName, QStringLiteral("DisplayName"),
              [](ProviderObject &self, const Args &) { return Variant(self.record().displayName); })
            .get(dispid::provider::ResourceType, QStringLiteral("ResourceType"),
                 [](ProviderObject &self, const Args &) { return Variant(self.record().resourceType); })
            .get(dispid::provider::ProfileSection, QStringLiteral("ProfileSection"), [](ProviderObject &self, const Args &) {
                // Called only for its throw, so a section object is handed out only for a provider
                // that exists now.
                self.record();
                return Variant(std::make_shared<SectionObject>(SectionPlace{self.m_profileId, self.m_serviceId, self.m_providerId}));
            });
        return t;
    }

private:
    // Reads the whole store for one provider. Each getter calls it, so DisplayName and
    // ResourceType reflect the file at the moment of the call.
    ProviderRecord record() const
    {
        QList<ProfileRecord> list = readProfiles();
        return *providerById(*serviceById(*profileById(list, m_profileId), m_serviceId), m_providerId);
    }

    QString m_profileId, m_serviceId, m_providerId;
};

class ProvidersObject : public TableObject<ProvidersObject> {
public:
    ProvidersObject(QString profileId, QString serviceId) : m_profileId(std::move(profileId)), m_serviceId(std::move(serviceId)) {}
    static MemberTable<ProvidersObject> members()
    {
        MemberTable<ProvidersObject> t(QStringLiteral("IProviders"));
        t.get(dispid::providers::Count, QStringLiteral("Count"),
              [](ProvidersObject &self, const Args &) { return Variant(int(self.record().providers.size())); })
            .get(dispid::providers::Item, QStringLiteral("Item"), [](ProvidersObject &self, const Args &a) {
                const ServiceRecord s = self.record();
                // The provider is bound by its id, not by its position, so the returned object
                // keeps naming that provider whatever happens to the order later.
                const size_t i = checkedIndex(a.int32(0), size_t(s.providers.size()), QStringLiteral("Provider"));
                return Variant(std::make_shared<ProviderObject>(self.m_profileId, self.m_serviceId, s.providers[qsizetype(i)].id));
            }, 1, 1);
        return t;
    }

private:
    ServiceRecord record() const
    {
        QList<ProfileRecord> list = readProfiles();
        return *serviceById(*profileById(list, m_profileId), m_serviceId);
    }

    QString m_profileId, m_serviceId;
};

class PropertyBagObject : public TableObject<PropertyBagObject> {
public:
    static MemberTable<PropertyBagObject> members()
    {
        MemberTable<PropertyBagObject> t(QStringLiteral("IPropertyBag"));
        t.get(dispid::propertyBag::Count, QStringLiteral("Count"),
              [](PropertyBagObject &self, const Args &) { return Variant(int(self.m_values.size())); })
            .method(dispid::propertyBag::Add, QStringLiteral("Add"), 2, 2, [](PropertyBagObject &self, const Args &a) {
                const uint32_t tag = uint32_t(a.int32(0));
                // Each value is converted by its tag's kind at once, so configure gets values
                // already in stored form.
                self.m_values.append({tag, sectionValue(tag, a.at(1))});
                return Variant();
            });
        return t;
    }

    // Public so that ServiceObject's configure can read the bag it is given.
    QList<QPair<uint32_t, QVariant>> m_values; // in the order added; a later value of a tag wins
};

class ServiceObject : public TableObject<ServiceObject> {
public:
    ServiceObject(QString profileId, QString serviceId) : m_profileId(std::move(profileId)), m_serviceId(std::move(serviceId)) {}
    static MemberTable<ServiceObject> members()
    {
        MemberTable<ServiceObject> t(QStringLiteral("IService"));
        t.get(dispid::service::Providers, QStringLiteral("Providers"), [](ServiceObject &self, const Args &) {
             // Checks that the service still exists before handing out its providers collection.
             self.record();
             return Variant(std::make_shared<ProvidersObject>(self.m_profileId, self.m_serviceId));
         })
            .get(dispid::service::ServiceName, QStringLiteral("ServiceName"),
                 [](ServiceObject &self, const Args &) { return Variant(self.record().serviceName); })
            .get(dispid::service::DisplayName, QStringLiteral("DisplayName"),
                 [](ServiceObject &self, const Args &) { return Variant(self.record().displayName); })
            .get(dispid::service::ProfileSection, QStringLiteral("ProfileSection"), [](ServiceObject &self, const Args &) {
                self.record();
                return Variant(std::make_shared<SectionObject>(SectionPlace{self.m_profileId, self.m_serviceId, {}}));
            })
            .method(dispid::service::Configure, QStringLiteral("Configure"), 3, 3,
                    [](ServiceObject &self, const Args &a) { self.configure(a); return Variant(); });
        return t;
    }

private:
    ServiceRecord record() const
    {
        QList<ProfileRecord> list = readProfiles();
        return *serviceById(*profileById(list, m_profileId), m_serviceId);
    }

    // Takes the bag's properties into the service's section and into the section
    // of each of its providers. An Exchange service must end up naming its server
    // and its mailbox.
    void configure(const Args &a)
    {
        a.int32(0);
        a.int32(1);
        // Only a bag made by makePropertyBag passes; any other object is a type mismatch.
        const auto bag = std::dynamic_pointer_cast<PropertyBagObject>(a.object(2).object());
        if (!bag)
            throw DispatchException(scode::TypeMismatch, QStringLiteral("IService.Configure takes a ProfMan.PropertyBag"));
        updateProfiles([&](QList<ProfileRecord> &list) {
            ServiceRecord *s = serviceById(*profileById(list, m_profileId), m_serviceId);
            // The edit goes to a copy, which is put back only after the Exchange check, and a
            // throw leaves before anything is written. So a refused configure changes neither the
            // list nor the file.
            ServiceRecord changed = *s;
            // Each bag value goes into the service's own section and into every provider's
            // section; a tag already there is overwritten.
            for (const auto &[tag, value] : bag->m_values) {
                changed.section.insert(tag, value);
                for (ProviderRecord &r : changed.providers)
                    r.section.insert(tag, value);
            }
            if (changed.serviceName.compare(QLatin1String("MSEMS"), Qt::CaseInsensitive) == 0) {
                const auto holdsOne = [&changed](const auto &tags) {
                    return std::any_of(tags.begin(), tags.end(),
                                       [&changed](int tag) { return changed.section.contains(uint32_t(tag)); });
                };
                // Only the service's own section is checked, including tags it held before. For
                // example, a bag with RohServerW and DisplayNameA passes. A bag whose only server
                // tag is ServerNameW fails unless the section already held a server tag, since
                // ServerNameW is in neither list.
                if (!holdsOne(profile_tag::ExchangeServer) || !holdsOne(profile_tag::ExchangeMailbox))
                    throw DispatchException(kUnconfigured,
                                            QStringLiteral("The Microsoft Exchange service needs the name of its server and of its mailbox"));
            }
            *s = changed;
            return true;
        });
    }

    QString m_profileId, m_serviceId;
};

class ServicesObject : public TableObject<ServicesObject> {
public:
    explicit ServicesObject(QString profileId) : m_profileId(std::move(profileId)) {}
    static MemberTable<ServicesObject> members()
    {
        MemberTable<ServicesObject> t(QStringLiteral("IServices"));
        t.get(dispid::services::Count, QStringLiteral("Count"), [](ServicesObject &self, const Args &) {
             QList<ProfileRecord> list = readProfiles();
             // Counts the services in the store at the time of the call, not when this object was
             // made.
             return Variant(int(profileById(list, self.m_profileId)->services.size()));
         })
            .get(dispid::services::Item, QStringLiteral("Item"), [](ServicesObject &self, const Args &a) {
                QList<ProfileRecord> list = readProfiles();
                const ProfileRecord *p = profileById(list, self.m_profileId);
                const size_t i = checkedIndex(a.int32(0), size_t(p->services.size()), QStringLiteral("Service"));
                return Variant(std::make_shared<ServiceObject>(self.m_profileId, p->services[qsizetype(i)].id));
            }, 1, 1)
            .method(dispid::services::Add, QStringLiteral("Add"), 2, 4, [](ServicesObject &self, const Args &a) {
                const QString name = a.string(0);
                const QString display = a.string(1);
                if (a.has(2))
                    a.boolean(2);
                // The record and its providers are built before the lock, so an unknown service
                // name throws without touching the file.
                ServiceRecord s{newId(), name, display, {}, providersOf(name)};
                updateProfiles([&](QList<ProfileRecord> &list) {
                    profileById(list, self.m_profileId)->services.append(s);
                    return true;
                });
                // The new object names the service by the id generated above, which the edit
                // stored with the record.
                return Variant(std::make_shared<ServiceObject>(self.m_profileId, s.id));
            });
        return t;
    }

private:
    QString m_profileId;
};

class ProfileObject : public TableObject<ProfileObject> {
public:
    explicit ProfileObject(QString profileId) : m_profileId(std::move(profileId)) {}
    static MemberTable<ProfileObject> members()
    {
        MemberTable<ProfileObject> t(QStringLiteral("IProfile"));
        t.get(dispid::profile::Name, QStringLiteral("Name"), [](ProfileObject &self, const Args &) {
             QList<ProfileRecord> list = readProfiles();
             return Variant(profileById(list, self.m_profileId)->name);
         })
            .get(dispid::profile::Services, QStringLiteral("Services"), [](ProfileObject &self, const Args &) {
                QList<ProfileRecord> list = readProfiles();
                // Called only so that a vanished profile throws NotFound now, rather than at the
                // first call on its services.
                profileById(list, self.m_profileId);
                return Variant(std::make_shared<ServicesObject>(self.m_profileId));
            });
        return t;
    }

private:
    QString m_profileId;
};

class ProfilesObject : public TableObject<ProfilesObject> {
public:
    static MemberTable<ProfilesObject> members()
    {
        MemberTable<ProfilesObject> t(QStringLiteral("IProfiles"));
        t.get(dispid::profiles::Count, QStringLiteral("Count"),
              [](ProfilesObject &, const Args &) { return Variant(int(readProfiles().size())); })
            .get(dispid::profiles::Item, QStringLiteral("Item"), [](ProfilesObject &, const Args &a) {
                // The returned object keeps the profile's id, so it stays on that profile even if
                // the list's order changes afterwards.
                const QList<ProfileRecord> list = readProfiles();
                const size_t i = checkedIndex(a.int32(0), size_t(list.size()), QStringLiteral("Profile"));
                return Variant(std::make_shared<ProfileObject>(list[qsizetype(i)].id));
            }, 1, 1)
            .method(dispid::profiles::Add, QStringLiteral("Add"), 1, 4, [](ProfilesObject &, const Args &a) {
                const QString name = a.string(0);
                for (size_t i = 1; i < 3; ++i)
                    if (a.has(i))
                        a.boolean(i);
                // A name made only of blanks is refused, as is an empty one.
                if (name.trimmed().isEmpty())
                    throw DispatchException(scode::InvalidArg, QStringLiteral("A profile needs a name"));
                const QString id = newId();
                updateProfiles([&](QList<ProfileRecord> &list) {
                    // The clash check runs under the lock and ignores letter case. With "Work"
                    // stored, Add("work") throws Collision naming "Work", and the throw leaves
                    // without writing.
                    for (const ProfileRecord &p : list)
                        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
                            throw DispatchException(scode::Collision,
                                                    QStringLiteral("A profile named \"%1\" already exists").arg(p.name));
                    // The id was drawn before the lock, so the returned object can name the new
                    // profile.
                    list.append(ProfileRecord{id, name, {}});
                    return true;
                });
                return Variant(std::make_shared<ProfileObject>(id));
            })
            .method(dispid::profiles::Remove, QStringLiteral("Remove"), 1, 1, [](ProfilesObject &, const Args &a) {
                // By name, the profile is found and removed under the one lock:
                // an index read earlier may name another profile by now.
                if (a.at(0).type() == Variant::Type::String) {
                    const QString name = a.string(0);
                    updateProfiles([&](QList<ProfileRecord> &list) {
                        // Only an exact-case name matches here, unlike find; the first such
                        // profile is removed.
                        const auto match = std::find_if(list.begin(), list.end(),
                                                        [&](const ProfileRecord &p) { return p.name == name; });
                        // A missing profile is not an error: returning false writes nothing, and
                        // Remove still succeeds.
                        if (match == list.end())
                            return false;
                        list.erase(match);
                        return true;
                    });
                    return Variant();
                }
                const int index = a.int32(0);
                updateProfiles([&](QList<ProfileRecord> &list) {
                    // The index is checked against the list as read under the lock, so an index
                    // past its current end fails there.
                    list.removeAt(qsizetype(checkedIndex(index, size_t(list.size()), QStringLiteral("Profile"))));
                    return true;
                });
                return Variant();
            });
        return t;
    }
};

} // namespace

// Entry points to the anonymous classes above; the rest of the tree is reached through the
// profiles object.
std::shared_ptr<DispatchObject> makeProfiles() { return std::make_shared<ProfilesObject>(); }
std::shared_ptr<DispatchObject> makePropertyBag() { return std::make_shared<PropertyBagObject>(); }

} // namespace outlook
