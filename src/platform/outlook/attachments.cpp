// The attachments of an item: the collection (Attachments) and one attachment.
// Attachments are by value: Add reads the file's bytes into the item at once.
// The files are those of the engine's work folder, read and written as work
// files (platform/folders/work_file.h).

#include "platform/folders/work_file.h"
#include "platform/outlook/dispids.h"
#include "platform/outlook/item.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace outlook {
namespace {

// The only type Add accepts, and its default when the second argument is absent; any other type
// makes Add throw NoSupport.
constexpr int32_t kByValue = 1;

// One attachment, addressed by its index in the item's attachment list rather than held as a copy,
// so every read and write goes to the item's current data. After a Remove at a lower index, this
// object addresses the attachment that moved into its place. An index past the end throws
// NotFound.
class AttachmentObject : public TableObject<AttachmentObject> {
public:
    AttachmentObject(std::shared_ptr<ItemObject> item, size_t index) : m_item(std::move(item)), m_index(index) {}
    static MemberTable<AttachmentObject> members()
    {
        using namespace dispid::attachment;
        MemberTable<AttachmentObject> t(QStringLiteral("RDOAttachment"));
        t.get(FileName, QStringLiteral("FileName"), [](AttachmentObject &self, const Args &) { return Variant(self.attachment().fileName); })
            .put(FileName, QStringLiteral("FileName"),
                 [](AttachmentObject &self, const Args &, const Variant &v) { self.edit().fileName = v.toString(); })
            .get(DisplayName, QStringLiteral("DisplayName"), [](AttachmentObject &self, const Args &) {
                const ItemAttachment &a = self.attachment();
                // An empty display name reads as the file name, so putting an empty DisplayName
                // makes it read back as FileName.
                return Variant(a.displayName.isEmpty() ? a.fileName : a.displayName);
            })
            .put(DisplayName, QStringLiteral("DisplayName"),
                 [](AttachmentObject &self, const Args &, const Variant &v) { self.edit().displayName = v.toString(); })
            .get(Position, QStringLiteral("Position"), [](AttachmentObject &self, const Args &) { return Variant(self.attachment().position); })
            .get(Type, QStringLiteral("Type"), [](AttachmentObject &self, const Args &) { return Variant(self.attachment().method); })
            .get(ContentID, QStringLiteral("ContentID"), [](AttachmentObject &self, const Args &) { return Variant(self.attachment().contentId); })
            .get(Size, QStringLiteral("Size"), [](AttachmentObject &self, const Args &) { return Variant(int(self.attachment().data.size())); })
            .get(AsArray, QStringLiteral("AsArray"), [](AttachmentObject &self, const Args &) { return Variant(self.attachment().data); })
            .method(Save, QStringLiteral("Save"), 0, 0, [](AttachmentObject &self, const Args &) {
                // The attachment is part of the item since Add; the item's Save writes it.
                self.attachment();
                // The call above is kept only for its check: a removed attachment throws NotFound
                // here as well.
                return Variant();
            })
            .method(SaveAsFile, QStringLiteral("SaveAsFile"), 1, 1, [](AttachmentObject &self, const Args &a) {
                const QString path = a.string(0);
                ferry::WorkFileError error;
                // Writes the bytes held in the item, not the file they were read from, and
                // replaces any file at the path; a failure becomes DiskError with the work file's
                // reason.
                if (!ferry::writeWorkFile(path, self.attachment().data, ferry::WorkFileMode::Replace, &error))
                    throw DispatchException(scode::DiskError, QStringLiteral("The attachment cannot be saved: %1").arg(error.reason));
                return Variant();
            });
        return t;
    }

private:
    // Checks the index against the live list on every access, because the list can shrink after
    // this object was made.
    const ItemAttachment &attachment() const
    {
        const auto &list = m_item->data().attachments;
        if (m_index >= list.size())
            throw DispatchException(scode::NotFound, QStringLiteral("The attachment was removed from the item"));
        return list[m_index];
    }
    // Checks the index on the read-only data first, so a removed attachment throws before
    // m_item->edit() is called.
    ItemAttachment &edit()
    {
        attachment();
        return m_item->edit().attachments[m_index];
    }

    std::shared_ptr<ItemObject> m_item;
    size_t m_index;
};

// The attachment collection of one item; it shares ownership of the item, so the item lives as
// long as the collection does.
class AttachmentsObject : public TableObject<AttachmentsObject> {
public:
    explicit AttachmentsObject(std::shared_ptr<ItemObject> item) : m_item(std::move(item)) {}
    static MemberTable<AttachmentsObject> members()
    {
        using namespace dispid::attachments;
        MemberTable<AttachmentsObject> t(QStringLiteral("RDOAttachments"));
        t.get(Count, QStringLiteral("Count"), [](AttachmentsObject &self, const Args &) { return Variant(int(self.m_item->data().attachments.size())); })
            .get(Item, QStringLiteral("Item"), [](AttachmentsObject &self, const Args &a) {
                // Each Item call makes a new AttachmentObject for the checked index; two calls for
                // the same index give two objects over the same entry.
                return Variant(std::make_shared<AttachmentObject>(self.m_item, checkedIndex(a.int32(0), self.m_item->data().attachments.size(), QStringLiteral("Attachment"))));
            }, 1, 1)
            .method(Remove, QStringLiteral("Remove"), 1, 1, [](AttachmentsObject &self, const Args &a) {
                auto &list = self.m_item->edit().attachments;
                // Erasing shifts the later attachments down by one, so AttachmentObjects made
                // earlier for those attachments now address their successors.
                list.erase(list.begin() + std::ptrdiff_t(checkedIndex(a.int32(0), list.size(), QStringLiteral("Attachment"))));
                return Variant();
            })
            .method(Add, QStringLiteral("Add"), 1, 4, [](AttachmentsObject &self, const Args &a) { return self.add(a); });
        return t;
    }

private:
    // Takes the path, then the optional type, position and display name. The type is checked
    // before the file is read, so an unsupported type never touches the file.
    Variant add(const Args &a)
    {
        const QString path = a.string(0);
        const int32_t type = a.has(1) ? a.int32(1) : kByValue;
        // A missing position is stored as -1.
        const int32_t position = a.has(2) ? a.int32(2) : -1;
        const QString display = a.has(3) ? a.string(3) : QString();
        if (type != kByValue)
            throw DispatchException(scode::NoSupport, QStringLiteral("Only attachments by value (type 1) can be added, not type %1").arg(type));
        m_item->edit();
        ferry::WorkFileError error;
        // The whole file is read into memory now; the attachment keeps no link to the file
        // afterwards.
        std::optional<QByteArray> bytes = ferry::readWorkFile(path, &error);
        if (!bytes)
            throw DispatchException(scode::NotFound, QStringLiteral("The file cannot be attached: %1").arg(error.reason));
        ItemAttachment att;
        att.data = std::move(*bytes);
        // Only the last path component is kept: "/work/a/report.pdf" gives "report.pdf", which is
        // also the display name when none was given.
        att.fileName = QFileInfo(path).fileName();
        att.displayName = display.isEmpty() ? att.fileName : display;
        att.position = position;
        // The MIME type comes from the extension alone: "report.pdf" gives "application/pdf", and
        // an unknown extension gives the database's default type.
        att.mimeType = QMimeDatabase().mimeTypeForFile(att.fileName, QMimeDatabase::MatchExtension).name();
        auto &list = m_item->edit().attachments;
        list.push_back(att);
        // The new attachment is the last entry, so with two attachments already present the
        // returned object addresses index 2.
        return Variant(std::make_shared<AttachmentObject>(m_item, list.size() - 1));
    }

    std::shared_ptr<ItemObject> m_item;
};

} // namespace

// Each read of Attachments makes a new collection object that shares ownership of the item through
// shared_from_this.
void addAttachmentMembers(MemberTable<ItemObject> &t)
{
    t.get(dispid::item::Attachments, QStringLiteral("Attachments"), [](ItemObject &self, const Args &) {
        return Variant(std::make_shared<AttachmentsObject>(std::static_pointer_cast<ItemObject>(self.shared_from_this())));
    });
}

} // namespace outlook
