/*
 * Turns instrument readings into plan points, shows them as grid rows and map graphics, and hands
 * a finished solution to the point store together with its notes. A reading enters through
 * ObservationSlots::Observe, which gets its point from ObservePoint; ShowRows then writes the
 * slots to the grid. Grid row 0 is the header throughout, so slot n stands in row n + 1. Missing
 * numbers travel as the no-value mark, and the geometry tests for it with HasValue before
 * calculating. Most functions take the dialog or grid from the caller; the state kept here is that
 * of the slots.
 */
#include "measure/MeasureModeSupport.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "measure/CDlgEditPnts.h"
#include "platform/grid/GridCtrl.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "totalstation/CT2Instrument.h"
#include "ui/XGDialog.h"

#include <algorithm>
#include <cmath>

namespace measuremode {

namespace {

// The picture of an observed line point and the map group of the dialog's
// graphics.
constexpr int kLinePointBitmap = 521;
// Drawing and clearing share this type and the group below: ClearMapGraphics finds what
// DrawLinePoints added only while both use the same numbers.
constexpr int kLineMarkerType = 1;
constexpr int kLineGroup = 1;
constexpr int kLineColour = 5;
// Two points closer than this in plan stand in one place.
constexpr double kSamePlace = 0.0001;

} // namespace

bool HasValue(double value)
{
    return std::isfinite(value) && cogo_is_valid(value) != 0;
}

double CurrentInstrumentHeight()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return cogo_no_value;
    // The instrument's value is taken as metres and converted, so callers can combine it with
    // project distances directly.
    return app->GetUnitsSettings()->ConvertDistance(
        app->GetInstrument()->GetObservation(4), CUnitsSettings::kUnitMetre, 0);
}

int ObservePoint(const cogo_obs_rec& observation, cogo_point_rec* point, double* instrumentHeight)
{
    // The point is emptied before anything can fail, so a return of 0 never leaves a former
    // position in it. The instrument height is filled in even when the observation is then
    // refused.
    cogo_point_init(point);
    if (instrumentHeight != nullptr)
        *instrumentHeight = CurrentInstrumentHeight();
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || !HasValue(observation.horizontal_angle) || !HasValue(observation.zenith_angle)
        || !HasValue(observation.slope_distance))
        return 0;
    const int result = app->GetInstrument()->ComputeObservedPoint(observation.horizontal_angle,
        observation.zenith_angle, observation.slope_distance, observation.target_height, point, 0, nullptr);
    // Only north and east decide success. The point may still lack an elevation, which
    // LineElevation tests for itself.
    if (result != 1 || !HasValue(point->north) || !HasValue(point->east)) {
        cogo_point_init(point);
        return 0;
    }
    return 1;
}

bool SamePlace(const cogo_point_rec& a, const cogo_point_rec& b)
{
    // Elevations take no part: two points one above the other stand in the same place, because a
    // line between them has no direction in plan.
    return std::hypot(a.north - b.north, a.east - b.east) < kSamePlace;
}

bool LiesAheadOnSight(const cogo_point_rec& station, double sightAzimuth, const cogo_point_rec& point)
{
    if (!HasValue(sightAzimuth) || SamePlace(station, point))
        return false;
    const double s = sightAzimuth * cogo_deg_to_rad;
    // The dot product of the sight's direction and the way to the point. Azimuths count from
    // north, so the cosine goes with north and the sine with east. For azimuth 90, a point 10 east
    // of the station gives +10 and is ahead; one 10 west gives -10 and is not. Only the sign is
    // tested, so a point beside the line also passes when it is less than 90 degrees off the
    // sight.
    return (point.north - station.north) * std::cos(s) + (point.east - station.east) * std::sin(s) > 0.0;
}

double LineElevation(const cogo_point_rec& a, const cogo_point_rec& b, const cogo_point_rec& s)
{
    if (!HasValue(a.elevation) || !HasValue(b.elevation))
        return cogo_no_value;
    const double dn = b.north - a.north;
    const double de = b.east - a.east;
    const double length = std::hypot(dn, de);
    // Guards the divisions by length below.
    if (length < kSamePlace)
        return a.elevation;
    // S is projected onto A to B, so its offset sideways does not matter, and it may lie beyond
    // either end. With A at 0 north, elevation 10, and B at 100 north, elevation 12, an S at 50
    // north and 7 east gives along = 50 and elevation 11; at -50 north it gives 9.
    const double along = ((s.north - a.north) * dn + (s.east - a.east) * de) / length;
    return a.elevation + (b.elevation - a.elevation) * along / length;
}

// The arrays have a fixed length, so a larger request is cut to kMost. Reset fills all kMost
// entries, whatever the count.
ObservationSlots::ObservationSlots(int slots)
    : count(slots < kMost ? slots : kMost)
{
    Reset();
}

void ObservationSlots::Reset()
{
    for (int i = 0; i < kMost; ++i) {
        observations[i] = { cogo_no_value, cogo_no_value, cogo_no_value, cogo_no_value };
        instrumentHeights[i] = cogo_no_value;
        cogo_point_init(&points[i]);
    }
}

int ObservationSlots::Observe(int slot, const cogo_obs_rec& observation)
{
    if (slot < 0 || slot >= count)
        return 0;
    observations[slot] = observation;
    // Locals take the result because ObservePoint empties its output on failure; passing the
    // slot's own point would lose the earlier one.
    cogo_point_rec point;
    double height = cogo_no_value;
    if (ObservePoint(observation, &point, &height) != 1)
        return 0;
    points[slot] = point;
    instrumentHeights[slot] = height;
    return 1;
}

int ObservationSlots::ShowRows(CGridCtrl& grid, int current, const std::function<bool(int)>& observed) const
{
    // The caller's test alone decides whether a slot counts, and the count is also right while the
    // grid has no window yet.
    int accepted = 0;
    for (int i = 0; i < count; ++i) {
        const bool has = observed(i);
        accepted += has ? 1 : 0;
        if (grid.GetSafeHwnd() != nullptr)
            ShowObservationRow(grid, i + 1, has ? &observations[i] : nullptr, instrumentHeights[i]);
    }
    if (grid.GetSafeHwnd() != nullptr)
        FitAndSelect(grid, current);
    return accepted;
}

int ObservationSlots::Next(int current) const
{
    // With three slots the order is 0, 1, 2 and 0 again.
    return current < 0 || current + 1 >= count ? 0 : current + 1;
}

void TakeGridClick(CGridCtrl& grid, const NMHDR* notify, int slotCount, int* current, LRESULT* result)
{
    *current = ClickedSlot(notify, slotCount, *current);
    // Selects again even when the click changed nothing, so a click on the header leaves the
    // highlight on the current slot.
    FitAndSelect(grid, *current);
    if (result != nullptr)
        *result = 0;
}

void OpenLineMethodDialog(
    CWnd* dialog, CGridCtrl& grid, const LineDialogTexts& texts, const CString* rowNames, int rows)
{
    auto* xg = dynamic_cast<CXGDialog*>(dialog);
    if (xg == nullptr)
        return;
    xg->SetCaption(texts.caption.c_str());
    xg->SetButtonLayout(3);
    xg->SetButton1(texts.measure);
    xg->SetButton3(texts.store);
    xg->SetHelpTopic(texts.help);
    xg->SetBodyWindow(&grid);
    // The qualified name calls the base version directly. A virtual call would reach the derived
    // dialog's own override, and recurse endlessly if that override is what called this function.
    xg->CXGDialog::OnInitDialog();
    const UINT id = texts.headerId;
    const CString header[6] = { LoadStr(id, "Point"), LoadStr(id + 1, "Horizontal Angle"),
        LoadStr(id + 2, "Vertical Angle"), LoadStr(id + 3, "Slope Distance"), LoadStr(id + 4, "HR"),
        LoadStr(id + 5, "HI") };
    SetUpObservationGrid(grid, rows, header, rowNames);
}

void SetUpObservationGrid(CGridCtrl& grid, int rows, const CString* header, const CString* rowNames)
{
    grid.DeleteAllItems();
    grid.SetRowCount(rows + 1);
    grid.SetColumnCount(6);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(0);
    grid.SetEditable(FALSE);
    grid.SetHeaderSort(FALSE);
    grid.SetSingleRowSelection(TRUE);
    grid.SetListMode(TRUE);
    for (int c = 0; c < 6; ++c)
        grid.SetItemText(0, c, header[c]);
    for (int r = 0; r < rows; ++r)
        grid.SetItemText(r + 1, 0, rowNames[r]);
}

void ShowObservationRow(CGridCtrl& grid, int row, const cogo_obs_rec* observation, double instrumentHeight)
{
    if (observation == nullptr) {
        // Starts at column 1: the row name in column 0 is written once by SetUpObservationGrid and
        // has to survive each refresh.
        for (int c = 1; c < 6; ++c)
            grid.SetItemText(row, c, "");
        return;
    }
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr)
        return;
    grid.SetItemText(row, 1, units->FormatAngle(observation->horizontal_angle, 0, 0, 0, -1));
    grid.SetItemText(row, 2, units->FormatAngle(observation->zenith_angle, 0, 0, 0, -1));
    grid.SetItemText(row, 3,
        HasValue(observation->slope_distance) ? units->FormatDistance(observation->slope_distance, 0, 0, 0, -1)
                                              : CString());
    grid.SetItemText(row, 4, units->FormatDistance(observation->target_height, 0, 0, 0, -1));
    grid.SetItemText(row, 5, units->FormatDistance(instrumentHeight, 0, 0, 0, -1));
}

void FitAndSelect(CGridCtrl& grid, int slot)
{
    if (grid.GetSafeHwnd() != nullptr) {
        CClientDC dc(&grid);
        for (int c = 0; c < grid.GetColumnCount(); ++c) {
            int widest = 0;
            // The header row is measured too, so a column of empty cells still shows its title.
            for (int r = 0; r < grid.GetRowCount(); ++r) {
                const CString text = grid.GetItemText(r, c);
                widest = std::max(widest, static_cast<int>(dc.GetTextExtent(text).cx));
            }
            grid.SetColumnWidth(c, widest + 12);
        }
    }
    // Slot -1, meaning none, and slots past the last row leave the selection alone.
    if (slot >= 0 && slot + 1 < grid.GetRowCount())
        grid.HighlightRow(slot + 1, 0, TRUE);
}

int ClickedSlot(const NMHDR* notify, int slotCount, int current)
{
    const auto* click = reinterpret_cast<const NM_GRIDVIEW*>(notify);
    // Grid row 1 is slot 0. The header gives -1, as does a missing notification, and both fall
    // back to the current slot.
    const int slot = click != nullptr ? click->iRow - 1 : -1;
    return slot >= 0 && slot < slotCount ? slot : current;
}

void SetMapPrompt(const CString& text)
{
    if (CNDCView* view = GetAppMapView())
        view->SetHudText(text, 0);
}

void ClearMapGraphics()
{
    SetMapPrompt(CString());
    if (CNDCModel* model = GetAppMapModel()) {
        model->ClearConstructionLines(kLineGroup);
        model->ClearMarkers(kLineMarkerType);
    }
}

// Either point may be null, so a half-observed line shows its one marker. Earlier graphics are not
// removed here; a caller replacing points has to call ClearMapGraphics first.
void DrawLinePoints(const cogo_point_rec* first, const cogo_point_rec* second)
{
    CNDCModel* model = GetAppMapModel();
    if (model == nullptr)
        return;
    for (const cogo_point_rec* p : { first, second })
        if (p != nullptr)
            model->AddImageMarker(p, kLinePointBitmap, kLineMarkerType, 0, nullptr, 1);
    if (first != nullptr && second != nullptr)
        model->AddConstructionLine(first, second, kLineColour, 0, kLineGroup);
}

CString ObservationNote(
    double instrumentHeight, const cogo_obs_rec& observation, const CString& label, bool withDistance)
{
    CString note;
    const CString ha = CRawFile::FormatAngleText(observation.horizontal_angle, -1);
    const CString za = CRawFile::FormatAngleText(observation.zenith_angle, -1);
    // A height that shows zero is written without a sign.
    const double hi = cogo_shown_value(instrumentHeight, 3);
    const double hr = cogo_shown_value(observation.target_height, 3);
    // The flag alone picks the form, not the observation's content, so the caller must pass false
    // for an angles-only observation.
    if (withDistance)
        note.Format("HI%.3f,HR%.3f,AR%s,ZE%s,SD%.4f,--%s", hi, hr, ha.c_str(), za.c_str(),
            cogo_shown_value(observation.slope_distance, 4), label.c_str());
    else
        note.Format("HI%.3f,HR%.3f,AR%s,ZE%s,--%s", hi, hr, ha.c_str(), za.c_str(), label.c_str());
    return note;
}

int StoreSolution(cogo_point_rec* solution, const CString& title, const std::function<void(CRawFile*)>& writeNotes)
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || !HasValue(solution->north) || !HasValue(solution->east))
        return 0;
    // The same dialog object serves both steps: it stores the point, then writes the record of
    // that store, so it must live until the end.
    CDlgEditPnts dialog(nullptr);
    if (dialog.StorePoint(solution, CDlgEditPnts::FlagMeasured, nullptr, nullptr, CString()) != IDOK)
        return 0;
    // The observation's notes go with the point's record: a solution the
    // raw file cannot take is put back whole. A solution stored over a
    // point of its ID is written as the crew's edit, which a rebuild
    // replays over whatever the point was.
    return dialog.WriteStoredRecord(solution, [&](CRawFile* raw) {
        // The title goes first so that the caller's notes follow under it.
        raw->WriteNote(title);
        if (writeNotes)
            writeNotes(raw);
    });
}

void ShowFailure(const CString& caption, const CString& text)
{
    CMessageDlg box(caption);
    box.ShowContinue(text);
}

bool IsWideScreen()
{
    CKestrelwickApp* app = GetApp();
    // Without an application object the answer is wide.
    return app == nullptr || app->IsLandscape() || app->IsDesktopLayout();
}

void LayOutTextAndGrid(
    CWnd* dialog, UINT textId, CGridCtrl& grid, int textTop, int textHeight, int gridTop, int gridHeight)
{
    auto* xg = dynamic_cast<CXGDialog*>(dialog);
    if (xg == nullptr || dialog->GetSafeHwnd() == nullptr)
        return;
    CRect client;
    dialog->GetClientRect(&client);
    // The frame is arranged first so that the placements below have the last word on the text and
    // the grid.
    xg->ArrangeFrame(client);
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (CWnd* text = dialog->GetDlgItem(textId))
        text->SetWindowPos(nullptr, client.left + 5, client.top + textTop, client.Width() - 10, textHeight, flags);
    if (grid.GetSafeHwnd() == nullptr)
        return;
    grid.SetWindowPos(nullptr, client.left + 1, client.top + gridTop, client.Width() - 2, gridHeight, flags);
    const int rows = grid.GetRowCount();
    // Avoids dividing by zero rows. The count includes the header: a grid 118 high with 5 rows
    // gives (118 - 18) / 5 = 20 pixels each, and a very low grid still gets 1.
    if (rows > 0) {
        // Room for the horizontal scroll bar a narrow screen shows.
        const int each = std::max(1, (gridHeight - 18) / rows);
        for (int r = 0; r < rows; ++r)
            grid.SetRowHeight(r, each);
    }
}

} // namespace measuremode
