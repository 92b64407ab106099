#include "roads/CCoordGeom.h"

#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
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

void CCoordGeom::DrawElements() { }
