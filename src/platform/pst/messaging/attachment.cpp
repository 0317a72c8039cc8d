/*
 * Builds by-value attachment property sets: make fills the method, file-name, display and position
 * properties from one name, and contactPhoto adds the contact-picture and hidden flags on top of
 * what make sets.
 */
#include "platform/pst/messaging/attachment.h"

namespace pst {

namespace {

// Returns the text from the last dot on, dot included: "report.final.pdf" gives ".pdf", and a name
// with no dot gives an empty string, so make sets no extension property.
std::u16string extensionOf(const std::u16string& name)
{
    const size_t dot = name.rfind(u'.');
    return dot == std::u16string::npos ? std::u16string() : name.substr(dot);
}

} // namespace

Attachment Attachment::make(const std::u16string& fileName, Bytes data, const std::u16string& mimeType)
{
    Attachment a;
    a.data = std::move(data);
    a.set(tag::AttachMethod, PropValue::int32(1)); // by value
    a.set(tag::AttachLongFilename, PropValue::string(fileName));
    a.set(tag::AttachFilename, PropValue::string(fileName));
    a.set(tag::DisplayName, PropValue::string(fileName));
    a.set(tag::RenderingPosition, PropValue::int32(-1));
    if (!extensionOf(fileName).empty())
        a.set(tag::AttachExtension, PropValue::string(extensionOf(fileName)));
    if (!mimeType.empty())
        a.set(tag::AttachMimeTag, PropValue::string(mimeType));
    return a;
}

Attachment Attachment::contactPhoto(Bytes jpeg)
{
    Attachment a = make(u"ContactPicture.jpg", std::move(jpeg), u"image/jpeg");
    a.set(tag::AttachmentContactPhoto, PropValue::boolean(true));
    a.set(tag::AttachmentHidden, PropValue::boolean(true));
    return a;
}

} // namespace pst
