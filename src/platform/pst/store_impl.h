/*
 * Declares the state that the handles of one store share: the open node database, the
 * named-property map and the store's uid. It also declares the operations that read and write
 * store, folder and message properties, folders, messages and their table contexts. Open table
 * writers are kept by table node id, and folder property maps are cached.
 */
#pragma once

#include "platform/pst/named_properties.h"
#include "platform/pst/ndb.h"
#include "platform/pst/property_context.h"
#include "platform/pst/store.h"
#include "platform/pst/table_context.h"

#include <functional>
#include <list>
#include <map>
#include <memory>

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
    TableWriter& table(uint32_t tableNid, const std::vector<PropTag>& columnsIfNew);
    void flushTable(uint32_t tableNid);
    std::vector<uint32_t> tableRowIds(uint32_t tableNid);

    uint32_t createFolder(uint32_t parentNid, const std::u16string& name, const std::u16string& containerClass,
                          uint32_t fixedNid = 0);
    uint32_t saveMessage(Message& message);
    StoredMessage readMessage(uint32_t nid);
    void requireWritable() const;

private:
    void updateHierarchyRow(uint32_t folderNid, const PropertyMap& folderProps);
    void dropCaches();

    // Table writers keyed by table node id. A writer keeps its rows and blocks unwritten until
    // flushTable has it flush.
    std::map<uint32_t, std::unique_ptr<TableWriter>> m_tables;
    std::list<uint32_t> m_tableUse;
    std::map<uint32_t, PropertyMap> m_folderProps;
};

} // namespace pst
