/*
 * Loads, copies and writes four vertical-alignment elements that keep station and elevation in the
 * base class's raw northing and raw elevation. Content text goes through StoreContent, which
 * splits it with ReadVerticalContent and converts both numbers by the current read units before
 * storing them. Attributes load separately into GeomValue members, which pair a value with a set
 * flag. For writing, a class opens its tag and adds its attributes, then WriteVerticalEnd closes
 * the start tag and adds the coordinates and end tag.
 */
#include "roads/VerticalElements.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_element.h"
#include "model/CLandXmlWriter.h"
#include "model/LandXmlReadUnits.h"
#include "roads/GeomAttribute.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// The four ids differ, one per class, and the constructors pass them to SetTypeId; a further
// element class needs a value of its own.
constexpr int kPviTypeId = 40;
constexpr int kParaCurveTypeId = 41;
constexpr int kUnsymParaCurveTypeId = 42;
constexpr int kCircCurveTypeId = 43;
constexpr uint32_t kPviFlags = 0x0005;
constexpr uint32_t kCurveFlags = 0x0080;

bool IsXmlSpace(char c)
{
    // The cast matters: std::isspace is undefined for a negative char, which a byte of non-ASCII
    // text can be where char is signed.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Shared by the four ReadContent hooks. Text that does not yield two numbers leaves the element's
// position as it was, so a failed read never stores half a point.
void StoreContent(CCoordElement& element, const char* text)
{
    double station = 0.0;
    double elevation = 0.0;
    if (!ReadVerticalContent(text, &station, &elevation))
        return;
    // Both numbers are lengths in the file's units, so both are converted here, before they reach
    // the element.
    element.SetRawNorthing(CurrentReadUnits().Length(station));
    element.SetRawElevation(CurrentReadUnits().Length(elevation));
}

// Expects the start tag still open, with its attributes already written, because the first thing
// it writes is the closing bracket. The name must be the one the caller opened the tag with, or
// the XML is not well formed.
void WriteVerticalEnd(CCoordElement& element, const char* name, CLandXmlWriter& writer)
{
    writer.Write(">");
    element.WriteCoordinates(writer);
    writer.Write("</");
    writer.Write(name);
    writer.Write(">");
}

// Copies without asking whether the source has a position, so the target's station and elevation
// are replaced in any case. The second coordinate is left alone.
void CopyVerticalPosition(CCoordElement& target, const CCoordElement& source)
{
    target.SetRawNorthing(source.GetRawNorthing());
    target.SetRawElevation(source.GetRawElevation());
}

// A value the source lacks leaves the target's own value standing, so copying merges attributes
// and cannot clear one.
template <class T> void CopyIfSet(GeomValue<T>& target, const GeomValue<T>& source)
{
    if (source.has)
        target.Set(source.value);
}

} // namespace

bool ReadVerticalContent(const char* text, double* station, double* elevation)
{
    if (text == nullptr)
        return false;
    // Numbers collect here first, and the caller's variables are written after both have been
    // read; on failure they keep what they held.
    double values[2];
    int read = 0;
    const char* p = text;
    // Stops after the second number without looking at what follows: "100.5 20 7" gives station
    // 100.5 and elevation 20. With "100.5" alone, the end of the text breaks the loop at one
    // number and the read fails.
    while (read < 2) {
        while (*p != '\0' && IsXmlSpace(*p))
            ++p;
        if (*p == '\0')
            break;
        const char* start = p;
        while (*p != '\0' && !IsXmlSpace(*p))
            ++p;
        // The token is a view into the text with no terminator of its own, so its length has to
        // travel with it. A token that is no number ends the loop and with it the whole read.
        if (!ReadGeomNumberToken(std::string_view(start, static_cast<size_t>(p - start)), &values[read]))
            break;
        ++read;
    }
    if (read != 2)
        return false;
    *station = values[0];
    *elevation = values[1];
    return true;
}

// ---------------------------------------------------------------- CPVI

CPVI::CPVI(CLandXmlElement* parent)
{
    SetParent(parent);
    SetTypeId(kPviTypeId);
    SetFlags(kPviFlags);
}

CPVI::~CPVI() = default;

void CPVI::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<PVI");
    WriteGeomText("desc", m_desc, writer);
    WriteVerticalEnd(*this, "PVI", writer);
}

// Puts the parent's description first and appends to it, so the PVI's line ends up below the text
// of what contains it.
void CPVI::GetDescription(CString& text)
{
    if (GetParent() != nullptr)
        GetParent()->GetDescription(text);
    text += LoadStr(28046, "\nPVI: ");
    // Zero-filled, so the buffer is a valid empty string before the station text is put in.
    char station[64] = {};
    cogo_station_text(GetStation(), station);
    text += station;
}

void CPVI::ReadAttributes(LandXmlAttributesList attributes)
{
    ReadGeomText(attributes, "desc", m_desc);
}

void CPVI::ReadContent(const char* text)
{
    StoreContent(*this, text);
}

void CPVI::CopyFrom(const CPVI& source)
{
    CopyIfSet(m_desc, source.m_desc);
    CopyVerticalPosition(*this, source);
}

// ---------------------------------------------------------------- CParaCurve

CParaCurve::CParaCurve(CLandXmlElement* parent)
{
    SetParent(parent);
    SetTypeId(kParaCurveTypeId);
    SetFlags(kCurveFlags);
}

CParaCurve::~CParaCurve() = default;

void CParaCurve::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<ParaCurve");
    WriteGeomDouble("length", m_length, writer);
    WriteGeomText("desc", m_desc, writer);
    WriteVerticalEnd(*this, "ParaCurve", writer);
}

void CParaCurve::ReadAttributes(LandXmlAttributesList attributes)
{
    ReadGeomText(attributes, "desc", m_desc);
    ReadGeomDouble(attributes, "length", m_length);
}

void CParaCurve::ReadContent(const char* text)
{
    StoreContent(*this, text);
}

// Length and description merge, while the position is always overwritten.
void CParaCurve::CopyFrom(const CParaCurve& source)
{
    CopyIfSet(m_desc, source.m_desc);
    CopyIfSet(m_length, source.m_length);
    CopyVerticalPosition(*this, source);
}

// ---------------------------------------------------------------- CUnsymParaCurve

CUnsymParaCurve::CUnsymParaCurve(CLandXmlElement* parent)
{
    SetParent(parent);
    SetTypeId(kUnsymParaCurveTypeId);
    SetFlags(kCurveFlags);
}

CUnsymParaCurve::~CUnsymParaCurve() = default;

void CUnsymParaCurve::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<UnsymParaCurve");
    WriteGeomDouble("lengthIn", m_lengthIn, writer);
    WriteGeomDouble("lengthOut", m_lengthOut, writer);
    WriteGeomText("desc", m_desc, writer);
    WriteVerticalEnd(*this, "UnsymParaCurve", writer);
}

void CUnsymParaCurve::ReadAttributes(LandXmlAttributesList attributes)
{
    ReadGeomText(attributes, "desc", m_desc);
    ReadGeomDouble(attributes, "lengthIn", m_lengthIn);
    ReadGeomDouble(attributes, "lengthOut", m_lengthOut);
}

void CUnsymParaCurve::ReadContent(const char* text)
{
    StoreContent(*this, text);
}

void CUnsymParaCurve::CopyFrom(const CUnsymParaCurve& source)
{
    CopyIfSet(m_desc, source.m_desc);
    // Set is called without a test, unlike CopyIfSet: a target length of 50 becomes 0.0 and counts
    // as set when the source never had one.
    m_lengthIn.Set(source.m_lengthIn.value);
    m_lengthOut.Set(source.m_lengthOut.value);
    CopyVerticalPosition(*this, source);
}

// ---------------------------------------------------------------- CCircCurve

CCircCurve::CCircCurve(CLandXmlElement* parent)
{
    SetParent(parent);
    SetTypeId(kCircCurveTypeId);
    SetFlags(kCurveFlags);
}

CCircCurve::~CCircCurve() = default;

void CCircCurve::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<CircCurve");
    WriteGeomDouble("length", m_length, writer);
    WriteGeomDouble("radius", m_radius, writer);
    WriteGeomText("desc", m_desc, writer);
    WriteVerticalEnd(*this, "CircCurve", writer);
}

void CCircCurve::ReadAttributes(LandXmlAttributesList attributes)
{
    ReadGeomText(attributes, "desc", m_desc);
    ReadGeomDouble(attributes, "length", m_length);
    ReadGeomDouble(attributes, "radius", m_radius);
}

void CCircCurve::ReadContent(const char* text)
{
    StoreContent(*this, text);
}

// Length and radius are copied independently, so a source with just a radius leaves the target's
// length in place.
void CCircCurve::CopyFrom(const CCircCurve& source)
{
    CopyIfSet(m_desc, source.m_desc);
    CopyIfSet(m_length, source.m_length);
    CopyIfSet(m_radius, source.m_radius);
    CopyVerticalPosition(*this, source);
}
