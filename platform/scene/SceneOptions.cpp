/*
 * Cuts comma-separated option texts into name and value records and keeps them in a small ordered
 * list. parseOptions finds the pieces, then splits each one at its "=" and runs the name through
 * normalizedName. OptionSet stores the records, and its find and unset normalize the name they are
 * given, so lookups are plain string compares. A record handed straight to set must already carry
 * a normalized name.
 */
#include "platform/scene/SceneOptions.h"

#include <cctype>
#include <cstdlib>

namespace scene_detail {

std::string trimmed(std::string_view text)
{
    size_t b = 0, e = text.size();
    // The cast is needed because isspace is undefined for negative char values other than EOF.
    while (b < e && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    return std::string(text.substr(b, e - b));
}

std::string lowerCase(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string normalizedName(std::string_view text)
{
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            // A blank is only remembered here and written before the next visible character, so
            // leading and trailing blanks vanish: "  No  Edges " gives "no edges".
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool isOnValue(std::string_view value)
{
    std::string v = normalizedName(value);
    return !(v == "off" || v == "no" || v == "false" || v == "0");
}

bool parseNumber(std::string_view text, double& value, std::string_view* rest)
{
    // strtod needs a terminated string, which a string_view does not promise, hence the copy. On
    // failure value and rest stay untouched; on success rest points into the caller's text, not
    // the copy.
    std::string s(text);
    const char* begin = s.c_str();
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    char* end = nullptr;
    double v = std::strtod(begin, &end);
    if (end == begin)
        return false;
    value = v;
    if (rest)
        *rest = text.substr(static_cast<size_t>(end - s.c_str()));
    return true;
}

std::vector<Option> parseOptions(std::string_view text)
{
    std::vector<Option> out;
    std::vector<std::string_view> pieces;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        // The pass one beyond the end acts as a comma, so with balanced parentheses the last piece
        // is closed by the same branch.
        char c = i < text.size() ? text[i] : ',';
        if (c == '(')
            ++depth;
        else if (c == ')' && depth > 0)
            --depth;
        else if (c == ',' && depth == 0) {
            pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    for (std::string_view piece : pieces) {
        size_t eq = std::string_view::npos;
        int level = 0;
        // Only the first "=" outside parentheses splits: "a=b=c" gives name "a" and value "b=c".
        for (size_t i = 0; i < piece.size() && eq == std::string_view::npos; ++i) {
            if (piece[i] == '(')
                ++level;
            else if (piece[i] == ')' && level > 0)
                --level;
            else if (piece[i] == '=' && level == 0)
                eq = i;
        }
        Option option;
        std::string name = normalizedName(eq == std::string_view::npos ? piece : piece.substr(0, eq));
        // Pieces without a name, as between two commas, are dropped.
        if (name.empty())
            continue;
        if (name.size() > 3 && name.compare(0, 3, "no ") == 0) {
            option.negated = true;
            name.erase(0, 3);
        }
        option.name = name;
        if (eq != std::string_view::npos)
            option.value = trimmed(piece.substr(eq + 1));
        out.push_back(std::move(option));
    }
    return out;
}

void OptionSet::set(const Option& option)
{
    // A replaced option keeps its place in the list, which text() follows.
    for (Option& o : items_) {
        if (o.name == option.name) {
            o = option;
            return;
        }
    }
    items_.push_back(option);
}

void OptionSet::set(std::string_view text)
{
    // Options are applied in order, so "a=1,a=2" leaves a=2.
    for (const Option& o : parseOptions(text))
        set(o);
}

void OptionSet::unset(std::string_view name)
{
    std::string key = normalizedName(name);
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].name == key) {
            items_.erase(items_.begin() + static_cast<long>(i));
            return;
        }
    }
}

// The pointer refers into items_, so a later set, unset or clear can invalidate it.
const Option* OptionSet::find(std::string_view name) const
{
    std::string key = normalizedName(name);
    for (const Option& o : items_) {
        if (o.name == key)
            return &o;
    }
    return nullptr;
}

std::string OptionSet::text() const
{
    std::string out;
    for (const Option& o : items_) {
        if (!out.empty())
            out += ',';
        if (o.negated)
            out += "no ";
        out += o.name;
        if (!o.value.empty()) {
            out += '=';
            out += o.value;
        }
    }
    return out;
}

} // namespace scene_detail
