/*
 * Models one message as an in-memory ItemData that members read through data() and change through
 * edit(). An item is either new, built from a message class, or loaded from a stored message,
 * which sets its node id. save writes a copy of the data, completed by completeKindProperties,
 * into a new message of the folder and records the node id. From then on edit() refuses every
 * change, so saved items are read-only. kindOfClass turns the message class into an ItemKind,
 * which requireKind uses to refuse members an item's kind lacks. members() gathers the shared,
 * recipient, attachment, kind and import members into one table.
 */
#include "platform/outlook/item.h"

#include "platform/outlook/dispids.h"
#include "platform/pst/rtf_compression.h"
#include "platform/pst/store.h"
#include "platform/pst/tags.h"


namespace outlook {
namespace {

using pst::makeTag;
namespace tag = pst::tag;

// Fixed tags written as whole values, with the property id in the high 16 bits and the type in the
// low 16 bits.
constexpr pst::PropTag kFlagStatus = 0x10900003;
constexpr pst::PropTag kFollowupIcon = 0x10950003;
constexpr pst::PropTag kReplyTime = 0x00300040;
constexpr pst::PropTag kInternetCodepage = 0x3FDE0003;

pst::NamedProperty flagRequest() { return pst::NamedProperty::byId(pst::psetid::Common, 0x8530); }
pst::NamedProperty taskDueDate() { return pst::NamedProperty::byId(pst::psetid::Task, 0x8105); }
pst::NamedProperty keywords() { return pst::NamedProperty::byName(pst::psetid::PublicStrings, u"Keywords"); }

// Returns an empty Variant when the property is absent; otherwise the stored file time becomes a
// date.
Variant timeOf(const ItemObject &item, pst::PropTag tag)
{
    const std::optional<pst::PropValue> v = item.data().get(tag);
    return v ? Variant::date(fromFileTime(v->asTime())) : Variant();
}

// A member that reads and writes one property.
void simple(MemberTable<ItemObject> &t, DispId id, const char *name, pst::PropTag tag)
{
    t.get(id, QLatin1String(name), [tag](ItemObject &self, const Args &) {
         const std::optional<pst::PropValue> v = self.data().get(tag);
         return v ? fromPropValue(*v) : Variant();
     })
        .put(id, QLatin1String(name), [tag](ItemObject &self, const Args &, const Variant &v) {
            self.edit().set(tag, toPropValue(tag, v));
        });
}

// Zero-padded lowercase hex; for example, the tag 0x8001001F becomes "0x8001001f".
QString hex(uint32_t v) { return QStringLiteral("0x%1").arg(v, 8, 16, QLatin1Char('0')); }

// The named property behind a tag of this store's named range.
pst::NamedProperty namedOf(ItemObject &item, pst::PropTag tag)
{
    // Tags whose id is 0x8000 or more are resolved through this store's named-property map; an
    // unknown id raises NotFound.
    const std::optional<pst::NamedProperty> name = item.store().namedProperty(pst::tagId(tag));
    if (!name)
        throw DispatchException(scode::NotFound,
                                QStringLiteral("The property tag %1 names no property of this store; look it up with GetIDsFromNames first")
                                    .arg(hex(tag)));
    return *name;
}

} // namespace

ItemKind kindOfClass(const QString &messageClass)
{
    // The class must equal the prefix or continue it after a dot, ignoring case. For example,
    // "IPM.Task.Custom" gives Task, but "IPM.TaskRequest" falls through to Mail.
    auto is = [&](const char *prefix) {
        return messageClass.compare(QLatin1String(prefix), Qt::CaseInsensitive) == 0
            || messageClass.startsWith(QLatin1String(prefix) + QLatin1Char('.'), Qt::CaseInsensitive);
    };
    if (is("IPM.Appointment"))
        return ItemKind::Appointment;
    if (is("IPM.Task"))
        return ItemKind::Task;
    if (is("IPM.Contact"))
        return ItemKind::Contact;
    if (is("IPM.Activity"))
        return ItemKind::Journal;
    if (is("IPM.DistList"))
        return ItemKind::DistList;
    if (is("IPM.StickyNote"))
        return ItemKind::Note;
    return ItemKind::Mail;
}

// A new item: this constructor never sets m_nid, so edit() and save() treat the item as unsaved.
ItemObject::ItemObject(std::shared_ptr<OpenStore> store, uint32_t folderNid, const QString &messageClass)
    : m_store(std::move(store)), m_folder(folderNid), m_kind(kindOfClass(messageClass)), m_createdClass(messageClass)
{
    m_data.set(tag::MessageClass, pst::PropValue::string(messageClass.toStdU16String()));
}

ItemObject::ItemObject(std::shared_ptr<OpenStore> store, uint32_t folderNid, const pst::StoredMessage &message)
    : m_store(std::move(store)), m_folder(folderNid), m_nid(message.nid())
{
    // Ordinary ids are kept by id. Ids in the named range are stored under their names, and any id
    // the store cannot name is dropped.
    for (const auto &[id, value] : message.properties()) {
        if (id < 0x8000) {
            m_data.props[id] = value;
        } else if (std::optional<pst::NamedProperty> name = m_store->pst().propertyName(id)) {
            m_data.named[*name] = value;
        }
    }
    for (const pst::PropertyMap &r : message.recipients()) {
        auto str = [&](pst::PropTag t) {
            auto it = r.find(pst::tagId(t));
            return it == r.end() ? QString() : QString::fromStdU16String(it->second.asString());
        };
        // A recipient with no RecipientType gets type 1.
        auto type = r.find(pst::tagId(tag::RecipientType));
        m_data.recipients.push_back({str(tag::DisplayName), str(tag::EmailAddress), str(tag::AddressType),
                                     type == r.end() ? 1 : type->second.asInt32()});
    }
    for (const pst::StoredAttachment &a : message.attachments()) {
        ItemAttachment att;
        auto str = [&](pst::PropTag t) {
            auto it = a.props.find(pst::tagId(t));
            return it == a.props.end() ? QString() : QString::fromStdU16String(it->second.asString());
        };
        att.fileName = QString::fromStdU16String(a.fileName());
        att.displayName = str(tag::DisplayName);
        att.contentId = str(tag::AttachContentId);
        att.mimeType = str(tag::AttachMimeTag);
        const pst::Bytes bytes = a.data();
        att.data = QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
        auto pos = a.props.find(pst::tagId(tag::RenderingPosition));
        // A missing rendering position becomes -1, which save() takes as "write none".
        att.position = pos == a.props.end() ? -1 : pos->second.asInt32();
        auto photo = a.props.find(pst::tagId(tag::AttachmentContactPhoto));
        att.contactPhoto = photo != a.props.end() && photo->second.asBool();
        m_data.attachments.push_back(att);
    }
    m_data.read = (message.flags() & pst::kMsgFlagRead) != 0;
    // The kind comes from the stored class, not from any class property changed later.
    m_createdClass = QString::fromStdU16String(message.messageClass());
    m_kind = kindOfClass(m_createdClass);
}

ItemData &ItemObject::edit()
{
    // Any nonzero node id means the item is saved, and saved items refuse every change.
    if (m_nid)
        throw DispatchException(scode::NoSupport, QStringLiteral("A saved item cannot be changed"));
    return m_data;
}

void ItemObject::requireKind(std::initializer_list<ItemKind> kinds, const char *member) const
{
    for (ItemKind k : kinds)
        if (k == m_kind)
            return;
    // Refused with MemberNotFound, as though the member did not exist for this kind.
    throw DispatchException(scode::MemberNotFound,
                            QStringLiteral("An item of the class %1 has no member %2").arg(m_createdClass, QLatin1String(member)));
}

QString ItemObject::messageClass() const
{
    // An empty or missing class property falls back to the class the item was created or loaded
    // with.
    const QString cls = m_data.text(tag::MessageClass);
    return cls.isEmpty() ? m_createdClass : cls;
}

std::shared_ptr<ItemObject> ItemObject::unsavedCopy() const
{
    // Built from the created class and then given a full copy of the data. The copy's class
    // property therefore comes from the copied data, and the copy stays unsaved.
    auto copy = std::make_shared<ItemObject>(m_store, m_folder, m_createdClass);
    copy->m_data = m_data;
    return copy;
}

void ItemObject::save()
{
    if (m_nid)
        throw DispatchException(scode::NoSupport, QStringLiteral("The item is saved already; a saved item cannot be saved again"));
    // An item may hold hundreds of thousands of recipients, and a planted
    // record values of megabytes: the save asks at each recipient, attachment
    // and property whether the program is ending, and gives up, writing
    // nothing, when it is.
    const auto stopWhenAsked = [] {
        if (callsStopped())
            throw pst::Stopped();
    };
    // Works on a copy, so the properties completeKindProperties adds, or a stop partway through,
    // leave m_data as it was.
    ItemData data = m_data;
    completeKindProperties(*this, data);
    pst::Folder folder = m_store->pst().folder(m_folder);
    pst::Message message = folder.createMessage(messageClass().toStdU16String());
    for (const auto &[id, value] : data.props) {
        stopWhenAsked();
        // Each property is re-tagged with its value's own type.
        message.set(pst::makeTag(id, value.type()), value);
    }
    for (const auto &[name, value] : data.named)
        message.setNamed(name, value);
    message.setRead(data.read);
    for (const ItemRecipient &r : data.recipients) {
        stopWhenAsked();
        pst::Recipient rec = pst::Recipient::make(r.name.toStdU16String(), r.address.toStdU16String(), r.type,
                                                  r.addressType.toStdU16String());
        // For SMTP addresses, matched without regard to case, the address is also written as the
        // SMTP address property.
        if (r.addressType.compare(QLatin1String("SMTP"), Qt::CaseInsensitive) == 0)
            rec.set(tag::SmtpAddress, pst::PropValue::string(r.address.toStdU16String()));
        message.addRecipient(std::move(rec));
    }
    for (const ItemAttachment &a : data.attachments) {
        stopWhenAsked();
        const pst::Bytes bytes(a.data.begin(), a.data.end());
        // A contact photo is built by its own factory, which is passed only the bytes, not the
        // file name or MIME type.
        pst::Attachment att = a.contactPhoto ? pst::Attachment::contactPhoto(bytes)
                                             : pst::Attachment::make(a.fileName.toStdU16String(), bytes, a.mimeType.toStdU16String());
        if (!a.displayName.isEmpty())
            att.set(tag::DisplayName, pst::PropValue::string(a.displayName.toStdU16String()));
        if (!a.contentId.isEmpty())
            att.set(tag::AttachContentId, pst::PropValue::string(a.contentId.toStdU16String()));
        if (a.position >= 0)
            att.set(tag::RenderingPosition, pst::PropValue::int32(a.position));
        if (a.hidden)
            att.set(tag::AttachmentHidden, pst::PropValue::boolean(true));
        message.addAttachment(att);
    }
    // The stop check is passed on to the write. m_nid is set only once save returns, so a stopped
    // save leaves the item unsaved.
    m_nid = message.save(callsStopped);
}

MemberTable<ItemObject> ItemObject::members()
{
    MemberTable<ItemObject> t(QStringLiteral("RDOMail"));
    addCommonItemMembers(t);
    addRecipientMembers(t);
    addAttachmentMembers(t);
    addKindMembers(t);
    addImportMember(t);
    return t;
}

void addCommonItemMembers(MemberTable<ItemObject> &t)
{
    using namespace dispid::item;
    simple(t, Subject, "Subject", tag::Subject);
    simple(t, Body, "Body", tag::Body);
    simple(t, SenderName, "SenderName", tag::SenderName);
    simple(t, SenderEmailAddress, "SenderEmailAddress", tag::SenderEmailAddress);
    simple(t, SentOnBehalfOfName, "SentOnBehalfOfName", tag::SentRepresentingName);
    simple(t, SentOnBehalfOfEmailAddress, "SentOnBehalfOfEmailAddress", tag::SentRepresentingEmailAddress);
    simple(t, FlagStatus, "FlagStatus", kFlagStatus);
    simple(t, FlagIcon, "FlagIcon", kFollowupIcon);
    // The setter rejects a class that is empty or only whitespace.
    t.get(MessageClass, QStringLiteral("MessageClass"), [](ItemObject &self, const Args &) { return Variant(self.messageClass()); })
        .put(MessageClass, QStringLiteral("MessageClass"), [](ItemObject &self, const Args &, const Variant &v) {
            const QString cls = v.toString();
            if (cls.trimmed().isEmpty())
                throw DispatchException(scode::InvalidArg, QStringLiteral("An item needs a message class"));
            self.edit().set(tag::MessageClass, pst::PropValue::string(cls.toStdU16String()));
        });
    t.get(Importance, QStringLiteral("Importance"), [](ItemObject &self, const Args &) {
         const std::optional<pst::PropValue> v = self.data().get(tag::Importance);
         // Reads as 1 when the property is absent.
         return Variant(v ? int(v->asInt32()) : 1);
     })
        .put(Importance, QStringLiteral("Importance"), [](ItemObject &self, const Args &, const Variant &v) {
            const int32_t importance = v.toInt32();
            if (importance < 0 || importance > 2)
                throw DispatchException(scode::InvalidArg, QStringLiteral("Importance is 0 (low), 1 (normal) or 2 (high), not %1").arg(importance));
            self.edit().set(tag::Importance, pst::PropValue::int32(importance));
        });
    // UnRead is the inverse of the read flag in both directions.
    t.get(UnRead, QStringLiteral("UnRead"), [](ItemObject &self, const Args &) { return Variant(!self.data().read); })
        .put(UnRead, QStringLiteral("UnRead"), [](ItemObject &self, const Args &, const Variant &v) { self.edit().read = !v.toBool(); });
    for (auto [id, name, tg] : {std::tuple{SentOn, "SentOn", tag::ClientSubmitTime},
                                std::tuple{ReceivedTime, "ReceivedTime", tag::MessageDeliveryTime}}) {
        // Copied into a plain local because the lambdas capture it by value.
        const pst::PropTag tagCopy = tg;
        t.get(id, QLatin1String(name), [tagCopy](ItemObject &self, const Args &) { return timeOf(self, tagCopy); })
            .put(id, QLatin1String(name), [tagCopy](ItemObject &self, const Args &, const Variant &v) {
                self.edit().set(tagCopy, pst::PropValue::time(toFileTime(v.toDate())));
            });
    }
    t.get(FlagDueBy, QStringLiteral("FlagDueBy"), [](ItemObject &self, const Args &) { return timeOf(self, kReplyTime); })
        .put(FlagDueBy, QStringLiteral("FlagDueBy"), [](ItemObject &self, const Args &, const Variant &v) {
            ItemData &d = self.edit();
            d.set(kReplyTime, pst::PropValue::time(toFileTime(v.toDate())));
            // The due date is written twice: as a time in the reply-time property, and as a local
            // day in the task's due-date named property.
            d.named[taskDueDate()] = pst::PropValue::time(toLocalDay(v.toDate()));
        });
    t.get(FlagRequest, QStringLiteral("FlagRequest"), [](ItemObject &self, const Args &) {
         const auto v = self.data().getNamed(flagRequest());
         return Variant(v ? QString::fromStdU16String(v->asString()) : QString());
     })
        .put(FlagRequest, QStringLiteral("FlagRequest"), [](ItemObject &self, const Args &, const Variant &v) {
            self.edit().named[flagRequest()] = pst::PropValue::string(v.toString().toStdU16String());
        });
    t.get(HTMLBody, QStringLiteral("HTMLBody"), [](ItemObject &self, const Args &) {
         const std::optional<pst::PropValue> v = self.data().get(tag::Html);
         // HTML is stored as binary bytes and read back as UTF-8.
         return Variant(v ? QString::fromUtf8(reinterpret_cast<const char *>(v->raw().data()), qsizetype(v->raw().size())) : QString());
     })
        .put(HTMLBody, QStringLiteral("HTMLBody"), [](ItemObject &self, const Args &, const Variant &v) {
            const QByteArray utf8 = v.toString().toUtf8();
            ItemData &d = self.edit();
            d.set(tag::Html, pst::PropValue::binary(pst::Bytes(utf8.begin(), utf8.end())));
            // 65001 is the UTF-8 code page, matching the bytes just written.
            d.set(kInternetCodepage, pst::PropValue::int32(65001));
        });
    t.get(RTFBody, QStringLiteral("RTFBody"), [](ItemObject &self, const Args &) {
         const std::optional<pst::PropValue> v = self.data().get(tag::RtfCompressed);
         if (!v)
             return Variant(QString());
         // The decompressed RTF bytes are read as Latin-1.
         return Variant(QString::fromLatin1(QByteArray::fromStdString(pst::decompressRtf(v->raw()))));
     })
        .put(RTFBody, QStringLiteral("RTFBody"), [](ItemObject &self, const Args &, const Variant &v) {
            // Accepts bytes, or a string converted to Latin-1. After trimming, the text must begin
            // with the RTF header.
            const QByteArray rtf = v.type() == Variant::Type::Bytes ? v.toBytes() : v.toString().toLatin1();
            if (!rtf.trimmed().startsWith("{\\rtf"))
                throw DispatchException(scode::InvalidArg, QStringLiteral("An RTF body starts with \"{\\rtf\""));
            ItemData &d = self.edit();
            d.set(tag::RtfCompressed, pst::PropValue::binary(pst::compressRtf(rtf.toStdString())));
            // Marks the compressed RTF as in sync with the other bodies.
            d.set(tag::RtfInSync, pst::PropValue::boolean(true));
        });
    t.get(Fields, QStringLiteral("Fields"), [](ItemObject &self, const Args &a) {
         const pst::PropTag tg = pst::PropTag(a.int32(0));
         if (pst::tagId(tg) >= 0x8000) {
             const auto v = self.data().getNamed(namedOf(self, tg));
             // In the named range, a type of 0 matches any stored type. For example, 0x80010000
             // returns the value whatever its type, while 0x80010003 returns it only if its type
             // is 0x0003.
             return v && (pst::tagType(tg) == 0 || v->type() == pst::tagType(tg)) ? fromPropValue(*v) : Variant();
         }
         const std::optional<pst::PropValue> v = self.data().get(tg);
         return v ? fromPropValue(*v) : Variant();
     }, 1, 1)
        .put(Fields, QStringLiteral("Fields"), [](ItemObject &self, const Args &a, const Variant &v) {
            const pst::PropTag tg = pst::PropTag(a.int32(0));
            const pst::PropValue value = toPropValue(tg, v);
            // Named values are stored under their name. For other tags the type half of the given
            // tag is replaced by the converted value's type.
            if (pst::tagId(tg) >= 0x8000)
                self.edit().named[namedOf(self, tg)] = value;
            else
                self.edit().set(pst::makeTag(pst::tagId(tg), value.type()), value);
        }, 1);
    t.method(GetIDsFromNames, QStringLiteral("GetIDsFromNames"), 2, 2, [](ItemObject &self, const Args &a) {
        pst::Guid set;
        try {
            set = pst::parseGuid(a.string(0).toStdString());
        } catch (const std::exception &) {
            throw DispatchException(scode::InvalidArg, QStringLiteral("\"%1\" is not a property set GUID").arg(a.string(0)));
        }
        const pst::NamedProperty name = a.at(1).type() == Variant::Type::String
            ? pst::NamedProperty::byName(set, a.string(1).toStdU16String())
            : pst::NamedProperty::byId(set, uint32_t(a.int32(1)));
        // Returns the id shifted into the high 16 bits with type 0 as the bit pattern of an int.
        // For example, id 0x8001 gives 0x80010000, which Fields accepts as a type-wildcard tag.
        return Variant(int(uint32_t(self.store().namedPropertyId(name)) << 16));
    });
    t.get(Categories, QStringLiteral("Categories"), [](ItemObject &self, const Args &) {
         const auto v = self.data().getNamed(keywords());
         return v ? fromPropValue(*v) : Variant(QString());
     })
        .put(Categories, QStringLiteral("Categories"), [](ItemObject &self, const Args &, const Variant &v) {
            // The names between ";" and ",", in one pass over the text.
            std::vector<std::u16string> list;
            const QString text = v.toString();
            qsizetype start = 0;
            // Runs one step past the end so the last part is flushed. For example, "a; b,,c"
            // yields a, b and c, and empty parts are skipped.
            for (qsizetype at = 0; at <= text.size(); ++at) {
                if (at < text.size() && text.at(at) != u';' && text.at(at) != u',')
                    continue;
                if (const QStringView part = QStringView(text).mid(start, at - start).trimmed(); !part.isEmpty())
                    list.push_back(part.toString().toStdU16String());
                start = at + 1;
            }
            // An empty list removes the keywords property rather than storing an empty list.
            if (list.empty())
                self.edit().named.erase(keywords());
            else
                self.edit().named[keywords()] = pst::PropValue::multiString(list);
        });
    t.method(Save, QStringLiteral("Save"), 0, 0, [](ItemObject &self, const Args &) {
        self.save();
        return Variant();
    });
    t.method(Copy, QStringLiteral("Copy"), 0, 0, [](ItemObject &self, const Args &) {
        return Variant(std::shared_ptr<DispatchObject>(self.unsavedCopy()));
    });
    t.get(EntryID, QStringLiteral("EntryID"), [](ItemObject &self, const Args &) {
        // Unsaved items have no node id, so they have no entry identifier yet.
        if (!self.isSaved())
            throw DispatchException(scode::NotFound, QStringLiteral("An item has its entry identifier once it is saved"));
        const pst::Bytes id = pst::makeEntryId(self.store().uid(), self.nid());
        return Variant(QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(id.data()), qsizetype(id.size())).toHex().toUpper()));
    });
}

} // namespace outlook
