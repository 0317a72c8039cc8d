/*
 * Checks a site file's parsed JSON against fixed tables of keys. Each Key names a key, the kind of
 * value it holds, whether it must be present and, for an object or a list of objects, the table
 * its contents follow. objectFault and valueFault recurse through these tables together, building
 * a dotted and indexed place name as they go, and stop at the first fault, which they return as a
 * message; an empty text means no fault. siteFileShapeFault runs that check from the root table
 * and then compares the format number.
 */
#include "platform/outlook/site_file_shape.h"

#include <QJsonArray>

#include <span>

namespace outlook {
namespace {

// Texts and Objects are lists whose items must each be a text, or an object of the key's shape.
enum class Kind { Text, Number, Flag, Object, Texts, Objects };

struct Key;
using Shape = std::span<const Key>;

struct Key {
    const char *name;
    Kind kind;
    bool required = false;
    // Left empty for every kind but Object and Objects.
    Shape shape = {}; // of an Object, or of each of the Objects
};

constexpr Key kController[] = {{"name", Kind::Text}, {"address", Kind::Text}, {"reachable", Kind::Flag}};
constexpr Key kDomain[] = {{"name", Kind::Text},
                           {"netbios", Kind::Text},
                           {"controllers", Kind::Objects, false, kController}};
constexpr Key kPassword[] = {{"kdf", Kind::Text},
                             {"iterations", Kind::Number},
                             {"salt", Kind::Text},
                             {"hash", Kind::Text}};
constexpr Key kAccount[] = {{"signIn", Kind::Text},
                            {"samAccountName", Kind::Text},
                            {"displayName", Kind::Text},
                            {"distinguishedName", Kind::Text},
                            {"password", Kind::Object, false, kPassword}};
constexpr Key kServer[] = {{"name", Kind::Text},
                           {"displayName", Kind::Text},
                           {"key", Kind::Text},
                           {"version", Kind::Text},
                           {"domain", Kind::Text},
                           {"administrators", Kind::Texts}};
constexpr Key kMailbox[] = {{"displayName", Kind::Text},
                            {"address", Kind::Text},
                            {"legacyDN", Kind::Text},
                            {"distinguishedName", Kind::Text},
                            {"samAccountName", Kind::Text},
                            {"account", Kind::Text},
                            {"server", Kind::Text},
                            {"store", Kind::Text}};
constexpr Key kTenantMailbox[] = {{"signInId", Kind::Text},
                                  {"displayName", Kind::Text},
                                  {"address", Kind::Text},
                                  {"legacyDN", Kind::Text},
                                  {"distinguishedName", Kind::Text},
                                  {"store", Kind::Text}};
// Once an "office365" object is given, it must hold tenant, endpoint and mailboxes.
constexpr Key kOffice365[] = {{"tenant", Kind::Text, true},
                              {"endpoint", Kind::Text, true},
                              {"reachable", Kind::Flag},
                              {"administrators", Kind::Texts},
                              {"accounts", Kind::Objects, false, kAccount},
                              {"mailboxes", Kind::Objects, true, kTenantMailbox}};
// An "exchange" object must hold "mailboxes"; its other keys may be left out.
constexpr Key kExchange[] = {{"domains", Kind::Objects, false, kDomain},
                             {"accounts", Kind::Objects, false, kAccount},
                             {"servers", Kind::Objects, false, kServer},
                             {"mailboxes", Kind::Objects, true, kMailbox},
                             {"office365", Kind::Object, false, kOffice365}};
constexpr Key kNotesServer[] = {{"name", Kind::Text}, {"folder", Kind::Text}};
constexpr Key kOutlook[] = {{"version", Kind::Text}};
// Only "format" is required at the root.
constexpr Key kRoot[] = {{"format", Kind::Number, true},
                         {"servers", Kind::Objects, false, kNotesServer},
                         {"local", Kind::Text},
                         {"exchange", Kind::Object, false, kExchange},
                         {"outlook", Kind::Object, false, kOutlook}};

// Words for the JSON type a value actually has, used in fault messages; Undefined, which Qt gives
// for a missing value, reads as "nothing".
QString kindName(QJsonValue::Type type)
{
    switch (type) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("true or false");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a text");
    case QJsonValue::Array: return QStringLiteral("a list");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("nothing");
}

// Qt holds every JSON number as a Double, so Number maps to it. Both list kinds map to the array
// type, and their items are checked in valueFault.
QJsonValue::Type typeOf(Kind kind)
{
    switch (kind) {
    case Kind::Text: return QJsonValue::String;
    case Kind::Number: return QJsonValue::Double;
    case Kind::Flag: return QJsonValue::Bool;
    case Kind::Object: return QJsonValue::Object;
    case Kind::Texts:
    case Kind::Objects: return QJsonValue::Array;
    }
    return QJsonValue::Undefined;
}

// Builds messages such as "\"exchange.mailboxes\" is an object, not a list".
QString wrongKind(const QString &place, const QJsonValue &value, const QString &wanted)
{
    return QStringLiteral("\"%1\" is %2, not %3").arg(place, kindName(value.type()), wanted);
}

QString objectFault(const QJsonObject &object, Shape shape, const QString &place);

// Why the value at place is not of the key's kind and shape.
QString valueFault(const QJsonValue &value, const Key &key, const QString &place)
{
    // The value's own type is compared first, so a list where an object belongs fails here before
    // anything inside it is looked at.
    if (value.type() != typeOf(key.kind))
        return wrongKind(place, value, kindName(typeOf(key.kind)));
    if (key.kind == Kind::Object)
        return objectFault(value.toObject(), key.shape, place);
    // Text, Number and Flag values need nothing beyond the type check.
    if (key.kind != Kind::Texts && key.kind != Kind::Objects)
        return QString();
    const QJsonArray list = value.toArray();
    // An empty list passes. Otherwise the first bad item ends the check, its place indexed, e.g.
    // "exchange.mailboxes[2]" for the third item.
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString at = QStringLiteral("%1[%2]").arg(place).arg(i);
        const QJsonValue item = list.at(i);
        const QString fault = key.kind == Kind::Texts
            ? (item.isString() ? QString() : wrongKind(at, item, kindName(QJsonValue::String)))
            : (item.isObject() ? objectFault(item.toObject(), key.shape, at)
                               : wrongKind(at, item, kindName(QJsonValue::Object)));
        if (!fault.isEmpty())
            return fault;
    }
    return QString();
}

QString objectFault(const QJsonObject &object, Shape shape, const QString &place)
{
    // At the root the place is empty, so "exchange" stays "exchange"; below it, names are joined
    // with dots, as in "exchange.office365.tenant".
    const auto placeOf = [&](const QString &name) { return place.isEmpty() ? name : place + u'.' + name; };
    // Every key the object holds must be named in the shape, so a misspelt key fails here instead
    // of being ignored. Faults of present keys are reported in the object's iteration order.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const Key *key = nullptr;
        for (const Key &k : shape)
            if (it.key() == QLatin1String(k.name))
                key = &k;
        if (!key)
            return QStringLiteral("\"%1\" is no key of a site file").arg(placeOf(it.key()));
        if (const QString fault = valueFault(it.value(), *key, placeOf(it.key())); !fault.isEmpty())
            return fault;
    }
    // Required keys are looked at only after every present key passed, in the shape's order. At
    // the root, which has no place, the message reads "it names no ...".
    for (const Key &k : shape)
        if (k.required && !object.contains(QLatin1String(k.name)))
            return place.isEmpty() ? QStringLiteral("it names no \"%1\"").arg(QLatin1String(k.name))
                                   : QStringLiteral("\"%1\" has no \"%2\"").arg(place, QLatin1String(k.name));
    return QString();
}

} // namespace

QString siteFileShapeFault(const QJsonObject &root)
{
    if (const QString fault = objectFault(root, kRoot, QString()); !fault.isEmpty())
        return fault;
    // The shape check has already required a number here. 1 and 1.0 both pass, while 2 gives "its
    // format 2 is not the format 1 that this program reads".
    const double format = root.value(QStringLiteral("format")).toDouble();
    if (format != kSiteFileFormat)
        return QStringLiteral("its format %1 is not the format %2 that this program reads")
            .arg(root.value(QStringLiteral("format")).toVariant().toString())
            .arg(kSiteFileFormat);
    return QString();
}

} // namespace outlook
