// An image held as 8-bit RGB pixels, 3 bytes a pixel, rows from the top row
// down, and the files it comes from and goes to: JPEG and TIFF, read by the
// content of the file (not its name) and written whole or not at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kwimage {

enum class ImageType { Unknown, Jpeg, Tiff };

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 3

    const std::uint8_t* Pixel(int column, int row) const {
        return pixels.data() + (static_cast<std::size_t>(row) * width + column) * 3;
    }
};

// An image held as one 32-bit word a pixel, 0xFFRRGGBB, rows from the top
// down: the layout of a drawing surface, so that a large picture can be
// decoded straight into the memory it is drawn from and held once.
struct XrgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // width * height
};

// Told each row as it is decoded (from 0, the top), with the image's
// height, for a progress display.
using ImageRowCallback = void (*)(int row, int height, void* context);

// The largest image a load accepts unless told otherwise: 16384 x 16384
// pixels (768 MB of RGB). Larger files are refused before any pixel memory
// is taken.
inline constexpr std::uint64_t kDefaultMaxPixels = 16384ull * 16384ull;

// Exif tags a caller may write into a JPEG and read back. Empty texts and
// `hasPosition` false leave the tags out.
struct ExifFields {
    std::string dateTime;     // "YYYY:MM:DD HH:MM:SS"
    std::string make;
    std::string model;
    std::string description;
    bool hasPosition = false;
    double latitude = 0.0;    // degrees, north positive
    double longitude = 0.0;   // degrees, east positive
    double altitude = 0.0;    // metres above the ellipsoid or sea level
};

// The type by the first bytes of a file ("\xFF\xD8\xFF" JPEG, "II*\0" or
// "MM\0*" TIFF).
ImageType DetectImageType(const std::uint8_t* head, std::size_t size);

// Loads a JPEG or TIFF file. False with `error` set to a sentence for the
// user when the file is missing, is neither type, is cut short or damaged,
// or has more than `maxPixels` pixels; `image` is then left empty.
bool LoadImageFile(const std::string& path, RgbImage& image, std::string& error,
                   std::uint64_t maxPixels = kDefaultMaxPixels);
bool LoadJpegFile(const std::string& path, RgbImage& image, std::string& error,
                  std::uint64_t maxPixels = kDefaultMaxPixels);
bool LoadTiffFile(const std::string& path, RgbImage& image, std::string& error,
                  std::uint64_t maxPixels = kDefaultMaxPixels);

// As LoadImageFile, into 32-bit pixels: a JPEG is decoded straight into
// them (the load's peak is the image itself), a TIFF is read as RGB and
// widened. `onRow` hears of each row a JPEG decodes.
bool LoadImageFileXrgb(const std::string& path, XrgbImage& image, std::string& error,
                       ImageRowCallback onRow = nullptr, void* context = nullptr,
                       std::uint64_t maxPixels = kDefaultMaxPixels);
bool LoadJpegFileXrgb(const std::string& path, XrgbImage& image, std::string& error,
                      ImageRowCallback onRow = nullptr, void* context = nullptr,
                      std::uint64_t maxPixels = kDefaultMaxPixels);

// Writes the image as a baseline JPEG of the given quality (1 to 100), with
// an Exif block of `exif` when one is given. The file is replaced in one
// step; false with `error` set leaves any old file as it was.
bool SaveJpegFile(const std::string& path, const RgbImage& image, int quality,
                  const ExifFields* exif, std::string& error);
// Writes the image as an uncompressed RGB TIFF, replaced in one step.
bool SaveTiffFile(const std::string& path, const RgbImage& image, std::string& error);

// Reads the Exif tags of a JPEG file; false when it has no Exif block.
bool ReadExifFields(const std::string& path, ExifFields& fields);

}  // namespace kwimage
