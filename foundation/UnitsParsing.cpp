// Conversion between unit codes, angles brought into one turn, and the
// reading of typed distance and angle text.
#include "foundation/UnitsSettings.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_values.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

constexpr double kFootMetres = 0.3048;
constexpr double kUsFootMetres = 0.3048006096012192;
constexpr double kDegreesPerRadian = 57.295779513082195;
constexpr double kDegreesPerGon = 0.9;
constexpr double kSquareFeetPerAcre = 43560.0;

CCgPoint* FindStoredPoint(const CString& id)
{
    CKestrelwickApp* app = GetApp();
    CPointDatabase* database = app != nullptr ? app->GetPointDatabase() : nullptr;
    if (database == nullptr || id.IsEmpty())
        return nullptr;
    return database->FindPoint(id);
}

// "100..200": the ID before the first '.' and the ID after the last '.'.
void SplitPointPair(const CString& text, CString& first, CString& second)
{
    first = text.Left(text.Find('.'));
    second = text.Mid(text.ReverseFind('.') + 1);
}

// Every character other than '-', '.' and the digits becomes a blank.
void BlankNonNumeric(CString& text)
{
    for (int i = 0; i < text.GetLength(); ++i) {
        char ch = text[i];
        if (ch != '-' && ch != '.' && !(ch >= '0' && ch <= '9'))
            text.SetAt(i, ' ');
    }
}

// A dash right after a digit parts two fields ("45-30-00" is 45 30 00); a
// dash anywhere else is a sign.
void DashesBetweenDigitsToBlanks(CString& text)
{
    for (int i = 1; i < text.GetLength(); ++i)
        if (text[i] == '-' && std::isdigit(static_cast<unsigned char>(text[i - 1])))
            text.SetAt(i, ' ');
}

// Whether every blank-separated token is one whole decimal number ("12",
// "-0.5", ".5"): "--12.3045", "1.2.3" and "12-30" are not, and must not read
// as the number their first digits make.
bool TokensAreNumbers(const CString& text)
{
    const int length = text.GetLength();
    int i = 0;
    while (i < length) {
        while (i < length && text[i] == ' ')
            ++i;
        if (i >= length)
            break;
        if (text[i] == '-' || text[i] == '+')
            ++i;
        int digits = 0;
        int points = 0;
        while (i < length && text[i] != ' ') {
            if (std::isdigit(static_cast<unsigned char>(text[i])))
                ++digits;
            else if (text[i] == '.')
                ++points;
            else
                return false;
            ++i;
        }
        if (digits == 0 || points > 1)
            return false;
    }
    return true;
}

// Whether only the last blank-separated token holds a decimal point: in
// "45.30 15" the degrees already carry their fraction, so the 15 that
// follows has no place.
bool FractionOnlyInLastToken(CString text)
{
    const int lastToken = text.TrimRight(' ').ReverseFind(' ');
    const int point = text.Find('.');
    return point < 0 || point > lastToken;
}

// In feet and inches a dash after a number parts the feet from the inches
// ("5-6", "5'-6\""): with the marks already blanked, a dash whose last
// non-blank forerunner is a digit becomes a blank.
void DashesAfterNumbersToBlanks(CString& text)
{
    for (int i = 1; i < text.GetLength(); ++i) {
        if (text[i] != '-')
            continue;
        int before = i - 1;
        while (before >= 0 && text[before] == ' ')
            --before;
        if (before >= 0 && std::isdigit(static_cast<unsigned char>(text[before])))
            text.SetAt(i, ' ');
    }
}

bool Contains(const CString& text, const char* part)
{
    return text.Find(part) >= 0;
}

// Whether the letter at `at` of a lower-case angle text belongs to a unit
// mark, not to a hemisphere or a quadrant: the "s" of "dms", the "n" of
// "gon", and the seconds mark "s" straight after the seconds of a text
// marked with minutes ("48d11m55.7s"). An "s" after numbers without marks
// ("48 11 55.7s") is the hemisphere, as it always was.
bool IsUnitMarkLetter(const CString& text, int at)
{
    const char c = text[at];
    if (c == 's' && at >= 2 && text[at - 1] == 'm' && text[at - 2] == 'd')
        return true;
    if (c == 'n' && at >= 2 && text[at - 1] == 'o' && text[at - 2] == 'g')
        return true;
    if (c != 's')
        return false;
    int i = at - 1;
    while (i >= 0 && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'))
        --i;
    if (i == at - 1)
        return false;
    while (i >= 0 && text[i] == ' ')
        --i;
    return i >= 0 && text[i] == 'm';
}

// The first of `letters` in the text that is no unit mark's letter; -1 when
// there is none.
int FindDirectionLetter(const CString& text, const char* letters)
{
    for (int i = 0; i < text.GetLength(); ++i)
        if (std::strchr(letters, text[i]) != nullptr && !IsUnitMarkLetter(text, i))
            return i;
    return -1;
}

// Whether a lower-case text holds a letter besides the given unit words
// (longest first): "1774oo" typed with the letter O, or "177400.00x", is a
// mistyped number, not the number its digits would make.
bool HasLettersBesides(CString text, std::initializer_list<const char*> words)
{
    for (const char* word : words)
        text.Replace(word, " ");
    for (int i = 0; i < text.GetLength(); ++i)
        if (std::isalpha(static_cast<unsigned char>(text[i])))
            return true;
    return false;
}

} // namespace

// ------------------------------------------------------------- conversion

double CUnitsSettings::ConvertDistance(double value, int from, int to) const
{
    // No value is no distance in any unit: the mark converted would be a
    // number (-30479999.7 in metres of a feet project) that every later
    // test takes for a height.
    if (!cogo_is_valid(value))
        return value;
    if (from == 0)
        from = m_distanceUnit[0];
    if (to == 0)
        to = m_distanceUnit[0];
    switch (from) {
    case kUnitFoot:
    case kUnitFootInch:
        value *= kFootMetres;
        break;
    case kUnitUsFoot:
    case kUnitUsFootInch:
        value *= kUsFootMetres;
        break;
    case kUnitMillimetre:
        value /= 1000.0;
        break;
    }
    switch (to) {
    case kUnitFoot:
    case kUnitFootInch:
        value /= kFootMetres;
        break;
    case kUnitUsFoot:
    case kUnitUsFootInch:
        value /= kUsFootMetres;
        break;
    case kUnitMillimetre:
        value *= 1000.0;
        break;
    }
    return value;
}

double CUnitsSettings::ConvertAngle(double value, int from, int to) const
{
    if (from == 0)
        from = m_angleUnit[0];
    if (to == 0)
        to = m_angleUnit[0];
    if (from == kUnitRadians)
        value *= kDegreesPerRadian;
    else if (from == kUnitGons)
        value *= kDegreesPerGon;
    if (to == kUnitRadians)
        value /= kDegreesPerRadian;
    else if (to == kUnitGons)
        value /= kDegreesPerGon;
    return value;
}

double CUnitsSettings::ConvertArea(double value, int from, int to) const
{
    if (from == 0)
        from = m_areaUnit;
    if (to == 0)
        to = m_areaUnit;
    const double squareFoot = kFootMetres * kFootMetres;
    const double usSquareFoot = kUsFootMetres * kUsFootMetres;
    switch (from) {
    case kUnitHectare:
        value *= 10000.0;
        break;
    case kUnitSquareFoot:
        value *= squareFoot;
        break;
    case kUnitAcre:
        value = value * kSquareFeetPerAcre * squareFoot;
        break;
    case kUnitUsSquareFoot:
        value *= usSquareFoot;
        break;
    case kUnitUsAcre:
        value = value * kSquareFeetPerAcre * usSquareFoot;
        break;
    }
    switch (to) {
    case kUnitHectare:
        value /= 10000.0;
        break;
    case kUnitSquareFoot:
        value /= squareFoot;
        break;
    case kUnitAcre:
        value = value / squareFoot / kSquareFeetPerAcre;
        break;
    case kUnitUsSquareFoot:
        value /= usSquareFoot;
        break;
    case kUnitUsAcre:
        value = value / usSquareFoot / kSquareFeetPerAcre;
        break;
    }
    return value;
}

double CUnitsSettings::ConvertVolume(double value, int from, int to) const
{
    if (from == 0)
        from = m_volumeUnit;
    if (to == 0)
        to = m_volumeUnit;
    const double cubicFoot = kFootMetres * kFootMetres * kFootMetres;
    const double usCubicFoot = kUsFootMetres * kUsFootMetres * kUsFootMetres;
    if (from == kUnitCubicFoot)
        value *= cubicFoot;
    else if (from == kUnitUsCubicFoot)
        value *= usCubicFoot;
    if (to == kUnitCubicFoot)
        value /= cubicFoot;
    else if (to == kUnitUsCubicFoot)
        value /= usCubicFoot;
    return value;
}

namespace {

// Units whose values turn round: the degree units (packed DDD.MMSS holds
// degrees too), radians and gons.
bool IsTurningAngleUnit(int unit)
{
    return (unit >= CUnitsSettings::kUnitDegrees && unit <= CUnitsSettings::kUnitGons)
        || unit == CUnitsSettings::kUnitPackedDms;
}

} // namespace

double CUnitsSettings::NormalizeAngle(double value, int unit)
{
    if (!IsTurningAngleUnit(unit) || !std::isfinite(value))
        return value;
    // The radian turn is the library's rounded 2 pi, not the full-precision one.
    const double turn = unit == kUnitRadians ? cogo_two_pi : unit == kUnitGons ? 400.0 : 360.0;
    // Turn by turn, as callers' ordinary angles expect to the last bit; a
    // value of many turns is first brought close, since stepping would take
    // too long (or, far enough out, never change it).
    if (std::fabs(value) > 1000.0 * turn)
        value = std::fmod(value, turn);
    while (value >= turn)
        value -= turn;
    while (value < 0.0)
        value += turn;
    // A tiny negative value plus one turn can round up to exactly one turn.
    if (value >= turn)
        value = 0.0;
    return value;
}

double CUnitsSettings::NormalizeAngleSigned(double value, int unit)
{
    if (!IsTurningAngleUnit(unit))
        return value;
    value = NormalizeAngle(value, unit);
    if (unit == kUnitRadians) {
        if (value > cogo_pi)
            value -= cogo_two_pi;
    } else if (unit == kUnitGons) {
        if (value > 200.0)
            value -= 400.0;
    } else if (value > 180.0) {
        value -= 360.0;
    }
    return value;
}

double CUnitsSettings::AzimuthForDisplay(double azimuth) const
{
    if (m_directionType[0] != 1)
        return azimuth;
    return NormalizeAngle(azimuth + 180.0, kUnitDegrees);
}

CString CUnitsSettings::FormatDirection(double azimuth, int precision) const
{
    if (azimuth == cogo_no_value || !std::isfinite(azimuth))
        return CString();
    return FormatAngle(AzimuthForDisplay(azimuth), 1, kUnitDegrees, 0, precision);
}

double CUnitsSettings::ParseDirection(const CString& text) const
{
    bool northAzimuth = false;
    const double typed = ReadAngleText(text, 0, kUnitDegrees, &northAzimuth);
    if (typed == cogo_no_value || !std::isfinite(typed))
        return typed;
    const double azimuth = NormalizeAngle(typed, kUnitDegrees);
    // A quadrant bearing names its direction from north whatever the
    // direction type; a number (or a point pair) is read as shown.
    return northAzimuth ? azimuth : AzimuthForDisplay(azimuth);
}

double CUnitsSettings::RoundToDecimals(double value, int decimals)
{
    double scale = std::pow(10.0, decimals);
    return std::floor(value * scale + 0.5) / scale;
}

// ---------------------------------------------------------------- numbers

double CUnitsSettings::ReadDecimal(const char* text)
{
    if (text == nullptr)
        return 0.0;
    const char* p = text;
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (*p == '+' || *p == '-')
        ++p;
    // Only a decimal number counts: "0x10", "inf" and "nan" are not numbers
    // that a surveyor types, and must not turn into 16, infinity or NaN.
    if (!(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.'))
        return 0.0;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        return 0.0;
    return std::strtod(text, nullptr);
}

double CUnitsSettings::ParseLeadingNumber(const CString& text)
{
    return ReadDecimal(text.SpanIncluding("0123456789.-"));
}

int CUnitsSettings::CountTokens(const CString& text)
{
    int count = 0;
    bool inToken = false;
    for (int i = 0; i < text.GetLength(); ++i) {
        bool blank = text[i] == ' ';
        if (!blank && !inToken)
            ++count;
        inToken = !blank;
    }
    return count;
}

double CUnitsSettings::TokenValue(const CString& text, int index)
{
    int count = 0;
    int i = 0;
    const int length = text.GetLength();
    while (i < length) {
        while (i < length && text[i] == ' ')
            ++i;
        if (i >= length)
            break;
        int start = i;
        while (i < length && text[i] != ' ')
            ++i;
        if (count == index)
            return ReadDecimal(text.Mid(start, i - start));
        ++count;
    }
    return 0.0;
}

// --------------------------------------------------------------- parsing

void CUnitsSettings::ShowUnitParseError()
{
    CMessageDlg dialog(LoadStr(25061, "Unit Parsing"), nullptr);
    dialog.SetHelpTopic("recall.htm");
    dialog.ShowOk(LoadStr(25062,
                      "A problem occurred while attempting to parse the units from the entered "
                      "value. Consult help documentation for assistance."),
        CString());
}

void CUnitsSettings::ShowGeodeticRangeError(const CString& typed, bool latitude)
{
    CString text = typed;
    text.Trim();
    CString message;
    if (latitude)
        message.Format("Latitude %s is out of range. Please enter a latitude between -90 and 90 degrees.",
            text.c_str());
    else
        message.Format("Longitude %s is out of range. Please enter a longitude between -180 and 180 degrees.",
            text.c_str());
    CMessageDlg dialog(LoadStr(25061, "Unit Parsing"), nullptr);
    dialog.ShowOk(message, CString());
}

double CUnitsSettings::ParseDistance(const CString& input, int from, int to) const
{
    double result = cogo_no_value;
    // What was typed; emptied when the text counts as "nothing entered".
    CString typed = input;

    if (!input.IsEmpty()) {
        if (from == 0)
            from = m_distanceUnit[0];
        if (to == 0)
            to = m_distanceUnit[0];

        if (Contains(input, "..")) {
            CString firstId, secondId;
            SplitPointPair(input, firstId, secondId);
            CCgPoint* first = FindStoredPoint(firstId);
            CCgPoint* second = FindStoredPoint(secondId);
            if (first != nullptr && second != nullptr) {
                result = first->DistanceTo(second, 0);
                if (m_distanceUnit[0] != to)
                    result = ConvertDistance(result, m_distanceUnit[0], to);
            } else if (first != nullptr) {
                // "100.." with no (known) second point: still being typed.
                typed.Empty();
            }
        } else {
            CString text = input;
            text.MakeLower();
            text.Trim(' ');
            // One sign, before the number; a minus anywhere else is text
            // left over ("12.5-3" is no length, nor is "--12.5").
            double sign = 1.0;
            if (!text.IsEmpty() && (text[0] == '-' || text[0] == '+')) {
                sign = text[0] == '-' ? -1.0 : 1.0;
                text.Delete(0);
            }
            // A station's plus joins its parts ("0+005.500" is 5.5).
            text.Remove('+');
            // Blanks alone are nothing entered.
            if (input.GetLength() > 0 && CString(input).Trim(' ').IsEmpty())
                typed.Empty();

            int source = from;
            if (Contains(text, "m"))
                source = kUnitMetre;
            if (Contains(text, "mm"))
                source = kUnitMillimetre;
            else if (Contains(text, "ftus") || Contains(text, "usft"))
                source = kUnitUsFoot;
            else if (Contains(text, "ft"))
                source = kUnitFoot;
            else if (Contains(text, "'")) {
                int project = m_distanceUnit[0];
                source = (project >= kUnitFoot && project <= kUnitUsFootInch) ? project : kUnitFoot;
            }

            // Any letter but a unit mark's is refused; an "e" is an exponent
            // ("1e999") or a typing error, whose digits would otherwise be
            // read as a plain number. In a length in feet, "in" marks the
            // inches ("5ft 6in").
            bool feet = source >= kUnitFoot && source <= kUnitUsFootInch;
            const bool unreadable = feet ? HasLettersBesides(text, { "ftus", "usft", "mm", "ft", "in", "m" })
                                         : HasLettersBesides(text, { "ftus", "usft", "mm", "ft", "m" });
            BlankNonNumeric(text);
            if (feet)
                DashesAfterNumbersToBlanks(text);
            double value;
            int tokens = CountTokens(text);
            // One number in a decimal unit; in feet, feet alone, feet and
            // inches, or feet, inches and a fraction of an inch. Anything
            // else left after the number is refused, not read as its first
            // digits.
            const bool shaped = feet ? (tokens == 1 || tokens == 2 || tokens == 4) : tokens == 1;
            const bool leftOver = text.Find('-') >= 0 || !shaped || !TokensAreNumbers(text)
                || !FractionOnlyInLastToken(text);
            if (leftOver) {
                value = cogo_no_value;
            } else if (feet && tokens == 2) {
                value = TokenValue(text, 0) + TokenValue(text, 1) / 12.0;
            } else if (feet && tokens == 4) {
                double denominator = TokenValue(text, 3);
                // A fraction over zero is not a length.
                value = denominator != 0.0
                    ? TokenValue(text, 0) + (TokenValue(text, 1) + TokenValue(text, 2) / denominator) / 12.0
                    : cogo_no_value;
            } else {
                value = ReadDecimal(text);
            }
            if (unreadable)
                value = cogo_no_value;

            if (value != cogo_no_value && std::isfinite(value)) {
                result = value * sign;
                if (source != to)
                    result = ConvertDistance(result, source, to);
                if (!std::isfinite(result))
                    result = cogo_no_value;
            }
        }
    }

    if (result == cogo_no_value) {
        if (!typed.IsEmpty()) {
            if (m_typing == 0)
                ShowUnitParseError();
            return cogo_no_value;
        }
        return 0.0;
    }
    return result;
}

double CUnitsSettings::ParseAngle(const CString& input, int from, int to) const
{
    return ReadAngleText(input, from, to, nullptr);
}

double CUnitsSettings::ReadAngleText(const CString& input, int from, int to, bool* quadrantBearing) const
{
    if (quadrantBearing != nullptr)
        *quadrantBearing = false;
    double result = cogo_no_value;
    CString typed = input;
    // A position on the earth: its range is checked once it is read.
    const int geodetic = from == kUnitLatitude || from == kUnitLongitude ? from : 0;

    if (!input.IsEmpty()) {
        if (from == 0)
            from = m_angleUnit[0];
        if (to == 0)
            to = kUnitDegrees;

        if (Contains(input, "..")) {
            CString firstId, secondId;
            SplitPointPair(input, firstId, secondId);
            CCgPoint* first = FindStoredPoint(firstId);
            CCgPoint* second = FindStoredPoint(secondId);
            if (first != nullptr && second != nullptr) {
                double azimuth = AzimuthForDisplay(first->AzimuthTo(second));
                result = NormalizeAngle(ConvertAngle(azimuth, kUnitDegrees, to), to);
            } else if (first != nullptr) {
                typed.Empty();
            }
        } else {
            CString text = input;
            text.MakeLower();
            double sign = 1.0;

            if (from == kUnitLatitude || from == kUnitLongitude) {
                // The hemisphere letters go; the marks' letters stay.
                const char south = from == kUnitLatitude ? 's' : 'w';
                for (int at; (at = FindDirectionLetter(text, "nsew")) >= 0;) {
                    if (text[at] == south)
                        sign = -1.0;
                    text.Delete(at);
                }
                from = kUnitDegMinSec;
            }

            // Quadrant bearing: "n45 30e", "s45w".
            int quadrant = 0;
            int ns = FindDirectionLetter(text, "ns");
            int ew = FindDirectionLetter(text, "ew");
            if (ns >= 0 && ew >= 0 && ns < ew) {
                bool north = text[ns] == 'n';
                bool east = text[ew] == 'e';
                quadrant = north ? (east ? 1 : 4) : (east ? 2 : 3);
                text.Delete(ew);
                text.Delete(ns);
            }

            double value = cogo_no_value;
            bool degreeForm = false;
            // A letter left after the quadrant and hemisphere letters that no
            // angle form uses is refused: an "e" is an exponent ("1e999") or
            // a typing error like any other, and the digits around it would
            // be read as degrees and minutes. The forms: "rad" and "gon" as
            // the program writes them, "g" and "r", and the degree marks
            // "dms", "dm", "d" with "m" and "s" between the numbers.
            const bool unreadable = HasLettersBesides(text, { "rad", "gon", "dms", "dm", "d", "g", "r", "m", "s" });
            if (unreadable) {
                // Falls through to the message below.
            } else if (Contains(text, "g")) {
                from = kUnitGons;
                value = ReadDecimal(text);
            } else if (Contains(text, "r")) {
                from = kUnitRadians;
                value = ReadDecimal(text);
            } else if (Contains(text, "_\xB0")) {
                from = kUnitDegrees;
                value = ReadDecimal(text);
            } else if (from == kUnitDegrees || from == kUnitDegMin || from == kUnitDegMinSec
                || from == kUnitPackedDms || Contains(text, "d")) {
                degreeForm = true;
            } else {
                value = ReadDecimal(text);
            }
            if (!degreeForm && value != cogo_no_value) {
                // One number and its unit mark, nothing left over.
                CString number = text;
                BlankNonNumeric(number);
                if (CountTokens(number) != 1 || !TokensAreNumbers(number))
                    value = cogo_no_value;
            }

            if (degreeForm) {
                if (Contains(text, "dms"))
                    from = kUnitDegMinSec;
                else if (Contains(text, "dm"))
                    from = kUnitDegMin;
                else if (Contains(text, "d"))
                    from = kUnitDegrees;
                BlankNonNumeric(text);
                DashesBetweenDigitsToBlanks(text);
                if (!text.IsEmpty() && text[0] == '.')
                    text.Insert(0, '0');
                text.Trim(' ');
                const bool numbers = TokensAreNumbers(text) && FractionOnlyInLastToken(text);

                // Packed input: 12.3045 is 12 30 45 in DMS (and in the packed
                // unit, which shows it so), 12.305 is 12 30.5 in DM.
                int point = text.Find('.');
                if (CountTokens(text) == 1 && point >= 0) {
                    if (from == kUnitDegMin) {
                        text += "0000";
                        text.Replace('.', ' ');
                        text.Insert(point + 3, '.');
                    } else if (from == kUnitDegMinSec || from == kUnitPackedDms) {
                        text += "0000";
                        text.Replace('.', ' ');
                        text.Insert(point + 5, '.');
                        text.Insert(point + 3, ' ');
                    }
                }

                int tokens = CountTokens(text);
                if (tokens >= 1 && tokens <= 3 && numbers) {
                    double degrees = TokenValue(text, 0);
                    double minutes = tokens >= 2 ? TokenValue(text, 1) : 0.0;
                    double seconds = tokens >= 3 ? TokenValue(text, 2) : 0.0;
                    // "-0 30" is minus half a degree: the sign of the whole
                    // angle may stand on a zero degrees field.
                    bool negative = degrees < 0.0 || (degrees == 0.0 && text[0] == '-');
                    double parts = minutes / 60.0 + seconds / 3600.0;
                    value = negative ? degrees - parts : degrees + parts;
                }
            }

            if (value != cogo_no_value && std::isfinite(value)) {
                value *= sign;
                const double bearingDegrees = quadrant != 0 ? ConvertAngle(value, from, kUnitDegrees) : 0.0;
                // A quadrant bearing lies within its quadrant: "N 95 E" is no direction.
                if (quadrant != 0 && (bearingDegrees < 0.0 || bearingDegrees > 90.0))
                    value = cogo_no_value;
                else if (quadrant != 0) {
                    double bearing = bearingDegrees;
                    double azimuth = quadrant == 1 ? bearing
                        : quadrant == 2            ? 180.0 - bearing
                        : quadrant == 3            ? 180.0 + bearing
                                                   : 360.0 - bearing;
                    value = ConvertAngle(azimuth, kUnitDegrees, from);
                }
                if (value != cogo_no_value && from != to)
                    value = ConvertAngle(value, from, to);
                if (value != cogo_no_value && std::isfinite(value)) {
                    result = value;
                    if (quadrantBearing != nullptr)
                        *quadrantBearing = quadrant != 0;
                }
            }
        }
    }

    if (result == cogo_no_value) {
        if (!typed.IsEmpty()) {
            if (m_typing == 0)
                ShowUnitParseError();
            return cogo_no_value;
        }
        return 0.0;
    }
    if (geodetic != 0) {
        const double limit = geodetic == kUnitLatitude ? 90.0 : 180.0;
        if (std::fabs(ConvertAngle(result, to, kUnitDegrees)) > limit) {
            ShowGeodeticRangeError(input, geodetic == kUnitLatitude);
            return cogo_no_value;
        }
    }
    return result;
}
