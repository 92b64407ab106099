// Reading, appending and converting the legacy figure file. Records are
// encoded and decoded byte by byte (little-endian), never by copying
// structures, so the layout does not depend on the compiler's packing.
#include "foundation/LegacyFigureFile.h"

#include "foundation/cogo_files.h"
#include "foundation/cogo_messages.h"
#include "platform/base/FileIo.h"
#include "platform/base/PathUtil.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kLongestPath = 259;

struct FigureFile {
    char path[kLongestPath + 1] = "";
    bool keepOpen = false;
    std::FILE* handle = nullptr;
    int elementSize = cogo_figfile_element_size;
    // The records fit neither element size: nothing is read or written.
    bool corrupt = false;
};

FigureFile g_file;

enum FigureFileError { kFileError = 1, kCannotOpen = 2, kCorrupt = 3 };

void Report(int code)
{
    static const char* const messages[]
        = { "", "File Error", "UNABLE TO OPEN Figure File", "Figure File CORRUPT" };
    static const char* const hints[]
        = { "", "Check Disk Space", "Check Disk Space or File Name", "Replace File or Use Different File" };
    cogo_error(messages[code], g_file.path, hints[code]);
}

void Close()
{
    if (g_file.handle != nullptr)
        std::fclose(g_file.handle);
    g_file.handle = nullptr;
}

void CloseUnlessKept()
{
    if (!g_file.keepOpen)
        Close();
}

// Little-endian fields.
uint32_t GetU32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8)
        | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
int16_t GetI16(const unsigned char* p)
{
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}
int32_t GetI32(const unsigned char* p)
{
    return static_cast<int32_t>(GetU32(p));
}
double GetDouble(const unsigned char* p)
{
    uint64_t bits = static_cast<uint64_t>(GetU32(p)) | (static_cast<uint64_t>(GetU32(p + 4)) << 32);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutI16(std::string& out, int16_t v)
{
    auto u = static_cast<uint16_t>(v);
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
}
void PutDouble(std::string& out, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutU32(out, static_cast<uint32_t>(bits));
    PutU32(out, static_cast<uint32_t>(bits >> 32));
}
// A NUL-terminated text in a field of `width` bytes, zero-padded (at most
// width - 1 characters).
void PutText(std::string& out, const char* text, size_t capacity, size_t width)
{
    size_t n = strnlen(text, capacity);
    if (n > width - 1)
        n = width - 1;
    out.append(text, n);
    out.append(width - n, '\0');
}
// A text field read from the file, cut to its terminator wherever the file
// left it out.
void GetText(char* field, size_t capacity, const unsigned char* p, size_t width)
{
    std::memset(field, 0, capacity);
    std::memcpy(field, p, width < capacity ? width : capacity);
    field[(width < capacity ? width : capacity) - 1] = '\0';
}

void DecodeHeader(const unsigned char* h, cogo_figure_rec* figure)
{
    figure->number = GetI16(h);
    figure->second_value = GetI16(h + 2);
    GetText(figure->name, sizeof figure->name, h + 4, 36);
    figure->start_station = GetDouble(h + 40);
    GetText(figure->feature_code, sizeof figure->feature_code, h + 48, 33);
    figure->flags = GetU32(h + 81);
    figure->elements = nullptr;
}

void DecodeElement(const unsigned char* e, cogo_figure_element_rec* element)
{
    std::memset(element, 0, sizeof *element);
    element->type = GetI16(e);
    element->flags = GetU32(e + 2);
    element->start_station = GetDouble(e + 8);
    for (int k = 0; k < 5; ++k) {
        GetText(element->point_id[k], sizeof element->point_id[k], e + 16 + 33 * k, 33);
        element->point_link[k] = GetI32(e + 184 + 4 * k);
    }
}

std::string Encode(const cogo_figure_rec& figure, int elementSize)
{
    std::string out;
    const int count = cogo_figure_element_count(&figure);
    out.reserve(cogo_figfile_header_size + static_cast<size_t>(count) * static_cast<size_t>(elementSize));
    PutI16(out, figure.number);
    PutI16(out, figure.second_value);
    PutText(out, figure.name, sizeof figure.name, 36);
    PutDouble(out, figure.start_station);
    PutText(out, figure.feature_code, sizeof figure.feature_code, 33);
    PutU32(out, figure.flags & ~0xFC00u);
    for (int i = 0; i < count; ++i) {
        const cogo_figure_element_rec& e = figure.elements[i];
        PutI16(out, e.type);
        PutU32(out, e.flags);
        out.append(2, '\0');
        PutDouble(out, e.start_station);
        for (int k = 0; k < 5; ++k)
            PutText(out, e.point_id[k], sizeof e.point_id[k], 33);
        out.append(3, '\0');
        for (int k = 0; k < 5; ++k)
            PutU32(out, static_cast<uint32_t>(e.point_link[k]));
        out.append(static_cast<size_t>(elementSize - cogo_figfile_element_size), '\0');
    }
    return out;
}

// Walks the records: a header, then its count of elements; the file fits
// when the walk ends exactly at its end. The walk always moves forward, so
// it ends within the file's length.
bool Fits(const std::string& bytes, int elementSize)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t length = bytes.size();
    size_t pos = 0;
    while (length - pos >= static_cast<size_t>(cogo_figfile_header_size)) {
        const size_t count = GetU32(data + pos + 81) >> 16;
        pos += cogo_figfile_header_size + count * static_cast<size_t>(elementSize);
        if (pos > length)
            return false;
    }
    return pos == length;
}

// The figures of a file that fits 208-byte elements, without the deleted
// ones, encoded with 204-byte elements.
std::string Convert(const std::string& bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::string out;
    size_t pos = 0;
    while (pos < bytes.size()) {
        cogo_figure_rec figure {};
        DecodeHeader(data + pos, &figure);
        pos += cogo_figfile_header_size;
        const int count = cogo_figure_element_count(&figure);
        std::string encoded;
        if ((figure.flags & cogo_figure_flag_deleted) == 0) {
            // Copy the header and each element's first 204 bytes through the
            // record, as reading and appending would.
            std::vector<cogo_figure_element_rec> elements(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i)
                DecodeElement(
                    data + pos + static_cast<size_t>(i) * cogo_figfile_old_element_size, &elements[i]);
            figure.elements = elements.data();
            out += Encode(figure, cogo_figfile_element_size);
        }
        pos += static_cast<size_t>(count) * cogo_figfile_old_element_size;
    }
    return out;
}

bool OpenHandle()
{
    if (g_file.handle != nullptr)
        return true;
    std::FILE* handle = nullptr;
    if (cogo_open_file(g_file.path, cogo_file_binary, &handle) != 1 || handle == nullptr
        || std::ferror(handle)) {
        if (handle != nullptr)
            std::fclose(handle);
        Report(kFileError);
        return false;
    }
    g_file.handle = handle;
    return true;
}

} // namespace

int cogo_figfile_open(const char* path, int keep_open)
{
    Close();
    g_file = FigureFile {};
    g_file.keepOpen = keep_open != 0;
    if (path == nullptr || *path == '\0' || std::strlen(path) > kLongestPath) {
        Report(kCannotOpen);
        return 0;
    }
    std::strcpy(g_file.path, path);

    // A missing file is made empty, as opening it for update would.
    std::string bytes;
    if (cogo_open_file(g_file.path, cogo_file_binary, nullptr) != 1
        || !ReadWholeFile(CString(g_file.path), bytes)) {
        Report(kFileError);
        return 0;
    }
    if (Fits(bytes, cogo_figfile_element_size))
        return 1;
    if (!Fits(bytes, cogo_figfile_old_element_size)) {
        g_file.corrupt = true;
        Report(kCorrupt);
        return 0;
    }
    // The older variant: rewritten with 204-byte elements. The new content
    // replaces the file only once it is complete on the disk; until then
    // (and if that fails) the file is read as it stands.
    g_file.elementSize = cogo_figfile_old_element_size;
    if (WriteFileAtomic(CString(g_file.path), Convert(bytes)))
        g_file.elementSize = cogo_figfile_element_size;
    else
        Report(kFileError);
    return 1;
}

int cogo_figfile_begin_read()
{
    if (g_file.path[0] == '\0') {
        Report(kCannotOpen);
        return 0;
    }
    if (g_file.corrupt)
        return 0;
    if (!OpenHandle())
        return 0;
    std::rewind(g_file.handle);
    if (std::ferror(g_file.handle)) {
        Report(kFileError);
        CloseUnlessKept();
        return 0;
    }
    return 1;
}

int cogo_figfile_read_next(cogo_figure_rec* figure)
{
    std::FILE* handle = g_file.handle;
    if (figure == nullptr || handle == nullptr || g_file.corrupt)
        return 0;
    const size_t elementSize = static_cast<size_t>(g_file.elementSize);
    for (;;) {
        unsigned char header[cogo_figfile_header_size];
        if (std::fread(header, 1, sizeof header, handle) != sizeof header) {
            // The end of the file ends reading quietly.
            if (std::ferror(handle)) {
                Report(kFileError);
                CloseUnlessKept();
            }
            return 0;
        }
        const uint32_t flags = GetU32(header + 81);
        const size_t count = flags >> 16;
        if ((flags & cogo_figure_flag_deleted) != 0) {
            if (std::fseek(handle, static_cast<long>(count * elementSize), SEEK_CUR) != 0) {
                Report(kFileError);
                CloseUnlessKept();
                return 0;
            }
            continue;
        }
        DecodeHeader(header, figure);
        if (count == 0)
            return 1;
        auto* elements
            = static_cast<cogo_figure_element_rec*>(std::calloc(count, sizeof(cogo_figure_element_rec)));
        if (elements == nullptr) {
            figure->flags &= 0xFFFFu;
            return 0;
        }
        unsigned char buffer[cogo_figfile_old_element_size];
        for (size_t i = 0; i < count; ++i) {
            if (std::fread(buffer, 1, elementSize, handle) != elementSize) {
                std::free(elements);
                figure->flags &= 0xFFFFu;
                Report(kFileError);
                CloseUnlessKept();
                return 0;
            }
            DecodeElement(buffer, &elements[i]);
        }
        figure->elements = elements;
        return 1;
    }
}

void cogo_figfile_end_read()
{
    CloseUnlessKept();
}

int cogo_figfile_append(const cogo_figure_rec* figure)
{
    if (figure == nullptr || figure->number < 1)
        return 0;
    if (g_file.path[0] == '\0') {
        Report(kCannotOpen);
        return 0;
    }
    if (g_file.corrupt)
        return 0;
    if (cogo_figure_element_count(figure) > 0 && figure->elements == nullptr)
        return 0;

    const CString path(g_file.path);
    std::string content;
    if (FileExists(path) && !ReadWholeFile(path, content)) {
        Report(kFileError);
        CloseUnlessKept();
        return 0;
    }
    content += Encode(*figure, g_file.elementSize);
    // The file is replaced whole: a stream kept open would still see the old
    // one, so it is opened again afterwards.
    const bool reopen = g_file.handle != nullptr;
    Close();
    const bool written = WriteFileAtomic(path, content);
    if (!written)
        Report(kFileError);
    if (reopen && g_file.keepOpen && OpenHandle())
        std::fseek(g_file.handle, 0, SEEK_END);
    return written ? 1 : 0;
}

void cogo_figfile_reset_state()
{
    Close();
    g_file = FigureFile {};
}
