// The ASCII coordinate file: one point per line, its fields separated by a
// comma or a space, in one of four layouts. The Standard layouts carry ID,
// two plan coordinates, elevation and "description:note"; the Extended
// layouts twelve fields, adding the note on its own and the WGS84 position
// with its standard deviations. The "with Header" layouts begin with a line
// naming the fields. In the Extended layouts a text holding the delimiter
// or a double quote stands in double quotes (RFC 4180), as spreadsheets
// write it; a line whose fields do not fit the layout is refused.
//
// These are the pieces the export and import dialogs share with the fuzz
// target and the benchmark: formatting a point's line, reading a line back
// into a point record, and reading a file's lines the way the Windows
// program read its text files (CR LF, a UTF-8 byte-order mark, a last line
// without line end).
#pragma once

#include "foundation/cogo_point.h"
#include "platform/base/CString.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

struct AsciiCoordinateFormat {
    enum : int { kExtendedWithHeader = 0, kExtended = 1, kStandardWithHeader = 2, kStandard = 3 };
    int layout = kStandard;
    // ',' or ' '.
    char delimiter = ',';
    // The units setting: 1 puts the northing first, any other value the
    // easting.
    int coordinateOrder = 1;

    bool IsExtended() const { return layout == kExtendedWithHeader || layout == kExtended; }
    bool HasHeader() const { return layout == kExtendedWithHeader || layout == kStandardWithHeader; }
};

// The WGS84 position of a point and its standard deviations: latitude and
// longitude in decimal degrees, the rest in the project distance unit.
struct AsciiGnssValues {
    double latitude;
    double longitude;
    double height;
    double latitudeStdDev;
    double longitudeStdDev;
    double heightStdDev;
};

// What one line of a file gives.
struct AsciiCoordinateLine {
    cogo_point_rec point;
    // Latitude, longitude and height start at the no-value mark, the
    // standard deviations at 0.
    AsciiGnssValues gnss;
    // The number of fields read (at most 5, or 12 in the Extended layouts).
    int fields = 0;
    // A line that cannot be stored: a coordinate that is not a number (an
    // Extended line may leave it empty), a number too large for a double,
    // an ID longer than the point record holds, a control character other
    // than a tab, or an Extended line whose fields do not fit the layout (a
    // quote left open, more than twelve fields, text where a number
    // belongs).
    bool bad = false;

    // Latitude, longitude and height all given.
    bool HasGeodetic() const;
    // No plan position of its own but a full geodetic one to convert.
    bool NeedsGridFromGeodetic() const;
};

// The header line of the layout with the delimiter filled in, CR LF ended;
// empty for the layouts without header.
std::string FormatAsciiHeader(const AsciiCoordinateFormat& format);
// Appends the point's line, CR LF ended. `gnss` is the point's GNSS data
// (null when it holds none; only the Extended layouts write it). Values
// without a value are written as the no-value mark -99999999 in the
// precision (0 to 6 decimals).
void AppendAsciiCoordinateLine(std::string& out, const cogo_point_rec& point, const AsciiGnssValues* gnss,
    const AsciiCoordinateFormat& format, int precision);

// Whether the layout can carry the point ID so that it reads back as it
// is: a Standard layout has no quotes, so an ID holding its delimiter,
// beginning or ending with a blank or tab, or beginning with a double quote
// cannot stand in it. The Extended layouts carry every ID.
bool AsciiLayoutCarriesId(std::string_view id, const AsciiCoordinateFormat& format);
// Whether the layout can carry the point's description and note so that
// they read back as they are: a Standard line ends with "description:note",
// which a reader splits at the first ':', so a description holding a ':', a
// note without a description, and texts the reader trims (edge blanks,
// surrounding quotes, a trailing delimiter) cannot stand in it. The
// Extended layouts carry every text.
bool AsciiLayoutCarriesTexts(const cogo_point_rec& point, const AsciiCoordinateFormat& format);

// Puts one space between every two adjacent commas, so that an empty field
// of the Extended layouts keeps its position.
void PadEmptyAsciiFields(std::string& line);
// Reads one line (without its line end, Windows-1252 text) into `out`.
// Texts longer than the point record's fields are cut to them.
void ParseAsciiCoordinateLine(std::string_view line, const AsciiCoordinateFormat& format, AsciiCoordinateLine& out);

// A file's lines, each read whole: the line end (LF, CR LF or CR) is removed,
// a UTF-8 byte-order mark at the start of the file is dropped, and a line
// that reads as UTF-8 with characters beyond ASCII is converted to
// Windows-1252 (other bytes are taken as Windows-1252 already). A line
// longer than any line of a coordinate file is handed out as soon as that
// length is passed, cut there and flagged (its rest is passed over by the
// next read): a file of one line of a gigabyte takes no gigabyte of memory.
class AsciiLineReader {
public:
    // The longest line a coordinate file holds: its fields together (an ID,
    // the code and the note of the point table's widths, the coordinates,
    // the geodetic position and its deviations) take a few hundred bytes,
    // padding included.
    static constexpr size_t kLongestLine = 4096;
    AsciiLineReader() = default;
    ~AsciiLineReader();
    AsciiLineReader(const AsciiLineReader&) = delete;
    AsciiLineReader& operator=(const AsciiLineReader&) = delete;

    bool Open(const CString& path);
    void Close();
    // False at the end of the file.
    bool Next(std::string& line);
    // Whether the line Next gave last was longer than kLongestLine (it
    // holds its first kLongestLine bytes then).
    bool LastLineTooLong() const { return m_tooLong; }
    // Bytes of the file read so far, line ends included.
    int64_t GetBytesRead() const { return m_bytesRead; }
    int64_t GetFileSize() const { return m_size; }

private:
    // Reads the next block into the buffer; false at the end of the file.
    bool Fill();

    std::FILE* m_file = nullptr;
    std::string m_buffer;
    // The part of the buffer not yet handed out as lines.
    size_t m_pendingAt = 0;
    size_t m_pendingLength = 0;
    int64_t m_bytesRead = 0;
    int64_t m_size = 0;
    bool m_first = true;
    bool m_tooLong = false;
    // The line given last was cut: its rest goes before the next line.
    bool m_skipRest = false;
    // The line given last ended with a CR at the end of a block: a LF
    // that begins the next block belongs to it.
    bool m_afterCr = false;
};

// Removes the line end and byte-order mark and converts the text as the
// reader does; for callers that hold the bytes already.
void NormaliseAsciiLine(std::string& line, bool firstLine);
