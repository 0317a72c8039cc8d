/*
 * Reads properties back out of a StoredMessage and its attachments by looking up property ids in
 * their maps, checking the type where the tag asks for one. Named properties are first turned into
 * ids through the owning store's name-to-id map. Text and binary helpers return empty values when
 * a property is absent.
 */
#include "platform/pst/messaging/stored_message.h"

#include "platform/pst/messaging/rtf_compression.h"
#include "platform/pst/messaging/store_impl.h"

namespace pst {

Bytes StoredAttachment::data() const
{
    // An attachment without this property yields empty bytes rather than an error.
    auto it = props.find(tagId(tag::AttachDataBinary));
    return it == props.end() ? Bytes() : it->second.raw();
}

std::u16string StoredAttachment::fileName() const
{
    // Takes the first candidate present as a string: long name, then short name, then display
    // name. A candidate stored with another type is skipped, not converted.
    for (PropTag t : {tag::AttachLongFilename, tag::AttachFilename, tag::DisplayName}) {
        auto it = props.find(tagId(t));
        if (it != props.end() && it->second.type() == PtypString)
            return it->second.asString();
    }
    return {};
}

std::optional<PropValue> StoredMessage::get(PropTag t) const
{
    auto it = m_props.find(tagId(t));
    // A tag whose type half is 0 matches any stored type; otherwise a type mismatch counts as
    // absent.
    if (it == m_props.end() || (tagType(t) != 0 && it->second.type() != tagType(t)))
        return std::nullopt;
    return it->second;
}

std::optional<PropValue> StoredMessage::getNamed(const NamedProperty& name) const
{
    // A name that was never given an id cannot be on the message, so the lookup stops here; the id
    // is then queried with type 0 so any stored type is accepted.
    std::optional<uint16_t> id = m_store->names->find(name);
    if (!id)
        return std::nullopt;
    return get(makeTag(*id, 0));
}

std::u16string StoredMessage::getString(PropTag t) const
{
    std::optional<PropValue> v = get(t);
    return v ? v->asString() : std::u16string();
}

std::u16string StoredMessage::subject() const
{
    std::u16string s = getString(tag::Subject);
    // Drops the 0x01 marker and the one character after it, e.g. u"\x01\x04Re: Hi" becomes u"Re:
    // Hi"; a one-character subject is left alone.
    if (s.size() >= 2 && s[0] == u'\x01')
        s.erase(0, 2);
    return s;
}

Bytes StoredMessage::html() const
{
    // Looked up with type 0 so both string and binary forms are found; a string's raw bytes are
    // copied out unchanged.
    std::optional<PropValue> v = get(makeTag(tagId(tag::Html), 0));
    if (!v)
        return {};
    if (v->type() == PtypString)
        return Bytes(v->raw().begin(), v->raw().end());
    return v->raw();
}

std::string StoredMessage::rtf() const
{
    std::optional<PropValue> v = get(tag::RtfCompressed);
    return v ? decompressRtf(v->raw()) : std::string();
}

int32_t StoredMessage::flags() const
{
    std::optional<PropValue> v = get(tag::MessageFlags);
    // An absent flags property reads as 0, i.e. no flag bits set.
    return v ? v->asInt32() : 0;
}

} // namespace pst
