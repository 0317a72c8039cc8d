#pragma once
// The members of one automation object type, by dispatch identifier: each with
// its name (for messages), the call kinds it accepts and its argument count.
// Calls of unknown members, of the wrong kind or with the wrong number of
// arguments raise a DispatchException before the member runs.

#include "platform/outlook/dispatch.h"
#include "platform/outlook/errors.h"

#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace outlook {

// The arguments of one call, read with conversion; a missing or unconvertible
// argument raises a DispatchException naming the member and the argument.
class Args {
public:
    Args(const QString &member, const std::vector<Variant> &values) : m_member(member), m_values(values) {}

    size_t size() const { return m_values.size(); }
    // Present and not empty.
    bool has(size_t i) const { return i < m_values.size() && !m_values[i].isEmpty(); }
    const Variant &at(size_t i) const;
    bool boolean(size_t i) const { return convert(i, [](const Variant &v) { return v.toBool(); }); }
    int32_t int32(size_t i) const { return convert(i, [](const Variant &v) { return v.toInt32(); }); }
    double date(size_t i) const { return convert(i, [](const Variant &v) { return v.toDate(); }); }
    double number(size_t i) const { return convert(i, [](const Variant &v) { return v.toDouble(); }); }
    QString string(size_t i) const { return convert(i, [](const Variant &v) { return v.toString(); }); }
    QByteArray bytes(size_t i) const { return convert(i, [](const Variant &v) { return v.toBytes(); }); }
    DispatchRef object(size_t i) const;

private:
    template <typename F>
    auto convert(size_t i, F f) const -> decltype(f(Variant()))
    {
        const Variant &v = at(i);
        try {
            return f(v);
        } catch (const DispatchException &e) {
            throw DispatchException(e.code(), QStringLiteral("Argument %1 of %2: %3").arg(i + 1).arg(m_member, e.message()));
        }
    }

    QString m_member;
    const std::vector<Variant> &m_values;
};

template <typename T>
class MemberTable {
public:
    using Method = std::function<Variant(T &, const Args &)>;
    using Put = std::function<void(T &, const Args &, const Variant &)>;

    explicit MemberTable(QString typeName) : m_typeName(std::move(typeName)) {}

    MemberTable &method(DispId id, const QString &name, int minArgs, int maxArgs, Method fn)
    {
        Member &m = m_members[id];
        m.name = name;
        m.method = {minArgs, maxArgs, std::move(fn)};
        return *this;
    }
    MemberTable &get(DispId id, const QString &name, Method fn, int minArgs = 0, int maxArgs = 0)
    {
        Member &m = m_members[id];
        m.name = name;
        m.get = {minArgs, maxArgs, std::move(fn)};
        return *this;
    }
    // Index arguments before the value: indexArgs of them.
    MemberTable &put(DispId id, const QString &name, Put fn, int indexArgs = 0)
    {
        Member &m = m_members[id];
        m.name = name;
        m.put = std::move(fn);
        m.putIndexArgs = indexArgs;
        return *this;
    }

    Variant dispatch(T &self, DispId id, CallKind kind, const std::vector<Variant> &args) const
    {
        auto it = m_members.find(id);
        if (it == m_members.end())
            throw DispatchException(scode::MemberNotFound,
                                    QStringLiteral("%1 has no member with the dispatch identifier 0x%2")
                                        .arg(m_typeName)
                                        .arg(quint32(id), 0, 16));
        const Member &m = it->second;
        const QString name = m_typeName + QLatin1Char('.') + m.name;
        switch (kind) {
        case CallKind::Method:
            // A property can be read with a method call, as automation allows.
            if (m.method.fn)
                return run(m.method, name, self, args);
            if (m.get.fn)
                return run(m.get, name, self, args);
            break;
        case CallKind::PropertyGet:
            if (m.get.fn)
                return run(m.get, name, self, args);
            // Methods without arguments can be read like properties.
            if (m.method.fn && m.method.minArgs == 0)
                return run(m.method, name, self, args);
            break;
        case CallKind::PropertyPut:
            if (m.put) {
                if (int(args.size()) != m.putIndexArgs + 1)
                    throw DispatchException(scode::BadParamCount,
                                            QStringLiteral("%1 takes %2 when it is set, not %3")
                                                .arg(name, countText(m.putIndexArgs + 1))
                                                .arg(args.size()));
                const std::vector<Variant> index(args.begin(), args.end() - 1);
                m.put(self, Args(name, index), args.back());
                return {};
            }
            break;
        }
        throw DispatchException(scode::MemberNotFound,
                                QStringLiteral("%1 cannot be %2").arg(name, kind == CallKind::PropertyPut ? QStringLiteral("set")
                                                                          : kind == CallKind::PropertyGet ? QStringLiteral("read")
                                                                                                          : QStringLiteral("called")));
    }

private:
    struct Call {
        int minArgs = 0;
        int maxArgs = 0;
        Method fn;
    };
    struct Member {
        QString name;
        Call method;
        Call get;
        Put put;
        int putIndexArgs = 0;
    };

    static QString countText(int n)
    {
        return n == 1 ? QStringLiteral("1 argument") : QStringLiteral("%1 arguments").arg(n);
    }

    static Variant run(const Call &call, const QString &name, T &self, const std::vector<Variant> &args)
    {
        const int n = int(args.size());
        if (n < call.minArgs || n > call.maxArgs) {
            const QString expected = call.minArgs == call.maxArgs
                ? countText(call.minArgs)
                : QStringLiteral("%1 to %2 arguments").arg(call.minArgs).arg(call.maxArgs);
            throw DispatchException(scode::BadParamCount,
                                    QStringLiteral("%1 takes %2, not %3").arg(name, expected).arg(n));
        }
        return call.fn(self, Args(name, args));
    }

    QString m_typeName;
    std::map<DispId, Member> m_members;
};

// An object whose members are the table T::members() builds once.
template <typename T>
class TableObject : public DispatchObject {
public:
    Variant invoke(DispId id, CallKind kind, const std::vector<Variant> &args) override
    {
        static const MemberTable<T> table = T::members();
        return table.dispatch(static_cast<T &>(*this), id, kind, args);
    }
};

// The 0-based position of a 1-based index into a collection of count elements;
// an index out of range raises DISP_E_BADINDEX naming the collection.
size_t checkedIndex(int32_t index, size_t count, const QString &what);

} // namespace outlook
