// Exif tags written into and read from JPEG files over libexif: the camera
// texts and date in IFD0 and the Exif IFD, the position in the GPS IFD.

#include "platform/image/ImageFileSupport.h"
#include "platform/image/RgbImage.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <libexif/exif-data.h>
#include <libexif/exif-utils.h>

namespace kwimage {
namespace {

// Returns a borrowed pointer: the IFD content owns the entry, which lives as long as data holds
// it. If the allocation fails, the entry is still added, but with null data and zero size and
// components, so callers must check data before writing to it.
ExifEntry* AddEntry(ExifData* data, ExifIfd ifd, ExifTag tag, ExifFormat format, unsigned long components)
{
    ExifMem* mem = exif_mem_new_default();
    ExifEntry* entry = exif_entry_new_mem(mem);
    // For example, three rationals of 8 bytes each take 24 bytes.
    const unsigned int size = exif_format_get_size(format) * components;
    entry->data = static_cast<unsigned char*>(exif_mem_alloc(mem, size));
    entry->size = entry->data ? size : 0;
    entry->tag = tag;
    entry->components = entry->data ? components : 0;
    entry->format = format;
    exif_content_add_entry(data->ifd[ifd], entry);
    // The entry keeps its own reference to the allocator, so this drops only the local one.
    exif_mem_unref(mem);
    exif_entry_unref(entry);  // the content holds it now
    return entry;
}

// An empty text writes no tag at all. The component count includes the terminating NUL, so "N" is
// stored as 2 components.
void AddText(ExifData* data, ExifIfd ifd, ExifTag tag, const std::string& text)
{
    if (text.empty())
        return;
    ExifEntry* entry = AddEntry(data, ifd, tag, EXIF_FORMAT_ASCII, text.size() + 1);
    if (entry->data)
        std::memcpy(entry->data, text.c_str(), text.size() + 1);
}

// Degrees as degrees, minutes and seconds (seconds to 1/10000).
void AddDegrees(ExifData* data, ExifTag tag, double degrees)
{
    ExifEntry* entry = AddEntry(data, EXIF_IFD_GPS, tag, EXIF_FORMAT_RATIONAL, 3);
    if (!entry->data)
        return;
    const ExifByteOrder order = exif_data_get_byte_order(data);
    // The rationals are unsigned, so the sign is dropped here and the caller stores it in the
    // matching reference tag.
    double value = std::fabs(degrees);
    const auto whole = static_cast<ExifLong>(value);
    value = (value - whole) * 60.0;
    const auto minutes = static_cast<ExifLong>(value);
    // For 52.5125, whole is 52, the remainder gives 30.75 minutes, and the last 0.75 becomes 45
    // seconds, stored as 450000/10000.
    const auto seconds = static_cast<ExifLong>(std::llround((value - minutes) * 60.0 * 10000.0));
    exif_set_rational(entry->data, order, ExifRational{whole, 1});
    // Each rational takes 8 bytes, a 4-byte numerator and a 4-byte denominator, hence the offsets
    // 8 and 16.
    exif_set_rational(entry->data + 8, order, ExifRational{minutes, 1});
    exif_set_rational(entry->data + 16, order, ExifRational{seconds, 10000});
}

// A missing tag, another format or an entry without data all read as an empty string. The length
// is bounded by the entry's size because a file need not end its text with a NUL.
std::string ReadText(ExifData* data, ExifIfd ifd, ExifTag tag)
{
    ExifEntry* entry = exif_content_get_entry(data->ifd[ifd], tag);
    if (!entry || entry->format != EXIF_FORMAT_ASCII || !entry->data)
        return {};
    return std::string(reinterpret_cast<const char*>(entry->data), strnlen(reinterpret_cast<const char*>(entry->data), entry->size));
}

// Reverses AddDegrees and applies the sign from the reference tag. On failure degrees keeps the
// value it had.
bool ReadDegrees(ExifData* data, ExifTag tag, ExifTag refTag, char negative, double& degrees)
{
    ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_GPS], tag);
    // The loop below reads 24 bytes, so the size is checked as well as the component count the
    // file claims.
    if (!entry || entry->format != EXIF_FORMAT_RATIONAL || entry->components < 3 || entry->size < 24)
        return false;
    const ExifByteOrder order = exif_data_get_byte_order(data);
    double value = 0.0, scale = 1.0;
    for (int i = 0; i < 3; ++i, scale *= 60.0) {
        const ExifRational r = exif_get_rational(entry->data + 8 * i, order);
        if (r.denominator == 0)
            return false;
        // The scale runs 1, 60, 3600: 52/1, 30/1 and 450000/10000 add up as 52 + 0.5 + 0.0125 =
        // 52.5125.
        value += static_cast<double>(r.numerator) / r.denominator / scale;
    }
    const std::string ref = ReadText(data, EXIF_IFD_GPS, refTag);
    // Without a reference text the value stays positive.
    degrees = (!ref.empty() && ref[0] == negative) ? -value : value;
    return true;
}

}  // namespace

// Returns false and leaves block untouched when there is no data object or the saved bytes are
// missing or too long.
bool BuildExifBlock(const ExifFields& fields, std::string& block)
{
    ExifData* data = exif_data_new();
    if (!data)
        return false;
    // Set before any entry is added, because the rationals below are encoded in the order read
    // back from data.
    exif_data_set_byte_order(data, EXIF_BYTE_ORDER_INTEL);
    exif_data_set_data_type(data, EXIF_DATA_TYPE_COMPRESSED);
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    AddText(data, EXIF_IFD_0, EXIF_TAG_MAKE, fields.make);
    AddText(data, EXIF_IFD_0, EXIF_TAG_MODEL, fields.model);
    AddText(data, EXIF_IFD_0, EXIF_TAG_IMAGE_DESCRIPTION, fields.description);
    AddText(data, EXIF_IFD_0, EXIF_TAG_DATE_TIME, fields.dateTime);
    // The same date goes into both IFDs; ReadExifFields looks at this one first.
    AddText(data, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, fields.dateTime);
    if (fields.hasPosition) {
        // libexif defines the GPS tags as plain numbers rather than ExifTag enumerators, hence the
        // casts.
        ExifEntry* version = AddEntry(data, EXIF_IFD_GPS, static_cast<ExifTag>(EXIF_TAG_GPS_VERSION_ID), EXIF_FORMAT_BYTE, 4);
        if (version->data) {
            const unsigned char v[4] = {2, 2, 0, 0};
            std::memcpy(version->data, v, 4);
        }
        AddText(data, EXIF_IFD_GPS, static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE_REF), fields.latitude < 0 ? "S" : "N");
        AddDegrees(data, static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE), fields.latitude);
        AddText(data, EXIF_IFD_GPS, static_cast<ExifTag>(EXIF_TAG_GPS_LONGITUDE_REF), fields.longitude < 0 ? "W" : "E");
        AddDegrees(data, static_cast<ExifTag>(EXIF_TAG_GPS_LONGITUDE), fields.longitude);
        ExifEntry* altRef = AddEntry(data, EXIF_IFD_GPS, static_cast<ExifTag>(EXIF_TAG_GPS_ALTITUDE_REF), EXIF_FORMAT_BYTE, 1);
        if (altRef->data)
            altRef->data[0] = fields.altitude < 0 ? 1 : 0;
        ExifEntry* alt = AddEntry(data, EXIF_IFD_GPS, static_cast<ExifTag>(EXIF_TAG_GPS_ALTITUDE), EXIF_FORMAT_RATIONAL, 1);
        // Stored in thousandths without a sign: -12.5 becomes 12500/1000 with the reference byte
        // 1.
        if (alt->data)
            exif_set_rational(alt->data, exif_data_get_byte_order(data),
                              ExifRational{static_cast<ExifLong>(std::llround(std::fabs(fields.altitude) * 1000.0)), 1000});
    }
    unsigned char* bytes = nullptr;
    unsigned int size = 0;
    exif_data_save_data(data, &bytes, &size);
    exif_data_unref(data);
    // A JPEG segment has a 16-bit length that counts its own two bytes, which leaves 65535 - 2 =
    // 65533 for the content.
    if (!bytes || size == 0 || size > 65533) {
        std::free(bytes);
        return false;
    }
    block.assign(reinterpret_cast<char*>(bytes), size);
    // The caller owns the buffer that libexif saved into; block has its own copy by now.
    std::free(bytes);
    return true;
}

// Resets fields first, so a tag that is absent leaves its default. True means only that the data
// object was obtained, not that any tag was found.
bool ReadExifFields(const std::string& path, ExifFields& fields)
{
    fields = ExifFields();
    ExifData* data = exif_data_new_from_file(path.c_str());
    if (!data)
        return false;
    fields.make = ReadText(data, EXIF_IFD_0, EXIF_TAG_MAKE);
    fields.model = ReadText(data, EXIF_IFD_0, EXIF_TAG_MODEL);
    fields.description = ReadText(data, EXIF_IFD_0, EXIF_TAG_IMAGE_DESCRIPTION);
    fields.dateTime = ReadText(data, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL);
    if (fields.dateTime.empty())
        fields.dateTime = ReadText(data, EXIF_IFD_0, EXIF_TAG_DATE_TIME);
    // Longitude is read only if latitude succeeded. If longitude then fails, latitude keeps the
    // value read, so callers must check hasPosition before using either.
    fields.hasPosition =
        ReadDegrees(data, static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE), static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE_REF), 'S', fields.latitude) &&
        ReadDegrees(data, static_cast<ExifTag>(EXIF_TAG_GPS_LONGITUDE), static_cast<ExifTag>(EXIF_TAG_GPS_LONGITUDE_REF), 'W', fields.longitude);
    // Altitude is read independently of hasPosition, so it can be set in a file without a usable
    // latitude or longitude.
    if (ExifEntry* alt = exif_content_get_entry(data->ifd[EXIF_IFD_GPS], static_cast<ExifTag>(EXIF_TAG_GPS_ALTITUDE));
        alt && alt->format == EXIF_FORMAT_RATIONAL && alt->size >= 8) {
        const ExifRational r = exif_get_rational(alt->data, exif_data_get_byte_order(data));
        // A zero denominator leaves the default altitude in place.
        if (r.denominator)
            fields.altitude = static_cast<double>(r.numerator) / r.denominator;
        ExifEntry* ref = exif_content_get_entry(data->ifd[EXIF_IFD_GPS], static_cast<ExifTag>(EXIF_TAG_GPS_ALTITUDE_REF));
        // Only a reference byte of 1 makes the altitude negative: 12500/1000 with 1 reads back as
        // -12.5. A missing reference leaves it as read.
        if (ref && ref->data && ref->size >= 1 && ref->data[0] == 1)
            fields.altitude = -fields.altitude;
    }
    // Frees the entries too, so it must follow the last read; the texts in fields are copies.
    exif_data_unref(data);
    return true;
}

}  // namespace kwimage
