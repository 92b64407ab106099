// The feature code file: loaded into the list, every code looked up by name,
// then saved and loaded again. What a save writes must load back to the same
// list (floats as the one decimal the format keeps, an empty word as the "0"
// the writer puts in its place).
// fuzz-options: -max_len=4096
#include "FuzzSupport.h"

#include "foundation/cogo_fcf.h"

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Decimal(float value)
{
    char buffer[64];
    auto [end, ec] = std::to_chars(
        buffer, buffer + sizeof buffer, static_cast<double>(value), std::chars_format::fixed, 1);
    return std::string(buffer, ec == std::errc {} ? end : buffer);
}

template <size_t N> std::string Text(const char (&field)[N])
{
    return std::string(field, ::strnlen(field, N));
}

// A word the writer may not leave empty.
template <size_t N> std::string Word(const char (&field)[N])
{
    std::string text = Text(field);
    return text.empty() ? std::string("0") : text;
}

// One entry as the file keeps it.
std::string Saved(const fcf_feature_rec& e)
{
    char status = (e.line_status == '\0' || std::strchr(" \t\n\v\f\r", e.line_status) != nullptr)
        ? 'n'
        : e.line_status;
    std::string s;
    for (const std::string& part : { Word(e.num), Text(e.name), Text(e.summary), Word(e.point_level),
             Decimal(e.point_size), std::to_string(e.point_color), std::to_string(e.point_weight),
             Decimal(e.point_dx), Decimal(e.point_dy), Word(e.symbol_level), Decimal(e.symbol_size),
             std::to_string(e.symbol_color), std::to_string(e.symbol_weight), Word(e.symbol_font),
             Text(e.symbol_marker), std::string(1, status), Word(e.line_level), std::to_string(e.line_color),
             std::to_string(e.line_weight), Text(e.line_style), Word(e.desc_level), Decimal(e.desc_size),
             std::to_string(e.desc_color), std::to_string(e.desc_weight), Word(e.desc_font),
             Word(e.desc_justification), Decimal(e.desc_dx), Decimal(e.desc_dy), Decimal(e.desc_angle),
             Text(e.elev_level) }) {
        s += part;
        s += '|';
    }
    return s;
}

std::vector<std::string> List()
{
    std::vector<std::string> list;
    int walked = 0;
    for (const fcf_feature_rec* e = cogo_fcf_first(); e != nullptr; e = e->next, ++walked) {
        list.push_back(Saved(*e));
        // Every code is found again by its name.
        if (e->name[0] != '\0' && cogo_fcf_find(e->name) == nullptr)
            kwfuzz::Fail("a loaded feature code is not found by its name");
    }
    if (walked != cogo_fcf_count())
        kwfuzz::Fail("the feature code count differs from the list");
    return list;
}

} // namespace

extern "C" int KW_FUZZ_INITIALIZE(fcf_fuzz)(int*, char***)
{
    kwfuzz::QuietMessageBoxes();
    return 0;
}

extern "C" int KW_FUZZ_TEST_ONE_INPUT(fcf_fuzz)(const uint8_t* data, size_t size)
{
    const std::string path = kwfuzz::WriteInput("input.fcf", data, size);
    cogo_fcf_load(path.c_str());
    kwfuzz::ExpectFileUnchanged(path, data, size);

    const std::vector<std::string> first = List();
    if (!first.empty()) {
        const std::string copy = kwfuzz::TempPath("saved.fcf");
        if (cogo_fcf_save(copy.c_str()) != 1)
            kwfuzz::Fail("a loaded feature code list could not be saved");
        int read = cogo_fcf_load(copy.c_str());
        if (read != static_cast<int>(first.size()) || List() != first)
            kwfuzz::Fail("a saved feature code list does not load back the same");
        kwfuzz::RemoveTemp("saved.fcf");
    }
    cogo_fcf_free();
    return 0;
}
