#pragma once

#include "platform/pst/ltp/property_context.h"
#include "platform/pst/ltp/table_context.h"
#include "platform/pst/messaging/message.h"
#include "platform/pst/messaging/name_to_id_map.h"
#include "platform/pst/messaging/store.h"
#include "platform/pst/ndb/node_database.h"

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <unordered_map>

namespace pst {

// The shared state behind Store, Folder and Message handles.
class StoreImpl : public std::enable_shared_from_this<StoreImpl> {
public:
    std::unique_ptr<NodeDatabase> db;
    std::unique_ptr<NameToIdMap> names;
    Bytes uid;

    void initialiseNew(const CreateOptions& options);
    void loadStore();

    // Runs fn as one transaction; on failure everything it did is undone.
    void transaction(const std::function<void()>& fn);

    PropertyMap storeProperties();
    PropertyMap folderProperties(uint32_t nid);
    void writeFolderProperties(uint32_t nid, const PropertyMap& props);
    uint32_t parentOf(uint32_t nid);
    // The rows of a folder's hierarchy and contents tables; a folder listed
    // as its own subfolder, or a message of another folder, is damage.
    std::vector<uint32_t> childFolderIds(uint32_t folderNid);
    std::vector<uint32_t> messageIds(uint32_t folderNid);
    // The child folder of this name (compared folded), if any.
    std::optional<uint32_t> findChild(uint32_t parentNid, const std::u16string& name);

    uint32_t createFolder(uint32_t parentNid, const std::u16string& name, const std::u16string& containerClass,
                          uint32_t fixedNid = 0);
    // Stops with Stopped, undoing the transaction, when stopRequested says so.
    uint32_t saveMessage(Message& message, const std::function<bool()>& stopRequested = {});
    StoredMessage readMessage(uint32_t nid);
    void requireWritable() const;

private:
    using ChildNames = std::unordered_map<std::u16string, uint32_t>; // folded name -> folder
    TableContext& table(uint32_t tableNid, const std::vector<PropTag>& columnsIfNew);
    std::vector<uint32_t> tableRowIds(uint32_t tableNid);
    void flushTable(uint32_t tableNid);
    ChildNames& childNames(uint32_t parentNid);
    void updateHierarchyRow(uint32_t folderNid, const PropertyMap& folderProps);
    void dropCaches();

    std::map<uint32_t, std::unique_ptr<TableContext>> m_tables;
    std::list<uint32_t> m_tableUse;
    std::map<uint32_t, PropertyMap> m_folderProps;
    std::map<uint32_t, ChildNames> m_childNames;
};

} // namespace pst
