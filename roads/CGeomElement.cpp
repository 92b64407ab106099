/*
 * Gives horizontal geometry elements their fallback answers and the helpers that read, write and
 * place their values. On load, attribute text is parsed into a GeomValue that is marked as set
 * only when the text was usable; on save the writers test that mark, so an absent attribute stays
 * absent. For display, a segment is made at the start tag, TakeDisplayRequest lets the drawing
 * happen once, and OpenOwnSegment hands over an emptied segment to draw into.
 * ElementDistanceOffset is the shared guard around the plan position calculation.
 */
#include "roads/CGeomElement.h"

#include "model/LandXmlReadUnits.h"

#include "foundation/cogo_element.h"
#include "foundation/cogo_point.h"
#include "mapview/dp_geometry.h"
#include "model/CLandXmlPoint.h"
#include "model/CLandXmlWriter.h"
#include "model/LandXmlValueWriters.h"
#include "platform/scene/Scene.h"
#include "roads/GeomAttribute.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

CGeomElement::CGeomElement()
    : CLandXmlElement(nullptr)
{
}

double CGeomElement::GetLength()
{
    return kNoValue;
}

void CGeomElement::SetLength(double) { }

bool CGeomElement::HasLength() const
{
    return false;
}

void CGeomElement::ClearLength() { }

int CGeomElement::PointAt(cogo_point_rec*, double, double)
{
    return 0;
}

int CGeomElement::DistanceOffsetOf(double*, double*, double, double)
{
    return 0;
}

void CGeomElement::RequestDisplaySegment()
{
    if (IsDisplayRequested() && !IsDisplayBuilt() && GetSegmentKey() == 0)
        CreateDisplaySegment(nullptr);
}

void CGeomElement::MarkLoadedIfRequested()
{
    if (IsLoadRequested())
        MarkLoaded();
}

// The element is marked displayed before the caller has drawn anything, so a second call answers
// false. A caller that gets true must draw then, as the request is not offered again.
bool CGeomElement::TakeDisplayRequest()
{
    if (!IsDisplayRequested() || IsDisplayBuilt())
        return false;
    SetDisplayed();
    return true;
}

bool CGeomElement::OpenOwnSegment()
{
    if (GetSegmentKey() == 0)
        CreateDisplaySegment(nullptr);
    // On false no segment has been left open, so the caller closes only after true.
    if (GetSegmentKey() == 0 || scene_open_segment_by_key(GetSegmentKey()) == kSceneNoKey)
        return false;
    // "." names the open segment, so the flush must follow the open; before it, another segment's
    // geometry would go.
    dp_flush_contents(".", "geometry");
    return true;
}

namespace {

// ` name="`, the value `write` writes, `"`.
template <class Write> void WriteGeomQuoted(const char* name, CLandXmlWriter& writer, Write write)
{
    writer.Write(" ");
    writer.Write(name);
    writer.Write("=\"");
    write();
    writer.Write("\"");
}

} // namespace

void WriteGeomDouble(const char* name, const GeomValue<double>& value, CLandXmlWriter& writer)
{
    // An unset value writes nothing at all, not even an empty attribute.
    if (value.has)
        WriteGeomQuoted(name, writer, [&] { WriteXmlDouble(value.value, writer); });
}

void WriteGeomText(const char* name, const GeomValue<CString>& value, CLandXmlWriter& writer)
{
    if (value.has)
        WriteXmlAttribute(name, value.value, writer);
}

void WriteGeomEnum(
    const char* name, const GeomValue<int>& value, void (*write)(int, CLandXmlWriter&), CLandXmlWriter& writer)
{
    if (value.has)
        WriteGeomQuoted(name, writer, [&] { write(value.value, writer); });
}

// Text after the number is ignored, so "12.5 m" gives 12.5. A missing, unreadable or non-finite
// number leaves the output as it was.
bool ParseGeomNumber(const char* text, double* value)
{
    double number = 0.0;
    if (text == nullptr || std::sscanf(text, "%lf", &number) != 1 || !std::isfinite(number))
        return false;
    *value = number;
    return true;
}

// Gathers the digits as one integer and divides once by a power of ten: "-12.375" gives 12375 with
// 3 decimals, so -12.375. Returns the place where reading stopped, which may be short of the end,
// or null when the full reader must take over.
const char* ReadGeomPlainDecimal(const char* p, const char* end, double* value)
{
    static constexpr double kPowersOfTen[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19 };
    const bool negative = p < end && *p == '-';
    p += negative ? 1 : 0;
    // Nineteen digits never overflow 64 bits.
    const char* limit = end - p > 19 ? p + 19 : end;
    uint64_t digits = 0;
    const char* first = p;
    while (p < limit && static_cast<unsigned>(*p - '0') < 10u)
        digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
    const char* whole = p;
    int decimals = 0;
    // The point counts toward the nineteen characters, so at most 18 decimals follow it and the
    // index into the table of powers stays in range.
    if (p < limit && *p == '.') {
        ++p;
        const char* fraction = p;
        while (p < limit && static_cast<unsigned>(*p - '0') < 10u)
            digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
        decimals = static_cast<int>(p - fraction);
    }
    // More digits than were read, or an exponent, is for the full reader.
    if (p < end && (static_cast<unsigned>(*p - '0') < 10u || *p == '.' || *p == 'e' || *p == 'E'))
        return nullptr;
    // No digits at all ("-" or ".") is not a number. Up to 2^53 the integer is exact in a double,
    // as is each power in the table, so the single division is the only rounding.
    if ((whole == first && decimals == 0) || digits > (uint64_t(1) << 53))
        return nullptr;
    const double number = static_cast<double>(digits) / kPowersOfTen[decimals];
    *value = negative ? -number : number;
    return p;
}


bool ReadGeomNumberToken(std::string_view token, double* value)
{
    constexpr size_t kLongestToken = 63;
    if (token.empty() || token.size() > kLongestToken)
        return false;
    const char* tokenEnd = token.data() + token.size();
    // Only a token read to its last character counts here; null or an earlier stop falls through
    // to the slower readers.
    if (ReadGeomPlainDecimal(token.data(), tokenEnd, value) == tokenEnd)
        return true;
    // Other whole-token numbers (exponents, long mantissas) are read
    // without a copy; anything else ("+5", "5abc", hexadecimal) as strtod
    // reads it.
    double number = 0.0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), number);
    // An out-of-range number such as "1e999" also comes here; strtod turns it into infinity, which
    // the finite test below rejects. The copy is needed because a string_view has no terminating
    // zero, and the length limit above leaves room for one.
    if (error != std::errc() || end != token.data() + token.size()) {
        char copy[kLongestToken + 1];
        std::memcpy(copy, token.data(), token.size());
        copy[token.size()] = '\0';
        char* stop = nullptr;
        number = std::strtod(copy, &stop);
        if (stop == copy)
            return false;
    }
    if (!std::isfinite(number))
        return false;
    *value = number;
    return true;
}

void ReadGeomDouble(LandXmlAttributesList attributes, const char* name, GeomValue<double>& value)
{
    // A missing or unreadable attribute leaves the value as it was, without marking it set.
    double number = 0.0;
    // Lengths and angles arrive in the project's units whatever the file's.
    if (ParseGeomNumber(CLandXmlElement::FindAttributeValue(name, attributes), &number))
        value.Set(CurrentReadUnits().Attribute(name, number));
}

void ReadGeomText(LandXmlAttributesList attributes, const char* name, GeomValue<CString>& value)
{
    CString text;
    if (CLandXmlElement::GetAttribute(text, name, attributes))
        value.Set(text);
}

void ReadGeomEnum(
    LandXmlAttributesList attributes, const char* name, GeomValue<int>& value, int (*parse)(const char*))
{
    const char* text = CLandXmlElement::FindAttributeValue(name, attributes);
    if (text == nullptr)
        return;
    const int index = parse(text);
    // A negative index means the word is not one of the enumeration's, and the earlier value
    // stays.
    if (index >= 0)
        value.Set(index);
}

bool GeomPointRecord(const CLandXmlPoint* point, cogo_point_rec* record)
{
    // The record is reset before the null test, so a failed call never leaves an earlier point in
    // it.
    cogo_point_init(record);
    if (point == nullptr)
        return false;
    point->GetCogoXyz(record);
    return cogo_point_has_position(record) != 0;
}

int ElementDistanceOffset(
    double easting, double northing, const std::function<bool()>& setUp, double* distance, double* offset)
{
    cogo_point_rec position;
    cogo_point_init(&position);
    position.east = easting;
    position.north = northing;
    // setUp runs only for a usable position, and must succeed first because the calculation below
    // is handed no element to measure against.
    if (!cogo_point_has_position(&position) || !setUp())
        return 0;
    // Starting from NAN means a calculation that fills in nothing is caught by the finite test,
    // and the caller's outputs stay untouched.
    double along = NAN;
    double across = NAN;
    cogo_element_station_offset(&position, &along, &across);
    if (!std::isfinite(along) || !std::isfinite(across))
        return 0;
    if (distance != nullptr)
        *distance = along;
    if (offset != nullptr)
        *offset = across;
    return 1;
}

void MoveGeomPointTo(CLandXmlPoint* target, const CLandXmlPoint* source, bool takeReference)
{
    if (target == nullptr || source == nullptr)
        return;
    // A reference is taken alone, without coordinates. Otherwise only the coordinates the source
    // has are copied, and the target keeps its own for the rest.
    if (takeReference && source->HasPntRef()) {
        target->SetPntRef(source->GetPntRef());
        return;
    }
    if (source->HasEasting())
        target->SetEasting(source->GetRawEasting());
    if (source->HasNorthing())
        target->SetNorthing(source->GetRawNorthing());
    if (source->HasElevation())
        target->SetElevation(source->GetRawElevation());
}

double CGeomElement::StationingLength()
{
    const double length = GetLength();
    // The finite test is needed beside the sign test because positive infinity would pass the
    // latter.
    return std::isfinite(length) && length > 0.0 ? length : 0.0;
}
