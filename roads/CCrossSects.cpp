/*
 * Holds the cross sections of an alignment: the collection owns its sections, a section owns its
 * surfaces, and each finds its way up again through its parent. Reading goes from ReadAttributes,
 * which sets up display segments when display is requested, to OnEndElement, which marks the
 * element loaded and shown. Surfaces made from a template are left out of a save, and so is a
 * section that has nothing else. Surfaces with the same label, such as the two sides of a road,
 * can be joined into one temporary surface for the caller.
 */
#include "roads/CCrossSects.h"

#include <algorithm>

#include "foundation/cogo_element.h"
#include "model/CLandXmlWriter.h"
#include "model/LandXmlEnums.h"
#include "model/LandXmlValueWriters.h"
#include "platform/base/NumberText.h"
#include "platform/scene/Scene.h"
#include "roads/CAlignment.h"
#include "shell/KestrelwickApp.h"

#include <cstdio>

// ---------------------------------------------------------------- CCrossSect

CCrossSect::CCrossSect(CLandXmlElement* parent)
{
    SetParent(parent);
    SetTypeId(kTypeId);
    SetFlags(kLoadRequested);
}

CCrossSect::~CCrossSect() = default;

CCrossSectSurf* CCrossSect::AddSurface(CCrossSectSurf* surface)
{
    // The section owns the surface from here on, so it must come from new, not be null, and not be
    // deleted by the caller.
    surface->SetParent(this);
    m_surfaces.emplace_back(surface);
    return surface;
}

CCrossSectSurf* CCrossSect::FindSurface(const CString& label) const
{
    // Answers the first match only. Several surfaces may share a label, and JoinSurfaces is there
    // to take them together.
    for (const auto& surface : m_surfaces)
        if (surface->GetLabel() == label)
            return surface.get();
    return nullptr;
}

namespace {

// A side's (offset, elevation) pairs from its left edge: a list written
// from the right (a left side from the centre outward) is turned round; a
// closed area (back where it began) starts at its leftmost vertex and runs
// along its top first. The joined vertices then run from the left edge.
std::vector<double> LeftToRight(const std::vector<double>& values)
{
    const size_t pairs = values.size() / 2;
    if (pairs < 2)
        return values;
    // Finds the leftmost vertex; of several at that offset the highest, and of equals the first.
    size_t left = 0;
    for (size_t i = 1; i < pairs; ++i)
        if (values[2 * i] < values[2 * left]
            || (values[2 * i] == values[2 * left] && values[2 * i + 1] > values[2 * left + 1]))
            left = i;
    auto pair = [&](size_t i, std::vector<double>& out) {
        out.push_back(values[2 * i]);
        out.push_back(values[2 * i + 1]);
    };
    std::vector<double> out;
    // Two vertices at one offset are a vertical face, not an area, so a closed list needs more
    // than two.
    const bool closed = pairs > 2 && values[0] == values[2 * (pairs - 1)];
    if (!closed) {
        // An open list is turned only when its last vertex is the leftmost: offsets 0, -5, -10
        // become -10, -5, 0. Any other list is returned as it was.
        if (left != pairs - 1)
            return values;
        for (size_t i = pairs; i-- > 0;)
            pair(i, out);
    } else {
        if (left == 0)
            return values;
        // The neighbour on the top: the higher of the two beside the
        // leftmost vertex.
        const size_t next = left + 1, previous = left - 1;
        // The leftmost vertex is not the first here, so there is one before it. When it is the
        // last, the test on next comes first and stops a read past the end.
        const bool backward = next >= pairs || values[2 * previous + 1] > values[2 * next + 1];
        // Walks once round the ring from the leftmost vertex. With 4 pairs, left = 1 and backward,
        // the order is 1, 0, 3, 2; adding pairs before subtracting k keeps the unsigned index from
        // dropping below zero.
        for (size_t k = 0; k < pairs; ++k)
            pair(backward ? (left + pairs - k) % pairs : (left + k) % pairs, out);
    }
    // A last value without a partner is carried over, so the result is as long as the input.
    if (values.size() % 2 != 0)
        out.push_back(values.back());
    return out;
}

} // namespace

std::unique_ptr<CCrossSectSurf> CCrossSect::JoinSurfaces(const CString& label) const
{
    std::vector<std::pair<double, const CCrossSectSurf*>> alike;
    for (const auto& surface : m_surfaces) {
        if (surface->GetLabel() != label)
            continue;
        double leftmost = CCrossSectSurf::kNoExtent;
        double offset = 0.0, elevation = 0.0;
        // Runs until GetVertex has no more vertices. A surface with none keeps kNoExtent and so
        // sorts to the end.
        for (int i = 0; surface->GetVertex(i, &offset, &elevation) != 0; ++i)
            leftmost = std::min(leftmost, offset);
        alike.emplace_back(leftmost, surface.get());
    }
    // Null also when just one surface has the label; there is nothing to join and the caller can
    // use FindSurface.
    if (alike.size() < 2)
        return nullptr;
    // Puts the left side first: a side from -10 to 0 sorts by -10, one from 0 to 10 by 0. Stable,
    // so that equal left edges stay in the section's order.
    std::stable_sort(alike.begin(), alike.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // The cast only lets the section be the parent. The result belongs to the caller and is not in
    // m_surfaces, so WriteXml does not save it, and the section must outlive it if its parent is
    // to be used.
    auto joined = std::make_unique<CCrossSectSurf>(const_cast<CCrossSect*>(this));
    const CCrossSectSurf* first = alike.front().second;
    joined->SetName(first->GetName());
    if (first->HasDesc())
        joined->SetDesc(first->GetDesc());
    for (const auto& [leftmost, surface] : alike)
        for (const auto& list : surface->GetPntLists()) {
            auto* copy = joined->AddPntList(new CPntList2D(joined.get()));
            // The values are copied, so the section's own surfaces keep their order. The lists
            // stay separate within the joined surface.
            copy->GetValues() = LeftToRight(list->GetValues());
        }
    joined->ComputeBounds();
    return joined;
}

CAlignment* CCrossSect::GetAlignment() const
{
    // Two steps up: the section's parent is the collection, and the collection's parent the
    // alignment. Null when either is absent or the last is something else.
    CLandXmlElement* collection = GetParent();
    return collection != nullptr ? dynamic_cast<CAlignment*>(collection->GetParent()) : nullptr;
}

void CCrossSect::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<CrossSect");
    WriteGeomDouble("sta", m_sta, writer);
    WriteGeomDouble("angleSkew", m_angleSkew, writer);
    WriteGeomDouble("areaCut", m_areaCut, writer);
    WriteGeomDouble("areaFill", m_areaFill, writer);
    WriteGeomDouble("centroidCut", m_centroidCut, writer);
    WriteGeomDouble("centroidFill", m_centroidFill, writer);
    WriteGeomText("desc", m_desc, writer);
    WriteGeomText("name", m_name, writer);
    WriteGeomText("sectType", m_sectType, writer);
    WriteGeomDouble("volumeCut", m_volumeCut, writer);
    WriteGeomDouble("volumeFill", m_volumeFill, writer);
    writer.Write(">");
    // Only surfaces with fromTemplate 0 are saved. The same test decides in IsTemplateOnly, and
    // the two must agree, or a section could be written without the surfaces it was kept for.
    for (const auto& surface : m_surfaces)
        if (surface->fromTemplate == 0)
            surface->WriteXml(writer);
    writer.Write("</CrossSect>");
}

bool CCrossSect::IsTemplateOnly() const
{
    // A section with no surfaces is not template-only, so it is still saved with its attributes.
    // One surface from elsewhere among several from a template is enough to save it too.
    if (m_surfaces.empty())
        return false;
    for (const auto& surface : m_surfaces)
        if (surface->fromTemplate == 0)
            return false;
    return true;
}

void CCrossSect::GetDescription(CString& text)
{
    // The collection has no description of its own: the base passes the
    // request on to the alignment.
    if (GetParent() != nullptr)
        GetParent()->GetDescription(text);
    char station[64] = {};
    cogo_station_text(m_sta.value, station);
    text += "CrossSect: ";
    text += station;
}

void CCrossSect::BuildDisplay()
{
    if (GetSegmentKey() == 0 || scene_open_segment_by_key(GetSegmentKey()) == kSceneNoKey)
        return;
    scene_close_segment();
}

void CCrossSect::ReadAttributes(LandXmlAttributes attributes)
{
    ReadGeomText(attributes, "name", m_name);
    ReadGeomText(attributes, "desc", m_desc);
    ReadGeomText(attributes, "sectType", m_sectType);
    ReadGeomDouble(attributes, "sta", m_sta);
    ReadGeomDouble(attributes, "angleSkew", m_angleSkew);
    ReadGeomDouble(attributes, "areaCut", m_areaCut);
    ReadGeomDouble(attributes, "areaFill", m_areaFill);
    ReadGeomDouble(attributes, "centroidCut", m_centroidCut);
    ReadGeomDouble(attributes, "centroidFill", m_centroidFill);
    ReadGeomDouble(attributes, "volumeCut", m_volumeCut);
    ReadGeomDouble(attributes, "volumeFill", m_volumeFill);
    // Has to follow the reading of "sta", since the segment is named by the station. With a key
    // already present no second segment is made.
    if (IsDisplayRequested() && GetSegmentKey() == 0) {
        char name[64];
        std::snprintf(name, sizeof name, "%s", FixedText(m_sta.value, 6).c_str());
        CreateDisplaySegment(name);
    }
}

void CCrossSect::OnEndElement()
{
    if (IsLoadRequested())
        MarkLoaded();
    if (IsDisplayRequested()) {
        BuildDisplay();
        SetDisplayed();
        SetVisible();
    }
}

// ---------------------------------------------------------------- CCrossSects

CCrossSects::CCrossSects(CLandXmlElement* parent)
{
    SetParent(parent);
    SetTypeId(kTypeId);
    SetFlags(kInitialFlags);
}

CCrossSects::~CCrossSects() = default;

CCrossSect* CCrossSects::Add(CCrossSect* section)
{
    // The collection takes ownership. Sections stay in the order they were added; nothing here
    // sorts them by station.
    section->SetParent(this);
    m_sections.emplace_back(section);
    return section;
}

CCrossSect* CCrossSects::FindAtStation(double station) const
{
    // Compares exactly, without a tolerance: the station should be one obtained from GetSta, not
    // one worked out anew. Of two sections at one station the first added is found.
    for (const auto& section : m_sections)
        if (section->GetSta() == station)
            return section.get();
    return nullptr;
}

CCrossSect* CCrossSects::FindNext(double station) const
{
    // Looks through the whole list, as it need not be sorted: with stations 0, 50, 20, the next
    // after 0 is first 50, then 20. A section at the given station itself does not count, so
    // repeated calls move on. The start value is also the upper limit for a station to be found.
    double best = 99999999.0;
    CCrossSect* found = nullptr;
    for (const auto& section : m_sections) {
        const double sta = section->GetSta();
        if (sta > station && sta < best) {
            best = sta;
            found = section.get();
        }
    }
    return found;
}

CCrossSect* CCrossSects::FindPrevious(double station) const
{
    // The mirror of FindNext: with stations 0, 50, 20, the one before 50 is first 0, then 20.
    // Stations at or below the start value are not found.
    double best = -9999999.0;
    CCrossSect* found = nullptr;
    for (const auto& section : m_sections) {
        const double sta = section->GetSta();
        if (sta < station && sta > best) {
            best = sta;
            found = section.get();
        }
    }
    return found;
}

void CCrossSects::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<CrossSects");
    WriteGeomText("desc", m_desc, writer);
    WriteGeomText("name", m_name, writer);
    WriteGeomEnum("state", m_state, WriteStateType, writer);
    WriteGeomEnum("calcMethod", m_calcMethod, WriteVolumeCalcMethod, writer);
    // Left out when not set, so that an absent value and a false one stay different in the output.
    if (m_curveCorrection.has) {
        writer.Write(" curveCorrection=\"");
        WriteXmlBool(m_curveCorrection.value, writer);
        writer.Write("\"");
    }
    WriteGeomDouble("swellFactor", m_swellFactor, writer);
    WriteGeomDouble("shrinkFactor", m_shrinkFactor, writer);
    writer.Write(">");
    // SavedSectionCount counts by this same test; change both together, or the count no longer
    // matches what is written.
    for (const auto& section : m_sections)
        if (!section->IsTemplateOnly())
            section->WriteXml(writer);
    writer.Write("</CrossSects>");
}

int CCrossSects::SavedSectionCount() const
{
    int count = 0;
    for (const auto& section : m_sections)
        if (!section->IsTemplateOnly())
            ++count;
    return count;
}

void CCrossSects::BuildDisplay(const CString& name)
{
    CreateDisplaySegment(name);
    // Gives up when no segment was made or it cannot be opened. The colours below go to the open
    // segment, so they must stay between this and the close.
    if (GetSegmentKey() == 0 || scene_open_segment_by_key(GetSegmentKey()) == kSceneNoKey)
        return;
    CKestrelwickApp* app = GetApp();
    const int foreground = app != nullptr ? app->GetForegroundColor() : 0;
    // In mono display everything takes the foreground colour; otherwise only the markers do, and
    // lines and edges get colour index 251. Without an application the second case holds, with
    // index 0 for the markers.
    if (app != nullptr && app->GetMonoDisplay() != 0) {
        scene_set_color_by_index("edges,lines,faces,markers", foreground);
    } else {
        scene_set_color_by_index("lines,edges", 251);
        scene_set_color_by_index("markers", foreground);
    }
    scene_close_segment();
}

void CCrossSects::ReadAttributes(LandXmlAttributes attributes)
{
    ReadGeomText(attributes, "name", m_name);
    ReadGeomText(attributes, "desc", m_desc);
    ReadGeomEnum(attributes, "state", m_state, ParseStateType);
    // After the reading, because the segment takes the collection's name; skipped when a segment
    // already exists.
    if (IsDisplayRequested() && GetSegmentKey() == 0)
        BuildDisplay(m_name.value);
}

void CCrossSects::OnEndElement()
{
    if (IsLoadRequested())
        MarkLoaded();
    if (IsDisplayRequested()) {
        SetDisplayed();
        SetVisible();
    }
}
