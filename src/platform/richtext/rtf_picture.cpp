/*
 * Turns an inline image into the bytes and size an RTF \pict needs. rtfPicture first uses blipOf's
 * byte-signature check, keeping PNG or JPEG bytes as they are. Only otherwise does it decode with
 * QImage and re-encode as PNG. The size comes from the run's width and height when both are
 * positive, else from the image header or the decoded image.
 */
#include "platform/richtext/rtf_picture.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace richtext {
namespace {

// The format is told by the bytes themselves: the stored format name is only what
// the writer of the item claimed.
std::optional<RtfPicture::Blip> blipOf(const QByteArray &bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return RtfPicture::Blip::Png;
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return RtfPicture::Blip::Jpeg;
    return std::nullopt;
}

QSize sizeFromHeader(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // QImageReader reads only the header to get the size. An unreadable header gives an invalid
    // size, which is returned as an empty QSize.
    const QSize size = QImageReader(&buffer).size();
    return size.isValid() ? size : QSize();
}

} // namespace

std::optional<RtfPicture> rtfPicture(const ImageRun &image)
{
    RtfPicture picture;
    if (const auto blip = blipOf(image.bytes)) {
        picture.blip = *blip;
        picture.bytes = image.bytes;
        picture.size = image.width > 0 && image.height > 0 ? QSize(image.width, image.height)
                                                           : sizeFromHeader(image.bytes);
        return picture;
    }

    const QImage decoded = QImage::fromData(image.bytes);
    if (decoded.isNull())
        return std::nullopt;
    QBuffer buffer(&picture.bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!decoded.save(&buffer, "PNG"))
        return std::nullopt;
    picture.blip = RtfPicture::Blip::Png;
    picture.size = image.width > 0 && image.height > 0 ? QSize(image.width, image.height)
                                                       : decoded.size();
    return picture;
}

} // namespace richtext
