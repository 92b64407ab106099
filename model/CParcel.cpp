/*
 * Carries a land parcel between its XML attributes, memory and the map. Reading fills the fields,
 * and each optional attribute has a flag that decides whether WriteXml puts it out again. The
 * parcel owns its center point, geometry, child and element list. Reading also creates the display
 * segment, named after the parcel, and DrawLabel later puts the name into it at the center point.
 */
#include "model/CParcel.h"

#include "foundation/LoadStr.h"
#include "mapview/CNDCModel.h"
#include "model/CLandXmlPoint.h"
#include "model/CLandXmlWriter.h"
#include "model/LandXmlEnums.h"
#include "model/LandXmlValueWriters.h"
#include "platform/scene/Scene.h"
#include "shell/KestrelwickApp.h"

#include "roads/GeomAttribute.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <strings.h>

CParcel::CParcel(CLandXmlElement* parent)
    : CLandXmlElement(parent)
{
    SetTypeId(kLandXmlTypeParcel);
    // Display and load requested; visible once its display segment exists.
    SetFlags(kDisplayRequested | kLoadRequested);
}

// The parcel is the sole owner of these objects, so nothing else may delete a center, geometry or
// child once it has been handed over.
CParcel::~CParcel()
{
    delete m_center;
    delete m_coordGeom;
    delete m_child;
    m_elements.DeleteAll();
}

// Takes ownership and deletes the center it replaces. Passing the current pointer again changes
// nothing, since the comparison keeps it from being deleted and then stored; null removes the
// center. The two setters below follow the same rule.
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

// Attributes must all be out before the ">" that ends the start tag, and the children follow in a
// fixed order: center, geometry, then the other child. A parcel without children still gets a
// separate end tag.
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
        // The longest int, -2147483648, takes 11 characters and the terminator, so 16 bytes are
        // enough.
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
    // Name and description go in whether or not they were set; with the label "Parcel:", a name
    // "A" and a description "B" the line reads "Parcel:A  B".
    text = LoadStr(27971, "Parcel:") + m_name + "  " + m_desc + "\n";
}

void CParcel::ReadAttributes(LandXmlAttributes attributes, std::vector<CString>* notKept)
{
    // Every attribute the parcel writes is read, so that a save writes the
    // parcel back as the file gave it (a value that is no number or no
    // state stays unset: the writer would make it no valid file).
    CString value;
    if (GetAttribute(value, "name", attributes))
        SetName(value);
    if (GetAttribute(value, "desc", attributes))
        SetDesc(value);
    if (GetAttribute(value, "oID", attributes))
        SetOID(value);
    if (GetAttribute(value, "owner", attributes))
        SetOwner(value);
    if (GetAttribute(value, "parcelType", attributes))
        SetParcelType(value);
    if (GetAttribute(value, "taxId", attributes))
        SetTaxId(value);
    const struct {
        const char* name;
        void (CParcel::*set)(const double&);
    } numbers[] = {
        { "area", &CParcel::SetArea },
        { "dirClosure", &CParcel::SetDirClosure },
        { "distClosure", &CParcel::SetDistClosure },
        { "setbackFront", &CParcel::SetSetbackFront },
        { "setbackRear", &CParcel::SetSetbackRear },
        { "setbackSide", &CParcel::SetSetbackSide },
    };
    // A number that is absent or does not parse never reaches its setter, so the 0.0 placeholder
    // is not stored as a value.
    for (const auto& number : numbers) {
        double read = 0.0;
        if (const char* text = FindAttributeValue(number.name, attributes); text != nullptr && ParseGeomNumber(text, &read))
            (this->*number.set)(read);
    }
    // Zero is a valid state index, so only a negative result counts as unknown text.
    int state = -1;
    if (const char* text = FindAttributeValue("state", attributes); text != nullptr && (state = ParseStateType(text)) >= 0)
        SetState(state);
    if (const char* text = FindAttributeValue("class", attributes)) {
        int read = 0;
        const char* end = text + std::strlen(text);
        // The whole text has to be the number: "12" is taken, but "12a" stops at the "a", short of
        // the end, and is refused. Empty text, a leading blank or plus sign, and a value too large
        // for an int are refused too.
        const auto result = std::from_chars(text, end, read);
        if (result.ec == std::errc() && result.ptr == end)
            SetClass(read);
    }
    // Runs after all the setters because it looks at the flags they leave. Text attributes count
    // as kept without a check, as any text can be stored, while a number, state or class is kept
    // only if its flag is set.
    if (notKept != nullptr) {
        // What a save would not write back: an attribute the parcel has no
        // place for, or one whose value it could not take.
        const struct {
            const char* name;
            bool kept;
        } held[] = { { "name", true }, { "desc", true }, { "oID", true }, { "owner", true }, { "parcelType", true },
            { "taxId", true }, { "area", m_hasArea }, { "dirClosure", m_hasDirClosure },
            { "distClosure", m_hasDistClosure }, { "setbackFront", m_hasSetbackFront },
            { "setbackRear", m_hasSetbackRear }, { "setbackSide", m_hasSetbackSide }, { "state", m_hasState },
            { "class", m_hasClass } };
        // The list alternates names and values and ends with a null name, hence the step of two.
        for (LandXmlAttributes at = attributes; at != nullptr && at[0] != nullptr; at += 2) {
            bool kept = false;
            for (const auto& one : held)
                if (strcasecmp(at[0], one.name) == 0)
                    kept = one.kept;
            if (!kept)
                notKept->push_back(AttributeText(at[0]));
        }
    }
    // Has to follow the reading of the name, which the new segment is given. The key test keeps a
    // second read from creating another segment.
    if (IsDisplayRequested() && GetSegmentKey() == 0) {
        CreateDisplaySegment(m_name);
        SetVisible();
    }
}

bool CParcel::HasLabelPlace() const
{
    return GetSegmentKey() != 0 && m_center != nullptr && m_center->HasEasting() && m_center->HasNorthing();
}

// The loaded mark is set even for a parcel without a segment, which then leaves early. With a
// segment, the parcel is marked displayed even if no label could be placed.
void CParcel::DrawLabel()
{
    if (IsLoadRequested())
        MarkLoaded();
    if (GetSegmentKey() == 0)
        return;
    CKestrelwickApp* app = GetApp();
    // The segment is opened last in the condition, so it is closed only where opening succeeded. A
    // center without an elevation puts the label at height 0.
    if (HasLabelPlace() && app != nullptr && scene_open_segment_by_key(GetSegmentKey()) != kSceneNoKey) {
        const double elevation = m_center->HasElevation() ? m_center->GetElevation() : 0.0;
        app->GetMapModel()->InsertText(m_center->GetEasting(), m_center->GetNorthing(), elevation, m_name);
        scene_close_segment();
    }
    SetDisplayed();
}
