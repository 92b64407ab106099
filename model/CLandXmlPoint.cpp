#include "model/CLandXmlPoint.h"

#include "foundation/cogo_point.h"
#include "model/CCgPoint.h"
#include "model/CLandXmlDocument.h"
#include "model/CLandXmlWriter.h"
#include "model/LandXmlEnums.h"
#include "model/LandXmlValueWriters.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

bool IsCSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

// One number as "%lf" reads it: white space skipped, then a decimal number
// (or inf/nan). from_chars does the common decimal case quickly and rounds
// exactly as strtod does; strtod takes what it does not (a plus sign, hex,
// values out of range).
bool ScanNumber(const char*& p, const char* end, double& value)
{
    while (p < end && IsCSpace(*p))
        ++p;
    auto result = std::from_chars(p, end, value);
    bool hex = result.ec == std::errc() && result.ptr < end && (*result.ptr == 'x' || *result.ptr == 'X');
    if (result.ec == std::errc() && !hex) {
        p = result.ptr;
        return true;
    }
    char* stop = nullptr;
    value = std::strtod(p, &stop);
    if (stop == p)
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
    m_name.Empty();
    m_desc.Empty();
    m_code.Empty();
    m_timeStamp.Empty();
    m_pntRef.Empty();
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
    m_name = std::move(name);
    if (!m_name.IsEmpty())
        m_hasName = true;
}

void CLandXmlPoint::SetDesc(CString desc)
{
    m_desc = std::move(desc);
    if (!m_desc.IsEmpty())
        m_hasDesc = true;
}

void CLandXmlPoint::SetCode(CString code)
{
    m_code = std::move(code);
    if (!m_code.IsEmpty())
        m_hasCode = true;
}

void CLandXmlPoint::SetState(int state)
{
    m_state = state;
    m_hasState = true;
}

void CLandXmlPoint::SetPntRef(CString pntRef)
{
    m_pntRef = std::move(pntRef);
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
    if (timeStamp.IsEmpty())
        return;
    m_timeStamp = std::move(timeStamp);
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
    text = m_name + "  " + m_desc;
}

void CLandXmlPoint::WriteXml(CLandXmlWriter& writer)
{
    if (HasName())
        WriteXmlAttribute("name", m_name, writer);
    if (HasDesc())
        WriteXmlAttribute("desc", m_desc, writer);
    if (HasCode())
        WriteXmlAttribute("code", m_code, writer);
    if (HasState()) {
        writer.Write(" state=\"");
        WriteStateType(m_state, writer);
        writer.Write("\"");
    }
    if (HasPntRef())
        WriteXmlAttribute("pntRef", m_pntRef, writer);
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
        WriteXmlAttribute("timeStamp", m_timeStamp, writer);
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
    CString value;
    if (GetAttribute(value, "name", attributes))
        SetName(std::move(value));
    if (GetAttribute(value, "desc", attributes))
        SetDesc(std::move(value));
    if (GetAttribute(value, "code", attributes))
        SetCode(std::move(value));
    if (GetAttribute(value, "pntRef", attributes))
        SetPntRef(std::move(value));
    if (GetAttribute(value, "timeStamp", attributes))
        SetTimeStamp(std::move(value));
    int index;
    if (GetAttribute(value, "DTMAttribute", attributes) && (index = ParseDtmAttributeType(value)) >= 0)
        SetDTMAttribute(index);
    if (GetAttribute(value, "pointGeometry", attributes) && (index = ParsePointGeometryType(value)) >= 0)
        SetPointGeometry(index);
    if (GetAttribute(value, "role", attributes) && (index = ParsePointRole(value)) >= 0)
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
    SetEasting(values[1]);
    SetNorthing(values[0]);
    // A third value at or below -99999 is some program's own no-value mark.
    if (count == 3 && values[2] > -99999.0)
        SetElevation(values[2]);
}
