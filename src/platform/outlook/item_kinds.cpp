// What items of each kind carry besides the common fields.

#include "platform/outlook/item.h"

#include "platform/pst/tags.h"

namespace outlook {
namespace {

constexpr pst::PropTag kSenderSmtp = 0x5D01001F;
constexpr pst::PropTag kSentRepresentingAddressType = 0x0064001F;
constexpr pst::PropTag kSentRepresentingSmtp = 0x5D02001F;

bool isSmtp(const QString &address) { return address.indexOf(QLatin1Char('@')) > 0; }

} // namespace

void completeKindProperties(ItemObject &, ItemData &data)
{
    // A message shows its sender as whom it was sent for unless told otherwise.
    if (data.text(pst::tag::SentRepresentingName).isEmpty() && !data.text(pst::tag::SenderName).isEmpty())
        data.set(pst::tag::SentRepresentingName, *data.get(pst::tag::SenderName));
    if (data.text(pst::tag::SentRepresentingEmailAddress).isEmpty() && !data.text(pst::tag::SenderEmailAddress).isEmpty())
        data.set(pst::tag::SentRepresentingEmailAddress, *data.get(pst::tag::SenderEmailAddress));
    // Sender addresses of the SMTP kind carry their type and SMTP form, as
    // Outlook stores them.
    const QString sender = data.text(pst::tag::SenderEmailAddress);
    if (isSmtp(sender)) {
        data.set(pst::tag::SenderAddressType, pst::PropValue::string(u"SMTP"));
        data.set(kSenderSmtp, pst::PropValue::string(sender.toStdU16String()));
    }
    const QString representing = data.text(pst::tag::SentRepresentingEmailAddress);
    if (isSmtp(representing)) {
        data.set(kSentRepresentingAddressType, pst::PropValue::string(u"SMTP"));
        data.set(kSentRepresentingSmtp, pst::PropValue::string(representing.toStdU16String()));
    }
}

} // namespace outlook
