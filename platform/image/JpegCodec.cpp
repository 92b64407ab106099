// JPEG reading and writing over libjpeg-turbo. Pixels are decoded straight
// into the image's rows (RGB, or 32-bit words for a drawing surface), so a
// load needs no memory beyond the image itself. Library errors come back through a jump to the caller's frame; a
// file whose compressed data are damaged (cut, then an end marker; a frame
// header that promises more than the scans hold) is an error too: the
// library would otherwise finish the picture in grey and call it a warning.

#include "platform/image/RgbImage.h"
#include "platform/image/ImageFileSupport.h"

#include "platform/base/FileIo.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <jerror.h>

namespace kwimage {
namespace {

struct JpegErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void OnJpegError(j_common_ptr cinfo)
{
    auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    std::longjmp(manager->jump, 1);
}

// Warnings that mean the compressed data are not what the file's headers
// promise: the library goes on and fills what it could not decode with grey
// or garbage, which is not the picture in the file.
bool IsCorruptDataWarning(int code)
{
    switch (code) {
    case JWRN_JPEG_EOF:          // premature end of the file
    case JWRN_HIT_MARKER:        // scan data cut off by a marker
    case JWRN_EXTRANEOUS_DATA:   // bytes where a marker should be
    case JWRN_MUST_RESYNC:       // restart markers out of order
    case JWRN_NOT_SEQUENTIAL:    // a scan out of sequence
    case JWRN_TOO_MUCH_DATA:     // more data than the frame header allows
    case JWRN_HUFF_BAD_CODE:     // undecodable Huffman code
    case JWRN_BOGUS_PROGRESSION: // inconsistent progressive scans
#ifdef JWRN_ARITH_BAD_CODE
    case JWRN_ARITH_BAD_CODE:
#endif
        return true;
    default:
        return false;
    }
}

void OnJpegMessage(j_common_ptr cinfo, int level)
{
    if (level < 0 && IsCorruptDataWarning(cinfo->err->msg_code))
        OnJpegError(cinfo);
}

struct FileCloser {
    void operator()(std::FILE* file) const { if (file) std::fclose(file); }
};

}  // namespace

namespace {

// The decode both loads share: the file opened, its header read and its
// size checked, then every row decoded in `colorSpace` into the row that
// `rowAt(row)` gives once `start(width, height)` has made room. False with
// `error` set on any failure; `reset()` then empties the caller's image.
template <class Start, class RowAt, class Reset>
bool DecodeJpeg(const std::string& path, J_COLOR_SPACE colorSpace, std::string& error, std::uint64_t maxPixels,
                Start start, RowAt rowAt, Reset reset, ImageRowCallback onRow, void* context)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = "Failed to open image file.";
        return false;
    }
    jpeg_decompress_struct cinfo;
    JpegErrorManager errors;
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnJpegError;
    errors.base.emit_message = OnJpegMessage;
    jpeg_create_decompress(&cinfo);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        reset();
        error = "The image file is damaged or incomplete.";
        return false;
    }
    jpeg_stdio_src(&cinfo, file.get());
    jpeg_read_header(&cinfo, TRUE);
    if (!PixelCountAllowed(cinfo.image_width, cinfo.image_height, maxPixels, error)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    cinfo.out_color_space = colorSpace;
    jpeg_start_decompress(&cinfo);
    const int height = static_cast<int>(cinfo.output_height);
    start(static_cast<int>(cinfo.output_width), height);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int row = static_cast<int>(cinfo.output_scanline);
        JSAMPROW line = rowAt(row);
        jpeg_read_scanlines(&cinfo, &line, 1);
        if (onRow)
            onRow(row, height, context);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

bool LoadJpegFile(const std::string& path, RgbImage& image, std::string& error, std::uint64_t maxPixels)
{
    image = RgbImage();
    return DecodeJpeg(
        path, JCS_RGB, error, maxPixels,
        [&image](int width, int height) {
            image.width = width;
            image.height = height;
            image.pixels.resize(static_cast<std::size_t>(width) * height * 3);
        },
        [&image](int row) { return image.pixels.data() + static_cast<std::size_t>(image.width) * 3 * row; },
        [&image] { image = RgbImage(); }, nullptr, nullptr);
}

bool LoadJpegFileXrgb(const std::string& path, XrgbImage& image, std::string& error, ImageRowCallback onRow,
                      void* context, std::uint64_t maxPixels)
{
    image = XrgbImage();
    // 0xFFRRGGBB as a word is B, G, R, 0xFF in memory on a little-endian
    // machine; the library sets the alpha byte to 0xFF.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    const J_COLOR_SPACE space = JCS_EXT_ARGB;
#else
    const J_COLOR_SPACE space = JCS_EXT_BGRA;
#endif
    return DecodeJpeg(
        path, space, error, maxPixels,
        [&image](int width, int height) {
            image.width = width;
            image.height = height;
            image.pixels.resize(static_cast<std::size_t>(width) * height);
        },
        [&image](int row) {
            return reinterpret_cast<JSAMPROW>(image.pixels.data() + static_cast<std::size_t>(image.width) * row);
        },
        [&image] { image = XrgbImage(); }, onRow, context);
}

bool SaveJpegFile(const std::string& path, const RgbImage& image, int quality, const ExifFields* exif,
                  std::string& error)
{
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 3) {
        error = "There is no image to save.";
        return false;
    }
    std::string exifBlock;
    if (exif && !BuildExifBlock(*exif, exifBlock)) {
        error = "The Exif data could not be built.";
        return false;
    }
    jpeg_compress_struct cinfo;
    JpegErrorManager errors;
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnJpegError;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_create_compress(&cinfo);
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        error = "The image could not be encoded.";
        return false;
    }
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(image.width);
    cinfo.image_height = static_cast<JDIMENSION>(image.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
    if (!exifBlock.empty())
        cinfo.write_JFIF_header = FALSE;  // Exif's APP1 comes first in an Exif file
    jpeg_start_compress(&cinfo, TRUE);
    if (!exifBlock.empty())
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exifBlock.data()),
                          static_cast<unsigned int>(exifBlock.size()));
    const std::size_t stride = static_cast<std::size_t>(image.width) * 3;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.pixels.data() + stride * cinfo.next_scanline);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const bool written = WriteFileAtomic(CString(path), std::string_view(reinterpret_cast<char*>(buffer), size));
    std::free(buffer);
    if (!written)
        error = "Failed to write image file.";
    return written;
}

}  // namespace kwimage
