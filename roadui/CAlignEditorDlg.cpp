/*
 * Edits the list of geometric elements that makes up a road alignment, shown as a grid with
 * lengths and end stations and drawn in the map's work area. SetAlignment keeps a copy of the
 * geometry and road length, after which edits go straight into the live geometry; OnCancel copies
 * the backup back, OnOK keeps the edits, and both end in Finish. A new element is created,
 * inserted after the selected one, started where its predecessor ends and opened in the editor for
 * its kind. ElementChanged then rechains the road, drops an element without length and refreshes
 * grid, buttons and drawing. m_selected links these steps, and m_arrange asks OnPaint for a new
 * layout.
 */
#include "roadui/CAlignEditorDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCView.h"
#include "mapview/dp_geometry.h"
#include "model/CCgPoints.h"
#include "platform/grid/GridCtrl.h"
#include "platform/scene/Scene.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/ImageList.h"
#include "platform/win/Menu.h"
#include "roads/CAlignment.h"
#include "roads/CChain.h"
#include "roads/CCoordGeom.h"
#include "roads/CSpiral.h"
#include "roads/CoordGeomElements.h"
#include "roads/CoordGeomPoints.h"
#include "roadui/CAlignSettings.h"
#include "roadui/CChainEditorDlg.h"
#include "roadui/CCurveEditorDlg.h"
#include "roadui/CLineTangentDlg.h"
#include "roadui/CSpiralCurveSpiralDlg.h"
#include "roadui/CSpiralEditorDlg.h"
#include "roadui/RoadEditorSupport.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "ui/PopupMenuOnScreen.h"
#include "ui/ToolButton.h"
#include "roadui/RoadEditorIcons.h"
#include "shell/MenuIcons.h"
#include "mapview/CNDCControl.h"
#include "mapview/CNDCModel.h"

#include <algorithm>
#include <cstdio>

namespace {

// The positions are only provisional, since OnPaint moves the controls. The empty titles are
// filled in later by OnInitDialog and UpdateButtons; "Map View" has its title here because its
// entry in OnInitDialog supplies none. The grid has no item in the template, as OnInitDialog
// creates it directly.
DialogTemplate MakeAlignEditorTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CAlignEditorDlg::IDD);
    t.cx = 160;
    t.cy = 150;
    const DWORD style = BS_PUSHBUTTON | WS_TABSTOP;
    t.AddItem("Button", "", CAlignEditorDlg::IdAdd, 1, 100, 50, 16, style);
    t.AddItem("Button", "", CAlignEditorDlg::IdDelete, 52, 100, 50, 16, style);
    t.AddItem("Button", "", CAlignEditorDlg::IdEdit, 103, 100, 50, 16, style);
    t.AddItem("Button", "", CAlignEditorDlg::IdView, 52, 118, 50, 16, style);
    t.AddItem("Button", "Map View", CAlignEditorDlg::IdMapView, 103, 118, 50, 16, style);
    t.AddItem("Static", "", CAlignEditorDlg::IdPreview, 1, 60, 100, 38, SS_BLACKFRAME);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeAlignEditorTemplate);

// The element kinds as the grid names them.
CString KindText(CGeomElement* element)
{
    // The casts are tried in turn, so whatever matches none of the four kinds, a null pointer
    // included, ends up as "PLine".
    if (dynamic_cast<CLine*>(element) != nullptr)
        return LoadStr(20082, "Line");
    if (dynamic_cast<CCurve*>(element) != nullptr)
        return LoadStr(20083, "Curve");
    if (dynamic_cast<CSpiral*>(element) != nullptr)
        return LoadStr(20084, "Spiral");
    if (dynamic_cast<CChain*>(element) != nullptr)
        return LoadStr(20085, "Chain");
    return LoadStr(20086, "PLine");
}

// What an element hands the one after it: the station at its end, its end
// point and its end direction. False for a kind that gives none.
struct ElementEnd {
    double station = 0.0;
    const CLandXmlPoint* point = nullptr;
    double direction = 0.0;
};
// A line that starts at station 100 and is 50 long hands on station 150. The result has to be
// tested before the end is used: when the end point is null, the station and direction have
// already been written although the function returns false.
bool EndOf(CGeomElement* element, ElementEnd* end)
{
    if (auto* line = dynamic_cast<CLine*>(element)) {
        *end = { line->GetStaStart() + line->GetLength(), line->GetEnd(), line->GetDir() };
    } else if (auto* curve = dynamic_cast<CCurve*>(element)) {
        *end = { curve->GetStaStart() + curve->GetLength(), curve->GetEnd(), curve->GetDirEnd() };
    } else if (auto* spiral = dynamic_cast<CSpiral*>(element)) {
        *end = { spiral->GetStaStart() + spiral->GetLength(), spiral->GetEnd(), spiral->GetDirEnd() };
    } else if (auto* chain = dynamic_cast<CChain*>(element)) {
        *end = { chain->GetStaStart() + chain->GetLength(), chain->GetEndPoint(), chain->GetEndDirection() };
    } else {
        return false;
    }
    return end->point != nullptr;
}

// Sets a new element going from the given start.
void StartElementAt(CGeomElement* element, const ElementEnd& start)
{
    // The kinds not tested here, chains among them, are left untouched. FillElementGrid gives a
    // chain its start station instead.
    if (auto* line = dynamic_cast<CLine*>(element)) {
        line->SetStaStart(start.station);
        line->RechainFrom(start.point, start.direction, 1);
    } else if (auto* curve = dynamic_cast<CCurve*>(element)) {
        curve->SetStaStart(start.station);
        curve->RechainFrom(start.point, start.direction, 1);
    } else if (auto* spiral = dynamic_cast<CSpiral*>(element)) {
        spiral->SetStaStart(start.station);
        spiral->RechainFrom(start.point, start.direction, 1);
    }
}

void DrawElement(CGeomElement* element)
{
    if (auto* line = dynamic_cast<CLine*>(element))
        line->Draw();
    else if (auto* curve = dynamic_cast<CCurve*>(element))
        curve->DrawArc();
    else if (auto* spiral = dynamic_cast<CSpiral*>(element))
        spiral->Draw();
    else if (auto* chain = dynamic_cast<CChain*>(element))
        chain->Draw();
}

// Empties the "geometry" of an element's own map segment, so that while
// the road is edited it shows only in the work area.
void FlushOwnGeometry(const CLandXmlElement* element)
{
    // A key of 0 means the element has no segment. When opening fails nothing has been opened, so
    // the early return must not close a segment; after a successful open, the close below balances
    // it.
    if (element->GetSegmentKey() == 0 || scene_open_segment_by_key(element->GetSegmentKey()) == kSceneNoKey)
        return;
    scene_flush_contents(".", "geometry");
    scene_close_segment();
}

// Opens the work area's "alignment" segment; false without a map.
bool OpenAlignmentSegment()
{
    // On success three segments stay open, one inside the other: the view's, "workarea" and
    // "alignment". The caller has to close all three, plus those it opens itself. On false none is
    // open and none may be closed.
    CNDCView* view = GetAppMapView();
    if (view == nullptr || scene_open_segment_by_key(view->GetSceneKey()) == kSceneNoKey)
        return false;
    scene_open_segment("workarea");
    scene_open_segment("alignment");
    return true;
}

} // namespace

CAlignEditorDlg* CAlignEditorDlg::s_instance = nullptr;

IMPLEMENT_DYNAMIC(CAlignEditorDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CAlignEditorDlg, CXGDialog)
ON_BN_CLICKED(CAlignEditorDlg::IdAdd, OnAddButton)
ON_BN_CLICKED(CAlignEditorDlg::IdDelete, OnDeleteElement)
ON_BN_CLICKED(CAlignEditorDlg::IdEdit, OnEditElement)
ON_BN_CLICKED(CAlignEditorDlg::IdView, OnView)
ON_BN_CLICKED(CAlignEditorDlg::IdMapView, OnMapView)
ON_NOTIFY(NM_CLICK, CAlignEditorDlg::IdGrid, OnGridClick)
ON_NOTIFY(NM_DBLCLK, CAlignEditorDlg::IdGrid, OnGridDblClick)
ON_WM_PAINT()
END_MESSAGE_MAP()

CAlignEditorDlg::CAlignEditorDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
    , m_lineEditor(std::make_unique<CLineTangentDlg>())
    , m_curveEditor(std::make_unique<CCurveEditorDlg>())
    , m_spiralEditor(std::make_unique<CSpiralEditorDlg>())
    , m_chainEditor(std::make_unique<CChainEditorDlg>())
    , m_scsEditor(std::make_unique<CSpiralCurveSpiralDlg>())
{
    s_instance = this;
}

CAlignEditorDlg::~CAlignEditorDlg()
{
    // The window goes here, while the buttons, grid and preview still exist; by the time the base
    // class destructor runs, these members have already been destroyed.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    // A dialog constructed later may have taken over the pointer, and it must keep it.
    if (s_instance == this)
        s_instance = nullptr;
}

// The buttons are made in OnInitDialog, so before that even a known id gives null.
CToolButton* CAlignEditorDlg::GetToolButton(UINT id) const
{
    switch (id) {
    case IdAdd: return m_add.get();
    case IdDelete: return m_delete.get();
    case IdEdit: return m_edit.get();
    case IdView: return m_view.get();
    case IdMapView: return m_mapView.get();
    default: return nullptr;
    }
}

BOOL CAlignEditorDlg::OnInitDialog()
{
    SetCaption(LoadStr(20063, "Alignment Editor"));
    SetHelpTopic("manual_entry_alignment_c_l.htm");
    CXGDialog::OnInitDialog();
    RegisterMenuIcons();
    RegisterRoadEditorIcons();
    // The preview takes over the static item of the template and stays hidden until OnPaint finds
    // the map switched on in a hand-held layout.
    m_preview = std::make_unique<CNDCControl>();
    m_preview->SubclassDlgItem(IdPreview, this);
    m_preview->EnablePan(0);
    m_preview->ShowWindow(SW_HIDE);
    struct Button {
        std::unique_ptr<CToolButton>* button;
        UINT id, textId, tipId, iconId;
        const char *text, *tip;
    };
    const Button buttons[5] = {
        { &m_add, IdAdd, 20067, 20066, 2635, "Add Element", "Add a New Element to Alignment" },
        { &m_delete, IdDelete, 20072, 20071, 0, "Delete Element", "Delete Selected Element" },
        { &m_edit, IdEdit, 20065, 20064, 0, "Edit Element", "Edit Selected Element" },
        { &m_view, IdView, 0, 20070, 0, "", "Map View of Alignment" },
        { &m_mapView, IdMapView, 0, 20068, 2712, nullptr, "Full Screen Map View" },
    };
    for (const Button& b : buttons) {
        *b.button = std::make_unique<CToolButton>();
        (*b.button)->SubclassDlgItem(b.id, this);
        // View and Map View have text id 0 and are skipped: UpdateButtons sets the title of the
        // first according to m_mapFlag, and the second keeps its title from the template.
        if (b.text != nullptr && b.textId != 0)
            (*b.button)->SetWindowText(LoadStr(b.textId, b.text));
        (*b.button)->Configure(this, b.id, b.iconId, LoadStr(b.tipId, b.tip), FALSE, FALSE, 13, FALSE);
    }
    // The size is a placeholder, as OnPaint gives the grid its real place.
    m_grid = std::make_unique<CGridCtrl>();
    m_grid->Create(CRect(0, 0, 10, 10), this, IdGrid);
    CCgPoints::RegisterRowIcons();
    m_images = std::make_unique<CImageList>();
    // The grid is given a plain pointer, so the list is held in a member. If the images can't be
    // created, the grid simply goes without them.
    if (m_images->Create(430, 16, 0, RGB(255, 255, 255)))
        m_grid->SetImageList(m_images.get());
    m_arrange = 1;
    UpdateButtons();
    return TRUE;
}

// Starts an editing session on a road. The selection is cleared first, because it could point into
// the geometry of the road edited before. Without a road or geometry the old backup is dropped
// too, so a later Cancel has nothing to copy back.
void CAlignEditorDlg::SetAlignment(CAlignment* road, CAlignSettings* owner)
{
    m_road = road;
    m_owner = owner;
    m_selected = nullptr;
    m_selectedIndex = -1;
    m_geometry = road != nullptr ? road->GetCoordGeom() : nullptr;
    if (road == nullptr || m_geometry == nullptr) {
        m_backup.reset();
        return;
    }
    CString caption = LoadStr(20074, "Alignment: ");
    caption += road->GetName();
    SetCaption(caption);
    // The backup must be taken before RechainElements and FillElementGrid, which work on the live
    // road. Taken later, it would no longer hold the state that Cancel is meant to bring back.
    m_backup = std::make_unique<CCoordGeom>(m_geometry->GetParent());
    m_backup->CopyFrom(*m_geometry);
    // Whether the road had a length is kept apart from the value, because FillElementGrid sets one
    // in any case and Cancel must be able to clear it again.
    m_backupHasLength = road->HasLength();
    m_backupLength = road->GetLength();
    road->RechainElements(nullptr);
    FillElementGrid();
    UpdateButtons();
    DrawAlignment(1);
    FlushElementDisplays();
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
}

void CAlignEditorDlg::FlushElementDisplays()
{
    if (m_geometry == nullptr)
        return;
    for (const auto& element : m_geometry->GetGeometry())
        FlushOwnGeometry(element.get());
}

// Rebuilds all rows from the element list and, beyond display, writes to the road: chains get
// their start station and the road gets the summed length. Call it after each change to the list
// or to an element's length. With a start station of 1000 and lengths of 100 and 50, the end
// stations are 1100 and 1150 and the road length becomes 150.
void CAlignEditorDlg::FillElementGrid()
{
    if (m_grid == nullptr || m_geometry == nullptr || m_road == nullptr)
        return;
    m_grid->DeleteAllItems();
    m_grid->SetEditable(FALSE);
    m_grid->SetHeaderSort(FALSE);
    m_grid->SetColumnCount(3);
    m_grid->SetFixedColumnCount(0);
    const CGeomElementList& list = m_geometry->GetGeometry();
    // One row more than there are elements, for the header in row 0; element i therefore sits in
    // row i + 1.
    m_grid->SetRowCount(list.GetCount() + 1);
    m_grid->SetFixedRowCount(1);
    m_grid->SetListMode(TRUE);
    m_grid->SetSingleRowSelection(TRUE);
    m_grid->SetFixedRowSelection(FALSE);
    m_grid->SetTrackFocusCell(FALSE);
    m_grid->SetFrameFocusCell(FALSE);
    m_grid->SetItemText(0, 0, LoadStr(20079, "Element"));
    m_grid->SetItemText(0, 1, LoadStr(20080, "Length"));
    m_grid->SetItemText(0, 2, LoadStr(20081, "End Station"));
    const double staStart = m_road->GetStaStart();
    double start = staStart;
    double end = staStart;
    int selectedRow = -1;
    for (int i = 0; i < list.GetCount(); ++i) {
        CGeomElement* element = list.GetAt(i);
        const int row = i + 1;
        const bool pline = dynamic_cast<CLine*>(element) == nullptr && dynamic_cast<CCurve*>(element) == nullptr
            && dynamic_cast<CSpiral*>(element) == nullptr && dynamic_cast<CChain*>(element) == nullptr;
        // At this point the running start is still the station where this element begins, as its
        // own length is added further down. InsertElement sets no station on a chain, so it is
        // done here.
        if (auto* chain = dynamic_cast<CChain*>(element))
            chain->SetStaStart(start);
        // A length that is not set (or not a number) counts and shows as 0.
        const double length = pline ? 0.0 : element->StationingLength();
        start += length;
        m_grid->SetItemText(row, 0, KindText(element));
        m_grid->SetItemImage(row, 0, 28);
        // The row carries a plain pointer that the click handlers cast back, without owning the
        // element. Once an element has left the list, the rows must be refilled before the next
        // click.
        m_grid->SetItemData(row, 0, reinterpret_cast<LPARAM>(element));
        char text[64];
        std::snprintf(text, sizeof text, "%.4f", cogo_shown_value(length, 4));
        m_grid->SetItemText(row, 1, text);
        end += length;
        m_grid->SetItemText(row, 2, road_editor::Station(end));
        const COLORREF colour = (row % 2 == 1) ? RGB(245, 245, 255) : RGB(255, 255, 255);
        for (int col = 0; col < 3; ++col)
            m_grid->SetItemBkColour(row, col, colour);
        if (element == m_selected)
            selectedRow = row;
    }
    // The rows were all deleted above, so the highlight has to be set again. The index is
    // recomputed as well, since an insertion or deletion may have moved the element: row 3 gives
    // index 2.
    if (selectedRow > 0) {
        m_grid->HighlightRow(selectedRow);
        m_selectedIndex = selectedRow - 1;
    }
    CKestrelwickApp* app = GetApp();
    if (app != nullptr && app->IsDesktopLayout() && m_mapFlag != 0)
        m_road->DrawStationLabels(0);
    m_road->SetLength(end - staStart);
    m_arrange = 1;
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

// Brings the buttons in line with the selection and the layout. m_mapFlag has two meanings: on the
// desktop it stands for the station labels, in the hand-held layouts for the preview map, and the
// View title follows. Without an application object the layout counts as desktop. Map View is
// enabled only in the hand-held layouts.
void CAlignEditorDlg::UpdateButtons()
{
    const BOOL selected = m_selected != nullptr ? TRUE : FALSE;
    if (m_edit != nullptr)
        m_edit->EnableWindow(selected);
    if (m_delete != nullptr)
        m_delete->EnableWindow(selected);
    if (m_add != nullptr)
        m_add->EnableWindow(TRUE);
    CKestrelwickApp* app = GetApp();
    const bool desktop = app == nullptr || app->IsDesktopLayout();
    if (m_view != nullptr) {
        if (desktop)
            m_view->SetWindowText(m_mapFlag != 0 ? LoadStr(20076, "Hide Labels") : LoadStr(20075, "Show Labels"));
        else
            m_view->SetWindowText(m_mapFlag != 0 ? LoadStr(20078, "Hide Map") : LoadStr(20077, "Show Map"));
    }
    if (m_mapView != nullptr)
        m_mapView->EnableWindow(desktop ? FALSE : TRUE);
}

// With a nonzero argument the whole road is drawn anew; with 0 only the "selected" segment is,
// which is enough when just the selection has moved, as after a click in the grid. Without a road
// or a map nothing happens.
void CAlignEditorDlg::DrawAlignment(int full)
{
    if (m_road == nullptr || !OpenAlignmentSegment())
        return;
    if (full != 0) {
        scene_flush_contents(".", "everything");
        m_road->Display();
    }
    scene_open_segment("selected");
    // Clearing the old highlight first also covers the case of no selection, where nothing is
    // drawn in its place.
    scene_flush_contents(".", "geometry");
    scene_set_line_weight(2.0);
    scene_set_color_by_index("geometry", 1);
    if (m_selected != nullptr)
        DrawElement(m_selected);
    // Four closes: three for the segments left open by OpenAlignmentSegment and one for
    // "selected".
    for (int i = 0; i < 4; ++i)
        scene_close_segment();
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
}

// Makes a bare element that belongs to nobody yet; InsertElement hands it to the list, which then
// owns it. The spiral-curve-spiral command gives null here, because OnAddElement builds that group
// from three separate elements.
CGeomElement* CAlignEditorDlg::CreateElement(UINT command)
{
    switch (command) {
    case CmdAddLine: {
        auto* line = new CLine(m_geometry);
        line->CreatePoints();
        return line;
    }
    case CmdAddCurve: {
        auto* curve = new CCurve(m_geometry);
        curve->CreatePoints();
        // Without a length of its own a curve measures the arc through its
        // three points, which a new curve has only by accident: its length
        // stays 0 until its editor gives it one, so that a curve left
        // unedited is removed again.
        curve->SetRadius(0.0);
        curve->SetLength(0.0);
        return curve;
    }
    case CmdAddSpiral: {
        auto* spiral = new CSpiral(m_geometry);
        spiral->CreatePoints();
        return spiral;
    }
    case CmdAddChain: return new CChain(m_geometry);
    default: return nullptr;
    }
}

void CAlignEditorDlg::OnAddButton()
{
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, CmdAddLine, LoadStr(31508, "Line (Tangent)"));
    menu.AppendMenu(MF_STRING, CmdAddCurve, LoadStr(31509, "Curve"));
    menu.AppendMenu(MF_STRING, CmdAddSpiral, LoadStr(31510, "Spiral"));
    menu.AppendMenu(MF_STRING, CmdAddSpiralCurveSpiral, LoadStr(31511, "Spiral-Curve-Spiral"));
    menu.AppendMenu(MF_STRING, CmdAddChain, LoadStr(31512, "Chain"));
    CRect window;
    if (m_add != nullptr)
        m_add->GetWindowRect(&window);
    // With TPM_RETURNCMD the choice comes back as the return value instead of as a command
    // message, so OnAddElement is called directly. A menu closed without a choice gives 0.
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenuOnScreen(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, window.left, window.bottom, this));
    if (chosen != 0)
        OnAddElement(chosen);
}

BOOL CAlignEditorDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // The range test relies on the ids of the add commands lying between CmdAddLine and
    // CmdAddChain. A zero lParam tells a menu command from a control's notification, which carries
    // the control's window handle.
    if (id >= CmdAddLine && id <= CmdAddChain && lParam == 0) {
        OnAddElement(id);
        return TRUE;
    }
    // The command 1990 is taken and ignored.
    if (id == 1990)
        return TRUE;
    return CXGDialog::OnCommand(wParam, lParam);
}

void CAlignEditorDlg::OnAddElement(UINT command)
{
    if (m_geometry == nullptr)
        return;
    // InsertElement selects what it inserts, so each of the three lands behind the one before, in
    // the order spiral, curve, spiral. They must be created and inserted one at a time, because
    // each takes its start from its predecessor. The casts hold because CreateElement returns
    // exactly these types for these commands.
    if (command == CmdAddSpiralCurveSpiral) {
        auto* spiralIn = static_cast<CSpiral*>(CreateElement(CmdAddSpiral));
        InsertElement(spiralIn);
        auto* curve = static_cast<CCurve*>(CreateElement(CmdAddCurve));
        InsertElement(curve);
        auto* spiralOut = static_cast<CSpiral*>(CreateElement(CmdAddSpiral));
        InsertElement(spiralOut);
        HideModeless();
        m_scsEditor->ShowModeless(1);
        m_scsEditor->Edit(spiralIn, curve, spiralOut, m_road, this);
        return;
    }
    CGeomElement* element = CreateElement(command);
    if (element == nullptr)
        return;
    InsertElement(element);
    OpenEditor(element);
}

// Puts the element right after the selected one, or at the end if nothing is selected. With five
// elements and index 1 selected it goes to index 2; with index 4 or nothing selected it goes to
// index 5. It then becomes the selection and is started from the end of its predecessor.
void CAlignEditorDlg::InsertElement(CGeomElement* element)
{
    CGeomElementList& list = m_geometry->GetGeometry();
    const int selected = m_selected != nullptr ? list.IndexOf(m_selected) : -1;
    int at = list.GetCount();
    if (selected >= 0 && selected < list.GetCount() - 1)
        at = selected + 1;
    // From here on the list shares ownership of the element, so the plain pointer passed in must
    // not be deleted by the caller or wrapped a second time.
    list.InsertAt(at, std::shared_ptr<CGeomElement>(element));
    CGeomElement* previous = at > 0 ? list.GetAt(at - 1) : nullptr;
    m_selected = element;
    if (dynamic_cast<CChain*>(element) != nullptr)
        return;
    ElementEnd start;
    if (previous != nullptr) {
        // The element is already in the list at this point; if its predecessor gives no end, it
        // stays there without a start.
        if (!EndOf(previous, &start))
            return;
    } else {
        // Insertion is always behind something, so there is no predecessor only when the list was
        // empty. The first element then starts at the road's own start point and station, with
        // direction 0.
        if (m_road == nullptr || m_road->GetStartPoint() == nullptr)
            return;
        start = { m_road->GetStaStart(), m_road->GetStartPoint(), 0.0 };
    }
    StartElementAt(element, start);
}

// Hides this dialog and passes the element to the editor for its kind, along with a pointer to
// this dialog. An element of another kind, shown as "PLine" in the grid, opens nothing.
void CAlignEditorDlg::OpenEditor(CGeomElement* element)
{
    if (auto* line = dynamic_cast<CLine*>(element)) {
        HideModeless();
        m_lineEditor->ShowModeless(1);
        m_lineEditor->Edit(line, m_road, this);
    } else if (auto* curve = dynamic_cast<CCurve*>(element)) {
        HideModeless();
        m_curveEditor->ShowModeless(1);
        m_curveEditor->Edit(curve, this);
    } else if (auto* spiral = dynamic_cast<CSpiral*>(element)) {
        HideModeless();
        m_spiralEditor->ShowModeless(1);
        m_spiralEditor->Edit(spiral, m_road, this);
    } else if (auto* chain = dynamic_cast<CChain*>(element)) {
        HideModeless();
        m_chainEditor->ShowModeless(1);
        m_chainEditor->Edit(chain, m_road, this);
    }
}

// Takes over an element after editing. The edited element becomes the selection, so that the
// refilled grid highlights it and the drawing marks it.
void CAlignEditorDlg::ElementChanged(CGeomElement* element)
{
    m_selected = element;
    if (m_road == nullptr || m_geometry == nullptr || element == nullptr)
        return;
    m_road->RechainElements(element);
    // The length is read only after rechaining. An element with no valid length, or one of 0, is
    // removed, which is how a newly added curve that was never given a length disappears again.
    // The selection is cleared before the refresh below, since the element may no longer exist.
    const double length = element->GetLength();
    if (!cogo_is_valid(length) || length == 0.0) {
        DeleteElement(element);
        m_selected = nullptr;
        m_selectedIndex = -1;
    }
    FillElementGrid();
    UpdateButtons();
    DrawAlignment(1);
    FlushOwnGeometry(m_road);
}

// Takes the element out of the map and the list, but leaves the selection and the grid alone. The
// caller must clear m_selected and refill the grid, as both may still point to the element. One
// that isn't in the list is left as it is.
void CAlignEditorDlg::DeleteElement(CGeomElement* element)
{
    CGeomElementList& list = m_geometry->GetGeometry();
    const int index = list.IndexOf(element);
    if (index < 0)
        return;
    if (element->GetSegmentKey() != 0) {
        // The key is reset because the element can outlive its place in the list, and it must not
        // go on naming a deleted segment.
        dp_delete_by_key(element->GetSegmentKey());
        element->SetSegmentKey(0);
    }
    // An editor that still holds the element keeps it alive.
    list.RemoveAt(index);
}

void CAlignEditorDlg::OnDeleteElement()
{
    if (m_selected == nullptr)
        return;
    CString text;
    // The index counts from 0 while the question counts from 1, so index 2 asks about element 3.
    text.Format(LoadFormatStr(20089, "Delete element %d?"), m_selectedIndex + 1);
    if (CMessageDlg(LoadStr(20088, "Delete Element"), this).AskBeforeLosing(text) != 1)
        return;
    DeleteElement(m_selected);
    // This has to come before the grid is filled and the road drawn: DrawAlignment would otherwise
    // draw through a pointer to an element that may be gone.
    m_selected = nullptr;
    m_selectedIndex = -1;
    m_road->RechainElements(nullptr);
    FillElementGrid();
    UpdateButtons();
    m_arrange = 1;
    if (GetSafeHwnd() != nullptr)
        UpdateWindow();
    DrawAlignment(1);
}

void CAlignEditorDlg::OnEditElement()
{
    if (m_selected != nullptr)
        OpenEditor(m_selected);
}

// Row 0 is the header, so only rows from 1 up select an element. The elements haven't changed, so
// redrawing the highlight is enough.
void CAlignEditorDlg::OnGridClick(NMHDR* header, LRESULT* result)
{
    const auto* tap = reinterpret_cast<const NM_GRIDVIEW*>(header);
    *result = 0;
    m_selectedIndex = -1;
    if (m_grid == nullptr || tap->iRow < 1 || tap->iRow >= m_grid->GetRowCount())
        return;
    m_selected = reinterpret_cast<CGeomElement*>(m_grid->GetItemData(tap->iRow, 0));
    m_selectedIndex = tap->iRow - 1;
    UpdateButtons();
    DrawAlignment(0);
}

// Only a double click in the first column opens the editor.
void CAlignEditorDlg::OnGridDblClick(NMHDR* header, LRESULT* result)
{
    const auto* tap = reinterpret_cast<const NM_GRIDVIEW*>(header);
    *result = 0;
    m_selectedIndex = -1;
    if (m_grid == nullptr || tap->iColumn != 0 || tap->iRow < 1 || tap->iRow >= m_grid->GetRowCount())
        return;
    m_selected = reinterpret_cast<CGeomElement*>(m_grid->GetItemData(tap->iRow, 0));
    m_selectedIndex = tap->iRow - 1;
    OnEditElement();
}

void CAlignEditorDlg::OnView()
{
    // The flag is flipped first, because the layout in OnPaint and the titles in UpdateButtons
    // both read the new state.
    m_mapFlag = m_mapFlag != 0 ? 0 : 1;
    CKestrelwickApp* app = GetApp();
    if ((app == nullptr || app->IsDesktopLayout()) && m_road != nullptr) {
        // The argument is the reverse of the flag: 0 goes with the state in which the button
        // offers "Hide Labels", and 1 with the other. Finish passes 1 as well.
        m_road->DrawStationLabels(m_mapFlag != 0 ? 0 : 1);
        if (CNDCView* view = GetAppMapView())
            view->Update(0);
    } else {
        m_arrange = 1;
        if (GetSafeHwnd() != nullptr)
            Invalidate();
        if (m_mapFlag != 0)
            ShowPreview();
    }
    UpdateButtons();
}

// Links the preview to the main map's scene and zooms it to the road. It does nothing unless the
// application, map view, model and the preview's own segment are all there.
void CAlignEditorDlg::ShowPreview()
{
    CKestrelwickApp* app = GetApp();
    CNDCView* view = GetAppMapView();
    CNDCModel* model = GetAppMapModel();
    const SceneKey segment = m_preview != nullptr && m_preview->GetSafeHwnd() != nullptr
        ? m_preview->GetWindowSegment()
        : kSceneNoKey;
    if (app == nullptr || view == nullptr || model == nullptr || segment == kSceneNoKey)
        return;
    // The preview looks at the main map's scene (its model and the work
    // area where the road is drawn while it is edited); it is included
    // once.
    if (scene_open_segment_by_key(segment) != kSceneNoKey) {
        if (scene_show_existence("includes") == 0)
            scene_include_segment_by_key(view->GetSceneKey());
        scene_close_segment();
    }
    // Fitted to the road: the ends and middles of its elements.
    double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;
    // The first usable point sets both ends of the box, so the zeros above never stretch it
    // towards the origin.
    bool any = false;
    if (m_geometry != nullptr)
        for (const auto& element : m_geometry->GetGeometry()) {
            const double length = element->GetLength();
            // The middle is sampled too, as a curve can bulge beyond its ends. For a length of 80
            // the points lie at 0, 40 and 80; those for which PointAt doesn't return 1 are left
            // out.
            for (double at : { 0.0, 0.5, 1.0 }) {
                cogo_point_rec p;
                cogo_point_init(&p);
                if (element->PointAt(&p, length * at, 0.0) != 1)
                    continue;
                const double x = model->ToLocalX(p.east), y = model->ToLocalY(p.north);
                minX = any ? std::min(minX, x) : x;
                maxX = any ? std::max(maxX, x) : x;
                minY = any ? std::min(minY, y) : y;
                maxY = any ? std::max(maxY, y) : y;
                any = true;
            }
        }
    if (any) {
        // A road running straight along one axis would give a box with no width. A side shorter
        // than 1 grows by 0.5 both ways, so a width of 0 at x = 200 becomes 199.5 to 200.5.
        if (maxX - minX < 1.0) {
            minX -= 0.5;
            maxX += 0.5;
        }
        if (maxY - minY < 1.0) {
            minY -= 0.5;
            maxY += 0.5;
        }
        m_preview->ZoomToBox(minX, maxX, minY, maxY, 0.1, 0);
    }
    view->ForceRedraw(segment);
}

void CAlignEditorDlg::OnMapView()
{
    CKestrelwickApp* app = GetApp();
    CMainFrame* frame = GetAppMainFrame();
    // Only the hand-held layouts have the preview's map window to show in
    // full.
    if (app == nullptr || app->IsDesktopLayout() || frame == nullptr || m_preview == nullptr
        || m_preview->GetWindowSegment() == kSceneNoKey)
        return;
    HideModeless();
    frame->ShowCloseViewBar(1, this);
}

// The edits are already in the live geometry, so keeping them takes no copying, only a last
// rechain.
void CAlignEditorDlg::OnOK()
{
    if (m_road != nullptr)
        m_road->RechainElements(nullptr);
    m_result = 1;
    Finish();
}

// Copies the saved geometry back and restores the road length, or clears it if the road had none
// before. This must happen before Finish, which discards the backup.
void CAlignEditorDlg::OnCancel()
{
    if (m_backup != nullptr && m_geometry != nullptr) {
        m_geometry->CopyFrom(*m_backup);
        if (m_road != nullptr) {
            if (m_backupHasLength)
                m_road->SetLength(m_backupLength);
            else
                m_road->ClearLength();
        }
    }
    m_result = 0;
    Finish();
}

// Common end of OK and Cancel, which set m_result first. It empties the work area and rebuilds
// each element's own map display, which was emptied while the road was being edited.
void CAlignEditorDlg::Finish()
{
    m_backup.reset();
    if (OpenAlignmentSegment()) {
        scene_flush_contents(".", "everything");
        for (int i = 0; i < 3; ++i)
            scene_close_segment();
    }
    if (m_road != nullptr)
        m_road->DrawStationLabels(1);
    if (m_geometry != nullptr)
        for (const auto& element : m_geometry->GetGeometry())
            road_editor::BuildElementDisplay(element.get());
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
    HideModeless();
    // The owner is forgotten before it is called, so a repeated Finish can't report to it twice.
    // It receives 1 after OK and 0 after Cancel.
    if (CAlignSettings* owner = m_owner) {
        m_owner = nullptr;
        owner->ShowModeless(1);
        owner->LoadRoad(m_result);
    }
}

// Does the layout as part of painting: other methods only set m_arrange to 1, and the controls are
// moved at the next paint. The flag is cleared afterwards, so ordinary repaints leave them where
// they are.
void CAlignEditorDlg::OnPaint()
{
    if (m_arrange == 1 && m_grid != nullptr && GetSafeHwnd() != nullptr) {
        CRect client;
        GetClientRect(&client);
        // Taken before ArrangeFrame gets the rectangle, because the bottom row is placed from the
        // full client area.
        const int bottom = client.bottom;
        ArrangeFrame(client);
        const int quarter = client.Width() / 4;
        // The grid across the top, Add, Delete and Edit in a row under it;
        // OK, View, Map View and Cancel share the bottom row.
        CKestrelwickApp* app = GetApp();
        const bool preview = m_mapFlag != 0 && app != nullptr && !app->IsDesktopLayout() && m_preview != nullptr;
        CWnd* middle[3] = { m_add.get(), m_delete.get(), m_edit.get() };
        if (preview) {
            // The map under the grid on the left, Add, Delete and Edit
            // stacked at the right, as tall as their titles need under
            // their icons on a narrow screen.
            int high = 32;
            // Each call is given the height reached so far, starting from 32, and all three
            // buttons then share the final value.
            for (CWnd* wnd : middle)
                high = road_editor::ButtonHeightForTitle(wnd, quarter - 1, high);
            // Each button takes its height plus a gap of 2. At a height of 32 the stack is 102
            // high and the buttons start 0, 34 and 68 below its top.
            const int stack = 3 * (high + 2);
            m_grid->MoveWindow(client.left + 1, client.top + 2, client.Width() - 2, client.Height() - stack - 4);
            const int top = client.bottom - stack;
            m_preview->MoveWindow(client.left + 1, top, client.Width() - quarter - 3, stack - 2);
            m_preview->ShowWindow(SW_SHOW);
            for (int i = 0; i < 3; ++i)
                if (middle[i] != nullptr && middle[i]->GetSafeHwnd() != nullptr)
                    middle[i]->MoveWindow(client.right - quarter, top + i * (high + 2), quarter - 1, high);
        } else {
            if (m_preview != nullptr)
                m_preview->ShowWindow(SW_HIDE);
            // Leaves 34 at the bottom for the single row of buttons, and 4 for the margins.
            m_grid->MoveWindow(client.left + 1, client.top + 2, client.Width() - 2, client.Height() - 34 - 4);
            const int third = client.Width() / 3;
            for (int i = 0; i < 3; ++i)
                if (middle[i] != nullptr && middle[i]->GetSafeHwnd() != nullptr)
                    middle[i]->MoveWindow(client.left + 1 + i * third, client.bottom - 34, third - 1, 32);
        }
        m_grid->ExpandColumnsToFit(TRUE);
        CWnd* lower[4] = { GetButton1(), m_view.get(), m_mapView.get(), GetButton2() };
        // Each button gets a quarter of the width less a gap of 1: for a width of 320 they start
        // at 1, 81, 161 and 241 from the left edge and are 79 wide.
        for (int i = 0; i < 4; ++i)
            if (lower[i] != nullptr && lower[i]->GetSafeHwnd() != nullptr)
                lower[i]->MoveWindow(client.left + 1 + i * quarter, bottom - 33, quarter - 1, 32);
        m_arrange = 0;
    }
    // The handler paints nothing itself. The default handling must still run, because it validates
    // the window; otherwise Windows would keep sending paint messages.
    Default();
}
