/*
 * Maps colour class numbers to colour numbers through a table in lf_state that is filled from a
 * text file. cls_load finds and reads the file, then hands its whole text to cls_parse, which
 * rewrites the table. cls_colour only looks entries up.
 */
#include "surfaces/engine/cls_colour.h"

#include "platform/base/FileIo.h"
#include "platform/base/PathUtil.h"
#include "surfaces/engine/cad_emulation.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"

#include <cstring>

namespace {

constexpr int kClsEntries = 255;
constexpr int kClsDigitsMost = 28;

bool cls_is_digit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

int cls_base_name(const char* path, std::string& out)
{
    if (path == nullptr || path[0] == '\0')
        return 1;
    const char* start = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '\\' || *p == '/' || *p == ':')
            start = p + 1;
    // Searched from the last separator on, so a dot in a folder name does not count: "a.b/list"
    // gives "list".
    const char* dot = std::strrchr(start, '.');
    const size_t length = dot != nullptr ? static_cast<size_t>(dot - start) : std::strlen(start);
    if (length == 0)
        return 1;
    out.assign(start, length);
    return 0;
}

void cls_parse(const char* text, size_t size)
{
    // Classes beyond the last number in the text keep their own number as colour.
    for (int i = 0; i < kClsEntries; ++i)
        lf_state.colour_table[i] = static_cast<unsigned char>(i + 1);
    int entry = 0;
    size_t pos = 0;
    while (pos < size && entry < kClsEntries) {
        if (!cls_is_digit(text[pos])) {
            ++pos;
            continue;
        }
        unsigned value = 0;
        int digits = 0;
        while (pos < size && cls_is_digit(text[pos]) && digits < kClsDigitsMost) {
            // The remainder taken at each digit prevents overflow and equals that of the whole
            // number: "300" goes 3, 30, 44.
            value = (value * 10 + static_cast<unsigned>(text[pos] - '0')) % 256;
            ++digits;
            ++pos;
        }
        // The character that ends a number goes with it.
        ++pos;
        // Both "0" and "256" reduce to 0 here and are stored as 250.
        lf_state.colour_table[entry++] = static_cast<unsigned char>(value == 0 ? 250 : value);
    }
}

void cls_load()
{
    const char* name = lf_opt.cmapfile;
    if (name[0] == '\0') {
        cad_printf(lf_msg(279));
        return;
    }
    std::string content;
    // The name is tried as a path first; if "maps/road.txt" cannot be read, "road.cls" is looked
    // up instead.
    if (!ReadWholeFile(MapWindowsPath(CString(name)), content)) {
        std::string base;
        if (cls_base_name(name, base) != 0)
            return;
        const std::string searched = base + ".cls";
        std::string path;
        if (cad_findfile(searched.c_str(), path) != RTNORM) {
            cad_printf(lf_msg(1305), searched.c_str());
            return;
        }
        if (!ReadWholeFile(CString(path.c_str()), content)) {
            cad_printf(lf_msg(281), searched.c_str());
            return;
        }
    }
    cad_printf(lf_msg(280), name);
    cls_parse(content.data(), content.size());
}

int cls_colour(int classIndex)
{
    if (classIndex < 1 || classIndex > kClsEntries)
        return 0;
    return lf_state.colour_table[classIndex - 1];
}
