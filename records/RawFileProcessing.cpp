// Raw file processing: reading the raw file from its first record to its
// last and acting on each record, by the process mode.
#include "records/CRawFile.h"

#include "coordsys/CCoordSysConverter.h"
#include "coordsys/CLTParamDlg.h"
#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "gnss/CGnssController.h"
#include "mapview/CNDCUpdateLock.h"
#include "measure/CSetupManager.h"
#include "measure/CTraverseDefDlg.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CPointDatabase.h"
#include "model/CPointTable.h"
#include "platform/base/FileIo.h"
#include "platform/base/PathUtil.h"
#include "records/PointDescriptionField.h"
#include "shell/DbfContext.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/CT2Setup.h"
#include "totalstation/SightReduction.h"
#include "ui/ProgressWindow.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The points a refusal names, of those the point table refused.
constexpr int kRefusedNamed = 10;

// More comma-separated pieces than any record type reads.
constexpr int kMaxPieces = 32;

// Point survey types (pntSurv).
constexpr int kSurveyNull = 0;
constexpr int kSurveyControl = CRawFile::kPointSurveyControl;
constexpr int kSurveySideShot = CRawFile::kPointSurveySideShot;

// Roles handed to the point database.
constexpr int kRoleNull = 0;
constexpr int kRoleMeasured = 1;
constexpr int kRoleCalculated = 4;
constexpr int kRoleUserEntered = 6;
// The role of control points, which nothing but the crew's own edit changes.
constexpr int kControlPointRole = 7;

// The pieces of one record, split at commas. A note (a record that starts
// with "--") has one piece, its text; an empty record (or one that starts
// with a line end) reads as empty for every field. The record is split only
// as far as the fields asked for: records are read by the million.
struct RecordFields {
    struct Piece {
        const char* text;
        size_t length;
    };
    bool empty = false;
    bool note = false;
    std::string_view noteText;

    RecordFields(const char* record, size_t length)
        : m_next(record)
        , m_end(record + length)
        , m_baseline(length >= 3 && std::memcmp(record, "BL,", 3) == 0)
    {
        if (length == 0 || record[0] == '\n' || record[0] == '\r') {
            empty = true;
            return;
        }
        if (length >= 2 && record[0] == '-' && record[1] == '-') {
            note = true;
            noteText = std::string_view(record + 2, length - 2);
        }
    }
    explicit RecordFields(const char* record)
        : RecordFields(record, std::strlen(record))
    {
    }

    // Field `position`: the piece, or with `strip` the piece without its
    // two-character key, which must equal `key` when one is given (the value
    // is filled all the same).
    bool Get(int position, const char* key, bool strip, std::string_view& out, bool* quoted = nullptr) const
    {
        out = std::string_view();
        if (quoted != nullptr)
            *quoted = false;
        if (empty)
            return true;
        if (note) {
            out = position == 0 ? std::string_view("--") : noteText;
            return true;
        }
        if (position < 0 || !SplitTo(position))
            return false;
        std::string_view piece(m_pieces[position].text, m_pieces[position].length);
        if (!strip) {
            out = piece;
            return true;
        }
        out = piece.size() > 2 ? piece.substr(2) : std::string_view();
        const bool keyed = piece.size() >= 2 && piece[0] == key0(key) && piece[1] == key1(key);
        // A description ends its record (only BL has fields after one): it
        // runs to the end of the line, commas and all.
        const bool description = keyed && key[0] == '-' && key[1] == '-';
        if (description && !m_baseline)
            out = std::string_view(piece.data() + 2, static_cast<size_t>(m_end - (piece.data() + 2)));
        else if (!description && IsQuoted(piece)) {
            // A point ID holding a comma or an edge blank is written in
            // quotes: its text is what is between them, a doubled quote
            // within standing for one (UnquotedId).
            out = piece.substr(3, piece.size() - 4);
            if (quoted != nullptr)
                *quoted = true;
        }
        return key == nullptr || keyed;
    }

    std::string_view Type() const
    {
        std::string_view type;
        Get(0, nullptr, false, type);
        return type;
    }

private:
    // Splits until piece `position` exists; false when the record has no
    // such piece. Empty pieces between two commas do not count.
    bool SplitTo(int position) const
    {
        while (m_count <= position && m_count < kMaxPieces && m_next < m_end) {
            const char* start = m_next;
            const char* p = QuotedEnd(start);
            while (p < m_end && *p != ',')
                ++p;
            if (p > start)
                m_pieces[m_count++] = { start, static_cast<size_t>(p - start) };
            m_next = p + 1;
        }
        return position < m_count;
    }

    // A piece whose value (after its two-character key) opens with a quote
    // runs to the quote that a comma or the record's end follows, commas and
    // all; where no such quote comes before the description it is an
    // ordinary piece.
    // A quote within is doubled.
    const char* QuotedEnd(const char* start) const
    {
        if (m_end - start < 4 || start[2] != '"')
            return start;
        for (const char* q = start + 3; q < m_end; ++q) {
            // The description that ends a record is never part of an ID:
            // an older ID that merely opens with a quote ends before it.
            if (*q == ',' && m_end - q >= 3 && q[1] == '-' && q[2] == '-')
                return start;
            if (*q != '"')
                continue;
            if (q + 1 == m_end || q[1] == ',')
                return q + 1;
            if (q[1] == '"')
                ++q;
        }
        return start;
    }
    static bool IsQuoted(std::string_view piece)
    {
        return piece.size() >= 4 && piece[2] == '"' && piece.back() == '"';
    }

    static char key0(const char* key) { return key != nullptr ? key[0] : '\0'; }
    static char key1(const char* key) { return key != nullptr ? key[1] : '\0'; }

    mutable const char* m_next;
    const char* m_end;
    bool m_baseline = false;
    // Left unset beyond the count.
    mutable Piece m_pieces[kMaxPieces];
    mutable int m_count = 0;
};

// White space as the C library's scanning skips it (C locale).
inline bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A number as "%lf" scans it (leading white space and a '+' allowed, text
// after the number ignored); a value that is not finite does not count.
bool ParseDouble(std::string_view text, double& value)
{
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && IsSpace(*p))
        ++p;
    if (p < end && *p == '+' && p + 1 < end && *(p + 1) != '-')
        ++p;
    double parsed = 0.0;
    auto [next, error] = std::from_chars(p, end, parsed);
    if (error != std::errc() || next == p || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

// A whole number as "%d" scans it; one outside the int range does not count.
bool ParseInt(std::string_view text, int& value)
{
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && IsSpace(*p))
        ++p;
    if (p < end && *p == '+' && p + 1 < end && *(p + 1) != '-')
        ++p;
    int parsed = 0;
    auto [next, error] = std::from_chars(p, end, parsed);
    if (error != std::errc() || next == p)
        return false;
    value = parsed;
    return true;
}

// The text between an ID's quotes with each doubled quote made one, and
// without the quote that the writer puts between a comma and a dash (so
// that no ",--" stands within the quotes).
std::string UnquotedId(std::string_view inner)
{
    std::string id;
    id.reserve(inner.size());
    for (size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] == '"' && i > 0 && inner[i - 1] == ',' && i + 1 < inner.size() && inner[i + 1] == '-')
            continue;
        id.push_back(inner[i]);
        if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"')
            ++i;
    }
    return id;
}

// Reads the fields of one record; a field that fails marks the whole
// record as not read (its values are then not used).
struct FieldReader {
    explicit FieldReader(const RecordFields& read)
        : fields(read)
    {
    }
    const RecordFields& fields;
    bool ok = true;
    // The quoted IDs read, unquoted (a record has at most a few).
    std::string ids[4];
    int idCount = 0;

    std::string_view Text(int position, const char* key)
    {
        std::string_view value;
        if (!fields.Get(position, key, true, value))
            ok = false;
        return value;
    }
    // A point ID: quoted, as it stands; otherwise without the blanks
    // around it, as records always had them.
    std::string_view Id(int position, const char* key)
    {
        std::string_view value;
        bool quoted = false;
        if (!fields.Get(position, key, true, value, &quoted))
            ok = false;
        if (!quoted) {
            while (!value.empty() && value.front() == ' ')
                value.remove_prefix(1);
            while (!value.empty() && value.back() == ' ')
                value.remove_suffix(1);
            return value;
        }
        if (value.find('"') == std::string_view::npos)
            return value;
        std::string& id = ids[idCount++ % std::size(ids)];
        id = UnquotedId(value);
        return id;
    }
    double Double(int position, const char* key)
    {
        std::string_view text;
        double value = 0.0;
        if (!fields.Get(position, key, true, text) || !ParseDouble(text, value))
            ok = false;
        return value;
    }
    // A measured value a point is computed from: the no-value mark written
    // for an unset reading is a missing field like any other.
    double Measured(int position, const char* key)
    {
        const double value = Double(position, key);
        if (!cogo_is_valid(value))
            ok = false;
        return value;
    }
    int Int(int position, const char* key)
    {
        std::string_view text;
        int value = 0;
        if (!fields.Get(position, key, true, text) || !ParseInt(text, value))
            ok = false;
        return value;
    }
    // A field read only to choose a form: does not mark the record.
    bool Has(int position, const char* key)
    {
        std::string_view text;
        double value = 0.0;
        return fields.Get(position, key, true, text) && ParseDouble(text, value);
    }
};

template <size_t N> void CopyField(char (&field)[N], std::string_view text)
{
    size_t n = text.size() < N - 1 ? text.size() : N - 1;
    if (n > 0)
        std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

cogo_point_rec MakePoint(
    std::string_view id, double north, double east, double elevation, std::string_view code)
{
    cogo_point_rec point;
    cogo_point_init(&point);
    CopyField(point.id, id);
    CopyField(point.code, code);
    point.north = north;
    point.east = east;
    point.elevation = elevation;
    return point;
}

// The description field of a stored-point record (SP, AP, GS). A record
// that carries the point's role (RecordRole) holds the code, then ':' and
// the note when the point has one (PointDescriptionField.h); an older
// record holds the code alone, whole, ':' and all.
cogo_point_rec MakeStoredPoint(std::string_view id, double north, double east, double elevation,
    std::string_view description, bool withNote)
{
    if (!withNote)
        return MakePoint(id, north, east, elevation, description);
    const PointDescription read = ReadPointDescription(description);
    cogo_point_rec point = MakePoint(id, north, east, elevation, read.code);
    CopyField(point.note, read.note);
    return point;
}

// The point ID of a record's point (read as FieldReader::Id reads it); the
// point is no longer linked to any stored one.
CString TakeRecordId(cogo_point_rec* point)
{
    point->link = 0;
    return CString(point->id);
}

constexpr int Code(const char* type)
{
    return (static_cast<unsigned char>(type[0]) << 8) | static_cast<unsigned char>(type[1]);
}

// The role and survey type a point record carries before its description:
// the crew's edit of a stored point (SP or AP, "RL" and "PT"), which stands
// over whatever the records before made of the point, or any other record
// that stores a point (SP, GS, GK, OC or AP, "RO" and "PT"), which is stored
// as its plain form is, with that role. A record of an observed point (SS,
// TR, OB, SK) carries the role alone ("RO") where the point's differs from
// the one processing gives it or the point has a note; the observation
// makes its survey type. Older records carry neither.
enum class RoleForm { None, Edit, Stored };

struct RecordRole {
    RoleForm form = RoleForm::None;
    int role = 0;
    int survey = 0;
    int descriptionField = 5;
    // Only such records write a note after the code (MakeStoredPoint).
    bool WithNote() const { return form != RoleForm::None; }
};

bool IsObservedPointType(int type)
{
    return type == Code("SS") || type == Code("TR") || type == Code("OB") || type == Code("SK");
}

RecordRole ReadRecordRole(FieldReader& r, int type)
{
    RecordRole read;
    if (IsObservedPointType(type)) {
        read.descriptionField = 6;
        if (r.Has(6, "RO"))
            read = { RoleForm::Stored, r.Int(6, "RO"), 0, 7 };
        return read;
    }
    if ((type == Code("SP") || type == Code("AP")) && r.Has(5, "RL"))
        read = { RoleForm::Edit, r.Int(5, "RL"), r.Int(6, "PT"), 7 };
    else if ((type == Code("SP") || type == Code("GS") || type == Code("GK") || type == Code("OC")
                 || type == Code("AP"))
        && r.Has(5, "RO"))
        read = { RoleForm::Stored, r.Int(5, "RO"), r.Int(6, "PT"), 7 };
    return read;
}

int Code(std::string_view type)
{
    return type.size() == 2 ? (static_cast<unsigned char>(type[0]) << 8) | static_cast<unsigned char>(type[1])
                            : 0;
}

// The point a record stores or deletes, as processing reads it: a store of
// a typed, occupied, GNSS or adjusted point (SP, OC, GS, GK, AP) names it in
// its first field, a shot that stores the point it observes (SS, TR, OB, and
// SK where the stake shot stored one) in its foresight field, and DP the
// point it deletes. Empty for every other record, and for a stake shot that
// stored no point. Whatever looks for the records of a point goes through
// this, so that no record kind processing stores from is missed.
std::string_view PointOfRecord(FieldReader& r, int type, bool* deletes)
{
    *deletes = type == Code("DP");
    if (*deletes)
        return r.Id(1, "PN");
    if (type == Code("SP") || type == Code("OC") || type == Code("GS") || type == Code("GK") || type == Code("AP"))
        return r.Id(1, nullptr);
    if (IsObservedPointType(type))
        return r.Id(2, "FP");
    return std::string_view();
}

// The record types of the raw record language.
bool IsKnownType(int code)
{
    switch (code) {
    case Code("--"):
    case Code("JB"):
    case Code("MO"):
    case Code("OC"):
    case Code("BK"):
    case Code("BR"):
    case Code("LS"):
    case Code("SP"):
    case Code("AP"):
    case Code("DP"):
    case Code("RS"):
    case Code("SS"):
    case Code("TR"):
    case Code("OB"):
    case Code("RB"):
    case Code("RF"):
    case Code("RE"):
    case Code("OF"):
    case Code("CF"):
    case Code("DE"):
    case Code("SD"):
    case Code("SK"):
    case Code("GK"):
    case Code("SL"):
    case Code("SR"):
    case Code("OE"):
    case Code("AH"):
    case Code("BP"):
    case Code("EP"):
    case Code("BL"):
    case Code("CV"):
    case Code("GO"):
    case Code("GS"):
    case Code("CS"):
    case Code("HA"):
    case Code("VA"):
    case Code("CT"):
    case Code("RP"):
        return true;
    default:
        return false;
    }
}

// True when a text, without its line end, is no longer than a record: a
// longer line is no record (processing skips it), and the part of it a
// record's buffer would take must not be read as one.
bool FitsRecord(std::string_view text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    return text.size() <= static_cast<size_t>(CRawFileReader::kMaxRecordLength);
}

// Removes the line end (line feeds, and the carriage return of the disk
// form) in place; returns the length left.
size_t StripLineEnd(char* record)
{
    size_t n = std::strlen(record);
    while (n > 0 && (record[n - 1] == '\n' || record[n - 1] == '\r'))
        record[--n] = '\0';
    return n;
}

CString ToCString(std::string_view text)
{
    return CString(text.data(), static_cast<int>(text.size()));
}

CPointDatabase* Database()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr ? app->GetPointDatabase() : nullptr;
}

// The database's copy of the point of that ID, or a cleared record.
cogo_point_rec DatabasePoint(std::string_view id, bool* found = nullptr)
{
    cogo_point_rec point;
    cogo_point_init(&point);
    CPointDatabase* database = Database();
    CCgPoint* stored = database != nullptr ? database->FindPoint(ToCString(id)) : nullptr;
    if (stored != nullptr)
        stored->ToCogoPoint(&point);
    if (found != nullptr)
        *found = stored != nullptr;
    return point;
}

// Whether the text of a latitude has exactly 11 digits after its point:
// the decimal degrees the writers make; any other form is packed DMS.
bool HasElevenDecimals(std::string_view text)
{
    size_t point = text.find('.');
    if (point == std::string_view::npos)
        return false;
    size_t digits = 0;
    for (size_t i = point + 1; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        ++digits;
    return digits == 11;
}

} // namespace

// ---------------------------------------------------------- field readers

int CRawFile::GetField(char* record, int position, const char* key, CString& destination, int stripKey)
{
    if (record == nullptr) {
        destination.Empty();
        return 0;
    }
    const RecordFields fields(record, StripLineEnd(record));
    std::string_view value;
    bool quoted = false;
    int ok = fields.Get(position, key, stripKey == 1, value, &quoted) ? 1 : 0;
    destination = quoted ? ToCString(UnquotedId(value)) : ToCString(value);
    return ok;
}

int CRawFile::GetDoubleField(char* record, int position, const char* key, double& destination, int stripKey)
{
    CString text;
    if (!GetField(record, position, key, text, stripKey))
        return 0;
    return ParseDouble(text.str(), destination) ? 1 : 0;
}

int CRawFile::GetIntField(char* record, int position, const char* key, int& destination, int stripKey)
{
    CString text;
    if (!GetField(record, position, key, text, stripKey))
        return 0;
    return ParseInt(text.str(), destination) ? 1 : 0;
}

double CRawFile::AngleToDegrees(double value)
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return 0.0;
    // The no-value mark stays unset in every unit.
    if (!cogo_is_valid(value))
        return value;
    CUnitsSettings* units = app->GetUnitsSettings();
    switch (CUnitsSettings::GetBaseAngleUnit(units->GetAngleUnit(0))) {
    case CUnitsSettings::kUnitDegMinSec: {
        // The packed DDD.MMSSs value is read as its text. Ten decimals
        // (the seconds to a millionth) are more than any record holds and
        // few enough that a value such as 90.3, held as 90.29999...,
        // reads as 90 degrees 30 minutes and not 29 minutes 99.99 seconds.
        char text[400];
        std::snprintf(text, sizeof text, "%.10f", value);
        return units->ParseAngle(text, CUnitsSettings::kUnitDegMinSec, CUnitsSettings::kUnitDegrees);
    }
    case CUnitsSettings::kUnitGons:
        return units->ConvertAngle(value, CUnitsSettings::kUnitGons, CUnitsSettings::kUnitDegrees);
    case CUnitsSettings::kUnitRadians:
        return units->ConvertAngle(value, CUnitsSettings::kUnitRadians, CUnitsSettings::kUnitDegrees);
    default:
        return 0.0;
    }
}

// ------------------------------------------------------------ one record

int CRawFile::InterpretRecord(char* record, cogo_job_rec* job)
{
    if (record == nullptr)
        return 0;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return Interpret(record, std::strlen(record), job);
}

int CRawFile::Interpret(char* record, size_t length, cogo_job_rec* job)
{
    while (length > 0 && (record[length - 1] == '\n' || record[length - 1] == '\r'))
        record[--length] = '\0';
    const RecordFields fields(record, length);
    const bool checkOnly = job == nullptr;
    cogo_job_rec scratch;
    if (checkOnly) {
        cogo_job_settings_clear(&scratch);
        job = &scratch;
    }
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return 0;
    CUnitsSettings* units = app->GetUnitsSettings();
    // The check reads a record as outside processing, whatever processing
    // is under way around it (its progress window lets the editor run).
    const bool report = m_report && !checkOnly;
    const bool gnssPositions = m_gnssPositions && !checkOnly;
    const bool normal = !gnssPositions && !report;
    const bool stakeRecords = report && !gnssPositions;
    const int type = Code(fields.Type());
    if (!checkOnly)
        m_lastRecordKnown = fields.empty || IsKnownType(type);
    FieldReader r { fields };

    switch (type) {
    case Code("MO"): {
        if (!normal)
            return 1;
        int ad = r.Int(1, "AD");
        int un = r.Int(2, "UN");
        double sf = r.Measured(3, "SF");
        int ec = r.Int(4, "EC");
        int au = r.Int(6, "AU");
        // A code the record does not have, or a scale factor the library
        // cannot take, is a damaged record: read as it stands it would turn
        // a feet project into metres or put a factor in the project that the
        // lengths do not use. It is skipped and named; the settings before
        // it stand.
        auto known = [](int code) { return code >= 0 && code <= 2; };
        if (!r.ok || !known(ad) || !known(un) || !known(au) || !cogo_scale_factor_usable(sf))
            return 0;
        job->scale_factor = sf;
        if (checkOnly)
            return 1;
        units->SetDirectionType(ad == 1 || ad == 2 ? ad : 0, 0);
        int distance = un == 0 ? CUnitsSettings::kUnitFoot
            : un == 2          ? CUnitsSettings::kUnitUsFoot
                               : CUnitsSettings::kUnitMetre;
        if (CUnitsSettings::GetBaseDistanceUnit(units->GetLengthUnit(0))
            != CUnitsSettings::GetBaseDistanceUnit(distance))
            units->SetDistanceUnits(distance, 0);
        int angle = au == 1 ? CUnitsSettings::kUnitGons
            : au == 2       ? CUnitsSettings::kUnitRadians
                            : CUnitsSettings::kUnitDegMinSec;
        if (CUnitsSettings::GetBaseAngleUnit(units->GetAngleUnit(0))
            != CUnitsSettings::GetBaseAngleUnit(angle))
            units->SetAngleUnit(angle, 0);
        cogo_set_scale_factor(sf);
        app->GetInstrument()->SetEarthCurvature(ec);
        m_modeRecordApplied = true;
        return 1;
    }
    case Code("CS"): {
        if (!normal)
            return 1;
        std::string_view zone = r.Text(3, "ZN");
        if (!r.ok)
            return 0;
        if (!checkOnly) {
            app->SetHorizontalSystem(ToCString(zone));
            if (app->GetGnssController()->IsConnected())
                app->GetGnssController()->GetConverter()->UseProjectSystems(1);
        }
        return 1;
    }
    case Code("EP"):
    case Code("BP"): {
        if (report)
            return 1;
        std::string_view latitudeText = r.Text(2, "LA");
        double latitude = r.Double(2, "LA");
        double longitude = r.Double(3, "LN");
        double height = r.Double(4, "HT");
        double sd[3] = { 0.0, 0.0, 0.0 };
        if (type == Code("EP")) {
            if (r.Has(5, "RH")) {
                sd[0] = sd[1] = r.Double(5, "RH");
                sd[2] = r.Double(6, "RV");
            } else {
                sd[0] = r.Double(5, "RN");
                sd[1] = r.Double(6, "RE");
                sd[2] = r.Double(7, "RV");
            }
        }
        if (!r.ok)
            return 0;
        if (checkOnly)
            return 1;
        if (!HasElevenDecimals(latitudeText)) {
            latitude = AngleToDegrees(latitude);
            longitude = AngleToDegrees(longitude);
        }
        m_gnssLatitude = latitude;
        m_gnssLongitude = longitude;
        m_gnssHeight = height;
        if (gnssPositions)
            GnssWorkingPosition();
        if (type == Code("EP"))
            std::memcpy(m_gnssSd, sd, sizeof sd);
        return 1;
    }
    case Code("GO"): {
        if (report)
            return 1;
        double azimuth = r.Measured(2, "AZ");
        double zenith = r.Measured(3, "ZE");
        double slope = r.Measured(4, "SD");
        double deviceHeight = r.Double(5, "HI");
        double targetHeight = r.Double(6, "HR");
        if (!r.ok)
            return 0;
        if (gnssPositions && cogo_is_valid(m_gnssPoint.east) && cogo_is_valid(m_gnssPoint.north)
            && cogo_is_valid(m_gnssPoint.elevation)) {
            double z = AngleToDegrees(zenith) * cogo_pi / 180.0;
            double horizontal = slope * std::sin(z);
            double vertical = slope * std::cos(z);
            double elevation = m_gnssPoint.elevation;
            cogo_point_by_bearing(&m_gnssPoint, AngleToDegrees(azimuth), horizontal, &m_gnssPoint);
            // Without both heights the offset point's elevation is unknown.
            m_gnssPoint.elevation = cogo_is_valid(deviceHeight) && cogo_is_valid(targetHeight)
                ? elevation + deviceHeight - targetHeight + vertical
                : cogo_no_value;
        }
        return 1;
    }
    default:
        break;
    }

    if (type == Code("GS") && gnssPositions && !report) {
        std::string_view id = r.Id(1, nullptr);
        double north = r.Double(2, "N ");
        double east = r.Double(3, "E ");
        double elevation = r.Double(4, "EL");
        const RecordRole recorded = ReadRecordRole(r, type);
        std::string_view description = r.Text(recorded.descriptionField, "--");
        if (!r.ok)
            return 0;
        if (cogo_is_valid(m_gnssPoint.east) && cogo_is_valid(m_gnssPoint.north)
            && cogo_is_valid(m_gnssPoint.elevation)) {
            bool found = false;
            cogo_point_rec point = DatabasePoint(id, &found);
            if (!found)
                point = MakeStoredPoint(id, north, east, elevation, description, recorded.WithNote());
            point.east = m_gnssPoint.east;
            point.north = m_gnssPoint.north;
            point.elevation = m_gnssPoint.elevation;
            // Appended at the end of the file: the reading goes on where it
            // was and meets the record when it gets there.
            WriteAdjustedPoint(&point);
        } else {
            CString note;
            note.Format(LoadFormatStr(25752, "Unable to calculate point %s").c_str(), ToCString(id).c_str());
            WriteNote(note);
            m_processingError = true;
        }
        return 1;
    }

    if (normal) {
        switch (type) {
        case Code("SP"):
        case Code("OC"):
        case Code("GS"):
        case Code("GK"):
        case Code("AP"): {
            // A GNSS stake store (GK) stores its point as a GNSS store does.
            const bool gnss = type == Code("GS") || type == Code("GK");
            std::string_view id = r.Id(1, nullptr);
            double north = r.Double(2, "N ");
            double east = r.Double(3, "E ");
            double elevation = r.Double(4, "EL");
            const RecordRole recorded = ReadRecordRole(r, type);
            const bool edited = recorded.form == RoleForm::Edit;
            const int editedRole = recorded.role;
            const int editedSurvey = recorded.survey;
            std::string_view description = r.Text(recorded.descriptionField, "--");
            if (!r.ok)
                return 0;
            // A stake shot that stored no point has no ID.
            if (checkOnly || (type == Code("GK") && id.empty()))
                return 1;
            m_lastPointId = ToCString(id);
            // A scan reads these by the thousand and stores none of them.
            if (!m_recompute && !gnss)
                return 1;
            cogo_point_rec point = type == Code("OC") ? MakePoint(id, north, east, elevation, description)
                                                      : MakeStoredPoint(
                                                          id, north, east, elevation, description, recorded.WithNote());
            if (edited) {
                StoreEditedPoint(&point, editedRole, editedSurvey);
                return 1;
            }
            bool adjusted = type == Code("AP") && !m_secondPass;
            if (adjusted)
                m_adjustedSeen = true;
            int role = gnss ? kRoleMeasured
                : type == Code("AP") ? kRoleCalculated
                                     : kRoleUserEntered;
            if (recorded.form == RoleForm::Stored && type != Code("AP"))
                StoreRecordPoint(&point, 0, 0, recorded.role, recorded.survey);
            else
                StoreRecordPoint(
                    &point, 0, adjusted ? 1 : 0, recorded.form == RoleForm::Stored ? recorded.role : role);
            if (gnss)
                SetPointGnssData(&point);
            return 1;
        }
        case Code("DP"): {
            std::string_view id = r.Id(1, "PN");
            if (!r.ok)
                return 0;
            if (!checkOnly && m_recompute) {
                CPointDatabase* database = Database();
                const CString deleted = ToCString(id);
                if (database != nullptr && database->FindPoint(deleted) != nullptr && database->RemovePoint(deleted)
                    && std::find(m_deletedIds.begin(), m_deletedIds.end(), deleted) == m_deletedIds.end())
                    m_deletedIds.push_back(deleted);
            }
            return 1;
        }
        case Code("BK"): {
            std::string_view occupied = r.Id(1, "OP");
            std::string_view backsight = r.Id(2, "BP");
            // An orientation with an unset azimuth or circle reading would
            // turn every later shot: the record is skipped like any
            // unreadable one and the orientation before it stands.
            double azimuth = r.Measured(3, "BS");
            double circle = r.Measured(4, "BC");
            if (!r.ok)
                return 0;
            if (checkOnly)
                return 1;
            // The record carries no slope distance to the backsight.
            CT2Setup* setup = app->GetSetupManager()->GetCurrentSetup();
            setup->Clear();
            setup->SetStationPoint(ToCString(occupied));
            setup->SetBacksightPoint(ToCString(backsight));
            setup->SetBacksightAzimuth(AngleToDegrees(azimuth));
            setup->SetReferences({ AngleToDegrees(circle), 90.0, cogo_no_value, m_lastRodHeight });
            setup->SetInstrumentHeight(m_lastInstrumentHeight);
            return 1;
        }
        case Code("BR"): {
            std::string_view occupied = r.Id(1, "OP");
            std::string_view backsight = r.Id(2, "BP");
            // The zenith and distance to the backsight may be unset; its
            // circle reading may not.
            double circle = r.Measured(3, "AR");
            double zenith = r.Double(4, "ZE");
            double slope = r.Double(5, "SD");
            if (!r.ok)
                return 0;
            if (checkOnly)
                return 1;
            CT2Setup* setup = app->GetSetupManager()->GetCurrentSetup();
            setup->SetStationPoint(ToCString(occupied));
            setup->SetBacksightPoint(ToCString(backsight));
            setup->SetReferences({ AngleToDegrees(circle), AngleToDegrees(zenith), slope, m_lastRodHeight });
            return 1;
        }
        case Code("LS"): {
            double instrumentHeight = r.Double(1, "HI");
            double rodHeight = r.Double(2, "HR");
            if (!r.ok)
                return 0;
            if (checkOnly)
                return 1;
            m_lastInstrumentHeight = instrumentHeight;
            m_lastRodHeight = rodHeight;
            app->GetInstrument()->SetObservation(
                units->ConvertDistance(instrumentHeight, 0, CUnitsSettings::kUnitMetre), 4);
            return 1;
        }
        case Code("HA"): {
            double north = r.Double(1, "N ");
            double east = r.Double(2, "E ");
            double translationNorth = r.Double(3, "TH");
            double translationEast = r.Double(4, "TE");
            double rotation = r.Double(5, "RT");
            double scale = r.Double(6, "SC");
            if (!r.ok)
                return 0;
            if (checkOnly)
                return 1;
            // The GNSS thread transforms with these while they change.
            auto lock = app->GetLTParamDlg()->LockParameters();
            LTParameters& p = job->localization;
            p.origin_north = north;
            p.origin_east = east;
            p.translation_north = translationNorth;
            p.translation_east = translationEast;
            p.rotation = rotation;
            p.scale = scale;
            return 1;
        }
        case Code("VA"): {
            double constant = r.Double(4, "LZ");
            double slopeNorth = r.Double(5, "SO");
            double slopeEast = r.Double(6, "SA");
            std::string_view system = r.Text(7, "GN");
            if (!r.ok)
                return 0;
            if (checkOnly)
                return 1;
            {
                auto lock = app->GetLTParamDlg()->LockParameters();
                LTParameters& p = job->localization;
                p.vertical_constant = constant;
                p.slope_east = slopeEast;
                p.slope_north = slopeNorth;
            }
            app->SetVerticalSystem(ToCString(system));
            if (app->GetGnssController()->IsConnected())
                app->GetGnssController()->GetConverter()->UseProjectSystems(1);
            return 1;
        }
        case Code("CT"): {
            std::string_view id = r.Id(1, "PN");
            int use = r.Int(2, "DM");
            if (!r.ok)
                return 0;
            if (!checkOnly)
                app->GetLTParamDlg()->SetPairUse(ToCString(id), use);
            return 1;
        }
        case Code("RP"): {
            std::string_view id = r.Id(1, "PN");
            double north = r.Double(2, "N ");
            double east = r.Double(3, "E ");
            double elevation = r.Double(4, "EL");
            if (!r.ok)
                return 0;
            if (!checkOnly)
                app->GetLTParamDlg()->SetPairSource(ToCString(id), north, east, elevation);
            return 1;
        }
        case Code("SS"):
        case Code("SK"):
        case Code("TR"): {
            // A stake shot (SK) that stored a point stores it as a side shot
            // does; one that stored none (no FP) only sets the staking
            // report's row, which processing does not write.
            bool traverse = type == Code("TR");
            if (type == Code("SK")) {
                std::string_view staked = r.Id(2, "FP");
                if (!r.ok)
                    return 0;
                if (staked.empty())
                    return 1;
            }
            if (!m_recompute && !checkOnly && !traverse) {
                std::string_view foresight = r.Id(2, "FP");
                if (!r.ok)
                    return 0;
                m_lastPointId = ToCString(foresight);
                return 1;
            }
            std::string_view occupiedId = traverse ? r.Id(1, "OP") : std::string_view();
            double circle = r.Measured(3, "AR");
            double zenith = r.Measured(4, "ZE");
            double slope = r.Measured(5, "SD");
            std::string_view foresightId = r.Id(2, "FP");
            const RecordRole recorded = ReadRecordRole(r, type);
            std::string_view description = r.Text(recorded.descriptionField, "--");
            if (!r.ok)
                return 0;
            if (checkOnly)
                return 1;
            cogo_obs_rec observation { AngleToDegrees(circle), AngleToDegrees(zenith), slope,
                m_lastRodHeight };
            cogo_point_rec point = MakeStoredPoint(
                foresightId, cogo_no_value, cogo_no_value, cogo_no_value, description, recorded.WithNote());
            int computed = app->GetInstrument()->ComputeObservedPoint(observation.horizontal_angle,
                observation.zenith_angle, observation.slope_distance, observation.target_height, &point, 1,
                nullptr);
            m_lastPointId = ToCString(foresightId);
            if (m_recompute) {
                if (computed)
                    StoreRecordPoint(&point, 1, 0, recorded.WithNote() ? recorded.role : kRoleMeasured);
                else
                    m_processingError = true;
            }
            if (!traverse)
                return 1;

            // The traverse: a shot from the last foresight moves the
            // traverse forward; one from any other station starts a new one.
            cogo_traverse_block& t = job->traverse;
            cogo_point_rec occupied = DatabasePoint(occupiedId);
            CTraverseDefDlg* definition = app->GetSetupManager()->GetTraverseDefinitionDlg();
            if (occupied.link != 0 && occupied.link == t.last_foresight.link) {
                t.total_length += SightHorizontalDistance(t.last_traverse_observation);
                t.segment_count += 1;
                definition->AddNode(&t.last_foresight, nullptr, 2);
            } else if (occupied.link != t.last_occupied.link) {
                definition->StartTraverse();
            }
            CT2Setup* setup = app->GetSetupManager()->GetCurrentSetup();
            t.last_instrument_height = units->ConvertDistance(
                app->GetInstrument()->GetObservation(4), CUnitsSettings::kUnitMetre, 0);
            t.last_backsight_azimuth = setup->GetBacksightAzimuth();
            t.last_backsight_observation = setup->GetReferences();
            cogo_point_rec* backsight = setup->GetBacksightCoords();
            if (backsight != nullptr)
                t.last_backsight_point = *backsight;
            else
                cogo_point_init(&t.last_backsight_point);
            t.last_occupied = occupied;
            t.last_foresight = DatabasePoint(foresightId);
            t.last_traverse_observation = observation;
            return 1;
        }
        case Code("OB"): {
            if (!m_recompute && !checkOnly) {
                std::string_view foresight = r.Id(2, "FP");
                if (!r.ok)
                    return 0;
                m_lastPointId = ToCString(foresight);
                return 1;
            }
            double azimuth = r.Measured(3, "AZ");
            double zenith = r.Measured(4, "ZE");
            double slope = r.Measured(5, "SD");
            std::string_view occupiedId = r.Id(1, "OP");
            std::string_view foresightId = r.Id(2, "FP");
            const RecordRole recorded = ReadRecordRole(r, type);
            std::string_view description = r.Text(recorded.descriptionField, "--");
            if (!r.ok)
                return 0;
            if (checkOnly)
                return 1;
            bool found = false;
            cogo_point_rec station = DatabasePoint(occupiedId, &found);
            cogo_point_rec point = MakeStoredPoint(
                foresightId, cogo_no_value, cogo_no_value, cogo_no_value, description, recorded.WithNote());
            int computed = 0;
            if (found) {
                // Backsight azimuth 180 and circle 0 make the observation's
                // horizontal angle the direction itself.
                cogo_obs_rec observation { AngleToDegrees(azimuth), AngleToDegrees(zenith), slope, 0.0 };
                computed = cogo_obs_to_point(&observation, 180.0, 0.0, &station, 0.0, &point);
            }
            m_lastPointId = ToCString(foresightId);
            if (computed)
                StoreRecordPoint(&point, 1, 0, recorded.WithNote() ? recorded.role : kRoleNull);
            else
                m_processingError = true;
            return 1;
        }
        default:
            return 1;
        }
    }

    if (!stakeRecords)
        return 1;
    cogo_stake_rec& stake = job->stake;
    switch (type) {
    case Code("CF"): {
        if (r.Has(1, "ST")) {
            double station = r.Double(1, "ST");
            int direction = r.Int(2, "OD");
            double length = r.Double(3, "OL");
            double elevation = r.Double(4, "EL");
            double grade = r.Double(5, "GD");
            if (!r.ok)
                return 0;
            stake.station = station;
            stake.offset_direction = direction;
            stake.offset_length = length;
            stake.elevation = elevation;
            stake.grade = grade;
        } else {
            double elevation = r.Double(1, "EL");
            double grade = r.Double(2, "GD");
            if (!r.ok)
                return 0;
            stake.elevation = elevation;
            stake.grade = grade;
        }
        return 1;
    }
    case Code("DE"): {
        std::string_view id = r.Id(1, "PN");
        double north = r.Double(2, "N ");
        double east = r.Double(3, "E ");
        double elevation = r.Double(4, "EL");
        std::string_view description = r.Text(5, "--");
        if (!r.ok)
            return 0;
        stake.design_point = MakePoint(id, north, east, elevation, description);
        return 1;
    }
    case Code("SD"): {
        double north = r.Double(1, "ND");
        double east = r.Double(2, "ED");
        double level = r.Double(3, "LD");
        if (!r.ok)
            return 0;
        stake.delta_north = north;
        stake.delta_east = east;
        stake.cut_fill = level;
        return 1;
    }
    case Code("OE"): {
        double station = r.Double(1, "ST");
        double value = r.Double(2, "OE");
        if (!r.ok)
            return 0;
        stake.station = station;
        stake.offset_elevation = value;
        stake.block_kind = cogo_stake_offset;
        return 1;
    }
    case Code("SL"):
    case Code("SR"): {
        cogo_stake_rec s = stake;
        s.station = r.Double(1, "ST");
        s.offset_direction = r.Int(2, "OD");
        s.elevation = r.Double(3, "EL");
        s.grade = r.Double(4, "GD");
        s.ahead_on_station = r.Double(5, "AS");
        s.hinge_distance = r.Double(6, "HH");
        s.hinge_height = r.Double(7, "VH");
        s.centre_line_distance = r.Double(8, "HC");
        s.centre_line_height = r.Double(9, "VC");
        s.cut_fill_flag = r.Int(10, "CF");
        s.design_slope = r.Double(11, "DS");
        s.observed_slope = r.Double(12, "OB");
        if (type == Code("SR"))
            s.offset_length = r.Double(13, "OL");
        if (!r.ok)
            return 0;
        s.block_kind = type == Code("SR") ? cogo_stake_slope_setback : cogo_stake_slope;
        stake = s;
        return 1;
    }
    case Code("SK"):
    case Code("GK"): {
        bool gnss = type == Code("GK");
        std::string_view id = gnss ? r.Id(1, "PN") : r.Id(2, "FP");
        const RecordRole recorded = ReadRecordRole(r, type);
        std::string_view description = r.Text(recorded.descriptionField, "--");
        if (!r.ok)
            return 0;
        CopyField(stake.as_built_point.id, id);
        // The report's description is the point's code, as it always was.
        if (recorded.WithNote())
            CopyField(stake.as_built_point.code, ReadPointDescription(description).code);
        else
            CopyField(stake.as_built_point.code, description);
        WriteStakeReport(job);
        cogo_stake_clear(&stake);
        return 1;
    }
    default:
        return 1;
    }
}

// --------------------------------------------------------------- GNSS

void CRawFile::GnssWorkingPosition()
{
    CKestrelwickApp* app = GetApp();
    CUnitsSettings* units = app->GetUnitsSettings();
    double north = 0.0, east = 0.0, elevation = 0.0;
    double height = units->ConvertDistance(m_gnssHeight, 0, CUnitsSettings::kUnitMetre);
    int result = app->GetGnssController()->GetConverter()->GeodeticToGrid(
        m_gnssLatitude, m_gnssLongitude, height, &north, &east, &elevation);
    if (result == CCoordSysConverter::kFailed) {
        m_gnssPoint.east = cogo_no_value;
        m_gnssPoint.north = cogo_no_value;
        m_gnssPoint.elevation = cogo_no_value;
        return;
    }
    east = units->ConvertDistance(east, CUnitsSettings::kUnitMetre, 0);
    north = units->ConvertDistance(north, CUnitsSettings::kUnitMetre, 0);
    elevation = units->ConvertDistance(elevation, CUnitsSettings::kUnitMetre, 0);
    app->GetLTParamDlg()->Transform(&east, &north, &elevation, nullptr, nullptr, nullptr);
    m_gnssPoint.east = east;
    m_gnssPoint.north = north;
    m_gnssPoint.elevation = elevation;
}

void CRawFile::SetPointGnssData(const cogo_point_rec* point)
{
    CPointDatabase* database = Database();
    CCgPoint* stored = database != nullptr && point != nullptr ? database->FindPoint(point->id) : nullptr;
    if (stored == nullptr)
        return;
    CUnitsSettings* units = GetApp()->GetUnitsSettings();
    auto metres
        = [units](double value) { return units->ConvertDistance(value, 0, CUnitsSettings::kUnitMetre); };
    stored->SetGnssData(m_gnssLatitude, m_gnssLongitude, metres(m_gnssHeight), metres(m_gnssSd[0]),
        metres(m_gnssSd[1]), metres(m_gnssSd[2]));
}

// -------------------------------------------------------- storing points

void CRawFile::StoreRecordPoint(cogo_point_rec* point, int observed, int adjusted, int role, int surveyType)
{
    if (!m_recompute || point == nullptr)
        return;
    const CString id = TakeRecordId(point);
    // A record carries the note the point had; one without a note (every
    // older observation record) keeps the note of the point stored.
    const bool noted = point->note[0] != '\0';
    CPointDatabase* database = Database();
    if (database == nullptr || id.IsEmpty())
        return;

    if (CCgPoint* existing = database->FindPoint(id)) {
        // Points adjusted by AP records win over observations that would
        // move them; a plain SP never overwrites an observed point. A
        // control point is never modified: the point database would refuse
        // it with a message for every record, and processing is not the
        // crew modifying anything, so it is kept without one.
        int survey = existing->GetPntSurv();
        bool neither = !observed && !adjusted;
        bool keep = (survey == kSurveySideShot && neither) || (survey == kSurveyControl && neither)
            || (survey == kSurveyControl && observed) || !m_update || existing->GetRole() == kControlPointRole;
        if (!noted)
            CopyField(point->note, existing->GetNote().str());
        if (keep)
            return;
    }
    if (!TableHoldsPoint(*point, id))
        return;
    const bool carried = surveyType >= 0;
    if (!StoreInTable(point, id, role, carried ? surveyType : kSurveyNull))
        return;
    if (CCgPoint* stored = database->FindPoint(id)) {
        // The role and survey type the record carries, as the point had them.
        if (carried) {
            stored->SetRole(role);
            stored->SetPntSurv(surveyType);
        }
        if (observed == 1)
            stored->SetPntSurv(kSurveySideShot);
        if (adjusted == 1)
            stored->SetPntSurv(kSurveyControl);
    }
}

bool CRawFile::TableHoldsPoint(const cogo_point_rec& point, const CString& id)
{
    // The project's point table would keep the point cut (a longer code or
    // note) or blank (a coordinate wider than its field): it is not stored,
    // and named when processing ends, as the import names such lines.
    // An ID with a blank at an end (an older raw file quotes it) would come
    // back from the table as another ID: it is named the same way.
    CPointDatabase* database = Database();
    const bool edgeBlank = CPointDatabase::HasEdgeBlank(id);
    if (!edgeBlank
        && (database == nullptr || !database->GetCollection()->HasOpenTable() || CPointTable::HoldsWhole(point)))
        return true;
    if (!m_secondPass) {
        constexpr int kNamed = 10;
        if (m_notHeldCount < kNamed)
            m_notHeld += (m_notHeldCount > 0 ? ", " : "") + (edgeBlank ? "\"" + id + "\"" : id);
        else if (m_notHeldCount == kNamed)
            m_notHeld += ", ...";
        ++m_notHeldCount;
    }
    return false;
}

bool CRawFile::StoreInTable(cogo_point_rec* point, const CString& id, int role, int surveyType)
{
    CPointDatabase* database = Database();
    if (database == nullptr)
        return false;
    CKestrelwickApp* app = GetApp();
    CDbfContext* context = app != nullptr ? app->GetDbfContext() : nullptr;
    Code4* engine = context != nullptr ? &context->GetCode4() : nullptr;
    if (engine != nullptr)
        engine->errorSet(0);
    if (database->StorePoint(point, 1, 1, role, 0, surveyType, 1, 0, 0, 1) == 1)
        return true;
    // Only the table's own refusals are counted here: a point the table
    // cannot hold whole is named apart, a control point is never stored.
    if (engine == nullptr || engine->errorCode() == 0)
        return false;
    if (m_refusedReason.IsEmpty()) {
        // The engine names the file in front of its reason.
        std::string reason = engine->errorText();
        const size_t named = reason.find(".dbf: ");
        if (named != std::string::npos)
            reason.erase(0, named + 6);
        m_refusedReason = reason.c_str();
    }
    if (m_refusedCount < kRefusedNamed)
        m_refused += (m_refusedCount > 0 ? ", " : "") + id;
    ++m_refusedCount;
    return false;
}

void CRawFile::StoreEditedPoint(cogo_point_rec* point, int role, int surveyType)
{
    if (!m_recompute || point == nullptr)
        return;
    const CString id = TakeRecordId(point);
    CPointDatabase* database = Database();
    if (database == nullptr || id.IsEmpty())
        return;
    // The edit stands over whatever the records before made of the point,
    // observed or adjusted, in both passes, with the note it carries (an
    // edit may have cleared it). A control point the crew cannot modify,
    // and only mode 3 replaces points.
    if (CCgPoint* existing = database->FindPoint(id))
        if (!m_update || existing->GetRole() == kControlPointRole)
            return;
    if (!TableHoldsPoint(*point, id))
        return;
    if (!StoreInTable(point, id, role, surveyType))
        return;
    if (CCgPoint* stored = database->FindPoint(id)) {
        stored->SetRole(role);
        stored->SetPntSurv(surveyType);
    }
}

// --------------------------------------------------------- next point ID

void CRawFile::SetNextPointId(CString lastPointId)
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    if (!app->GetAlphanumericIds()) {
        long number = std::strtol(lastPointId, nullptr, 10);
        if (number < app->GetPointIdRangeMin())
            lastPointId.Format("%d", app->GetPointIdRangeMin());
    }
    app->GetSetupManager()->SetNextPointIdText(lastPointId);
}

// ------------------------------------------------- points of a record

int CRawFile::GetRecordPoints(const char* record, const char* backsightRecord, cogo_point_rec* backsight,
    double* backsightAzimuth, cogo_point_rec* occupied, cogo_point_rec* foresight,
    cogo_point_rec* traverseForesight)
{
    cogo_point_rec scratch[4];
    cogo_point_rec* outputs[4] = { backsight, occupied, foresight, traverseForesight };
    for (int i = 0; i < 4; ++i) {
        if (outputs[i] == nullptr)
            outputs[i] = &scratch[i];
        cogo_point_init(outputs[i]);
    }
    double azimuthScratch = 0.0;
    if (backsightAzimuth == nullptr)
        backsightAzimuth = &azimuthScratch;
    *backsightAzimuth = 0.0;
    if (record == nullptr || !FitsRecord(record))
        return 0;

    char text[CRawFileReader::kBufferSize];
    std::snprintf(text, sizeof text, "%s", record);
    StripLineEnd(text);
    const RecordFields fields(text);
    FieldReader r { fields };
    int result = 1;
    // The point of a field; "0" names no backsight point and is no error.
    auto lookup = [&](std::string_view id, cogo_point_rec* out, bool zeroAllowed) {
        if (!r.ok) {
            result = 0;
            return;
        }
        if (zeroAllowed && id == std::string_view("0"))
            return;
        bool found = false;
        *out = DatabasePoint(id, &found);
        if (!found)
            result = 0;
    };

    const int type = Code(fields.Type());
    switch (type) {
    case Code("OC"):
        lookup(r.Id(1, "OP"), outputs[1], false);
        break;
    case Code("BK"):
        lookup(r.Id(1, "OP"), outputs[1], false);
        lookup(r.Id(2, "BP"), outputs[0], true);
        break;
    case Code("SS"):
    case Code("SK"):
    case Code("TR"): {
        lookup(r.Id(1, "OP"), outputs[1], false);
        lookup(r.Id(2, "FP"), type == Code("TR") ? outputs[3] : outputs[2], false);
        if (backsightRecord != nullptr && backsightRecord[0] != '\0') {
            if (!FitsRecord(backsightRecord)) {
                result = 0;
                break;
            }
            char bk[CRawFileReader::kBufferSize];
            std::snprintf(bk, sizeof bk, "%s", backsightRecord);
            StripLineEnd(bk);
            const RecordFields bkFields(bk);
            FieldReader b { bkFields };
            std::string_view id = b.Id(2, "BP");
            double azimuth = b.Double(3, "BS");
            if (!b.ok) {
                result = 0;
                break;
            }
            lookup(id, outputs[0], true);
            if (result == 1)
                *backsightAzimuth = AngleToDegrees(azimuth);
        }
        break;
    }
    case Code("SP"):
    case Code("GS"):
    case Code("AP"):
        lookup(r.Id(1, nullptr), outputs[2], false);
        break;
    default:
        result = 0;
        break;
    }
    return result;
}

// ------------------------------------------------------------ processing

void CRawFile::ApplyModeSwitches(int mode)
{
    m_recompute = mode == kModeRecompute || mode == kModeRecomputeUpdate;
    m_update = mode == kModeRecomputeUpdate;
    m_gnssPositions = mode == kModeGnssPositions;
    m_editorLoad = mode == kModeEditorLoad;
    m_report = mode == kModeCutSheet;
    m_sdrExport = mode == kModeSdr33;
}

bool CRawFile::CreateOutput(const CString& path)
{
    if (path.IsEmpty())
        return false;
    // Made (or found) now, so that a place that cannot be written is known
    // before the first record; the content replaces it in one step at the
    // end.
    const std::string os = OsPath(path);
    int fd = ::open(os.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    const bool made = fd >= 0;
    if (fd < 0 && errno == EEXIST)
        fd = ::open(os.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    m_outputOpen = true;
    m_outputMade = made;
    m_outputPath = path;
    m_output.clear();
    return true;
}

bool CRawFile::FinishOutput()
{
    bool ok = WriteFileAtomic(m_outputPath, m_output);
    if (!ok && m_outputMade) {
        // The empty file made to try the place goes again, so that nothing
        // at the output's name passes for a written export or report.
        const int err = errno;
        struct stat st {};
        const std::string os = OsPath(m_outputPath);
        if (::stat(os.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0)
            ::unlink(os.c_str());
        errno = err;
    }
    m_outputOpen = false;
    m_outputMade = false;
    m_output.clear();
    return ok;
}

void CRawFile::ExportLine(const char* line)
{
    if (!m_outputOpen)
        return;
    // Text file: every line ends in CR LF.
    for (const char* p = line; *p != '\0'; ++p) {
        if (*p == '\n')
            m_output.push_back('\r');
        m_output.push_back(*p);
    }
}

int CRawFile::Process(int mode, const CString& outputPath, int option)
{
    int result = 1;
    bool showError = false;
    CString skipped;
    CString notHeld;
    CString refused;
    {
        // The map is drawn once, when processing ends.
        CNDCUpdateLock mapLock;
        WriteScope scope(this);
        CKestrelwickApp* app = GetApp();
        if (app == nullptr)
            return 0;
        cogo_job_rec* job = app->GetJobSettings();
        // The report reads the file's stake records into a job of its own:
        // the live one holds the stake the crew is on, which the next stake
        // records (a slope stake's setback) are written from.
        cogo_job_rec reportJob;
        if (mode == kModeCutSheet) {
            reportJob = *job;
            job = &reportJob;
        }
        m_recordNumber = 0;
        m_skippedCount = 0;
        m_skippedDamaged = 0;
        m_skippedFirst.Empty();
        m_notHeldCount = 0;
        m_notHeld.Empty();
        m_deletedIds.clear();
        m_refusedCount = 0;
        m_refused.Empty();
        m_refusedReason.Empty();
        if (mode == kModeEditorLoad)
            m_editorSnapshot = RawFileSnapshot();

        bool opened = false;
        if (m_fd < 0) {
            if (Open(1))
                opened = true;
            else
                result = 0;
        }
        if (result) {
            ApplyModeSwitches(mode);
            if (mode == kModeGnssPositions) {
                CCoordSysConverter* converter = app->GetGnssController()->GetConverter();
                if (converter->Open("Raw File") == 1)
                    converter->UseProjectSystems(1);
            } else if (mode == kModeCutSheet) {
                cogo_stake_clear(&job->stake);
                if (CreateOutput(outputPath)) {
                    m_reportKind = option;
                    WriteStakeReport(nullptr);
                } else {
                    result = 0;
                }
            } else if (mode == kModeSdr33) {
                // The heading restarts; the heights and GNSS values the
                // export remembers carry on from the last export of the run.
                m_sdrHeaderWritten = false;
                if (!CreateOutput(outputPath))
                    result = 0;
            }
        }

        if (result) {
            // A table that refuses one point (a full disk) refuses the
            // next ones as well: the engine's message for each would stop
            // the crew at every point. They are counted and told once.
            CDbfContext* context = app->GetDbfContext();
            Code4* engine = context != nullptr ? &context->GetCode4() : nullptr;
            const int engineErrOff = engine != nullptr ? engine->errOff : 0;
            if (engine != nullptr)
                engine->errOff = 1;
            struct EngineRestore {
                Code4* engine;
                int errOff;
                ~EngineRestore()
                {
                    if (engine != nullptr)
                        engine->errOff = errOff;
                }
            } engineRestore { engine, engineErrOff };
            CPointDatabase* database = app->GetPointDatabase();
            if (m_recompute && database != nullptr)
                for (int i = 0; i < database->GetPointCount(); ++i)
                    database->GetPointAt(i)->SetPntSurv(kSurveyNull);
            // A run cut part way would leave the table half rebuilt: its
            // mark tells the next open to process the raw file again.
            CPointTable* marked = nullptr;
            if (m_recompute && database != nullptr) {
                CCgPoints* collection = database->GetCollection();
                if (collection != nullptr && collection->HasOpenTable()
                    && !collection->GetPointTable().IsReadOnly()) {
                    marked = &collection->GetPointTable();
                    marked->BeginProcessing(mode);
                }
            }

            m_adjustedSeen = false;
            // Only the modes that interpret the records as they stand rebuild
            // the traverse, the localization and the next point ID; the
            // others (GNSS positions, the editor, the report, the export) would
            // otherwise leave them emptied or set from a stale point ID.
            const bool rebuild = !m_gnssPositions && !m_editorLoad && !m_report && !m_sdrExport;
            for (int pass = 0; pass < 2; ++pass) {
                m_secondPass = pass == 1;
                if (rebuild) {
                    app->GetSetupManager()->GetTraverseDefinitionDlg()->BeginCollection();
                    app->GetLTParamDlg()->Reset();
                }
                struct stat st { };
                const int64_t size = ::fstat(m_fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
                CProgressWindow progress;
                progress.Create(nullptr, LoadStr(25721, "Loading Raw File"));
                if (mode == kModeGnssPositions)
                    progress.SetMessage(
                        "%s", static_cast<const char*>(LoadStr(25722, "Calculating GPS positions ...")));
                else if (mode == kModeEditorLoad)
                    progress.SetMessage("%s", static_cast<const char*>(LoadStr(25723, "Reading Records")));
                else if (pass == 1)
                    progress.SetMessage(
                        "%s", static_cast<const char*>(LoadStr(25725, "Adjusting Coordinates")));
                else
                    progress.SetMessage("%s", static_cast<const char*>(LoadStr(25724, "Scanning Records")));
                progress.SetRange(0, 100, 5);
                progress.PumpMessages();
                Rewind();
                m_skippedDamaged = 0;
                int64_t position = 0;
                int64_t lastPercent = 0;
                while (ReadNext(job, &position)) {
                    const int64_t percent = size > 0 ? position * 100 / size : 0;
                    if (percent - lastPercent >= 5) {
                        app->CheckFreeMemory(1024.0, 1);
                        progress.StepIt();
                        lastPercent = percent;
                    }
                }
                progress.ShowWindow(SW_HIDE);
                // What the editor now holds, taken before the lock is let go.
                if (m_editorLoad)
                    m_editorSnapshot = TakeSnapshot();
                if (rebuild)
                    SetNextPointId(m_lastPointId);
                // The station setup may have changed with the records read.
                app->GetSetupManager()->DrawSetup(nullptr);
                if (!(pass == 0 && m_adjustedSeen && m_recompute))
                    break;
            }
            if (marked != nullptr)
                marked->EndProcessing();
        }

        showError = m_processingError;
        m_recompute = m_update = m_gnssPositions = m_editorLoad = m_report = false;
        m_adjustedSeen = m_secondPass = m_processingError = false;
        if (m_outputOpen && !FinishOutput())
            result = 0;
        if (opened)
            Close();
        if (m_skippedCount > 0)
            skipped.Format("%d raw file record%s could not be used and %s skipped. The first: %s.",
                m_skippedCount, m_skippedCount == 1 ? "" : "s", m_skippedCount == 1 ? "was" : "were",
                m_skippedFirst.c_str());
        if (m_refusedCount > 0) {
            refused.Format("%d point%s of the raw file %s not stored: the point table could not be written",
                m_refusedCount, m_refusedCount == 1 ? "" : "s", m_refusedCount == 1 ? "was" : "were");
            if (!m_refusedReason.IsEmpty())
                refused += " (" + m_refusedReason + ")";
            refused += ": " + m_refused;
            if (m_refusedCount > kRefusedNamed) {
                CString more;
                more.Format(" and %d more", m_refusedCount - kRefusedNamed);
                refused += more;
            }
            refused += ". Processing went on to the end of the raw file, which keeps every point: process it again "
                  "once the disk has room.";
        }
        if (m_notHeldCount > 0)
            notHeld.Format(
                "%d point%s not stored: the point table cannot hold %s whole (a code or note longer "
                "than its field, a coordinate too large for it, or an ID with a blank at an end): %s.",
                m_notHeldCount, m_notHeldCount == 1 ? " was" : "s were", m_notHeldCount == 1 ? "it" : "them",
                m_notHeld.c_str());
    }
    // The figures follow the points the records deleted, through the
    // figure path a deletion takes, and a point stored again under a
    // deleted ID keeps its place in them.
    std::vector<CString> deleted;
    deleted.swap(m_deletedIds);
    if (CPointDatabase* database = !deleted.empty() ? Database() : nullptr)
        database->FiguresFollowRemovedPoints(deleted);
    // The messages come after the lock is released.
    if (showError) {
        CMessageDlg box(LoadStr(25726, "Raw File"));
        box.ShowContinue(LoadStr(25727,
            "An error occured while processing the raw file. Please view the raw file to identify the "
            "problem."));
    }
    if (!skipped.IsEmpty()) {
        CMessageDlg box(LoadStr(25726, "Raw File"));
        box.ShowContinue(skipped);
    }
    if (!refused.IsEmpty()) {
        CMessageDlg box(LoadStr(25726, "Raw File"));
        box.ShowContinue(refused);
    }
    if (!notHeld.IsEmpty()) {
        CMessageDlg box(LoadStr(25726, "Raw File"));
        box.ShowContinue(notHeld);
    }
    return result;
}

int CRawFile::RecordThenProcess(const std::function<int(CRawFile*)>& record, int option)
{
    CKestrelwickApp* app = GetApp();
    CPointDatabase* database = app != nullptr ? app->GetPointDatabase() : nullptr;
    CCgPoints* collection = database != nullptr ? database->GetCollection() : nullptr;
    CPointTable* marked = collection != nullptr && collection->HasOpenTable()
            && !collection->GetPointTable().IsReadOnly()
        ? &collection->GetPointTable()
        : nullptr;
    if (marked != nullptr)
        marked->BeginProcessing(kModeRecomputeUpdate);
    const int recorded = record(this);
    if (recorded != 1) {
        if (marked != nullptr)
            marked->EndProcessing();
        return recorded;
    }
    Process(kModeRecomputeUpdate, CString(), option);
    return 1;
}

// ------------------------------------------------- the end of the file

std::vector<RawPointRecord> CRawFile::ReadTailPointRecords(int64_t window, bool* whole)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::vector<RawPointRecord> found;
    if (whole != nullptr)
        *whole = false;
    if (m_path.IsEmpty())
        return found;
    const int fd = ::open(OsPath(m_path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return found;
    struct stat st { };
    const int64_t size = ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
    const int64_t start = size > window ? size - window : 0;
    if (whole != nullptr)
        *whole = start == 0;
    CRawFileReader reader;
    reader.Attach(fd, m_enciphered, m_enciphered ? Cipher() : nullptr);
    reader.Seek(start);
    char record[CRawFileReader::kBufferSize];
    int flags = 0;
    int length = 0;
    // A plain window begins inside a line: that piece is no record.
    bool first = start > 0 && !m_enciphered;
    for (int64_t at = reader.Tell(); reader.Next(record, &flags, &length); at = reader.Tell()) {
        if (first) {
            first = false;
            continue;
        }
        if (flags != CRawFileReader::kRecordSound)
            continue;
        while (length > 0 && (record[length - 1] == '\n' || record[length - 1] == '\r'))
            record[--length] = '\0';
        const RecordFields fields(record, static_cast<size_t>(length));
        FieldReader r { fields };
        bool deletes = false;
        const std::string_view id = PointOfRecord(r, Code(fields.Type()), &deletes);
        if (!r.ok || id.empty())
            continue;
        found.push_back({ at, reader.Tell(), deletes, ToCString(id) });
    }
    reader.Detach();
    ::close(fd);
    return found;
}

int CRawFile::ReplayStoresFrom(int64_t position)
{
    WriteScope scope(this);
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || m_path.IsEmpty())
        return 0;
    const bool opened = m_fd < 0;
    if (opened && !Open(1))
        return 0;
    const int64_t resume = m_reader.Tell();
    ApplyModeSwitches(kModeRecomputeUpdate);
    m_reader.Seek(position);
    int flags = 0;
    int length = 0;
    while (m_reader.Next(m_record, &flags, &length)) {
        if (flags != CRawFileReader::kRecordSound || length < 2)
            continue;
        // The stores, the shots that store the points they observe, and
        // what those take from the records before them: the GNSS positions
        // of the GNSS stores, and the setups and heights of the shots (a
        // run may hold a new setup). The rest was read by the open already.
        const int type = Code(std::string_view(m_record, 2));
        if (type == Code("SP") || type == Code("OC") || type == Code("GS") || type == Code("GK")
            || type == Code("AP") || type == Code("EP") || type == Code("BP") || IsObservedPointType(type)
            || type == Code("BK") || type == Code("BR") || type == Code("LS"))
            Interpret(m_record, static_cast<size_t>(length), app->GetJobSettings());
    }
    m_recompute = m_update = false;
    m_reader.Seek(resume);
    if (opened)
        Close();
    return 1;
}

int CRawFile::RebuildInto(CPointDatabase& scratch)
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || m_path.IsEmpty())
        return 0;
    CPointDatabase* project = app->GetPointDatabase();
    app->SetPointDatabase(&scratch);
    const int rebuilt = Process(kModeRecomputeUpdate, CString(), 1);
    app->SetPointDatabase(project);
    Process(kModeScan, CString(), 1);
    return rebuilt;
}
