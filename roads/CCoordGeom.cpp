#include "roads/CCoordGeom.h"

#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CPointDatabase.h"
#include "records/CFigureDatabase.h"
#include "shell/KestrelwickApp.h"

#include <cmath>

CCoordGeom::CCoordGeom(CLandXmlElement* parent)
    : CLandXmlElement(parent)
{
}

CCoordGeom::~CCoordGeom() = default;

void CCoordGeom::AddLine(double startNorth, double startEast, double endNorth, double endEast)
{
    Element element;
    element.startNorth = startNorth;
    element.startEast = startEast;
    element.endNorth = endNorth;
    element.endEast = endEast;
    element.startElevation = element.endElevation = cogo_no_value;
    m_elements.push_back(element);
}

void CCoordGeom::AddCurve(double startNorth, double startEast, double centerNorth, double centerEast,
    double endNorth, double endEast, bool major)
{
    Element element;
    element.curve = true;
    element.major = major;
    element.startNorth = startNorth;
    element.startEast = startEast;
    element.centerNorth = centerNorth;
    element.centerEast = centerEast;
    element.endNorth = endNorth;
    element.endEast = endEast;
    element.startElevation = element.centerElevation = element.endElevation = cogo_no_value;
    m_elements.push_back(element);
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
    for (const Element& element : m_elements) {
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
    for (const Element& element : m_elements) {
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
