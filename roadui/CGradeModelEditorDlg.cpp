/*
 * Edits the zones on each side of a road's template and shows them as a grid, a section drawing
 * and, on the desktop, a display in the map. SetTemplate takes a backup, after which edits go
 * straight into the live surface: OK has nothing to write back, and Cancel copies the backup over
 * it. The handlers share the current side, the selected zone, its row and the station, and finish
 * by refilling the grid or redrawing the section. Layout waits for OnPaint, which runs it when
 * m_arrange is set. Close hands control back to the road editor.
 */
#include "roadui/CGradeModelEditorDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_point.h"
#include "mapview/CNDCControl.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "mapview/dp_geometry.h"
#include "model/CCgPoints.h"
#include "platform/grid/GridCellCombo.h"
#include "platform/grid/GridCtrl.h"
#include "platform/scene/Scene.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/ImageList.h"
#include "platform/win/Menu.h"
#include "roads/CAlignment.h"
#include "roads/CGradeSurface.h"
#include "roadui/CAlignSettings.h"
#include "roadui/CZoneModifierDlg.h"
#include "roadui/RoadEditorSupport.h"
#include "ui/GridExtensions.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "ui/PointIdEdit.h"
#include "ui/PopupMenuOnScreen.h"
#include "ui/ToolButton.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace {

// Both dialog IDs share this layout; the desktop one also gets a caption. The positions are
// starting values, since OnPaint places the controls again from the real client size. The zone
// grid is not in the list because OnInitDialog creates it.
DialogTemplate MakeGradeModelEditorTemplate(UINT id)
{
    DialogTemplate t = MakeEmptyDialogTemplate(id);
    t.cx = 212;
    t.cy = 233;
    if (id == CGradeModelEditorDlg::IDD)
        t.caption = "Template Editor";
    const DWORD button = BS_PUSHBUTTON | WS_TABSTOP;
    t.AddItem("Static", "Station", CGradeModelEditorDlg::IdStationLabel, 2, 2, 40, 12, SS_LEFT);
    t.AddItem(
        "Edit", "", CGradeModelEditorDlg::IdStation, 44, 1, 166, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
    t.AddItem("ScrollBar", "", CGradeModelEditorDlg::IdSlider, 2, 16, 208, 10, SBS_HORZ | WS_TABSTOP);
    t.AddItem("Button", "Zone View", CGradeModelEditorDlg::IdZoneView, 2, 27, 100, 22, BS_GROUPBOX);
    t.AddItem("Button", "Left", CGradeModelEditorDlg::IdLeft, 6, 36, 44, 11,
        BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP);
    t.AddItem("Button", "Right", CGradeModelEditorDlg::IdRight, 52, 36, 44, 11, BS_AUTORADIOBUTTON);
    t.AddItem("Button", "View Zone Modifiers", CGradeModelEditorDlg::IdViewModifiers, 106, 36, 104, 11,
        BS_AUTOCHECKBOX | BS_MULTILINE | WS_TABSTOP);
    t.AddItem("Button", "Commands", CGradeModelEditorDlg::IdCommands, 52, 200, 50, 16, button);
    t.AddItem("Button", "Section View", CGradeModelEditorDlg::IdSectionView, 103, 200, 50, 16, button);
    t.AddItem("Button", "Show 2D GradeModel", CGradeModelEditorDlg::IdShow2D, 1, 182, 70, 16, button);
    t.AddItem("Button", "Show 3D GradeModel", CGradeModelEditorDlg::IdShow3D, 72, 182, 70, 16, button);
    t.AddItem("Button", "Solid", CGradeModelEditorDlg::IdSolid, 143, 182, 68, 16, button);
    t.AddItem("Static", "", CGradeModelEditorDlg::IdPreview, 2, 130, 208, 50, SS_LEFT);
    return t;
}
DialogTemplate MakeGradeModelEditorDesktopTemplate()
{
    return MakeGradeModelEditorTemplate(CGradeModelEditorDlg::IDD);
}
DialogTemplate MakeGradeModelEditorHandheldTemplate()
{
    return MakeGradeModelEditorTemplate(CGradeModelEditorDlg::IddHandheld);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeGradeModelEditorDesktopTemplate);
KW_REGISTER_DIALOG_TEMPLATE(MakeGradeModelEditorHandheldTemplate);

// Whether a zone's range holds the station (an unset end leaves it open).
bool ZoneCoversStation(const CZone* zone, double station)
{
    // Both ends are inclusive: with zones from 0 to 100 and from 100 to 200, station 100 is
    // covered by both, and each gets a row in the grid.
    return (!zone->HasStaStart() || zone->GetStaStart() <= station)
        && (!zone->HasStaEnd() || station <= zone->GetStaEnd());
}

// Removes `zone` from its side's list (it is not deleted).
void UnlistZone(CZones* zones, CZone* zone)
{
    CZoneCollection& list = zones->GetZoneCollection();
    if (POSITION pos = list.Find(zone))
        list.RemoveAt(pos);
}

// Deletes the zone and its map segment.
void DeleteZoneWithDisplay(CZone* zone)
{
    // A key of 0 means the zone has no segment in the map. The segment has to go first, because
    // its key is read from the zone that is about to be deleted.
    if (zone->GetSegmentKey() != 0)
        scene_delete_by_key(zone->GetSegmentKey());
    delete zone;
}

} // namespace

IMPLEMENT_DYNAMIC(CGradeModelEditorDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CGradeModelEditorDlg, CXGDialog)
ON_BN_CLICKED(CGradeModelEditorDlg::IdLeft, OnLeft)
ON_BN_CLICKED(CGradeModelEditorDlg::IdRight, OnRight)
ON_BN_CLICKED(CGradeModelEditorDlg::IdViewModifiers, OnViewModifiers)
ON_BN_CLICKED(CGradeModelEditorDlg::IdSectionView, OnSectionView)
ON_BN_CLICKED(CGradeModelEditorDlg::IdShow2D, OnShow2D)
ON_BN_CLICKED(CGradeModelEditorDlg::IdShow3D, OnShow3D)
ON_BN_CLICKED(CGradeModelEditorDlg::IdSolid, OnSolid)
ON_BN_CLICKED(CGradeModelEditorDlg::IdCommands, OnCommands)
ON_EN_KILLFOCUS(CGradeModelEditorDlg::IdStation, OnStationKillFocus)
ON_NOTIFY(NM_CLICK, CGradeModelEditorDlg::IdGrid, OnGridClick)
ON_NOTIFY(GVN_ENDLABELEDIT, CGradeModelEditorDlg::IdGrid, OnEndEdit)
ON_WM_HSCROLL()
ON_WM_PAINT()
END_MESSAGE_MAP()

CGradeModelEditorDlg::CGradeModelEditorDlg(CWnd* parent)
    : CXGDialog(road_editor::OnDesktop() ? IDD : IddHandheld, parent)
{
}

CGradeModelEditorDlg::~CGradeModelEditorDlg()
{
    // The zone editor was given a pointer to this dialog, so it goes first. The window is
    // destroyed here in the body, while the subclassed controls held as members still exist, since
    // members are destroyed after it.
    m_zoneEditor.reset();
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

CToolButton* CGradeModelEditorDlg::GetToolButton(UINT id) const
{
    switch (id) {
    case IdCommands:
        return m_commands.get();
    case IdSectionView:
        return m_sectionView.get();
    case IdShow2D:
        return m_show2D.get();
    case IdShow3D:
        return m_show3D.get();
    case IdSolid:
        return m_solid.get();
    default:
        return nullptr;
    }
}

bool CGradeModelEditorDlg::IsChecked(UINT id) const
{
    CToolButton* button = GetToolButton(id);
    return button != nullptr && button->GetSafeHwnd() != nullptr && button->GetCheck() != 0;
}

void CGradeModelEditorDlg::GetFrame(double* minX, double* maxX, double* minY, double* maxY) const
{
    *minX = m_frame[0];
    *maxX = m_frame[1];
    *minY = m_frame[2];
    *maxY = m_frame[3];
}

BOOL CGradeModelEditorDlg::OnInitDialog()
{
    m_arrange = 1;
    const bool desktop = road_editor::OnDesktop();
    SetCaption(LoadStr(25777, "GradeModel Editor"));
    SetHelpTopic("manual_entry_template.htm");
    CKestrelwickApp* app = GetApp();
    // Icons only on a portrait screen.
    if (app != nullptr && !app->IsLandscape()) {
        SetButton1(CString());
        SetButton2(CString());
    }
    CXGDialog::OnInitDialog();
    struct Button {
        std::unique_ptr<CToolButton>* button;
        UINT id, tipId;
        const char* tip;
        BOOL toggle;
    };
    const Button buttons[5] = {
        { &m_commands, IdCommands, 25778, "Template Editor Commands", FALSE },
        { &m_sectionView, IdSectionView, 25780, "View Template Section", TRUE },
        { &m_show2D, IdShow2D, 25781, "Display GradeModel Zones in plan", TRUE },
        { &m_show3D, IdShow3D, 25782, "Display GradeModel Zones in 3D", TRUE },
        { &m_solid, IdSolid, 25783, "Show/Hide Faces", TRUE },
    };
    for (const Button& b : buttons) {
        *b.button = std::make_unique<CToolButton>();
        (*b.button)->SubclassDlgItem(b.id, this);
        // On the hand-helds the tool buttons take a 12-pixel font of their
        // own: in the dialog's, "Commands" overruns a quarter of the narrow
        // screen.
        (*b.button)->Configure(
            this, b.id, 0, LoadStr(b.tipId, b.tip), b.toggle, desktop ? FALSE : TRUE, desktop ? 13 : 12, FALSE);
        (*b.button)->SetCheck(0);
    }
    m_sectionView->SetCheck(desktop ? 1 : 0);
    if (!desktop)
        for (CToolButton* b : { m_show2D.get(), m_show3D.get(), m_solid.get() })
            b->ShowWindow(SW_HIDE);
    m_stationEdit = std::make_unique<CPointIdEdit>();
    m_stationEdit->SubclassDlgItem(IdStation, this);
    m_stationEdit->SetActions(CPointIdEdit::ActionKeyPadOnly, this);
    m_slider = std::make_unique<CScrollBar>();
    m_slider->SubclassDlgItem(IdSlider, this);
    m_preview = std::make_unique<CNDCControl>();
    m_preview->SubclassDlgItem(IdPreview, this);
    m_grid = std::make_unique<CGridCtrl>();
    m_grid->Create(CRect(0, 0, 10, 10), this, IdGrid);
    CCgPoints::RegisterRowIcons();
    m_images = std::make_unique<CImageList>();
    if (m_images->Create(430, 16, 1, RGB(255, 255, 255)))
        m_grid->SetImageList(m_images.get());
    if (desktop)
        FitDesktopHeight();
    return TRUE;
}

void CGradeModelEditorDlg::FitDesktopHeight()
{
    // The desktop's dialog is the emulated screen, 240 pixels high, but the
    // desktop layout stacks the station rows, the zone grid, a 128-pixel
    // section view and a row of map buttons above the bottom buttons: at
    // that height the grid would keep a sliver of its first row. The
    // window grows down (up where the screen ends) until the grid shows
    // its heading and three rows with the section view on.
    constexpr int kButton = 32;
    constexpr int kRow = 24;
    // Besides kTopRows this adds up to 315: 22, then 98 for the heading and three rows, 128 for
    // the section view, 33 for the map buttons, and 2 and 32 for the bottom buttons.
    const int needed = 20 + 2 + kTopRows + (kRow + 3 * kRow + 2) + 4 * kButton + 33 + 2 + kButton;
    CRect client;
    GetClientRect(&client);
    if (client.Height() >= needed)
        return;
    CRect window = m_placement;
    window.bottom += needed - client.Height();
    const int screenBottom = ::GetSystemMetrics(SM_CYSCREEN);
    // Moves the window up by what runs off the screen, but no further than the screen's top. On a
    // screen 768 high with the bottom at 800, a window whose top is at 300 moves up 32; one whose
    // top is at 10 moves up just 10.
    if (window.bottom > screenBottom)
        window.OffsetRect(0, std::max(-window.top, screenBottom - window.bottom));
    m_placement = window;
    MoveWindow(&m_placement, TRUE);
    m_arrange = 1;
}

// What belongs to an earlier road is reset before the null check, so a road without a grade
// surface leaves the dialog with no template, no sides and a result of 0. The dynamic_cast gives
// null for a surface of another class, which ends in the same way.
void CGradeModelEditorDlg::SetTemplate(CAlignment* road, CAlignSettings* roadEditor)
{
    m_template
        = road != nullptr ? dynamic_cast<CGradeSurface*>(road->GetRoadSettings().gradeSurface) : nullptr;
    m_backup.reset();
    m_roadEditor = roadEditor;
    m_selectedZone = nullptr;
    m_currentRow = 0;
    m_leftZones = nullptr;
    m_rightZones = nullptr;
    m_currentZones = nullptr;
    m_alignment = nullptr;
    m_result = 0;
    if (m_template == nullptr)
        return;
    m_backup = std::make_unique<CGradeSurface>();
    m_backup->CopyFrom(*m_template);
    SetCaption(LoadStr(25795, "Template: ") + m_template->GetName());
    CZonesCollection& sides = m_template->GetZonesCollection();
    for (POSITION pos = sides.GetHeadPosition(); pos != nullptr;) {
        CZones* zones = sides.GetNext(pos);
        if (zones == nullptr)
            continue;
        if (zones->GetSide() == CZones::kSideLeft)
            m_leftZones = zones;
        else if (zones->GetSide() == CZones::kSideRight)
            m_rightZones = zones;
    }
    // The road the template was opened for, not the first of its name.
    m_alignment = road;
    if (m_alignment != nullptr) {
        m_station = m_alignment->GetStaStart();
        // The slider works in whole stations, so both ends are cut to integers: a start of 1000.6
        // with a length of 250.7 gives 1000 to 1251. OnSliderScroll makes up for the fraction lost
        // at the start.
        if (m_slider != nullptr)
            m_slider->SetScrollRange(static_cast<int>(m_alignment->GetStaStart()),
                static_cast<int>(m_alignment->GetStaStart() + m_alignment->GetLength()));
    } else {
        m_station = 0.0;
        if (m_slider != nullptr)
            m_slider->SetScrollRange(0, 0);
    }
    if (road_editor::OnDesktop())
        if (CMainFrame* frame = GetAppMainFrame())
            frame->SetNormalDisplay(0);
    if (GetSafeHwnd() != nullptr)
        CheckRadioButton(IdLeft, IdRight, IdLeft);
    // Side 1 is the left, matching the radio button checked above. The full grid fill behind this
    // call also sets m_currentZones, which the refresh in OnViewModifiers relies on.
    SelectSide(1);
    LoadStationControls();
    OnViewModifiers();
    m_arrange = 1;
}

void CGradeModelEditorDlg::RefreshView()
{
    FillZoneGrid(m_selectedZone, false);
    DrawTemplateSection();
}

// 1 stands for the left side and 0 for the right. The full fill is needed here, because that is
// where m_currentZones and the heading are switched to the new side.
void CGradeModelEditorDlg::SelectSide(int side)
{
    m_currentSide = side;
    FillZoneGrid(nullptr, false);
    DrawTemplateSection();
}

void CGradeModelEditorDlg::LoadStationControls()
{
    if (m_stationEdit != nullptr && m_stationEdit->GetSafeHwnd() != nullptr)
        m_stationEdit->SetWindowText(road_editor::Station(m_station));
    if (m_slider != nullptr && m_slider->GetSafeHwnd() != nullptr)
        m_slider->SetScrollPos(static_cast<int>(m_station));
}

void CGradeModelEditorDlg::OnStationKillFocus()
{
    if (m_stationEdit == nullptr)
        return;
    CString text;
    m_stationEdit->GetWindowText(text);
    text.Trim();
    double station = 0.0;
    // Text that reads as no station keeps the station there was.
    if (text.IsEmpty() || road_editor::ParseTypedDistance(text, &station))
        m_station = text.IsEmpty() ? 0.0 : station;
    // Rewrites the box in the standard form whatever was typed, which also puts the old station
    // back after text that could not be read. Empty text counts as station 0.
    LoadStationControls();
    DrawTemplateSection();
    FillZoneGrid(m_selectedZone, true);
}

void CGradeModelEditorDlg::OnHScroll(UINT code, UINT position, CScrollBar* bar)
{
    if (bar != nullptr && bar->GetDlgCtrlID() == static_cast<int>(IdSlider)) {
        // Arrow and page steps carry no position: the bar's own is taken.
        const bool tracking = code == SB_THUMBTRACK || code == SB_THUMBPOSITION;
        // Line and page steps move by 1 and 10 from where the bar stands: at 250 a page right asks
        // for 260. The position is read back after it is set, so that OnSliderScroll gets what the
        // bar accepted. The end of a scroll moves nothing here but is still passed on, because the
        // grid is refilled then.
        if (!tracking && m_slider != nullptr) {
            int pos = m_slider->GetScrollPos();
            if (code == SB_LINELEFT || code == SB_PAGELEFT)
                pos -= code == SB_LINELEFT ? 1 : 10;
            else if (code == SB_LINERIGHT || code == SB_PAGERIGHT)
                pos += code == SB_LINERIGHT ? 1 : 10;
            m_slider->SetScrollPos(pos);
            position = static_cast<UINT>(m_slider->GetScrollPos());
        }
        OnSliderScroll(code, static_cast<int>(position));
        return;
    }
    CXGDialog::OnHScroll(code, position, bar);
}

void CGradeModelEditorDlg::OnSliderScroll(UINT code, int position)
{
    m_station = position;
    // The slider's range begins at the road's start cut to an integer, so its first position can
    // lie before the road: with a start of 1000.6, position 1000 becomes station 1000.6.
    if (m_alignment != nullptr && m_station < m_alignment->GetStaStart())
        m_station = m_alignment->GetStaStart();
    DrawTemplateSection();
    if (code == SB_ENDSCROLL)
        FillZoneGrid(m_selectedZone, true);
    LoadStationControls();
}

void CGradeModelEditorDlg::OnViewModifiers()
{
    // The box is read when there is a window; before that the flag keeps its value. With the flag
    // set, widths and vertical values are computed at the station, so the station controls are
    // enabled and the rows become read-only. Without it the zones' start values are shown and can
    // be edited.
    if (CWnd* box = GetSafeHwnd() != nullptr ? GetDlgItem(IdViewModifiers) : nullptr)
        m_viewModifiers = static_cast<CButton*>(box)->GetCheck() != 0 ? 1 : 0;
    if (m_stationEdit != nullptr && m_stationEdit->GetSafeHwnd() != nullptr)
        m_stationEdit->EnableWindow(m_viewModifiers != 0 ? TRUE : FALSE);
    if (m_slider != nullptr && m_slider->GetSafeHwnd() != nullptr)
        m_slider->EnableWindow(m_viewModifiers != 0 ? TRUE : FALSE);
    FillZoneGrid(m_selectedZone, true);
    DrawTemplateSection();
}

void CGradeModelEditorDlg::OnLeft()
{
    SelectSide(1);
}

void CGradeModelEditorDlg::OnRight()
{
    SelectSide(0);
}

void CGradeModelEditorDlg::OnSectionView()
{
    m_arrange = 1;
    if (GetSafeHwnd() != nullptr)
        Invalidate();
    if (IsChecked(IdSectionView))
        DrawTemplateSection();
}

void CGradeModelEditorDlg::OnShow2D()
{
    // 2D and 3D exclude each other, but both may be off, in which case ShowZonesInMap clears the
    // display.
    if (IsChecked(IdShow2D) && m_show3D != nullptr)
        m_show3D->SetCheck(0);
    DrawTemplateSection();
}

void CGradeModelEditorDlg::OnShow3D()
{
    if (IsChecked(IdShow3D) && m_show2D != nullptr)
        m_show2D->SetCheck(0);
    DrawTemplateSection();
}

void CGradeModelEditorDlg::OnSolid()
{
    DrawTemplateSection();
}

void CGradeModelEditorDlg::OnCommands()
{
    CMenu menu;
    menu.CreatePopupMenu();
    const UINT needsZone = m_selectedZone != nullptr ? MF_STRING : (MF_STRING | MF_GRAYED);
    menu.AppendMenu(MF_STRING, CmdAddZone, LoadStr(CmdAddZone, "Add Zone"));
    menu.AppendMenu(MF_STRING, CmdDeleteZone, LoadStr(CmdDeleteZone, "Delete Zone"));
    menu.AppendMenu(MF_STRING, CmdClearAll, LoadStr(CmdClearAll, "Clear All"));
    menu.AppendMenu(MF_STRING, CmdMirrorLeftToRight, LoadStr(CmdMirrorLeftToRight, "Mirror Left to Right"));
    menu.AppendMenu(MF_STRING, CmdMirrorRightToLeft, LoadStr(CmdMirrorRightToLeft, "Mirror Right to Left"));
    menu.AppendMenu(needsZone, CmdMoveIn, LoadStr(CmdMoveIn, "Move Zone In (towards C/L)"));
    menu.AppendMenu(needsZone, CmdMoveOut, LoadStr(CmdMoveOut, "Move Zone Out"));
    menu.AppendMenu(MF_STRING, CmdAdvancedEdit, LoadStr(CmdAdvancedEdit, "Advanced Zone Edit..."));
    CRect window;
    if (m_commands != nullptr)
        m_commands->GetWindowRect(&window);
    // TPM_RETURNCMD makes the menu return the chosen ID instead of sending a command message, so
    // the ID is passed to OnCommand by hand; 0 means that nothing was chosen. Aligning the menu's
    // bottom with the button's top edge makes it open above the button.
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenuOnScreen(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_BOTTOMALIGN, window.left, window.top, this));
    if (chosen != 0)
        OnCommand(chosen, 0);
}

BOOL CGradeModelEditorDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A control's notification carries its window handle in lParam, so 0 marks a menu choice. What
    // is not matched here goes to the base class, which is also how the button clicks reach the
    // message map.
    if (lParam == 0) {
        switch (LOWORD(wParam)) {
        case CmdAddZone:
            OnAddZone();
            return TRUE;
        case CmdDeleteZone:
            OnDeleteZone();
            return TRUE;
        case CmdClearAll:
            OnClearAll();
            return TRUE;
        case CmdMirrorLeftToRight:
            OnMirrorLeftToRight();
            return TRUE;
        case CmdMirrorRightToLeft:
            OnMirrorRightToLeft();
            return TRUE;
        case CmdMoveIn:
            OnMoveIn();
            return TRUE;
        case CmdMoveOut:
            OnMoveOut();
            return TRUE;
        case CmdAdvancedEdit:
            OnAdvancedEdit();
            return TRUE;
        default:
            break;
        }
    }
    return CXGDialog::OnCommand(wParam, lParam);
}

// Lists the zones of the current side that cover the station, in order of priority, below the
// heading in row 0. A full fill sets the grid up again and picks m_currentZones from
// m_currentSide; a refresh keeps both and writes over the rows in place, adding rows where there
// are too few. `select` gets the focus cell if it has a row; m_selectedZone is left alone.
void CGradeModelEditorDlg::FillZoneGrid(CZone* select, bool refreshOnly)
{
    if (m_grid == nullptr)
        return;
    if (!refreshOnly) {
        m_grid->DeleteAllItems();
        m_grid->SetColumnCount(5);
        m_grid->SetFixedRowCount(1);
        m_grid->SetFixedColumnCount(0);
        m_grid->SetRowCount(1);
        m_grid->SetEditable(TRUE);
        m_grid->SetListMode(FALSE);
        m_grid->SetSingleRowSelection(TRUE);
        m_grid->SetTrackFocusCell(FALSE);
        m_grid->SetFrameFocusCell(FALSE);
        m_grid->SetHeaderSort(FALSE);
        m_grid->SetFixedColumnSelection(FALSE);
        m_grid->SetFixedRowSelection(FALSE);
        m_currentZones = m_currentSide == 1 ? m_leftZones : m_rightZones;
        m_grid->SetItemText(
            0, 0, m_currentSide == 1 ? LoadStr(25796, "Left Zones") : LoadStr(25797, "Right Zones"));
        m_grid->SetItemText(0, 1, LoadStr(25798, "Width"));
        m_grid->SetItemText(0, 2, LoadStr(25784, "Vert Type"));
        m_grid->SetItemText(0, 3, LoadStr(25799, "Slope"));
        m_grid->SetItemText(0, 4, LoadStr(25800, "Vert Dist"));
        m_grid->SetRowHeight(0, road_editor::OnDesktop() ? 24 : 18);
    }
    int selectRow = 0;
    if (m_currentZones != nullptr) {
        int row = 1;
        // The walk goes by priority and not by list position: each step asks for the zone that
        // follows the last one's priority. That is why MoveZone can reorder the rows by exchanging
        // two priorities.
        for (CZone* zone = m_currentZones->NextZone(0); zone != nullptr;
             zone = m_currentZones->NextZone(zone->GetPriority())) {
            if (!ZoneCoversStation(zone, m_station))
                continue;
            if (row >= m_grid->GetRowCount()) {
                m_grid->InsertRow(nullptr);
                m_grid->SetRowHeight(row, road_editor::OnDesktop() ? 24 : 18);
            }
            FillZoneRow(row, zone);
            if (zone == select)
                selectRow = row;
            ++row;
        }
    }
    if (selectRow > 0)
        m_grid->SetFocusCell(selectRow, 1);
    m_grid->Invalidate();
    m_arrange = 1;
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

void CGradeModelEditorDlg::FillZoneRow(int row, CZone* zone)
{
    double width = 0.0;
    double value = 0.0;
    int type = zone->GetStartVertType();
    if (m_viewModifiers != 0) {
        width = zone->WidthAtStation(m_station);
        value = zone->VerticalValueAtStation(m_station, &type);
    } else {
        width = zone->HasStartWidth() ? zone->GetStartWidth() : 0.0;
        value = zone->HasStartVertValue() ? zone->GetStartVertValue() : 0.0;
    }
    // The zone holds one vertical value, read as a slope or a distance according to its type. The
    // other one is derived from it and the width, so the row can show both.
    const bool slope = type == kZoneVertSlope;
    const double slopeValue = slope ? value : road_editor::SlopeOfRise(value, width);
    const double rise = slope ? road_editor::RiseOfSlope(value, width) : value;
    // States left from an earlier fill are cleared first: when the type changes, the read-only
    // mark has to move from one of the last two columns to the other.
    for (int col = 0; col < 5; ++col) {
        m_grid->SetItemState(row, col, 0);
        m_grid->SetItemBkColour(row, col);
    }
    m_grid->SetItemImage(row, 0, row == m_currentRow ? kCurrentRowImage : -1);
    // The zone's address is kept in column 0, where the click, edit and move handlers read it
    // back. The grid does not own the zone, so after a zone is deleted the rows must be filled
    // again before they are used.
    m_grid->SetItemData(row, 0, reinterpret_cast<LPARAM>(zone));
    m_grid->SetItemText(row, 0, zone->GetName());
    m_grid->SetItemText(row, 1, road_editor::Length(std::fabs(width)));
    m_grid->SetItemText(row, 2, slope ? LoadStr(25801, "Slope") : LoadStr(25806, "Vert Dist"));
    m_grid->SetCellKind(row, 2,
        std::make_shared<CGridCellCombo>(
            std::initializer_list<CString> { LoadStr(25801, "Slope"), LoadStr(25806, "Vert Dist") }));
    m_grid->SetItemText(row, 3, road_editor::Percent(slopeValue));
    m_grid->SetItemText(row, 4, road_editor::Distance(rise));
    // The derived column is read-only: Vert Dist for a slope, Slope for a distance.
    road_editor::MarkReadOnly(m_grid.get(), row, slope ? 4 : 3);
    // Values computed at the station are not edited here.
    if (m_viewModifiers != 0)
        for (int col = 0; col < 5; ++col)
            road_editor::MarkReadOnly(m_grid.get(), row, col);
}

void CGradeModelEditorDlg::HatchSelectedZone()
{
    // Both sides are visited, so that a zone hatched earlier goes back to solid whichever side it
    // is on. Zones without a segment, or whose segment does not open, are skipped before there is
    // anything to close.
    for (CZones* zones : { m_leftZones, m_rightZones }) {
        if (zones == nullptr)
            continue;
        CZoneCollection& list = zones->GetZoneCollection();
        for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
            CZone* zone = list.GetNext(pos);
            if (zone == nullptr || zone->GetSegmentKey() == 0
                || scene_open_segment_by_key(zone->GetSegmentKey()) == kSceneNoKey)
                continue;
            if (zone == m_selectedZone)
                scene_set_face_pattern("//");
            else
                scene_set_face_pattern("solid");
            scene_close_segment();
        }
    }
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
}

void CGradeModelEditorDlg::OnGridClick(NMHDR* header, LRESULT* result)
{
    const auto* tap = reinterpret_cast<const NM_GRIDVIEW*>(header);
    *result = 0;
    if (m_grid == nullptr || tap->iRow < 1 || tap->iRow >= m_grid->GetRowCount())
        return;
    // The old row can be gone after a refill, hence the range check. Its mark is cleared before
    // the new one is set, so a tap on the current row keeps its mark.
    if (m_currentRow > 0 && m_currentRow < m_grid->GetRowCount())
        m_grid->SetItemImage(m_currentRow, 0, -1);
    m_grid->SetItemImage(tap->iRow, 0, kCurrentRowImage);
    m_selectedZone = reinterpret_cast<CZone*>(m_grid->GetItemData(tap->iRow, 0));
    m_currentRow = tap->iRow;
    if (road_editor::OnDesktop())
        HatchSelectedZone();
    if (IsChecked(IdSectionView))
        DrawTemplateSection();
    // The vertical type is chosen from its list: a tap opens it, or ends an edit.
    if (tap->iColumn == 2) {
        m_grid->SetFocusCell(tap->iRow, 2);
        m_grid->SendMessage(WM_KEYDOWN, m_grid->IsEditing() ? VK_ESCAPE : VK_F2, 0);
    }
    m_grid->Invalidate();
}

// Writes one typed cell into the zone behind the row. Widths and vertical values go into both the
// start and the end, so an entry here makes the two ends equal. Entries are refused while
// modifiers are shown, because the cells then hold values computed at the station and not the
// zone's own.
void CGradeModelEditorDlg::ApplyEntry(int row, int col, const CString& text)
{
    auto* zone = reinterpret_cast<CZone*>(m_grid->GetItemData(row, 0));
    if (zone == nullptr || m_viewModifiers != 0)
        return;
    CString trimmed = text;
    trimmed.Trim();
    const bool slope = zone->GetStartVertType() == kZoneVertSlope;
    double value = 0.0;
    switch (col) {
    case 0:
        zone->SetName(text);
        break;
    case 1:
        // A width of 0 or less changes nothing; one typed is on the ground,
        // as every length of the road editors.
        if (road_editor::ParseTypedLength(trimmed, &value) && value > 0.0) {
            zone->SetStartWidth(value);
            zone->SetEndWidth(value);
        }
        break;
    case 2: {
        const int type
            = strcasecmp(trimmed, LoadStr(25801, "Slope")) == 0 ? kZoneVertSlope : kZoneVertDistance;
        const int old = zone->GetStartVertType();
        const double width = zone->HasStartWidth() ? zone->GetStartWidth() : 0.0;
        const double current = zone->HasStartVertValue() ? zone->GetStartVertValue() : 0.0;
        // The value is converted across the start width, so that a rise turns into the equivalent
        // slope or back. For example, a zone that changes from Vert Dist to Slope gets the slope
        // the grid already showed as derived. A type that is neither of the two has its value left
        // as it is, and just the type is replaced.
        if (old == kZoneVertDistance && type == kZoneVertSlope)
            value = road_editor::SlopeOfRise(current, width);
        else if (old == kZoneVertSlope && type == kZoneVertDistance)
            value = road_editor::RiseOfSlope(current, width);
        if (old != type && (old == kZoneVertSlope || old == kZoneVertDistance)) {
            zone->SetStartVertValue(value);
            zone->SetEndVertValue(value);
        }
        zone->SetStartVertType(type);
        zone->SetEndVertType(type);
        break;
    }
    case 3:
        // The leading number is stored without scaling. Empty text is ignored, and so is an entry
        // for a zone held as a distance, which backs up the read-only mark on the cell.
        if (slope && !trimmed.IsEmpty()) {
            value = CUnitsSettings::ParseLeadingNumber(trimmed);
            zone->SetStartVertValue(value);
            zone->SetEndVertValue(value);
        }
        break;
    case 4:
        if (!slope && road_editor::ParseTypedDistance(trimmed, &value)) {
            zone->SetStartVertValue(value);
            zone->SetEndVertValue(value);
        }
        break;
    default:
        break;
    }
}

void CGradeModelEditorDlg::OnEndEdit(NMHDR* header, LRESULT* result)
{
    const auto* info = reinterpret_cast<const GV_DISPINFO*>(header);
    // The cell shows what the zone holds afterwards, not the typed text.
    *result = -1;
    if (m_grid == nullptr || info->item.row < 1 || info->item.row >= m_grid->GetRowCount())
        return;
    if (!GridEditChangesCell(m_grid.get(), header))
        return;
    ApplyEntry(info->item.row, info->item.col, info->item.strText);
    // The typed text is refused above, so the row is filled again from the zone. This also updates
    // the derived column and moves the read-only mark after a change of type.
    if (auto* zone = reinterpret_cast<CZone*>(m_grid->GetItemData(info->item.row, 0)))
        FillZoneRow(info->item.row, zone);
    m_grid->Invalidate();
    DrawTemplateSection();
    LoadStationControls();
}

CString CGradeModelEditorDlg::SideWord(UINT leftId, UINT rightId) const
{
    const bool left = m_currentZones != nullptr && m_currentZones->IsLeft();
    return left ? LoadStr(leftId, "Left") : LoadStr(rightId, "Right");
}

void CGradeModelEditorDlg::OnAddZone()
{
    if (m_currentZones == nullptr)
        return;
    CZoneCollection& list = m_currentZones->GetZoneCollection();
    auto* zone = new CZone(m_currentZones);
    CString name;
    name.Format(LoadFormatStr(25805, "Zone %d"), list.GetCount() + 1);
    zone->SetName(name);
    if (m_alignment != nullptr) {
        zone->SetStaStart(m_alignment->GetStaStart());
        zone->SetStaEnd(m_alignment->DistanceToStation(m_alignment->GetLength()));
    }
    zone->SetStartWidth(0.0);
    zone->SetEndWidth(0.0);
    zone->SetStartVertValue(0.0);
    zone->SetEndVertValue(0.0);
    zone->SetStartVertType(kZoneVertSlope);
    zone->SetEndVertType(kZoneVertSlope);
    int highest = 0;
    for (CZone* z = m_currentZones->NextZone(0); z != nullptr; z = m_currentZones->NextZone(z->GetPriority()))
        highest = z->GetPriority();
    // The new zone goes 1000 after the last one: an empty side gives 1000, a highest priority of
    // 3000 gives 4000. The walk runs in ascending order, so the last zone visited has the highest
    // priority. The wide step leaves numbers free between neighbours.
    zone->SetPriority(highest + 1000);
    list.AddTail(zone);
    FillZoneGrid(zone, false);
    DrawTemplateSection();
}

void CGradeModelEditorDlg::OnDeleteZone()
{
    if (m_selectedZone == nullptr || m_currentZones == nullptr)
        return;
    CString text;
    text.Format(LoadFormatStr(25809, "Delete %s Zone %s?"), SideWord(25807, 25808).c_str(),
        m_selectedZone->GetName().c_str());
    if (CMessageDlg(GetCaption(), this).ConfirmBeforeLosing(text) != 1)
        return;
    UnlistZone(m_currentZones, m_selectedZone);
    DeleteZoneWithDisplay(m_selectedZone);
    // Both are cleared before the refill and redraw: otherwise FillZoneRow would mark the old row,
    // and DrawTemplateSection would ask for the outer edge of a zone that no longer exists.
    m_selectedZone = nullptr;
    m_currentRow = 0;
    FillZoneGrid(nullptr, false);
    DrawTemplateSection();
}

void CGradeModelEditorDlg::DeleteZones(CZones* zones)
{
    if (zones == nullptr)
        return;
    CZoneCollection& list = zones->GetZoneCollection();
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        CZone* zone = list.GetNext(pos);
        if (zone == nullptr)
            continue;
        // Mirror refills the grid with m_selectedZone after this, so a selection that points into
        // the deleted side has to be dropped here.
        if (zone == m_selectedZone) {
            m_selectedZone = nullptr;
            m_currentRow = 0;
        }
        DeleteZoneWithDisplay(zone);
    }
    list.RemoveAll();
}

void CGradeModelEditorDlg::OnClearAll()
{
    if (m_currentZones == nullptr)
        return;
    CString text;
    text.Format(LoadFormatStr(25804, "Delete All Zones on %s?"), SideWord(25802, 25803).c_str());
    if (CMessageDlg(GetCaption(), this).ConfirmBeforeLosing(text) != 1)
        return;
    DeleteZones(m_currentZones);
    m_selectedZone = nullptr;
    m_currentRow = 0;
    FillZoneGrid(nullptr, false);
    DrawTemplateSection();
}

void CGradeModelEditorDlg::Mirror(
    CZones* from, CZones* to, UINT titleId, const char* title, UINT textId, const char* text)
{
    if (from == nullptr || to == nullptr)
        return;
    if (!to->GetZoneCollection().IsEmpty()
        && CMessageDlg(LoadStr(titleId, title), this).ConfirmBeforeLosing(LoadStr(textId, text)) != 1)
        return;
    // The target side is replaced, not merged. `from` and `to` must be different sides, as they
    // are in both callers; with the same one this would delete the zones that are to be copied.
    DeleteZones(to);
    CZoneCollection& source = from->GetZoneCollection();
    for (POSITION pos = source.GetHeadPosition(); pos != nullptr;) {
        const CZone* zone = source.GetNext(pos);
        if (zone == nullptr)
            continue;
        auto* copy = new CZone(to);
        copy->CopyFrom(*zone);
        to->GetZoneCollection().AddTail(copy);
    }
    FillZoneGrid(m_selectedZone, false);
    DrawTemplateSection();
}

void CGradeModelEditorDlg::OnMirrorLeftToRight()
{
    Mirror(m_leftZones, m_rightZones, 25789, "Confirm Copy", 25790,
        "Confirm copy of left zone to right. Existing right zones will be over written.");
}

void CGradeModelEditorDlg::OnMirrorRightToLeft()
{
    Mirror(m_rightZones, m_leftZones, 25792, "Confirm Copy", 25793,
        "Confirm copy of right zone to left. All existing left zones will be over written.");
}

void CGradeModelEditorDlg::MoveZone(int delta)
{
    if (m_selectedZone == nullptr || m_grid == nullptr)
        return;
    // The neighbour is the zone in the next row, so zones that do not cover the station are passed
    // over. A move in from the first row or out from the last does nothing.
    const int other = m_currentRow + delta;
    if (other < 1 || other >= m_grid->GetRowCount())
        return;
    auto* neighbour = reinterpret_cast<CZone*>(m_grid->GetItemData(other, 0));
    if (neighbour == nullptr)
        return;
    // Exchanging priorities keeps the same set of numbers in use. With rows at 1000, 2000 and
    // 3000, moving row 3 in gives that zone 2000 and its neighbour 3000. m_currentRow goes from 3
    // to 2 before the fill, so that the marker follows the zone.
    const int priority = neighbour->GetPriority();
    neighbour->SetPriority(m_selectedZone->GetPriority());
    m_selectedZone->SetPriority(priority);
    m_currentRow = other;
    FillZoneGrid(m_selectedZone, false);
    DrawTemplateSection();
}

void CGradeModelEditorDlg::OnMoveIn()
{
    MoveZone(-1);
}

void CGradeModelEditorDlg::OnMoveOut()
{
    MoveZone(1);
}

void CGradeModelEditorDlg::OnAdvancedEdit()
{
    if (m_selectedZone == nullptr) {
        CMessageDlg(GetCaption(), this).ShowOk(LoadStr(25785, "A zone must first be selected."));
        return;
    }
    // Made at first use and kept for the next. This dialog is hidden while the zone editor is up,
    // and is passed along with the zone so that the editor can reach it.
    if (m_zoneEditor == nullptr)
        m_zoneEditor = std::make_unique<CZoneModifierDlg>();
    HideModeless();
    m_zoneEditor->ShowModeless(1);
    m_zoneEditor->SetZone(m_selectedZone, this);
}

// Draws the section into the preview's segment and, on the desktop, brings the map up to date.
// Handlers may call it at any time, because it returns early when there is no template, preview
// window or segment.
void CGradeModelEditorDlg::DrawTemplateSection()
{
    if (m_template == nullptr || m_preview == nullptr || m_preview->GetSafeHwnd() == nullptr)
        return;
    const SceneKey segment = m_preview->GetWindowSegment();
    if (segment == kSceneNoKey || scene_open_segment_by_key(segment) == kSceneNoKey)
        return;
    const bool desktop = road_editor::OnDesktop();
    const int mode = m_viewModifiers != 0 ? CZones::kModeAtStation : CZones::kModeStartValues;
    dp_flush_contents(".", "geometry,segments");
    scene_set_color("markers=blue,lines=dark blue");
    scene_set_marker_symbol("[*]");
    scene_set_line_weight(1.0);
    scene_set_marker_size(desktop ? 2.0 : 3.0);
    scene_set_visibility("lines=on,markers=on");
    m_template->DrawSection(m_station, 1.0, mode);

    // Missing extents (no zone on a side) get a frame of their own.
    double minX = m_template->GetMinOffset();
    double maxX = m_template->GetMaxOffset();
    double minY = m_template->GetMinVertical();
    double maxY = m_template->GetMaxVertical();
    // A minimum above 99999998 or a maximum below -99999989 counts as unset. With a maximum of 30
    // alone the frame runs from -30 to 30, with a minimum of -30 alone likewise, and with neither
    // from -50 to 50.
    const bool hasMaxX = maxX >= -99999989.0;
    if (minX > 99999998.0)
        minX = hasMaxX ? -maxX : -50.0;
    if (!hasMaxX)
        maxX = 2.0 * std::fabs(minX) + minX;
    if (minY > 99999998.0)
        minY = -20.0;
    // Without a maximum height both ends are replaced, giving -2 to 2. A flat section, where the
    // two are equal, is widened by 1 each way just below, so that the zoom box has a height.
    if (maxY < -99999989.0) {
        maxY = 2.0;
        minY = -2.0;
    }
    if (maxY == minY) {
        maxY += 1.0;
        minY -= 1.0;
    }
    // The centreline is drawn 20 section heights past both ends, well outside the zoom box: a
    // section from -2 to 2 has a height of 4 and gets a line from -82 to 82.
    const double h = maxY - minY;
    if (scene_open_segment("cl") != kSceneNoKey) {
        scene_set_color("line=black");
        scene_set_line_weight(1.0);
        scene_insert_line(0.0, minY - 20.0 * h, 0.0, 0.0, maxY + 20.0 * h, 0.0);
        scene_close_segment();
    }
    if (m_selectedZone != nullptr && m_currentZones != nullptr) {
        // The outer offset is negated for the left side, which is drawn on the negative side of
        // the centreline at 0.
        double x = m_currentZones->OuterOffset(m_selectedZone, m_station, mode);
        const double y = m_currentZones->OuterVertical(m_selectedZone, m_station, nullptr, mode);
        if (m_currentZones->IsLeft())
            x = -x;
        if (scene_open_segment("currentzone") != kSceneNoKey) {
            scene_set_color("marker=red");
            scene_set_line_pattern("...");
            scene_set_marker_symbol("[*]");
            scene_set_marker_size(desktop ? 6.0 : 4.0);
            scene_insert_marker(x, y, 0.0);
            scene_close_segment();
        }
    }
    // A tenth of the height is added above and below for the zoom: 0.4 for a height of 4. m_frame
    // keeps the box without it, and GetFrame returns that.
    const double margin = 0.1 * std::fabs(maxY - minY);
    if (maxX <= minX)
        maxX = 2.0 * std::fabs(minX) + minX;
    if (maxY <= minY)
        maxY = 2.0 * std::fabs(minY) + minY;
    scene_close_segment();
    m_frame[0] = minX;
    m_frame[1] = maxX;
    m_frame[2] = minY;
    m_frame[3] = maxY;
    m_preview->ZoomToBox(minX, maxX, minY - margin, maxY + margin, 0.05, 0);
    m_preview->Redraw();

    if (!desktop)
        return;
    ShowZonesInMap();
    CNDCView* view = GetAppMapView();
    CNDCModel* model = view != nullptr ? GetAppMapModel() : nullptr;
    if (model == nullptr)
        return;
    // The line across the road is replaced on each call. The 99 must match the one given to
    // AddConstructionLine below and to the clearing call in Close.
    model->ClearConstructionLines(99);
    if (m_alignment != nullptr) {
        cogo_point_rec from, to;
        cogo_point_init(&from);
        cogo_point_init(&to);
        if (m_alignment->PointAtStation(&from, m_station, minX, 0) == 1
            && m_alignment->PointAtStation(&to, m_station, maxX, 0) == 1) {
            from.elevation = model->GetOriginZ();
            to.elevation = model->GetOriginZ();
            model->AddConstructionLine(&from, &to, 1, 8, 99);
        }
    }
    CTemplateSection section = m_template->BuildCrossSection(m_station, false, m_alignment);
    if (section && scene_open_segment_by_key(view->GetSceneKey()) != kSceneNoKey) {
        if (scene_open_segment("workarea/xsect") != kSceneNoKey) {
            // Flushed whether or not 3D is on, so that turning 3D off removes the section drawn
            // before.
            dp_flush_contents(".", "everything");
            if (IsChecked(IdShow3D)) {
                scene_set_color("lines=red");
                scene_set_line_weight(3.0);
                section->DrawPlan();
            }
            scene_close_segment();
        }
        scene_close_segment();
    }
    view->Update(0);
}

void CGradeModelEditorDlg::ShowZonesInMap()
{
    if (m_template == nullptr)
        return;
    CNDCView* view = GetAppMapView();
    if (IsChecked(IdShow2D) || IsChecked(IdShow3D)) {
        m_template->DisplayZones(IsChecked(IdShow3D), IsChecked(IdSolid));
        // The template's segment is included in the map once; a non-zero m_mapInclude marks that,
        // and Close removes it by the same key. Later calls change what is shown through
        // DisplayZones alone.
        if (m_mapInclude == 0 && view != nullptr && m_template->GetSegmentKey() != 0)
            m_mapInclude = view->IncludeInWorkarea(m_template->GetSegmentKey());
        if (m_alignment != nullptr)
            m_alignment->DrawStationLabels(1);
    } else {
        m_template->ClearZoneDisplay();
    }
    if (view != nullptr)
        view->Update(0);
}

void CGradeModelEditorDlg::OnOK()
{
    if (m_template != nullptr)
        m_template->ClearZoneDisplay();
    Close(1);
}

void CGradeModelEditorDlg::OnCancel()
{
    if (m_template != nullptr) {
        // The display is cleared while the zones it was drawn from are still in place; CopyFrom
        // then puts the backup's contents over the template.
        m_template->ClearZoneDisplay();
        if (m_backup != nullptr)
            m_template->CopyFrom(*m_backup);
    }
    Close(0);
}

void CGradeModelEditorDlg::Close(int result)
{
    m_result = result;
    CNDCView* view = GetAppMapView();
    if (m_mapInclude != 0 && view != nullptr)
        view->DeleteByKey(m_mapInclude);
    m_mapInclude = 0;
    m_backup.reset();
    // The sides the dialog pointed at may have been replaced by the backup.
    m_leftZones = m_rightZones = m_currentZones = nullptr;
    m_selectedZone = nullptr;
    m_currentRow = 0;
    HideModeless();
    // The road editor gets control back and, after OK, saves the road data.
    if (CAlignSettings* roadEditor = m_roadEditor) {
        // The pointer is cleared before the calls, so that control is handed back once even if
        // they lead into Close again.
        m_roadEditor = nullptr;
        roadEditor->ShowModeless(1);
        roadEditor->LoadRoad(m_result);
    }
    CNDCModel* model = view != nullptr ? GetAppMapModel() : nullptr;
    if (model != nullptr) {
        model->ClearConstructionLines(99);
        if (scene_open_segment_by_key(view->GetSceneKey()) != kSceneNoKey) {
            if (scene_open_segment("workarea/xsect") != kSceneNoKey) {
                dp_flush_contents(".", "everything");
                scene_close_segment();
            }
            scene_close_segment();
        }
    }
    if (m_alignment != nullptr)
        m_alignment->DrawStationLabels(0);
    if (road_editor::OnDesktop()) {
        if (CMainFrame* frame = GetAppMainFrame())
            frame->SetNormalDisplay(1);
        if (view != nullptr)
            view->Update(0);
    }
}

void CGradeModelEditorDlg::OnPaint()
{
    CRect now;
    if (GetSafeHwnd() != nullptr)
        GetClientRect(&now);
    // A new size lays the dialog out again, as a content change does.
    if (now != m_laidOut)
        m_arrange = 1;
    // Handlers that change the layout just set m_arrange, and the work is done here at the next
    // paint, once however many of them asked for it.
    if (m_arrange == 1 && m_sectionView != nullptr && m_grid != nullptr && GetSafeHwnd() != nullptr) {
        const bool desktop = road_editor::OnDesktop();
        CRect client = now;
        ArrangeFrame(client);
        // The first arrangement places the window: measure it again.
        CRect placed;
        GetClientRect(&placed);
        if (placed != now) {
            client = placed;
            ArrangeFrame(client);
        }
        m_laidOut = placed;
        constexpr int kButton = 32;
        const int left = client.left;
        const int right = client.right - 5;
        const int width = client.Width();
        const int y = client.top + 2;
        auto place = [this](UINT id, int x, int top, int w, int h) {
            if (CWnd* item = GetDlgItem(id))
                item->MoveWindow(x, top, std::max(w, 10), h);
        };
        // The station, its slider, and the side and modifier choices.
        place(IdStationLabel, left + 2, y + 4, 48, 16);
        place(IdStation, left + 52, y, right - left - 52, 22);
        place(IdSlider, left + 2, y + 26, right - left - 2, 16);
        place(IdZoneView, left + 2, y + 44, width / 2 - 4, 34);
        place(IdLeft, left + 8, y + 58, width / 4 - 8, 16);
        place(IdRight, left + width / 4 + 2, y + 58, width / 4 - 8, 16);
        // Level with the radio buttons; on a narrow screen its text wraps
        // to a second line.
        place(IdViewModifiers, left + width / 2 + 4, y + 50, width / 2 - 8, 32);
        const int gridTop = y + kTopRows;
        // The frame keeps the bottom strip for its buttons: OK, Commands,
        // Section View and Cancel share it.
        int bottom = client.bottom - 2;
        const int quarter = width / 4;
        CWnd* row[4] = { GetButton1(), m_commands.get(), m_sectionView.get(), GetButton2() };
        for (int i = 0; i < 4; ++i)
            if (row[i] != nullptr && row[i]->GetSafeHwnd() != nullptr)
                row[i]->MoveWindow(left + 1 + i * quarter, client.bottom - 1, quarter - 1, kButton);
        if (desktop) {
            // `bottom` moves up as each strip is taken, first for the map buttons and then for the
            // preview, and the grid gets what is left below gridTop. The strips must therefore be
            // placed in this order.
            bottom -= 33;
            const int third = width / 3;
            CWnd* map[3] = { m_show2D.get(), m_show3D.get(), m_solid.get() };
            for (int i = 0; i < 3; ++i)
                map[i]->MoveWindow(left + 1 + i * third, bottom + 1, third - 1, kButton);
        }
        const bool preview = IsChecked(IdSectionView);
        // On a small screen the grid keeps room for a few rows.
        const int previewHeight = std::min(
            desktop ? 4 * kButton : kButton + kButton / 2, std::max(kButton, bottom - gridTop - 3 * kButton));
        // The preview takes 128 pixels on the desktop and 48 on a hand-held, less where that would
        // leave the grid under 96, but not below 32. A hand-held with 120 pixels to share gives
        // 120 - 96 = 24, which is raised to 32.
        if (preview) {
            bottom -= previewHeight;
            m_preview->MoveWindow(left + 1, bottom, width - 2, previewHeight - 2);
        }
        m_preview->ShowWindow(preview ? SW_SHOW : SW_HIDE);
        m_grid->MoveWindow(left + 1, gridTop, width - 2, std::max(10, bottom - gridTop - 2));
        if (desktop)
            m_grid->ExpandColumnsToFit();
        // The section is drawn after the preview has been moved, so that the zoom is made for its
        // new size.
        m_arrange = 0;
        if (preview)
            DrawTemplateSection();
    }
    // Lets the default handling finish the paint message; without it the area would stay invalid
    // and paint messages would keep coming.
    Default();
}
