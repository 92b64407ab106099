#include "model/CLandXmlPoint.h"

#include "model/LandXmlReadUnits.h"

#include "foundation/cogo_point.h"
#include "model/CCgPoint.h"
#include "model/CLandXmlDocument.h"
#include "model/CLandXmlWriter.h"
#include "model/LandXmlEnums.h"
#include "model/LandXmlValueWriters.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

bool IsCSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

// The usual form of a coordinate, "-1234.5678": an optional minus sign and
// at most 19 digits with at most one point among them, no exponent. When
// those digits, read as one integer, are at most 2^53 and there are at most
// 22 decimals, both that integer and the power of ten are held exactly in a
// double, and the one division of them is rounded exactly, as strtod
// rounds. Answers false, moving nothing, for any other text; the general
// reading below takes it.
bool ScanPlainDecimal(const char*& p, const char* end, double& value)
{
    static constexpr double kPowersOfTen[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };
    const char* q = p;
    bool negative = q < end && *q == '-';
    if (negative)
        ++q;
    uint64_t digits = 0;
    const char* start = q;
    while (q < end && *q >= '0' && *q <= '9')
        digits = digits * 10 + static_cast<uint64_t>(*q++ - '0');
    auto digitCount = static_cast<size_t>(q - start);
    size_t decimals = 0;
    if (q < end && *q == '.') {
        const char* fraction = ++q;
        while (q < end && *q >= '0' && *q <= '9')
            digits = digits * 10 + static_cast<uint64_t>(*q++ - '0');
        decimals = static_cast<size_t>(q - fraction);
        digitCount += decimals;
    }
    // Up to 19 digits the integer cannot have wrapped around.
    if (digitCount == 0 || digitCount > 19 || digits > (uint64_t(1) << 53) || decimals > 22)
        return false;
    // An exponent or a hexadecimal number goes on where this form stops.
    if (q < end && (*q == 'e' || *q == 'E' || *q == 'x' || *q == 'X'))
        return false;
    double magnitude = static_cast<double>(digits) / kPowersOfTen[decimals];
    value = negative ? -magnitude : magnitude;
    p = q;
    return true;
}

// One number as "%lf" reads it: white space skipped, then a decimal number.
// Past the plain form, from_chars reads decimals with an exponent or more
// digits, rounding exactly as strtod does; strtod takes what it does not
// (a plus sign, hex, values out of range). A coordinate must be a finite
// number: "inf", "nan" and a value beyond the range of a double are no
// number, and the scan ends there.
bool ScanNumber(const char*& p, const char* end, double& value)
{
    while (p < end && IsCSpace(*p))
        ++p;
    if (ScanPlainDecimal(p, end, value))
        return true;
    auto result = std::from_chars(p, end, value);
    bool hex = result.ec == std::errc() && result.ptr < end && (*result.ptr == 'x' || *result.ptr == 'X');
    if (result.ec == std::errc() && !hex) {
        if (!std::isfinite(value))
            return false;
        p = result.ptr;
        return true;
    }
    char* stop = nullptr;
    value = std::strtod(p, &stop);
    if (stop == p || !std::isfinite(value))
        return false;
    p = stop;
    return true;
}

// Reads up to `count` numbers separated by white space, as "%lf %lf %lf"
// does; answers how many were read.
int ScanNumbers(const char* text, double* values, int count)
{
    int read = 0;
    const char* p = text;
    const char* end = text + std::strlen(text);
    while (read < count && ScanNumber(p, end, values[read]))
        ++read;
    return read;
}

} // namespace

CLandXmlPoint::CLandXmlPoint() = default;

CLandXmlPoint::CLandXmlPoint(const CLandXmlPoint& other)
    : CCoordElement()
{
    // Non-virtual here: a base under construction calls its own setters.
    CopyAttributesFrom(other);
}

CLandXmlPoint& CLandXmlPoint::operator=(const CLandXmlPoint& other)
{
    if (this == &other)
        return *this;
    m_name.Clear();
    m_desc.Clear();
    m_code.Clear();
    m_timeStamp.Clear();
    m_rare.Reset();
    m_state = m_pointGeometry = m_dtmAttribute = m_role = 0;
    m_hasName = m_hasDesc = m_hasCode = m_hasState = m_hasPntRef = false;
    m_hasPointGeometry = m_hasDtmAttribute = m_hasTimeStamp = m_hasRole = false;
    CopyAttributesFrom(other);
    return *this;
}

void CLandXmlPoint::CopyAttributesFrom(const CLandXmlPoint& other)
{
    // pntRef comes after the coordinates, so a source holding both gives a
    // copy that refers and has no own coordinates.
    if (other.HasCode())
        SetCode(other.GetCode());
    if (other.HasDesc())
        SetDesc(other.GetDesc());
    if (other.HasDTMAttribute())
        SetDTMAttribute(other.GetDTMAttribute());
    if (other.HasEasting())
        SetEasting(other.GetRawEasting());
    if (other.HasElevation())
        SetElevation(other.GetRawElevation());
    if (other.HasName())
        SetName(other.GetName());
    if (other.HasNorthing())
        SetNorthing(other.GetRawNorthing());
    if (other.HasPntRef())
        SetPntRef(other.GetPntRef());
    if (other.HasPointGeometry())
        SetPointGeometry(other.GetPointGeometry());
    if (other.HasRole())
        SetRole(other.GetRole());
    if (other.HasState())
        SetState(other.GetState());
    if (other.HasTimeStamp())
        SetTimeStamp(other.GetTimeStamp());
}

void CLandXmlPoint::SetName(CString name)
{
    SetNameText(name.str());
}

void CLandXmlPoint::SetNameText(std::string_view name)
{
    m_name.Assign(name);
    if (!m_name.Empty())
        m_hasName = true;
}

void CLandXmlPoint::SetDesc(CString desc)
{
    m_desc.Assign(desc.str());
    if (!m_desc.Empty())
        m_hasDesc = true;
}

void CLandXmlPoint::SetCode(CString code)
{
    SetCodeText(code.str());
}

void CLandXmlPoint::SetCodeText(std::string_view code)
{
    m_code.Assign(code);
    if (!m_code.Empty())
        m_hasCode = true;
}

void CLandXmlPoint::SetState(int state)
{
    m_state = state;
    m_hasState = true;
}

void CLandXmlPoint::SetPntRef(CString pntRef)
{
    m_rare.Set(&RareTexts::pntRef, std::move(pntRef));
    m_hasPntRef = true;
    // The referenced point supplies the position from now on.
    ClearEasting();
    ClearNorthing();
    ClearElevation();
}

void CLandXmlPoint::SetPointGeometry(int geometry)
{
    m_pointGeometry = geometry;
    m_hasPointGeometry = true;
}

void CLandXmlPoint::SetDTMAttribute(int attribute)
{
    m_dtmAttribute = attribute;
    m_hasDtmAttribute = true;
}

void CLandXmlPoint::SetTimeStamp(CString timeStamp)
{
    SetTimeStampText(timeStamp.str());
}

void CLandXmlPoint::SetTimeStampText(std::string_view timeStamp)
{
    if (timeStamp.empty())
        return;
    m_timeStamp.Assign(timeStamp);
    m_hasTimeStamp = true;
}

void CLandXmlPoint::SetRole(int role)
{
    m_role = role;
    m_hasRole = true;
}

CLandXmlPoint* CLandXmlPoint::GetReferencedPoint() const
{
    if (!HasPntRef())
        return nullptr;
    return theLandXmlDocument.FindPoint(GetPntRef());
}

double CLandXmlPoint::GetEasting() const
{
    if (HasEasting())
        return GetRawEasting();
    const CLandXmlPoint* other = GetReferencedPoint();
    return other != nullptr ? other->GetRawEasting() : kNoValue;
}

double CLandXmlPoint::GetNorthing() const
{
    if (HasNorthing())
        return GetRawNorthing();
    const CLandXmlPoint* other = GetReferencedPoint();
    return other != nullptr ? other->GetRawNorthing() : kNoValue;
}

double CLandXmlPoint::GetElevation() const
{
    if (HasElevation())
        return GetRawElevation();
    const CLandXmlPoint* other = GetReferencedPoint();
    return other != nullptr ? other->GetRawElevation() : kNoValue;
}

namespace {

bool IsNoValueMark(double value)
{
    // The same bits, not a tolerance: only the mark itself clears.
    double mark = CCoordElement::kNoValue;
    return std::memcmp(&value, &mark, sizeof value) == 0;
}

} // namespace

void CLandXmlPoint::SetNorthing(double value)
{
    if (IsNoValueMark(value)) {
        ClearNorthing();
        return;
    }
    ClearPntRef();
    SetRawNorthing(value);
}

void CLandXmlPoint::SetEasting(double value)
{
    if (IsNoValueMark(value)) {
        ClearEasting();
        return;
    }
    ClearPntRef();
    SetRawEasting(value);
}

void CLandXmlPoint::SetElevation(double value)
{
    if (IsNoValueMark(value)) {
        ClearElevation();
        return;
    }
    ClearPntRef();
    SetRawElevation(value);
}

void CLandXmlPoint::GetCogoXyz(cogo_point_rec* record) const
{
    if (record == nullptr)
        return;
    record->east = GetEasting();
    record->north = GetNorthing();
    record->elevation = GetElevation();
}

void CLandXmlPoint::GetDescription(CString& text)
{
    std::string joined(m_name.View());
    joined += "  ";
    joined += m_desc.View();
    text = CString(joined);
}

void CLandXmlPoint::WriteXml(CLandXmlWriter& writer)
{
    if (HasName())
        WriteXmlAttribute("name", GetName(), writer);
    if (HasDesc())
        WriteXmlAttribute("desc", GetDesc(), writer);
    if (HasCode())
        WriteXmlAttribute("code", GetCode(), writer);
    if (HasState()) {
        writer.Write(" state=\"");
        WriteStateType(m_state, writer);
        writer.Write("\"");
    }
    if (HasPntRef())
        WriteXmlAttribute("pntRef", m_rare.Get(&RareTexts::pntRef), writer);
    if (HasPointGeometry()) {
        writer.Write(" pointGeometry=\"");
        WritePointGeometryType(m_pointGeometry, writer);
        writer.Write("\"");
    }
    if (HasDTMAttribute()) {
        writer.Write(" DTMAttribute=\"");
        WriteDtmAttributeType(m_dtmAttribute, writer);
        writer.Write("\"");
    }
    if (HasTimeStamp())
        WriteXmlAttribute("timeStamp", GetTimeStamp(), writer);
    if (HasRole()) {
        writer.Write(" role=\"");
        WritePointRole(m_role, writer);
        writer.Write("\"");
    }
    writer.Write(">");
    WriteCoordinates(writer);
}

void CLandXmlPoint::ReadAttributes(LandXmlAttributes attributes)
{
    // One walk over the attributes finds them all; a file holds hundreds
    // of thousands of points.
    enum { kName, kDesc, kCode, kPntRef, kTimeStamp, kDtmAttribute, kPointGeometry, kRole, kCount };
    static constexpr LandXmlAttributeNames<kCount> kNames
        = { { "name", "desc", "code", "pntRef", "timeStamp", "DTMAttribute", "pointGeometry", "role" } };
    const char* values[kCount];
    FindAttributeValues(attributes, kNames, values);
    // As SetName, SetDesc and SetCode with the converted values, but a
    // plain ASCII value goes into the point without a copy on the way.
    auto readText = [](CompactText& field, bool& present, const char* value) {
        const char* p = value;
        while (*p != '\0' && static_cast<unsigned char>(*p) < 0x80)
            ++p;
        if (*p == '\0')
            field.Assign(std::string_view(value, static_cast<size_t>(p - value)));
        else
            field.Assign(AttributeText(value).str());
        if (!field.Empty())
            present = true;
    };
    if (values[kName] != nullptr)
        readText(m_name, m_hasName, values[kName]);
    if (values[kDesc] != nullptr)
        readText(m_desc, m_hasDesc, values[kDesc]);
    if (values[kCode] != nullptr)
        readText(m_code, m_hasCode, values[kCode]);
    if (values[kPntRef] != nullptr)
        SetPntRef(AttributeText(values[kPntRef]));
    if (values[kTimeStamp] != nullptr)
        SetTimeStamp(AttributeText(values[kTimeStamp]));
    int index;
    if (values[kDtmAttribute] != nullptr
        && (index = ParseDtmAttributeType(AttributeText(values[kDtmAttribute]))) >= 0)
        SetDTMAttribute(index);
    if (values[kPointGeometry] != nullptr
        && (index = ParsePointGeometryType(AttributeText(values[kPointGeometry]))) >= 0)
        SetPointGeometry(index);
    if (values[kRole] != nullptr && (index = ParsePointRole(AttributeText(values[kRole]))) >= 0)
        SetRole(index);
}

void CLandXmlPoint::ReadContent(const char* text)
{
    if (text == nullptr)
        return;
    double values[3];
    int count = ScanNumbers(text, values, 3);
    if (count < 2)
        return;
    // A third value at or below -99999 (in the file's unit) is some
    // program's own no-value mark.
    const bool hasElevation = count == 3 && values[2] > -99999.0;
    // A file in other units than the project's: its coordinates converted,
    // however far south or west; only the no-value mark is no coordinate.
    if (const double linear = CurrentReadUnits().linear; linear != 1.0)
        for (int i = 0; i < count; ++i)
            if (values[i] > kNoValue)
                values[i] *= linear;
    SetEasting(values[1]);
    SetNorthing(values[0]);
    // A position needs both: a northing or easting at or below the no-value
    // mark leaves the point without one, or the other alone would be written
    // back as one number that no longer reads as a position.
    if (!HasNorthing())
        ClearEasting();
    else if (!HasEasting())
        ClearNorthing();
    if (hasElevation)
        SetElevation(values[2]);
}
