#include "platform/csmap/CsGeoid.h"

#include <proj.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool EndsWith(const std::string& text, const char* suffix)
{
    size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// A regular latitude/longitude grid held in memory, rows south to north,
// columns west to east, bilinear between the four nodes around a position
// as PROJ interpolates its vertical grids.
class MemoryGeoid : public CsGeoid {
public:
    double south = 0, west = 0, latStep = 0, lonStep = 0;
    int rows = 0, columns = 0;
    bool global = false; // longitudes wrap
    std::vector<float> values; // NaN = no value

    int Height(double longitude, double latitude, double* height) override
    {
        if (!std::isfinite(longitude) || !std::isfinite(latitude))
            return 1;
        double row = (latitude - south) / latStep;
        double lon = longitude - west;
        lon -= 360.0 * std::floor(lon / 360.0); // 0 .. 360 east of the west edge
        double column = lon / lonStep;
        // A grid whose steps a damaged file made zero, negative or tiny gives
        // indices that are not finite or far out of range: no value there.
        if (!std::isfinite(row) || !std::isfinite(column) || column < 0.0)
            return 1;
        if (row < 0.0 || row > rows - 1)
            return 1;
        if (column > (global ? columns : columns - 1))
            return 1;
        int r0 = std::min(static_cast<int>(row), rows - 2 < 0 ? 0 : rows - 2);
        int c0 = static_cast<int>(column);
        double fr = row - r0, fc = column - c0;
        if (!global && c0 > columns - 2) {
            c0 = columns - 2;
            fc = column - c0;
        }
        auto at = [&](int r, int c) {
            if (global)
                c %= columns;
            return static_cast<double>(values[static_cast<size_t>(r) * columns + c]);
        };
        int r1 = rows > 1 ? r0 + 1 : r0;
        int c1 = columns > 1 || global ? c0 + 1 : c0;
        if (!global && c1 >= columns)
            c1 = columns - 1;
        double v00 = at(r0, c0), v01 = at(r0, c1), v10 = at(r1, c0), v11 = at(r1, c1);
        if (std::isnan(v00) || std::isnan(v01) || std::isnan(v10) || std::isnan(v11))
            return 1;
        *height = (v00 * (1 - fc) + v01 * fc) * (1 - fr) + (v10 * (1 - fc) + v11 * fc) * fr;
        return 0;
    }
};

bool ReadAll(const std::string& path, std::vector<unsigned char>* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0 || size > (std::streamoff(1) << 31))
        return false;
    in.seekg(0);
    bytes->resize(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes->data()), size);
    return static_cast<bool>(in);
}

template <typename T> T Read(const unsigned char* p, bool bigEndian)
{
    unsigned char b[sizeof(T)];
    std::memcpy(b, p, sizeof(T));
    bool hostBig = std::endian::native == std::endian::big;
    if (bigEndian != hostBig)
        std::reverse(b, b + sizeof(T));
    T value;
    std::memcpy(&value, b, sizeof(T));
    return value;
}

// NGS ".bin": a 44-byte header (south latitude, west longitude 0-360, latitude
// step, longitude step as doubles; rows, columns, kind as 32-bit integers)
// then rows × columns 4-byte floats, south row first. The byte order is
// whichever makes the kind 1.
std::unique_ptr<CsGeoid> OpenNgsBin(const std::string& path, std::string* why)
{
    std::vector<unsigned char> bytes;
    if (!ReadAll(path, &bytes)) {
        *why = "The geoid file cannot be read.";
        return nullptr;
    }
    if (bytes.size() < 44) {
        *why = "The geoid file is too short for its header.";
        return nullptr;
    }
    bool big = false;
    if (Read<int32_t>(bytes.data() + 40, false) != 1) {
        big = true;
        if (Read<int32_t>(bytes.data() + 40, true) != 1) {
            *why = "The geoid file's header is not an NGS grid header.";
            return nullptr;
        }
    }
    auto geoid = std::make_unique<MemoryGeoid>();
    geoid->south = Read<double>(bytes.data(), big);
    geoid->west = Read<double>(bytes.data() + 8, big);
    geoid->latStep = Read<double>(bytes.data() + 16, big);
    geoid->lonStep = Read<double>(bytes.data() + 24, big);
    geoid->rows = Read<int32_t>(bytes.data() + 32, big);
    geoid->columns = Read<int32_t>(bytes.data() + 36, big);
    if (!std::isfinite(geoid->south) || !std::isfinite(geoid->west) || !(geoid->latStep > 0)
        || !(geoid->lonStep > 0) || geoid->rows < 2 || geoid->columns < 2 || geoid->rows > 100000
        || geoid->columns > 100000 || std::fabs(geoid->south) > 90
        || geoid->south + (geoid->rows - 1) * geoid->latStep > 90 + 1e-9) {
        *why = "The geoid file's header is not a valid NGS grid header.";
        return nullptr;
    }
    size_t count = static_cast<size_t>(geoid->rows) * static_cast<size_t>(geoid->columns);
    if (bytes.size() < 44 + 4 * count) {
        *why = "The geoid file is shorter than its header says.";
        return nullptr;
    }
    geoid->values.resize(count);
    for (size_t i = 0; i < count; ++i) {
        float v = Read<float>(bytes.data() + 44 + 4 * i, big);
        // The NGS grids mark missing nodes with 9999.
        geoid->values[i] = std::isfinite(v) && std::fabs(v) < 9000.0f ? v : NAN;
    }
    geoid->global = geoid->columns * geoid->lonStep >= 360.0 - 1e-9;
    return geoid;
}

// NRCan ".byn": an 80-byte header (south, north, west, east as 32-bit
// integers in arc-seconds; latitude and longitude steps, global flag and
// data type as 16-bit integers; the data factor as a double; the value size
// (2 or 4 bytes) at 32; the byte order (0 big-endian, 1 little-endian) at 48
// and the scale flag (1: bounds and steps are in thousandths of an
// arc-second) at 50; the rest describes the datum)
// then rows north to south, each west to east, as integers scaled by the
// factor. The largest value of the type marks a missing node.
std::unique_ptr<CsGeoid> OpenByn(const std::string& path, std::string* why)
{
    std::vector<unsigned char> bytes;
    if (!ReadAll(path, &bytes)) {
        *why = "The geoid file cannot be read.";
        return nullptr;
    }
    if (bytes.size() < 80) {
        *why = "The geoid file is too short for its header.";
        return nullptr;
    }
    bool big = Read<int16_t>(bytes.data() + 48, false) == 0;
    if (!big && Read<int16_t>(bytes.data() + 48, false) != 1) {
        *why = "The geoid file's byte order field is not valid.";
        return nullptr;
    }
    const unsigned char* h = bytes.data();
    double south = Read<int32_t>(h, big), north = Read<int32_t>(h + 4, big);
    double west = Read<int32_t>(h + 8, big), east = Read<int32_t>(h + 12, big);
    double latStep = Read<int16_t>(h + 16, big), lonStep = Read<int16_t>(h + 18, big);
    int global = Read<int16_t>(h + 20, big);
    double factor = Read<double>(h + 24, big);
    int size = Read<int16_t>(h + 32, big);
    int scaled = Read<int16_t>(h + 50, big);
    if (scaled == 1) {
        south /= 1000.0;
        north /= 1000.0;
        west /= 1000.0;
        east /= 1000.0;
        latStep /= 1000.0;
        lonStep /= 1000.0;
    }
    if (!(latStep > 0) || !(lonStep > 0) || !(north > south) || !(east > west) || (size != 2 && size != 4)
        || !std::isfinite(factor) || factor == 0.0 || std::fabs(south) > 324000 || std::fabs(north) > 324000) {
        *why = "The geoid file's header is not a valid BYN header.";
        return nullptr;
    }
    double rowsExact = (north - south) / latStep + 1.0, columnsExact = (east - west) / lonStep + 1.0;
    if (rowsExact > 100000 || columnsExact > 100000 || std::fabs(rowsExact - std::round(rowsExact)) > 1e-6
        || std::fabs(columnsExact - std::round(columnsExact)) > 1e-6) {
        *why = "The geoid file's bounds do not fit its steps.";
        return nullptr;
    }
    auto geoid = std::make_unique<MemoryGeoid>();
    geoid->rows = static_cast<int>(std::round(rowsExact));
    geoid->columns = static_cast<int>(std::round(columnsExact));
    geoid->south = south / 3600.0;
    geoid->west = west / 3600.0;
    geoid->latStep = latStep / 3600.0;
    geoid->lonStep = lonStep / 3600.0;
    geoid->global = global == 1 && geoid->columns * geoid->lonStep >= 360.0 - 1e-9;
    size_t count = static_cast<size_t>(geoid->rows) * static_cast<size_t>(geoid->columns);
    if (geoid->rows < 2 || geoid->columns < 2 || bytes.size() < 80 + size * count) {
        *why = "The geoid file is shorter than its header says.";
        return nullptr;
    }
    geoid->values.resize(count);
    for (int r = 0; r < geoid->rows; ++r) {
        // The file's first row is the northernmost.
        size_t target = static_cast<size_t>(geoid->rows - 1 - r) * geoid->columns;
        for (int c = 0; c < geoid->columns; ++c) {
            const unsigned char* p = h + 80 + (static_cast<size_t>(r) * geoid->columns + c) * size;
            double raw = size == 2 ? Read<int16_t>(p, big) : Read<int32_t>(p, big);
            bool missing = size == 2 ? raw == 32767 : raw == 9999.0 * factor || raw == 2147483647;
            geoid->values[target + c] = missing ? NAN : static_cast<float>(raw / factor);
        }
    }
    return geoid;
}

// A grid PROJ reads itself, through a vertical grid shift on a context of
// the object's own (the object is used under the conversion service's lock
// from more than one thread, never at once).
class ProjGeoid : public CsGeoid {
public:
    ~ProjGeoid() override
    {
        proj_destroy(m_pj);
        proj_context_destroy(m_context);
    }
    static std::unique_ptr<CsGeoid> Open(const std::string& path, std::string* why)
    {
        auto geoid = std::make_unique<ProjGeoid>();
        geoid->m_context = proj_context_create();
        proj_log_level(geoid->m_context, PJ_LOG_NONE);
        // The path goes to PROJ quoted, so that spaces or '+' in a folder
        // name stay part of it.
        if (path.find_first_of("\"\t\r\n") != std::string::npos) {
            *why = "The geoid file's path holds characters PROJ cannot take.";
            return nullptr;
        }
        std::string definition = "+proj=vgridshift +grids=\"" + path + "\" +multiplier=1";
        geoid->m_pj = proj_create(geoid->m_context, definition.c_str());
        if (geoid->m_pj == nullptr) {
            *why = "PROJ cannot read the geoid grid.";
            return nullptr;
        }
        // A grid PROJ opens lazily: probe it once so that a damaged file is
        // refused now rather than at the first conversion.
        PJ_COORD c = proj_coord(0, 0, 0, 0);
        proj_trans(geoid->m_pj, PJ_FWD, c);
        if (proj_context_errno(geoid->m_context) == PROJ_ERR_INVALID_OP_FILE_NOT_FOUND_OR_INVALID) {
            *why = "PROJ cannot read the geoid grid.";
            return nullptr;
        }
        proj_errno_reset(geoid->m_pj);
        return geoid;
    }

    int Height(double longitude, double latitude, double* height) override
    {
        if (!std::isfinite(longitude) || !std::isfinite(latitude) || std::fabs(latitude) > 90.0)
            return 1;
        // The shift of an ellipsoidal height of 0 is the geoid height.
        PJ_COORD c = proj_coord(proj_torad(longitude), proj_torad(latitude), 0.0, 0.0);
        proj_errno_reset(m_pj);
        PJ_COORD r = proj_trans(m_pj, PJ_FWD, c);
        if (r.v[2] == HUGE_VAL || !std::isfinite(r.v[2]) || proj_errno(m_pj) != 0) {
            proj_errno_reset(m_pj);
            return 1;
        }
        *height = r.v[2];
        return 0;
    }

private:
    PJ_CONTEXT* m_context = nullptr;
    PJ* m_pj = nullptr;
};

} // namespace

std::unique_ptr<CsGeoid> CsGeoid::Open(const std::string& path, std::string* why)
{
    std::string ignored;
    std::string& reason = why != nullptr ? *why : ignored;
    std::ifstream probe(path, std::ios::binary);
    if (!probe) {
        reason = "The geoid file does not exist.";
        return nullptr;
    }
    std::string name = Lower(path.substr(path.find_last_of('/') + 1));
    if (EndsWith(name, ".bin"))
        return OpenNgsBin(path, &reason);
    if (EndsWith(name, ".byn"))
        return OpenByn(path, &reason);
    if (EndsWith(name, ".gtx") || EndsWith(name, ".tif") || EndsWith(name, ".tiff"))
        return ProjGeoid::Open(path, &reason);
    reason = "The geoid file's layout is not one that can be read.";
    return nullptr;
}
