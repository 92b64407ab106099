// Angle arithmetic and angle text of the COGO library: azimuth reversal and
// normalisation, signed differences, and the packed DDD.MMSS and separated
// degrees-minutes-seconds forms that total stations report and users type.
// All angles are decimal degrees.
#include "foundation/cogo_point.h"

#include "foundation/cogo_values.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// More second decimals than a double holds for an angle below 360 degrees
// would only print noise, and would outgrow every caller's buffer.
constexpr int kMaxSecondDecimals = 9;
// Distance text: beyond this a double has no digits left to show.
constexpr int kMaxDistancePrecision = 12;

double ReadNumber(const std::string& text)
{
    return std::atof(text.c_str());
}

// Two digits of a packed DMS field; a single remaining digit counts as tens.
double TwoDigitField(const std::string& digits, size_t start)
{
    if (start >= digits.size())
        return 0.0;
    std::string field = digits.substr(start, 2);
    if (field.size() == 1)
        field += '0';
    return ReadNumber(field);
}

} // namespace

double cogo_reverse_azimuth(double angle)
{
    if (!cogo_is_valid(angle))
        return std::isnan(angle) ? cogo_no_value : angle;
    return angle >= 180.0 ? angle - 180.0 : angle + 180.0;
}

// Brings a set angle into [0, 360). An unset angle is passed through (NaN
// becomes the no-value mark), which also keeps the loops below finite: a set
// value is below 99999999 in magnitude.
double cogo_normalize_azimuth(double angle)
{
    if (!cogo_is_valid(angle))
        return std::isnan(angle) ? cogo_no_value : angle;
    while (angle >= 360.0)
        angle -= 360.0;
    while (angle < 0.0)
        angle += 360.0;
    // A tiny negative angle plus a turn rounds to exactly 360, which is north
    // again; adding zero turns a negative zero into plain zero.
    if (angle >= 360.0)
        angle = 0.0;
    return angle + 0.0;
}

// second - first brought into (-180, 180]; a difference within 0.0001 of a
// half turn is exactly +180, so a reversal reads the same in both directions.
double cogo_angle_difference(double first, double second)
{
    if (!cogo_is_valid(first) || !cogo_is_valid(second))
        return cogo_no_value;
    double d = second - first;
    while (d < -180.0)
        d += 360.0;
    while (d > 180.0)
        d -= 360.0;
    if (std::fabs(std::fabs(d) - 180.0) <= 0.0001)
        return 180.0;
    return d;
}

// Packed DDD.MMSS text with `second_decimals` digits of the seconds appended
// without a point (12.582638889 with one decimal is "12.34575"). An unset
// angle gives empty text. The buffer must hold 32 bytes.
void cogo_dms_text(double angle, int second_decimals, char* buffer)
{
    if (buffer == nullptr)
        return;
    buffer[0] = '\0';
    if (!cogo_is_valid(angle))
        return;
    int n = second_decimals < 0
        ? 0
        : (second_decimals > kMaxSecondDecimals ? kMaxSecondDecimals : second_decimals);
    bool negative = angle < 0.0;
    double a = std::fabs(angle);
    double degrees = std::floor(a);
    double minutes_exact = (a - degrees) * 60.0;
    double minutes = std::floor(minutes_exact);
    double seconds_exact = (minutes_exact - minutes) * 60.0;
    double seconds = std::floor(seconds_exact);
    double fraction = seconds_exact - seconds;

    double scale = std::pow(10.0, n);
    double rest = fraction * scale + 0.0000001;
    if (rest + 0.5 >= scale) {
        rest = 0.0;
        seconds += 1.0;
        if (seconds >= 60.0) {
            seconds = 0.0;
            minutes += 1.0;
            if (minutes >= 60.0) {
                minutes = 0.0;
                degrees += 1.0;
                if (degrees >= 360.0)
                    degrees -= 360.0;
            }
        }
    }

    char text[64];
    int D = static_cast<int>(degrees);
    int M = static_cast<int>(minutes);
    int S = static_cast<int>(seconds);
    if (n == 0) {
        std::snprintf(text, sizeof text, "%s%d.%02d%02d", negative ? "-" : "", D, M, S);
    } else {
        std::snprintf(text, sizeof text, "%s%d.%02d%02d%*.0f", negative ? "-" : "", D, M, S, n, rest);
        // The fraction is padded to its width with blanks; they stand for
        // leading zeros of the seconds' decimals.
        for (char* p = text; *p; ++p)
            if (*p == ' ')
                *p = '0';
    }
    cogo_drop_sign_of_zero(text);
    std::strcpy(buffer, text);
}

double cogo_dms_text_to_degrees(const char* text)
{
    if (text == nullptr || *text == '\0')
        return cogo_no_value;
    char* copy = nullptr;
    if (cogo_set_string(&copy, text) != copy || copy == nullptr)
        return cogo_no_value;
    cogo_trim_blanks(copy);
    std::string t = copy;
    std::free(copy);
    if (t.empty())
        return cogo_no_value;
    if (t.find('\xB0') != std::string::npos)
        return cogo_dms_separated_to_degrees(t.c_str());

    double sign = 1.0;
    double degrees = 0.0;
    std::string digits;
    if (t[0] == '.') {
        digits = t.substr(1);
    } else {
        size_t point = t.find('.');
        std::string whole = t.substr(0, point);
        if (!whole.empty() && whole[0] == '-') {
            sign = -1.0;
            whole.erase(0, 1);
        }
        degrees = ReadNumber(whole);
        if (point != std::string::npos)
            digits = t.substr(point + 1);
    }
    double minutes = TwoDigitField(digits, 0);
    double seconds = TwoDigitField(digits, 2);
    if (digits.size() > 4)
        seconds += ReadNumber("0." + digits.substr(4));
    return sign * (degrees + minutes / 60.0 + seconds / 3600.0);
}

double cogo_dms_separated_to_degrees(const char* text)
{
    if (text == nullptr)
        return cogo_no_value;
    std::string t = text;
    double sign = 1.0;
    if (!t.empty() && t[0] == '-') {
        sign = -1.0;
        t.erase(0, 1);
    }
    if (t.empty())
        return cogo_no_value;
    // Runs of separators count as one cut, so "12° 30' 15\"" has three pieces.
    static const char separators[] = "\xB0 ^'\"-";
    double parts[3] = { 0.0, 0.0, 0.0 };
    size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        pos = t.find_first_not_of(separators, pos);
        if (pos == std::string::npos)
            break;
        size_t end = t.find_first_of(separators, pos);
        parts[i] = ReadNumber(t.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        pos = end;
        if (pos == std::string::npos)
            break;
    }
    return sign * (parts[0] + parts[1] / 60.0 + parts[2] / 3600.0);
}

double cogo_dms_parts_to_degrees(double degrees, double minutes, double seconds)
{
    if (!(minutes >= 0.0 && minutes < 60.0 && seconds >= 0.0 && seconds < 60.0))
        return cogo_no_value;
    return degrees + minutes / 60.0 + seconds / 3600.0;
}

double cogo_packed_dms_to_degrees(double value)
{
    if (!cogo_is_valid(value))
        return std::isnan(value) ? cogo_no_value : value;
    // The magnitude is folded into one turn and the sign kept: taking a turn
    // off a negative value instead would make -0.3 (minus 30 minutes) into
    // -360.3.
    double sign = value < 0.0 ? -1.0 : 1.0;
    double magnitude = std::fabs(value);
    double whole = std::trunc(magnitude);
    double turned = cogo_normalize_azimuth(whole);
    // The digits after the point as written to ten places, so 12.0060 is 60
    // seconds however the double rounds.
    char text[64];
    std::snprintf(text, sizeof text, "%.10lf", magnitude - whole);
    const char* point = std::strchr(text, '.');
    if (text[0] != '0' || point == nullptr)
        return cogo_no_value; // the fraction rounded up to a whole one
    const char* d = point + 1;
    double minutes = (d[0] - '0') * 10 + (d[1] - '0');
    double seconds = (d[2] - '0') * 10 + (d[3] - '0') + ReadNumber(std::string("0.") + (d + 4));
    double degrees = cogo_dms_parts_to_degrees(turned, minutes, seconds);
    return cogo_is_valid(degrees) ? sign * degrees : cogo_no_value;
}

// A distance with its unit mark ('m' in metres, an apostrophe for feet);
// 2 + extra_decimals decimals, one more in metres. An unset value gives empty
// text. The buffer must hold 32 bytes.
void cogo_distance_text(char* buffer, int extra_decimals, double value)
{
    if (buffer == nullptr)
        return;
    buffer[0] = '\0';
    if (!cogo_is_valid(value))
        return;
    bool metres = cogo_get_linear_units() == 2;
    char mark = metres ? 'm' : '\'';
    int precision = 2 + extra_decimals + (metres ? 1 : 0);
    if (precision > kMaxDistancePrecision)
        precision = kMaxDistancePrecision;
    char text[64];
    if (precision > 0)
        std::snprintf(text, sizeof text, "%.*lf%c", precision, value, mark);
    else
        std::snprintf(text, sizeof text, "%.lf%c", value, mark);
    cogo_drop_sign_of_zero(text);
    std::strcpy(buffer, text);
}
