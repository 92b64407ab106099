#include "records/PointDescriptionField.h"

namespace {

constexpr char kSeparator = ':';
constexpr char kEscape = '\\';

// Without the escaped form, a code ending in '\' would join the ':' before
// its note to itself.
bool NeedsEscapedForm(std::string_view code, std::string_view note)
{
    return code.find(kSeparator) != std::string_view::npos || (!note.empty() && !code.empty() && code.back() == kEscape);
}

} // namespace

void AppendPointDescription(std::string& out, std::string_view code, std::string_view note)
{
    if (NeedsEscapedForm(code, note)) {
        for (char c : code) {
            if (c == kSeparator || c == kEscape)
                out.push_back(kEscape);
            out.push_back(c);
        }
    } else {
        out.append(code);
    }
    if (!note.empty()) {
        out.push_back(kSeparator);
        out.append(note);
    }
}

PointDescription ReadPointDescription(std::string_view field)
{
    PointDescription read;
    const size_t first = field.find(kSeparator);
    if (first == std::string_view::npos) {
        read.code = field;
        return read;
    }
    if (first == 0 || field[first - 1] != kEscape) {
        read.code = field.substr(0, first);
        read.note = field.substr(first + 1);
        return read;
    }
    size_t i = 0;
    for (; i < field.size() && field[i] != kSeparator; ++i) {
        if (field[i] == kEscape && i + 1 < field.size())
            ++i;
        read.code.push_back(field[i]);
    }
    if (i < field.size())
        read.note = field.substr(i + 1);
    return read;
}
