/*
 * Carries a parcel group from its start tag to its end tag, writes it back as XML and answers
 * clicks in the layer grid. ReadAttributes fills the values and raises the flags that WriteXml
 * later tests, so an attribute that was not read or set is not written. EndElement runs after it
 * and settles the loaded and displayed marks.
 */
#include "model/CParcels.h"

#include "mapview/CNDCView.h"
#include "model/CLandXmlWriter.h"
#include "model/LandXmlEnums.h"
#include "model/LandXmlValueWriters.h"
#include "platform/grid/GridCtrl.h"
#include "shell/KestrelwickApp.h"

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

int CParcels::OnLayerGridClick(CGridCtrl* grid, int row, int column)
{
    if (grid == nullptr || row <= 0 || column != 0)
        return 0;
    // The cell must hold a CParcel pointer or null, because the cast checks nothing.
    auto* parcel = reinterpret_cast<CParcel*>(grid->GetItemData(row, column));
    CKestrelwickApp* app = GetApp();
    CNDCView* view = app != nullptr ? app->GetMapView() : nullptr;
    if (parcel != nullptr && view != nullptr && parcel->IsLoaded() && parcel->IsVisible()
        && parcel->GetSegmentKey() != 0) {
        view->ZoomToEntity(parcel->GetSegmentKey());
        view->Update(1);
    }
    // A data row in column 0 gives 1 even when the parcel could not be zoomed to.
    return 1;
}

void CParcels::ReadAttributes(LandXmlAttributes attributes)
{
    CString value;
    if (GetAttribute(value, "name", attributes))
        SetName(value);
    if (GetAttribute(value, "desc", attributes))
        SetDesc(value);
    int index;
    // A negative index means unknown text: state and its flag stay as they were.
    if (GetAttribute(value, "state", attributes) && (index = ParseStateType(value)) >= 0)
        SetState(index);
    // Comes after the name is read, since the segment is created under m_name.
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
