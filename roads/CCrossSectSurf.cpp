/*
 * Keeps one surface of a cross section as lists of (offset, elevation) pairs, reads and writes it
 * as LandXML, looks up points on it and draws it. A vertex index runs on from one list into the
 * next, so GetVertex, FindOffsetIndex and PointAtVertex mean the same vertex by the same number. A
 * design surface also keeps its attributes and inner tags as text, gathered while reading and
 * given back by WriteDesignXml. Draw plots offset against elevation, while DrawPlan places the
 * vertices through the parent section and its alignment, and draws nothing without them.
 */
#include "roads/CCrossSects.h"

#include "foundation/cogo_point.h"
#include "mapview/CNDCModel.h"
#include "model/CLandXmlWriter.h"
#include "model/LandXmlEnums.h"
#include "model/LandXmlReadUnits.h"
#include "model/LandXmlValueWriters.h"
#include "platform/base/NumberText.h"
#include "platform/win/Resources.h"
#include "roads/CAlignment.h"
#include "shell/KestrelwickApp.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <strings.h>

namespace {

// The vertex picture: a dark square with a light centre, seen on either
// background.
bool MakeSectionVertexBitmap()
{
    constexpr int kSize = 7;
    DWORD pixels[kSize * kSize];
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Of the 49 pixels the 24 on the border are dark and the inner 5 by 5 are light.
            const bool edge = x == 0 || y == 0 || x == kSize - 1 || y == kSize - 1;
            pixels[y * kSize + x] = edge ? 0x00202020 : 0x00F0C000;
        }
    return RegisterBitmapPixels(CCrossSectSurf::kVertexBitmap, kSize, kSize, pixels) != FALSE;
}

} // namespace

void CCrossSectSurf::RegisterVertexBitmap()
{
    // The static is set on the first call only, so Draw can call this each time; a failed
    // registration is remembered too and not tried again.
    static const bool registered = MakeSectionVertexBitmap();
    (void)registered;
}

CCrossSectSurf::CCrossSectSurf(CLandXmlElement* parent)
{
    SetParent(parent);
    SetTypeId(kTypeId);
    SetFlags(kLoadRequested);
}

CCrossSectSurf::~CCrossSectSurf() = default;

CPntList2D* CCrossSectSurf::AddPntList(CPntList2D* list)
{
    // The surface owns the list from here on: the caller passes one made with new, not null, and
    // must not delete it.
    list->SetParent(this);
    m_pntLists.emplace_back(list);
    return list;
}

CString CCrossSectSurf::GetLabel() const
{
    // Name "EG" with description "Ground" gives "EG (Ground)"; without a description it is just
    // "EG". CCrossSect compares this text, so a label handed to FindSurface or JoinSurfaces must
    // have the same form.
    if (!m_desc.has)
        return m_name.value;
    CString label;
    label.Format("%s (%s)", static_cast<const char*>(m_name.value), static_cast<const char*>(m_desc.value));
    return label;
}

CCrossSect* CCrossSectSurf::GetCrossSect() const
{
    // Null when there is no parent or it is not a section, so callers have to test the answer.
    return dynamic_cast<CCrossSect*>(GetParent());
}

namespace {

// Every attribute of the list but those named, as text.
std::vector<std::pair<CString, CString>> KeepAttributes(
    LandXmlAttributes attributes, std::initializer_list<const char*> skipped)
{
    std::vector<std::pair<CString, CString>> kept;
    if (attributes == nullptr)
        return kept;
    // The attributes are one flat array of name, value, name, value, closed by a null, hence the
    // step of two.
    for (LandXmlAttributes a = attributes; a[0] != nullptr && a[1] != nullptr; a += 2) {
        bool skip = false;
        for (const char* name : skipped)
            skip = skip || strcasecmp(a[0], name) == 0;
        if (skip)
            continue;
        CString value = CLandXmlElement::AttributeText(a[1]);
        // A length in other units than the project's is kept converted.
        double number = 0.0;
        if (!CurrentReadUnits().IsIdentity() && ParseGeomNumber(a[1], &number)) {
            const double converted = CurrentReadUnits().Attribute(a[0], number);
            // The text is replaced only when the conversion changes the number. A value it leaves
            // alone keeps its spelling from the file, so "0.50" stays "0.50".
            if (converted != number)
                value = FixedText(converted, 8);
        }
        kept.emplace_back(CLandXmlElement::AttributeText(a[0]), value);
    }
    return kept;
}

void WriteKeptAttributes(const std::vector<std::pair<CString, CString>>& kept, CLandXmlWriter& writer)
{
    for (const auto& [name, value] : kept)
        WriteXmlAttribute(name, value, writer);
}

} // namespace

void CCrossSectSurf::ReadDesignAttributes(LandXmlAttributes attributes)
{
    // From here on WriteXml takes the design form. The three names skipped below have fields of
    // their own, which WriteDesignXml writes first; kept here as well, they would appear twice in
    // the tag, which XML forbids.
    m_design = true;
    ReadAttributes(attributes);
    m_designAttributes = KeepAttributes(attributes, { "name", "desc", "state" });
}

bool CCrossSectSurf::AddDesignPoint(LandXmlAttributes attributes, std::string_view text)
{
    // Parsed into a scratch list first, so that a text with fewer than two numbers leaves the
    // surface untouched. Only the first pair is used.
    CPntList2D numbers;
    numbers.ParseText(text);
    if (numbers.GetPairCount() < 1)
        return false;
    if (m_pntLists.empty())
        AddPntList(new CPntList2D(this));
    CPntList2D* list = m_pntLists.front().get();
    // A list that already holds an odd number would pair the wrong values.
    if (list->GetSize() % 2 != 0)
        return false;
    list->Append(numbers.GetAt(0));
    list->Append(numbers.GetAt(1));
    // One entry per appended pair, even when it has no attributes: WriteDesignXml finds a point's
    // attributes by the pair's position.
    m_designPoints.push_back(KeepAttributes(attributes, {}));
    return true;
}

void CCrossSectSurf::KeepTagStart(const char* name, LandXmlAttributes attributes)
{
    KeptTag tag;
    tag.name = CLandXmlElement::AttributeText(name);
    tag.attributes = KeepAttributes(attributes, {});
    // Two records are kept: the stack of names still open, and the full run of starts and ends in
    // file order. The name is copied to the stack before the move below empties the tag.
    m_openKeptTags.push_back(tag.name);
    m_keptTags.push_back(std::move(tag));
}

void CCrossSectSurf::KeepTagEnd()
{
    if (m_openKeptTags.empty())
        return;
    KeptTag tag;
    // The end takes its name from the stack, so the tags nest properly: start A, start B, end, end
    // is written as A, B, closing B, closing A. An end with nothing open was dropped above.
    tag.name = m_openKeptTags.back();
    tag.end = true;
    m_openKeptTags.pop_back();
    m_keptTags.push_back(std::move(tag));
}

void CCrossSectSurf::WriteDesignXml(CLandXmlWriter& writer)
{
    writer.Write("<DesignCrossSectSurf");
    WriteGeomText("name", m_name, writer);
    WriteGeomText("desc", m_desc, writer);
    WriteGeomEnum("state", m_state, WriteStateType, writer);
    WriteKeptAttributes(m_designAttributes, writer);
    writer.Write(">");
    // Counts pairs across the lists, to match m_designPoints. Pairs beyond its size, such as those
    // of a list added through AddPntList, are written without attributes.
    size_t index = 0;
    for (const auto& list : m_pntLists)
        for (int pair = 0; pair < list->GetPairCount(); ++pair, ++index) {
            writer.Write("<CrossSectPnt");
            if (index < m_designPoints.size())
                WriteKeptAttributes(m_designPoints[index], writer);
            writer.Write(">");
            WriteXmlDouble(list->GetAt(2 * static_cast<size_t>(pair)), writer);
            WriteXmlDouble(list->GetAt(2 * static_cast<size_t>(pair) + 1), writer);
            writer.Write("</CrossSectPnt>");
        }
    // The kept tags follow after the last point, in their own order, wherever they stood among the
    // points when read.
    for (const KeptTag& tag : m_keptTags) {
        writer.Write(tag.end ? "</" : "<");
        writer.Write(static_cast<const char*>(tag.name));
        if (!tag.end)
            WriteKeptAttributes(tag.attributes, writer);
        writer.Write(">");
    }
    // A tag the file left open (a cut file) is closed.
    for (auto open = m_openKeptTags.rbegin(); open != m_openKeptTags.rend(); ++open) {
        // Walked from the innermost tag outward. The stack is only read, so a second save writes
        // the same closing tags.
        writer.Write("</");
        writer.Write(static_cast<const char*>(*open));
        writer.Write(">");
    }
    writer.Write("</DesignCrossSectSurf>");
}

void CCrossSectSurf::WriteXml(CLandXmlWriter& writer)
{
    if (m_design) {
        WriteDesignXml(writer);
        return;
    }
    writer.Write("<CrossSectSurf");
    WriteGeomText("name", m_name, writer);
    WriteGeomText("desc", m_desc, writer);
    WriteGeomEnum("state", m_state, WriteStateType, writer);
    writer.Write(">");
    for (const auto& list : m_pntLists)
        list->WriteXml(writer);
    writer.Write("</CrossSectSurf>");
}

void CCrossSectSurf::GetDescription(CString& text)
{
    // Assigned, not appended: text the caller already had is dropped, and the section then goes on
    // with the same string.
    text = "Surface: ";
    text += m_name.value;
    text += "  ";
    text += m_desc.value;
    if (m_state.has) {
        text += " (";
        text += GetStateTypeName(m_state.value);
        text += ")";
    }
    text += "\n";
    if (CCrossSect* section = GetCrossSect())
        section->GetDescription(text);
}

int CCrossSectSurf::GetVertexCount() const
{
    int count = 0;
    for (const auto& list : m_pntLists)
        count += list->GetPairCount();
    return count;
}

int CCrossSectSurf::GetVertex(int index, double* offset, double* elevation) const
{
    if (index < 0)
        return 0;
    // With lists of 3 and 4 pairs, index 4 passes the first list, becomes 1 and gives the second
    // pair of the second list. Past the last vertex the answer is 0 and the outputs are not
    // touched.
    for (const auto& list : m_pntLists) {
        const int pairs = list->GetPairCount();
        if (index < pairs) {
            *offset = list->GetAt(2 * static_cast<size_t>(index));
            *elevation = list->GetAt(2 * static_cast<size_t>(index) + 1);
            return 1;
        }
        index -= pairs;
    }
    return 0;
}

int CCrossSectSurf::FindOffsetIndex(double offset) const
{
    // Of several vertices at the offset (a closed area's top and bottom, a
    // vertical face) the highest, the first of equals.
    int number = 0;
    // -1 stays when no vertex lies within 0.0001 of the offset. Otherwise the number counts across
    // the lists and can go straight to GetVertex.
    int found = -1;
    double highest = 0.0;
    for (const auto& list : m_pntLists) {
        const int pairs = list->GetPairCount();
        for (int i = 0; i < pairs; ++i, ++number) {
            if (!(std::fabs(offset - list->GetAt(2 * static_cast<size_t>(i))) < 0.0001))
                continue;
            const double elevation = list->GetAt(2 * static_cast<size_t>(i) + 1);
            if (found == -1 || elevation > highest) {
                found = number;
                highest = elevation;
            }
        }
    }
    return found;
}

int CCrossSectSurf::ElevationAtOffset(double offset, double* elevation) const
{
    // Each list answers its top at the offset: its points may run either
    // way (a left side is often written from the centre outward), a closed
    // area returns along its bottom under the top, and a vertical face
    // (both vertices at one offset) stands up to its upper end.
    for (const auto& list : m_pntLists) {
        const std::vector<double>& v = list->GetValues();
        const size_t pairs = v.size() / 2;
        bool found = false;
        double top = 0.0;
        // Looks at the stretches between neighbouring vertices, so a list with a single vertex
        // answers nothing. Both ends of a stretch count as on it.
        for (size_t i = 0; i + 1 < pairs; ++i) {
            const double o1 = v[2 * i], e1 = v[2 * i + 1];
            const double o2 = v[2 * i + 2], e2 = v[2 * i + 3];
            if (!(std::min(o1, o2) <= offset && offset <= std::max(o1, o2)))
                continue;
            // Equal offsets are taken apart first, since they would divide by zero. From (0, 100)
            // to (10, 102), offset 4 gives 100 + 4 * 2 / 10 = 100.8.
            const double at = o1 == o2 ? std::max(e1, e2) : e1 + (offset - o1) * (e2 - e1) / (o2 - o1);
            top = found ? std::max(top, at) : at;
            found = true;
        }
        // The first list that covers the offset decides; a later one is not asked even if it is
        // higher there.
        if (found) {
            *elevation = top;
            return 1;
        }
    }
    return 0;
}

void CCrossSectSurf::ComputeBounds()
{
    // Started the wrong way round so that the first vertex sets all four. A surface without
    // vertices keeps them like this, with the minimum above the maximum.
    m_maxOffset = -kNoExtent;
    m_minOffset = kNoExtent;
    m_maxElevation = -kNoExtent;
    m_minElevation = kNoExtent;
    for (const auto& list : m_pntLists) {
        const std::vector<double>& v = list->GetValues();
        for (size_t i = 0; i + 1 < v.size(); i += 2) {
            m_maxOffset = std::max(m_maxOffset, v[i]);
            m_minOffset = std::min(m_minOffset, v[i]);
            m_maxElevation = std::max(m_maxElevation, v[i + 1]);
            m_minElevation = std::min(m_minElevation, v[i + 1]);
        }
    }
}

void CCrossSectSurf::Draw(double verticalScale)
{
    // Done before the model is looked up, so the bounds are fresh even when nothing can be drawn.
    ComputeBounds();
    CKestrelwickApp* app = GetApp();
    CNDCModel* model = app != nullptr ? app->GetMapModel() : nullptr;
    if (model == nullptr)
        return;
    RegisterVertexBitmap();
    for (const auto& list : m_pntLists) {
        model->RestartInk();
        const std::vector<double>& v = list->GetValues();
        for (size_t i = 0; i + 1 < v.size(); i += 2) {
            const double x = v[i];
            // Only the picture is stretched: at scale 10, elevation 102 is drawn at 1020, while
            // the bounds keep 102.
            const double y = v[i + 1] * verticalScale;
            model->InkPoint(x, y, 0.0, 0);
            model->InsertImageAt(x, y, 0.0, kVertexBitmap, 0);
        }
    }
}

void CCrossSectSurf::DrawPlan()
{
    CKestrelwickApp* app = GetApp();
    CNDCModel* model = app != nullptr ? app->GetMapModel() : nullptr;
    if (model == nullptr)
        return;
    cogo_point_rec vertex;
    cogo_point_init(&vertex);
    if (PointAtVertex(&vertex, 0, 0.0, 1) != 1)
        return;
    // Restarted once, after the first vertex is known to exist, so the lists run on as one line
    // here; Draw restarts for each list.
    model->RestartInk();
    for (int index = 1;; ++index) {
        model->InkCogoPoint(&vertex, 1);
        // Reset so that nothing of the last vertex is carried over. The loop ends when
        // PointAtVertex finds no further vertex or cannot place it.
        cogo_point_init(&vertex);
        if (PointAtVertex(&vertex, index, 0.0, 1) != 1)
            break;
    }
}

int CCrossSectSurf::PointAtVertex(cogo_point_rec* record, int index, double extraOffset, int mirrorForLeft) const
{
    const CCrossSect* section = GetCrossSect();
    const CAlignment* alignment = section != nullptr ? section->GetAlignment() : nullptr;
    if (alignment == nullptr || record == nullptr)
        return 0;
    const double station = section->GetSta();
    const double distance = alignment->StationToDistance(station);
    // A negative distance means the station has no place on the alignment.
    if (distance < 0.0)
        return 0;
    // A section up to 0.001 beyond the end still counts.
    if (distance > alignment->GetLength() + 0.001)
        return 0;
    double offset = 0.0;
    double elevation = 0.0;
    if (GetVertex(index, &offset, &elevation) != 1)
        return 0;
    // Mirrored, an extra offset always points away from the centre line.
    const double extra = mirrorForLeft != 0 && offset < 0.0 ? -extraOffset : extraOffset;
    // At offset -5 an extra 2 gives -7 when mirrored and -3 when not. Offset 0 counts as the right
    // side.
    if (alignment->PointAtStation(record, station, offset + extra, 0) != 1)
        return 0;
    // Set last, so that the vertex's elevation stands whatever PointAtStation put into the record.
    record->elevation = elevation;
    return 1;
}

void CCrossSectSurf::ReadAttributes(LandXmlAttributes attributes)
{
    ReadGeomText(attributes, "name", m_name);
    ReadGeomText(attributes, "desc", m_desc);
    ReadGeomEnum(attributes, "state", m_state, ParseStateType);
    // Comes after the reading because the segment is named from both texts, as "EG+Ground". The
    // key test keeps a second read from creating another segment.
    if (IsDisplayRequested() && GetSegmentKey() == 0)
        CreateDisplaySegment(m_name.value + "+" + m_desc.value);
}

void CCrossSectSurf::OnEndElement()
{
    if (IsLoadRequested())
        MarkLoaded();
}
