#include "exchange/AsciiCoordinateFile.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_values.h"
#include "platform/base/PathUtil.h"
#include "platform/base/TextCodec.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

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
// only (an empty field of the Extended layouts); otherwise the leading
// number, read without the locale, 0 when it has no digits. A number too
// large for a double has no value to store: `overflow` is set.
double AsciiFieldValue(std::string_view field, bool& overflow)
{
    const size_t start = field.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return cogo_no_value;
    double value = 0.0;
    const char* begin = field.data() + start;
    const auto result = std::from_chars(begin, field.data() + field.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too small a fraction is as good as 0; only a number beyond the
        // largest double is refused.
        const char* p = begin;
        const char* end = field.data() + field.size();
        if (p < end && *p == '-')
            ++p;
        while (p < end && *p == '0')
            ++p;
        const char* digits = p;
        while (p < end && *p >= '0' && *p <= '9')
            ++p;
        if (p - digits > 300) {
            overflow = true;
            return cogo_no_value;
        }
        return 0.0;
    }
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

// The description field of a Standard line: the description, then ':' and
// the note when there is one.
void AppendStandardDescription(std::string& out, const cogo_point_rec& point)
{
    out.append(point.code, strnlen(point.code, sizeof point.code));
    if (point.note[0] != '\0') {
        out.push_back(':');
        out.append(point.note, strnlen(point.note, sizeof point.note));
    }
}

void TakeStandardDescription(std::string_view rest, char delimiter, cogo_point_rec& point)
{
    std::string_view text = TrimAsciiBlanks(rest);
    // Spreadsheets end every row with the same number of delimiters.
    while (!text.empty() && text.back() == delimiter)
        text = TrimAsciiBlanks(text.substr(0, text.size() - 1));
    text = StripAsciiQuotes(text);
    // Split first, then each part cut to its own field: cutting the whole
    // text first cut the note short.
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

// The fields of an Extended line, as RFC 4180 writes them: a field that
// begins with a double quote runs to the closing quote, a doubled quote
// inside it standing for one, and may hold the delimiter. With the comma
// every delimiter ends a field (an empty field keeps its place); spaces in
// a row count as one delimiter. Delimiters before the first field and one
// after the last field make no field. False for a quote left open or text
// after a closing quote.
struct ExtendedField {
    std::string text;
    bool quoted = false;
};

bool SplitExtendedFields(std::string_view line, char delimiter, std::vector<ExtendedField>& fields)
{
    fields.clear();
    size_t position = 0;
    while (position < line.size() && line[position] == delimiter)
        ++position;
    if (position >= line.size())
        return true;
    for (;;) {
        ExtendedField item;
        std::string& field = item.text;
        size_t p = position;
        while (p < line.size() && (line[p] == ' ' || line[p] == '\t') && line[p] != delimiter)
            ++p;
        if (p < line.size() && line[p] == '"') {
            item.quoted = true;
            ++p;
            bool closed = false;
            while (p < line.size()) {
                if (line[p] == '"') {
                    if (p + 1 < line.size() && line[p + 1] == '"') {
                        field.push_back('"');
                        p += 2;
                        continue;
                    }
                    closed = true;
                    ++p;
                    break;
                }
                field.push_back(line[p++]);
            }
            if (!closed)
                return false;
            while (p < line.size() && line[p] != delimiter) {
                if (line[p] != ' ' && line[p] != '\t')
                    return false;
                ++p;
            }
        } else {
            const size_t end = std::min(line.find(delimiter, position), line.size());
            field.assign(line.substr(position, end - position));
            p = end;
        }
        fields.push_back(std::move(item));
        if (p >= line.size())
            return true;
        // p is at a delimiter.
        ++p;
        if (delimiter == ' ')
            while (p < line.size() && line[p] == ' ')
                ++p;
        if (p >= line.size())
            return true;
        position = p;
    }
}

// A text field of an Extended line: in double quotes when it holds the
// delimiter, a quote or a blank at either end, with its quotes doubled.
// Separated by spaces, an empty text is written as "" to keep its place.
void AppendExtendedText(std::string& out, const char* text, char delimiter)
{
    const std::string_view value(text);
    const bool quote = (delimiter == ' ' && value.empty()) || value.find_first_of(delimiter == ',' ? ",\"" : " \"") != std::string_view::npos
        || (!value.empty() && (value.front() == ' ' || value.back() == ' ' || value.front() == '\t'
            || value.back() == '\t'));
    if (!quote) {
        out.append(value);
        return;
    }
    out.push_back('"');
    for (char c : value) {
        if (c == '"')
            out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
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

namespace {

// A value as "%.*f" writes it, without printf: an export writes a million
// lines.
void AppendAsciiNumber(std::string& out, double value, int precision)
{
    // A value a hair below zero is written as zero, without a sign.
    if (std::signbit(value) && value > -1.0)
        value = cogo_shown_value(value, precision);
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    if (result.ec == std::errc()) {
        out.append(buffer, result.ptr);
        return;
    }
    const int n = std::snprintf(buffer, sizeof buffer, "%.*f", precision, value);
    out.append(buffer, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1)));
}

} // namespace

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
    auto text = [](const char* field, size_t size) { return std::string_view(field, strnlen(field, size)); };
    if (!format.IsExtended()) {
        // "%s%c%.*f%c%.*f%c%.*f%c%s", then ":%s" with a note.
        out.append(text(point.id, sizeof point.id));
        out.push_back(d);
        AppendAsciiNumber(out, first, p);
        out.push_back(d);
        AppendAsciiNumber(out, second, p);
        out.push_back(d);
        AppendAsciiNumber(out, elevation, p);
        out.push_back(d);
        AppendStandardDescription(out, point);
    } else {
        // The texts go in quotes where they need them.
        AppendExtendedText(out, point.id, d);
        for (double value : { first, second, elevation }) {
            out.push_back(d);
            AppendAsciiNumber(out, value, p);
        }
        out.push_back(d);
        AppendExtendedText(out, point.code, d);
        out.push_back(d);
        AppendExtendedText(out, point.note, d);
        out.push_back(d);
        if (gnss != nullptr) {
            AppendAsciiNumber(out, AsciiWrittenValue(gnss->latitude), 11);
            out.push_back(d);
            AppendAsciiNumber(out, AsciiWrittenValue(gnss->longitude), 11);
            for (double value :
                { AsciiWrittenValue(gnss->height), gnss->latitudeStdDev, gnss->longitudeStdDev, gnss->heightStdDev }) {
                out.push_back(d);
                AppendAsciiNumber(out, value, p);
            }
        } else {
            out.append(5, d);
        }
    }
    out.append("\r\n");
}

bool AsciiLayoutCarriesId(std::string_view id, const AsciiCoordinateFormat& format)
{
    if (format.IsExtended() || id.empty())
        return true;
    auto edge = [](char c) { return c == ' ' || c == '\t'; };
    return id.find(format.delimiter) == std::string_view::npos && !edge(id.front()) && !edge(id.back())
        && id.front() != '"';
}

namespace {
void ParseStandardLine(std::string_view line, const AsciiCoordinateFormat& format, AsciiCoordinateLine& out);
} // namespace

bool AsciiLayoutCarriesTexts(const cogo_point_rec& point, const AsciiCoordinateFormat& format)
{
    if (format.IsExtended())
        return true;
    // Read back as the reader reads a whole line (which also passes over
    // delimiters before the description); nothing else tells what it
    // changes.
    const char d = format.delimiter;
    std::string written { 'P', d, '0', d, '0', d, '0', d };
    AppendStandardDescription(written, point);
    AsciiCoordinateLine read;
    cogo_point_init(&read.point);
    read.fields = 0;
    read.bad = false;
    ParseStandardLine(written, format, read);
    return std::strncmp(read.point.code, point.code, sizeof point.code) == 0
        && std::strncmp(read.point.note, point.note, sizeof point.note) == 0;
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

namespace {

// Fields 2 to 12 of a line, once the line is split: what each gives.
// `text` is the field as written; `quoted` an Extended field that stood in
// quotes (its text is taken as it stands). False when the line breaks the
// layout and stops there.
struct AsciiFieldReader {
    const AsciiCoordinateFormat& format;
    AsciiCoordinateLine& out;
    // A coordinate field held text that is no number.
    bool textCoordinate = false;

    double* GnssField(int number)
    {
        double* fields[] = { &out.gnss.latitude, &out.gnss.longitude, &out.gnss.height, &out.gnss.latitudeStdDev,
            &out.gnss.longitudeStdDev, &out.gnss.heightStdDev };
        return fields[number - 7];
    }

    double Value(std::string_view field)
    {
        bool overflow = false;
        const double value = AsciiFieldValue(field, overflow);
        if (overflow)
            out.bad = true;
        return value;
    }

    void Id(std::string_view text, bool quoted)
    {
        const std::string_view id = quoted ? text : StripAsciiQuotes(TrimAsciiBlanks(text));
        // A longer ID cut to the record would name another point.
        if (id.size() > kAsciiIdLimit)
            out.bad = true;
        CopyAsciiText(out.point.id, kAsciiIdLimit, id);
    }

    // Fields 2 and 3.
    void Coordinate(int number, std::string_view field)
    {
        const bool extended = format.IsExtended();
        if (!IsAsciiNumeric(field)) {
            // An Extended line whose position comes from latitude and
            // longitude may have anything there; ParseExtendedLine decides.
            if (extended)
                textCoordinate = true;
            else
                out.bad = true;
            return;
        }
        const bool northFirst = format.coordinateOrder == 1;
        double& target = (number == 2) == northFirst ? out.point.north : out.point.east;
        target = Value(field);
        // A Standard line gives both coordinates.
        if (!extended && field.find_first_not_of(' ') == std::string_view::npos)
            out.bad = true;
    }

    // Field 4: true when it is no elevation but the description.
    bool Elevation(std::string_view field)
    {
        if (TrimAsciiBlanks(field) == std::string_view("."))
            return false;
        if (IsAsciiNumeric(field)) {
            out.point.elevation = Value(field);
            return false;
        }
        return true;
    }
};

void ParseStandardLine(std::string_view line, const AsciiCoordinateFormat& format, AsciiCoordinateLine& out)
{
    AsciiFieldReader reader { format, out };
    const char d = format.delimiter;
    size_t position = 0;
    while (out.fields < 5) {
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
            reader.Id(field, false);
        } else if (number == 2 || number == 3) {
            reader.Coordinate(number, field);
        } else if (number == 5 || reader.Elevation(field)) {
            // The description runs to the end of the line, delimiters and
            // all.
            TakeStandardDescription(line.substr(start), d, out.point);
            break;
        }
    }
}

void ParseExtendedLine(std::string_view line, const AsciiCoordinateFormat& format, AsciiCoordinateLine& out)
{
    std::vector<ExtendedField> fields;
    if (!SplitExtendedFields(line, format.delimiter, fields)) {
        // A quote left open: where its fields end cannot be told.
        out.bad = true;
        out.fields = static_cast<int>(std::min<size_t>(fields.size(), 12));
        return;
    }
    // More fields than the layout has: a text holding the delimiter without
    // quotes has moved every field after it.
    for (size_t i = 12; i < fields.size(); ++i)
        if (fields[i].quoted || !TrimAsciiBlanks(fields[i].text).empty())
            out.bad = true;
    AsciiFieldReader reader { format, out };
    for (const ExtendedField& item : fields) {
        if (out.fields >= 12)
            break;
        const int number = ++out.fields;
        const std::string_view field = item.text;
        const std::string_view text = item.quoted ? field : StripAsciiQuotes(TrimAsciiBlanks(field));
        if (number == 1) {
            reader.Id(field, item.quoted);
        } else if (number == 2 || number == 3) {
            reader.Coordinate(number, field);
        } else if (number == 4) {
            if (reader.Elevation(field)) {
                // Text there is the description only on a line that ends
                // with it; before the description's own field it is an
                // elevation that is no number ("nan", "abc"), and the point
                // would be stored without one.
                if (fields.size() > 4)
                    out.bad = true;
                else
                    CopyAsciiText(out.point.code, kAsciiDescriptionLimit, text);
            }
        } else if (number == 5) {
            CopyAsciiText(out.point.code, kAsciiDescriptionLimit, text);
        } else if (number == 6) {
            CopyAsciiText(out.point.note, kAsciiNoteLimit, text);
        } else if (IsAsciiNumeric(field)) {
            *reader.GnssField(number) = reader.Value(field);
        } else {
            // Text where the position has a number: the line's fields are
            // not where the layout puts them.
            out.bad = true;
        }
    }
    // A northing or easting that is no number ("nan", "abc") is none only
    // where latitude and longitude give the position; otherwise the point
    // would be stored with one coordinate and not the other.
    if (reader.textCoordinate && !out.HasGeodetic())
        out.bad = true;
}

} // namespace

void ParseAsciiCoordinateLine(std::string_view text, const AsciiCoordinateFormat& format, AsciiCoordinateLine& out)
{
    cogo_point_init(&out.point);
    out.gnss = { cogo_no_value, cogo_no_value, cogo_no_value, 0.0, 0.0, 0.0 };
    out.fields = 0;
    out.bad = false;
    if (format.IsExtended())
        ParseExtendedLine(text, format, out);
    else
        ParseStandardLine(text, format, out);
    // A control character (a tab aside, which separates as a blank) is no
    // part of any field: the line is refused, not stored cut at it.
    if (std::any_of(text.begin(), text.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return (byte < 0x20 && c != '\t') || byte == 0x7F;
        }))
        out.bad = true;
    // Standard deviations without a value are none given.
    double* deviations[] = { &out.gnss.latitudeStdDev, &out.gnss.longitudeStdDev, &out.gnss.heightStdDev };
    for (double* value : deviations)
        if (!cogo_is_valid(*value))
            *value = 0.0;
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
    m_pendingAt = 0;
    m_pendingLength = 0;
    m_first = true;
    m_tooLong = m_skipRest = m_afterCr = false;
    return true;
}

void AsciiLineReader::Close()
{
    if (m_file != nullptr)
        std::fclose(m_file);
    m_file = nullptr;
    std::string().swap(m_buffer);
    m_pendingAt = 0;
    m_pendingLength = 0;
}

bool AsciiLineReader::Fill()
{
    constexpr size_t kBlock = 1 << 16;
    if (m_buffer.size() != kBlock)
        m_buffer.resize(kBlock);
    const size_t got = std::fread(m_buffer.data(), 1, kBlock, m_file);
    m_pendingAt = 0;
    m_pendingLength = got;
    if (got > 0 && m_afterCr && m_buffer[0] == '\n') {
        m_pendingAt = 1;
        ++m_bytesRead;
    }
    m_afterCr = false;
    return got > 0;
}

bool AsciiLineReader::Next(std::string& line)
{
    if (m_file == nullptr)
        return false;
    line.clear();
    m_tooLong = false;
    // A line ends at LF, CR LF or a CR alone (as older Macintosh programs
    // write). The rest of a line cut for its length is passed over first,
    // a block at a time.
    bool skipping = m_skipRest;
    m_skipRest = false;
    bool any = false;
    for (;;) {
        if (m_pendingAt >= m_pendingLength && !Fill()) {
            if (!any)
                return false;
            break;
        }
        const std::string_view rest(m_buffer.data() + m_pendingAt, m_pendingLength - m_pendingAt);
        const size_t end = rest.find_first_of("\r\n");
        const std::string_view part = rest.substr(0, end);
        const size_t room = kLongestLine + 1 - std::min(line.size(), kLongestLine + 1);
        if (!skipping)
            line.append(part.substr(0, room));
        if (end == std::string_view::npos) {
            m_bytesRead += static_cast<int64_t>(rest.size());
            m_pendingAt = m_pendingLength;
            any = any || !skipping;
            if (!skipping && line.size() > kLongestLine) {
                // Handed out at once; the rest of it goes with the next read.
                line.resize(kLongestLine);
                m_tooLong = true;
                m_skipRest = true;
                break;
            }
            continue;
        }
        size_t next = end + 1;
        if (rest[end] == '\r') {
            if (next < rest.size() && rest[next] == '\n')
                ++next;
            else if (next == rest.size())
                m_afterCr = true;
        }
        m_bytesRead += static_cast<int64_t>(next);
        m_pendingAt += next;
        if (skipping) {
            skipping = false;
            continue;
        }
        any = true;
        if (line.size() > kLongestLine) {
            line.resize(kLongestLine);
            m_tooLong = true;
        }
        break;
    }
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
