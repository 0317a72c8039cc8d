#pragma once
// Late-bound automation objects: the Redemption and ProfMan objects the engine
// drives, reached only through dispatch references and dispatch identifiers.
//
//   outlook::DispatchRef session;
//   if (!session.createDispatch(u"Redemption.RDOSession"_s, &error)) ...
//   session.invokeMethod(dispid::session::Logon, {profile, u""_s, 1, 1, 0, 1});
//   DispatchRef stores = session.getProperty(dispid::session::Stores).toDispatch();
//
// A reference is empty or shares one object with every copy of it. A call
// through an empty reference makes no call, raises nothing and gives an empty
// value. Failures raise the exceptions of errors.h.

#include "platform/outlook/variant.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace outlook {

using DispId = int32_t;

enum class CallKind { Method, PropertyGet, PropertyPut };

// One automation object. For a property put the value is the last argument,
// after the index arguments, if any.
class DispatchObject : public std::enable_shared_from_this<DispatchObject> {
public:
    virtual ~DispatchObject() = default;
    virtual Variant invoke(DispId id, CallKind kind, const std::vector<Variant> &args) = 0;
};

class DispatchRef {
public:
    DispatchRef() = default;
    explicit DispatchRef(std::shared_ptr<DispatchObject> object) : m_object(std::move(object)) {}

    // Creates the object registered under the ProgID ("Redemption.RDOSession",
    // "ProfMan.Profiles", "ProfMan.PropertyBag"; case-insensitive). On failure the
    // reference is left empty, the result is false and errorText (when given)
    // gets the system's message for the failure.
    bool createDispatch(const QString &progId, QString *errorText = nullptr);

    bool isEmpty() const { return !m_object; }
    explicit operator bool() const { return bool(m_object); }
    void release() { m_object.reset(); }
    bool sameObject(const DispatchRef &other) const { return m_object == other.m_object; }
    const std::shared_ptr<DispatchObject> &object() const { return m_object; }

    Variant invoke(DispId id, CallKind kind, const std::vector<Variant> &args) const;
    Variant invokeMethod(DispId id, const std::vector<Variant> &args = {}) const
    {
        return invoke(id, CallKind::Method, args);
    }
    Variant getProperty(DispId id, const std::vector<Variant> &args = {}) const
    {
        return invoke(id, CallKind::PropertyGet, args);
    }
    void setProperty(DispId id, const Variant &value) const { invoke(id, CallKind::PropertyPut, {value}); }
    // A put with index arguments, e.g. a profile section's Item(tag) = value.
    void setProperty(DispId id, std::vector<Variant> index, const Variant &value) const
    {
        index.push_back(value);
        invoke(id, CallKind::PropertyPut, index);
    }

private:
    std::shared_ptr<DispatchObject> m_object;
};

// A program that must stop its work at once (the engine on a termination
// signal) installs a test that every call through a reference asks first:
// while it gives true, the call is not made and raises OleException E_ABORT
// "The program is ending.", so the work in progress ends at its next call.
// Install it before any other thread makes calls; an empty test removes it.
void setCallStop(std::function<bool()> stopped);
// Whether calls are refused now (the installed test gives true): a loop that
// makes a call for every entry of a long list ends at once instead of having
// each of them refused.
bool callsStopped();

// Tests (and trials of the failure paths) make creation by a ProgID fail as it
// does where the library is not installed: "Class not registered".
void setCreationFailure(const QString &progId, bool fail);
void clearCreationFailures();

} // namespace outlook
