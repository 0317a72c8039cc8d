/*
 * Exposes a PST folder and its subfolder collection as dispatch objects over a shared open store.
 * Each object keeps only the store pointer and a node id, and reads the folder from the store
 * again on every call. FolderObject hands out an Items collection, a FoldersObject for the same
 * node, and an entry identifier. FoldersObject looks up, counts and adds children, and enumerates
 * them through a snapshot taken by GetFirst and walked by GetNext. makeFolder is the only way in
 * from outside.
 */
#include "platform/outlook/folders.h"

#include "platform/outlook/dispids.h"
#include "platform/outlook/items.h"
#include "platform/outlook/member_table.h"

namespace outlook {
namespace {

QString qs(const std::u16string &s) { return QString::fromStdU16String(s); }

// The subfolders of one parent folder, named by its node id.
class FoldersObject : public TableObject<FoldersObject> {
public:
    FoldersObject(std::shared_ptr<OpenStore> store, uint32_t parent) : m_store(std::move(store)), m_parent(parent) {}
    static MemberTable<FoldersObject> members()
    {
        MemberTable<FoldersObject> t(QStringLiteral("RDOFolders"));
        t.get(dispid::folders::Count, QStringLiteral("Count"),
              [](FoldersObject &self, const Args &) { return Variant(int(self.children().size())); })
            .method(dispid::folders::Item, QStringLiteral("Item"), 1, 1, [](FoldersObject &self, const Args &a) {
                const std::vector<pst::Folder> children = self.children();
                // A string argument selects a child by name. Any other argument is an index,
                // checked against the child count by checkedIndex.
                if (a.at(0).type() == Variant::Type::String) {
                    const std::optional<pst::Folder> f = self.parent().findChild(a.string(0).toStdU16String());
                    if (!f)
                        throw DispatchException(scode::NotFound, QStringLiteral("No folder is named \"%1\"").arg(a.string(0)));
                    return self.wrap(*f);
                }
                return self.wrap(children[checkedIndex(a.int32(0), children.size(), QStringLiteral("Folder"))]);
            })
            .method(dispid::folders::Add, QStringLiteral("Add"), 1, 2, [](FoldersObject &self, const Args &a) {
                const QString name = a.string(0);
                // Without a second argument the new folder gets the class IPF.Note.
                const QString cls = a.has(1) ? a.string(1) : QStringLiteral("IPF.Note");
                if (name.isEmpty())
                    throw DispatchException(scode::InvalidArg, QStringLiteral("A folder needs a name"));
                pst::Folder parent = self.parent();
                // A name already in use raises Collision; the message quotes the existing folder's
                // stored display name.
                if (const std::optional<pst::Folder> existing = parent.findChild(name.toStdU16String()))
                    throw DispatchException(scode::Collision, QStringLiteral("A folder named \"%1\" already exists in \"%2\"")
                                                                  .arg(qs(existing->displayName()), qs(parent.displayName())));
                return self.wrap(parent.createChild(name.toStdU16String(), cls.toStdU16String()));
            })
            .method(dispid::folders::GetFirst, QStringLiteral("GetFirst"), 0, 0, [](FoldersObject &self, const Args &) {
                // GetFirst takes a fresh snapshot of the children, and GetNext walks only that
                // snapshot. Folders added later appear after the next GetFirst. GetNext before any
                // GetFirst finds an empty cursor and returns an empty Variant.
                self.m_cursor = self.children();
                self.m_position = 0;
                return self.next();
            })
            .method(dispid::folders::GetNext, QStringLiteral("GetNext"), 0, 0,
                    [](FoldersObject &self, const Args &) { return self.next(); });
        return t;
    }

private:
    // Looked up on each call, so every member sees the store as it is now.
    pst::Folder parent() const { return m_store->pst().folder(m_parent); }
    std::vector<pst::Folder> children() const { return parent().children(); }
    Variant wrap(const pst::Folder &f) const { return Variant(makeFolder(m_store, f.nid())); }
    // The next folder of the enumeration that GetFirst started; empty at its end.
    Variant next()
    {
        if (m_position >= m_cursor.size())
            return {};
        // Post-increment returns the current child and advances the cursor for the next call.
        return wrap(m_cursor[m_position++]);
    }

    std::shared_ptr<OpenStore> m_store;
    uint32_t m_parent;
    // Snapshot of children taken by GetFirst; it is replaced on each GetFirst.
    std::vector<pst::Folder> m_cursor;
    size_t m_position = 0;
};

// One folder of the store, named by its node id.
class FolderObject : public TableObject<FolderObject> {
public:
    FolderObject(std::shared_ptr<OpenStore> store, uint32_t nid) : m_store(std::move(store)), m_nid(nid) {}
    static MemberTable<FolderObject> members()
    {
        MemberTable<FolderObject> t(QStringLiteral("RDOFolder"));
        // Every Save is committed already, and the file's group commit policy
        // flushes at most about once a second and at its close.
        t.method(dispid::folder::Commit, QStringLiteral("Commit"), 0, 0,
                 [](FolderObject &, const Args &) { return Variant(); })
            .get(dispid::folder::Name, QStringLiteral("Name"),
                 [](FolderObject &self, const Args &) { return Variant(qs(self.folder().displayName())); })
            .get(dispid::folder::Items, QStringLiteral("Items"), [](FolderObject &self, const Args &) {
                // The folder is read before the collection is made, so the store's lookup of this
                // node happens first.
                self.folder();
                return Variant(makeItems(self.m_store, self.m_nid));
            })
            .get(dispid::folder::Folders, QStringLiteral("Folders"), [](FolderObject &self, const Args &) {
                self.folder();
                return Variant(std::make_shared<FoldersObject>(self.m_store, self.m_nid));
            })
            .get(dispid::folder::ContainerClass, QStringLiteral("ContainerClass"),
                 [](FolderObject &self, const Args &) { return Variant(qs(self.folder().containerClass())); })
            .get(dispid::folder::EntryID, QStringLiteral("EntryID"), [](FolderObject &self, const Args &) {
                // Built from the store's uid and the node id alone, with no folder read; output is
                // uppercase hex.
                const pst::Bytes id = pst::makeEntryId(self.m_store->uid(), self.m_nid);
                return Variant(QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(id.data()), qsizetype(id.size())).toHex().toUpper()));
            });
        return t;
    }

private:
    pst::Folder folder() const { return m_store->pst().folder(m_nid); }

    std::shared_ptr<OpenStore> m_store;
    uint32_t m_nid;
};

} // namespace

// The folder is not read here; members read it when they are called.
std::shared_ptr<DispatchObject> makeFolder(std::shared_ptr<OpenStore> store, uint32_t nid)
{
    return std::make_shared<FolderObject>(std::move(store), nid);
}

} // namespace outlook
