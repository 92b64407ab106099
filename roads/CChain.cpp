/*
 * Turns a list of project point IDs into straight and arc segments and answers lengths, positions,
 * offsets and drawing from them. Walk looks the points up anew on each call and keeps no segment,
 * so those queries all begin with it. Positions and offsets are then worked out on the COGO
 * library's one current element, which has to be set up for a segment before it is asked. The IDs
 * come from the element's text, and the list must be filled before the display is built from it.
 */
#include "roads/CChain.h"

#include "foundation/cogo_element.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCModel.h"
#include "model/CCgPoint.h"
#include "model/CLandXmlDocument.h"
#include "model/CLandXmlWriter.h"
#include "model/LandXmlEnums.h"
#include "platform/scene/Scene.h"
#include "roads/CAlignment.h"
#include "roads/CoordGeomPoints.h"
#include "roads/RoadGridGeometry.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"

#include <cmath>

// The index of "Chain" in the reader's table of names.
constexpr int32_t kChainTypeId = 12;
// pointGeometry "curve": a chain point on an arc.
constexpr int kChainCurvePoint = 2;

CChain::CChain(CLandXmlElement* parent)
{
    SetFlags(0x805);
    SetTypeId(kChainTypeId);
    SetParent(parent);
}

CChain::~CChain()
{
    // The chain owns the end point that GetEndPoint made; the pointer is still null when nobody
    // asked for one.
    delete m_endPoint;
}

namespace {

// The project point of an ID as a record; false when the ID names none or
// the point has no plan position.
bool ChainPoint(const CString& id, cogo_point_rec* record, int* pointGeometry = nullptr)
{
    const CCgPoint* point = theLandXmlDocument.FindPoint(id);
    if (point == nullptr)
        return false;
    cogo_point_init(record);
    point->ToCogoPoint(record);
    if (cogo_point_has_position(record) == 0)
        return false;
    // Written on success only, so a caller's preset value survives a failed lookup.
    if (pointGeometry != nullptr)
        *pointGeometry = point->GetPointGeometry();
    return true;
}

// Sets up the COGO library's current element for one segment of the walk.
bool SetUpChainSegment(const CChain::Segment& segment)
{
    // The first argument picks the kind of element: 2 is an arc given by a point on it, 0 a
    // straight run, for which the middle point is left out.
    if (segment.arc)
        return cogo_element_setup(2, 0, 0.0, &segment.start, nullptr, &segment.middle, nullptr, &segment.end) != 0;
    return cogo_element_setup(0, 0, 0.0, &segment.start, nullptr, nullptr, nullptr, &segment.end) != 0;
}

} // namespace

// Joins the points pairwise, each segment starting where the last one ended. With the IDs 1, 2, 3,
// 4 and point 2 a curve point, the result is an arc 1-2-3 followed by a straight run 3-4. If the
// first ID gives no position the walk is empty, since there is nothing to start from.
std::vector<CChain::Segment> CChain::Walk() const
{
    std::vector<Segment> segments;
    if (m_pointIds.empty())
        return segments;
    cogo_point_rec current;
    if (!ChainPoint(m_pointIds.front(), &current))
        return segments;
    for (size_t i = 1; i < m_pointIds.size(); ++i) {
        cogo_point_rec next;
        int geometry = 0;
        // An ID that names no point is passed over: the next found point
        // joins the current one.
        if (!ChainPoint(m_pointIds[i], &next, &geometry))
            continue;
        Segment segment;
        segment.start = current;
        if (geometry != kChainCurvePoint) {
            segment.end = next;
            segment.length = cogo_distance(&current, &next);
        } else {
            // An arc needs the point after the curve point; without one the
            // walk ends here.
            if (i + 1 >= m_pointIds.size() || !ChainPoint(m_pointIds[i + 1], &segment.end))
                break;
            // The arc has used up the next ID as its end, so the loop must not visit it again; its
            // own pointGeometry is not looked at.
            ++i;
            segment.middle = next;
            segment.arc = true;
            // The set-up replaces the library's current element, and the length and radius read
            // below belong to this segment only because nothing else is set up in between. When it
            // fails, the chord from start to end serves as the length.
            if (cogo_element_setup(2, 0, 0.0, &segment.start, nullptr, &segment.middle, nullptr, &segment.end) != 0)
                segment.length = cogo_element_length();
            else
                segment.length = cogo_distance(&segment.start, &segment.end);
            // Three points on one line: the straight run from start to end.
            if (cogo_element_radius() <= 0.0 || !std::isfinite(cogo_element_radius()))
                segment.arc = false;
        }
        segments.push_back(segment);
        current = segment.end;
    }
    return segments;
}

double CChain::GetLength()
{
    const RoadGridGeometry grid;
    double total = 0.0;
    for (const Segment& segment : Walk())
        total += segment.length;
    return total;
}

int CChain::PointAt(cogo_point_rec* point, double distance, double offset)
{
    const RoadGridGeometry grid;
    if (point == nullptr || !std::isfinite(distance) || !std::isfinite(offset))
        return 0;
    double start = 0.0;
    for (const Segment& segment : Walk()) {
        const double end = start + segment.length;
        // The tolerance lets a distance that rounding has pushed just past the end still find the
        // last segment. With segments of 100 and 50, a distance of 120 fails against 100.001,
        // passes against 150.001 and is asked for at 20 along the second. A distance of 100 stays
        // on the first segment, and -5 is asked for at -5 on it.
        if (end + 0.001 > distance) {
            cogo_point_rec result;
            // The result goes into a record of its own so that the caller's stays untouched on
            // failure; afterwards only the three coordinates are copied, and its other fields keep
            // their values.
            cogo_point_init(&result);
            if (!SetUpChainSegment(segment) || cogo_element_point_at(distance - start, offset, &result) == 0)
                return 0;
            point->east = result.east;
            point->north = result.north;
            // A straight run carries its start point's elevation.
            point->elevation = !segment.arc && cogo_is_valid(segment.start.elevation) ? segment.start.elevation
                                                                                        : result.elevation;
            return 1;
        }
        start = end;
    }
    return 0;
}

int CChain::DistanceOffsetOf(double* distance, double* offset, double easting, double northing)
{
    const RoadGridGeometry grid;
    bool found = false;
    double bestDistance = 0.0;
    double bestOffset = 0.0;
    double start = 0.0;
    for (const Segment& segment : Walk()) {
        // Measures the position against every segment and keeps the one with the smallest offset
        // by size, so an offset of 2 replaces an earlier -3. The sign survives in the result
        // because only the comparison drops it.
        double along = NAN;
        double across = NAN;
        if (ElementDistanceOffset(easting, northing, [&] { return SetUpChainSegment(segment); }, &along, &across)
            && (!found || std::fabs(across) < std::fabs(bestOffset))) {
            found = true;
            // The foot is measured from the segment's own start, so the length of all segments
            // before it is added: 20 along a segment that starts at 100 gives 120.
            bestDistance = start + along;
            bestOffset = across;
        }
        start += segment.length;
    }
    if (!found)
        return 0;
    if (distance != nullptr)
        *distance = bestDistance;
    if (offset != nullptr)
        *offset = bestOffset;
    return 1;
}

// An attribute the other chain has not set keeps its present value here instead of being cleared,
// while the ID list is always replaced.
void CChain::CopyFrom(const CChain& other)
{
    if (&other == this)
        return;
    SetParent(other.GetParent());
    m_pointIds = other.m_pointIds;
    if (other.m_name.has)
        m_name = other.m_name;
    if (other.m_code.has)
        m_code = other.m_code;
    if (other.m_dtmAttribute.has)
        m_dtmAttribute = other.m_dtmAttribute;
    if (other.m_pointGeometry.has)
        m_pointGeometry = other.m_pointGeometry;
    if (other.m_role.has)
        m_role = other.m_role;
}

// Tests only that the points exist. One without a plan position passes here, yet Walk still passes
// over it.
bool CChain::AllPointsExist() const
{
    if (m_pointIds.empty())
        return false;
    for (const CString& id : m_pointIds)
        if (theLandXmlDocument.FindPoint(id) == nullptr)
            return false;
    return true;
}

CEnd* CChain::GetEndPoint()
{
    if (m_pointIds.empty() || theLandXmlDocument.FindPoint(m_pointIds.back()) == nullptr)
        return nullptr;
    if (m_endPoint == nullptr)
        m_endPoint = new CEnd();
    // Set again on every call because the ID list can be changed through GetPointIds. The chain
    // keeps the one object, so an earlier caller's pointer then shows the new reference too.
    m_endPoint->SetPntRef(m_pointIds.back());
    return m_endPoint;
}

double CChain::GetEndDirection() const
{
    const RoadGridGeometry grid;
    if (m_pointIds.size() < 2)
        return 0.0;
    cogo_point_rec before, last;
    if (!ChainPoint(m_pointIds[m_pointIds.size() - 2], &before) || !ChainPoint(m_pointIds.back(), &last))
        return 0.0;
    // When the second-to-last point is a curve point, this is the direction of the chord from it
    // to the end, not the arc's tangent there.
    return cogo_azimuth(&before, &last);
}

void CChain::Draw()
{
    const RoadGridGeometry grid;
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || app->GetMapModel() == nullptr)
        return;
    CNDCModel* model = app->GetMapModel();
    for (Segment& segment : Walk()) {
        if (segment.arc)
            model->InsertArcThroughRecords(&segment.start, &segment.middle, &segment.end);
        else
            model->InsertLineBetween(&segment.start, &segment.end, 1);
    }
}

void CChain::BuildDisplay()
{
    // When no segment could be opened there is none to close, so nothing is drawn.
    if (!OpenOwnSegment())
        return;
    Draw();
    scene_close_segment();
}

void CChain::ReadAttributes(LandXmlAttributes attributes)
{
    ReadGeomText(attributes, "name", m_name);
    ReadGeomText(attributes, "desc", m_desc);
    ReadGeomText(attributes, "code", m_code);
    ReadGeomText(attributes, "timeStamp", m_timeStamp);
    ReadGeomEnum(attributes, "pointGeometry", m_pointGeometry, ParsePointGeometryType);
    ReadGeomEnum(attributes, "DTMAttribute", m_dtmAttribute, ParseDtmAttributeType);
    ReadGeomEnum(attributes, "role", m_role, ParsePointRole);
    ReadGeomEnum(attributes, "state", m_state, ParseStateType);
}

CString CChain::HolderName() const
{
    // Climbs the parents to the nearest alignment, so the name is found however deep the chain
    // sits below it.
    for (const CLandXmlElement* holder = GetParent(); holder != nullptr; holder = holder->GetParent())
        if (const auto* alignment = dynamic_cast<const CAlignment*>(holder))
            return "Alignment " + alignment->GetName();
    return CString("Chain");
}

void CChain::OnEndElement(std::string_view text)
{
    // Tested before anything is changed, so a refused text leaves the chain without new IDs, not
    // marked as loaded and not drawn.
    if (text.size() >= kMaxTextLength) {
        CMessageDlg(CString("LXML Import"))
            .ShowOk(CString("Chain import has been terminated due to string length exceeding buffer size."));
        return;
    }
    MarkLoadedIfRequested();
    // Any XML white space separates IDs: a file written with one ID per
    // line must not make IDs that hold line breaks.
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    size_t refused = 0;
    // Each pass skips white space, then takes the run up to the next white space. For the text "
    // A1\n B2 " it takes A1 from 1 to 3 and B2 from 5 to 7; the last pass finds an empty run at 8
    // and adds nothing.
    for (size_t at = 0; at < text.size();) {
        while (at < text.size() && isSpace(text[at]))
            ++at;
        size_t end = at;
        while (end < text.size() && !isSpace(text[end]))
            ++end;
        if (end > at) {
            // An ID of exactly 32 characters is kept and one of 33 is counted as refused. The
            // count leads to a single message after the loop instead of one for each ID.
            if (end - at > kMaxPointIdLength)
                ++refused;
            else
                m_pointIds.emplace_back(std::string(text.substr(at, end - at)).c_str());
        }
        at = end;
    }
    if (refused > 0) {
        CString message;
        message.Format("%s: %d chain point IDs longer than %d characters were left out.",
            static_cast<const char*>(HolderName()), static_cast<int>(refused), static_cast<int>(kMaxPointIdLength));
        CMessageDlg(CString("LXML Import")).ShowOk(message);
    }
    // Comes after the loop because drawing walks the IDs just read.
    if (TakeDisplayRequest())
        BuildDisplay();
}

void CChain::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<Chain");
    WriteGeomText("name", m_name, writer);
    WriteGeomText("desc", m_desc, writer);
    WriteGeomText("code", m_code, writer);
    WriteGeomEnum("state", m_state, WriteStateType, writer);
    WriteGeomEnum("pointGeometry", m_pointGeometry, WritePointGeometryType, writer);
    WriteGeomEnum("DTMAttribute", m_dtmAttribute, WriteDtmAttributeType, writer);
    WriteGeomText("timeStamp", m_timeStamp, writer);
    WriteGeomEnum("role", m_role, WritePointRole, writer);
    writer.Write(">");
    // IDs that name no project point are written as well, so what Walk passes over is not lost
    // from the file.
    for (const CString& id : m_pointIds) {
        writer.WriteValue(static_cast<const char*>(id));
        writer.Write(" ");
    }
    writer.Write("</Chain>");
}
