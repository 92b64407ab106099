/*
 * Joins a code and its note into one field and takes them apart again. The writer escapes only
 * where the plain form would be misread, and the reader knows the escaped form just by the
 * character before the first ':', so the two tests at the top must change together. A note is
 * never escaped, as everything after the separator belongs to it.
 */
#include "records/PointDescriptionField.h"

namespace {

constexpr char kSeparator = ':';
constexpr char kEscape = '\\';

// Without the escaped form, a code ending in '\' would join the ':' before
// its note to itself.
bool NeedsEscapedForm(std::string_view code, std::string_view note)
{
    return code.find(kSeparator) != std::string_view::npos
        || (!note.empty() && !code.empty() && code.back() == kEscape);
}

bool IsEscapedForm(std::string_view field, size_t firstSeparator)
{
    return firstSeparator != std::string_view::npos && firstSeparator > 0
        && field[firstSeparator - 1] == kEscape;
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
    if (!IsEscapedForm(field, first)) {
        read.code = field.substr(0, first);
        read.note = field.substr(first + 1);
        return read;
    }
    size_t i = 0;
    // The field A\:B:n gives code A:B and note n: the first ':' is taken as text, the second ends
    // the code. A lone '\' at the field's end stands for itself.
    for (; i < field.size() && field[i] != kSeparator; ++i) {
        if (field[i] == kEscape && i + 1 < field.size())
            ++i;
        read.code.push_back(field[i]);
    }
    if (i < field.size())
        read.note = field.substr(i + 1);
    return read;
}

std::string PointDescriptionText(std::string_view field)
{
    const size_t first = field.find(kSeparator);
    if (!IsEscapedForm(field, first))
        return std::string(field);
    const PointDescription read = ReadPointDescription(field);
    // Joined without escapes, so A\:B:n becomes A:B:n, which would read back as code A and note
    // B:n.
    std::string text = read.code;
    if (!read.note.empty()) {
        text.push_back(kSeparator);
        text.append(read.note);
    }
    return text;
}
