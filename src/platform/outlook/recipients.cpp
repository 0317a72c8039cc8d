// The recipients of an item: the collection (Recipients), one recipient, and the
// To, CC and BCC texts, which set and show the recipients of one type.

#include "platform/outlook/dispids.h"
#include "platform/outlook/item.h"

namespace outlook {
namespace {

// A view of one recipient by position. Each read looks up the item's current list, so it sees
// later edits; a removal before it shifts the view onto the next recipient. Once the position
// falls past the end, a read raises NotFound.
class RecipientObject : public TableObject<RecipientObject> {
public:
    RecipientObject(std::shared_ptr<ItemObject> item, size_t index) : m_item(std::move(item)), m_index(index) {}
    static MemberTable<RecipientObject> members()
    {
        MemberTable<RecipientObject> t(QStringLiteral("RDORecipient"));
        t.get(dispid::recipient::Name, QStringLiteral("Name"), [](RecipientObject &self, const Args &) { return Variant(self.recipient().name); })
            .get(dispid::recipient::Address, QStringLiteral("Address"),
                 [](RecipientObject &self, const Args &) { return Variant(self.recipient().address); })
            .get(dispid::recipient::AddressType, QStringLiteral("AddressType"),
                 [](RecipientObject &self, const Args &) { return Variant(self.recipient().addressType); })
            .get(dispid::recipient::Type, QStringLiteral("Type"), [](RecipientObject &self, const Args &) { return Variant(self.recipient().type); });
        return t;
    }

private:
    const ItemRecipient &recipient() const
    {
        const auto &list = m_item->data().recipients;
        if (m_index >= list.size())
            throw DispatchException(scode::NotFound, QStringLiteral("The recipient was removed from the item"));
        return list[m_index];
    }

    std::shared_ptr<ItemObject> m_item;
    size_t m_index;
};

class RecipientsObject : public TableObject<RecipientsObject> {
public:
    explicit RecipientsObject(std::shared_ptr<ItemObject> item) : m_item(std::move(item)) {}
    static MemberTable<RecipientsObject> members()
    {
        MemberTable<RecipientsObject> t(QStringLiteral("RDORecipients"));
        t.get(dispid::recipients::Count, QStringLiteral("Count"),
              [](RecipientsObject &self, const Args &) { return Variant(int(self.m_item->data().recipients.size())); })
            .get(dispid::recipients::Item, QStringLiteral("Item"), [](RecipientsObject &self, const Args &a) {
                // The argument goes through checkedIndex against the current count before the view
                // is made. The view shares the item, not a copy of the recipient.
                return Variant(std::make_shared<RecipientObject>(self.m_item, checkedIndex(a.int32(0), self.m_item->data().recipients.size(), QStringLiteral("Recipient"))));
            }, 1, 1)
            .method(dispid::recipients::Remove, QStringLiteral("Remove"), 1, 1, [](RecipientsObject &self, const Args &a) {
                // Writes go through edit() and reads through data(), so the removal changes the
                // item in place. Recipients after it move down one position.
                auto &list = self.m_item->edit().recipients;
                list.erase(list.begin() + std::ptrdiff_t(checkedIndex(a.int32(0), list.size(), QStringLiteral("Recipient"))));
                return Variant();
            })
            .method(dispid::recipients::Add, QStringLiteral("Add"), 1, 4, [](RecipientsObject &self, const Args &a) {
                ItemRecipient r;
                r.name = a.string(0);
                r.address = a.has(1) ? a.string(1) : r.name;
                if (a.has(2))
                    r.addressType = a.string(2);
                r.type = a.has(3) ? a.int32(3) : 1;
                if (r.type < 1 || r.type > 3)
                    throw DispatchException(scode::InvalidArg,
                                            QStringLiteral("A recipient's type is 1 (To), 2 (CC) or 3 (BCC), not %1").arg(r.type));
                // Only after the address has been defaulted can both be empty, e.g. Add("", "").
                // Add("", "a@b") passes and takes "a@b" as its name as well.
                if (r.name.isEmpty() && r.address.isEmpty())
                    throw DispatchException(scode::InvalidArg, QStringLiteral("A recipient needs a name or an address"));
                if (r.name.isEmpty())
                    r.name = r.address;
                auto &list = self.m_item->edit().recipients;
                list.push_back(r);
                // The returned view points at the last position, which holds the new recipient
                // until the list changes.
                return Variant(std::make_shared<RecipientObject>(self.m_item, list.size() - 1));
            });
        return t;
    }

private:
    std::shared_ptr<ItemObject> m_item;
};

// "Ann; Bob" of the recipients of one type.
QString displayList(const ItemData &data, int32_t type)
{
    // Names are joined in list order. When no recipient has the type, the result is an empty
    // string.
    QStringList names;
    for (const ItemRecipient &r : data.recipients)
        if (r.type == type)
            names << r.name;
    return names.join(QStringLiteral("; "));
}

// Replaces the recipients of one type by the ";"-separated entries of the text.
void setList(ItemData &data, int32_t type, const QString &text)
{
    // Every old recipient of the type is removed first, so setting "" clears the type while the
    // other types keep their order. For example, "Ann; bob@x; ;" adds Ann with address type EX and
    // bob@x with its address type left unset. Empty entries are skipped.
    std::erase_if(data.recipients, [type](const ItemRecipient &r) { return r.type == type; });
    for (const QString &entry : text.split(QLatin1Char(';'))) {
        const QString e = entry.trimmed();
        if (e.isEmpty())
            continue;
        ItemRecipient r;
        r.name = e;
        r.address = e;
        if (!e.contains(QLatin1Char('@')))
            r.addressType = QStringLiteral("EX");
        r.type = type;
        data.recipients.push_back(r);
    }
}

} // namespace

void addRecipientMembers(MemberTable<ItemObject> &t)
{
    using namespace dispid::item;
    // The collection holds a shared pointer to the item, which keeps the item alive for as long as
    // the collection is referenced.
    t.get(Recipients, QStringLiteral("Recipients"), [](ItemObject &self, const Args &) {
        return Variant(std::make_shared<RecipientsObject>(std::static_pointer_cast<ItemObject>(self.shared_from_this())));
    });
    for (auto [id, name, type] : {std::tuple{To, "To", 1}, std::tuple{CC, "CC", 2}, std::tuple{BCC, "BCC", 3}}) {
        // The binding is copied to t2 for the lambdas to capture, since structured bindings cannot
        // be captured before C++20. Each To, CC and BCC property gets a getter and a setter bound
        // to its type number.
        const int32_t t2 = type;
        t.get(id, QLatin1String(name), [t2](ItemObject &self, const Args &) { return Variant(displayList(self.data(), t2)); })
            .put(id, QLatin1String(name), [t2](ItemObject &self, const Args &, const Variant &v) { setList(self.edit(), t2, v.toString()); });
    }
}

} // namespace outlook
