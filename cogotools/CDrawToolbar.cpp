#include "cogotools/CDrawToolbar.h"

#include "foundation/UnitsSettings.h"
#include "foundation/cogo_obs.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "records/CFigureDatabase.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "totalstation/CT2Instrument.h"

#include <cmath>
#include <cstring>

namespace {

DialogTemplate MakeDrawToolbarTemplate()
{
    return MakeNamedBarTemplate(CDrawToolbar::IDD, "Drawing Tool");
}
KW_REGISTER_DIALOG_TEMPLATE(MakeDrawToolbarTemplate);

constexpr double kDrawDegToRad = 3.14159265358979323846 / 180.0;

double DrawNormalize(double degrees)
{
    double value = std::fmod(degrees, 360.0);
    if (value < 0.0)
        value += 360.0;
    return value >= 360.0 ? 0.0 : value;
}

double DrawAzimuth(const cogo_point_rec& from, const cogo_point_rec& to)
{
    return DrawNormalize(std::atan2(to.east - from.east, to.north - from.north) / kDrawDegToRad);
}

double DrawHorizontal(const cogo_point_rec& from, const cogo_point_rec& to)
{
    return std::hypot(to.east - from.east, to.north - from.north);
}

} // namespace

IMPLEMENT_DYNCREATE(CDrawToolbar, CXGToolbar)

CDrawToolbar::~CDrawToolbar() = default;

void CDrawToolbar::Start(const char* startPoint, FigureNode* node)
{
    m_startPoint = startPoint != nullptr ? startPoint : "";
    m_node = node;
    m_figure = nullptr;
    m_hasStart = 0;
    if (!m_startPoint.IsEmpty()) {
        ResolveStart(m_startPoint);
    } else if (node != nullptr && node->figure != nullptr) {
        // Continue the figure from its last node.
        m_figure = node->figure;
        const FigureNode* last = node;
        while (last->next != nullptr)
            last = last->next;
        m_startPoint = last->point.id;
        ResolveStart(m_startPoint);
        const double arrival = CFigureDatabase::GetArrivalDirection(last);
        if (arrival > -99999998.0)
            m_direction = DrawNormalize(arrival);
    }
    m_closed = 0;
    ClearUndo();
    Update();
}

void CDrawToolbar::Close(int closing)
{
    m_closed = closing;
    m_node = nullptr;
    m_valid = 0;
}

int CDrawToolbar::ResolveStart(const CString& id)
{
    CKestrelwickApp* app = GetApp();
    CPointDatabase* points = app != nullptr ? app->GetPointDatabase() : nullptr;
    CCgPoint* point = points != nullptr && !id.IsEmpty() ? points->LookupPoint(id) : nullptr;
    if (point == nullptr)
        return 0;
    cogo_point_init(&m_start);
    point->ToCogoPoint(&m_start);
    m_startPoint = m_start.id;
    m_hasStart = 1;
    return 1;
}

void CDrawToolbar::SetArcValueKind(int kind)
{
    m_arcKind = kind;
    m_arcValue = kind == ValueAngle ? 90.0 : 0.0;
}

void CDrawToolbar::Turn(int sign)
{
    m_direction = DrawNormalize(m_direction + (sign < 0 ? -m_increment : m_increment));
    Update();
}

int CDrawToolbar::Solve(
    const cogo_point_rec& start, cogo_point_rec* end, double* nextDirection, cogo_point_rec* centre) const
{
    if (m_mode == ModeLine || m_mode == ModePntByLine) {
        if (!(m_distance > 0.0) || !std::isfinite(m_distance))
            return 0;
        *end = start;
        end->link = 0;
        end->north = start.north + m_distance * std::cos(m_direction * kDrawDegToRad);
        end->east = start.east + m_distance * std::sin(m_direction * kDrawDegToRad);
        *nextDirection = m_direction;
        return 1;
    }
    if (m_mode != ModeArc && m_mode != ModePntByArc)
        return 0;
    if (!(m_radius > 0.0) || !(m_arcValue > 0.0) || !std::isfinite(m_radius) || !std::isfinite(m_arcValue))
        return 0;
    double delta = 0.0; // degrees
    if (m_arcKind == ValueAngle) {
        delta = m_arcValue;
    } else if (m_arcKind == ValueLength) {
        delta = m_arcValue / m_radius / kDrawDegToRad;
    } else {
        // A chord longer than the diameter has no arc.
        if (m_arcValue > 2.0 * m_radius)
            return 0;
        delta = 2.0 * std::asin(m_arcValue / (2.0 * m_radius)) / kDrawDegToRad;
    }
    if (!(delta > 0.0) || delta >= 360.0)
        return 0;
    const double side = m_rotation == 0 ? 1.0 : -1.0; // clockwise turns right
    const double toCentre = (m_direction + side * 90.0) * kDrawDegToRad;
    cogo_point_init(centre);
    centre->north = start.north + m_radius * std::cos(toCentre);
    centre->east = start.east + m_radius * std::sin(toCentre);
    centre->elevation = start.elevation;
    const double back = DrawAzimuth(*centre, start) + side * delta;
    cogo_point_init(end);
    end->north = centre->north + m_radius * std::cos(back * kDrawDegToRad);
    end->east = centre->east + m_radius * std::sin(back * kDrawDegToRad);
    end->elevation = start.elevation;
    *nextDirection = DrawNormalize(m_direction + side * delta);
    return 1;
}

int CDrawToolbar::Update()
{
    m_valid = 0;
    if (m_closed != 0 || m_hasStart == 0)
        return 0;
    cogo_point_init(&m_end);
    cogo_point_init(&m_centre);
    m_valid = Solve(m_start, &m_end, &m_nextDirection, &m_centre);
    return m_valid;
}

int CDrawToolbar::UseExistingPoint(cogo_point_rec* record, const CString& question)
{
    CKestrelwickApp* app = GetApp();
    CPointDatabase* points = app != nullptr ? app->GetPointDatabase() : nullptr;
    CUnitsSettings* units = app != nullptr ? app->GetUnitsSettings() : nullptr;
    if (points == nullptr)
        return 0;
    const double tolerance = units != nullptr ? units->ConvertDistance(0.001, 1, units->GetLengthUnit(0)) : 0.001;
    CCgPoint* near = points->FindNearestPoint(record->north, record->east, 0);
    if (near == nullptr)
        return 0;
    cogo_point_rec existing;
    cogo_point_init(&existing);
    near->ToCogoPoint(&existing);
    double dz = 0.0;
    if (existing.elevation != cogo_no_value && record->elevation != cogo_no_value)
        dz = existing.elevation - record->elevation;
    if (std::hypot(DrawHorizontal(existing, *record), dz) > tolerance)
        return 0;
    if (CMessageDlg(CString("Drawing Toolbar"), this).AskYesNo(question) != 1)
        return 0;
    *record = existing;
    return 1;
}

int CDrawToolbar::StoreNewPoint(cogo_point_rec* record)
{
    CKestrelwickApp* app = GetApp();
    CPointDatabase* points = app != nullptr ? app->GetPointDatabase() : nullptr;
    CSetupManager* setup = app != nullptr ? app->GetSetupManager() : nullptr;
    if (points == nullptr || setup == nullptr)
        return 0;
    char id[40] = {};
    setup->GetCurrentPointId(id);
    std::memset(record->id, 0, sizeof record->id);
    std::strncpy(record->id, id, sizeof record->id - 1);
    record->link = 0;
    const int stored = points->StorePoint(
        record, 0, 1, cogo_role_user_entered(), cogo_dtm_attribute_null(), 0, 0, 0, 0, 1);
    // The current ID moves on also after a refusal, so the next try does not
    // hit the same taken ID.
    setup->SetNextPointId(id, 0);
    return stored;
}

FigureNode* CDrawToolbar::AddFigureNodes(const cogo_point_rec* start, const cogo_point_rec* end,
    const cogo_point_rec* centre, int arcSense, int spline)
{
    if (m_mode == ModePntByLine || m_mode == ModePntByArc) {
        m_figure = nullptr;
        return nullptr;
    }
    CKestrelwickApp* app = GetApp();
    CFigureDatabase* figures = app != nullptr ? app->GetFigureDatabase() : nullptr;
    if (figures == nullptr)
        return nullptr;
    fcf_feature_rec* code = app->GetCurrentFeatureCode();
    if (m_figure == nullptr) {
        m_figure = figures->AddPointToFigure(start, 2332, code, nullptr, 0, 0);
        if (m_figure == nullptr)
            return nullptr;
    }
    FigureNode* last = m_figure->first_node;
    while (last != nullptr && last->next != nullptr)
        last = last->next;
    if (centre != nullptr) {
        if (arcSense == -1)
            figures->AddPointToFigure(centre, 2334, code, m_figure, 0, 0);
        else
            figures->AddPointToFigure(
                centre, 2336, code, m_figure, 0, CFigureDatabase::GetArcDirection(start, centre, end, arcSense));
    }
    figures->AddPointToFigure(end, spline != 0 ? 2333 : 2332, code, m_figure, 0, 0);
    return last;
}

void CDrawToolbar::OnStore()
{
    if (Update() == 0)
        return;
    CKestrelwickApp* app = GetApp();
    const bool arc = m_mode == ModeArc || m_mode == ModePntByArc;
    cogo_point_rec end = m_end;
    cogo_point_rec centre = m_centre;
    const cogo_point_rec start = m_start;

    int ok = 1;
    int storedCentre = 0;
    int storedEnd = 0;
    if (arc) {
        if (UseExistingPoint(&centre,
                CString("A point already exists at the computed center position, would you like to use the existing "
                        "point rather than create a new point?"))
            == 0) {
            storedCentre = StoreNewPoint(&centre);
            ok = storedCentre;
        }
    }
    if (ok != 0
        && UseExistingPoint(&end,
               CString("A point already exists at the computed end position, would you like to use the existing "
                       "point rather than create a new point?"))
            == 0) {
        storedEnd = StoreNewPoint(&end);
        ok = storedEnd;
    }
    if (ok == 0) {
        // A refused store keeps nothing of the step: not a centre stored for
        // it, and the start point stays where it was.
        if (storedCentre != 0 && app != nullptr && app->GetPointDatabase() != nullptr) {
            if (CCgPoint* point = app->GetPointDatabase()->LookupPoint(centre.id))
                app->GetPointDatabase()->DeletePoint(point);
        }
        Update();
        return;
    }

    auto step = std::make_unique<CDrawUndoStep>();
    step->mode = m_mode;
    step->direction = m_direction;
    step->startId = start.id;
    step->endId = end.id;
    step->centreId = arc ? CString(centre.id) : CString();
    step->storedEnd = storedEnd;
    step->storedCentre = storedCentre;
    step->node = AddFigureNodes(&start, &end, arc ? &centre : nullptr, m_rotation, 0);
    m_undo.push_back(std::move(step));

    if (CRawFile* raw = app != nullptr ? app->GetRawFile() : nullptr) {
        cogo_obs_rec obs {};
        obs.horizontal_angle = DrawAzimuth(start, end);
        obs.zenith_angle = 90.0;
        obs.slope_distance = DrawHorizontal(start, end);
        obs.target_height = 0.0;
        raw->WriteAzimuthShot(&start, &end, &obs);
    }
    const double next = m_nextDirection;
    ResolveStart(CString(end.id));
    m_direction = next;
    Update();
}

int CDrawToolbar::ConnectPoints(const char* endId, const char* arcId, int lineType)
{
    CKestrelwickApp* app = GetApp();
    CPointDatabase* points = app != nullptr ? app->GetPointDatabase() : nullptr;
    if (points == nullptr || m_hasStart == 0 || endId == nullptr)
        return 0;
    CCgPoint* endPoint = points->LookupPoint(endId);
    const bool arcType = lineType >= 1 && lineType <= 3;
    CCgPoint* arcPoint = arcType && arcId != nullptr ? points->LookupPoint(arcId) : nullptr;
    if (endPoint == nullptr || (arcType && arcPoint == nullptr))
        return 0;
    cogo_point_rec end, arcRec;
    cogo_point_init(&end);
    cogo_point_init(&arcRec);
    endPoint->ToCogoPoint(&end);
    if (arcPoint != nullptr)
        arcPoint->ToCogoPoint(&arcRec);
    const int sense = lineType == 1 ? 0 : lineType == 2 ? 1 : -1;
    const int saved = m_mode;
    m_mode = ModeConnect;
    auto step = std::make_unique<CDrawUndoStep>();
    step->mode = ModeConnect;
    step->direction = m_direction;
    step->startId = m_start.id;
    step->node = AddFigureNodes(&m_start, &end, arcType ? &arcRec : nullptr, sense, lineType == 4 ? 1 : 0);
    m_mode = saved;
    m_undo.push_back(std::move(step));
    ResolveStart(CString(end.id));
    Update();
    return 1;
}

void CDrawToolbar::OnUndo()
{
    if (m_undo.empty())
        return;
    std::unique_ptr<CDrawUndoStep> step = std::move(m_undo.back());
    m_undo.pop_back();
    CKestrelwickApp* app = GetApp();
    CFigureDatabase* figures = app != nullptr ? app->GetFigureDatabase() : nullptr;
    if (step->node != nullptr && figures != nullptr) {
        FigureRecord* figure = step->node->figure;
        if (figure == nullptr || CFigureDatabase::CountNodes(figure) <= 3)
            m_figure = nullptr;
        while (step->node->next != nullptr)
            if (figures->DeleteNode(step->node->next, true) == 0)
                break;
    }
    CPointDatabase* points = app != nullptr ? app->GetPointDatabase() : nullptr;
    CRawFile* raw = app != nullptr ? app->GetRawFile() : nullptr;
    auto remove = [&](const CString& id) {
        CCgPoint* point = points != nullptr && !id.IsEmpty() ? points->LookupPoint(id) : nullptr;
        if (point == nullptr)
            return;
        if (raw != nullptr)
            raw->WriteDeletePoint(id);
        points->DeletePoint(point);
    };
    if (step->mode != ModeConnect) {
        if (step->storedEnd != 0)
            remove(step->endId);
        if (step->storedCentre != 0)
            remove(step->centreId);
    }
    m_direction = step->direction;
    m_hasStart = 0;
    ResolveStart(step->startId);
    Update();
}

LRESULT CDrawToolbar::OnT2Message(WPARAM kind, LPARAM)
{
    CKestrelwickApp* app = GetApp();
    CT2Instrument* instrument = app != nullptr ? app->GetInstrument() : nullptr;
    if (instrument == nullptr)
        return 0;
    const T2LaserReading reading = instrument->GetLaserReading();
    if (kind == 0 && reading.distance > 0.0 && std::isfinite(reading.distance))
        m_distance = reading.distance;
    else if (kind == 1 && reading.direction > -99999998.0 && std::isfinite(reading.direction))
        m_direction = DrawNormalize(reading.direction);
    Update();
    // After the tool closed a reading changes values only: nothing is valid.
    if (kind == 0)
        OnStore();
    return 0;
}
