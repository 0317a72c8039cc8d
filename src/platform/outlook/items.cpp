/*
 * Exposes a folder's messages as a dispatch collection named RDOItems with Count, Item and Add
 * members. Each call fetches the folder from the store again by its node id, so counts and indexes
 * follow the store as it is at that moment.
 */
#include "platform/outlook/items.h"

#include "platform/outlook/dispids.h"
#include "platform/outlook/item.h"

namespace outlook {
namespace {

class ItemsObject : public TableObject<ItemsObject> {
public:
    ItemsObject(std::shared_ptr<OpenStore> store, uint32_t folder) : m_store(std::move(store)), m_folder(folder) {}
    static MemberTable<ItemsObject> members()
    {
        MemberTable<ItemsObject> t(QStringLiteral("RDOItems"));
        t.get(dispid::items::Count, QStringLiteral("Count"),
              [](ItemsObject &self, const Args &) { return Variant(int(self.folder().messageIds().size())); })
            .method(dispid::items::Item, QStringLiteral("Item"), 1, 1, [](ItemsObject &self, const Args &a) {
                const pst::Folder f = self.folder();
                // Item picks from this id list, so an index means the same message as in Count's
                // list when the folder is unchanged between calls.
                const std::vector<uint32_t> ids = f.messageIds();
                const uint32_t nid = ids[checkedIndex(a.int32(0), ids.size(), QStringLiteral("Item"))];
                return Variant(std::make_shared<ItemObject>(self.m_store, self.m_folder, f.message(nid)));
            })
            .method(dispid::items::Add, QStringLiteral("Add"), 0, 1, [](ItemsObject &self, const Args &a) {
                // The result is discarded; only the folder lookup is made, before any new item is
                // built.
                self.folder();
                const QString cls = a.has(0) ? a.string(0) : QStringLiteral("IPM.Note");
                // The check ignores case: "ipm.Contact" passes, while "Note" throws InvalidArg.
                if (!cls.startsWith(QLatin1String("IPM"), Qt::CaseInsensitive))
                    throw DispatchException(scode::InvalidArg, QStringLiteral("\"%1\" is not a message class").arg(cls));
                return Variant(std::make_shared<ItemObject>(self.m_store, self.m_folder, cls));
            });
        return t;
    }

private:
    pst::Folder folder() const { return m_store->pst().folder(m_folder); }

    std::shared_ptr<OpenStore> m_store;
    uint32_t m_folder;
};

} // namespace

std::shared_ptr<DispatchObject> makeItems(std::shared_ptr<OpenStore> store, uint32_t folderNid)
{
    return std::make_shared<ItemsObject>(std::move(store), folderNid);
}

} // namespace outlook
