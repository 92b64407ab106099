// Settings of the units object and the formatting of values in its units.
#include "foundation/UnitsSettings.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "model/CCgPoint.h"
#include "platform/base/NumberText.h"
#include "shell/KestrelwickApp.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// The no-value mark, an infinity or a NaN is never shown.
bool Showable(double value)
{
    return value != cogo_no_value && std::isfinite(value);
}

// Null when there is no application object, so both setters that call it test the result before
// touching the record.
cogo_job_rec* JobSettings()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr ? app->GetJobSettings() : nullptr;
}

// Whole part of a non-negative double as an int, saturating far beyond any
// survey value instead of overflowing.
int WholeInt(double value)
{
    // The comparison is made in double, before the cast, because casting a double beyond the range
    // of int is undefined in C++.
    return value >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(value);
}

} // namespace

CUnitsSettings::~CUnitsSettings() = default;

// ---------------------------------------------------------------- settings

void CUnitsSettings::SetDistanceUnits(int code, int flag)
{
    // The default for new projects must not disturb the open one, so this returns before the
    // library, area and volume units are touched.
    if (flag != 0) {
        m_distanceUnit[1] = code;
        return;
    }
    m_distanceUnit[0] = code;

    // The COGO library knows three linear units: 0 international feet,
    // 1 US survey feet, 2 metres. Feet-and-inches values are held in the feet
    // they are made of, so the library works in those feet; millimetres
    // leave its unit as it was.
    int libraryUnit = -1;
    // A code without a case, such as 23 (millimetres), leaves libraryUnit at -1, which the code
    // below reads as "no change".
    switch (code) {
    case kUnitMetre:
        libraryUnit = 2;
        break;
    case kUnitFoot:
    case kUnitFootInch:
        libraryUnit = 0;
        break;
    case kUnitUsFoot:
    case kUnitUsFootInch:
        libraryUnit = 1;
        break;
    }
    // With a job record the library is set from the record's index even when the code changed
    // nothing, so the two agree afterwards. Without a record the library is called only if the
    // code maps to one of its units.
    if (cogo_job_rec* job = JobSettings()) {
        if (libraryUnit >= 0)
            job->linear_unit_index = libraryUnit;
        cogo_set_linear_units(job->linear_unit_index);
    } else if (libraryUnit >= 0) {
        cogo_set_linear_units(libraryUnit);
    }

    // Codes not listed keep the earlier pair: going from metres to millimetres leaves square and
    // cubic metres in place.
    switch (code) {
    case kUnitMetre:
        m_areaUnit = kUnitSquareMetre;
        m_volumeUnit = kUnitCubicMetre;
        break;
    case kUnitFoot:
    case kUnitFootInch:
        m_areaUnit = kUnitSquareFoot;
        m_volumeUnit = kUnitCubicFoot;
        break;
    case kUnitUsFoot:
    case kUnitUsFootInch:
        m_areaUnit = kUnitUsSquareFoot;
        m_volumeUnit = kUnitUsCubicFoot;
        break;
    }
}

void CUnitsSettings::SetAngleUnit(int code, int flag)
{
    m_angleUnit[Slot(flag)] = code;
}

void CUnitsSettings::SetDirectionType(int type, int flag)
{
    if (flag != 0) {
        m_directionType[1] = type;
        return;
    }
    m_directionType[0] = type;

    // The type is already stored by now, so FormatAngle follows it even without a job record; only
    // the library then keeps its earlier modes.
    cogo_job_rec* job = JobSettings();
    if (job == nullptr)
        return;
    // The library shows directions by its mode (0 bearing, 1 north azimuth,
    // 2 south azimuth) and reads them by its code (1 bearing, 2 north
    // azimuth, 3 south azimuth).
    switch (type) {
    // The two library numberings differ, so a change here has to keep them in step: type 2, a
    // bearing, is mode 0 but code 1. A type outside 0 to 2 changes neither field, and the record's
    // present values are passed on again.
    case 0:
        job->direction_mode = 1;
        job->direction_code = 2;
        break;
    case 1:
        job->direction_mode = 2;
        job->direction_code = 3;
        break;
    case 2:
        job->direction_mode = 0;
        job->direction_code = 1;
        break;
    }
    cogo_set_direction_display_mode(job->direction_mode);
    cogo_set_direction_input_mode(job->direction_code);
}

void CUnitsSettings::SetDistancePrecision(int decimals, int flag)
{
    // The default comes from the project unit of this moment, also when the flag picks the other
    // slot. The unit therefore has to be set first: -1 stores 3 while the project is in metres,
    // and 2 once it is in feet.
    if (decimals < 0)
        decimals = DefaultDistancePrecision(0);
    m_distancePrecision[Slot(flag)] = decimals;
}

void CUnitsSettings::SetAnglePrecision(int decimals, int flag)
{
    // As with distances, the project angle unit in force now decides: -1 stores 0 under
    // degrees-minutes-seconds and 7 under radians.
    if (decimals < 0)
        decimals = DefaultAnglePrecision(0);
    m_anglePrecision[Slot(flag)] = decimals;
}

bool CUnitsSettings::IsSettingDistanceUnit(int code)
{
    // The range test relies on the five codes being consecutive; millimetres (23) lie outside it
    // and are refused as a setting.
    return code >= kUnitMetre && code <= kUnitUsFootInch;
}

bool CUnitsSettings::IsSettingAngleUnit(int code)
{
    // Listed one by one because latitude (9) and longitude (10) lie between the allowed codes.
    // Those two and packed DMS can be formatted but not chosen as a setting.
    return code == kUnitDegrees || code == kUnitDegMin || code == kUnitDegMinSec || code == kUnitRadians
        || code == kUnitGons;
}

bool CUnitsSettings::IsDirectionType(int type)
{
    return type >= 0 && type <= 2;
}

bool CUnitsSettings::IsDistancePrecision(int decimals)
{
    // 16: the sixteenths of an inch the feet-and-inches units show.
    return (decimals >= 0 && decimals <= 6) || decimals == 16;
}

bool CUnitsSettings::IsAnglePrecision(int decimals)
{
    return decimals >= 0 && decimals <= 8;
}

int CUnitsSettings::DefaultDistancePrecision(int code) const
{
    if (code == 0)
        code = m_distanceUnit[0];
    switch (code) {
    case kUnitFoot:
    case kUnitUsFoot:
    case kUnitMillimetre:
        return 2;
    // FormatDistance does not use the precision for a plain feet-and-inches text, which shows
    // sixteenths instead. A station in these units does use it, so 0 gives whole feet there.
    case kUnitFootInch:
    case kUnitUsFootInch:
        return 0;
    default:
        return 3;
    }
}

int CUnitsSettings::DefaultAnglePrecision(int code) const
{
    if (code == 0)
        code = m_angleUnit[0];
    // The count belongs to the last field shown: 0 for degrees-minutes-seconds means whole
    // seconds, 2 for degrees-minutes means hundredths of a minute.
    switch (code) {
    case kUnitDegMin:
        return 2;
    case kUnitDegMinSec:
        return 0;
    case kUnitLatitude:
    case kUnitLongitude:
        return 5;
    case kUnitRadians:
        return 7;
    default:
        return 4;
    }
}

// Being static, this cannot put the project unit in place of code 0: both 0 and millimetres give
// 0.
int CUnitsSettings::GetBaseDistanceUnit(int code)
{
    switch (code) {
    case kUnitMetre:
        return kUnitMetre;
    case kUnitFoot:
    case kUnitFootInch:
        return kUnitFoot;
    case kUnitUsFoot:
    case kUnitUsFootInch:
        return kUnitUsFoot;
    default:
        return 0;
    }
}

// Latitude, longitude and packed DMS give 0 here although their values are degrees too, so a 0
// does not mean that the code is unknown elsewhere.
int CUnitsSettings::GetBaseAngleUnit(int code)
{
    switch (code) {
    case kUnitDegrees:
    case kUnitDegMin:
    case kUnitDegMinSec:
        return kUnitDegMinSec;
    case kUnitRadians:
        return kUnitRadians;
    case kUnitGons:
        return kUnitGons;
    default:
        return 0;
    }
}

// The unit is worked out from the project distance unit on each call. Millimetres have no matching
// area unit and fall back to the stored one, which SetDistanceUnits leaves alone for that code.
int CUnitsSettings::GetAreaUnit() const
{
    switch (m_distanceUnit[0]) {
    case kUnitMetre:
        return kUnitSquareMetre;
    case kUnitFoot:
    case kUnitFootInch:
        return kUnitSquareFoot;
    case kUnitUsFoot:
    case kUnitUsFootInch:
        return kUnitUsSquareFoot;
    default:
        return m_areaUnit;
    }
}

// -------------------------------------------------------------- formatting

int CUnitsSettings::IsValidNumber(double value)
{
    // Unlike Showable, this does not test for the no-value mark; callers that may hold the mark
    // have to compare it themselves.
    return std::isfinite(value) ? 1 : 0;
}

CString CUnitsSettings::FormatDistance(double value, int style, int from, int to, int precision) const
{
    if (!Showable(value))
        return CString();
    if (from == 0)
        from = m_distanceUnit[0];
    if (to == 0)
        to = m_distanceUnit[0];
    if (from != to)
        value = ConvertDistance(value, from, to);
    // Tested again because a conversion can carry a huge finite value to infinity, as 1e306 m
    // turned into millimetres would be.
    if (!Showable(value))
        return CString();
    if (precision < 0)
        precision = m_distancePrecision[0];

    CString text;
    if (style == 1) {
        // The sign is set aside so that the padding and the plus are placed by counting digits
        // only. With format 1 and three decimals, -5.5 goes "5.500", "0005.500", "0+005.500" and
        // last "-0+005.500".
        bool negative = value < 0.0;
        text.Format("%.*f", precision, std::fabs(value));
        // With precision 0 the text has no point, so its end stands in for it: 1234 becomes
        // "1+234" in format 1 and "12+34" in format 0.
        int point = text.Find('.');
        if (point < 0)
            point = text.GetLength();
        // The plus sign stands before the last two (format 0) or three
        // (format 1) whole digits, with leading zeros as needed: 0+005.500.
        int digitsAfterPlus = m_stationFormat == 0 ? 2 : m_stationFormat == 1 ? 3 : -1;
        if (digitsAfterPlus > 0) {
            while (point < digitsAfterPlus + 1) {
                text.Insert(0, '0');
                ++point;
            }
            text.Insert(point - digitsAfterPlus, '+');
        }
        if (negative)
            text.Insert(0, '-');
        // A station a hair before zero is at zero: "0+000.000", never
        // "-0+000.000".
        DropSignOfZero(text);
        return text;
    }

    switch (to) {
    case kUnitMetre:
        text.Format("%.*fm", precision, value);
        break;
    case kUnitFoot:
    case kUnitUsFoot:
        text.Format("%.*f'", precision, value);
        break;
    case kUnitMillimetre:
        text.Format("%.*fmm", precision, value);
        break;
    case kUnitFootInch:
    case kUnitUsFootInch: {
        // The split gives sizes without a sign, so the minus is added to the finished text.
        // 5.53125 ft is 5 ft and 6.375 in, shown as 5'6 3/8".
        int sign, feet, inches, numerator, denominator;
        SplitFeetInches(value, &sign, &feet, &inches, &numerator, &denominator);
        if (numerator != 0)
            text.Format("%d'%d %d/%d\"", feet, inches, numerator, denominator);
        else
            text.Format("%d'%d\"", feet, inches);
        if (sign < 0)
            text.Insert(0, '-');
        break;
    }
    default:
        return CString();
    }
    // Rounding can leave only zeros behind a minus: -0.0004 m at three decimals would otherwise
    // read "-0.000m".
    DropSignOfZero(text);
    return text;
}

void CUnitsSettings::SplitFeetInches(
    double value, int* sign, int* feet, int* inches, int* numerator, int* denominator)
{
    int s = value < 0.0 ? -1 : 1;
    double a = std::fabs(value);
    double wholeFeet = std::floor(a);
    double inchesExact = (a - wholeFeet) * 12.0;
    int f = WholeInt(wholeFeet);
    // Whole inches are cut off, not rounded; the rest goes to the sixteenths, and only their carry
    // may raise the inches.
    int n = static_cast<int>(std::floor(inchesExact));
    double fraction = inchesExact - n;

    // Nearest sixteenth; on a tie the larger numerator wins.
    int k = 0;
    double best = 1.0;
    for (int candidate = 0; candidate <= 16; ++candidate) {
        double distance = std::fabs(candidate / 16.0 - fraction);
        // The <= is what decides a tie: 1/32 in is as far from 0 as from 1/16, and the later
        // candidate, 1/16, replaces the earlier.
        if (distance <= best) {
            best = distance;
            k = candidate;
        }
    }
    int a16 = k;
    int b16 = 16;
    // Zero must stay out of the loop, since halving it never gives an odd number. 12/16 goes
    // through 6/8 to 3/4, while a zero numerator keeps the denominator 16.
    if (a16 != 0 && a16 != 16) {
        while (a16 % 2 == 0) {
            a16 /= 2;
            b16 /= 2;
        }
    }
    // The carries run upwards in this order. 5.999 ft is 11.988 in past 5 ft; the fraction rounds
    // to 16/16, the inches become 12, and the result is 6 ft 0 in. At INT_MAX the feet stay put
    // instead of overflowing.
    if (a16 == 16) {
        a16 = 0;
        ++n;
    }
    if (n > 11) {
        n = 0;
        if (f < INT_MAX)
            ++f;
    }
    if (sign)
        *sign = s;
    if (feet)
        *feet = f;
    if (inches)
        *inches = n;
    if (numerator)
        *numerator = a16;
    if (denominator)
        *denominator = b16;
}

void CUnitsSettings::SplitDegrees(
    double value, int decimals, double* sign, double* degrees, double* minutes, double* seconds)
{
    double s = value < 0.0 ? -1.0 : 1.0;
    double a = std::fabs(value);
    double deg = std::floor(a);
    double m = (a - deg) * 60.0;
    double min = 0.0;
    double sec = 0.0;

    // Rounds the last field: its fraction is written with the wanted decimals
    // and read back, and a fraction that rounds up to a whole unit carries
    // into the fields above.
    auto roundLast = [decimals](double whole, double fraction, bool& carry) {
        // Without rounding there is no carry, so the caller gets the exact last field and the
        // steps below that depend on a carry are skipped.
        if (decimals < 0) {
            carry = false;
            return whole + fraction;
        }
        CString text;
        text.Format("%.*f", decimals, fraction);
        double r = std::strtod(text, nullptr);
        // The exact comparison holds because "1", "1.0" and the like all read back as precisely
        // 1.0, and a fraction below one cannot round to more.
        carry = r == 1.0;
        return carry ? whole + 1.0 : whole + r;
    };

    bool carry = false;
    if (seconds != nullptr) {
        min = std::floor(m);
        // Floating-point error can put this a hair below zero when the minutes were rounded up to
        // a whole number. The floor is then -1, the fraction rounds to 1, and the carry brings the
        // seconds back to 0.
        double exact = (a - deg - min / 60.0) * 3600.0;
        double whole = std::floor(exact);
        sec = roundLast(whole, exact - whole, carry);
        // Without this step 59.964 seconds at no decimals would show as 60. For 29.99999 degrees
        // the carry runs on: seconds 0, minutes 60 and then 0, degrees 30.
        if (carry && sec >= 60.0) {
            sec = 0.0;
            min += 1.0;
        }
    } else {
        // Without a seconds pointer the minutes are the last field and take the rounding: 12.99999
        // degrees at two decimals gives 60.00 minutes, which the next step turns into 13 degrees
        // 0.
        double whole = std::floor(m);
        min = roundLast(whole, (a - deg) * 60.0 - whole, carry);
    }
    if (carry && min >= 60.0) {
        min = 0.0;
        deg += 1.0;
    }
    // The wrap follows a carry only: 359.99999 at whole seconds becomes 0, while a value passed in
    // as 400 keeps its 400 degrees.
    if (carry && deg >= 360.0)
        deg -= 360.0;

    if (sign)
        *sign = s;
    if (degrees)
        *degrees = deg;
    if (minutes)
        *minutes = min;
    if (seconds)
        *seconds = sec;
}

CString CUnitsSettings::FormatAngle(double value, int style, int from, int to, int precision) const
{
    if (!Showable(value))
        return CString();
    if (from == 0)
        from = kUnitDegrees;
    if (to == 0)
        to = m_angleUnit[0];
    if (from != to)
        value = ConvertAngle(value, from, to);
    if (!Showable(value))
        return CString();

    if (precision < 0)
        precision = (to == kUnitLatitude || to == kUnitLongitude) ? 5 : m_anglePrecision[0];

    CString quadrant;
    if (style == 1) {
        value = NormalizeAngle(value, to);
        // A direction that shows as an edge of its circle (north, or for a
        // bearing also east, south and west) is written as that edge: never
        // as a full turn, and a bearing with the edge's own quadrant
        // letters, whichever side of it the value lay.
        // The text of a value below zero keeps its minus only when it
        // shows a digit other than zero.
        auto showsAsZero = [this, to, precision](double gap) {
            // The call uses style 0, so it does not come back into the direction branch. The gap
            // is passed as a negative number, so a remaining minus means that some digit shown is
            // not zero. The test for empty text guards GetAt(0).
            const CString text = FormatAngle(-std::fabs(gap), 0, to, to, precision);
            return !text.IsEmpty() && text.GetAt(0) != '-';
        };
        const bool bearings = m_directionType[0] == 2;
        double v = ConvertAngle(value, to, kUnitDegrees);
        const double step = bearings ? 90.0 : 360.0;
        // The nearest edge is found in degrees whatever the target unit. At whole seconds, the
        // bearing 179.99999 has the edge 180 and a gap of 0.036 seconds, which shows as zero, so
        // it is written S0°00'00"W.
        const double edge = std::round(v / step) * step;
        if (v != edge && showsAsZero(ConvertAngle(v - edge, kUnitDegrees, to))) {
            // The edge at 360 is north and must become 0, or the quadrant tests below would take
            // it for NW and an azimuth would show a full turn.
            v = edge < 360.0 ? edge : 0.0;
            value = ConvertAngle(v, kUnitDegrees, to);
        }
        if (bearings) {
            double bearing;
            // Each edge belongs to the quadrant that begins there: 90 is SE with a bearing of 90,
            // and 180 is SW with 0. Inside a quadrant the angle is measured from north or south,
            // so 135 gives S 45 E and 200 gives S 20 W.
            if (v >= 0.0 && v < 90.0) {
                quadrant = LoadStr(25053, "NE");
                bearing = v;
            } else if (v >= 90.0 && v < 180.0) {
                quadrant = LoadStr(25054, "SE");
                bearing = 180.0 - v;
            } else if (v >= 180.0 && v < 270.0) {
                quadrant = LoadStr(25055, "SW");
                bearing = v - 180.0;
            } else {
                quadrant = LoadStr(25056, "NW");
                bearing = 360.0 - v;
            }
            value = ConvertAngle(bearing, kUnitDegrees, to);
        }
    }

    // Width of the last field: two whole digits, the point and the decimals.
    int width = precision == 0 ? 2 : precision + 3;

    CString text;
    double sign = 1.0, degrees = 0.0, minutes = 0.0, seconds = 0.0;
    switch (to) {
    case kUnitDegrees:
        text.Format("%.*f\xB0", precision, value);
        break;
    case kUnitDegMin:
        SplitDegrees(value, precision, &sign, &degrees, &minutes, nullptr);
        // The '%' straight after \xB0 also ends the hex escape; a digit or a letter from A to F
        // written there would be read as part of it.
        text.Format("%.0f\xB0%0*.*f'", degrees, width, precision, minutes);
        if (sign < 0.0)
            text.Insert(0, '-');
        break;
    case kUnitDegMinSec:
        SplitDegrees(value, precision, &sign, &degrees, &minutes, &seconds);
        text.Format("%.0f\xB0%02.0f'%0*.*f\"", degrees, minutes, width, precision, seconds);
        if (sign < 0.0)
            text.Insert(0, '-');
        break;
    case kUnitLatitude:
    case kUnitLongitude: {
        SplitDegrees(value, precision, &sign, &degrees, &minutes, &seconds);
        text.Format("%.0f\xB0%02.0f'%0*.*f\"", degrees, minutes, width, precision, seconds);
        // The minus goes in first because the hemisphere is picked from the finished, rounded text
        // and not from the sign of the value.
        if (sign < 0.0)
            text.Insert(0, '-');
        // The hemisphere is the sign of the value shown: a position a hair
        // south of the equator that shows as zero is on it, north.
        const bool negative = TakeSignOfShownValue(text);
        CString hemisphere;
        if (to == kUnitLatitude)
            hemisphere = negative ? LoadStr(25058, "S") : LoadStr(25057, "N");
        else
            hemisphere = negative ? LoadStr(25060, "W") : LoadStr(25059, "E");
        text.Insert(0, hemisphere.c_str());
        break;
    }
    case kUnitRadians:
        text.Format("%.*frad", precision, value);
        break;
    case kUnitGons:
        text.Format("%.*fgon", precision, value);
        break;
    case kUnitPackedDms:
        // DDD.MMSSsss: the seconds' own point is dropped and the '_' that
        // parts degrees from minutes becomes the point.
        SplitDegrees(value, precision, &sign, &degrees, &minutes, &seconds);
        // The point has to be removed before the '_' is replaced, or the new point would go as
        // well. With three decimals, 12 degrees 30 minutes 15.25 seconds goes "12_3015.250",
        // "12_3015250", "12.3015250".
        text.Format("%.0f_%02.0f%0*.*f", degrees, minutes, width, precision, seconds);
        text.Remove('.');
        text.Replace('_', '.');
        if (sign < 0.0)
            text.Insert(0, '-');
        break;
    default:
        return CString();
    }
    DropSignOfZero(text);

    // Done last so that the letters enclose the finished angle. The quadrant is empty for azimuths
    // and plain angles; the first and last characters of the loaded text are used, so "NE" puts N
    // in front and E behind.
    if (!quadrant.IsEmpty())
        text = CString(quadrant[0]) + text + CString(quadrant[quadrant.GetLength() - 1]);
    return text;
}

CString CUnitsSettings::FormatArea(double value, int from, int to) const
{
    if (!Showable(value))
        return CString();
    if (from == 0)
        from = m_areaUnit;
    if (to == 0)
        to = m_areaUnit;
    if (from != to)
        value = ConvertArea(value, from, to);
    if (!Showable(value))
        return CString();
    CString text;
    switch (to) {
    case kUnitSquareMetre:
        text.Format("%.3fm\xB2", value);
        break;
    case kUnitHectare:
        text.Format("%.3fha", value);
        break;
    // The international and US units share one mark here, so the text alone does not tell which
    // foot was used; FormatVolume does name it.
    case kUnitSquareFoot:
    case kUnitUsSquareFoot:
        text.Format("%.3fSqFt", value);
        break;
    case kUnitAcre:
    case kUnitUsAcre:
        text.Format("%.3fAcre", value);
        break;
    }
    // A target code without a case leaves the text empty, the same result as for a value that
    // cannot be shown.
    DropSignOfZero(text);
    return text;
}

CString CUnitsSettings::FormatVolume(double value, int from, int to) const
{
    if (!Showable(value))
        return CString();
    if (from == 0)
        from = m_volumeUnit;
    if (to == 0)
        to = m_volumeUnit;
    if (from != to)
        value = ConvertVolume(value, from, to);
    if (!Showable(value))
        return CString();
    CString text;
    switch (to) {
    case kUnitCubicMetre:
        text.Format("%.1f m\xB3", value);
        break;
    case kUnitCubicFoot:
        text.Format("%.1f CubeFt(Intl)", value);
        break;
    case kUnitUsCubicFoot:
        text.Format("%.1f CubeFt(US)", value);
        break;
    }
    DropSignOfZero(text);
    return text;
}

// ------------------------------------------------ coordinates and axis labels

void CUnitsSettings::SetCoordinate(double north, double east, double elevation)
{
    // The storage order is fixed as north, east, elevation. The coordinate order is applied only
    // on reading, so changing it does not call for storing the coordinate again.
    m_coordinate[0] = north;
    m_coordinate[1] = east;
    m_coordinate[2] = elevation;
}

void CUnitsSettings::SetCoordinateFromPoint(const CCgPoint* point)
{
    // A null point leaves the earlier coordinate in place; it is not cleared.
    if (point != nullptr)
        SetCoordinate(point->GetNorthing(), point->GetEasting(), point->GetElevation());
}

void CUnitsSettings::SetCoordinateFromRecord(const cogo_point_rec* record)
{
    if (record != nullptr)
        SetCoordinate(record->north, record->east, record->elevation);
}

void CUnitsSettings::StoreFirstAxis(double value, cogo_point_rec* record, double* north, double* east) const
{
    double* target = nullptr;
    // A record takes precedence over the loose pointers. Under order 2 or 3 the first box holds
    // the east value; an order outside 1 to 3 has no target and stores nothing.
    if (m_coordinateOrder == 1)
        target = record != nullptr ? &record->north : north;
    else if (m_coordinateOrder == 2 || m_coordinateOrder == 3)
        target = record != nullptr ? &record->east : east;
    if (target != nullptr)
        *target = value;
}

void CUnitsSettings::StoreSecondAxis(double value, cogo_point_rec* record, double* north, double* east) const
{
    double* target = nullptr;
    // This has to stay the mirror image of StoreFirstAxis: if both picked the same field for one
    // order, the second value typed would overwrite the first.
    if (m_coordinateOrder == 1)
        target = record != nullptr ? &record->east : east;
    else if (m_coordinateOrder == 2 || m_coordinateOrder == 3)
        target = record != nullptr ? &record->north : north;
    if (target != nullptr)
        *target = value;
}

void CUnitsSettings::StoreThirdAxis(double value, cogo_point_rec* record, double* elevation) const
{
    // Elevation is third in all three orders, so only the range of the order is checked, and an
    // unknown order stores nothing, as in the other two.
    if (m_coordinateOrder < 1 || m_coordinateOrder > 3)
        return;
    double* target = record != nullptr ? &record->elevation : elevation;
    if (target != nullptr)
        *target = value;
}

CString CUnitsSettings::FormatCoordinate(int axis, int from, int to, int precision) const
{
    // An axis or order without a case is formatted as zero, not as empty text.
    double value = 0.0;
    if (axis == 2 && m_coordinateOrder >= 1 && m_coordinateOrder <= 3)
        value = m_coordinate[2];
    else if (m_coordinateOrder == 1 && (axis == 0 || axis == 1))
        value = m_coordinate[axis];
    else if ((m_coordinateOrder == 2 || m_coordinateOrder == 3) && (axis == 0 || axis == 1))
        value = m_coordinate[1 - axis];
    return FormatDistance(value, 0, from, to, precision);
}

CString CUnitsSettings::GetAxisLabel(int axis, int style, int colon, int width) const
{
    CString label;
    if (style >= 0 && style <= 2 && axis >= 0 && axis <= 2) {
        // Which named axis is shown in this place: 0 north, 1 east, 2 height.
        int named = axis;
        if (m_coordinateOrder == 2 && axis != 2)
            named = 1 - axis;
        if (m_coordinateOrder == 1 || m_coordinateOrder == 2) {
            // Three styles to each named axis make one case number. Under order 2, axis 0 with
            // style 1 is named axis 1, so 1 * 3 + 1 = 4 gives "Easting".
            switch (named * 3 + style) {
            case 0:
                label = LoadStr(25066, "North");
                break;
            case 1:
                label = LoadStr(25069, "Northing");
                break;
            case 2:
                label = LoadStr(25121, "N");
                break;
            case 3:
                label = LoadStr(25067, "East");
                break;
            case 4:
                label = LoadStr(25070, "Easting");
                break;
            case 5:
                label = LoadStr(25122, "E");
                break;
            case 6:
                label = LoadStr(25068, "Elev");
                break;
            case 7:
                label = LoadStr(25071, "Elevation");
                break;
            case 8:
                label = LoadStr(25123, "H");
                break;
            }
        } else if (m_coordinateOrder == 3) {
            static const char* const kXyz[3] = { "X", "Y", "Z" };
            // Only style 0 goes through the language lookup, with consecutive text numbers for X,
            // Y and Z; the other two styles use the bare letter.
            if (style == 0)
                label = LoadStr(25063 + axis, kXyz[axis]);
            else
                label = kXyz[axis];
        }
    }
    // The colon is added before the padding and so counts towards the width: "N" with a colon and
    // width 4 is "N:" and two blanks.
    if (colon == 1)
        label += ":";
    if (width != -1) {
        // The width only pads; a label that is already longer is not cut.
        while (label.GetLength() < width)
            label += ' ';
    }
    return label;
}
