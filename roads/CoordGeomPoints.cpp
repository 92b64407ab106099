#include "roads/CoordGeomPoints.h"

#include "model/CLandXmlWriter.h"

namespace {

// Type ids: the indices of the names in the reader's table.
enum : int32_t { kStart = 13, kEnd = 14, kCenter = 15, kPI = 16 };

void WriteAsElement(CLandXmlPoint& point, const char* name, CLandXmlWriter& writer)
{
    writer.Write("<");
    writer.Write(name);
    point.CLandXmlPoint::WriteXml(writer);
    writer.Write("</");
    writer.Write(name);
    writer.Write(">");
}

} // namespace

CStart::CStart()
{
    SetTypeId(kStart);
    // A start is read on request only; it is not drawn by itself.
    SetFlags(kLoadRequested);
}

CStart::CStart(const CLandXmlPoint& other)
    : CLandXmlPoint(other)
{
    SetTypeId(kStart);
    // A start is read on request only; it is not drawn by itself.
    SetFlags(kLoadRequested);
}

void CStart::WriteXml(CLandXmlWriter& writer)
{
    WriteAsElement(*this, "Start", writer);
}

CEnd::CEnd()
{
    SetTypeId(kEnd);
}

CEnd::CEnd(const CLandXmlPoint& other)
    : CLandXmlPoint(other)
{
    SetTypeId(kEnd);
}

void CEnd::WriteXml(CLandXmlWriter& writer)
{
    WriteAsElement(*this, "End", writer);
}

CCenter::CCenter()
{
    SetTypeId(kCenter);
}

CCenter::CCenter(const CLandXmlPoint& other)
    : CLandXmlPoint(other)
{
    SetTypeId(kCenter);
}

void CCenter::WriteXml(CLandXmlWriter& writer)
{
    WriteAsElement(*this, "Center", writer);
}

CPI::CPI()
{
    SetTypeId(kPI);
}

CPI::CPI(const CLandXmlPoint& other)
    : CLandXmlPoint(other)
{
    SetTypeId(kPI);
}

void CPI::WriteXml(CLandXmlWriter& writer)
{
    WriteAsElement(*this, "PI", writer);
}
