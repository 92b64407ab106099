/*
 * Turns colour text into red, green and blue floats. colorByName normalises the text, drops one
 * enclosing pair of parentheses and looks for an exact match in a fixed table; failing that, text
 * with an equals sign goes to componentsByValue. The caller's array is written on success alone.
 */
#include "platform/scene/SceneColors.h"

#include "platform/scene/SceneOptions.h"

#include <string>

namespace scene_detail {

namespace {

struct NamedColor {
    const char* name;
    float r, g, b;
};

const NamedColor kColors[] = {
    { "black", 0, 0, 0 },
    { "white", 1, 1, 1 },
    { "red", 1, 0, 0 },
    { "green", 0, 1, 0 },
    { "blue", 0, 0, 1 },
    { "yellow", 1, 1, 0 },
    { "cyan", 0, 1, 1 },
    { "magenta", 1, 0, 1 },
    { "grey", 0.5f, 0.5f, 0.5f },
    { "gray", 0.5f, 0.5f, 0.5f },
    { "light grey", 0.75f, 0.75f, 0.75f },
    { "light gray", 0.75f, 0.75f, 0.75f },
    { "dark grey", 0.25f, 0.25f, 0.25f },
    { "dark gray", 0.25f, 0.25f, 0.25f },
    { "orange", 1, 0.5f, 0 },
    { "brown", 0.6f, 0.3f, 0 },
    { "pink", 1, 0.75f, 0.8f },
    { "purple", 0.5f, 0, 0.5f },
    { "navy", 0, 0, 0.5f },
};

// Characters that are not a channel letter directly followed by '=' are skipped, and a repeated
// channel keeps its last value. "r=2 g=0.2 b=1" gives red 1 after clamping; "r=1 g=0" fails
// because blue was not seen.
bool componentsByValue(const std::string& text, float rgb[3])
{
    // "r=0.5 g=0.2 b=1" with blanks or commas between the parts.
    bool seen[3] = { false, false, false };
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        int channel = c == 'r' ? 0 : c == 'g' ? 1 : c == 'b' ? 2 : -1;
        size_t eq = text.find('=', i);
        if (channel < 0 || eq == std::string::npos || eq != i + 1) {
            ++i;
            continue;
        }
        double v = 0.0;
        std::string_view rest;
        if (!parseNumber(std::string_view(text).substr(eq + 1), v, &rest))
            return false;
        rgb[channel] = static_cast<float>(v < 0 ? 0 : v > 1 ? 1 : v);
        seen[channel] = true;
        // Goes on behind the number: in "r=0.5 g=1" the rest " g=1" has 4 of 9 characters, so i
        // becomes 5.
        i = text.size() - rest.size();
    }
    return seen[0] && seen[1] && seen[2];
}

} // namespace

bool colorByName(std::string_view nameView, float rgb[3])
{
    std::string name = normalizedName(nameView);
    if (!name.empty() && name.front() == '(' && name.back() == ')')
        name = trimmed(name.substr(1, name.size() - 2));
    for (const NamedColor& c : kColors) {
        if (name == c.name) {
            rgb[0] = c.r;
            rgb[1] = c.g;
            rgb[2] = c.b;
            return true;
        }
    }
    if (name.find('=') != std::string::npos) {
        // A local array, since parsing may fail after some channels have been stored.
        float value[3] = { 0, 0, 0 };
        if (componentsByValue(name, value)) {
            rgb[0] = value[0];
            rgb[1] = value[1];
            rgb[2] = value[2];
            return true;
        }
    }
    return false;
}

} // namespace scene_detail
