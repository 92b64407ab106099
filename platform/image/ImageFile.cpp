// Choosing the codec by a file's content, and the size limit every load
// keeps.

#include "platform/image/ImageFileSupport.h"
#include "platform/image/RgbImage.h"

#include <cstdio>

namespace kwimage {

ImageType DetectImageType(const std::uint8_t* head, std::size_t size)
{
    if (size >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
        return ImageType::Jpeg;
    if (size >= 4 && ((head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0) ||
                      (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42)))
        return ImageType::Tiff;
    // BigTIFF carries 43 in place of 42.
    if (size >= 4 && ((head[0] == 'I' && head[1] == 'I' && head[2] == 43 && head[3] == 0) ||
                      (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 43)))
        return ImageType::Tiff;
    return ImageType::Unknown;
}

bool PixelCountAllowed(std::uint64_t width, std::uint64_t height, std::uint64_t maxPixels, std::string& error)
{
    if (width == 0 || height == 0) {
        error = "The image file holds no picture.";
        return false;
    }
    if (width > maxPixels / height) {
        char text[160];
        std::snprintf(text, sizeof text, "The image is too large to load (%llu x %llu pixels; at most %llu pixels).",
                      static_cast<unsigned long long>(width), static_cast<unsigned long long>(height),
                      static_cast<unsigned long long>(maxPixels));
        error = text;
        return false;
    }
    return true;
}

bool LoadImageFile(const std::string& path, RgbImage& image, std::string& error, std::uint64_t maxPixels)
{
    image = RgbImage();
    std::uint8_t head[4] = {};
    std::size_t got = 0;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        got = std::fread(head, 1, sizeof head, file);
        std::fclose(file);
    } else {
        error = "Failed to open image file.";
        return false;
    }
    switch (DetectImageType(head, got)) {
    case ImageType::Jpeg:
        return LoadJpegFile(path, image, error, maxPixels);
    case ImageType::Tiff:
        return LoadTiffFile(path, image, error, maxPixels);
    default:
        error = "The file is not a JPEG or TIFF image.";
        return false;
    }
}

}  // namespace kwimage
