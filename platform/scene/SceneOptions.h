// Parsing of the kit's option texts (internal): "faces=on, edges = off",
// "no hidden surfaces", "value scale=(0.0, 1.0)", "draw dc marker = name".
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace scene_detail {

struct Option {
    std::string name; // lower case, single blanks, trimmed
    std::string value; // trimmed, case kept; empty when the option has none
    bool negated = false; // written as "no <name>"
};

// Splits an option text at the commas outside parentheses. A name written
// with "no " in front comes back with negated set and the "no " removed.
std::vector<Option> parseOptions(std::string_view text);

std::string trimmed(std::string_view text);
std::string lowerCase(std::string_view text);
// Lower case with runs of blanks collapsed to one and the ends trimmed.
std::string normalizedName(std::string_view text);
bool equalsNoCase(std::string_view a, std::string_view b);

// "on", "yes", "true" (and anything but "off", "no", "false", "0") count as on;
// an empty value counts as on.
bool isOnValue(std::string_view value);

// Parses a leading decimal number; false when the text does not start with one.
bool parseNumber(std::string_view text, double& value, std::string_view* rest = nullptr);

// Options kept as written, the later setting of a name replacing the earlier.
class OptionSet {
public:
    void set(const Option& option);
    void set(std::string_view text);
    void unset(std::string_view name);
    void clear() { items_.clear(); }
    bool empty() const { return items_.empty(); }
    const Option* find(std::string_view name) const;
    // The options written back as one text, "name=value" joined with ",".
    std::string text() const;
    const std::vector<Option>& items() const { return items_; }

private:
    std::vector<Option> items_;
};

} // namespace scene_detail
