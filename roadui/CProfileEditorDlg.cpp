/*
 * Edits a road's vertical profile as a grid of elements, with a plot of the profile and a check of
 * the elevation at one station. The grid has two modes: the element list, whose rows carry
 * pointers to the profile's own elements, and a read-only list of high and low points. SetProfile
 * takes a backup and loads the views; entries then change the profile at once. The selected
 * element and the check station are shared by grid, buttons and plot, so handlers that change them
 * redraw what depends on them. OK and Cancel both end in CloseEditor, which hands the result to
 * the owner.
 */
#include "roadui/CProfileEditorDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCControl.h"
#include "platform/grid/GridCtrl.h"
#include "platform/scene/Scene.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/Menu.h"
#include "roads/CAlignment.h"
#include "roads/CProfAlign.h"
#include "roads/VerticalElements.h"
#include "roadui/CAlignSettings.h"
#include "roadui/RoadEditorSupport.h"
#include "ui/GridExtensions.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "ui/PointIdEdit.h"
#include "ui/PopupMenuOnScreen.h"
#include "ui/ToolButton.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <iterator>

namespace {

// Both layouts share these controls. The positions are only starting values, since OnPaint places
// the controls by the window's size, but the ids must be here for OnInitDialog to attach its
// objects to. The grid is not among them; it is created in code.
DialogTemplate MakeProfileEditorTemplate(UINT id)
{
    DialogTemplate t = MakeEmptyDialogTemplate(id);
    t.cx = 160;
    t.cy = 150;
    const DWORD button = BS_PUSHBUTTON | WS_TABSTOP;
    const DWORD edit = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
    t.AddItem("Static", "", CProfileEditorDlg::IdPlot, 1, 2, 150, 30, SS_LEFT);
    t.AddItem("Button", "", CProfileEditorDlg::IdAdd, 1, 100, 40, 16, button);
    t.AddItem("Button", "", CProfileEditorDlg::IdInsert, 42, 100, 40, 16, button);
    t.AddItem("Button", "", CProfileEditorDlg::IdDelete, 83, 100, 40, 16, button);
    t.AddItem("Button", "", CProfileEditorDlg::IdCheckToggle, 1, 118, 40, 16, button);
    t.AddItem("Button", "", CProfileEditorDlg::IdHighLow, 42, 118, 40, 16, button);
    t.AddItem("Static", "Check Station", CProfileEditorDlg::IdCheckStationLabel, 1, 36, 45, 8, SS_LEFT);
    t.AddItem("Edit", "", CProfileEditorDlg::IdCheckStation, 48, 36, 50, 12, edit);
    t.AddItem("Static", "Elevation", CProfileEditorDlg::IdElevationLabel, 1, 50, 45, 8, SS_LEFT);
    t.AddItem("Edit", "", CProfileEditorDlg::IdElevation, 48, 50, 50, 12, edit | ES_READONLY);
    return t;
}
DialogTemplate MakeProfileEditorDesktop()
{
    DialogTemplate t = MakeProfileEditorTemplate(CProfileEditorDlg::IDD);
    t.caption = "Profile Editor";
    return t;
}
DialogTemplate MakeProfileEditorHandHeld()
{
    return MakeProfileEditorTemplate(CProfileEditorDlg::IDD_HANDHELD);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeProfileEditorDesktop);
KW_REGISTER_DIALOG_TEMPLATE(MakeProfileEditorHandHeld);

// Without an application object the desktop layout is assumed. The constructor uses this to choose
// the template, so it has to work before the window exists.
bool IsDesktop()
{
    CKestrelwickApp* app = GetApp();
    return app == nullptr || app->IsDesktopLayout();
}

// The finite test is needed beside the no-value test, because a result of arithmetic could be
// infinite or not a number.
bool HasValue(double value)
{
    return std::isfinite(value) && cogo_is_valid(value);
}

// Takes the slope already in percent. A rise of 4 over a run of 200 comes in as 2 and is shown
// with four decimals.
CString SlopeText(double slope)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", cogo_shown_value(slope, 4));
    return text;
}

// A length as the grid shows it: nothing for one that is not set.
CString LengthText(bool has, double value)
{
    return has ? road_editor::Distance(value) : CString();
}

// The new element gets the profile as its parent but is not yet in its element list; the caller
// must insert it or it would leak. An unknown command gives null.
CLandXmlElement* NewVerticalElement(UINT command, CProfAlign* parent)
{
    switch (command) {
    case CProfileEditorDlg::CmdPvi: return new CPVI(parent);
    case CProfileEditorDlg::CmdParabola: return new CParaCurve(parent);
    case CProfileEditorDlg::CmdUnsymParabola: return new CUnsymParaCurve(parent);
    default: return nullptr;
    }
}

} // namespace

IMPLEMENT_DYNAMIC(CProfileEditorDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CProfileEditorDlg, CXGDialog)
ON_BN_CLICKED(CProfileEditorDlg::IdAdd, OnAdd)
ON_BN_CLICKED(CProfileEditorDlg::IdInsert, OnInsert)
ON_BN_CLICKED(CProfileEditorDlg::IdDelete, OnDelete)
ON_BN_CLICKED(CProfileEditorDlg::IdCheckToggle, OnCheckToggle)
ON_BN_CLICKED(CProfileEditorDlg::IdHighLow, OnHighLow)
ON_EN_KILLFOCUS(CProfileEditorDlg::IdCheckStation, OnCheckStationLeft)
ON_NOTIFY(NM_CLICK, CProfileEditorDlg::IdGrid, OnGridClick)
ON_NOTIFY(GVN_ENDLABELEDIT, CProfileEditorDlg::IdGrid, OnEndEdit)
ON_WM_PAINT()
END_MESSAGE_MAP()

CProfileEditorDlg::CProfileEditorDlg(CWnd* parent)
    : CXGDialog(IsDesktop() ? IDD : IDD_HANDHELD, parent)
{
}

// The window goes while the control objects are still alive; they are members and are destroyed
// only after this body has run.
CProfileEditorDlg::~CProfileEditorDlg()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

CToolButton* CProfileEditorDlg::GetToolButton(UINT id) const
{
    switch (id) {
    case IdAdd: return m_add.get();
    case IdInsert: return m_insertButton.get();
    case IdDelete: return m_delete.get();
    case IdCheckToggle: return m_checkToggle.get();
    case IdHighLow: return m_highLow.get();
    default: return nullptr;
    }
}

// The button's check state is the only record of the grid's mode. Before the button exists the
// editor counts as showing elements.
bool CProfileEditorDlg::IsShowingHighLow() const
{
    return m_highLow != nullptr && m_highLow->GetCheck() != FALSE;
}

BOOL CProfileEditorDlg::OnInitDialog()
{
    m_grid = std::make_unique<CGridCtrl>();
    SetHelpTopic("manual_entry_vertical_profile.htm");
    CXGDialog::OnInitDialog();
    m_grid->Create(CRect(0, 0, 10, 10), this, IdGrid);
    SetBodyWindow(m_grid.get());
    struct Button {
        std::unique_ptr<CToolButton>* button;
        UINT id, textId;
        const char* text;
        BOOL checkBox;
    };
    // Each entry points at the member that will own the button, so the loop below can create and
    // set up all five alike. Only the last two are check boxes.
    const Button buttons[5] = {
        { &m_add, IdAdd, 23889, "Add Element", FALSE },
        { &m_insertButton, IdInsert, 23890, "Insert Element", FALSE },
        { &m_delete, IdDelete, 23891, "Delete Selected Element", FALSE },
        { &m_checkToggle, IdCheckToggle, 23892, "Check Elevation at Station", TRUE },
        { &m_highLow, IdHighLow, 23894, "Show Profile High/Low Points", TRUE },
    };
    for (const Button& b : buttons) {
        *b.button = std::make_unique<CToolButton>();
        (*b.button)->SubclassDlgItem(b.id, this);
        const CString text = LoadStr(b.textId, b.text);
        (*b.button)->SetWindowText(text);
        (*b.button)->Configure(this, b.id, 0, text, b.checkBox, FALSE, 13, FALSE);
        (*b.button)->SetCheckBoxMode(b.checkBox);
    }
    m_checkToggle->SetCheck(FALSE);
    m_plot = std::make_unique<CNDCControl>();
    m_plot->SubclassDlgItem(IdPlot, this);
    m_checkStationEdit = std::make_unique<CPointIdEdit>();
    m_checkStationEdit->SubclassDlgItem(IdCheckStation, this);
    m_checkStationEdit->SetActions(CPointIdEdit::ActionKeyPad, this);
    m_elevationEdit = std::make_unique<CPointIdEdit>();
    m_elevationEdit->SubclassDlgItem(IdElevation, this);
    m_elevationEdit->SetReadOnly(TRUE);
    m_checkStationLabel = std::make_unique<CStatic>();
    m_checkStationLabel->SubclassDlgItem(IdCheckStationLabel, this);
    m_elevationLabel = std::make_unique<CStatic>();
    m_elevationLabel->SubclassDlgItem(IdElevationLabel, this);
    // The layout is only asked for here; OnPaint carries it out.
    RequestArrange();
    UpdateControls();
    return TRUE;
}

void CProfileEditorDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    // An exchange can run from the base class's initialization, before OnInitDialog has made the
    // two edits.
    if (m_checkStationEdit == nullptr || m_elevationEdit == nullptr)
        return;
    if (dx->m_bSaveAndValidate) {
        const CString text = m_checkStationEdit->GetWindowTextString();
        double value = 0.0;
        // Text that is no station keeps the one there was.
        if (!text.IsEmpty() && road_editor::ParseTypedDistance(text, &value))
            m_checkStation = value;
    } else {
        m_checkStationEdit->SetWindowText(road_editor::Station(m_checkStation));
        m_elevationEdit->SetWindowText(road_editor::Distance(m_checkElevation));
    }
}

// May be called before the window exists, which is why the controls are tested for null. A null
// profile detaches the editor: road, owner, backup and selection are dropped and the grid is
// emptied, so no row keeps a pointer to an old element.
void CProfileEditorDlg::SetProfile(CAlignment* road, CProfAlign* profile, CAlignSettings* owner)
{
    m_backup.reset();
    m_road = road;
    m_profile = profile;
    m_owner = owner;
    m_selected = nullptr;
    if (profile == nullptr) {
        m_road = nullptr;
        m_owner = nullptr;
        if (m_grid != nullptr)
            m_grid->DeleteAllItems();
        return;
    }
    CString caption = LoadStr(23895, "Profile: ");
    caption += profile->GetName();
    SetCaption(caption);
    // Cancel copies this back into the same profile object. It has to be taken before the user can
    // change an element.
    m_backup = std::make_unique<CProfAlign>(profile->GetParent());
    m_backup->CopyFrom(*profile);
    // The check begins at the road's start station, or at 0 when the road has none.
    m_checkStation = road != nullptr && road->HasStaStart() ? road->GetStaStart() : 0.0;
    // The check elevation is this profile's at that station, or none: never
    // the one the editor showed for the profile it had before.
    double z = 0.0;
    m_checkElevation = ElevationAt(m_checkStation, &z) ? z : cogo_no_value;
    // A newly set profile starts with its element list; this has to come before FillGrid, which
    // picks the mode from the button.
    if (m_highLow != nullptr)
        m_highLow->SetCheck(FALSE);
    FillGrid();
    UpdateControls();
    DrawPlot();
    if (GetSafeHwnd() != nullptr)
        UpdateData(FALSE);
}

void CProfileEditorDlg::FillGrid()
{
    if (IsShowingHighLow())
        FillExtremumGrid();
    else
        FillElementGrid();
}

// Builds one row per element in the collection's order, with row 0 as the header, so element i
// stands in row i + 1. The element's type decides which length cells are filled and which may be
// edited.
void CProfileEditorDlg::FillElementGrid()
{
    if (m_grid == nullptr || m_profile == nullptr)
        return;
    m_grid->DeleteAllItems();
    m_grid->SetColumnCount(6);
    m_grid->SetRowCount(1);
    m_grid->SetFixedRowCount(1);
    m_grid->SetFixedColumnCount(1);
    m_grid->SetEditable(TRUE);
    m_grid->SetListMode(FALSE);
    m_grid->SetHeaderSort(FALSE);
    m_grid->SetSingleRowSelection(FALSE);
    m_grid->SetFixedRowSelection(FALSE);
    static const struct {
        UINT id;
        const char* text;
    } headers[6] = { { 23896, "Element" }, { 23897, "Station" }, { 23898, "Elevation" }, { 23899, "Slope %" },
        { 23900, "Length" }, { 23901, "Length Out" } };
    for (int col = 0; col < 6; ++col)
        m_grid->SetItemText(0, col, LoadStr(headers[col].id, headers[col].text));
    const CVerticalElementCollection& elements = m_profile->GetElements();
    const std::vector<CLandXmlElement*>& order = elements.GetOrder();
    m_grid->SetRowCount(static_cast<int>(order.size()) + 1);
    // The last row above that has a station, from which the next slope is measured; -1 until there
    // is one.
    int previous = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        CLandXmlElement* element = order[i];
        const int row = static_cast<int>(i) + 1;
        // The pointer ties the row to its element for clicks, edits and the conflict search. It is
        // stored as a CLandXmlElement pointer and must be read back as that same type before any
        // cast. The grid does not own it, so the rows must be rebuilt whenever elements are added
        // or removed.
        m_grid->SetItemData(row, 0, reinterpret_cast<LPARAM>(element));
        bool lengthEditable = false, lengthOutEditable = false;
        if (auto* para = dynamic_cast<CParaCurve*>(element)) {
            m_grid->SetItemText(row, ColKind, LoadStr(23903, "Para"));
            m_grid->SetItemText(row, ColLength, LengthText(para->HasLength(), para->GetLength()));
            lengthEditable = true;
        } else if (auto* unsym = dynamic_cast<CUnsymParaCurve*>(element)) {
            m_grid->SetItemText(row, ColKind, LoadStr(23904, "Unsym"));
            m_grid->SetItemText(row, ColLength, LengthText(unsym->HasLengthIn(), unsym->GetLengthIn()));
            m_grid->SetItemText(row, ColLengthOut, LengthText(unsym->HasLengthOut(), unsym->GetLengthOut()));
            lengthEditable = lengthOutEditable = true;
        } else if (auto* circ = dynamic_cast<CCircCurve*>(element)) {
            // Length out carries the circular curve's radius.
            m_grid->SetItemText(row, ColKind, LoadStr(23905, "Circ"));
            m_grid->SetItemText(row, ColLength, LengthText(circ->HasLength(), circ->GetLength()));
            m_grid->SetItemText(row, ColLengthOut, LengthText(circ->HasRadius(), circ->GetRadius()));
            lengthEditable = lengthOutEditable = true;
        } else {
            m_grid->SetItemText(row, ColKind, LoadStr(23902, "PVI"));
        }
        // The slope follows from two neighboring rows and has no value of its own to edit.
        road_editor::MarkReadOnly(m_grid.get(), row, ColSlope);
        if (!lengthEditable)
            road_editor::MarkReadOnly(m_grid.get(), row, ColLength);
        if (!lengthOutEditable)
            road_editor::MarkReadOnly(m_grid.get(), row, ColLengthOut);
        const double station = CProfAlign::GetElementStation(element);
        const double elevation = CProfAlign::GetElementElevation(element);
        // A row without a station keeps its station, elevation and slope cells blank and does not
        // become `previous`, so the next slope reaches across it.
        if (!HasValue(station))
            continue;
        m_grid->SetItemText(row, ColStation, road_editor::Station(station));
        m_grid->SetItemText(row, ColElevation, road_editor::Distance(elevation));
        if (previous > 0) {
            auto* before = reinterpret_cast<CLandXmlElement*>(m_grid->GetItemData(previous, 0));
            const double s0 = CProfAlign::GetElementStation(before);
            const double z0 = CProfAlign::GetElementElevation(before);
            // From station 100, elevation 50 to station 300, elevation 54 the slope is 4 / 200 *
            // 100 = 2 percent. Equal stations are left out, as they would divide by zero.
            if (HasValue(z0) && HasValue(elevation) && station != s0)
                m_grid->SetItemText(row, ColSlope, SlopeText((elevation - z0) / (station - s0) * 100.0));
        }
        previous = row;
    }
    m_grid->AutoSizeColumns();
    if (GetSafeHwnd() != nullptr)
        m_grid->Invalidate();
}

// These rows carry no element pointers, so code that reads row data as elements must first check
// the mode. OnGridClick works from the station text here.
void CProfileEditorDlg::FillExtremumGrid()
{
    if (m_grid == nullptr || m_profile == nullptr)
        return;
    m_grid->DeleteAllItems();
    m_grid->SetColumnCount(3);
    m_grid->SetRowCount(1);
    m_grid->SetFixedRowCount(1);
    m_grid->SetFixedColumnCount(0);
    m_grid->SetEditable(FALSE);
    m_grid->SetListMode(TRUE);
    m_grid->SetSingleRowSelection(TRUE);
    m_grid->SetItemText(0, 0, LoadStr(23906, "Extremum"));
    m_grid->SetItemText(0, 1, LoadStr(23907, "Station"));
    m_grid->SetItemText(0, 2, LoadStr(23908, "Elevation"));
    double station = 0.0, elevation = 0.0;
    int kind = 0;
    // The search keeps its place inside the profile, so it has to be reset before the loop or it
    // could go on from an earlier pass.
    m_profile->ResetExtremumSearch();
    while (m_profile->NextExtremum(&station, &elevation, &kind) != 0) {
        const int row = m_grid->InsertRow(kind == 1 ? LoadStr(23909, "High") : LoadStr(23910, "Low"));
        m_grid->SetItemText(row, 1, road_editor::Station(station));
        m_grid->SetItemText(row, 2, road_editor::Distance(elevation));
    }
    m_grid->ExpandColumnsToFit(TRUE);
    if (GetSafeHwnd() != nullptr)
        m_grid->Invalidate();
}

// Brings the buttons and, on the hand-held layout, the shared area under the grid in line with the
// current state. Call it after any change to the selection, the grid's mode or the check button.
void CProfileEditorDlg::UpdateControls()
{
    if (m_add == nullptr)
        return;
    const bool list = IsShowingHighLow();
    // Insert and Delete act on the selected element, so they need one, and neither works in the
    // high and low list.
    const bool selected = m_selected != nullptr && !list;
    m_add->EnableWindow(list ? FALSE : TRUE);
    m_insertButton->EnableWindow(selected ? TRUE : FALSE);
    m_delete->EnableWindow(selected ? TRUE : FALSE);
    // The desktop has room for the plot and the check row together; the switch below is for the
    // small layout, where they share one area and exactly one of them shows.
    if (IsDesktop())
        return;
    const int check = m_checkToggle->GetCheck() != FALSE ? SW_SHOW : SW_HIDE;
    const int plot = check == SW_SHOW ? SW_HIDE : SW_SHOW;
    m_checkStationLabel->ShowWindow(check);
    m_checkStationEdit->ShowWindow(check);
    m_elevationLabel->ShowWindow(check);
    m_elevationEdit->ShowWindow(check);
    m_plot->ShowWindow(plot);
}

// Returns false and leaves the output untouched when there is no profile, no valid station or no
// elevation there, so callers choose their own fallback.
bool CProfileEditorDlg::ElevationAt(double station, double* elevation) const
{
    if (m_profile == nullptr || !HasValue(station))
        return false;
    // Despite its name, ElevationAtStation is given a distance here, so the station has to be
    // converted first.
    const double distance = m_profile->StationToDistance(station);
    double z = 0.0;
    if (!HasValue(distance) || m_profile->ElevationAtStation(&z, distance) != 1 || !HasValue(z))
        return false;
    *elevation = z;
    return true;
}

void CProfileEditorDlg::DrawPlot()
{
    // The order of the tests matters: the segment is opened only once both pointers are known to
    // be set. From here on each path must reach the closing call at the end.
    if (m_plot == nullptr || m_profile == nullptr || scene_open_segment_by_key(m_plot->GetWindowSegment()) == kSceneNoKey)
        return;
    // The old drawing is removed first, or the check marks of earlier stations would pile up.
    scene_flush_contents(".", "geometry,segments");
    scene_set_visibility("markers=on,lines=on");
    scene_set_color("lines=blue");
    m_profile->DrawProfilePlot(1.0);
    double minElevation = m_profile->GetMinElevation();
    double maxElevation = m_profile->GetMaxElevation();
    double minStation = m_profile->GetMinStation();
    double maxStation = m_profile->GetMaxStation();
    double z = 0.0;
    // Where the profile has no elevation the station gets no mark, and the curve ends are left out
    // with it.
    if (ElevationAt(m_checkStation, &z)) {
        scene_open_segment("sta");
        scene_set_color("lines=red,markers=black");
        scene_set_marker_symbol("()");
        scene_set_marker_size(1.0);
        // A vertical line from the lowest elevation of the profile up to the profile itself.
        scene_insert_line(m_checkStation, minElevation, 0.0, m_checkStation, z, 0.0);
        scene_insert_marker(m_checkStation, z, 0.0);
        scene_close_segment();
        // The ends of the selected curve, which sits at the check station.
        double before = 0.0, after = 0.0;
        if (auto* para = dynamic_cast<CParaCurve*>(m_selected)) {
            // A symmetric curve reaches half its length to each side: length 200 at station 500
            // puts the ends at 400 and 600.
            before = after = para->HasLength() ? para->GetLength() / 2.0 : 0.0;
        } else if (auto* unsym = dynamic_cast<CUnsymParaCurve*>(m_selected)) {
            // The two sides differ here: 80 in and 120 out at station 500 put the ends at 420 and
            // 620. An unset length counts as 0.
            before = unsym->HasLengthIn() ? unsym->GetLengthIn() : 0.0;
            after = unsym->HasLengthOut() ? unsym->GetLengthOut() : 0.0;
        }
        const bool para = dynamic_cast<CParaCurve*>(m_selected) != nullptr;
        const struct {
            const char* name;
            double station;
        } ends[2] = { { "bvc", m_checkStation - before }, { "evc", m_checkStation + after } };
        for (const auto& end : ends) {
            double zEnd = 0.0;
            // With both reaches at zero there is no curve to mark. An end where the profile has no
            // elevation is skipped by itself, and the other may still be drawn.
            if ((before <= 0.0 && after <= 0.0) || !ElevationAt(end.station, &zEnd))
                continue;
            scene_open_segment(end.name);
            scene_set_color("lines=grey");
            if (para)
                scene_set_marker_symbol("x");
            scene_insert_marker(end.station, zEnd, 0.0);
            scene_insert_line(end.station, zEnd, 0.0, end.station, minElevation, 0.0);
            scene_close_segment();
        }
    }
    scene_close_segment();
    // A level profile, or one with no length, would give the camera a box without height or width.
    // At a constant elevation of 100 the box becomes 100 to 102.
    if (maxElevation - minElevation < 0.0001)
        maxElevation = minElevation + 2.0;
    if (maxStation - minStation < 0.0001)
        maxStation = minStation + 2.0;
    // A profile of fewer than two usable elements has no extents: the
    // camera stays as it was.
    if (HasValue(maxStation) && HasValue(maxElevation) && maxStation < 99999999.0 && minStation < 99999999.0)
        m_plot->ZoomToBox(minStation, maxStation, minElevation, maxElevation, 0.05, 1);
    m_plot->Redraw();
}

// Shows the element types under the button that was pressed and adds the one chosen. Add and
// Insert share the menu and differ only in the flag set first.
void CProfileEditorDlg::DropMenu(UINT buttonId)
{
    // OnNewElement reads this flag, so it must be set before the menu can deliver a choice.
    m_insert = buttonId == IdInsert ? 1 : 0;
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, CmdPvi, LoadStr(31513, "PVI"));
    menu.AppendMenu(MF_STRING, CmdParabola, LoadStr(31514, "Parabolic Curve"));
    menu.AppendMenu(MF_STRING, CmdUnsymParabola, LoadStr(31515, "Unsymmetric Parabolic Curve"));
    CRect window;
    if (CToolButton* button = GetToolButton(buttonId))
        button->GetWindowRect(&window);
    // TPM_RETURNCMD makes the call return the chosen id instead of sending a command message; 0
    // means the menu was dismissed.
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenuOnScreen(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, window.left, window.bottom, this));
    if (chosen != 0)
        OnNewElement(chosen);
}

void CProfileEditorDlg::OnAdd()
{
    DropMenu(IdAdd);
}

void CProfileEditorDlg::OnInsert()
{
    DropMenu(IdInsert);
}

BOOL CProfileEditorDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // Takes the same ids when they arrive as menu commands, for which lParam is 0. The test relies
    // on the three ids lying in order from CmdPvi to CmdUnsymParabola. The element is placed by
    // the flag DropMenu last set.
    if (id >= CmdPvi && id <= CmdUnsymParabola && lParam == 0) {
        OnNewElement(id);
        return TRUE;
    }
    return CXGDialog::OnCommand(wParam, lParam);
}

void CProfileEditorDlg::OnNewElement(UINT command)
{
    if (m_profile == nullptr || IsShowingHighLow())
        return;
    CLandXmlElement* element = NewVerticalElement(command, m_profile);
    if (element == nullptr)
        return;
    CVerticalElementCollection& elements = m_profile->GetElements();
    // The new element goes before the selected one when inserting. If nothing is selected, or the
    // selection is not found in the list, it goes to the end.
    POSITION at = m_insert != 0 && m_selected != nullptr ? elements.Find(m_selected) : nullptr;
    if (at != nullptr)
        elements.InsertBefore(at, element);
    else
        elements.AddTail(element);
    // The new element is not selected, so Insert and Delete stay disabled until a row is picked.
    m_selected = nullptr;
    FillGrid();
    UpdateControls();
    DrawPlot();
}

void CProfileEditorDlg::OnDelete()
{
    if (m_profile == nullptr || m_selected == nullptr || IsShowingHighLow())
        return;
    CString text;
    // The station and elevation in the question are formatted as in the grid, so the user can
    // match them to the row.
    text.Format(LoadFormatStr(23913, "Delete profile element at station %s, elevation %s?"),
        static_cast<const char*>(road_editor::Station(CProfAlign::GetElementStation(m_selected))),
        static_cast<const char*>(road_editor::Distance(CProfAlign::GetElementElevation(m_selected))));
    if (CMessageDlg(LoadStr(23912, "Delete Profile Element"), this).AskBeforeLosing(text) != 1)
        return;
    CVerticalElementCollection& elements = m_profile->GetElements();
    // The element leaves the list before it is deleted, so the list never holds a dead pointer.
    // FillGrid must follow, since the old rows still carry that pointer.
    if (POSITION at = elements.Find(m_selected)) {
        elements.RemoveAt(at);
        delete m_selected;
    }
    m_selected = nullptr;
    FillGrid();
    UpdateControls();
    DrawPlot();
}

// Works out one row's slope after an edit, by the same formula FillElementGrid uses, without
// rebuilding the grid.
void CProfileEditorDlg::ShowSlope(int row)
{
    // The nearest row above with a station gives the grade.
    auto* element = reinterpret_cast<CLandXmlElement*>(m_grid->GetItemData(row, 0));
    const double station = CProfAlign::GetElementStation(element);
    const double elevation = CProfAlign::GetElementElevation(element);
    for (int above = row - 1; above >= 1; --above) {
        auto* before = reinterpret_cast<CLandXmlElement*>(m_grid->GetItemData(above, 0));
        const double s0 = CProfAlign::GetElementStation(before);
        // Rows without a station are passed over. The first row that has one settles the matter,
        // even if it lacks an elevation and so gives no slope.
        if (!HasValue(s0))
            continue;
        const double z0 = CProfAlign::GetElementElevation(before);
        if (HasValue(z0) && HasValue(station) && HasValue(elevation) && station != s0)
            m_grid->SetItemText(row, ColSlope, SlopeText((elevation - z0) / (station - s0) * 100.0));
        return;
    }
}

// Writes one cell's entry into its element, shows the value the element then holds, and moves the
// selection and the check to that element. In a PVI row the length columns match no type below, so
// nothing is stored for them.
void CProfileEditorDlg::OnEndEdit(NMHDR* header, LRESULT* result)
{
    const auto* info = reinterpret_cast<const GV_DISPINFO*>(header);
    *result = 0;
    const int row = info->item.row;
    const int col = info->item.col;
    if (m_grid == nullptr || IsShowingHighLow() || row < 1 || row >= m_grid->GetRowCount())
        return;
    if (!GridEditChangesCell(m_grid.get(), header))
        return;
    // Read back as the type it was stored as; the dynamic cast then finds the coordinate part,
    // which holds station and elevation.
    auto* element = reinterpret_cast<CLandXmlElement*>(m_grid->GetItemData(row, 0));
    auto* point = dynamic_cast<CCoordElement*>(element);
    if (point == nullptr)
        return;
    const CString text = info->item.strText;
    // An empty cell unsets the value; text that is no number keeps the old
    // one (the cell shows it again).
    double value = cogo_no_value;
    // Three outcomes follow: empty text sets `empty`, a number sets `typed`, and other text sets
    // neither, so nothing is stored.
    const bool empty = text.IsEmpty();
    const bool typed = !empty && road_editor::ParseTypedDistance(text, &value);
    // Shared by the length cells through the accessors passed in. Empty clears the length, a
    // number of 0 or more sets it, and a negative one such as -5 is refused. The cell is then
    // written from the element, so a refused entry shows the old length.
    auto length = [&](auto setter, auto clearer, auto getter, auto has) {
        if (empty)
            clearer();
        else if (typed && value >= 0.0)
            setter(value);
        m_grid->SetItemText(row, col, LengthText(has(), getter()));
    };
    switch (col) {
    case ColStation:
        // The element keeps its station as the raw northing.
        if (empty || typed)
            point->SetRawNorthing(empty ? cogo_no_value : value);
        m_grid->SetItemText(row, col, road_editor::Station(point->GetRawNorthing()));
        break;
    case ColElevation:
        if (empty || typed)
            point->SetRawElevation(empty ? cogo_no_value : value);
        m_grid->SetItemText(row, col, road_editor::Distance(point->GetRawElevation()));
        if (typed && row > 1)
            ShowSlope(row);
        break;
    case ColLength:
        // Each curve type keeps its length under different accessors, so the type is found first
        // and its own set is handed over.
        if (auto* para = dynamic_cast<CParaCurve*>(element))
            length([&](double v) { para->SetLength(v); }, [&] { para->ClearLength(); },
                [&] { return para->GetLength(); }, [&] { return para->HasLength(); });
        else if (auto* unsym = dynamic_cast<CUnsymParaCurve*>(element))
            length([&](double v) { unsym->SetLengthIn(v); }, [&] { unsym->ClearLengthIn(); },
                [&] { return unsym->GetLengthIn(); }, [&] { return unsym->HasLengthIn(); });
        else if (auto* circ = dynamic_cast<CCircCurve*>(element))
            length([&](double v) { circ->SetLength(v); }, [&] { circ->ClearLength(); },
                [&] { return circ->GetLength(); }, [&] { return circ->HasLength(); });
        break;
    case ColLengthOut:
        // For a circular curve this column holds the radius, as in FillElementGrid, so the entry
        // goes there.
        if (auto* unsym = dynamic_cast<CUnsymParaCurve*>(element))
            length([&](double v) { unsym->SetLengthOut(v); }, [&] { unsym->ClearLengthOut(); },
                [&] { return unsym->GetLengthOut(); }, [&] { return unsym->HasLengthOut(); });
        else if (auto* circ = dynamic_cast<CCircCurve*>(element))
            length([&](double v) { circ->SetRadius(v); }, [&] { circ->ClearRadius(); },
                [&] { return circ->GetRadius(); }, [&] { return circ->HasRadius(); });
        break;
    default: return;
    }
    // The columns were sized for the texts there were: a column narrower
    // than what it shows now (a new element's first station) widens to it.
    for (int changed : { col, int(ColSlope) }) {
        const int before = m_grid->GetColumnWidth(changed);
        m_grid->AutoSizeColumn(changed);
        if (m_grid->GetColumnWidth(changed) < before)
            m_grid->SetColumnWidth(changed, before);
    }
    // The grid writes the typed text after this notice unless told not to:
    // the cell keeps the value as it was taken.
    *result = -1;
    // The edited element becomes the selected one and its station the check station. DrawPlot
    // depends on the two agreeing, as it measures the curve's ends from the check station.
    m_selected = element;
    m_checkStation = point->GetRawNorthing();
    // Cleared first, so that a station without an elevation does not keep the previous result.
    m_checkElevation = cogo_no_value;
    double z = 0.0;
    if (ElevationAt(m_checkStation, &z))
        m_checkElevation = z;
    UpdateControls();
    DrawPlot();
    UpdateData(FALSE);
}

// A click on a row moves the check station to it. In the element list it also selects the element,
// which enables Insert and Delete.
void CProfileEditorDlg::OnGridClick(NMHDR* header, LRESULT* result)
{
    const auto* tap = reinterpret_cast<const NM_GRIDVIEW*>(header);
    *result = 0;
    if (m_grid == nullptr || tap->iRow < 1 || tap->iRow >= m_grid->GetRowCount())
        return;
    if (IsShowingHighLow()) {
        m_selected = nullptr;
        // The station is parsed from the cell, so the check uses it as precisely as the list shows
        // it.
        const CString text = m_grid->GetItemText(tap->iRow, 1);
        double station = 0.0;
        if (!text.IsEmpty() && road_editor::ParseTypedDistance(text, &station)) {
            m_checkStation = station;
            double z = 0.0;
            if (ElevationAt(station, &z))
                m_checkElevation = z;
        }
        UpdateData(FALSE);
        DrawPlot();
        return;
    }
    m_selected = reinterpret_cast<CLandXmlElement*>(m_grid->GetItemData(tap->iRow, 0));
    // A click on the element name selects the rest of the row's cells with it.
    if (tap->iColumn == 0)
        m_grid->SetSelectedRange(tap->iRow, 1, tap->iRow, m_grid->GetColumnCount() - 1);
    m_checkStation = CProfAlign::GetElementStation(m_selected);
    // The boxes show the station the plot marks.
    double z = 0.0;
    m_checkElevation = ElevationAt(m_checkStation, &z) ? z : cogo_no_value;
    UpdateData(FALSE);
    DrawPlot();
    UpdateControls();
}

// Typing a station gives up the selected element. Otherwise the plot would draw that curve's ends
// around a station where the curve does not lie.
void CProfileEditorDlg::OnCheckStationLeft()
{
    UpdateData(TRUE);
    if (HasValue(m_checkStation)) {
        double z = 0.0;
        m_checkElevation = ElevationAt(m_checkStation, &z) ? z : cogo_no_value;
    }
    m_selected = nullptr;
    UpdateData(FALSE);
    DrawPlot();
    UpdateControls();
}

// The button has already changed its check state when this runs, so FillGrid builds the new mode.
// The selection is dropped because the high and low rows stand for no elements.
void CProfileEditorDlg::OnHighLow()
{
    m_selected = nullptr;
    FillGrid();
    UpdateControls();
    RequestArrange();
    Invalidate();
}

// The check button only swaps plot and check fields on the hand-held layout; the station and its
// elevation are kept.
void CProfileEditorDlg::OnCheckToggle()
{
    UpdateControls();
}

// Accepts the profile only when no element's station conflicts with its neighbors; otherwise the
// editor stays open and points to the element at fault. Without a profile there is nothing to
// accept, so the window just hides.
void CProfileEditorDlg::OnOK()
{
    if (m_profile == nullptr) {
        HideModeless();
        return;
    }
    CLandXmlElement* conflict = m_profile->FindStationConflict();
    if (conflict == nullptr) {
        m_result = 1;
        CloseEditor();
        return;
    }
    CMessageDlg(GetCaption(), this)
        .ShowContinue(LoadStr(23911, "A profile element has a conflicting station value with it's neighboring "
                                     "elements."));
    // The conflict can only be shown in the element list, so the editor leaves the high and low
    // mode before the rows are built and searched.
    if (m_highLow != nullptr)
        m_highLow->SetCheck(FALSE);
    FillElementGrid();
    for (int row = 1; m_grid != nullptr && row < m_grid->GetRowCount(); ++row)
        if (reinterpret_cast<CLandXmlElement*>(m_grid->GetItemData(row, 0)) == conflict) {
            m_grid->HighlightRow(row, ColStation);
            // Selecting the element lets Delete and Insert act on it straight away.
            m_selected = conflict;
        }
    UpdateControls();
}

void CProfileEditorDlg::OnCancel()
{
    // Copying into the existing object keeps the road's pointer to its profile good.
    if (m_profile != nullptr && m_backup != nullptr)
        m_profile->CopyFrom(*m_backup);
    m_result = 0;
    CloseEditor();
}

// m_result must be set before this is called, as it is passed on to the owner.
void CProfileEditorDlg::CloseEditor()
{
    m_backup.reset();
    m_selected = nullptr;
    HideModeless();
    // The member is cleared before the owner is called, so a second close cannot report to it
    // again.
    if (CAlignSettings* owner = m_owner) {
        m_owner = nullptr;
        owner->ShowModeless(1);
        owner->LoadRoad(m_result);
    }
}

// Does the layout when one has been requested and leaves other paints to the default handler. It
// places the button row at the bottom first, then divides what is left among grid, plot and
// station check.
void CProfileEditorDlg::OnPaint()
{
    if (IsArrangeRequested() != 0 && m_grid != nullptr && GetSafeHwnd() != nullptr) {
        CRect client;
        GetClientRect(&client);
        // Kept from before ArrangeFrame is given the rectangle, so the button row is measured from
        // the bottom of the whole client area.
        const int bottom = client.bottom;
        ArrangeFrame(client);
        const int bar = GetButtonBarHeight();
        const int width = client.Width();
        // Skips controls that have no window yet and never asks for a size below 1 pixel. It also
        // shows each control it moves, which UpdateControls corrects at the end.
        auto place = [](CWnd* wnd, int x, int y, int w, int h) {
            if (wnd != nullptr && wnd->GetSafeHwnd() != nullptr) {
                wnd->MoveWindow(x, y, std::max(w, 1), std::max(h, 1));
                wnd->ShowWindow(SW_SHOW);
            }
        };
        // The station check: label and edit per row in `area`.
        auto placeCheck = [&](const CRect& area, bool oneRow) {
            const int rowHeight = 22;
            CWnd* pairs[2][2] = { { m_checkStationLabel.get(), m_checkStationEdit.get() },
                { m_elevationLabel.get(), m_elevationEdit.get() } };
            if (oneRow) {
                const int label = 80;
                // In an area 400 wide each edit gets (400 - 20 - 170 - 10) / 2 = 100 pixels, and
                // the second ends 10 pixels from the right edge. The limits keep it between 40 and
                // 120.
                const int edit = std::clamp((area.Width() - 20 - 2 * (label + 5) - 10) / 2, 40, 120);
                int x = area.left + 10;
                const int y = area.top + (area.Height() - rowHeight) / 2;
                for (auto& pair : pairs) {
                    place(pair[0], x, y + 3, label, 16);
                    x += label + 5;
                    place(pair[1], x, y, edit, rowHeight);
                    x += edit + 10;
                }
                return;
            }
            // The spare height is split evenly above, between and below the two rows: in a height
            // of 80 the gap is 12 and the rows start at 12 and 46.
            const int gap = std::max(0, (area.Height() - 2 * rowHeight) / 3);
            for (int i = 0; i < 2; ++i) {
                const int y = area.top + gap + i * (rowHeight + gap);
                place(pairs[i][0], area.left + 10, y + 3, area.Width() / 2 - 15, 16);
                place(pairs[i][1], area.left + area.Width() / 2, y, area.Width() / 2 - 10, rowHeight);
            }
        };
        CKestrelwickApp* app = GetApp();
        // A row of buttons is the bar's height, or as tall as its most
        // wrapped title needs: "Delete Selected Element" and the long
        // titles of the two check buttons take three or four lines in the
        // widths a small screen leaves them.
        auto rowHeight = [](std::initializer_list<CWnd*> titled, int buttonWidth, int least) {
            int height = least;
            // Each result becomes the least height for the next title, so the whole row ends up
            // with one common height.
            for (CWnd* wnd : titled)
                height = road_editor::ButtonHeightForTitle(wnd, buttonWidth, height);
            return height;
        };
        if (IsDesktop()) {
            // A width of 400 gives 65 per button and a width of 800 stops at 100. The five buttons
            // placed in the loop take this width, and the last button takes whatever remains.
            const int sixth = std::min(100, width / 6 - 1);
            const int high
                = rowHeight({ m_add.get(), m_insertButton.get(), m_delete.get(), m_highLow.get() }, sixth, bar);
            CWnd* row[5] = { GetButton1(), m_add.get(), m_insertButton.get(), m_delete.get(), m_highLow.get() };
            int x = client.left;
            for (CWnd* wnd : row) {
                place(wnd, x, bottom - high, sixth, high);
                x += sixth + 1;
            }
            place(GetButton2(), x, bottom - high, client.right - x, high);
            // Plot and check row are both visible on the desktop, so there is nothing to switch.
            m_checkToggle->ShowWindow(SW_HIDE);
            const int plotHeight = client.Height() / 4;
            place(m_plot.get(), client.left + 1, client.top + 1, width - 2, plotHeight);
            placeCheck(CRect(client.left, client.top + plotHeight + 2, client.right, client.top + plotHeight + 30), true);
            const int gridTop = client.top + plotHeight + 32;
            place(m_grid.get(), client.left + 1, gridTop, width - 2, bottom - high - 2 - gridTop);
        } else {
            // In a width of 240 the three buttons are 59 wide at 0, 60 and 120; the last one
            // starts at 180 and takes the remaining 60, so rounding leaves no hole at the edge.
            const int quarter = width / 4 - 1;
            const int high = rowHeight({ m_checkToggle.get(), m_highLow.get() }, quarter, bar);
            CWnd* row[3] = { GetButton1(), m_checkToggle.get(), m_highLow.get() };
            int x = client.left;
            for (CWnd* wnd : row) {
                place(wnd, x, bottom - high, quarter, high);
                x += quarter + 1;
            }
            place(GetButton2(), x, bottom - high, client.right - x, high);
            const int bodyBottom = bottom - high - 1;
            CRect plotArea;
            if (app != nullptr && app->IsLandscape()) {
                const int sixth = width / 6;
                CWnd* stack[3] = { m_add.get(), m_insertButton.get(), m_delete.get() };
                int y = client.top;
                for (CWnd* wnd : stack) {
                    // Each stacked button gets its own height, so a long title makes only its own
                    // button taller.
                    const int h = rowHeight({ wnd }, sixth - 1, bar - 1);
                    place(wnd, client.left, y, sixth - 1, h);
                    y += h + 1;
                }
                // The grid stands beside the stack and is as tall as it; the plot area takes the
                // full width below.
                place(m_grid.get(), client.left + sixth, client.top, width - sixth - 1, y - 1 - client.top);
                plotArea = CRect(client.left, y, client.right, bodyBottom);
            } else {
                // The three buttons share the width by the length of their
                // texts, and the row is as tall as the most wrapped needs:
                // "Delete Selected Element" does not fit a third of a
                // narrow screen on one or two lines.
                CWnd* across[3] = { m_add.get(), m_insertButton.get(), m_delete.get() };
                // Equal thirds, used when a button has no window yet and its text cannot be
                // measured.
                int widths[3] = { width / 3, width / 3, width - 2 * (width / 3) };
                int half = bar / 2 + 4;
                if (std::all_of(std::begin(across), std::end(across),
                        [](CWnd* wnd) { return wnd != nullptr && wnd->GetSafeHwnd() != nullptr; })) {
                    CClientDC dc(this);
                    // Measuring needs the font the buttons draw with. The old font is put back
                    // before the device context goes.
                    CFont* old = dc.SelectObject(m_delete->GetFont());
                    int wanted[3], total = 0;
                    for (int i = 0; i < 3; ++i) {
                        CRect line(0, 0, 0, 0);
                        dc.DrawText(across[i]->GetWindowTextString(), -1, &line, DT_SINGLELINE | DT_CALCRECT);
                        wanted[i] = line.Width() + 8;
                        total += wanted[i];
                    }
                    dc.SelectObject(old);
                    for (int i = 0, used = 0; i < 3 && total > 0; ++i) {
                        // With wanted widths of 80, 90 and 130 in a row 240 wide, the first two
                        // get 64 and 72 and the last the remaining 104. Giving the last one the
                        // rest takes up what the integer division drops.
                        widths[i] = i < 2 ? width * wanted[i] / total : width - used;
                        used += widths[i];
                        half = rowHeight({ across[i] }, i < 2 ? widths[i] - 1 : widths[i], half);
                    }
                }
                for (int i = 0, x = client.left; i < 3; x += widths[i], ++i)
                    place(across[i], x, client.top, i < 2 ? widths[i] - 1 : widths[i], half);
                // Grid and plot area share the height below the buttons about equally.
                const int rest = bodyBottom - (client.top + half + 1);
                place(m_grid.get(), client.left, client.top + half + 1, width, rest / 2);
                plotArea = CRect(client.left, client.top + half + 2 + rest / 2, client.right, bodyBottom);
            }
            place(m_plot.get(), plotArea.left + 1, plotArea.top, plotArea.Width() - 2, plotArea.Height());
            // The check fields get the same area as the plot, since only one of the two shows at a
            // time.
            placeCheck(plotArea, false);
        }
        m_rearrange = 0;
        // This must follow the placing, which has shown both plot and check fields; on the
        // hand-held layout it hides one of them again. The plot is drawn last, when its window has
        // its new size.
        UpdateControls();
        DrawPlot();
    }
    Default();
}
