/*
 * Tests of the profile-manager objects and the store file behind them. Profiles are made with
 * makeProfile, then looked up again through new Profiles objects to check what persisted:
 * services, providers, sections and configured values. Refused calls must leave the file
 * byte-for-byte unchanged. Remove works by position. A FIFO, hard link or symbolic link under the
 * store's name is refused. profileAt and firstService create a new Profiles object on each call,
 * so no lookup reuses an object held from before.
 */
#include "outlook_test_support.h"

#include "planted_fifo_watch.h"
#include "platform/outlook/profile_store.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace outlook;
using namespace outlooktest;

class OutlookProfiles : public OutlookTest {};

namespace {

// Positions are 1-based: profileAt(1) is the first profile made.
DispatchRef profileAt(int index)
{
    return create(QStringLiteral("ProfMan.Profiles")).getProperty(dispid::profiles::Item, {index}).toDispatch();
}

DispatchRef firstService(int profile)
{
    // Item 1 of Services; every profile made in these tests has exactly one service.
    return profileAt(profile).getProperty(dispid::profile::Services).toDispatch().getProperty(dispid::services::Item, {1}).toDispatch();
}

} // namespace

TEST_F(OutlookProfiles, PersistWithTheirServicesProvidersAndSections)
{
    makeProfile(QStringLiteral("{A-PST}"), QStringLiteral("MSPST MS"));
    makeProfile(QStringLiteral("Exchange"), QStringLiteral("MSEMS"));
    // Configure as the engine does: a property bag with server and mailbox.
    DispatchRef bag = create(QStringLiteral("ProfMan.PropertyBag"));
    // Tags and values go in as given; the test reads them back below from the service's section
    // and from each provider's section.
    bag.invokeMethod(dispid::propertyBag::Add, {0x66230003, 35});
    bag.invokeMethod(dispid::propertyBag::Add, {0x6608001E, QStringLiteral("dc01.ferry.example")});
    bag.invokeMethod(dispid::propertyBag::Add, {0x6607001E, QStringLiteral("alice@ferry.example")});
    // The bag goes third, wrapped in a Variant; a plain integer in that place is refused with
    // TypeMismatch in the next test.
    firstService(2).invokeMethod(dispid::service::Configure, {0, 0, Variant(bag)});

    // A new Profiles object reads what the first one wrote.
    DispatchRef profiles = create(QStringLiteral("ProfMan.Profiles"));
    ASSERT_EQ(profiles.getProperty(dispid::profiles::Count).toInt32(), 2);
    EXPECT_EQ(profileAt(1).getProperty(dispid::profile::Name).toString(), QStringLiteral("{A-PST}"));
    // profileNames reads the store itself, and its order matches the order of making.
    EXPECT_EQ(profileNames(), (QStringList{QStringLiteral("{A-PST}"), QStringLiteral("Exchange")}));

    struct Expect {
        int profile;
        QString service;
        QList<int> resourceTypes;
    };
    // The PST profile has one provider of type 33, and the Exchange profile has three, in the
    // order 33, 35, 36. Only the Exchange providers' sections must carry the configured value.
    for (const Expect &e : {Expect{1, QStringLiteral("MSPST MS"), {33}}, Expect{2, QStringLiteral("MSEMS"), {33, 35, 36}}}) {
        DispatchRef service = firstService(e.profile);
        EXPECT_EQ(service.getProperty(dispid::service::ServiceName).toString(), e.service);
        DispatchRef providers = service.getProperty(dispid::service::Providers).toDispatch();
        ASSERT_EQ(providers.getProperty(dispid::providers::Count).toInt32(), e.resourceTypes.size());
        for (int i = 0; i < e.resourceTypes.size(); ++i) {
            // Providers' Item is 1-based, hence i + 1.
            DispatchRef provider = providers.getProperty(dispid::providers::Item, {i + 1}).toDispatch();
            EXPECT_EQ(provider.getProperty(dispid::provider::ResourceType).toInt32(), e.resourceTypes[i]);
            if (e.profile == 2) {
                DispatchRef section = provider.getProperty(dispid::provider::ProfileSection).toDispatch();
                EXPECT_EQ(section.getProperty(dispid::section::Item, {0x6608001E}).toString(), QStringLiteral("dc01.ferry.example"));
            }
        }
    }
    DispatchRef section = firstService(2).getProperty(dispid::service::ProfileSection).toDispatch();
    EXPECT_EQ(section.getProperty(dispid::section::Item, {0x6607001E}).toString(), QStringLiteral("alice@ferry.example"));
    EXPECT_EQ(section.getProperty(dispid::section::Item, {0x66230003}).toInt32(), 35);
    // RPC-over-HTTP values are kept as given, the Boolean's 384 included.
    section.setProperty(dispid::section::Item, {0x6632000B}, 384);
    EXPECT_EQ(section.getProperty(dispid::section::Item, {0x6632000B}).toInt32(), 384);
    // A tag that was never set reads as NotFound, not as an empty value.
    EXPECT_EQ(dispatchError([&] { section.getProperty(dispid::section::Item, {0x66880003}); }), scode::NotFound);
    // Only the user can read the store.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther;
    // Any group or other permission bit left set makes the masked value non-empty and fails the
    // check.
    EXPECT_EQ(QFileInfo(ProfileStore::filePath()).permissions() & others, QFileDevice::Permissions());
}

TEST_F(OutlookProfiles, RefusedChangesLeaveTheStoreAsItWas)
{
    makeProfile(QStringLiteral("Mine"), QStringLiteral("MSPST MS"));
    // A copy of the store's bytes; every refused call below must leave them exactly equal.
    const QByteArray before = readFile(ProfileStore::filePath());
    DispatchRef profiles = create(QStringLiteral("ProfMan.Profiles"));
    DispatchRef services = profileAt(1).getProperty(dispid::profile::Services).toDispatch();
    DispatchRef emptyBag = create(QStringLiteral("ProfMan.PropertyBag"));
    DispatchRef exchange;
    struct Case {
        const char *what;
        std::function<void()> call;
        int32_t code;
    };
    // Names compare without regard to case, a name of one space counts as empty, and position 2 is
    // out of range while only one profile exists.
    const std::vector<Case> cases = {
        {"same name in another case", [&] { profiles.invokeMethod(dispid::profiles::Add, {QStringLiteral("MINE"), false, false, 0}); }, scode::Collision},
        {"empty name", [&] { profiles.invokeMethod(dispid::profiles::Add, {QStringLiteral(" "), false, false, 0}); }, scode::InvalidArg},
        {"unknown service", [&] { services.invokeMethod(dispid::services::Add, {QStringLiteral("MSUPST MS"), QStringLiteral("x"), false, 0}); }, scode::NotFound},
        {"remove out of range", [&] { profiles.invokeMethod(dispid::profiles::Remove, {2}); }, scode::BadIndex},
        {"configure without a bag", [&] { firstService(1).invokeMethod(dispid::service::Configure, {0, 0, 5}); }, scode::TypeMismatch},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dispatchError(c.call), c.code) << c.what;
    // Comparing raw bytes catches any partial or reordered rewrite, which a comparison of parsed
    // profiles could miss.
    EXPECT_EQ(readFile(ProfileStore::filePath()), before);

    // An Exchange service must name its server and mailbox; a refused configuration changes nothing.
    makeProfile(QStringLiteral("Exchange"), QStringLiteral("MSEMS"));
    const QByteArray withExchange = readFile(ProfileStore::filePath());
    // Only a non-zero code is required here. The store must still match the copy taken after the
    // Exchange profile was made.
    EXPECT_NE(dispatchError([&] { firstService(2).invokeMethod(dispid::service::Configure, {0, 0, Variant(emptyBag)}); }), 0);
    EXPECT_EQ(readFile(ProfileStore::filePath()), withExchange);
}

TEST_F(OutlookProfiles, RemoveTakesTheProfileAtItsPositionAndObjectsOfItNoticeIt)
{
    for (const char *name : {"one", "two", "three"})
        makeProfile(QString::fromLatin1(name), QStringLiteral("MSPST MS"));
    // This object is held across the Remove to check that it reports NotFound rather than reading
    // the profile that now sits at position 2.
    DispatchRef two = profileAt(2);
    DispatchRef profiles = create(QStringLiteral("ProfMan.Profiles"));
    // Position 2 is the profile made second, so "two" is removed and "three" moves up.
    profiles.invokeMethod(dispid::profiles::Remove, {2});
    EXPECT_EQ(profileNames(), (QStringList{QStringLiteral("one"), QStringLiteral("three")}));
    EXPECT_EQ(dispatchError([&] { two.getProperty(dispid::profile::Name); }), scode::NotFound);
}

// The profile store lies in a private folder, where another process of the user
// may put a FIFO (whose read would hold the logon), a hard link or a symbolic
// link of a file elsewhere under its name. None of them is read or written
// through: the store says which file it refused and why, and the file
// elsewhere stays as it was. A store written anew takes the name in one step.
TEST_F(OutlookProfiles, AFifoOrALinkUnderTheStoresNameIsRefusedAndNeverWrittenThrough)
{
    const QString store = ProfileStore::filePath();
    makeProfile(QStringLiteral("{KEPT}"), QStringLiteral("MSPST MS"));
    // The link target is a copy of the store outside the private folder, so any write through a
    // link would show up as a change in these bytes.
    const QString outside = freshFolder(QStringLiteral("outside-store")) + QStringLiteral("/profiles.json");
    ASSERT_TRUE(QFile::copy(store, outside));
    const QByteArray outsideBytes = readFile(outside);
    const QByteArray name = QFile::encodeName(store);
    const QByteArray target = QFile::encodeName(outside);
    struct Case {
        const char *kind;
        std::function<int()> plant;
        QString reason;
    };
    const Case cases[] = {
        {"FIFO", [&] { return ::mkfifo(name.constData(), 0600); },
         QStringLiteral("\"%1\" is a FIFO, not a regular file").arg(store)},
        {"hard link", [&] { return ::link(target.constData(), name.constData()); },
         QStringLiteral("\"%1\" has 2 links; a work file has only one").arg(store)},
        {"symbolic link", [&] { return ::symlink(target.constData(), name.constData()); },
         QStringLiteral("\"%1\" is a symbolic link, not a regular file").arg(store)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        QFile::remove(store);
        // Each case first deletes what the previous case planted; plant returns the system call's
        // result, and errno explains a failure.
        ASSERT_EQ(c.plant(), 0) << std::strerror(errno);
        QList<ProfileRecord> profiles;
        QString readError, updateError;
        bool read = true, updated = true;
        // Both calls run under runsWithin with a 20-second limit; a store that opened the FIFO for
        // reading would block there and fail this expectation.
        EXPECT_TRUE(ferrytest::runsWithin(std::chrono::seconds(20), {store}, [&] {
            read = ProfileStore::read(&profiles, &readError);
            updated = ProfileStore::update(
                [](QList<ProfileRecord> &all) {
                    // The callback adds a profile, so an update that went through would change the
                    // file.
                    all.append(ProfileRecord{QStringLiteral("new"), QStringLiteral("{NEW}"), {}});
                    return true;
                },
                &updateError);
        })) << "the store waited for the FIFO";
        EXPECT_FALSE(read);
        EXPECT_FALSE(updated);
        EXPECT_EQ(readError, QStringLiteral("The Outlook profile store cannot be read: ") + c.reason);
        // update must give exactly the message that read gave for the same planted file.
        EXPECT_EQ(updateError, readError);
        EXPECT_EQ(readFile(outside), outsideBytes);
    }
    QFile::remove(store);

    // Written anew: one link, private.
    makeProfile(QStringLiteral("{NEW}"), QStringLiteral("MSPST MS"));
    struct stat info {};
    ASSERT_EQ(::lstat(name.constData(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // A single link and mode 0600 (the bits kept by 07777) show that the new store is a private
    // regular file of its own.
    EXPECT_EQ(info.st_nlink, 1u);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}
