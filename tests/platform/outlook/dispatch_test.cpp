/*
 * Tests the automation layer: DispatchRef creates objects by prog id and calls methods and
 * properties by numeric dispatch identifiers. Bad calls throw OleException, and dispatchError
 * returns the resulting status code and message. Copies of a reference share one object, an empty
 * reference calls nothing, and Variant converts between value types. setCreationFailure injects a
 * creation failure per prog id, and clearCreationFailures undoes it.
 */
#include "outlook_test_support.h"

#include "platform/outlook/profile_store.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

using namespace outlook;
using namespace outlooktest;

class OutlookDispatch : public OutlookTest {};

TEST_F(OutlookDispatch, CreatesObjectsByProgIdAndFailsLikeAMissingLibrary)
{
    struct Case {
        QString progId;
        bool fail;       // injected failure
        bool created;
        QString error;
    };
    // Prog ids match regardless of case (profman.profiles). An unknown one reports "Invalid class
    // string", and an injected failure reports "Class not registered".
    const std::vector<Case> cases = {
        {QStringLiteral("Redemption.RDOSession"), false, true, {}},
        {QStringLiteral("profman.profiles"), false, true, {}},
        {QStringLiteral("ProfMan.PropertyBag"), false, true, {}},
        {QStringLiteral("Redemption.SafeMailItem"), false, false, QStringLiteral("Invalid class string")},
        {QStringLiteral("ProfMan.Profiles"), true, false, QStringLiteral("Class not registered")},
    };
    for (const Case &c : cases) {
        setCreationFailure(c.progId, c.fail);
        DispatchRef ref;
        QString error;
        EXPECT_EQ(ref.createDispatch(c.progId, &error), c.created) << c.progId.toStdString();
        EXPECT_EQ(ref.isEmpty(), !c.created);
        EXPECT_EQ(error, c.error);
    }
    // Without this the injected failure would stay on for the creation below.
    clearCreationFailures();
    DispatchRef ref;
    EXPECT_TRUE(ref.createDispatch(QStringLiteral("ProfMan.Profiles")));
}

TEST_F(OutlookDispatch, EmptyReferencesCallNothingAndCopiesShareTheObject)
{
    DispatchRef empty;
    // Calls on an empty reference return empty variants and throw nothing, even for an unknown
    // identifier.
    EXPECT_TRUE(empty.invokeMethod(dispid::session::Logon, {QStringLiteral("x")}).isEmpty());
    EXPECT_TRUE(empty.getProperty(12345).isEmpty());
    EXPECT_NO_THROW(empty.setProperty(dispid::session::ParentWindow, 5));

    DispatchRef session = create(QStringLiteral("Redemption.RDOSession"));
    DispatchRef copy = session;
    EXPECT_TRUE(copy.sameObject(session));
    // A property set through the copy reads back through the original, so both reference one
    // object. Releasing the copy leaves the original usable.
    copy.setProperty(dispid::session::ParentWindow, uint64_t(0x1234));
    EXPECT_EQ(session.getProperty(dispid::session::ParentWindow).toInt64(), 0x1234);
    copy.release();
    EXPECT_TRUE(copy.isEmpty());
    EXPECT_FALSE(session.isEmpty());
    EXPECT_FALSE(session.getProperty(dispid::session::LoggedOn).toBool());
}

TEST_F(OutlookDispatch, BadCallsRaiseDispatchExceptionsOfTheirKind)
{
    DispatchRef session = create(QStringLiteral("Redemption.RDOSession"));
    DispatchRef profiles = create(QStringLiteral("ProfMan.Profiles"));
    DispatchRef bag = create(QStringLiteral("ProfMan.PropertyBag"));
    struct Case {
        const char *what;
        std::function<void()> call;
        int32_t code;
    };
    // Each bad call must throw with its own code and a non-empty message. Setting the read-only
    // LoggedOn gives MemberNotFound, the same code as an unknown identifier.
    const std::vector<Case> cases = {
        {"unknown identifier", [&] { session.invokeMethod(0x7777); }, scode::MemberNotFound},
        {"read-only property set", [&] { session.setProperty(dispid::session::LoggedOn, true); }, scode::MemberNotFound},
        {"too many arguments", [&] { session.invokeMethod(dispid::session::Logon, {1, 2, 3, 4, 5, 6, 7}); }, scode::BadParamCount},
        {"missing argument", [&] { bag.invokeMethod(dispid::propertyBag::Add, {0x3001001F}); }, scode::BadParamCount},
        {"wrong argument type", [&] { bag.invokeMethod(dispid::propertyBag::Add, {Variant(session), 1}); }, scode::TypeMismatch},
        {"text where a number goes", [&] { profiles.getProperty(dispid::profiles::Item, {QStringLiteral("first")}); }, scode::TypeMismatch},
        {"index out of range", [&] { profiles.getProperty(dispid::profiles::Item, {1}); }, scode::BadIndex},
        {"stores before logon", [&] { session.getProperty(dispid::session::Stores); }, scode::NotInitialized},
        {"unknown profile", [&] { session.invokeMethod(dispid::session::Logon, {QStringLiteral("nobody")}); }, scode::NotFound},
    };
    for (const Case &c : cases) {
        QString message;
        EXPECT_EQ(dispatchError(c.call, &message), c.code) << c.what;
        EXPECT_FALSE(message.isEmpty()) << c.what;
    }
}

TEST_F(OutlookDispatch, AnUnreadableProfileStoreIsAnOleFailure)
{
    // A damaged profile store makes reading the profile count throw with a message about damage.
    // The file's bytes stay as they were.
    QDir().mkpath(QFileInfo(ProfileStore::filePath()).path());
    QFile f(ProfileStore::filePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{ not json");
    f.close();
    DispatchRef profiles = create(QStringLiteral("ProfMan.Profiles"));
    try {
        profiles.getProperty(dispid::profiles::Count);
        // Reached only when no exception was thrown.
        ADD_FAILURE() << "no failure";
    } catch (const OleException &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("damaged"))) << e.message().toStdString();
    }
    EXPECT_EQ(readFile(ProfileStore::filePath()), QByteArray("{ not json"));
}

TEST_F(OutlookDispatch, VariantsConvertAsAutomationDoes)
{
    // Strings with surrounding spaces parse as numbers, and 2.5 gives 3. An unsigned value that
    // fits in 32 bits keeps its bit pattern, so 0xFFFFFFFF is -1, while 2^40 does not fit and is a
    // type mismatch.
    EXPECT_EQ(Variant(QStringLiteral(" 42 ")).toInt32(), 42);
    EXPECT_EQ(Variant(2.5).toInt32(), 3);
    EXPECT_EQ(Variant(uint64_t(0xFFFFFFFFu)).toInt32(), -1);
    // The text TRUE converts to true and zero to false; an empty variant gives an empty string.
    EXPECT_TRUE(Variant(QStringLiteral("TRUE")).toBool());
    EXPECT_FALSE(Variant(0).toBool());
    EXPECT_EQ(Variant(int64_t(7)).toString(), QStringLiteral("7"));
    EXPECT_TRUE(Variant().toString().isEmpty());
    const int32_t mismatch = scode::TypeMismatch;
    EXPECT_EQ(dispatchError([] { Variant(QStringLiteral("x1")).toInt32(); }), mismatch);
    EXPECT_EQ(dispatchError([] { Variant(int64_t(1) << 40).toInt32(); }), mismatch);
    // Bytes do not convert to text, and a number does not convert to an object.
    EXPECT_EQ(dispatchError([] { Variant(QByteArray("ab")).toString(); }), mismatch);
    EXPECT_EQ(dispatchError([] { Variant(3).toDispatch(); }), mismatch);
    // Automation dates: day 0 is 30 December 1899; before it the fraction still counts forward.
    const QDateTime noon(QDate(2019, 3, 15), QTime(12, 0));
    // 43539.5 is whole days counted from day 0, and the .5 is noon.
    EXPECT_DOUBLE_EQ(toAutomationDate(noon), 43539.5);
    EXPECT_EQ(fromAutomationDate(43539.5), noon);
    // -1.25 is day -1 plus a quarter day forward, 06:00, not 1.25 days back.
    EXPECT_EQ(fromAutomationDate(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(fromAutomationDate(0), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
}
