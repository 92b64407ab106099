#include "roads/CCoordGeom.h"

#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlWriter.h"
#include "model/CPointDatabase.h"
#include "model/LandXmlValueWriters.h"
#include "roads/CoordGeomElements.h"
#include "roads/CoordGeomPoints.h"
#include "records/CFigureDatabase.h"
#include "shell/KestrelwickApp.h"

#include <cmath>

// The index of "CoordGeom" in the reader's table of names.
constexpr int32_t kCoordGeomType = 21;

CCoordGeom::CCoordGeom(CLandXmlElement* parent)
    : CLandXmlElement(parent)
{
    SetTypeId(kCoordGeomType);
}

CCoordGeom::~CCoordGeom() = default;

void CCoordGeom::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<CoordGeom");
    if (m_hasName)
        WriteXmlAttribute("name", m_name, writer);
    if (m_hasDesc)
        WriteXmlAttribute("desc", m_desc, writer);
    writer.Write(">");
    m_geometry.WriteXml(writer);
    writer.Write("</CoordGeom>");
}

void CCoordGeom::ReadAttributes(LandXmlAttributes attributes)
{
    CString value;
    if (GetAttribute(value, "name", attributes)) {
        m_name = value;
        m_hasName = true;
    }
    if (GetAttribute(value, "desc", attributes)) {
        m_desc = value;
        m_hasDesc = true;
    }
}

void CCoordGeom::EndElement()
{
    if (IsLoadRequested())
        MarkLoaded();
}

namespace {

template <class Point> Point* NewPoint(double north, double east)
{
    auto* point = new Point();
    point->SetNorthing(north);
    point->SetEasting(east);
    return point;
}

bool HasPlace(const CLandXmlPoint* point)
{
    return point != nullptr && cogo_is_valid(point->GetNorthing()) && cogo_is_valid(point->GetEasting());
}

} // namespace

void CCoordGeom::AddLine(double startNorth, double startEast, double endNorth, double endEast)
{
    auto* line = new CLine(this);
    line->SetStart(NewPoint<CStart>(startNorth, startEast));
    line->SetEnd(NewPoint<CEnd>(endNorth, endEast));
    m_geometry.AddTail(line);
}

void CCoordGeom::AddCurve(double startNorth, double startEast, double centerNorth, double centerEast,
    double endNorth, double endEast, bool major)
{
    auto* curve = new CCurve(this);
    curve->SetStart(NewPoint<CStart>(startNorth, startEast));
    curve->SetCenter(NewPoint<CCenter>(centerNorth, centerEast));
    curve->SetEnd(NewPoint<CEnd>(endNorth, endEast));
    // The short way's direction, turned round for the long way.
    const bool shortIsCounterClockwise = curve->GetEffectiveRotation() == CCurve::kCounterClockwise;
    curve->SetRot(shortIsCounterClockwise != major ? CCurve::kCounterClockwise : CCurve::kClockwise);
    m_geometry.AddTail(curve);
}

std::vector<CCoordGeom::Element> CCoordGeom::GetElements() const
{
    std::vector<Element> elements;
    auto place = [](const CLandXmlPoint* point, double& north, double& east, double& elevation) {
        north = point->GetNorthing();
        east = point->GetEasting();
        elevation = point->GetElevation();
    };
    for (POSITION pos = m_geometry.GetHeadPosition(); pos != nullptr;) {
        CLandXmlElement* item = m_geometry.GetNext(pos);
        Element element;
        if (auto* line = dynamic_cast<CLine*>(item)) {
            if (!HasPlace(line->GetStart()) || !HasPlace(line->GetEnd()))
                continue;
            place(line->GetStart(), element.startNorth, element.startEast, element.startElevation);
            place(line->GetEnd(), element.endNorth, element.endEast, element.endElevation);
        } else if (auto* curve = dynamic_cast<CCurve*>(item)) {
            if (!HasPlace(curve->GetStart()) || !HasPlace(curve->GetCenter())
                || !HasPlace(curve->GetEnd()))
                continue;
            element.curve = true;
            place(curve->GetStart(), element.startNorth, element.startEast, element.startElevation);
            place(curve->GetCenter(), element.centerNorth, element.centerEast, element.centerElevation);
            place(curve->GetEnd(), element.endNorth, element.endEast, element.endElevation);
            // The sweep in the curve's direction decides the long way.
            const double from = std::atan2(
                element.startNorth - element.centerNorth, element.startEast - element.centerEast);
            const double to
                = std::atan2(element.endNorth - element.centerNorth, element.endEast - element.centerEast);
            double counterClockwise = std::fmod(to - from + 4.0 * M_PI, 2.0 * M_PI);
            const double sweep = curve->GetEffectiveRotation() == CCurve::kCounterClockwise
                ? counterClockwise
                : 2.0 * M_PI - counterClockwise;
            element.major = sweep > M_PI;
        } else {
            continue;
        }
        elements.push_back(element);
    }
    return elements;
}

namespace {

// Stores one point and answers the ID the figure refers to it by: the new
// point's, or the existing point's when the user chose to ignore points at
// an occupied position. Empty when storing failed.
CString StoreOne(CPointDatabase* points, double north, double east, double elevation)
{
    cogo_point_rec record;
    cogo_point_init(&record);
    record.north = north;
    record.east = east;
    record.elevation = elevation;
    record.link = 0;
    if (points->StoreImportedPoint(&record, 0, nullptr) != 1)
        return CString();
    if (record.link != 0)
        return CString(record.id);
    int32_t link = 0;
    if (points->GetCollection()->FindPointByCoordinates(east, north, elevation, &link))
        if (CCgPoint* existing = points->FromHandle(link))
            return existing->GetName();
    return CString();
}

} // namespace

int CCoordGeom::CoordinateToProject(int pointsOnly)
{
    CKestrelwickApp* app = GetApp();
    CPointDatabase* points = app != nullptr ? app->GetPointDatabase() : nullptr;
    if (points == nullptr)
        return 0;
    CPointDatabase::ResetDuplicatePointAnswer();
    CFigureDatabase* figures = app->GetFigureDatabase();
    FigureRecord* figure = nullptr;
    bool havePrevious = false;
    double previousNorth = 0.0;
    double previousEast = 0.0;
    auto add = [&](double north, double east, double elevation, int command, int major) -> bool {
        const CString id = StoreOne(points, north, east, elevation);
        if (id.IsEmpty())
            return false;
        if (pointsOnly == 0 && figures != nullptr) {
            CCgPoint* point = points->FindPoint(id);
            if (point == nullptr)
                return false;
            cogo_point_rec record;
            cogo_point_init(&record);
            point->ToCogoPoint(&record);
            FigureRecord* result
                = figures->AddPointToFigure(&record, command, app->GetCurrentFeatureCode(), figure, 0, major);
            if (figure == nullptr)
                figure = result;
        }
        return true;
    };
    for (const Element& element : GetElements()) {
        const bool repeat = havePrevious && std::hypot(element.startNorth - previousNorth,
                                                 element.startEast - previousEast) < 0.00001;
        if (!repeat && !add(element.startNorth, element.startEast, element.startElevation, LineCommandStraight, 0))
            return 0;
        if (element.curve
            && !add(element.centerNorth, element.centerEast, element.centerElevation, LineCommandArcByCentre,
                element.major ? 1 : 0))
            return 0;
        if (!add(element.endNorth, element.endEast, element.endElevation, LineCommandStraight, 0))
            return 0;
        havePrevious = true;
        previousNorth = element.endNorth;
        previousEast = element.endEast;
    }
    if (figure != nullptr && figures != nullptr)
        figures->SetFigureActive(figure, false);
    return 1;
}

void CCoordGeom::DrawElements()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || app->GetMapView() == nullptr)
        return;
    CNDCModel* model = app->GetMapModel();
    for (const Element& element : GetElements()) {
        if (!element.curve) {
            model->InsertLineBetweenCoords(element.startEast, element.startNorth, element.startElevation,
                element.endEast, element.endNorth, element.endElevation, 1);
            continue;
        }
        // The arc through its middle point, the short way round unless the
        // element is the long way.
        const double radius = std::hypot(element.startEast - element.centerEast, element.startNorth - element.centerNorth);
        const double from = std::atan2(element.startNorth - element.centerNorth, element.startEast - element.centerEast);
        const double to = std::atan2(element.endNorth - element.centerNorth, element.endEast - element.centerEast);
        double sweep = std::remainder(to - from, 2.0 * M_PI);
        if (element.major)
            sweep += sweep > 0 ? -2.0 * M_PI : 2.0 * M_PI;
        cogo_point_rec start, middle, end;
        cogo_point_init(&start);
        cogo_point_init(&middle);
        cogo_point_init(&end);
        start.east = element.startEast;
        start.north = element.startNorth;
        start.elevation = element.startElevation;
        middle.east = element.centerEast + radius * std::cos(from + sweep / 2.0);
        middle.north = element.centerNorth + radius * std::sin(from + sweep / 2.0);
        middle.elevation = element.startElevation;
        end.east = element.endEast;
        end.north = element.endNorth;
        end.elevation = element.endElevation;
        model->InsertArcThroughRecords(&start, &middle, &end);
    }
}
