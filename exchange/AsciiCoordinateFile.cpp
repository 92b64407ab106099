#include "exchange/AsciiCoordinateFile.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_values.h"
#include "platform/base/PathUtil.h"
#include "platform/base/TextCodec.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kAsciiIdLimit = sizeof(cogo_point_rec::id) - 1;
constexpr size_t kAsciiDescriptionLimit = sizeof(cogo_point_rec::code) - 1;
constexpr size_t kAsciiNoteLimit = sizeof(cogo_point_rec::note) - 1;

std::string_view TrimAsciiBlanks(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Files written by spreadsheets put texts in double quotes.
std::string_view StripAsciiQuotes(std::string_view text)
{
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return TrimAsciiBlanks(text.substr(1, text.size() - 2));
    return text;
}

void CopyAsciiText(char* target, size_t limit, std::string_view text)
{
    const size_t length = std::min(limit, text.size());
    if (length > 0)
        std::memcpy(target, text.data(), length);
    target[length] = '\0';
    // A NUL inside the text ends it, as it would in the record anyway.
}

// Digits, minus, point and blank: the characters a number of the file is
// written with. A plus sign or an exponent makes the field not a number.
bool IsAsciiNumeric(std::string_view field)
{
    return std::all_of(field.begin(), field.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ' ';
    });
}

// The value of a numeric field: the no-value mark for a field of blanks
// only (an empty field of the Extended layouts) and for one whose number
// does not fit a double; otherwise the leading number, read without the
// locale, 0 when it has no digits.
double AsciiFieldValue(std::string_view field)
{
    const size_t start = field.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return cogo_no_value;
    double value = 0.0;
    const char* begin = field.data() + start;
    const auto result = std::from_chars(begin, field.data() + field.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return cogo_no_value;
    if (result.ec != std::errc())
        return 0.0;
    return value;
}

// A value the writer gives: the no-value mark for any value that counts as
// not set, so that the reader takes it back as such.
double AsciiWrittenValue(double value)
{
    return cogo_is_valid(value) ? value : cogo_no_value;
}

void TakeStandardDescription(std::string_view rest, char delimiter, cogo_point_rec& point)
{
    std::string_view text = TrimAsciiBlanks(rest);
    // Spreadsheets end every row with the same number of delimiters.
    while (!text.empty() && text.back() == delimiter)
        text = TrimAsciiBlanks(text.substr(0, text.size() - 1));
    text = StripAsciiQuotes(text);
    text = text.substr(0, std::min(text.size(), kAsciiDescriptionLimit));
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) {
        // No description before the ':' - the rest is the description.
        CopyAsciiText(point.code, kAsciiDescriptionLimit, colon == 0 ? text.substr(1) : text);
        point.note[0] = '\0';
        return;
    }
    // The description keeps a '~' and whatever follows it: the file holds
    // the point's description as it was, not a line number to take apart.
    CopyAsciiText(point.code, kAsciiDescriptionLimit, text.substr(0, colon));
    CopyAsciiText(point.note, kAsciiNoteLimit, text.substr(colon + 1));
}

} // namespace

bool AsciiCoordinateLine::HasGeodetic() const
{
    return cogo_is_valid(gnss.latitude) && cogo_is_valid(gnss.longitude) && cogo_is_valid(gnss.height);
}

bool AsciiCoordinateLine::NeedsGridFromGeodetic() const
{
    return (!cogo_is_valid(point.east) || !cogo_is_valid(point.north)) && HasGeodetic();
}

std::string FormatAsciiHeader(const AsciiCoordinateFormat& format)
{
    const char d = format.delimiter;
    CString header;
    if (format.layout == AsciiCoordinateFormat::kExtendedWithHeader)
        header.Format(LoadFormatStr(25115,
                          "ID%cNorthing%cEasting%cElevation%cDescription%cNote%cLatitude%cLongitude%c"
                          "EllipsoidalHeight%cLatitudeStdDev%cLongitudeStdDev%cHeightStdDev"),
            d, d, d, d, d, d, d, d, d, d, d);
    else if (format.layout == AsciiCoordinateFormat::kStandardWithHeader)
        header.Format(LoadFormatStr(25116, "ID%cNorthing%cEasting%cElevation%cDescription:Note"), d, d, d, d);
    else
        return {};
    return std::string(header.c_str()) + "\r\n";
}

void AppendAsciiCoordinateLine(std::string& out, const cogo_point_rec& point, const AsciiGnssValues* gnss,
    const AsciiCoordinateFormat& format, int precision)
{
    const char d = format.delimiter;
    const int p = std::clamp(precision, 0, 6);
    const double north = AsciiWrittenValue(point.north);
    const double east = AsciiWrittenValue(point.east);
    const double elevation = AsciiWrittenValue(point.elevation);
    const double first = format.coordinateOrder == 1 ? north : east;
    const double second = format.coordinateOrder == 1 ? east : north;
    // Seven numbers of at most 330 characters each and the three texts.
    char line[4096];
    int length = 0;
    if (!format.IsExtended()) {
        if (point.note[0] != '\0')
            length = std::snprintf(line, sizeof line, "%s%c%.*f%c%.*f%c%.*f%c%s:%s", point.id, d, p, first, d, p,
                second, d, p, elevation, d, point.code, point.note);
        else
            length = std::snprintf(line, sizeof line, "%s%c%.*f%c%.*f%c%.*f%c%s", point.id, d, p, first, d, p,
                second, d, p, elevation, d, point.code);
    } else {
        length = std::snprintf(line, sizeof line, "%s%c%.*f%c%.*f%c%.*f%c%s%c%s%c", point.id, d, p, first, d, p,
            second, d, p, elevation, d, point.code, d, point.note, d);
        const size_t used = static_cast<size_t>(std::clamp(length, 0, static_cast<int>(sizeof line) - 1));
        int more = 0;
        if (gnss != nullptr)
            more = std::snprintf(line + used, sizeof line - used, "%.11f%c%.11f%c%.*f%c%.*f%c%.*f%c%.*f",
                AsciiWrittenValue(gnss->latitude), d, AsciiWrittenValue(gnss->longitude), d, p,
                AsciiWrittenValue(gnss->height), d, p, gnss->latitudeStdDev, d, p, gnss->longitudeStdDev, d, p,
                gnss->heightStdDev);
        else
            more = std::snprintf(line + used, sizeof line - used, "%c%c%c%c%c", d, d, d, d, d);
        length = static_cast<int>(used) + std::max(more, 0);
    }
    out.append(line, static_cast<size_t>(std::clamp(length, 0, static_cast<int>(sizeof line) - 1)));
    out.append("\r\n");
}

void PadEmptyAsciiFields(std::string& line)
{
    if (line.size() < 3)
        return;
    // From the second-last character down to the second; a run of n commas
    // gains n - 1 spaces.
    for (size_t i = line.size() - 1; i-- > 1;) {
        if (line[i] == ',' && line[i + 1] == ',')
            line.insert(i + 1, 1, ' ');
    }
}

void ParseAsciiCoordinateLine(std::string_view text, const AsciiCoordinateFormat& format, AsciiCoordinateLine& out)
{
    cogo_point_init(&out.point);
    out.gnss = { cogo_no_value, cogo_no_value, cogo_no_value, 0.0, 0.0, 0.0 };
    out.fields = 0;
    out.bad = false;

    const bool extended = format.IsExtended();
    std::string padded;
    std::string_view line = text;
    if (extended) {
        padded.assign(text);
        PadEmptyAsciiFields(padded);
        line = padded;
    }
    const int limit = extended ? 12 : 5;
    const char d = format.delimiter;
    cogo_point_rec& point = out.point;
    double* gnssFields[] = { &out.gnss.latitude, &out.gnss.longitude, &out.gnss.height, &out.gnss.latitudeStdDev,
        &out.gnss.longitudeStdDev, &out.gnss.heightStdDev };

    size_t position = 0;
    while (out.fields < limit) {
        while (position < line.size() && line[position] == d)
            ++position;
        if (position >= line.size())
            break;
        size_t end = line.find(d, position);
        if (end == std::string_view::npos)
            end = line.size();
        const std::string_view field = line.substr(position, end - position);
        const int number = ++out.fields;
        const size_t start = position;
        position = end;

        if (number == 1) {
            const std::string_view id = StripAsciiQuotes(TrimAsciiBlanks(field));
            // A longer ID cut to the record would name another point.
            if (id.size() > kAsciiIdLimit)
                out.bad = true;
            CopyAsciiText(point.id, kAsciiIdLimit, id);
            continue;
        }
        if (number == 2 || number == 3) {
            if (!IsAsciiNumeric(field)) {
                if (!extended)
                    out.bad = true;
                continue;
            }
            const bool northFirst = format.coordinateOrder == 1;
            double& target = (number == 2) == northFirst ? point.north : point.east;
            target = AsciiFieldValue(field);
            // A Standard line gives both coordinates.
            if (!extended && field.find_first_not_of(' ') == std::string_view::npos)
                out.bad = true;
            continue;
        }
        bool description = number == 5;
        if (number == 4) {
            if (TrimAsciiBlanks(field) == std::string_view("."))
                continue;
            if (IsAsciiNumeric(field)) {
                point.elevation = AsciiFieldValue(field);
                continue;
            }
            description = true;
        }
        if (description) {
            if (!extended) {
                // The description runs to the end of the line, delimiters
                // and all.
                TakeStandardDescription(text.substr(start), d, point);
                break;
            }
            CopyAsciiText(point.code, kAsciiDescriptionLimit, StripAsciiQuotes(TrimAsciiBlanks(field)));
            continue;
        }
        if (number == 6) {
            CopyAsciiText(point.note, kAsciiNoteLimit, StripAsciiQuotes(TrimAsciiBlanks(field)));
            continue;
        }
        if (IsAsciiNumeric(field))
            *gnssFields[number - 7] = AsciiFieldValue(field);
    }
    // Standard deviations without a value are none given.
    for (int i = 3; i < 6; ++i)
        if (!cogo_is_valid(*gnssFields[i]))
            *gnssFields[i] = 0.0;
}

AsciiLineReader::~AsciiLineReader()
{
    Close();
}

bool AsciiLineReader::Open(const CString& path)
{
    Close();
    m_file = std::fopen(OsPath(path).c_str(), "rb");
    if (m_file == nullptr)
        return false;
    struct stat info {};
    if (::fstat(::fileno(m_file), &info) != 0 || S_ISDIR(info.st_mode)) {
        Close();
        return false;
    }
    m_size = static_cast<int64_t>(info.st_size);
    m_bytesRead = 0;
    m_first = true;
    return true;
}

void AsciiLineReader::Close()
{
    if (m_file != nullptr)
        std::fclose(m_file);
    m_file = nullptr;
    std::free(m_buffer);
    m_buffer = nullptr;
    m_capacity = 0;
}

bool AsciiLineReader::Next(std::string& line)
{
    if (m_file == nullptr)
        return false;
    const ssize_t length = ::getline(&m_buffer, &m_capacity, m_file);
    if (length <= 0)
        return false;
    m_bytesRead += length;
    line.assign(m_buffer, static_cast<size_t>(length));
    NormaliseAsciiLine(line, m_first);
    m_first = false;
    return true;
}

void NormaliseAsciiLine(std::string& line, bool firstLine)
{
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (firstLine && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
        line.erase(0, 3);
    if (std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        line = Utf8ToCp1252(line);
}
