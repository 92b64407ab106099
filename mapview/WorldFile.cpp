/*
 * Reads a world file into six coefficients and places an image's corners with them. The path is
 * derived from the image's, the text is parsed and checked, and ImageCorners applies the result;
 * failures come back as false with a message.
 */
#include "mapview/WorldFile.h"

#include "platform/base/FileIo.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kInvalidWorldFile = "Invalid world file.";

bool IsBlank(char ch)
{
    return std::isspace(static_cast<unsigned char>(ch)) != 0;
}

}  // namespace

bool ParseWorldFile(std::string_view text, WorldFile& world, std::string& error)
{
    double values[6];
    std::size_t at = 0;
    for (double& value : values) {
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        std::size_t end = at;
        while (end < text.size() && !IsBlank(text[end]))
            ++end;
        // An empty word means the text ended before the sixth number.
        if (end == at) {
            error = kInvalidWorldFile;
            return false;
        }
        const std::string word(text.substr(at, end - at));
        char* stop = nullptr;
        value = std::strtod(word.c_str(), &stop);
        // "12abc" stops strtod early and fails; "inf", "nan" and overflowing numbers are read
        // whole but are not finite.
        if (stop != word.c_str() + word.size() || !std::isfinite(value)) {
            error = kInvalidWorldFile;
            return false;
        }
        at = end;
    }
    // Relies on the members being declared in file order: a, d, b, e, c, f.
    const WorldFile parsed{values[0], values[1], values[2], values[3], values[4], values[5]};
    // Pixels with no area would put the whole image on a line.
    const double area = parsed.a * parsed.e - parsed.b * parsed.d;
    // Written as a negation so that NaN fails too. Half-unit pixels, a = 0.5 and e = -0.5, give
    // -0.25 and pass.
    if (!(std::fabs(area) > 0.0) || !std::isfinite(area)) {
        error = kInvalidWorldFile;
        return false;
    }
    // Assigned only after every check, so a failed parse leaves the caller's value alone.
    world = parsed;
    return true;
}

std::string WorldFilePathFor(const std::string& imagePath, const std::string& extension)
{
    std::string lower;
    for (char ch : extension)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const char* suffix = lower == "jpg" ? "jgw" : lower == "tif" ? "tfw" : nullptr;
    if (!suffix || imagePath.size() < 3)
        return {};
    // The dot stays: "site.jpg" becomes "site.jgw".
    return imagePath.substr(0, imagePath.size() - 3) + suffix;
}

bool ReadWorldFile(const std::string& path, WorldFile& world, std::string& error)
{
    std::string text;
    if (path.empty() || !ReadWholeFile(CString(path), text)) {
        error = "Failed to locate world file.";
        return false;
    }
    return ParseWorldFile(text, world, error);
}

bool ImageCorners(const WorldFile& world, int width, int height, WorldCorners& corners, std::string& error)
{
    // The world file names the centre of the upper-left pixel; the image's
    // corners are the outer edges of its corner pixels, half a pixel out.
    const double columns[4] = {-0.5, width - 0.5, width - 0.5, -0.5};
    // For 100 x 50 pixels the lower-left corner is column -0.5, row 49.5.
    const double rows[4] = {height - 0.5, height - 0.5, -0.5, -0.5};
    for (int i = 0; i < 4; ++i) {
        corners.x[i] = world.X(columns[i], rows[i]);
        corners.y[i] = world.Y(columns[i], rows[i]);
        if (!std::isfinite(corners.x[i]) || !std::isfinite(corners.y[i])) {
            error = kInvalidWorldFile;
            return false;
        }
    }
    return true;
}
