// The writers of the raw record catalogue: each formats one or more records
// with the fixed templates of the record language and appends them.
#include "records/CRawFile.h"

#include "coordsys/CLTParamDlg.h"
#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_values.h"
#include "gnss/CGnssController.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "platform/base/DateTime.h"
#include "records/PointDescriptionField.h"
#include "shell/KestrelwickApp.h"
#include "shell/KestrelwickDoc.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/CT2Setup.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <cmath>
#include <cstring>

namespace {

// The program note's version and build date are the record format's: the
// raw file names the program version its records follow.
const char* const kProgramVersion = "4.3.2.0";
const char* const kProgramBuildDate = "2010-09-09";

// The roles processing gives the point of an observation record that
// carries none: measured, and for an azimuth shot none.
constexpr int kObservedRole = 1;
constexpr int kAzimuthShotRole = 0;

// A height moved when it changed by more than this (project length unit).
constexpr double kHeightTolerance = 0.0001;

// Dereferences the application object without a test, so call it only while the application
// exists. FormatAngleText and the point lookups test for that themselves.
CUnitsSettings* Units()
{
    return GetApp()->GetUnitsSettings();
}

// Precision -1 asks FormatAngleText for its default decimals. The result is a temporary: its
// c_str() stays valid to the end of the WriteRecord call it is passed to, so don't keep that
// pointer in a variable.
CString A(double angle)
{
    return CRawFile::FormatAngleText(angle, -1);
}

// A null ID becomes an empty field, and other IDs get the quoting rules of RecordIdText. An ID
// that goes into a record has to pass through here or through RecordIdText, or a comma in it would
// split the field.
std::string Q(const char* id)
{
    return CRawFile::RecordIdText(id != nullptr ? id : "");
}

// A missing point leaves its ID field empty, so the record can still be written when the occupied
// point is unknown.
std::string IdOf(const cogo_point_rec* point)
{
    return Q(point != nullptr ? point->id : "");
}

// A value as "%.4f" writes it (a value a hair below zero as 0.0000).
void AppendRecordNumber(std::string& out, double value)
{
    // Rounded to four decimals, a value of -1 or less cannot become zero, so it skips this step. A
    // value such as -0.00003 would otherwise print as "-0.0000".
    if (value > -1.0)
        value = cogo_shown_value(value, 4);
    char buffer[400];
    // std::to_chars ignores the locale, so the decimal separator stays a point. The largest double
    // needs 309 digits, a sign, the point and four decimals, which fits in 400 characters.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    if (result.ec == std::errc()) {
        out.append(buffer, result.ptr);
        return;
    }
    // The snprintf result is clamped before use: a negative error code appends nothing, and a
    // length beyond the buffer appends just the characters that were stored.
    const int n = std::snprintf(buffer, sizeof buffer, "%.4f", value);
    out.append(buffer, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1)));
}

// Returns a copy, so the writers can blank the code of their record without changing the caller's
// point. A null point gives an initialised record with which the formatting can go on.
cogo_point_rec CopyOrEmpty(const cogo_point_rec* point)
{
    cogo_point_rec copy;
    if (point != nullptr)
        copy = *point;
    else
        cogo_point_init(&copy);
    return copy;
}

// The role and survey type of the stored point of this ID as a record that
// stores a point carries them (",RO6,PT0"); when no such point is stored,
// `role` and survey type 0, as processing gives a point of that record.
std::string StoredRoleFields(const char* id, int role)
{
    CKestrelwickApp* app = GetApp();
    CPointDatabase* database = app != nullptr ? app->GetPointDatabase() : nullptr;
    // The lookup is skipped for a null or empty ID and when there is no application or database.
    // Those cases end like a point that is not stored: the role passed in and survey type 0.
    const CCgPoint* stored = database != nullptr && id != nullptr && id[0] != '\0' ? database->FindPoint(id) : nullptr;
    const int survey = stored != nullptr ? stored->GetPntSurv() : 0;
    // A negative stored role is written as 0. A stored point with role -1 and survey type 2 gives
    // ",RO0,PT2"; an unknown ID with role 6 gives ",RO6,PT0".
    if (stored != nullptr)
        role = std::max(stored->GetRole(), 0);
    return ",RO" + std::to_string(role) + ",PT" + std::to_string(survey);
}

// The role processing gives the point of a store record without one.
int DefaultRole(const char* type)
{
    // GNSS points (GS, GK) get role 1, adjusted points (AP) role 4, and other types, such as SP,
    // role 6. A new store record type falls into that last group unless it is added here.
    if (std::strcmp(type, "GS") == 0 || std::strcmp(type, "GK") == 0)
        return 1;
    if (std::strcmp(type, "AP") == 0)
        return 4;
    return 6;
}

// The end of a record that stores an observed point (SS, TR, OB, SK), from
// the comma before the description: the code alone, as these records always
// ended, while that is all processing needs to give the point back. A point
// that has a note, or a role other than the one processing gives such a
// record's point (`observedRole`), carries its role before the description
// (",RO7"), which also tells a reader that the description holds the code,
// ':' and the note as a stored-point record writes them.
std::string ObservedPointTail(const cogo_point_rec& point, int observedRole)
{
    // The length is bounded by the array size, so a code or note that fills its array without a
    // terminating zero is not read past its end.
    const std::string_view code(point.code, strnlen(point.code, sizeof point.code));
    const std::string_view note(point.note, strnlen(point.note, sizeof point.note));
    CKestrelwickApp* app = GetApp();
    CPointDatabase* database = app != nullptr ? app->GetPointDatabase() : nullptr;
    const CCgPoint* stored = database != nullptr && point.id[0] != '\0' ? database->FindPoint(point.id) : nullptr;
    // A point that is not stored counts as having the observed role. Without a note it therefore
    // gets the short tail.
    const int role = stored != nullptr ? std::max(stored->GetRole(), 0) : observedRole;
    std::string tail;
    // With observed role 1, a point coded "IP" that is stored with role 1 and has no note ends in
    // ",--IP". Stored with role 7 instead, it takes the long form, which starts ",RO7,--".
    if (note.empty() && role == observedRole) {
        tail.append(",--");
        tail.append(code);
        return tail;
    }
    tail.append(",RO");
    tail.append(std::to_string(role));
    tail.append(",--");
    AppendPointDescription(tail, code, note);
    return tail;
}

// The point's record as the point records write it.
cogo_point_rec RecordOf(const CCgPoint* point)
{
    // The point must not be null; the callers test it first. The record is initialised before
    // ToCogoPoint so that a field which that call might leave alone still has a defined value.
    cogo_point_rec record;
    cogo_point_init(&record);
    point->ToCogoPoint(&record);
    CRawFile::ClearNoDescription(&record);
    return record;
}

} // namespace

// ------------------------------------------------------------ angle text

CString CRawFile::FormatAngleText(double angle, int precision)
{
    CKestrelwickApp* app = GetApp();
    // Without the application there are no unit settings to choose a form by, so the angle field
    // stays empty.
    if (app == nullptr)
        return CString();
    CUnitsSettings* units = app->GetUnitsSettings();
    // An unset angle is written as the no-value mark, like every other
    // unset number of the file, with the decimals of the unit's form.
    const bool set = cogo_is_valid(angle) != 0;
    CString text;
    // Enough decimals that a replayed sight of 10 km lands within 0.1 mm
    // (1e-8 rad, 0.002"): 3 decimals of seconds, 7 in gons, 8 in radians.
    const int seconds = precision < 0 ? 3 : precision;
    // The raw file follows the project's angle unit, which the mode record names in its AU field.
    // The requested precision counts for degrees alone; gons and radians keep their fixed
    // decimals.
    switch (CUnitsSettings::GetBaseAngleUnit(units->GetAngleUnit(0))) {
    case CUnitsSettings::kUnitDegMinSec:
        if (!set) {
            // The packed form holds minutes and seconds in its first four decimals and the
            // fraction of a second after them. The default of 3 therefore gives the mark 4 + 3 = 7
            // decimals, as wide as a real angle.
            text.Format("%.*f", 4 + seconds, cogo_no_value);
            return text;
        }
        // The angle comes in as decimal degrees and goes out in packed degrees, minutes and
        // seconds, with `seconds` as the number of decimals of a second.
        return units->FormatAngle(
            angle, 0, CUnitsSettings::kUnitDegrees, CUnitsSettings::kUnitPackedDms, seconds);
    case CUnitsSettings::kUnitGons:
        text.Format("%.7f",
            set ? cogo_shown_value(
                units->ConvertAngle(angle, CUnitsSettings::kUnitDegrees, CUnitsSettings::kUnitGons), 7)
                : cogo_no_value);
        return text;
    case CUnitsSettings::kUnitRadians:
        text.Format("%.8f",
            set ? cogo_shown_value(
                units->ConvertAngle(angle, CUnitsSettings::kUnitDegrees, CUnitsSettings::kUnitRadians), 8)
                : cogo_no_value);
        return text;
    // A base unit other than these three leaves the angle field empty.
    default:
        return CString();
    }
}

// Turns the placeholder text for "no description" back into an empty code, so that it is not
// stored in the file as if the crew had typed it. The comparison is with the whole loaded text, so
// a longer code that merely contains it stays. The record is changed in place: pass a copy if the
// original is still needed.
void CRawFile::ClearNoDescription(cogo_point_rec* point)
{
    if (point != nullptr && LoadStr(22087, "No Desc") == point->code)
        point->code[0] = '\0';
}

// -------------------------------------------------------- job and mode

int CRawFile::WriteJobRecord(int header)
{
    // Writers that call other writers open a scope on the same file again, as WriteSideShot does
    // through WriteLs. WriteScope therefore has to allow nesting on one thread.
    WriteScope scope(this);
    // The results are combined with a bitwise and, so a failed record makes the total 0 while the
    // records after it are still attempted. This needs writers that return exactly 1 for success:
    // 1 & 2 would give 0.
    int ok = 1;
    // The program note comes before the job record and is written just for header 1. The time
    // stamps that other writers request with header 0 are a job record alone.
    if (header == 1) {
        CString note;
        note.Format("%s v%s (%s)", LoadStr(21958, "Kestrelwick").c_str(), kProgramVersion, kProgramBuildDate);
        ok &= WriteNote(note);
    }
    // The stamp is local time, with the month before the day in DT and a 24-hour clock in TM.
    SYSTEMTIME now;
    GetLocalTime(&now);
    CKestrelwickApp* app = GetApp();
    // Stays empty when no project is open; the job record is then written with an empty NM field.
    CString name;
    if (app != nullptr && app->GetProjectDoc() != nullptr)
        name = app->GetProjectDoc()->GetProjectName();
    ok &= WriteRecord("JB,NM%s,DT%02d-%02d-%d,TM%02d:%02d:%02d", name.c_str(), now.wMonth, now.wDay,
        now.wYear, now.wHour, now.wMinute, now.wSecond);
    return ok;
}

int CRawFile::WriteModeRecord(
    int directionType, int distanceUnit, int angleUnit, double scaleFactor, int earthCurvature)
{
    // Direction types 1 and 2 are written as they are, and other values fall back to 0.
    int ad = directionType == 1 || directionType == 2 ? directionType : 0;
    // The unit is reduced to its base first, so variants of a foot unit share its number: feet 0,
    // US survey feet 2. Any other base unit keeps the 1 set here.
    int un = 1;
    switch (CUnitsSettings::GetBaseDistanceUnit(distanceUnit)) {
    case CUnitsSettings::kUnitFoot:
        un = 0;
        break;
    case CUnitsSettings::kUnitUsFoot:
        un = 2;
        break;
    }
    // Gons give 1 and radians 2; other base units, degrees among them, keep 0. The number has to
    // agree with the form FormatAngleText uses, as the angles of the file are read by it.
    int au = 0;
    switch (CUnitsSettings::GetBaseAngleUnit(angleUnit)) {
    case CUnitsSettings::kUnitGons:
        au = 1;
        break;
    case CUnitsSettings::kUnitRadians:
        au = 2;
        break;
    }
    // The scale factor is the project's: reopened, it must be the same number.
    return WriteRecord("MO,AD%d,UN%d,SF%s,EC%d,EO0.0,AU%d", ad, un, cogo_exact_text(scaleFactor, 6).text,
        earthCurvature, au);
}

// ----------------------------------------------------------------- setup

double CRawFile::InstrumentHeight() const
{
    // The instrument supplies its height in metres. It is converted to the project's length unit
    // here, since the records and the remembered heights are in that unit.
    CKestrelwickApp* app = GetApp();
    double metres = app->GetInstrument()->GetObservation(4);
    return Units()->ConvertDistance(metres, CUnitsSettings::kUnitMetre, 0);
}

// Writes the heights when one of them moved by more than the tolerance or when `force` is 1. The
// comparison is with the last heights written, not the last ones passed in, so small steps add up:
// after 1.50000, a height of 1.50008 is skipped but 1.50016 is written. A skipped record returns
// 1, because the file already holds the right heights.
int CRawFile::WriteLs(double instrumentHeight, double rodHeight, int force)
{
    WriteScope scope(this);
    if (force != 1 && std::fabs(instrumentHeight - m_lastInstrumentHeight) <= kHeightTolerance
        && std::fabs(rodHeight - m_lastRodHeight) <= kHeightTolerance)
        return 1;
    int ok = WriteRecord(
        "LS,HI%.3f,HR%.3f", cogo_shown_value(instrumentHeight, 3), cogo_shown_value(rodHeight, 3));
    // Remembered only once on the disk, so that the next shot writes the
    // heights again when this record was lost.
    if (ok) {
        m_lastInstrumentHeight = instrumentHeight;
        m_lastRodHeight = rodHeight;
    }
    return ok;
}

// The entry for callers that hold both heights themselves; the shot writers call WriteLs directly
// with the instrument's own height.
int CRawFile::WriteInstrumentHeights(double instrumentHeight, double rodHeight, int force)
{
    return WriteLs(instrumentHeight, rodHeight, force);
}

int CRawFile::WriteSetupRecords()
{
    // Needs a current setup. The order matters to a reader of the file: first the heights, then
    // the occupied point, the backsight and its check reading, before the shots taken from this
    // setup.
    WriteScope scope(this);
    CKestrelwickApp* app = GetApp();
    CT2Setup* setup = app->GetSetupManager()->GetCurrentSetup();
    cogo_obs_rec reference = setup->GetReferences();
    // Forced, so a new setup states its heights even when they equal those of the previous one.
    int ok = WriteLs(InstrumentHeight(), reference.target_height, 1);
    cogo_point_rec station = CopyOrEmpty(setup->GetStationCoords());
    // May be null when the setup has no backsight point; the backsight records then name point 0
    // and rely on the azimuth.
    cogo_point_rec* backsight = setup->GetBacksightCoords();
    ok &= WriteOccupyBacksight(&station, backsight, setup->GetBacksightAzimuth(), reference.horizontal_angle,
        reference.zenith_angle, reference.slope_distance, reference.target_height, 0);
    return ok;
}

int CRawFile::WriteOccupyBacksight(const cogo_point_rec* occupied, const cogo_point_rec* backsight,
    double backsightAzimuth, double circleReading, double zenithAngle, double slopeDistance,
    double targetHeight, int noObservation)
{
    // Writes up to three records: the occupied point (OC), the orientation (BK) and the backsight
    // observation (BR). With `noObservation` set, just BK is written, which restates the
    // orientation for a station already in the file.
    WriteScope scope(this);
    cogo_point_rec station = CopyOrEmpty(occupied);
    // A backsight with an empty ID counts as none, so the file gets BP0 and not an empty field.
    bool withBacksight = backsight != nullptr && backsight->id[0] != '\0';
    int ok = 1;
    // The occupied point carries the role and survey type it was stored with; one that is not in
    // the database gets role 6 and survey type 0.
    if (!noObservation)
        ok &= WriteRecord("OC,OP%s,N %.4f,E %.4f,EL%.4f%s,--%s", Q(station.id).c_str(),
            cogo_shown_value(station.north, 4), cogo_shown_value(station.east, 4),
            cogo_shown_value(station.elevation, 4), StoredRoleFields(station.id, 6).c_str(), station.code);
    // BS is the azimuth to the backsight and BC the circle reading taken on it. Together they tell
    // a reader how to turn later circle readings into azimuths.
    if (withBacksight)
        ok &= WriteRecord("BK,OP%s,BP%s,BS%s,BC%s", Q(station.id).c_str(), Q(backsight->id).c_str(), A(backsightAzimuth).c_str(),
            A(circleReading).c_str());
    else
        ok &= WriteRecord(
            "BK,OP%s,BP0,BS%s,BC%s", Q(station.id).c_str(), A(backsightAzimuth).c_str(), A(circleReading).c_str());
    // The same circle reading is repeated as AR, now with the zenith angle and slope distance that
    // belong to it.
    if (!noObservation) {
        if (withBacksight)
            ok &= WriteRecord("BR,OP%s,BP%s,AR%s,ZE%s,SD%.4f", Q(station.id).c_str(),
                Q(backsight->id).c_str(), A(circleReading).c_str(), A(zenithAngle).c_str(),
                cogo_shown_value(slopeDistance, 4));
        else
            ok &= WriteRecord("BR,OP%s,BP0,AR%s,ZE%s,SD%.4f", Q(station.id).c_str(), A(circleReading).c_str(),
                A(zenithAngle).c_str(), cogo_shown_value(slopeDistance, 4));
    }
    return ok;
}

// ---------------------------------------------------------------- points

std::string CRawFile::RecordIdText(std::string_view id)
{
    // Fields are split at commas and an ID's edge blanks were always cut:
    // such an ID is quoted, and so is one that opens with a quote; a quote
    // within a quoted ID is doubled. A reader takes ",--" for the start of
    // the description even within quotes (older IDs opened with a quote and
    // ended at a comma): a quote goes between the comma and the dashes,
    // which a reader drops.
    const bool quote = !id.empty()
        && (id.find(',') != std::string_view::npos || id.front() == ' ' || id.back() == ' ' || id.front() == '"');
    // An ID with a quote in its middle and no comma, such as 5"pipe, needs no quoting and is
    // written as it stands.
    if (!quote)
        return std::string(id);
    std::string text;
    // Room for the two enclosing quotes and two inserted ones; with more of them the string grows
    // by itself.
    text.reserve(id.size() + 4);
    text.push_back('"');
    for (size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        text.push_back(c);
        // The ID 5",N becomes "5"",N" because its inner quote is doubled. The ID A,--1 becomes
        // "A,"--1", which keeps the comma apart from the dashes. For the last character, i + 1
        // equals the size, which substr accepts and answers with an empty view.
        if (c == '"' || (c == ',' && id.substr(i + 1, 2) == std::string_view("--")))
            text.push_back('"');
    }
    text.push_back('"');
    return text;
}

int CRawFile::WritePointRecord(const char* type, const cogo_point_rec* point, int role, int surveyType)
{
    // A null point still gives a record, with an empty ID and the values of an initialised point.
    cogo_point_rec p = CopyOrEmpty(point);
    // "%s,PN%s,N %.4f,E %.4f,EL%.4f,--%s", the numbers formatted without
    // printf: an import writes these by the hundred thousand. The note
    // follows the code after a ':', as the crew types it, so that
    // processing rebuilds the point with it. A crew's edit carries the
    // point's role and survey type before the description (RL, PT); every
    // other record carries those the point was stored with (RO, PT), which
    // also tells a reader that a ':' in its description starts the note.
    std::string text;
    text.reserve(160);
    text.append(type);
    text.append(",PN");
    text.append(RecordIdText(std::string_view(p.id, strnlen(p.id, sizeof p.id))));
    text.append(",N ");
    // The coordinates go through AppendRecordNumber, so their text must keep matching the "%.4f"
    // that the occupied-point record uses for the same numbers.
    AppendRecordNumber(text, p.north);
    text.append(",E ");
    AppendRecordNumber(text, p.east);
    text.append(",EL");
    AppendRecordNumber(text, p.elevation);
    // A role of 0 or more selects the crew's edit form. WriteEditedPoint raises negative roles to
    // 0 before the call so that its records cannot slip into the other branch.
    if (role >= 0) {
        text.append(",RL");
        text.append(std::to_string(role));
        text.append(",PT");
        text.append(std::to_string(surveyType));
    } else {
        // The record type decides the role of a point that is not stored: an unknown point gets
        // ",RO1,PT0" in a GS record and ",RO6,PT0" in an SP record.
        text.append(StoredRoleFields(p.id, DefaultRole(type)));
    }
    text.append(",--");
    AppendPointDescription(text, std::string_view(p.code, strnlen(p.code, sizeof p.code)),
        std::string_view(p.note, strnlen(p.note, sizeof p.note)));
    // The finished text is passed as an argument, not as the format. A percent sign in an ID, code
    // or note would otherwise be read as a printf conversion.
    return WriteRecord("%s", text.c_str());
}

int CRawFile::WriteStorePoint(const cogo_point_rec* point)
{
    WriteScope scope(this);
    int ok = 1;
    // With time stamps on, a job record goes before the point, so a reader can date the record
    // that follows it.
    if (m_timeStamp)
        ok &= WriteJobRecord(0);
    ok &= WritePointRecord("SP", point);
    return ok;
}

// Takes a point of the database, turns it into a record without the placeholder code and writes it
// like any other stored point. A null point writes nothing and returns 0.
int CRawFile::WriteStorePointFromCgPoint(const CCgPoint* point)
{
    if (point == nullptr)
        return 0;
    cogo_point_rec record = RecordOf(point);
    return WriteStorePoint(&record);
}

int CRawFile::WriteEditedPoint(const CCgPoint* point)
{
    if (point == nullptr)
        return 0;
    cogo_point_rec record = RecordOf(point);
    const int survey = point->GetPntSurv();
    // Processing lets a plain SP replace neither an observed point nor a
    // control point; the crew's edit of one is an adjustment record. Either
    // carries the point's role and survey type, which processing gives the
    // point back instead of those of a stored or adjusted point.
    const bool adjusted = survey == kPointSurveySideShot || survey == kPointSurveyControl;
    WriteScope scope(this);
    int ok = 1;
    // An adjustment record gets no time stamp, in line with WriteAdjustedPoint, which writes none
    // either.
    if (m_timeStamp && !adjusted)
        ok &= WriteJobRecord(0);
    // A point without a role (negative) is written with role 0. Survey type and role come from the
    // point itself, not from a lookup by ID.
    ok &= WritePointRecord(adjusted ? "AP" : "SP", &record, std::max(point->GetRole(), 0), survey);
    return ok;
}

int CRawFile::WriteStoredPoint(const cogo_point_rec* record, int replaced)
{
    if (record == nullptr)
        return 0;
    // When the record replaced a point, the text is made from the point in the database and not
    // from `record`. The database must therefore hold the new values before this call.
    if (replaced != 0) {
        CKestrelwickApp* app = GetApp();
        CPointDatabase* database = app != nullptr ? app->GetPointDatabase() : nullptr;
        if (const CCgPoint* point = database != nullptr ? database->FindPoint(record->id) : nullptr)
            return WriteEditedPoint(point);
    }
    // Reached for a new point, and also for a replaced one that the database cannot find, so the
    // coordinates are written in either case.
    return WriteStorePoint(record);
}

// An adjusted point that is not in the database gets role 4. Works on a copy, so the caller's code
// keeps its placeholder.
int CRawFile::WriteAdjustedPoint(const cogo_point_rec* point)
{
    cogo_point_rec p = CopyOrEmpty(point);
    ClearNoDescription(&p);
    return WritePointRecord("AP", &p);
}

// Carries nothing but the ID. Quoting it exactly as the store record did is what lets a reader
// match the two.
int CRawFile::WriteDeletePoint(const char* pointId)
{
    return WriteRecord("DP,PN%s", Q(pointId).c_str());
}

int CRawFile::WriteAllPoints()
{
    WriteScope scope(this);
    CKestrelwickApp* app = GetApp();
    CPointDatabase* database = app != nullptr ? app->GetPointDatabase() : nullptr;
    // Without a database there is nothing to write, which counts as success and not as a failed
    // write.
    if (database == nullptr)
        return 1;
    int ok = 1;
    // Points go out in database order. A failure lowers the result but does not stop the loop, so
    // the remaining points are still tried. With time stamps on, a job record precedes each point.
    for (int i = 0; i < database->GetPointCount(); ++i)
        ok &= WriteStorePointFromCgPoint(database->GetPointAt(i));
    return ok;
}

// ---------------------------------------------------------- observations

int CRawFile::WriteResectionShot(const char* pointId, const cogo_obs_rec* observation)
{
    if (observation == nullptr)
        return 0;
    // The quoted ID is kept in a named string because `id` points into it and is used by both
    // returns.
    const std::string quoted = Q(pointId);
    const char* id = quoted.c_str();
    // A shot without a distance was sighted for its direction alone: the record ends after the
    // circle reading, and the missing ZE and SD fields tell a reader so.
    if (!cogo_is_valid(observation->slope_distance))
        return WriteRecord("RS,PN%s,CR%s", id, A(observation->horizontal_angle).c_str());
    return WriteRecord("RS,PN%s,CR%s,ZE%s,SD%.4f", id, A(observation->horizontal_angle).c_str(),
        A(observation->zenith_angle).c_str(), cogo_shown_value(observation->slope_distance, 4));
}

int CRawFile::WriteSideShot(
    const cogo_point_rec* occupied, const cogo_point_rec* foresight, const cogo_obs_rec* observation)
{
    if (observation == nullptr)
        return 0;
    WriteScope scope(this);
    // The heights go before the shot, since a reader applies the latest LS to the shots after it.
    // They are written just when they changed, so a run of shots with one rod height shares one
    // record.
    int ok = WriteLs(InstrumentHeight(), observation->target_height, 0);
    if (m_timeStamp)
        ok &= WriteJobRecord(0);
    cogo_point_rec fs = CopyOrEmpty(foresight);
    // Done on the copy before the tail is built, because ObservedPointTail writes the code as it
    // finds it.
    ClearNoDescription(&fs);
    ok &= WriteRecord("SS,OP%s,FP%s,AR%s,ZE%s,SD%.4f%s", IdOf(occupied).c_str(), Q(fs.id).c_str(),
        A(observation->horizontal_angle).c_str(), A(observation->zenith_angle).c_str(),
        cogo_shown_value(observation->slope_distance, 4), ObservedPointTail(fs, kObservedRole).c_str());
    return ok;
}

// One reading of a multi-set: the backsight (RB) or foresight (RF) as the
// instrument showed it; the slope distance is empty for an angles-only one.
int CRawFile::WriteSetReading(const char* code, const char* pointTag, const cogo_point_rec* occupied,
    const cogo_point_rec* target, const char* missingId, const cogo_obs_rec* observation)
{
    if (observation == nullptr)
        return 0;
    cogo_point_rec p = CopyOrEmpty(target);
    ClearNoDescription(&p);
    // Left empty for a reading without a distance, so the field reads "SD," and cannot be mistaken
    // for a measured zero.
    CString distance;
    if (cogo_is_valid(observation->slope_distance))
        distance.Format("%.4f", cogo_shown_value(observation->slope_distance, 4));
    // The target height is part of the record itself, so a set reading needs no LS record before
    // it. `missingId` replaces the ID when there is no target at all; a target with an empty ID
    // keeps its empty field.
    return WriteRecord("%s,OP%s,%s%s,AR%s,ZE%s,SD%s,HR%.3f,--%s", code, IdOf(occupied).c_str(), pointTag,
        Q(target != nullptr ? p.id : missingId).c_str(), A(observation->horizontal_angle).c_str(),
        A(observation->zenith_angle).c_str(), distance.c_str(),
        cogo_shown_value(observation->target_height, 3), p.code);
}

// A backsight known by azimuth alone has no point and is written as BP0, as in the setup records.
int CRawFile::WriteBacksightReading(
    const cogo_point_rec* occupied, const cogo_point_rec* backsight, const cogo_obs_rec* observation)
{
    return WriteSetReading("RB", "BP", occupied, backsight, "0", observation);
}

// A foresight without a point leaves the FP field empty, unlike the 0 of a backsight.
int CRawFile::WriteForesightReading(
    const cogo_point_rec* occupied, const cogo_point_rec* foresight, const cogo_obs_rec* observation)
{
    return WriteSetReading("RF", "FP", occupied, foresight, "", observation);
}

int CRawFile::WriteTraverseShot(const cogo_point_rec* occupied, const cogo_point_rec* foresight,
    const cogo_obs_rec* observation, int withHeights)
{
    if (observation == nullptr)
        return 0;
    WriteScope scope(this);
    int ok = 1;
    // Heights are written for the value 1 exactly. A caller that passes something else must have
    // the right LS record in the file already.
    if (withHeights == 1)
        ok &= WriteLs(InstrumentHeight(), observation->target_height, 0);
    if (m_timeStamp)
        ok &= WriteJobRecord(0);
    cogo_point_rec fs = CopyOrEmpty(foresight);
    ClearNoDescription(&fs);
    ok &= WriteRecord("TR,OP%s,FP%s,AR%s,ZE%s,SD%.4f%s", IdOf(occupied).c_str(), Q(fs.id).c_str(),
        A(observation->horizontal_angle).c_str(), A(observation->zenith_angle).c_str(),
        cogo_shown_value(observation->slope_distance, 4), ObservedPointTail(fs, kObservedRole).c_str());
    return ok;
}

// The horizontal angle goes out under AZ, not AR, so a reader takes it as an azimuth and does not
// add the setup's orientation. No height record or time stamp is written here; the caller has to
// see to the heights.
int CRawFile::WriteAzimuthShot(
    const cogo_point_rec* occupied, const cogo_point_rec* foresight, const cogo_obs_rec* observation)
{
    if (observation == nullptr)
        return 0;
    cogo_point_rec fs = CopyOrEmpty(foresight);
    ClearNoDescription(&fs);
    return WriteRecord("OB,OP%s,FP%s,AZ%s,ZE%s,SD%.4f%s", IdOf(occupied).c_str(), Q(fs.id).c_str(),
        A(observation->horizontal_angle).c_str(), A(observation->zenith_angle).c_str(),
        cogo_shown_value(observation->slope_distance, 4), ObservedPointTail(fs, kAzimuthShotRole).c_str());
}

namespace {

// The slope distance of a set reading: empty when not measured.
CString SetDistance(double slope)
{
    CString text;
    // Exactly the no-value mark gives the empty text; a distance of zero is written as 0.0000.
    if (slope != cogo_no_value)
        text.Format("%.4f", cogo_shown_value(slope, 4));
    return text;
}

} // namespace

int CRawFile::WriteSetBacksightShot(
    const cogo_point_rec* occupied, const cogo_point_rec* backsight, const cogo_obs_rec* observation)
{
    if (observation == nullptr)
        return 0;
    // Without a backsight the point field reads 0 and the description stays empty. The layout is
    // the one WriteSetReading uses for RB, so a change to the template has to be made in both
    // places.
    bool with = backsight != nullptr;
    return WriteRecord("RB,OP%s,BP%s,AR%s,ZE%s,SD%s,HR%.3f,--%s", IdOf(occupied).c_str(),
        Q(with ? backsight->id : "0").c_str(), A(observation->horizontal_angle).c_str(),
        A(observation->zenith_angle).c_str(), SetDistance(observation->slope_distance).c_str(),
        cogo_shown_value(observation->target_height, 3), with ? backsight->code : "");
}

int CRawFile::WriteSetForesightShot(
    const cogo_point_rec* occupied, const cogo_point_rec* foresight, const cogo_obs_rec* observation)
{
    if (observation == nullptr)
        return 0;
    // The copy lets a null foresight through as an empty ID and code. The RF layout is shared with
    // WriteSetReading and has to stay equal to it.
    cogo_point_rec fs = CopyOrEmpty(foresight);
    return WriteRecord("RF,OP%s,FP%s,AR%s,ZE%s,SD%s,HR%.3f,--%s", IdOf(occupied).c_str(), Q(fs.id).c_str(),
        A(observation->horizontal_angle).c_str(), A(observation->zenith_angle).c_str(),
        SetDistance(observation->slope_distance).c_str(), cogo_shown_value(observation->target_height, 3),
        fs.code);
}

// Stores the computed elevation (FE) next to the zenith angle and slope distance. No target point
// is named, so nothing is stored under an ID.
int CRawFile::WriteRemoteElevation(
    const cogo_point_rec* occupied, const cogo_obs_rec* observation, double elevation)
{
    if (observation == nullptr)
        return 0;
    return WriteRecord("RE,OP%s,FE%.3f,ZE%s,SD%.4f,--Remote elev", IdOf(occupied).c_str(),
        cogo_shown_value(elevation, 3), A(observation->zenith_angle).c_str(),
        cogo_shown_value(observation->slope_distance, 4));
}

// ---------------------------------------------------------------- staking

int CRawFile::WriteStakeShot(
    const cogo_point_rec* occupied, const cogo_point_rec* staked, const cogo_obs_rec* observation)
{
    if (observation == nullptr)
        return 0;
    WriteScope scope(this);
    int ok = WriteLs(InstrumentHeight(), observation->target_height, 0);
    if (m_timeStamp)
        ok &= WriteJobRecord(0);
    // A staked point without an ID has nothing to look up in the database. Its record has an empty
    // FP field and an empty description, so the shot is kept without naming a point.
    if (staked != nullptr && staked->id[0] != '\0') {
        // Copied before the code is cleared, as `staked` belongs to the caller.
        cogo_point_rec point = *staked;
        ClearNoDescription(&point);
        ok &= WriteRecord("SK,OP%s,FP%s,AR%s,ZE%s,SD%.4f%s", IdOf(occupied).c_str(), Q(point.id).c_str(),
            A(observation->horizontal_angle).c_str(), A(observation->zenith_angle).c_str(),
            cogo_shown_value(observation->slope_distance, 4),
            ObservedPointTail(point, kObservedRole).c_str());
    } else {
        ok &= WriteRecord("SK,OP%s,FP,AR%s,ZE%s,SD%.4f,--", IdOf(occupied).c_str(),
            A(observation->horizontal_angle).c_str(), A(observation->zenith_angle).c_str(),
            observation->slope_distance);
    }
    return ok;
}

int CRawFile::WriteGnssStakeShot(const cogo_point_rec* point)
{
    WriteScope scope(this);
    int ok = 1;
    if (m_timeStamp)
        ok &= WriteJobRecord(0);
    cogo_point_rec p = CopyOrEmpty(point);
    ClearNoDescription(&p);
    // A stake store stores its point as a GNSS store does: the record
    // carries its role, survey type and note.
    if (p.id[0] != '\0')
        ok &= WritePointRecord("GK", &p);
    else
        ok &= WriteRecord("GK,PN,N %.4f,E %.4f,EL%.4f,--%s", cogo_shown_value(p.north, 4),
            cogo_shown_value(p.east, 4), cogo_shown_value(p.elevation, 4), p.code);
    return ok;
}

// The shot itself, before the offset is applied. WriteStakeRecords follows it with the OF records
// for the correction, so a reader can tell which shot they belong to.
int CRawFile::WriteOffsetShot(const cogo_obs_rec* observation)
{
    if (observation == nullptr)
        return 0;
    return WriteRecord("OF,AR%s,ZE%s,SD%.4f", A(observation->horizontal_angle).c_str(),
        A(observation->zenith_angle).c_str(), cogo_shown_value(observation->slope_distance, 4));
}

// Gives the new zenith angle alone; the rest of the observation comes from the OF shot before it.
int CRawFile::WriteVerticalAngleOffset(double zenithAngle)
{
    return WriteRecord("OF,ZE%s,--Vert Angle Offset", A(zenithAngle).c_str());
}

// OL holds an angle here, in the project's angle unit. The CF and SR records use the same tag for
// an offset length.
int CRawFile::WriteRightAngleOffset(double horizontalAngle)
{
    return WriteRecord("OF,OL%s,--Right Angle Offset", A(horizontalAngle).c_str());
}

int CRawFile::WriteHorizontalDistanceOffset(double distance)
{
    return WriteRecord("OF,HD%.4f,--Horizontal Distance Offset", cogo_shown_value(distance, 4));
}

// One signed number stands for both sides; the sign is passed on as the caller gave it.
int CRawFile::WriteLeftRightOffset(double offset)
{
    return WriteRecord("OF,LR%.4f,--Left / Right Offset", cogo_shown_value(offset, 4));
}

int CRawFile::WriteElevationOffset(double offset)
{
    return WriteRecord("OF,VD%.4f,--Elevation Offset", cogo_shown_value(offset, 4));
}

int CRawFile::WriteCutFill(const cogo_job_rec* job, int lineForm)
{
    const cogo_stake_rec& stake = job->stake;
    double asBuilt = stake.as_built_point.elevation;
    // Without an as-built elevation there is no cut or fill to state. The record is left out and 1
    // returned, so the other stake records still count as a full success.
    if (!cogo_is_valid(asBuilt))
        return 1;
    // A design without an elevation is written as 0, the same value WriteDesignPoint and
    // WriteStakeDelta use for it.
    double design = cogo_is_valid(stake.design_point.elevation) ? stake.design_point.elevation : 0.0;
    // The record holds the two elevations, not their difference. The line form puts the station
    // and the offset's direction and length in front of them.
    if (lineForm)
        return WriteRecord("CF,ST%.3f,OD%d,OL%.3f,EL%.4f,GD%.4f", cogo_shown_value(stake.station, 3),
            stake.offset_direction, cogo_shown_value(stake.offset_length, 3), cogo_shown_value(asBuilt, 4),
            cogo_shown_value(design, 4));
    return WriteRecord("CF,EL%.4f,GD%.4f", cogo_shown_value(asBuilt, 4), cogo_shown_value(design, 4));
}

int CRawFile::WriteDesignPoint(const cogo_point_rec* design)
{
    cogo_point_rec p = CopyOrEmpty(design);
    ClearNoDescription(&p);
    // An unset design elevation is written as 0.000, not as the no-value mark. North and east have
    // no such replacement.
    double elevation = cogo_is_valid(p.elevation) ? p.elevation : 0.0;
    return WriteRecord("DE,PN%s,N %.3f,E %.3f,EL%.3f,--%s", Q(p.id).c_str(), cogo_shown_value(p.north, 3),
        cogo_shown_value(p.east, 3), cogo_shown_value(elevation, 3), p.code);
}

int CRawFile::WriteStakeDelta(const cogo_point_rec* design, const cogo_point_rec* asBuilt)
{
    cogo_point_rec d = CopyOrEmpty(design);
    cogo_point_rec a = CopyOrEmpty(asBuilt);
    // A difference is taken only between two values: one side without a
    // value gives the no-value mark, never a number worked from the mark
    // (a design without an elevation keeps the record's LD 0).
    auto delta = [](double design, double built) {
        // Design minus as-built: a design north of 100.000 and a built one of 99.950 give ND0.050,
        // the distance still to move north.
        return cogo_is_valid(design) && cogo_is_valid(built) ? design - built : cogo_no_value;
    };
    double deltaNorth = delta(d.north, a.north);
    double deltaEast = delta(d.east, a.east);
    // A design with an elevation and an as-built point without one gives the mark. A design
    // without an elevation gives 0, whatever was built.
    double deltaElevation = cogo_is_valid(d.elevation) ? delta(d.elevation, a.elevation) : 0.0;
    return WriteRecord("SD,ND%.3f,ED%.3f,LD%.3f", cogo_shown_value(deltaNorth, 3),
        cogo_shown_value(deltaEast, 3), cogo_shown_value(deltaElevation, 3));
}

namespace {

// The slope stake template's values, shared by SL and SR.
CString SlopeStakeText(const char* type, const cogo_stake_rec& s)
{
    CString text;
    // Lengths and elevations have three decimals. The two slopes have six, because a slope is
    // multiplied by a distance: an error of 0.0005 over 100 units would already be 0.05.
    text.Format("%s,ST%.3f,OD%d,EL%.3f,GD%.3f,AS%.3f,HH%.3f,VH%.3f,HC%.3f,VC%.3f,CF%d,DS%.6f,OB%.6f", type,
        cogo_shown_value(s.station, 3), s.offset_direction, cogo_shown_value(s.elevation, 3),
        cogo_shown_value(s.grade, 3), cogo_shown_value(s.ahead_on_station, 3),
        cogo_shown_value(s.hinge_distance, 3), cogo_shown_value(s.hinge_height, 3),
        cogo_shown_value(s.centre_line_distance, 3), cogo_shown_value(s.centre_line_height, 3),
        s.cut_fill_flag, cogo_shown_value(s.design_slope, 6), cogo_shown_value(s.observed_slope, 6));
    return text;
}

} // namespace

int CRawFile::WriteSlopeStake(const cogo_job_rec* job)
{
    // The text is finished, so it goes through "%s" and is not read as a format again.
    return WriteRecord("%s", SlopeStakeText("SL", job->stake).c_str());
}

// The SR record is the SL record under another type with the offset length added at its end, so
// both must keep sharing SlopeStakeText.
int CRawFile::WriteSlopeStakeOffset(const cogo_job_rec* job)
{
    return WriteRecord(
        "%s,OL%.3f", SlopeStakeText("SR", job->stake).c_str(), cogo_shown_value(job->stake.offset_length, 3));
}

int CRawFile::WriteStationElevation(const cogo_job_rec* job)
{
    return WriteRecord("OE,ST%.3f,OE%.3f", cogo_shown_value(job->stake.station, 3),
        cogo_shown_value(job->stake.offset_elevation, 3));
}

int CRawFile::WriteStakeRecords(const cogo_job_rec* job)
{
    if (job == nullptr)
        return 0;
    WriteScope scope(this);
    const cogo_stake_rec& stake = job->stake;
    int ok = 1;
    // The kind of observation decides which records follow the shot. A kind that has no case here
    // writes nothing and returns 1.
    switch (job->observation_kind) {
    case 2006:
        // The original shot goes first and its correction second; the other offset kinds keep this
        // order too.
        ok &= WriteOffsetShot(&job->offset_observation);
        ok &= WriteRightAngleOffset(job->offset_horizontal_angle);
        break;
    case 2007:
        ok &= WriteOffsetShot(&job->offset_observation);
        ok &= WriteVerticalAngleOffset(job->offset_zenith_angle);
        break;
    case 2008:
        ok &= WriteOffsetShot(&job->offset_observation);
        // This kind can shift the point in three directions, so the three corrections are written
        // even when one of them is zero.
        ok &= WriteHorizontalDistanceOffset(job->offset_horizontal_distance);
        ok &= WriteLeftRightOffset(job->offset_left_right);
        ok &= WriteElevationOffset(job->offset_elevation);
        break;
    case 2009: {
        CString note;
        // The offset to a vertical plane is kept as a note naming the two points of the plane,
        // without an OF record.
        note.Format("VS,PA%s,PB%s", job->plane_point_a.id, job->plane_point_b.id);
        ok &= WriteNote(note);
        break;
    }
    case 2011:
        // Point staking: the elevations, then the design point, then what is left between design
        // and as-built. When the as-built elevation is unset the first is skipped and the other
        // two are still written.
        ok &= WriteCutFill(job, 0);
        ok &= WriteDesignPoint(&stake.design_point);
        ok &= WriteStakeDelta(&stake.design_point, &stake.as_built_point);
        break;
    case 2013:
        // Staking to a line adds the station and offset to the cut record, and the OE record
        // repeats the station with its offset elevation.
        ok &= WriteCutFill(job, 1);
        ok &= WriteStationElevation(job);
        ok &= WriteDesignPoint(&stake.design_point);
        ok &= WriteStakeDelta(&stake.design_point, &stake.as_built_point);
        break;
    case 2014:
        // An offset of exactly zero means the slope stake is at the catch point itself, so SL says
        // it all. Otherwise SR adds the offset, and the design point and its differences follow.
        if (stake.offset_length == 0.0) {
            ok &= WriteSlopeStake(job);
        } else {
            ok &= WriteSlopeStakeOffset(job);
            ok &= WriteDesignPoint(&stake.design_point);
            ok &= WriteStakeDelta(&stake.design_point, &stake.as_built_point);
        }
        break;
    default:
        break;
    }
    return ok;
}

// ------------------------------------------------------------------ GNSS

int CRawFile::WriteAntennaRecord(double reducedHeight, double measuredHeight, int rover)
{
    WriteScope scope(this);
    // A base record is written on each call and does not touch the remembered height, which
    // belongs to the rover.
    if (!rover)
        return WriteRecord("AH,DC1,MA%.3f,ME2,RA%.3f", cogo_shown_value(measuredHeight, 3),
            cogo_shown_value(reducedHeight, 3));
    // The test is on the reduced height and is exact, so the smallest change writes a new record.
    // A changed measured height with an equal reduced one writes nothing.
    if (reducedHeight == m_lastAntennaHeight)
        return 1;
    int ok = WriteRecord(
        "AH,DC2,MA%.3f,ME2,RA%.3f", cogo_shown_value(measuredHeight, 3), cogo_shown_value(reducedHeight, 3));
    // Remembered after a successful write alone, so the next shot tries again when the record was
    // lost.
    if (ok)
        m_lastAntennaHeight = reducedHeight;
    return ok;
}

int CRawFile::WriteEpoch(const RawGnssEpoch& epoch)
{
    WriteScope scope(this);
    int ok = 1;
    if (m_timeStamp)
        ok &= WriteJobRecord(0);
    // hhmmss.ssss: rounded to the written ten-thousandth of a second first,
    // so that a carry reaches the minutes and hours (59.99996 s is the next
    // minute, never "60.0000"); the last tick of the day stays in its day.
    const double hhmmss = epoch.time;
    // Takes the packed number apart: 123456.78 gives 12 hours, 34 minutes and 56.78 seconds, which
    // is 43200 + 2040 + 56.78 = 45296.78 seconds of the day.
    const double secondsOfDay = std::floor(hhmmss / 10000.0) * 3600.0
        + std::floor(std::fmod(hhmmss, 10000.0) / 100.0) * 60.0 + std::fmod(hhmmss, 100.0);
    constexpr long long kTicksPerDay = 24LL * 3600 * 10000;
    // Whole ticks of 0.0001 s carry by themselves: 105959.99996 is 39599.99996 s, rounds to
    // 396000000 ticks and is written as 11:00:00.0000.
    long long ticks = std::llround(secondsOfDay * 10000.0);
    // 235959.99997 would round up to 24:00:00. The limit keeps it at 23:59:59.9999, because the
    // record has no date that could move on with it.
    if (ticks >= kTicksPerDay)
        ticks = kTicksPerDay - 1;
    if (ticks < 0)
        ticks = 0;
    // The divisions are done on integers and the results then turned into doubles for the "%02.0f"
    // fields, so the format has no fraction left to round up.
    const double hours = static_cast<double>(ticks / (3600LL * 10000));
    const double minutes = static_cast<double>(ticks / (60LL * 10000) % 60);
    const double seconds = static_cast<double>(ticks % (60LL * 10000)) / 10000.0;
    // The full form keeps the north and east deviations apart (RN, RE). The short form has a
    // single RH, the larger of the two: 0.008 and 0.011 give RH0.0110.
    if (m_fullEpochRecords)
        ok &= WriteRecord(
            "EP,TM%02.0f:%02.0f:%07.4f,LA%.11f,LN%.11f,HT%.4f,RN%.4f,RE%.4f,RV%.4f,DH%.1f,DV%.1f,"
            "GM%d,CL1",
            hours, minutes, seconds, cogo_shown_value(epoch.latitude, 11),
            cogo_shown_value(epoch.longitude, 11), cogo_shown_value(epoch.height, 4), epoch.sdNorth,
            epoch.sdEast, epoch.sdVertical, epoch.hdop, epoch.vdop, epoch.solutionCode);
    else
        ok &= WriteRecord(
            "EP,TM%02.0f:%02.0f:%07.4f,LA%.11f,LN%.11f,HT%.4f,RH%.4f,RV%.4f,DH%.1f,DV%.1f,GM%d,CL1", hours,
            minutes, seconds, cogo_shown_value(epoch.latitude, 11), cogo_shown_value(epoch.longitude, 11),
            cogo_shown_value(epoch.height, 4), std::max(epoch.sdNorth, epoch.sdEast), epoch.sdVertical,
            epoch.hdop, epoch.vdop, epoch.solutionCode);
    return ok;
}

int CRawFile::WriteGnssVector(
    const char* pointId, const char* description, const RawGnssEpoch& epoch, const RawGnssVector& vector)
{
    // A vector of exactly zero in its three components means that none was supplied, so the record
    // is left out and 1 returned.
    if (vector.dx == 0.0 && vector.dy == 0.0 && vector.dz == 0.0)
        return 1;
    // The description is not the last field here: the solution code and the precisions follow it.
    // HP is the larger of the north and east deviations, as in the short epoch record.
    return WriteRecord("BL,DCROVER,PN%s,DX%.4f,DY%.4f,DZ%.4f,--%s,GM%d,CL1,HP%.3f,VP%.3f", Q(pointId).c_str(),
        cogo_shown_value(vector.dx, 4), cogo_shown_value(vector.dy, 4), cogo_shown_value(vector.dz, 4),
        description, epoch.solutionCode, std::max(epoch.sdNorth, epoch.sdEast), epoch.sdVertical);
}

int CRawFile::WriteCovariance(const RawGnssVector& vector)
{
    // The six terms are the upper triangle of the symmetric matrix, row by row: XX, XY, XZ, YY,
    // YZ, ZZ. A caller must fill them in this order.
    const double* c = vector.covariance;
    // Six zeros mean that the receiver gave no covariance; a single nonzero term is enough for the
    // record to be written.
    if (std::all_of(c, c + 6, [](double term) { return term == 0.0; }))
        return 1;
    return WriteRecord("CV,DCROVER,SV%d,SC1,XX%.11f,XY%.11f,XZ%.11f,YY%.11f,YZ%.11f,ZZ%.11f",
        vector.satellites, cogo_shown_value(c[0], 11), cogo_shown_value(c[1], 11), cogo_shown_value(c[2], 11),
        cogo_shown_value(c[3], 11), cogo_shown_value(c[4], 11), cogo_shown_value(c[5], 11));
}

int CRawFile::WriteGnssOffset(const char* pointId, const RawGnssOffset& offset)
{
    // A zero slope distance means the point was measured directly, without an offset, and needs no
    // record.
    if (offset.slopeDistance == 0.0)
        return 1;
    // The device and target heights belong to this offset alone and are part of the record, so the
    // heights remembered by WriteLs stay untouched.
    return WriteRecord("GO,PN%s,AZ%s,ZE%s,SD%.4f,HI%.3f,HR%.3f,--", Q(pointId).c_str(),
        A(offset.azimuth).c_str(), A(offset.zenithAngle).c_str(), cogo_shown_value(offset.slopeDistance, 4),
        cogo_shown_value(offset.deviceHeight, 3), cogo_shown_value(offset.targetHeight, 3));
}

// Writes no time stamp of its own; within a GNSS shot the epoch record before it has already
// brought one when stamps are on.
int CRawFile::WriteGnssStorePoint(const cogo_point_rec* point)
{
    cogo_point_rec p = CopyOrEmpty(point);
    ClearNoDescription(&p);
    return WritePointRecord("GS", &p);
}

int CRawFile::WriteBasePoint(const char* pointId, double latitude, double longitude, double height)
{
    // A base without a point ID is named 0, like a backsight without a point.
    if (pointId != nullptr && pointId[0] != '\0')
        return WriteRecord("BP,PN%s,LA%.11f,LN%.11f,HT%.4f,SG0", Q(pointId).c_str(),
            cogo_shown_value(latitude, 11), cogo_shown_value(longitude, 11), cogo_shown_value(height, 4));
    return WriteRecord("BP,PN0,LA%.11f,LN%.11f,HT%.4f,SG0", cogo_shown_value(latitude, 11),
        cogo_shown_value(longitude, 11), cogo_shown_value(height, 4));
}

int CRawFile::WriteGnssShot(const cogo_point_rec* point, double reducedAntennaHeight,
    double measuredAntennaHeight, const RawGnssEpoch& epoch, const RawGnssVector& vector,
    const RawGnssOffset& offset, int stake)
{
    // Writes the records in the order a reader needs them: antenna height, epoch, vector,
    // covariance and offset describe the measurement, and the point record closes it. The writers
    // that find nothing to write return 1, so a shot without a vector or offset still succeeds.
    WriteScope scope(this);
    cogo_point_rec p = CopyOrEmpty(point);
    // The result of this note is not part of `ok`.
    GetApp()->GetGnssController()->GetProfileStore()->WriteToleranceNote();
    int ok = WriteAntennaRecord(reducedAntennaHeight, measuredAntennaHeight, 1);
    ok &= WriteEpoch(epoch);
    ok &= WriteGnssVector(p.id, p.code, epoch, vector);
    ok &= WriteCovariance(vector);
    ok &= WriteGnssOffset(p.id, offset);
    // A staked point ends the group with GK, any other with GS. Both writers clear the placeholder
    // code on a copy of their own.
    ok &= stake ? WriteGnssStakeShot(&p) : WriteGnssStorePoint(&p);
    return ok;
}

int CRawFile::WriteGnssMeasurement(RawGnssSummary summary)
{
    WriteScope scope(this);
    CKestrelwickApp* app = GetApp();
    CUnitsSettings* units = app->GetUnitsSettings();
    // The summary is in metres, while the records are in the project's length unit. This gives the
    // numbers for the records, and the next helper gives formatted text for the notes.
    auto toProject
        = [units](double metres) { return units->ConvertDistance(metres, CUnitsSettings::kUnitMetre, 0); };
    auto distanceText = [units](double metres) {
        return units->FormatDistance(metres, 0, CUnitsSettings::kUnitMetre, 0, -1);
    };

    app->GetGnssController()->GetProfileStore()->WriteToleranceNote();
    int ok = 1;
    CString note;
    if (summary.realTimeStatistics) {
        CString reference;
        int type = summary.solutionType;
        // For these three solution types the note also names the reference station and its
        // position. For others `reference` stays empty and adds nothing to the end of the note.
        if (type == 0x20 || type == 0x800 || type == 0x8000)
            reference.Format(",RefID=%s,RefLat=%s,RefLon=%s,RefHgt=%s,RefFormat=%s",
                summary.referenceId.c_str(),
                units
                    ->FormatAngle(summary.referenceLatitude, 0, CUnitsSettings::kUnitDegrees,
                        CUnitsSettings::kUnitLatitude, -1)
                    .c_str(),
                units
                    ->FormatAngle(summary.referenceLongitude, 0, CUnitsSettings::kUnitDegrees,
                        CUnitsSettings::kUnitLongitude, -1)
                    .c_str(),
                distanceText(summary.referenceHeight).c_str(), summary.referenceFormat.c_str());
        // PDOP is worked from its two parts: 0.6 and 0.8 give 1.00. The horizontal deviation is
        // the root of the squares here, so 0.003 and 0.004 give 0.005, while the epoch and vector
        // records give the larger one, 0.004.
        note.Format("GNSS Statistics RT: Obs=%d,Solution=%s,PDOPMax=%.2f,SVMin=%d,StdDevH=%s,StdDevV=%s%s",
            summary.epochCount, CGnssController::GetSolutionName(type, 1).c_str(),
            std::sqrt(summary.hdop * summary.hdop + summary.vdop * summary.vdop), summary.satellites,
            distanceText(std::sqrt(summary.sdNorth * summary.sdNorth + summary.sdEast * summary.sdEast))
                .c_str(),
            distanceText(summary.sdVertical).c_str(), reference.c_str());
    } else {
        note = "GNSS Statistics RT: Not Active";
    }
    ok &= WriteNote(note);
    // Both statistics notes are written for each measurement; the inactive one says so, which
    // keeps the pair complete for a reader.
    if (summary.postProcessStatistics)
        note.Format("GNSS Statistics PP: File=%s,Time=%.0fmin,SVMin=%d", summary.postProcessFile.c_str(),
            summary.postProcessTime / 60000.0, summary.postProcessSatellites);
    else
        note = "GNSS Statistics PP: Not Active";
    ok &= WriteNote(note);

    // The values are matched to the members by position, so this list must follow the order in
    // which RawGnssEpoch declares them. Neighbours of the same type could be swapped without an
    // error from the compiler.
    RawGnssEpoch epoch { summary.epochTime, summary.latitude, summary.longitude, toProject(summary.height),
        toProject(summary.sdNorth), toProject(summary.sdEast), toProject(summary.sdVertical), summary.hdop,
        summary.vdop, CGnssController::GetRawSolutionCode(summary.solutionType) };
    const double(*c)[3] = summary.covariance;
    // The vector is converted to project units; the covariance terms are copied as the summary
    // holds them. Just the diagonal and the terms to its right are taken, in the order
    // WriteCovariance expects.
    RawGnssVector vector { toProject(summary.dx), toProject(summary.dy), toProject(summary.dz),
        { c[0][0], c[0][1], c[0][2], c[1][1], c[1][2], c[2][2] }, summary.satellites };
    ok &= WriteGnssShot(&summary.point, summary.reducedAntennaHeight, summary.measuredAntennaHeight, epoch,
        vector, summary.offset, summary.stake);
    return ok;
}

int CRawFile::WriteBasePosition(const cogo_point_rec* point, double reducedAntennaHeight,
    double measuredAntennaHeight, double latitude, double longitude, double height)
{
    WriteScope scope(this);
    // Rover flag 0 marks the antenna as the base's, which is written without regard to earlier
    // heights.
    int ok = WriteAntennaRecord(reducedAntennaHeight, measuredAntennaHeight, 0);
    ok &= WriteBasePoint(point != nullptr ? point->id : "", latitude, longitude, height);
    // A base set up without a point still gets its position record, under ID 0, but no stored
    // point follows it.
    if (point != nullptr)
        ok &= WriteGnssStorePoint(point);
    return ok;
}

// ------------------------------------------------ coordinate systems

int CRawFile::WriteCoordinateSystem(CString group, CString zone)
{
    // The record's fields are comma-separated: the texts lose their commas.
    group.Remove(',');
    zone.Remove(',');
    return WriteRecord("CS,CO3,ZG%s,ZN%s,DN", group.c_str(), zone.c_str());
}

// The transformation and its pairs are rebuilt from these records when the
// project is reopened: every number is written to read back exactly, with
// at least the decimals of the record's layout.
int CRawFile::WriteHorizontalTransform(const cogo_job_rec* job)
{
    if (job == nullptr)
        return 0;
    const LTParameters& p = job->localization;
    // The second argument is the least number of decimals. Rotation and scale get more of them, as
    // an error there grows with the distance from the origin.
    return WriteRecord("HA,N %s,E %s,TH%s,TE%s,RT%s,SC%s", cogo_exact_text(p.origin_north, 4).text,
        cogo_exact_text(p.origin_east, 4).text, cogo_exact_text(p.translation_north, 4).text,
        cogo_exact_text(p.translation_east, 4).text, cogo_exact_text(p.rotation, 9).text,
        cogo_exact_text(p.scale, 10).text);
}

// SO is the north slope and SA the east slope.
int CRawFile::WriteVerticalTransform(const cogo_job_rec* job, const CString& verticalSystem)
{
    if (job == nullptr)
        return 0;
    const LTParameters& p = job->localization;
    // Uses the same origin as the horizontal record, since the two slopes are measured from it.
    // The name of the vertical system goes last, under GN.
    return WriteRecord("VA,PV3,N %s,E %s,LZ%s,SO%s,SA%s,GN%s", cogo_exact_text(p.origin_north, 4).text,
        cogo_exact_text(p.origin_east, 4).text, cogo_exact_text(p.vertical_constant, 4).text,
        cogo_exact_text(p.slope_north, 5).text, cogo_exact_text(p.slope_east, 5).text, verticalSystem.c_str());
}

int CRawFile::WriteLocalizationPair(const LTControlPair* pair)
{
    if (pair == nullptr)
        return 0;
    // States whether the pair takes part (DM) and how well it fits. The residuals are results and
    // are rounded to three decimals, unlike the coordinates of the pair.
    return WriteRecord("CT,PN%s,DM%d,RH%.3f,RV%.3f", Q(pair->control_point.id).c_str(), pair->use,
        cogo_shown_value(pair->horizontal_residual, 3), cogo_shown_value(pair->vertical_residual, 3));
}

int CRawFile::WriteLocalizationPoint(const LTControlPair* pair)
{
    if (pair == nullptr)
        return 0;
    // The source coordinates of the pair, under the ID of its control point. That shared ID is
    // what links this record to the CT record of the same pair.
    return WriteRecord("RP,PN%s,N %s,E %s,EL%s,--", Q(pair->control_point.id).c_str(),
        cogo_exact_text(pair->source_north, 4).text, cogo_exact_text(pair->source_east, 4).text,
        cogo_exact_text(pair->source_elevation, 4).text);
}

// ------------------------------------------------------------------ prism

int CRawFile::WritePrismConstantNote()
{
    WriteScope scope(this);
    CT2Instrument* instrument = GetApp()->GetInstrument();
    double constant = instrument->GetPrismOffset(4);
    int mode = instrument->GetTargetMode();
    // A change of the constant or of the target mode alone is enough for a new note, because the
    // text depends on both.
    if (constant == m_lastPrismConstant && mode == m_lastTargetMode)
        return 1;
    m_lastPrismConstant = constant;
    m_lastTargetMode = mode;
    CString note;
    // The constant is in metres and shown in millimetres: -0.030 gives -30.0mm. The loaded text
    // serves as the printf format, so a translation must keep exactly one floating-point
    // conversion in it.
    note.Format(LoadFormatStr(25750, "Application Prism: %.1fmm Instrument Prism: ").c_str(), constant * 1000.0);
    // The instrument's own constant is known to be zero just when it can be set to zero and the
    // target mode is 1; in other cases the note says it is unknown.
    note += instrument->CanZeroPrismConstant() == 1 && mode == 1 ? CString("0.0mm")
                                                                 : LoadStr(25751, "Unknown");
    return WriteNote(note);
}
