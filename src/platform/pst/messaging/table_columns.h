/*
 * Fixed column lists a table is given when it is created fresh, one list per kind of table. Each
 * entry is a full 32-bit property tag; entries with no constant in pst::tag are written as literal
 * tags.
 */
#pragma once

#include "platform/pst/ltp/property.h"
#include "platform/pst/messaging/tags.h"

#include <vector>

// Columns of the tables a new store and new folders and messages start with:
// the ones Outlook's templates carry.
namespace pst::columns {

// Hierarchy-table columns; besides the literal tags they carry the folder name, item and unread
// counts, the subfolders flag and the container class.
inline const std::vector<PropTag> kHierarchy = {
    0x0E300102, 0x0E330014, 0x0E340102, 0x0E380003, tag::DisplayName, tag::ContentCount,
    tag::ContentUnreadCount, tag::Subfolders, tag::ContainerClass, 0x66350003, 0x66360003,
};

// Contents-table columns, including subject, sender name, display lists, delivery time, flags,
// size and status.
inline const std::vector<PropTag> kContents = {
    tag::Importance, tag::MessageClass, tag::Sensitivity, tag::Subject, tag::ClientSubmitTime,
    tag::SentRepresentingName, tag::MessageToMe, tag::MessageCcMe, tag::ConversationTopic, 0x00710102,
    tag::DisplayCc, tag::DisplayTo, tag::MessageDeliveryTime, tag::MessageFlags, tag::MessageSize,
    tag::MessageStatus, 0x0E300102, 0x0E330014, 0x0E340102, 0x0E380003, 0x0E3C0102, 0x0E3D0102, 0x10970003,
    tag::LastModificationTime, 0x30130102, 0x65C60003,
};

// Columns for associated contents tables: class, flags, status and display name, plus literal tags
// with no named constant here.
inline const std::vector<PropTag> kAssocContents = {
    tag::MessageClass, tag::MessageFlags, tag::MessageStatus, tag::DisplayName, 0x6800001F, 0x6803000B,
    0x68051003, 0x682F001F, 0x70030003, 0x70040102, 0x70050102, 0x7006001F, 0x70070003,
};

// Search contents columns; like kContents but with DisplayBcc added and without ClientSubmitTime
// or ConversationTopic.
inline const std::vector<PropTag> kSearchContents = {
    tag::Importance, tag::MessageClass, tag::Sensitivity, tag::Subject, tag::SentRepresentingName,
    tag::MessageToMe, tag::MessageCcMe, tag::DisplayCc, tag::DisplayTo, tag::DisplayBcc, tag::MessageDeliveryTime,
    tag::MessageFlags, tag::MessageSize, tag::MessageStatus, 0x0E2A000B, tag::LastModificationTime, 0x67F10003,
};

// Recipient-table columns; RecipientType holds one of the kRecip values.
inline const std::vector<PropTag> kRecipients = {
    tag::RecipientType, tag::Responsibility, tag::RecordKey, tag::ObjectType, tag::EntryId, tag::DisplayName,
    tag::AddressType, tag::EmailAddress, tag::SearchKey, tag::DisplayType, 0x39FF001F, 0x3A40000B,
};

// Attachment-table columns: size, short file name, method and rendering position.
inline const std::vector<PropTag> kAttachments = {
    tag::AttachSize, tag::AttachFilename, tag::AttachMethod, tag::RenderingPosition,
};

} // namespace pst::columns
