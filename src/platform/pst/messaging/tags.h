/*
 * Names property tags as 32-bit constants whose high 16 bits are the property id and low 16 bits
 * the property type, the halves tagId and tagType take apart. It also names message flag bits and
 * recipient type values. Every id here is below 0x8000, the range from which NameToIdMap hands out
 * ids to named properties.
 */
#pragma once

#include "platform/pst/ltp/property.h"

// Property tags the library writes itself or that callers commonly need.
namespace pst::tag {

// Example of the split: 0x00170003 has id 0x0017 and type 0x0003.
constexpr PropTag Importance = 0x00170003;
constexpr PropTag MessageClass = 0x001A001F;
constexpr PropTag Sensitivity = 0x00360003;
// StoredMessage::subject removes a leading 0x01 marker and the character after it from this value.
constexpr PropTag Subject = 0x0037001F;
constexpr PropTag ClientSubmitTime = 0x00390040;
constexpr PropTag SentRepresentingName = 0x0042001F;
constexpr PropTag SentRepresentingEmailAddress = 0x0065001F;
constexpr PropTag MessageToMe = 0x0057000B;
constexpr PropTag MessageCcMe = 0x0058000B;
constexpr PropTag ConversationTopic = 0x0070001F;
// Holds kRecipTo, kRecipCc or kRecipBcc for a recipient row.
constexpr PropTag RecipientType = 0x0C150003;
constexpr PropTag SenderName = 0x0C1A001F;
constexpr PropTag SenderEmailAddress = 0x0C1F001F;
constexpr PropTag SenderAddressType = 0x0C1E001F;
constexpr PropTag DisplayBcc = 0x0E02001F;
constexpr PropTag DisplayCc = 0x0E03001F;
constexpr PropTag DisplayTo = 0x0E04001F;
constexpr PropTag MessageDeliveryTime = 0x0E060040;
// Holds the kMsgFlag bits; StoredMessage::flags reads it as a 32-bit integer and gives 0 when
// absent.
constexpr PropTag MessageFlags = 0x0E070003;
constexpr PropTag MessageSize = 0x0E080003;
constexpr PropTag Responsibility = 0x0E0F000B;
constexpr PropTag MessageStatus = 0x0E170003;
constexpr PropTag HasAttachments = 0x0E1B000B;
constexpr PropTag RtfInSync = 0x0E1F000B;
constexpr PropTag AttachSize = 0x0E200003;
constexpr PropTag RecordKey = 0x0FF90102;
constexpr PropTag ObjectType = 0x0FFE0003;
constexpr PropTag EntryId = 0x0FFF0102;
constexpr PropTag Body = 0x1000001F;
// StoredMessage::rtf passes this value's bytes through decompressRtf.
constexpr PropTag RtfCompressed = 0x10090102;
// StoredMessage::html asks for this id with type 0, so the value is found whichever type it was
// stored with.
constexpr PropTag Html = 0x10130102;
constexpr PropTag RowId = 0x30000003;
// Also the last fallback StoredAttachment::fileName tries, after the long and short file names.
constexpr PropTag DisplayName = 0x3001001F;
constexpr PropTag AddressType = 0x3002001F;
constexpr PropTag EmailAddress = 0x3003001F;
constexpr PropTag Comment = 0x3004001F;
constexpr PropTag CreationTime = 0x30070040;
constexpr PropTag LastModificationTime = 0x30080040;
constexpr PropTag SearchKey = 0x300B0102;
constexpr PropTag ValidFolderMask = 0x35DF0003;
constexpr PropTag IpmSubtreeEntryId = 0x35E00102;
constexpr PropTag IpmWastebasketEntryId = 0x35E30102;
constexpr PropTag FinderEntryId = 0x35E70102;
constexpr PropTag ContentCount = 0x36020003;
constexpr PropTag ContentUnreadCount = 0x36030003;
constexpr PropTag Subfolders = 0x360A000B;
constexpr PropTag ContainerClass = 0x3613001F;
// StoredAttachment::data returns this value's raw bytes, or empty bytes when it is absent.
constexpr PropTag AttachDataBinary = 0x37010102;
constexpr PropTag AttachExtension = 0x3703001F;
constexpr PropTag AttachFilename = 0x3704001F;
constexpr PropTag AttachMethod = 0x37050003;
// StoredAttachment::fileName prefers this over AttachFilename.
constexpr PropTag AttachLongFilename = 0x3707001F;
constexpr PropTag RenderingPosition = 0x370B0003;
constexpr PropTag AttachMimeTag = 0x370E001F;
constexpr PropTag AttachContentId = 0x3712001F;
constexpr PropTag DisplayType = 0x39000003;
constexpr PropTag SmtpAddress = 0x39FE001F;
constexpr PropTag GivenName = 0x3A06001F;
constexpr PropTag Surname = 0x3A11001F;
constexpr PropTag RecipientDisplayName = 0x5FF6001F;
constexpr PropTag PstPassword = 0x67FF0003;
constexpr PropTag InternetCodepage = 0x3FDE0003; // PR_INTERNET_CPID: code page of the HTML body
constexpr PropTag AttachmentHidden = 0x7FFE000B;
constexpr PropTag AttachmentContactPhoto = 0x7FFF000B;

} // namespace pst::tag

namespace pst {

// Message flags.
constexpr int32_t kMsgFlagRead = 0x01;
// Each flag is one bit, so flags combine by OR: read with attachments is 0x01 | 0x10 = 0x11.
constexpr int32_t kMsgFlagUnmodified = 0x02;
constexpr int32_t kMsgFlagUnsent = 0x08;
constexpr int32_t kMsgFlagHasAttach = 0x10;

// Recipient types.
constexpr int32_t kRecipTo = 1;
// Recipient types are whole values, not bits: 3 means Bcc, not To together with Cc.
constexpr int32_t kRecipCc = 2;
constexpr int32_t kRecipBcc = 3;

} // namespace pst
