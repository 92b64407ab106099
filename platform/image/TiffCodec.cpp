// TIFF reading and writing over libtiff. Any layout libtiff can turn into
// RGBA (strips or tiles, palette, grey, 16-bit, compressed) is read a band of
// rows at a time, so the only full-size buffer is the image's own RGB rows.
// Writing builds the file in memory and puts it in place in one step.

#include "platform/image/ImageFileSupport.h"
#include "platform/image/RgbImage.h"

#include "platform/base/FileIo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <tiffio.h>

namespace kwimage {
namespace {

// A load opens the file by path, checks its size, then has libtiff convert up to this many rows at
// a time into a small RGBA buffer, from which the colour bytes are copied into the image. A save
// runs the other way: libtiff writes through the Mem callbacks into a MemoryTiff, and the finished
// bytes go to disk only after TIFFClose has completed them. Both silence libtiff's own messages
// first and report failure by a return value and a sentence in `error`.
constexpr int kBandRows = 64;

void SilenceLibtiff()
{
    // libtiff prints to stderr by default; our callers report failures
    // themselves.
    static std::once_flag once;
    // These handlers are global to libtiff, so this also silences other users of the library in
    // the process. The once flag keeps concurrent loads and saves from setting them at the same
    // time.
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}

// A growing file held in a string, with the one read and write position that the callbacks share.
// The position may lie past the end of the data: a read there gives nothing, and a write there
// extends the string.
struct MemoryTiff {
    std::string data;
    toff_t position = 0;
};

tmsize_t MemRead(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* file = static_cast<MemoryTiff*>(handle);
    // This test must come before the subtraction below, which is unsigned and would wrap for a
    // position past the end. With 10 bytes held and the position at 8, a request for 4 then copies
    // 2.
    if (file->position >= file->data.size())
        return 0;
    const tmsize_t count = std::min<tmsize_t>(size, static_cast<tmsize_t>(file->data.size() - file->position));
    std::memcpy(buffer, file->data.data() + file->position, static_cast<std::size_t>(count));
    file->position += static_cast<toff_t>(count);
    return count;
}

tmsize_t MemWrite(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* file = static_cast<MemoryTiff*>(handle);
    const std::size_t end = static_cast<std::size_t>(file->position) + static_cast<std::size_t>(size);
    // Only a write that ends past the data grows it; others overwrite in place, as when libtiff
    // goes back to fill in the directory's offset. With 8 bytes held, 6 bytes written at position
    // 4 end at 10, so the string grows to 10. A gap left by an earlier seek is filled with zeros.
    if (end > file->data.size())
        file->data.resize(end);
    std::memcpy(file->data.data() + file->position, buffer, static_cast<std::size_t>(size));
    file->position = end;
    return size;
}

toff_t MemSeek(thandle_t handle, toff_t offset, int whence)
{
    auto* file = static_cast<MemoryTiff*>(handle);
    // SEEK_SET needs no branch, since the offset is already absolute. Seeking never changes the
    // length of the data.
    if (whence == SEEK_CUR)
        offset += file->position;
    else if (whence == SEEK_END)
        offset += file->data.size();
    file->position = offset;
    return offset;
}

// Closing frees nothing, because SaveTiffFile owns the MemoryTiff and reads its data after
// TIFFClose.
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t handle) { return static_cast<MemoryTiff*>(handle)->data.size(); }
// Returning 0 says that the data cannot be mapped, so libtiff keeps to the read callback.
int MemMap(thandle_t, void**, toff_t*) { return 0; }
void MemUnmap(thandle_t, void*, toff_t) {}

}  // namespace

bool LoadTiffFile(const std::string& path, RgbImage& image, std::string& error, std::uint64_t maxPixels)
{
    SilenceLibtiff();
    image = RgbImage();
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff) {
        // The file may be there with its directory cut off (libtiff writes
        // the directory last).
        std::FILE* file = std::fopen(path.c_str(), "rb");
        error = file ? "The image file is damaged or incomplete." : "Failed to open image file.";
        if (file)
            std::fclose(file);
        return false;
    }
    // A tag that is absent leaves its zero here, and PixelCountAllowed then refuses the file.
    std::uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    char message[1024] = "";
    TIFFRGBAImage reader;
    if (!PixelCountAllowed(width, height, maxPixels, error)) {
        TIFFClose(tiff);
        return false;
    }
    // TIFFRGBAImageBegin runs only if the first check passes. Its argument 1 asks libtiff to stop
    // at a read error rather than carry on, which is what lets a damaged strip or tile show up as
    // a failed band below.
    if (!TIFFRGBAImageOK(tiff, message) || !TIFFRGBAImageBegin(&reader, tiff, 1, message)) {
        TIFFClose(tiff);
        error = "The image file is of a kind that cannot be read.";
        return false;
    }
    // libtiff's default puts the bottom row first, which would turn each band upside down.
    reader.req_orientation = ORIENTATION_TOPLEFT;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.resize(static_cast<std::size_t>(width) * height * 3);
    std::vector<std::uint32_t> band(static_cast<std::size_t>(width) * kBandRows);
    bool ok = true;
    for (std::uint32_t row = 0; row < height && ok; row += kBandRows) {
        // The last band may be short: 90 rows are read as 64 and then 26. The buffer is sized for
        // a full band and reused.
        const std::uint32_t rows = std::min<std::uint32_t>(kBandRows, height - row);
        reader.row_offset = static_cast<int>(row);
        reader.col_offset = 0;
        ok = TIFFRGBAImageGet(&reader, band.data(), width, rows) != 0;
        std::uint8_t* out = image.pixels.data() + static_cast<std::size_t>(row) * width * 3;
        const std::size_t count = static_cast<std::size_t>(width) * rows;
        // Each word packs four channels, which the TIFFGet macros pick out; alpha is dropped.
        // After a failed read this still copies the band, but the whole image is thrown away
        // below.
        for (std::size_t i = 0; i < count; ++i) {
            out[i * 3] = static_cast<std::uint8_t>(TIFFGetR(band[i]));
            out[i * 3 + 1] = static_cast<std::uint8_t>(TIFFGetG(band[i]));
            out[i * 3 + 2] = static_cast<std::uint8_t>(TIFFGetB(band[i]));
        }
    }
    // The reader refers to the open TIFF, so it is ended before the file is closed.
    TIFFRGBAImageEnd(&reader);
    TIFFClose(tiff);
    if (!ok) {
        image = RgbImage();
        error = "The image file is damaged or incomplete.";
    }
    return ok;
}

bool SaveTiffFile(const std::string& path, const RgbImage& image, std::string& error)
{
    SilenceLibtiff();
    // The row loop below trusts this size: a shorter pixel vector would be read past its end.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 3) {
        error = "There is no image to save.";
        return false;
    }
    MemoryTiff memory;
    TIFF* tiff = TIFFClientOpen("memory", "w", &memory, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap,
                                MemUnmap);
    if (!tiff) {
        error = "The image could not be encoded.";
        return false;
    }
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(image.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(image.height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    // The default strip size is worked out from the length of a row, so the width, samples and
    // bits must already be set.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    const std::size_t stride = static_cast<std::size_t>(image.width) * 3;
    bool ok = true;
    for (int row = 0; row < image.height && ok; ++row)
        ok = TIFFWriteScanline(tiff, const_cast<std::uint8_t*>(image.pixels.data() + stride * row),
                               static_cast<std::uint32_t>(row), 0) == 1;
    // The data are not a complete TIFF until this call returns, so it must come before the write
    // below. It also runs after a failed row, to release the handle.
    TIFFClose(tiff);  // writes the directory
    if (!ok) {
        error = "The image could not be encoded.";
        return false;
    }
    if (!WriteFileAtomic(CString(path), memory.data)) {
        error = "Failed to write image file.";
        return false;
    }
    return true;
}

}  // namespace kwimage
