#include "model/CCgPoints.h"

#include "mapview/dp_geometry.h"
#include "platform/scene/Scene.h"

#include "model/CLandXmlWriter.h"
#include "model/LandXmlEnums.h"
#include "model/LandXmlValueWriters.h"
#include "platform/win/ImageList.h"
#include "shell/KestrelwickApp.h"

#include <cstdio>

CCgPoints::CCgPoints(CLandXmlElement* parent)
    : CLandXmlElement(parent)
{
    SetTypeId(kLandXmlTypeCgPoints);
}

CCgPoints::~CCgPoints()
{
    // A points grid still on the screen must not read a collection that is
    // gone (a project closed while the browser is open).
    DetachGrid();
    // The map segment goes first with every marker in it, then the points,
    // then the child list (which owns nothing), then the child map with its
    // elements.
    if (GetSegmentKey() != 0 && scene_show_key_type(GetSegmentKey()) == "segment")
        dp_delete_by_key(GetSegmentKey());
    m_positions.Clear();
    m_points.DeleteAll();
    m_elements.RemoveAll();
    m_elementMap.DeleteAll();
}

void CCgPoints::SetDesc(const CString& desc)
{
    m_desc = desc;
    m_hasDesc = true;
}

void CCgPoints::SetName(const CString& name)
{
    m_name = name;
    m_hasName = true;
}

void CCgPoints::SetState(int state)
{
    m_state = state;
    m_hasState = true;
}

void CCgPoints::SetCode(const CString& code)
{
    m_code = code;
    m_hasCode = true;
}

void CCgPoints::SetZoneNumber(int zone)
{
    m_zoneNumber = zone;
    m_hasZoneNumber = true;
}

void CCgPoints::SetDTMAttribute(int attribute)
{
    m_dtmAttribute = attribute;
    m_hasDtmAttribute = true;
}

void CCgPoints::ReadAttributes(LandXmlAttributes attributes)
{
    CString value;
    if (GetAttribute(value, "name", attributes))
        SetName(value);
    if (GetAttribute(value, "desc", attributes))
        SetDesc(value);
    if (GetAttribute(value, "code", attributes))
        SetCode(value);
    int index;
    if (GetAttribute(value, "state", attributes) && (index = ParseStateType(value)) >= 0)
        SetState(index);
    if (GetAttribute(value, "DTMAttribute", attributes) && (index = ParseDtmAttributeType(value)) >= 0)
        SetDTMAttribute(index);
    int zone = 0;
    if (GetAttribute(value, "zoneNumber", attributes) && std::sscanf(value, "%d", &zone) == 1 && zone > 0)
        SetZoneNumber(zone);
    if (IsDisplayRequested() && !IsDisplayBuilt() && !m_readDisplayOpen) {
        // A read that stopped early left the segment made; it is used again.
        if (GetSegmentKey() == 0)
            CreateDisplay(m_name);
        if (GetSegmentKey() != 0 && scene_open_segment_by_key(GetSegmentKey()) != kSceneNoKey) {
            CKestrelwickApp* app = GetApp();
            scene_set_color_by_index("geometry", app != nullptr ? app->GetForegroundColor() : 0);
            m_readDisplayOpen = true;
        }
    }
}

void CCgPoints::EndElement()
{
    if (IsLoadRequested())
        MarkLoaded();
    // Without a segment (a document with no map) nothing was drawn, and
    // the display stays to be built.
    if (IsDisplayRequested() && !IsDisplayBuilt() && GetSegmentKey() != 0) {
        SetDisplayed();
        CloseReadDisplay();
    }
}

void CCgPoints::CloseReadDisplay()
{
    if (!m_readDisplayOpen)
        return;
    m_readDisplayOpen = false;
    scene_close_segment();
}

int CCgPoints::GetPointCount() const
{
    return m_hasTable ? m_points.GetCount() : m_storedPointCount;
}

void CCgPoints::Unload()
{
    m_positions.Clear();
    m_positionsBuilt = false;
    // The segment goes first, with every marker in it: the points then have
    // nothing left to erase one by one.
    if (GetSegmentKey() != 0 && scene_show_key_type(GetSegmentKey()) == "segment")
        dp_delete_by_key(GetSegmentKey());
    m_styleSegments.clear();
    m_tableOrder.Clear();
    m_points.DeleteAll();
    SetSegmentKey(0);
    ToggleDisplayed();
    ToggleLoaded();
}

void CCgPoints::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<");
    writer.Write("CgPoints");
    if (m_hasDesc)
        WriteXmlAttribute("desc", m_desc, writer);
    if (m_hasName)
        WriteXmlAttribute("name", m_name, writer);
    writer.Write(">");
    m_points.WriteXml(writer);
    m_elements.WriteXml(writer);
    m_elementMap.WriteXml(writer);
    writer.Write("</");
    writer.Write("CgPoints");
    writer.Write(">");
}
