/*
 * Collects a message's properties, named properties, recipients and attachments in memory; nothing
 * reaches the file until save passes the whole Message to the store.
 */
#include "platform/pst/messaging/message.h"

#include "platform/pst/messaging/rtf_compression.h"
#include "platform/pst/messaging/store_impl.h"
#include "platform/pst/pst_error.h"

namespace pst {

void Message::set(PropTag t, const PropValue& value)
{
    // The value's type must match the type part of the tag, and ids from 0x8000 up are named
    // properties, which must come through setNamed.
    if (tagType(t) != value.type())
        throw Error("property " + std::to_string(t) + " given a value of type " + std::to_string(value.type()));
    if (tagId(t) >= 0x8000)
        throw Error("named properties are set with setNamed()");
    m_props[tagId(t)] = value;
}

// A name equal in set, kind, number and string has its value replaced; otherwise the pair is
// appended, so pairs keep the order they were first set in.
void Message::setNamed(const NamedProperty& name, const PropValue& value)
{
    for (auto& [n, v] : m_named) {
        if (n == name) {
            v = value;
            return;
        }
    }
    m_named.emplace_back(name, value);
}

void Message::remove(PropTag t) { m_props.erase(tagId(t)); }

void Message::setHtml(const std::string& html, uint32_t codePage)
{
    set(tag::Html, PropValue::binary(Bytes(html.begin(), html.end())));
    set(tag::InternetCodepage, PropValue::int32(int32_t(codePage)));
}

void Message::setRtf(const std::string& rtf)
{
    set(tag::RtfCompressed, PropValue::binary(compressRtf(rtf)));
    set(tag::RtfInSync, PropValue::boolean(true));
}

void Message::setRead(bool read)
{
    // A message with no flags yet counts as 0, and only the read bit changes.
    int32_t flags = m_props.count(tagId(tag::MessageFlags)) ? m_props[tagId(tag::MessageFlags)].asInt32() : 0;
    flags = read ? (flags | kMsgFlagRead) : (flags & ~kMsgFlagRead);
    set(tag::MessageFlags, PropValue::int32(flags));
}

void Message::addRecipient(Recipient recipient) { m_recipients.push_back(std::move(recipient.props)); }

void Message::addAttachment(Attachment attachment) { m_attachments.push_back(std::move(attachment)); }

uint32_t Message::save(const std::function<bool()>& stopRequested)
{
    if (m_saved)
        throw Error("This message has already been saved");
    const uint32_t nid = m_store->saveMessage(*this, stopRequested);
    // Set only after saveMessage returns, so a save that throws, for instance when stopped, leaves
    // the message able to be saved again.
    m_saved = true;
    return nid;
}

} // namespace pst
