// Choosing the codec by a file's content, and the size limit every load
// keeps.

#include "platform/image/ImageFileSupport.h"
#include "platform/image/RgbImage.h"

#include <cstdio>

namespace kwimage {

// Every load starts by reading at most four bytes of the file and picking the codec from them, so
// the name's extension plays no part. LoadImageFile hands the path to the JPEG or TIFF reader.
// LoadImageFileXrgb sends a JPEG straight to its 32-bit decoder, and anything else through
// LoadImageFile, then widens the result. PixelCountAllowed is the size check that the codecs call
// once they know the dimensions and before they make room for pixels.
ImageType DetectImageType(const std::uint8_t* head, std::size_t size)
{
    if (size >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
        return ImageType::Jpeg;
    // The number 42 is stored in the byte order the first two letters name: 42, 0 after "II" and
    // 0, 42 after "MM". The size test comes first so that no byte past `size` is read.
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
    // Dividing keeps the test exact where width * height could wrap around in 64 bits. With a
    // limit of 199 and a height of 10 the quotient is 19, so a width of 20 is refused; with 200 it
    // is 20 and passes. The zero check above must stay first, as it also guards this division.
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

namespace {

// The type of the file by its first bytes; false with `error` set when it
// cannot be opened.
bool FileImageType(const std::string& path, ImageType& type, std::string& error)
{
    std::uint8_t head[4] = {};
    std::size_t got = 0;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        got = std::fread(head, 1, sizeof head, file);
        std::fclose(file);
    } else {
        error = "Failed to open image file.";
        return false;
    }
    // A file shorter than four bytes is no error here: `got` tells how many bytes count, and an
    // empty file comes out as Unknown.
    type = DetectImageType(head, got);
    return true;
}

}  // namespace

bool LoadImageFile(const std::string& path, RgbImage& image, std::string& error, std::uint64_t maxPixels)
{
    image = RgbImage();
    ImageType type = ImageType::Unknown;
    if (!FileImageType(path, type, error))
        return false;
    switch (type) {
    case ImageType::Jpeg:
        return LoadJpegFile(path, image, error, maxPixels);
    case ImageType::Tiff:
        return LoadTiffFile(path, image, error, maxPixels);
    default:
        error = "The file is not a JPEG or TIFF image.";
        return false;
    }
}

bool LoadImageFileXrgb(const std::string& path, XrgbImage& image, std::string& error, ImageRowCallback onRow,
                       void* context, std::uint64_t maxPixels)
{
    image = XrgbImage();
    ImageType type = ImageType::Unknown;
    if (!FileImageType(path, type, error))
        return false;
    if (type == ImageType::Jpeg)
        return LoadJpegFileXrgb(path, image, error, onRow, context, maxPixels);
    RgbImage rgb;
    // The file is opened and typed again in this call, which also gives an unknown type its error
    // message. `onRow` is not passed on, so it stays silent for a TIFF.
    if (!LoadImageFile(path, rgb, error, maxPixels))
        return false;
    image.width = rgb.width;
    image.height = rgb.height;
    image.pixels.resize(static_cast<std::size_t>(rgb.width) * rgb.height);
    const std::uint8_t* src = rgb.pixels.data();
    for (std::uint32_t& pixel : image.pixels) {
        // The top byte is set to 0xFF, fully opaque. R, G, B of 10, 150, 240 become 0xFF0A96F0.
        pixel = 0xFF000000u | (std::uint32_t(src[0]) << 16) | (std::uint32_t(src[1]) << 8) | std::uint32_t(src[2]);
        src += 3;
    }
    return true;
}

}  // namespace kwimage
