#include "model/CParcels.h"

#include "model/CLandXmlWriter.h"
#include "model/LandXmlEnums.h"
#include "model/LandXmlValueWriters.h"

CParcels::CParcels(CLandXmlElement* parent)
    : CLandXmlElement(parent)
{
    SetTypeId(kLandXmlTypeParcels);
    SetFlags(kInitialFlags);
}

CParcels::~CParcels()
{
    m_parcels.DeleteAll();
    m_elements.DeleteAll();
}

void CParcels::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<");
    writer.Write("Parcels");
    if (m_hasDesc)
        WriteXmlAttribute("desc", m_desc, writer);
    if (m_hasName)
        WriteXmlAttribute("name", m_name, writer);
    if (m_hasState) {
        writer.Write(" state=\"");
        WriteStateType(m_state, writer);
        writer.Write("\"");
    }
    writer.Write(">");
    m_parcels.WriteXml(writer);
    m_elements.WriteXml(writer);
    writer.Write("</");
    writer.Write("Parcels");
    writer.Write(">");
}

void CParcels::ReadAttributes(LandXmlAttributes attributes)
{
    CString value;
    if (GetAttribute(value, "name", attributes))
        SetName(value);
    if (GetAttribute(value, "desc", attributes))
        SetDesc(value);
    int index;
    if (GetAttribute(value, "state", attributes) && (index = ParseStateType(value)) >= 0)
        SetState(index);
    if (IsDisplayRequested() && GetSegmentKey() == 0)
        CreateNamedSegment(m_name);
}

void CParcels::EndElement()
{
    if (IsLoadRequested())
        MarkLoaded();
    if (IsDisplayRequested() && !IsDisplayBuilt())
        SetDisplayed();
}
