#pragma once

#include "platform/pst/messaging/folder.h"
#include "platform/pst/ndb/block_encoding.h"
#include "platform/pst/ndb/durability.h"

#include <memory>
#include <optional>
#include <string>

namespace pst {

class StoreImpl;

struct CreateOptions {
    std::u16string displayName = u"Personal Folders";
    CryptMethod crypt = CryptMethod::None;
    Durability durability = Durability::Group;
};

// A Unicode PST file.
class Store {
public:
    // Creates a new file; fails when the path exists.
    static Store create(const std::string& path, const CreateOptions& options = {});
    // Opens an existing Unicode PST; an ANSI PST or another kind of file is
    // refused with an Error and left untouched. A writable open locks the file
    // exclusively (a second writer is refused with an Error naming the file)
    // and checks its allocation maps against its B-trees, rebuilding maps it
    // cannot trust before anything is written.
    static Store open(const std::string& path, bool writable = true, Durability durability = Durability::Group);
    // The same on a file the caller opened: fd (opened for reading and
    // writing, or for reading only when not writable; an empty file for
    // create) is taken over and closed with the store, or at once when the
    // call fails; path names the file in messages.
    static Store create(int fd, const std::string& path, const CreateOptions& options = {});
    static Store open(int fd, const std::string& path, bool writable = true, Durability durability = Durability::Group);

    std::u16string displayName() const;
    // Renames the store as Outlook shows it (one committed transaction).
    void setDisplayName(const std::u16string& name);
    Folder rootFolder() const;
    Folder ipmSubtree() const;
    std::optional<Folder> deletedItems() const;
    Folder folder(uint32_t nid) const;
    PropertyMap properties() const;
    CryptMethod cryptMethod() const;
    uint64_t fileSize() const;
    Durability durability() const;
    void setDurability(Durability durability);
    // Whether opening passed over commits of a writer that did not close the
    // file because their writes did not all reach the disk (a power failure
    // or system crash): the file is as an earlier commit left it, and what
    // the later commits saved is not in it.
    bool passedOverCommits() const;
    // How many blocks and B-tree pages the writable open of a file whose last
    // writer did not close it found in unused space with ids far past any its
    // writers could have handed out (bytes of an item that look like them),
    // and did not take for what a lost commit left.
    uint64_t farLeftovers() const;
    // Name-to-id map lookup (for readers).
    std::optional<uint16_t> namedPropertyId(const NamedProperty& name) const;
    std::optional<NamedProperty> propertyName(uint16_t propId) const;
    // Every commit reaches the disk now, and the file's header references the
    // last one: other programs reading the file while it is open see it as
    // the last flush (or close) left it. Nothing is written when no commit
    // was made since the last flush. An Error when that fails.
    void flush();
    // Flushes what the durability policy still owes the disk (an Error when
    // that fails) and lets this handle go; the file closes with the last
    // handle (a store dropped without close() flushes as well, but can report
    // no failure).
    void close();

private:
    std::shared_ptr<StoreImpl> m_impl;
};

// Entry identifier of an object of this store (flags, store uid, node id).
Bytes makeEntryId(const Bytes& storeUid, uint32_t nid);

} // namespace pst
