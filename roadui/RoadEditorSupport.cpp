/*
 * Turns typed text into numbers and numbers into text, builds value grids, sizes buttons and draws
 * previews for the dialogs that edit road elements. Typed text goes through the application's
 * units settings and reaches the caller's variable only after every check has passed; on the way
 * back, a value that cannot be shown becomes empty text. The scene functions act on whichever
 * segment is currently open, so each open that succeeded needs its matching close, and an open
 * that failed needs none.
 */
#include "roadui/RoadEditorSupport.h"

#include "cogotools/CogoToolSupport.h"
#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_ground_grid.h"
#include "foundation/cogo_values.h"
#include "foundation/cogo_point.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "model/CLandXmlPoint.h"
#include "platform/grid/GridCtrl.h"
#include "platform/scene/Scene.h"
#include "platform/win/Resources.h"
#include "platform/win/WinLayer.h"
#include "roads/CAlignment.h"
#include "roads/CChain.h"
#include "roads/CSpiral.h"
#include "roads/CoordGeomElements.h"
#include "shell/KestrelwickApp.h"
#include "ui/ImageButton.h"
#include "ui/XGDialog.h"

#include <algorithm>
#include <cmath>

namespace road_editor {

namespace {

// The units object reads text without a digit ("abc") as 0; a typed entry
// that names no number must not replace a value.
bool HasDigit(const CString& text)
{
    for (const char* p = text; *p != '\0'; ++p)
        if (*p >= '0' && *p <= '9')
            return true;
    return false;
}

// Writes through `value` only on success, so a refused entry leaves the caller's number as it was.
bool Accept(double parsed, double* value)
{
    if (!std::isfinite(parsed) || !cogo_is_valid(parsed))
        return false;
    *value = parsed;
    return true;
}

} // namespace

bool ParseTypedDistance(const CString& text, double* value)
{
    CUnitsSettings* units = GetAppUnitsSettings();
    // The digit test comes before the parse because the parser's 0 for "abc" could not be told
    // from a typed 0.
    if (units == nullptr || !HasDigit(text))
        return false;
    return Accept(units->ParseDistance(text, 0, 0), value);
}

bool ParseTypedLength(const CString& text, double* value)
{
    // The ground distance is held in a local, so `value` never receives a number that has not been
    // converted to the grid.
    double ground = 0.0;
    if (!ParseTypedDistance(text, &ground))
        return false;
    *value = cogo_ground_to_grid(ground);
    return true;
}

bool ParseTypedAngle(const CString& text, double* value)
{
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr || !HasDigit(text))
        return false;
    return Accept(units->ParseAngle(text, 0, 0), value);
}

bool ParseTypedDirection(const CString& text, double* value)
{
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr || !HasDigit(text))
        return false;
    return Accept(units->ParseDirection(text), value);
}

void RegisterRoadEditorPictures()
{
    // A static initialiser runs once per process, so later calls skip the registration and the
    // bitmap probe.
    static const bool registered = [] {
        cogotool::RegisterCogoToolPictures();
        // The probe makes a bitmap of a registered picture: it is ours to free.
        if (HBITMAP existing = ::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(1445)))
            ::DeleteObject(existing);
        else
            RegisterBitmapResource(1445, 9, 9, [](HDC hdc, int w, int h) {
                // A red square on white: where the element ends.
                CDC* dc = CDC::FromHandle(hdc);
                // Each fill covers the middle of the one before. On the 9 by 9 picture that leaves
                // a white edge, a dark red 7 by 7 frame one pixel thick and a bright 5 by 5
                // centre.
                dc->FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
                dc->FillSolidRect(1, 1, w - 2, h - 2, RGB(120, 0, 0));
                dc->FillSolidRect(2, 2, w - 4, h - 4, RGB(230, 40, 40));
            });
        return true;
    }();
    (void)registered;
}

void MarkReadOnly(CGridCtrl* grid, int row, int col)
{
    // The flag is added to the existing state so that the cell's other state bits survive.
    grid->SetItemState(row, col, grid->GetItemState(row, col) | GVIS_READONLY);
    grid->SetItemBkColour(row, col, RGB(230, 230, 230));
}

void BuildValueGrid(CGridCtrl* grid, const ValueRow* rows, int count, int labelWidth, int rowHeight)
{
    // Old cells go first, so the same grid can be built again for another set of rows. The value
    // column stays empty until ShowValues fills it.
    grid->DeleteAllItems();
    grid->SetColumnCount(2);
    grid->SetFixedRowCount(0);
    grid->SetRowCount(count);
    grid->SetFixedColumnCount(1);
    grid->SetEditable(TRUE);
    grid->SetListMode(FALSE);
    grid->EnableSelection(FALSE);
    grid->SetFixedRowSelection(FALSE);
    grid->SetHeaderSort(FALSE);
    grid->SetColumnWidth(0, labelWidth);
    for (int row = 0; row < count; ++row) {
        grid->SetRowHeight(row, rowHeight);
        grid->SetItemText(row, 0, LoadStr(rows[row].textId, rows[row].text));
    }
}

void ShowValues(CGridCtrl* grid, const ValueRow* rows, const CString* values, int count)
{
    // Stops at the shorter of the two, so a grid with fewer rows than `count` is not written past
    // its end.
    for (int row = 0; row < count && row < grid->GetRowCount(); ++row) {
        grid->SetItemText(row, 1, values[row]);
        if (rows[row].editable) {
            // The row may have been read-only in an earlier fill, so both its state and its grey
            // colour are reset.
            grid->SetItemState(row, 1, 0);
            grid->SetItemBkColour(row, 1);
        } else {
            MarkReadOnly(grid, row, 1);
        }
    }
    grid->Invalidate();
}

void TapValueCell(CGridCtrl* grid, const NMHDR* header)
{
    const auto* tap = reinterpret_cast<const NM_GRIDVIEW*>(header);
    if (tap->iColumn != 1 || !grid->IsValid(tap->iRow, 1))
        return;
    // The key message below carries no cell, so the tapped cell must have the focus before F2 is
    // sent.
    grid->SetFocusCell(tap->iRow, 1);
    grid->SendMessage(WM_KEYDOWN, grid->IsEditing() ? VK_ESCAPE : VK_F2, 0);
}

namespace {

CString Shown(double value, bool angle, int style)
{
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr || !std::isfinite(value) || !cogo_is_valid(value))
        return CString();
    return angle ? units->FormatAngle(value, style, 0, 0, -1) : units->FormatDistance(value, style, 0, 0, -1);
}

} // namespace

CString Distance(double value)
{
    return Shown(value, false, 0);
}

CString Length(double grid)
{
    // A value that is not finite skips the conversion and goes on to Shown, which answers empty
    // text for it.
    return Distance(std::isfinite(grid) ? cogo_grid_to_ground(grid) : grid);
}

CString Station(double value)
{
    return Shown(value, false, 1);
}

CString Angle(double value)
{
    return Shown(value, true, 0);
}

CString Direction(double value)
{
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr || !std::isfinite(value) || !cogo_is_valid(value))
        return CString();
    return units->FormatDirection(value);
}

void LayOutGrid(CXGDialog* dialog, CGridCtrl* grid)
{
    CRect client;
    dialog->GetClientRect(&client);
    // The frame is arranged first because the grid is placed in the rectangle it works on. A body
    // of 200 by 100 gives a grid of 198 by 96.
    dialog->ArrangeFrame(client);
    grid->MoveWindow(client.left + 1, client.top + 2, client.Width() - 2, client.Height() - 4);
    grid->ExpandColumnsToFit(FALSE);
}

namespace {

// A window's text measured in its own font within `width` pixels (on one
// line when `width` is 0).
CRect MeasureText(CWnd* wnd, int width, UINT format)
{
    // DT_CALCRECT only sizes the rectangle and draws nothing. The old font is selected back before
    // the device context is released.
    CClientDC dc(wnd);
    CFont* old = dc.SelectObject(wnd->GetFont());
    CRect measured(0, 0, width, 0);
    dc.DrawText(wnd->GetWindowTextString(), -1, &measured, format | DT_CALCRECT);
    dc.SelectObject(old);
    return measured;
}

} // namespace

int ButtonHeightForTitle(CWnd* button, int width, int least)
{
    if (button == nullptr || button->GetSafeHwnd() == nullptr)
        return least;
    // An icon above the title takes its height from the title's room, one
    // on its left its width and three pixels.
    int icon = 0;
    if (const auto* image = dynamic_cast<const CImageButton*>(button); image != nullptr) {
        // A button that shows only its icon has no title to wrap, so `least` is enough.
        if (image->GetAlign() == CImageButton::AlignIconOnly && image->GetIconWidth() > 0)
            return least;
        if (image->GetAlign() == CImageButton::AlignIconTop)
            icon = image->GetIconHeight();
        else if (image->GetIconWidth() > 0)
            width -= image->GetIconWidth() + 3;
    }
    // Three pixels are taken off below, so anything this narrow would leave no width to wrap in.
    if (width <= 3)
        return least;
    // A button 60 wide with a 16 pixel icon on its left has 41 left and wraps in 38. Text 26 high
    // then needs 30, unless `least` is more.
    const CRect wrapped = MeasureText(button, width - 3, DT_CENTER | DT_WORDBREAK);
    return std::max(least, static_cast<int>(wrapped.Height()) + 4 + icon);
}

int TextWidth(CWnd* wnd)
{
    if (wnd == nullptr || wnd->GetSafeHwnd() == nullptr)
        return 0;
    return MeasureText(wnd, 0, DT_SINGLELINE).Width();
}

bool IsRightTurn(const CString& text, UINT id)
{
    // Works on a copy, so the caller's text keeps its case. Spaces are not trimmed, so "right "
    // does not match.
    CString lower = text;
    lower.MakeLower();
    CString right = LoadStr(id, "right");
    right.MakeLower();
    return lower == right;
}

void MarkElementEnds(int first, int last, bool show, const CLandXmlPoint* start, const CLandXmlPoint* end)
{
    CNDCModel* model = GetAppMapView() != nullptr ? GetAppMapModel() : nullptr;
    if (model == nullptr)
        return;
    // Clearing comes before the test of `show`, so a call with `show` false just removes markers.
    // The new ones always have types 7 and 8; a range without these leaves earlier ones standing.
    for (int type = first; type <= last; ++type)
        model->ClearMarkers(type);
    if (!show)
        return;
    const struct {
        const CLandXmlPoint* point;
        int bitmap, type;
    } ends[2] = { { start, 1443, 7 }, { end, 1445, 8 } };
    for (const auto& e : ends) {
        // An element may lack either end; the other is still marked.
        if (e.point == nullptr)
            continue;
        cogo_point_rec record {};
        cogo_point_init(&record);
        e.point->GetCogoXyz(&record);
        model->AddImageMarker(&record, e.bitmap, e.type, 0, nullptr, 1);
    }
}

bool OpenSelectedSegment()
{
    // The work area hangs below the map view's own segment, where the map
    // draws it over the project's model.
    CNDCView* view = GetAppMapView();
    // When the key cannot be opened nothing is left open, so the caller must not call
    // CloseSelectedSegment after false.
    if (view == nullptr || scene_open_segment_by_key(view->GetSceneKey()) == kSceneNoKey)
        return false;
    scene_open_segment("workarea");
    scene_open_segment("alignment");
    scene_open_segment("selected");
    scene_flush_contents(".", "everything");
    return true;
}

void CloseSelectedSegment()
{
    // Four closes match the view's segment, "workarea", "alignment" and "selected".
    for (int i = 0; i < 4; ++i)
        scene_close_segment();
}

bool OnDesktop()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr && app->IsDesktopLayout();
}

CString Percent(double value)
{
    if (!std::isfinite(value) || !cogo_is_valid(value))
        return CString();
    CString text;
    text.Format("%.3f%%", cogo_shown_value(value, 3));
    return text;
}

double RiseOfSlope(double slope, double width)
{
    // A slope of 2 percent over a width of 12 rises 0.24; SlopeOfRise turns 0.24 over 12 back into
    // 2.
    return width * slope / 100.0;
}

double SlopeOfRise(double rise, double width)
{
    return width != 0.0 ? rise / width * 100.0 : 0.0;
}

void BuildElementDisplay(CGeomElement* element)
{
    // A null element fails every cast, so nothing happens for it.
    if (auto* line = dynamic_cast<CLine*>(element))
        line->BuildDisplay();
    else if (auto* curve = dynamic_cast<CCurve*>(element))
        curve->BuildDisplay();
    else if (auto* spiral = dynamic_cast<CSpiral*>(element))
        spiral->BuildDisplay();
    else if (auto* chain = dynamic_cast<CChain*>(element))
        chain->BuildDisplay();
}

void DrawRoadInWorkArea(const CAlignment* road, bool clearOnly, double lineWeight)
{
    CNDCView* view = GetAppMapView();
    if (view == nullptr || scene_open_segment_by_key(view->GetSceneKey()) == kSceneNoKey)
        return;
    scene_open_segment("workarea");
    scene_open_segment("alignment");
    // The flush precedes the test of `road`, which is how `clearOnly` or a null road erases the
    // last drawing.
    scene_flush_contents(".", "everything");
    if (road != nullptr && !clearOnly) {
        CKestrelwickApp* app = GetApp();
        const bool mono = app != nullptr && app->GetMonoDisplay() == 1;
        scene_set_color_by_index("geometry", mono ? app->GetForegroundColor() : 5);
        if (lineWeight > 0.0)
            scene_set_line_weight(lineWeight);
        road->DrawGeometry();
    }
    // One close fewer than CloseSelectedSegment, since "selected" is not opened here. The view is
    // updated once the segments are closed.
    for (int i = 0; i < 3; ++i)
        scene_close_segment();
    view->Update(0);
}

} // namespace road_editor
