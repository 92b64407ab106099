#include "roads/CoordGeomElements.h"

#include "model/CLandXmlWriter.h"
#include "roads/CoordGeomPoints.h"

#include <cmath>
#include <cstring>

namespace {

// Type ids: the indices of the names in the reader's table.
enum : int32_t { kCurve = 18, kLine = 19 };

template <class Point> void Replace(Point*& slot, Point* point)
{
    if (slot != point)
        delete slot;
    slot = point;
}

} // namespace

CLine::CLine(CLandXmlElement* parent)
    : CLandXmlElement(parent)
{
    SetTypeId(kLine);
}

CLine::~CLine()
{
    delete m_start;
    delete m_end;
}

void CLine::SetStartPoint(CStart* start)
{
    Replace(m_start, start);
}

void CLine::SetEndPoint(CEnd* end)
{
    Replace(m_end, end);
}

void CLine::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<Line>");
    if (m_start != nullptr)
        m_start->WriteXml(writer);
    if (m_end != nullptr)
        m_end->WriteXml(writer);
    writer.Write("</Line>");
}

void CLine::ReadAttributes(LandXmlAttributes) { }

void CLine::EndElement()
{
    if (IsLoadRequested())
        MarkLoaded();
}

CCurve::CCurve(CLandXmlElement* parent)
    : CLandXmlElement(parent)
{
    SetTypeId(kCurve);
}

CCurve::~CCurve()
{
    delete m_start;
    delete m_center;
    delete m_end;
    delete m_pi;
}

void CCurve::SetStartPoint(CStart* start)
{
    Replace(m_start, start);
}

void CCurve::SetCenterPoint(CCenter* center)
{
    Replace(m_center, center);
}

void CCurve::SetEndPoint(CEnd* end)
{
    Replace(m_end, end);
}

void CCurve::SetPIPoint(CPI* pi)
{
    Replace(m_pi, pi);
}

CCurve::Rotation CCurve::GetEffectiveRotation() const
{
    if (m_rotation != kRotationUnset)
        return m_rotation;
    if (m_start == nullptr || m_center == nullptr || m_end == nullptr)
        return kCounterClockwise;
    const double from = std::atan2(m_start->GetNorthing() - m_center->GetNorthing(),
        m_start->GetEasting() - m_center->GetEasting());
    const double to = std::atan2(
        m_end->GetNorthing() - m_center->GetNorthing(), m_end->GetEasting() - m_center->GetEasting());
    return std::remainder(to - from, 2.0 * M_PI) >= 0.0 ? kCounterClockwise : kClockwise;
}

void CCurve::WriteXml(CLandXmlWriter& writer)
{
    writer.Write(GetEffectiveRotation() == kClockwise ? "<Curve rot=\"cw\">" : "<Curve rot=\"ccw\">");
    if (m_start != nullptr)
        m_start->WriteXml(writer);
    if (m_center != nullptr)
        m_center->WriteXml(writer);
    if (m_end != nullptr)
        m_end->WriteXml(writer);
    if (m_pi != nullptr)
        m_pi->WriteXml(writer);
    writer.Write("</Curve>");
}

void CCurve::ReadAttributes(LandXmlAttributes attributes)
{
    // The schema's texts, exactly.
    if (const char* rot = FindAttributeValue("rot", attributes)) {
        if (std::strcmp(rot, "cw") == 0)
            m_rotation = kClockwise;
        else if (std::strcmp(rot, "ccw") == 0)
            m_rotation = kCounterClockwise;
    }
}

void CCurve::EndElement()
{
    if (IsLoadRequested())
        MarkLoaded();
}
