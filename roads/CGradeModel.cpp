/*
 * Keeps a grade model's surfaces in a keyed map, reads and writes the model, and finds the
 * surfaces that serve as road templates for an alignment. Templates read in get a generated key
 * through AddReadTemplate. The look-ups go through every model in a collection, match on the
 * alignment reference, and then choose by name or key.
 */
#include "roads/CGradeModel.h"

#include "foundation/LoadStr.h"
#include "model/CLandXmlDocument.h"
#include "model/CLandXmlWriter.h"
#include "model/LandXmlEnums.h"

// --------------------------------------------------------- CGradeSurfaceMap

CGradeSurfaceMap::CGradeSurfaceMap(CLandXmlElement* parent)
    : CLandXmlMapElement<CGradeSurface, true>(parent)
{
}

// -------------------------------------------------------------- CGradeModel

CGradeModel::CGradeModel(CLandXmlElement* parent)
    : CLandXmlElement(parent)
    , m_surfaces(std::make_unique<CGradeSurfaceMap>(this))
{
    SetTypeId(kTypeId);
    // Both requests are set from the start, so the reader hooks below build the segment and mark
    // the model loaded unless the flags are changed.
    SetFlags(kDisplayRequested | kLoadRequested);
}

CGradeModel::~CGradeModel() = default;

void CGradeModel::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<GradeModel");
    WriteGeomText("desc", m_desc, writer);
    WriteGeomText("name", m_name, writer);
    WriteGeomEnum("state", m_state, WriteStateType, writer);
    writer.Write(">");
    m_surfaces->WriteXml(writer);
    m_reserved.WriteXml(writer);
    writer.Write("</GradeModel>");
}

void CGradeModel::ReadAttributes(LandXmlAttributes attributes)
{
    ReadGeomText(attributes, "name", m_name);
    ReadGeomText(attributes, "desc", m_desc);
    ReadGeomEnum(attributes, "state", m_state, ParseStateType);
    // This must follow the reading of the name, which the segment is created with.
    if (IsDisplayRequested() && !IsDisplayBuilt() && GetSegmentKey() == 0)
        CreateDisplaySegment(m_name.value);
}

void CGradeModel::OnEndElement()
{
    if (IsLoadRequested())
        MarkLoaded();
    if (IsDisplayRequested())
        SetDisplayed();
}

// Finds the lowest free number: with "Template 1" and "Template 3" taken it gives "Template 2".
// The format must contain the number, or a taken key would repeat forever.
CString CGradeModel::NextFreeKey(const char* format) const
{
    CString key;
    for (int n = 1;; ++n) {
        key.Format(format, n);
        if (m_surfaces->IndexOf(key) < 0)
            return key;
    }
}

CString CGradeModel::AddReadTemplate(CGradeSurface* surface)
{
    // The key is unused, so SetAt cannot replace a surface already in the map.
    const CString key = NextFreeKey(LoadFormatStr(27855, "Template %d"));
    surface->SetParent(this);
    m_surfaces->SetAt(key, surface);
    return key;
}

// ------------------------------------------------------------- look-ups

std::vector<RoadTemplate> FindRoadTemplates(const CString& alignmentName, const CGradeModelCollection* models)
{
    std::vector<RoadTemplate> found;
    // Null stands for the open document's models; if it has none either, the result is empty.
    if (models == nullptr)
        models = theLandXmlDocument.GetGradeModelCollection();
    if (models == nullptr)
        return found;
    for (POSITION pos = models->GetHeadPosition(); pos != nullptr;) {
        CGradeModel* model = models->GetNext(pos);
        if (model == nullptr)
            continue;
        for (const auto& entry : model->GetGradeSurfaceMap()) {
            CGradeSurface* surface = entry.second;
            if (surface != nullptr && surface->HasAlignmentRef() && surface->GetAlignmentRef() == alignmentName)
                found.push_back(RoadTemplate { model, surface, entry.first });
        }
    }
    return found;
}

CGradeSurface* FindRoadTemplate(
    const CString& alignmentName, const CString& templateName, const CGradeModelCollection* models)
{
    const std::vector<RoadTemplate> templates = FindRoadTemplates(alignmentName, models);
    // Names are tried across all templates before any key, so a template named "Template 2" wins
    // over an earlier one that merely has that key.
    for (const RoadTemplate& candidate : templates)
        if (candidate.surface->HasName() && candidate.surface->GetName() == templateName)
            return candidate.surface;
    for (const RoadTemplate& candidate : templates)
        if (candidate.key == templateName)
            return candidate.surface;
    return nullptr;
}
