// The reader's hooks for road templates: GradeModel, GradeSurface, Zones,
// Zone and the zone modifiers ZoneWidth, ZoneSlope and ZoneCutFill. Each is
// made only inside an open element of the kind that holds it (a Zone inside
// a Zones, ...): one that stands elsewhere is dropped and named when the
// read ends, never attached to a template read before it.
#include "model/CLandXmlReader.h"

#include "model/CLandXmlDocument.h"
#include "model/LandXmlRootCollections.h"
#include "roads/CGradeModel.h"

#include <expat.h>

namespace {

enum : int {
    kTemplateGradeModel = 22,
    kTemplateGradeSurface = 23,
    kTemplateZones = 24,
    kTemplateZone = 25,
    kTemplateZoneWidth = 26,
    kTemplateZoneSlope = 28,
    kTemplateZoneCutFill = 30,
};

// A new modifier of the zone, read and listed.
template <class Modifier>
void AddZoneModifier(CZone* zone, CLandXmlElementList<Modifier, true>& list, LandXmlAttributes attributes)
{
    auto* modifier = new Modifier(zone);
    modifier->ReadAttributes(attributes);
    list.AddTail(modifier);
}

} // namespace

void CLandXmlReader::NoteDroppedTemplateElement(
    const char* what, const char* outside, LandXmlAttributes attributes)
{
    CString note;
    CString name;
    const int line = CurrentLine();
    if (FindXmlAttribute(name, "name", attributes) && !name.IsEmpty())
        note.Format(
            "%s \"%s\" at line %d, outside a %s", what, static_cast<const char*>(name), line, outside);
    else
        note.Format("%s at line %d, outside a %s", what, line, outside);
    m_templateNotes.push_back(note);
}

void CLandXmlReader::StartTemplateElement(int type, LandXmlAttributes attributes)
{
    switch (type) {
    case kTemplateGradeModel: {
        // Grade models are never merged: each one read is a new one.
        CGradeModelCollection* collection = m_target->GetGradeModelCollection();
        auto* model = new CGradeModel(collection);
        model->ReadAttributes(attributes);
        collection->AddTail(model);
        m_gradeModel = model;
        m_gradeSurface = nullptr;
        m_zones = nullptr;
        m_zone = nullptr;
        break;
    }
    case kTemplateGradeSurface: {
        if (m_gradeModel == nullptr) {
            NoteDroppedTemplateElement("GradeSurface", "GradeModel", attributes);
            break;
        }
        // The key is generated before any attribute is read.
        auto* surface = new CGradeSurface(m_gradeModel);
        m_gradeModel->AddReadTemplate(surface);
        surface->ReadAttributes(attributes);
        m_gradeSurface = surface;
        m_zones = nullptr;
        m_zone = nullptr;
        break;
    }
    case kTemplateZones: {
        if (m_gradeSurface == nullptr) {
            NoteDroppedTemplateElement("Zones", "GradeSurface", attributes);
            break;
        }
        auto* zones = new CZones(m_gradeSurface);
        m_gradeSurface->GetZonesCollection().AddTail(zones);
        zones->ReadAttributes(attributes);
        m_zones = zones;
        m_zone = nullptr;
        break;
    }
    case kTemplateZone: {
        if (m_zones == nullptr) {
            NoteDroppedTemplateElement("Zone", "Zones", attributes);
            break;
        }
        auto* zone = new CZone(m_zones);
        zone->ReadAttributes(attributes);
        m_zones->GetZoneCollection().AddTail(zone);
        m_zone = zone;
        break;
    }
    case kTemplateZoneWidth:
        if (m_zone == nullptr)
            NoteDroppedTemplateElement("ZoneWidth", "Zone", attributes);
        else
            AddZoneModifier(m_zone, m_zone->GetWidthList(), attributes);
        break;
    case kTemplateZoneSlope:
        if (m_zone == nullptr)
            NoteDroppedTemplateElement("ZoneSlope", "Zone", attributes);
        else
            AddZoneModifier(m_zone, m_zone->GetSlopeList(), attributes);
        break;
    case kTemplateZoneCutFill:
        if (m_zone == nullptr)
            NoteDroppedTemplateElement("ZoneCutFill", "Zone", attributes);
        else
            AddZoneModifier(m_zone, m_zone->GetCutFillList(), attributes);
        break;
    default:
        break;
    }
}

void CLandXmlReader::EndTemplateElement(int type)
{
    switch (type) {
    case kTemplateGradeModel:
        if (m_gradeModel != nullptr)
            m_gradeModel->OnEndElement();
        m_gradeModel = nullptr;
        m_gradeSurface = nullptr;
        m_zones = nullptr;
        m_zone = nullptr;
        break;
    case kTemplateGradeSurface:
        if (m_gradeSurface != nullptr)
            m_gradeSurface->OnEndElement();
        m_gradeSurface = nullptr;
        m_zones = nullptr;
        m_zone = nullptr;
        break;
    case kTemplateZones:
        m_zones = nullptr;
        m_zone = nullptr;
        break;
    case kTemplateZone:
        m_zone = nullptr;
        break;
    default:
        break;
    }
}
