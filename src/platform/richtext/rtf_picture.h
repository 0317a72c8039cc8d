#pragma once

// Inline images as an RTF \pict can carry them: PNG and JPEG blips. PNG and JPEG
// images keep their stored bytes; an image of any other format that Qt can read
// (GIF, BMP, ...) is converted to PNG.

#include "platform/richtext/document.h"

#include <QSize>

#include <optional>

namespace richtext {

struct RtfPicture {
    enum class Blip { Png, Jpeg };
    Blip blip = Blip::Png;
    QByteArray bytes;
    QSize size;              // pixels; empty when the image does not tell
};

// Empty when the image's bytes cannot be read as an image.
std::optional<RtfPicture> rtfPicture(const ImageRun &image);

} // namespace richtext
