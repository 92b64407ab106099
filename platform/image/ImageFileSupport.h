// Helpers shared by the JPEG and TIFF codecs of the image layer.
#pragma once

#include "platform/image/RgbImage.h"

#include <cstdint>
#include <string>

namespace kwimage {

// True when width x height is a picture of at least one pixel and at most
// `maxPixels`; otherwise false with the user's message in `error`.
bool PixelCountAllowed(std::uint64_t width, std::uint64_t height, std::uint64_t maxPixels, std::string& error);

// The APP1 payload ("Exif\0\0" and the TIFF-structured tags) for `fields`.
bool BuildExifBlock(const ExifFields& fields, std::string& block);

}  // namespace kwimage
