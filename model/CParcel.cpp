#include "model/CParcel.h"

#include "foundation/LoadStr.h"
#include "mapview/CNDCModel.h"
#include "model/CLandXmlPoint.h"
#include "model/CLandXmlWriter.h"
#include "model/LandXmlEnums.h"
#include "model/LandXmlValueWriters.h"
#include "platform/scene/Scene.h"
#include "shell/KestrelwickApp.h"

#include <cstdio>

CParcel::CParcel(CLandXmlElement* parent)
    : CLandXmlElement(parent)
{
    SetTypeId(kLandXmlTypeParcel);
    // Display and load requested; visible once its display segment exists.
    SetFlags(kDisplayRequested | kLoadRequested);
}

CParcel::~CParcel()
{
    delete m_center;
    delete m_coordGeom;
    delete m_child;
    m_elements.DeleteAll();
}

void CParcel::SetCenter(CLandXmlPoint* center)
{
    if (center != m_center)
        delete m_center;
    m_center = center;
}

void CParcel::SetCoordGeom(CLandXmlElement* geometry)
{
    if (geometry != m_coordGeom)
        delete m_coordGeom;
    m_coordGeom = geometry;
}

void CParcel::SetChildElement(CLandXmlElement* child)
{
    if (child != m_child)
        delete m_child;
    m_child = child;
}

namespace {

void WriteDoubleAttribute(const char* name, double value, CLandXmlWriter& writer)
{
    writer.Write(" ");
    writer.Write(name);
    writer.Write("=\"");
    WriteXmlDouble(value, writer);
    writer.Write("\"");
}

} // namespace

void CParcel::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<");
    writer.Write("Parcel");
    if (m_hasName)
        WriteXmlAttribute("name", m_name, writer);
    if (m_hasOid)
        WriteXmlAttribute("oID", m_oid, writer);
    if (m_hasArea)
        WriteDoubleAttribute("area", m_area, writer);
    if (m_hasDesc)
        WriteXmlAttribute("desc", m_desc, writer);
    if (m_hasDirClosure)
        WriteDoubleAttribute("dirClosure", m_dirClosure, writer);
    if (m_hasDistClosure)
        WriteDoubleAttribute("distClosure", m_distClosure, writer);
    if (m_hasOwner)
        WriteXmlAttribute("owner", m_owner, writer);
    if (m_hasParcelType)
        WriteXmlAttribute("parcelType", m_parcelType, writer);
    if (m_hasSetbackFront)
        WriteDoubleAttribute("setbackFront", m_setbackFront, writer);
    if (m_hasSetbackRear)
        WriteDoubleAttribute("setbackRear", m_setbackRear, writer);
    if (m_hasSetbackSide)
        WriteDoubleAttribute("setbackSide", m_setbackSide, writer);
    if (m_hasState) {
        writer.Write(" state=\"");
        WriteStateType(m_state, writer);
        writer.Write("\"");
    }
    if (m_hasTaxId)
        WriteXmlAttribute("taxId", m_taxId, writer);
    if (m_hasClass) {
        // The class is a plain decimal integer, without the blank that
        // separates numbers in element content.
        char number[16];
        std::snprintf(number, sizeof number, "%d", m_class);
        writer.Write(" class=\"");
        writer.Write(number);
        writer.Write("\"");
    }
    writer.Write(">");
    if (m_center != nullptr)
        m_center->WriteXml(writer);
    if (m_coordGeom != nullptr)
        m_coordGeom->WriteXml(writer);
    if (m_child != nullptr)
        m_child->WriteXml(writer);
    writer.Write("</");
    writer.Write("Parcel");
    writer.Write(">");
}

void CParcel::GetDescription(CString& text)
{
    text = LoadStr(27971, "Parcel:") + m_name + "  " + m_desc + "\n";
}

void CParcel::ReadAttributes(LandXmlAttributes attributes)
{
    CString value;
    if (GetAttribute(value, "name", attributes))
        SetName(value);
    if (GetAttribute(value, "desc", attributes))
        SetDesc(value);
    if (IsDisplayRequested() && GetSegmentKey() == 0) {
        CreateDisplaySegment(m_name);
        SetVisible();
    }
}

bool CParcel::HasLabelPlace() const
{
    return GetSegmentKey() != 0 && m_center != nullptr && m_center->HasEasting() && m_center->HasNorthing();
}

void CParcel::DrawLabel()
{
    if (IsLoadRequested())
        MarkLoaded();
    if (GetSegmentKey() == 0)
        return;
    CKestrelwickApp* app = GetApp();
    if (HasLabelPlace() && app != nullptr && scene_open_segment_by_key(GetSegmentKey()) != kSceneNoKey) {
        const double elevation = m_center->HasElevation() ? m_center->GetElevation() : 0.0;
        app->GetMapModel()->InsertText(m_center->GetEasting(), m_center->GetNorthing(), elevation, m_name);
        scene_close_segment();
    }
    SetDisplayed();
}
