/*
 * Holds the values of the planar and vertical reference grids, draws both into the map's scene and
 * runs the dialog that edits them. Each grid has its own segment under the view's segment, which
 * is emptied and filled again at every change. The numbers are kept in map coordinates and turned
 * into the model's local ones while drawing. In the dialog UpdateTexts turns numbers into box
 * texts, and OnValueChanged turns edited texts back and redraws. The control bar calls the Show
 * methods too, with no dialog open, so they must not depend on its windows.
 */
#include "mapview/C3DSettingsDlg.h"

#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "mapview/dp_geometry.h"
#include "platform/base/NumberText.h"
#include "platform/scene/Scene.h"
#include "platform/win/WinLayer.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/SettingsFileCheck.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_ini.h"
#include "foundation/cogo_job.h"
#include "mapview/MapToolIcons.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Empties the view's "xygrid" (made when missing) and leaves it open with
// the view's segment; false when there is no view.
bool openGrid()
{
    CNDCView* view = GetAppMapView();
    if (view == nullptr || scene_open_segment_by_key(view->GetSceneKey()) == kSceneNoKey)
        return false;
    // The segment is named relative to the open one, so the view's segment must be open first, and
    // it has to be closed again when this step fails.
    if (scene_open_segment("xygrid") == kSceneNoKey) {
        scene_close_segment();
        return false;
    }
    // Removing the old geometry makes a redraw replace the grid instead of adding a second one. It
    // is also all that hiding a grid takes.
    dp_flush_contents(".", "geometry");
    return true;
}

// Closes the grid's segment and then the view's, so it may be called just when both are open.
// ShowVerticalGrid opens the same two levels itself and ends here too.
void closeGrid()
{
    scene_close_segment();
    scene_close_segment();
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
}

// The grid colours: the foreground colour on a one-colour display, else
// edges 146 and faces 145.
void setGridColours()
{
    // The colours go to whichever segment is open, so this must run before closeGrid.
    CKestrelwickApp* app = GetApp();
    if (app != nullptr && app->GetMonoDisplay() == 1) {
        scene_set_color_by_index("edges,faces", app->GetForegroundColor());
    } else {
        scene_set_color_by_index("edges", 146);
        scene_set_color_by_index("faces", 145);
    }
}

// The project settings keys of the planar grid, with the field each holds.
constexpr const char* kKeys[7] = {"GridHorzOriginX", "GridHorzOriginY", "GridHorzOriginZ", "GridHorzLengthX",
    "GridHorzLengthY", "GridHorzIntervalX", "GridHorzIntervalY"};

DialogTemplate MakeMapGridTemplate()
{
    DialogTemplate t;
    t.id = C3DSettingsDlg::IDD;
    t.cx = 160;
    t.cy = 150;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    // Rows fit the hand-held screen under the caption and above the bottom
    // buttons.
    const int es = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    t.AddItem("Static", "Planar Grid", 0xFFFF, 4, 12, 42, 9, SS_LEFT);
    t.AddItem("Static", "North", C3DSettingsDlg::IDC_LABEL_NORTH, 48, 12, 50, 8, SS_CENTER);
    t.AddItem("Static", "East", C3DSettingsDlg::IDC_LABEL_EAST, 102, 12, 50, 8, SS_CENTER);
    t.AddItem("Button", "", C3DSettingsDlg::IDC_ORIGIN_POINT, 4, 21, 40, 12, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Edit", "", C3DSettingsDlg::IDC_ORIGIN_NORTH, 48, 21, 50, 12, es);
    t.AddItem("Edit", "", C3DSettingsDlg::IDC_ORIGIN_EAST, 102, 21, 50, 12, es);
    t.AddItem("Static", "Elev:", 0xFFFF, 4, 36, 40, 9, SS_LEFT);
    t.AddItem("Edit", "", C3DSettingsDlg::IDC_ORIGIN_ELEVATION, 48, 34, 50, 12, es);
    t.AddItem("Static", "Length:", 0xFFFF, 4, 49, 40, 9, SS_LEFT);
    t.AddItem("Edit", "", C3DSettingsDlg::IDC_LENGTH_NORTH, 48, 47, 50, 12, es);
    t.AddItem("Edit", "", C3DSettingsDlg::IDC_LENGTH_EAST, 102, 47, 50, 12, es);
    t.AddItem("Static", "Interval:", 0xFFFF, 4, 62, 40, 9, SS_LEFT);
    t.AddItem("Edit", "", C3DSettingsDlg::IDC_INTERVAL_NORTH, 48, 60, 50, 12, es);
    t.AddItem("Edit", "", C3DSettingsDlg::IDC_INTERVAL_EAST, 102, 60, 50, 12, es);
    // An automatic check box changes its own state before it reports the click, so the click
    // handlers can simply read the new state with UpdateData.
    t.AddItem("Button", "Solid", C3DSettingsDlg::IDC_PLANAR_SOLID, 4, 74, 44, 11, BS_AUTOCHECKBOX | WS_TABSTOP);
    t.AddItem("Button", "Auto Size", C3DSettingsDlg::IDC_AUTO_SIZE, 102, 73, 50, 13, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Static", "Vertical Grid", 0xFFFF, 4, 89, 44, 9, SS_LEFT);
    t.AddItem("Static", "Height:", 0xFFFF, 50, 89, 30, 9, SS_LEFT);
    t.AddItem("Edit", "", C3DSettingsDlg::IDC_HEIGHT, 82, 87, 50, 12, es);
    t.AddItem("Button", "Solid", C3DSettingsDlg::IDC_VERTICAL_SOLID, 4, 101, 44, 11, BS_AUTOCHECKBOX | WS_TABSTOP);
    t.AddItem("Button", "Grid Lines", C3DSettingsDlg::IDC_VERTICAL_LINES, 52, 101, 60, 11,
        BS_AUTOCHECKBOX | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeMapGridTemplate);

// This order is shared by m_edits, m_texts, the values in UpdateTexts and the fields in
// OnValueChanged, and must be changed in all of them together. North comes before east here, while
// kKeys has east (X) first. Index 7 is the height.
constexpr UINT kEditIds[8] = {C3DSettingsDlg::IDC_ORIGIN_NORTH, C3DSettingsDlg::IDC_ORIGIN_EAST,
    C3DSettingsDlg::IDC_ORIGIN_ELEVATION, C3DSettingsDlg::IDC_LENGTH_NORTH, C3DSettingsDlg::IDC_LENGTH_EAST,
    C3DSettingsDlg::IDC_INTERVAL_NORTH, C3DSettingsDlg::IDC_INTERVAL_EAST, C3DSettingsDlg::IDC_HEIGHT};

// NaN and infinity count as unset too, so a damaged number is not drawn or written to the project.
bool isSet(double value)
{
    return value != C3DSettingsDlg::kUnset && std::isfinite(value);
}

}  // namespace

// One cell per pixel of screen width is the limit for the east direction, read at each call so
// that it follows the display.
int C3DSettingsDlg::MostCellsEast()
{
    return GetSystemMetrics(SM_CXSCREEN);
}

int C3DSettingsDlg::MostCellsNorth()
{
    return GetSystemMetrics(SM_CYSCREEN);
}

// Fits the planar grid to what the map shows: the origin goes to the lowest corner of the bounding
// box and each side is split into five intervals. When nothing is found it returns false and
// leaves the values as they were.
bool C3DSettingsDlg::AutoSize()
{
    const int shown = m_planarShown;
    // The planar grid is emptied first, or its own extent would count in the box and it could not
    // shrink again. The call also clears m_planarShown, hence the saved copy. The grid stays off
    // the map until the next ShowPlanarGrid(1).
    ShowPlanarGrid(0);
    m_planarShown = shown;
    CNDCView* view = GetAppMapView();
    CNDCModel* model = GetAppMapModel();
    if (view == nullptr || model == nullptr || scene_open_segment_by_key(view->GetSceneKey()) == kSceneNoKey)
        return false;
    double minimum[3], maximum[3];
    const bool found = scene_compute_bounding_box(".", minimum, maximum);
    scene_close_segment();
    if (!found)
        return false;
    // For a box from (10, 20) to (110, 70) the lengths are 100 east and 50 north, and the
    // intervals 20 and 10. A box with no extent in one direction gives an interval of 0, which
    // ShowPlanarGrid refuses.
    m_eastLength = maximum[0] - minimum[0];
    m_northLength = maximum[1] - minimum[1];
    m_eastInterval = m_eastLength / 5.0;
    m_northInterval = m_northLength / 5.0;
    // The box is in local scene coordinates. Adding the model's origin gives map coordinates, the
    // reverse of the subtraction in ShowPlanarGrid.
    m_origin.east = minimum[0] + model->GetOriginX();
    m_origin.north = minimum[1] + model->GetOriginY();
    m_origin.elevation = minimum[2] + model->GetOriginZ();
    return true;
}

// Returns 1 when the grid is drawn or removed as asked, and 0 with a reason in error, which may be
// null, when it is not. The old grid is emptied before the values are checked, so a refused grid
// leaves none on the map.
int C3DSettingsDlg::ShowPlanarGrid(int show, CString* error)
{
    m_planarShown = show;
    // The east value stands for the whole origin: while it is unset the grid is sized to the map
    // first. AutoSize calls back with show = 0, which does not reach this branch again.
    if (show == 1 && !isSet(m_origin.east) && !AutoSize()) {
        if (error)
            *error = "There is nothing on the map to size the grid to.";
        m_planarShown = 0;
        return 0;
    }
    CNDCModel* model = GetAppMapModel();
    if (!openGrid() || model == nullptr) {
        if (error)
            *error = "There is no map to show the grid on.";
        return 0;
    }
    if (show != 1) {
        closeGrid();
        return 1;
    }
    // A grid with no size, or with more cells than the screen has pixels,
    // shows nothing useful and could take all memory to draw.
    const double eastCells = m_eastInterval > 0.0 ? std::ceil(m_eastLength / m_eastInterval) : 0.0;
    // Rounding up lets the cells cover the full length: a length of 100 with an interval of 30
    // gives 4 cells. An interval of zero or less gives 0 cells and is refused below.
    const double northCells = m_northInterval > 0.0 ? std::ceil(m_northLength / m_northInterval) : 0.0;
    // The negated comparisons also catch NaN, which a plain test for less than 1 would let
    // through.
    if (!isSet(m_eastLength) || !isSet(m_northLength) || !(eastCells >= 1.0) || !(northCells >= 1.0) ||
        eastCells > MostCellsEast() || northCells > MostCellsNorth()) {
        if (error) {
            char text[240];
            std::snprintf(text, sizeof text,
                "The grid's lengths and intervals must give between 1 x 1 and %d x %d cells (east x north).",
                MostCellsEast(), MostCellsNorth());
            *error = text;
        }
        // Callers that want the grid to stay requested after a refusal, such as OnValueChanged and
        // OnOK, set this flag again themselves.
        m_planarShown = 0;
        closeGrid();
        return 0;
    }
    // Scene geometry is stored relative to the model's origin. An unset elevation counts as 0
    // before the shift.
    const double origin[3] = {m_origin.east - model->GetOriginX(), m_origin.north - model->GetOriginY(),
        (isSet(m_origin.elevation) ? m_origin.elevation : 0.0) - model->GetOriginZ()};
    // The two reference points lie one cell away from the origin, not at the far ends of the grid.
    // The counts passed below do the rest.
    const double east[3] = {origin[0] + m_eastInterval, origin[1], origin[2]};
    const double north[3] = {origin[0], origin[1] + m_northInterval, origin[2]};
    // The casts rely on the cell limit tested above, since converting a double too large for an
    // int is undefined.
    dp_insert_grid(".", "quadrilateral", origin, east, north, static_cast<int>(eastCells), static_cast<int>(northCells));
    scene_set_visibility("edges=on,markers=off");
    scene_set_visibility(m_planarSolid ? "faces=on" : "faces=off");
    // Taken out of selection so that picking on the map does not return the grid.
    scene_set_selectability("off");
    setGridColours();
    closeGrid();
    return 1;
}

C3DSettingsDlg::C3DSettingsDlg(CWnd* parent) : CXGDialog(IDD, parent)
{
    cogo_point_init(&m_origin);
    // An unset origin is what makes the first ShowPlanarGrid(1) or the first opening of the dialog
    // call AutoSize.
    m_origin.east = m_origin.north = m_origin.elevation = kUnset;
    m_savedOrigin = m_origin;
    RegisterMapToolIcons();
}

C3DSettingsDlg::~C3DSettingsDlg() = default;

// Draws a grid along the line from the occupied point to the backsight point, m_height high. It
// returns 0 when there is no map, no such line or no geometry. With show other than 1 the segment
// is just emptied.
int C3DSettingsDlg::ShowVerticalGrid(int show)
{
    m_verticalShown = show;
    CNDCView* view = GetAppMapView();
    CNDCModel* model = GetAppMapModel();
    CKestrelwickApp* app = GetApp();
    if (view == nullptr || model == nullptr || scene_open_segment_by_key(view->GetSceneKey()) == kSceneNoKey)
        return 0;
    if (scene_open_segment("vertgrid") == kSceneNoKey) {
        scene_close_segment();
        return 0;
    }
    dp_flush_contents(".", "geometry");
    int done = 1;
    if (show == 1) {
        cogo_job_rec* job = app != nullptr ? app->GetJobSettings() : nullptr;
        if (job == nullptr || job->occupied_point.link == job->backsight_point.link) {
            m_verticalShown = 0;
            done = 0;
        } else {
            // Copies, because ToLocal changes the coordinates in place and the job's own points
            // must keep theirs.
            cogo_point_rec occupied = job->occupied_point, backsight = job->backsight_point;
            for (cogo_point_rec* point : {&occupied, &backsight}) {
                // Must come before ToLocal: once the model's origin is subtracted, an unset mark
                // could no longer be recognised.
                if (!isSet(point->elevation))
                    point->elevation = 0.0;
                model->ToLocal(&point->east, &point->north, &point->elevation);
            }
            if (view->SetVerticalGrid(&occupied, &backsight, m_height) == kSceneNoKey) {
                m_verticalShown = 0;
                done = 0;
            } else {
                scene_set_visibility("edges=on,markers=off");
                scene_set_visibility(m_verticalSolid ? "faces=on" : "faces=off");
                // Overrides the edges switched on two lines above, so the Grid Lines box has the
                // last word.
                scene_set_visibility(m_verticalLines ? "edges=on" : "edges=off");
                scene_set_selectability("off");
                setGridColours();
            }
        }
    }
    // Reached with both segments open whether or not a grid was drawn, so a failure after the
    // flush still closes them and refreshes the view.
    closeGrid();
    return done;
}

// Writes nothing while there is no origin, so keys already in the project stay as they are. The
// numbers are stored as held, not as the rounded texts of the dialog.
void C3DSettingsDlg::WriteProjectSettings() const
{
    if (!isSet(m_origin.east))
        return;
    const double values[7] = {m_origin.east, m_origin.north, m_origin.elevation, m_eastLength, m_northLength,
        m_eastInterval, m_northInterval};
    // A value still unset is left out: the file keeps no no-value marks.
    for (int i = 0; i < 7; ++i)
        if (isSet(values[i]))
            cogo_ini_set_double("SETTINGS", kKeys[i], values[i]);
}

void C3DSettingsDlg::ReadProjectSettings(CSettingsFileCheck& check)
{
    // Must follow the order of kKeys and of the values in WriteProjectSettings, or a saved length
    // would come back as an interval.
    double* fields[7] = {&m_origin.east, &m_origin.north, &m_origin.elevation, &m_eastLength, &m_northLength,
        &m_eastInterval, &m_northInterval};
    // The origin may be anywhere; a length or an interval is more than zero.
    constexpr double kMost = std::numeric_limits<double>::max();
    // The smallest double above zero, used as the low bound so that 0 itself falls outside. Index
    // 2, the elevation, may be negative, while index 3, the first length, may not.
    constexpr double kLeast = std::numeric_limits<double>::denorm_min();
    for (int i = 0; i < 7; ++i) {
        const double low = i < 3 ? -kMost : kLeast;
        // An absent key keeps the field; so does one the grid cannot use,
        // which is named.
        check.Real("SETTINGS", kKeys[i], low, kMost, *fields[i], fields[i]);
    }
}

// ---- the dialog ----

BEGIN_MESSAGE_MAP(C3DSettingsDlg, CXGDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL C3DSettingsDlg::OnInitDialog()
{
    SetCaption(LoadStr(20035, "Map Grid Settings"));
    SetHelpTopic("Map_Grid_Settings.htm");
    SetButtonLayout(1);
    CXGDialog::OnInitDialog();
    m_originButton.SubclassDlgItem(IDC_ORIGIN_POINT, this);
    m_originButton.Configure(this, IDC_ORIGIN_POINT, 633, LoadStr(20036, "Enter/Pick Grid Origin"), FALSE, FALSE, 0,
        FALSE);
    m_originButton.SetIconId(633);
    m_autoSizeButton.SubclassDlgItem(IDC_AUTO_SIZE, this);
    m_autoSizeButton.Configure(this, IDC_AUTO_SIZE, 0, "", FALSE, FALSE, 0, FALSE);
    for (int i = 0; i < 8; ++i) {
        m_edits[i].SubclassDlgItem(kEditIds[i], this);
        m_edits[i].SetActions(CPointIdEdit::ActionKeyPad, this);
    }
    // The values for OnCancel are taken before AutoSize can run below, so cancelling a first
    // opening brings back the unset origin. They are taken at each opening, so Cancel returns to
    // the state at the latest one. Index 0 is north and 1 is east.
    m_savedOrigin = m_origin;
    m_savedLengths[0] = m_northLength, m_savedLengths[1] = m_eastLength;
    m_savedIntervals[0] = m_northInterval, m_savedIntervals[1] = m_eastInterval;
    SetDlgItemText(IDC_LABEL_NORTH, LoadStr(20037, "North"));
    SetDlgItemText(IDC_LABEL_EAST, LoadStr(20038, "East"));
    if (!isSet(m_origin.east))
        AutoSize();
    UpdateTexts();
    return TRUE;
}

// Moves just texts and check states. The numbers behind the texts change in OnValueChanged, so an
// UpdateData call alone does not alter the grid.
void C3DSettingsDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    for (int i = 0; i < 8; ++i)
        DDX_Text(dx, kEditIds[i], m_texts[i]);
    DDX_Check(dx, IDC_PLANAR_SOLID, m_planarSolid);
    DDX_Check(dx, IDC_VERTICAL_SOLID, m_verticalSolid);
    DDX_Check(dx, IDC_VERTICAL_LINES, m_verticalLines);
}

void C3DSettingsDlg::UpdateTexts()
{
    CUnitsSettings* u = GetAppUnitsSettings();
    const double values[8] = {m_origin.north, m_origin.east, m_origin.elevation, m_northLength, m_eastLength,
        m_northInterval, m_eastInterval, m_height};
    for (int i = 0; i < 8; ++i) {
        if (u != nullptr) {
            m_texts[i] = u->FormatDistance(values[i], 0, 0, 0, -1);
        } else if (isSet(values[i])) {
            m_texts[i] = FixedText(values[i], 3);
        } else {
            m_texts[i] = CString();
        }
        // Remembers what each box was given, so that OnValueChanged can tell an edited box from an
        // untouched one. With no units settings 1234.56789 shows as 1234.568, and reading that
        // back would lose digits.
        m_shownTexts[i] = m_texts[i];
    }
    if (GetSafeHwnd())
        UpdateData(FALSE);
}

// Takes the edited boxes into the values and redraws the planar grid if it is shown. It runs when
// a box loses the focus, before a pick and on OK. Without a window there is no edit test, and all
// the texts are taken.
void C3DSettingsDlg::OnValueChanged()
{
    if (GetSafeHwnd())
        UpdateData(TRUE);
    CUnitsSettings* u = GetAppUnitsSettings();
    double* fields[8] = {&m_origin.north, &m_origin.east, &m_origin.elevation, &m_northLength, &m_eastLength,
        &m_northInterval, &m_eastInterval, &m_height};
    for (int i = 0; i < 8; ++i) {
        // A box shows its value rounded: one left as shown keeps the value
        // (a picked origin keeps its digits through OK).
        if (GetSafeHwnd() && !m_edits[i].IsEditedFrom(m_shownTexts[i]))
            continue;
        // An emptied height box keeps the former height, as i == 7 shows; the other boxes go to
        // kUnset. Emptying the East origin therefore makes the next ShowPlanarGrid(1) size the
        // grid to the map.
        const CString& text = m_texts[i];
        // An emptied box unsets the value (a typed 0 is 0).
        if (text.IsEmpty())
            *fields[i] = i == 7 ? m_height : kUnset;
        else
            *fields[i] = u != nullptr ? u->ParseDistance(text, 0, 0) : std::atof(text.c_str());
    }
    // A grid the values refuse stays wanted: the dialog's OK says why.
    if (m_planarShown) {
        ShowPlanarGrid(1);
        m_planarShown = 1;
    }
}

// AutoSize takes the drawn grid off the map but keeps m_planarShown, so the grid returns with the
// next OnValueChanged or OnOK.
void C3DSettingsDlg::OnAutoSize()
{
    AutoSize();
    UpdateTexts();
}

// Changes just an attribute of the grid's segment, so the geometry need not be built again. The
// inner close is paired with the inner open; the view's segment is closed in either case.
void C3DSettingsDlg::SetGridVisibility(const char* segment, const char* option)
{
    CNDCView* view = GetAppMapView();
    if (view == nullptr || scene_open_segment_by_key(view->GetSceneKey()) == kSceneNoKey)
        return;
    if (scene_open_segment(segment) != kSceneNoKey) {
        scene_set_visibility(option);
        scene_close_segment();
    }
    scene_close_segment();
    view->Update(0);
}

// The flag read here is also used by ShowPlanarGrid, so the choice lasts when the grid is next
// redrawn.
void C3DSettingsDlg::OnPlanarSolid()
{
    UpdateData(TRUE);
    SetGridVisibility("xygrid", m_planarSolid ? "faces=on" : "faces=off");
}

void C3DSettingsDlg::OnVerticalSolid()
{
    UpdateData(TRUE);
    SetGridVisibility("vertgrid", m_verticalSolid ? "faces=on" : "faces=off");
}

void C3DSettingsDlg::OnVerticalLines()
{
    UpdateData(TRUE);
    SetGridVisibility("vertgrid", m_verticalLines ? "edges=on" : "edges=off");
}

// The boxes are read first so that typed values survive the closing of the dialog. Ending with
// kPickOrigin skips both OnOK and OnCancel, and tells C3DCtrlBar::OnSettings to open the point
// chooser.
void C3DSettingsDlg::OnOriginPoint()
{
    OnValueChanged();
    EndDialog(kPickOrigin);
}

BOOL C3DSettingsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // A value is taken when the focus leaves its box and not at each keystroke, so half-typed
    // numbers do not redraw the grid.
    for (UINT edit : kEditIds)
        if (id == edit && code == EN_KILLFOCUS) {
            OnValueChanged();
            return TRUE;
        }
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_AUTO_SIZE: OnAutoSize(); return TRUE;
        case IDC_PLANAR_SOLID: OnPlanarSolid(); return TRUE;
        case IDC_VERTICAL_SOLID: OnVerticalSolid(); return TRUE;
        case IDC_VERTICAL_LINES: OnVerticalLines(); return TRUE;
        case IDC_ORIGIN_POINT: OnOriginPoint(); return TRUE;
        default: break;
        }
    }
    return CXGDialog::OnCommand(wParam, lParam);
}

void C3DSettingsDlg::OnOK()
{
    // OK can come while a box still has the focus, so its text is taken here before the check.
    OnValueChanged();
    CString error;
    if (m_planarShown && ShowPlanarGrid(1, &error) == 0) {
        // A grid of too many cells is refused; the dialog stays open so the
        // values can be mended.
        CMessageDlg(LoadStr(20035, "Map Grid Settings")).ShowOk(error);
        // The refusal cleared the flag. Setting it again makes the next OK check the values once
        // more instead of closing with a grid that cannot be drawn.
        m_planarShown = 1;
        return;
    }
    CXGDialog::OnOK();
}

void C3DSettingsDlg::OnCancel()
{
    m_origin = m_savedOrigin;
    m_northLength = m_savedLengths[0], m_eastLength = m_savedLengths[1];
    m_northInterval = m_savedIntervals[0], m_eastInterval = m_savedIntervals[1];
    // Values changed in the dialog may already have been drawn, so the grid is drawn again from
    // the restored ones, or emptied if it is not shown.
    ShowPlanarGrid(m_planarShown);
    CXGDialog::OnCancel();
}

void C3DSettingsDlg::OnPaint()
{
    CXGDialog::OnPaint();
}
