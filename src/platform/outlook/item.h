#pragma once
// One item (a message of any class): new ones are filled by the engine and
// written to the store by Save; saved ones read back from the store.

#include "platform/outlook/dispatch.h"
#include "platform/outlook/item_data.h"
#include "platform/outlook/member_table.h"
#include "platform/outlook/open_store.h"

namespace outlook {

// The kind an item was created as, from its message class.
enum class ItemKind { Mail, Appointment, Task, Contact, Journal, DistList, Note };
ItemKind kindOfClass(const QString &messageClass);

class ItemObject : public TableObject<ItemObject> {
public:
    // A new item of the class in the folder.
    ItemObject(std::shared_ptr<OpenStore> store, uint32_t folderNid, const QString &messageClass);
    // A saved item read back.
    ItemObject(std::shared_ptr<OpenStore> store, uint32_t folderNid, const pst::StoredMessage &message);

    static MemberTable<ItemObject> members();

    ItemKind kind() const { return m_kind; }
    OpenStore &store() { return *m_store; }
    // The content, for changing it: refused once the item is saved.
    ItemData &edit();
    const ItemData &data() const { return m_data; }
    // Raises the unknown-member error unless the item is of one of these kinds.
    void requireKind(std::initializer_list<ItemKind> kinds, const char *member) const;
    QString messageClass() const;
    bool isSaved() const { return m_nid != 0; }
    uint32_t nid() const { return m_nid; }
    void save();
    // A new item of the same class and content in the same folder, not saved.
    std::shared_ptr<ItemObject> unsavedCopy() const;

private:
    std::shared_ptr<OpenStore> m_store;
    uint32_t m_folder;
    ItemKind m_kind;
    QString m_createdClass;
    ItemData m_data;
    uint32_t m_nid = 0;
};

// The members of items, added by topic.
void addCommonItemMembers(MemberTable<ItemObject> &table);
void addRecipientMembers(MemberTable<ItemObject> &table);
void addAttachmentMembers(MemberTable<ItemObject> &table);
void addKindMembers(MemberTable<ItemObject> &table);
void addImportMember(MemberTable<ItemObject> &table);
// Properties Outlook derives for the item's kind, set just before saving.
void completeKindProperties(ItemObject &item, ItemData &data);

} // namespace outlook
