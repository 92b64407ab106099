/*
 * Shows a project's road sets and their roads as a one-column grid, with buttons to add, open and
 * delete a road and a small map preview. The owner hands in a collection through SetRoadSet, which
 * fills the grid; taps then move the current set and the selected road, and the buttons act on
 * those two. FillRoadList may itself change the selection, so UpdateButtons has to run after it.
 * Opening a road, showing the map or closing only hides the dialog, and a road must be forgotten
 * by its other users before it is removed from its set.
 */
#include "roadui/CRoadsManagerDlg.h"

#include "foundation/LoadStr.h"
#include "mapview/CNDCControl.h"
#include "mapview/CNDCView.h"
#include "mapview/dp_geometry.h"
#include "model/CCgPoints.h"
#include "model/LandXmlRootCollections.h"
#include "platform/grid/GridCtrl.h"
#include "platform/scene/Scene.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/ImageList.h"
#include "platform/win/PickListKeys.h"
#include "roads/CAlignment.h"
#include "roads/CAlignments.h"
#include "roadui/RoadEditorSupport.h"
#include "shell/KestrelwickApp.h"
#include "shell/KestrelwickDoc.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "stakeout/CStakeController.h"
#include "ui/ToolButton.h"

namespace {

// OnInitDialog attaches the tool buttons and the preview to these items by their ids, so an id
// missing here leaves its control without a window. The grid is not among them because it is
// created in code, and OnPaint replaces the positions given here.
DialogTemplate MakeRoadsManagerTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CRoadsManagerDlg::IDD);
    t.cx = 160;
    t.cy = 150;
    const DWORD style = BS_PUSHBUTTON | WS_TABSTOP;
    t.AddItem("Static", "", CRoadsManagerDlg::IdPreview, 1, 80, 100, 60, SS_LEFT);
    t.AddItem("Button", "Manage Road", CRoadsManagerDlg::IdManageRoad, 105, 2, 50, 16, style);
    t.AddItem("Button", "Add Road", CRoadsManagerDlg::IdAddRoad, 105, 20, 50, 16, style);
    t.AddItem("Button", "Delete Road", CRoadsManagerDlg::IdDeleteRoad, 105, 38, 50, 16, style);
    t.AddItem("Button", "Map View", CRoadsManagerDlg::IdMapView, 105, 56, 50, 16, style);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeRoadsManagerTemplate);

// Gives an empty string when there is no application object or no open project.
CString ProjectName()
{
    CKestrelwickApp* app = GetApp();
    CKestrelwickDoc* document = app != nullptr ? app->GetProjectDoc() : nullptr;
    return document != nullptr ? document->GetProjectName() : CString();
}

} // namespace

IMPLEMENT_DYNAMIC(CRoadsManagerDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CRoadsManagerDlg, CXGDialog)
ON_BN_CLICKED(CRoadsManagerDlg::IdAddRoad, OnAddRoad)
ON_BN_CLICKED(CRoadsManagerDlg::IdManageRoad, OnManageRoad)
ON_BN_CLICKED(CRoadsManagerDlg::IdDeleteRoad, OnDeleteRoad)
ON_BN_CLICKED(CRoadsManagerDlg::IdMapView, OnMapView)
ON_NOTIFY(NM_CLICK, CRoadsManagerDlg::IdGrid, OnGridClick)
ON_NOTIFY(NM_DBLCLK, CRoadsManagerDlg::IdGrid, OnGridDblClick)
ON_WM_PAINT()
END_MESSAGE_MAP()

CRoadsManagerDlg::CRoadsManagerDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

// The window is destroyed here, while the grid, buttons and image list still exist; the members
// are freed right after this body, and their windows should be gone by then.
CRoadsManagerDlg::~CRoadsManagerDlg()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

// Null for an id that is not one of the four buttons, and also before OnInitDialog has created
// them.
CToolButton* CRoadsManagerDlg::GetToolButton(UINT id) const
{
    switch (id) {
    case IdAddRoad: return m_addRoad.get();
    case IdManageRoad: return m_manageRoad.get();
    case IdDeleteRoad: return m_deleteRoad.get();
    case IdMapView: return m_mapView.get();
    default: return nullptr;
    }
}

BOOL CRoadsManagerDlg::OnInitDialog()
{
    SetCaption(LoadStr(20129, "Roads Manager"));
    SetButtonLayout(2);
    SetButton2(m_textClose.IsEmpty() ? CString(LoadStr(0, "Close")) : m_textClose);
    SetHelpTopic("roads.htm");
    CXGDialog::OnInitDialog();
    m_grid = std::make_unique<CGridCtrl>();
    // The size is only a placeholder; OnPaint gives the grid its real place on the first
    // arrangement.
    m_grid->Create(CRect(0, 0, 10, 10), this, IdGrid);
    SetBodyWindow(m_grid.get());
    CCgPoints::RegisterRowIcons();
    m_images = std::make_unique<CImageList>();
    // Without an image list the grid still works: FillRoadList sets one only when this pointer is
    // not null.
    if (!m_images->Create(430, 16, 0, RGB(255, 255, 255)))
        m_images.reset();
    struct Button {
        std::unique_ptr<CToolButton>* button;
        UINT id, tipId, iconId;
        const char* tip;
    };
    const Button buttons[4] = {
        { &m_addRoad, IdAddRoad, 20131, 0, "Create a New Road" },
        { &m_manageRoad, IdManageRoad, 20133, 0, "Edit Selected Road" },
        { &m_deleteRoad, IdDeleteRoad, 20135, 0, "Delete Selected Road" },
        { &m_mapView, IdMapView, 20139, 2712, "Full-screen Map View" },
    };
    for (const Button& b : buttons) {
        *b.button = std::make_unique<CToolButton>();
        (*b.button)->SubclassDlgItem(b.id, this);
        (*b.button)->Configure(this, b.id, b.iconId, LoadStr(b.tipId, b.tip), FALSE, FALSE, 13, FALSE);
    }
    m_preview = std::make_unique<CNDCControl>();
    m_preview->SubclassDlgItem(IdPreview, this);
    // The preview shows the map's own drawing, the road drawn in the work
    // area included, under a camera of its own.
    CNDCView* view = GetAppMapView();
    // The view is tested first so that no segment is opened when there is nothing to include. A
    // segment that was opened has to be closed again, or later scene calls would go on drawing
    // into the preview.
    if (view != nullptr && scene_open_segment_by_key(m_preview->GetWindowSegment()) != kSceneNoKey) {
        scene_set_handedness("right");
        scene_include_segment_by_key(view->GetSceneKey());
        scene_close_segment();
    }
    const CAlignment* none = nullptr;
    road_editor::DrawRoadInWorkArea(none, true, 0.0);
    UpdateButtons();
    RequestArrange();
    if (m_addRoad != nullptr)
        m_addRoad->SetFocus();
    // FALSE tells the dialog manager that the focus was set here; TRUE would move it to the first
    // tab stop.
    return FALSE;
}

// The selection is dropped before the fill because the old road may belong to another collection.
// The first-fill mark is reset only for a different collection, so handing in the same one again
// keeps a set folded if the user folded it.
void CRoadsManagerDlg::SetRoadSet(CAlignmentsCollection* collection, CAlignments* roadSet)
{
    if (collection != m_collection)
        m_firstFillDone = 0;
    m_collection = collection;
    m_roadSet = roadSet;
    m_selectedRoad = nullptr;
    FillRoadList();
    UpdateButtons();
}

// Rebuilds the whole list from the collection, one row per set and, under an open set, one row per
// road. It does nothing until both the grid and a collection exist. The row's item data holds the
// element pointer that TappedElement reads back, so the list must be refilled whenever a set or
// road goes away.
void CRoadsManagerDlg::FillRoadList()
{
    if (m_grid == nullptr || m_collection == nullptr)
        return;
    m_grid->DeleteAllItems();
    if (m_images != nullptr)
        m_grid->SetImageList(m_images.get());
    m_grid->SetColumnCount(1);
    m_grid->SetFixedRowCount(0);
    m_grid->SetFixedColumnCount(0);
    m_grid->SetSingleRowSelection(TRUE);
    m_grid->SetListMode(TRUE);
    m_grid->SetEditable(FALSE);
    m_grid->SetHeaderSort(FALSE);
    m_grid->SetFrameFocusCell(FALSE);
    m_grid->SetTrackFocusCell(FALSE);

    if (m_collection->IsEmpty()) {
        // A project without roads gets a road set named after it.
        const CString name = ProjectName();
        auto* set = new CAlignments(m_collection);
        set->SetName(name);
        set->CreateDisplay(name);
        m_collection->SetAt(name, set);
        m_collection->MarkLoaded();
        m_roadSet = set;
    }
    // Counted after the step above, so a set just created for an empty project is treated as the
    // single one.
    const bool single = m_collection->GetCount() == 1;
    int selectedRow = -1;
    for (const auto& entry : *m_collection) {
        auto* set = dynamic_cast<CAlignments*>(entry.second);
        if (set == nullptr)
            continue;
        const int setRow = m_grid->InsertRow(entry.first);
        m_grid->SetItemData(setRow, 0, reinterpret_cast<LPARAM>(set));
        m_grid->SetItemBkColour(setRow, 0, RGB(234, 234, 234));
        // A lone set is opened on the first fill only. On later fills its own state counts,
        // otherwise folding it would be undone at once by the refill in ToggleRoadSet.
        if (m_firstFillDone == 0 && single)
            set->SetExpanded(true);
        m_firstFillDone = 1;
        if (single)
            m_roadSet = set;
        m_grid->SetItemImage(setRow, 0, set->IsExpanded() ? ImageOpenSet : ImageClosedSet);
        // A folded set lists no roads, but a selected road inside it stays selected and the
        // buttons still act on it.
        if (!set->IsExpanded())
            continue;
        const auto& roads = set->GetAlignmentMap();
        for (const auto& road : roads) {
            const int row = m_grid->InsertRow(road.first.c_str());
            m_grid->SetItemData(row, 0, reinterpret_cast<LPARAM>(road.second.get()));
            m_grid->SetItemImage(row, 0, ImageRoad);
            // When the project has one open set with one road, that road is selected without a
            // tap, replacing whatever was selected before.
            if (single && roads.size() == 1)
                m_selectedRoad = road.second.get();
            if (road.second.get() == m_selectedRoad)
                selectedRow = row;
        }
    }
    if (selectedRow >= 0)
        m_grid->HighlightRow(selectedRow);
    UpdateData(FALSE);
    RequestArrange();
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

// Must follow each change of collection or selection. The null tests let SetRoadSet call it before
// the buttons are created.
void CRoadsManagerDlg::UpdateButtons()
{
    const BOOL canAdd = m_collection != nullptr && !m_collection->IsEmpty() ? TRUE : FALSE;
    const BOOL selected = m_selectedRoad != nullptr ? TRUE : FALSE;
    if (m_addRoad != nullptr)
        m_addRoad->EnableWindow(canAdd);
    if (m_deleteRoad != nullptr)
        m_deleteRoad->EnableWindow(selected);
    if (m_manageRoad != nullptr)
        m_manageRoad->EnableWindow(selected);
}

// Nonzero only clears the work area; zero draws the selected road there.
void CRoadsManagerDlg::DrawSelectedRoad(int clearOnly)
{
    road_editor::DrawRoadInWorkArea(m_selectedRoad, clearOnly != 0, 2.0);
}

CAlignments* CRoadsManagerDlg::RoadSetForAdding()
{
    // With several sets and none clicked yet, a new road goes into the
    // first set listed.
    if (m_roadSet != nullptr || m_collection == nullptr)
        return m_roadSet;
    for (const auto& entry : *m_collection)
        if (auto* set = dynamic_cast<CAlignments*>(entry.second))
            return set;
    return nullptr;
}

// Asks until the name is neither empty nor taken in the set, or the user gives up, in which case
// nothing is created. The new road becomes the selected one and is opened straight away.
void CRoadsManagerDlg::OnAddRoad()
{
    CAlignments* set = RoadSetForAdding();
    if (set == nullptr)
        return;
    CString name;
    // The suggestion is the number of roads plus one, so a set of three offers "Road 4". After
    // deletions that name may still be in use; the loop below then reports it and asks again with
    // the same text.
    name.Format(LoadFormatStr(20121, "Road %d"), static_cast<int>(set->GetAlignmentMap().size()) + 1);
    CString title;
    title.Format(LoadFormatStr(20122, "Add Road to Set: %s"), static_cast<const char*>(set->GetName()));
    for (;;) {
        CMessageDlg ask(title, this);
        if (ask.AskText(LoadStr(20123, "Enter road name:"), name, 0) != 1)
            return;
        name = ask.GetEnteredText();
        if (name.IsEmpty())
            continue;
        if (set->Find(name) == nullptr)
            break;
        CString text;
        text.Format("%s%s.", static_cast<const char*>(LoadStr(20128, "A road in this set already has the name ")),
            static_cast<const char*>(name));
        CMessageDlg(LoadStr(20127, "Name In Use"), this).ShowOk(text);
    }
    auto* road = new CAlignment(set);
    road->AttachToRoadSet(set, name);
    m_roadSet = set;
    m_selectedRoad = road;
    FillRoadList();
    UpdateButtons();
    OpenRoad(road);
}

void CRoadsManagerDlg::OnManageRoad()
{
    if (m_selectedRoad != nullptr)
        OpenRoad(m_selectedRoad);
}

void CRoadsManagerDlg::OpenRoad(CAlignment* road)
{
    HideModeless();
    CKestrelwickApp* app = GetApp();
    if (app != nullptr && road != nullptr)
        app->GetStakeController()->OpenRoadEditor(road, CString());
}

void CRoadsManagerDlg::OnDeleteRoad()
{
    CAlignment* road = m_selectedRoad;
    if (road == nullptr)
        return;
    // The name is copied now because it is needed to remove the road from its set after the other
    // steps.
    const CString name = road->GetName();
    CString text;
    text.Format(LoadFormatStr(20145, "Delete road : %s?"), static_cast<const char*>(name));
    if (CMessageDlg(LoadStr(20144, "Confirm Delete"), this).AskBeforeLosing(text) != 1)
        return;
    // Nothing may go on holding the road once it is gone.
    if (CKestrelwickApp* app = GetApp())
        app->GetStakeController()->ForgetRoad(road);
    m_selectedRoad = nullptr;
    DrawSelectedRoad(1);
    // The drawing is deleted while the road can still be asked for its segment key; zero means it
    // has none.
    if (road->GetSegmentKey() != 0)
        dp_delete_by_key(road->GetSegmentKey());
    auto* set = dynamic_cast<CAlignments*>(road->GetParent());
    // Removal goes by name, so the check makes sure the name leads to this very road and not to
    // another one.
    if (set != nullptr && set->Find(name) == road)
        set->Remove(name);
    FillRoadList();
    UpdateButtons();
}

// The pointer is only compared, not read, so the road's contents do not matter here.
void CRoadsManagerDlg::ForgetRoad(const CAlignment* road)
{
    if (road != nullptr && road == m_selectedRoad)
        m_selectedRoad = nullptr;
}

void CRoadsManagerDlg::OnMapView()
{
    CMainFrame* frame = GetAppMainFrame();
    if (frame == nullptr || m_preview == nullptr || m_preview->GetWindowSegment() == kSceneNoKey)
        return;
    HideModeless();
    frame->ShowCloseViewBar(1, this);
}

// Null for a tap outside the rows or in another column; the callers' casts then both fail and the
// tap has no effect. Otherwise the callers tell a road from a set by dynamic_cast.
CLandXmlElement* CRoadsManagerDlg::TappedElement(const NMHDR* header) const
{
    // Only a row's first column counts.
    const auto* tap = reinterpret_cast<const NM_GRIDVIEW*>(header);
    if (m_grid == nullptr || tap->iRow < 0 || tap->iColumn != 0 || tap->iRow >= m_grid->GetRowCount())
        return nullptr;
    return reinterpret_cast<CLandXmlElement*>(m_grid->GetItemData(tap->iRow, 0));
}

// A tap on a road selects and draws it. A tap on a set makes it the one Add Road uses and leaves
// the selected road alone.
void CRoadsManagerDlg::OnGridClick(NMHDR* header, LRESULT* result)
{
    *result = 0;
    CLandXmlElement* element = TappedElement(header);
    if (auto* road = dynamic_cast<CAlignment*>(element)) {
        m_selectedRoad = road;
        m_grid->Invalidate();
        DrawSelectedRoad(0);
        UpdateButtons();
    } else if (auto* set = dynamic_cast<CAlignments*>(element)) {
        m_roadSet = set;
        // The arrows pass over a set without opening or folding it (Enter
        // does that), or the list would change under them.
        if (!IsPickByKey())
            ToggleRoadSet(set);
        else
            UpdateButtons();
    }
}

// The state is changed before the refill, which reads it to choose the icon and whether to list
// the roads.
void CRoadsManagerDlg::ToggleRoadSet(CAlignments* set)
{
    set->SetExpanded(!set->IsExpanded());
    DrawSelectedRoad(0);
    FillRoadList();
    UpdateButtons();
}

// Opens a road directly. On a set it acts only for the keyboard, since with the mouse the click
// handler already folds or unfolds it and a second toggle would undo that.
void CRoadsManagerDlg::OnGridDblClick(NMHDR* header, LRESULT* result)
{
    *result = 0;
    CLandXmlElement* element = TappedElement(header);
    if (auto* road = dynamic_cast<CAlignment*>(element)) {
        m_selectedRoad = road;
        OpenRoad(road);
    } else if (auto* set = dynamic_cast<CAlignments*>(element); set != nullptr && IsPickByKey()) {
        m_roadSet = set;
        ToggleRoadSet(set);
    }
}

void CRoadsManagerDlg::OnCancel()
{
    OnClose();
}

void CRoadsManagerDlg::OnClose()
{
    DrawSelectedRoad(1);
    HideModeless();
    if (CMainFrame* frame = GetAppMainFrame()) {
        frame->RefreshWindowPlacement();
        // Posted, not sent, so the frame handles the command after this handler has returned.
        frame->PostMessage(WM_COMMAND, 2589, 0);
    }
}

// Places the controls when an arrangement was requested, then lets the default painting run. The
// left two thirds hold the grid and the rest the button column: a client 300 wide gives left =
// 200, a grid 198 wide and buttons 99 wide.
void CRoadsManagerDlg::OnPaint()
{
    if (IsArrangeRequested() != 0 && m_grid != nullptr && GetSafeHwnd() != nullptr) {
        CRect client;
        GetClientRect(&client);
        ArrangeFrame(client);
        CKestrelwickApp* app = GetApp();
        const bool desktop = app == nullptr || app->IsDesktopLayout();
        const int left = client.Width() * 2 / 3;
        if (desktop) {
            m_grid->MoveWindow(client.left + 1, client.top + 2, left - 2, client.Height() - 4);
            if (m_preview != nullptr)
                m_preview->ShowWindow(SW_HIDE);
        } else {
            // The grid takes the upper half and the preview the lower: with a height of 200 the
            // grid covers 2 to 99 and the preview 100 to 198.
            const int half = client.Height() / 2;
            m_grid->MoveWindow(client.left + 1, client.top + 2, left - 2, half - 3);
            if (m_preview != nullptr) {
                m_preview->MoveWindow(client.left + 1, client.top + half, left - 2, client.Height() - half - 2);
                m_preview->ShowWindow(SW_SHOW);
            }
        }
        if (m_grid->GetColumnCount() > 0) {
            CRect inner;
            m_grid->GetClientRect(&inner);
            m_grid->SetColumnWidth(0, inner.Width());
        }
        CWnd* stack[5] = { m_manageRoad.get(), m_addRoad.get(), m_deleteRoad.get(), m_mapView.get(), GetButton2() };
        int top = client.top + 4;
        for (CWnd* button : stack) {
            if (button == nullptr || button->GetSafeHwnd() == nullptr)
                continue;
            // Skipping before top is advanced closes the gap, so the next button moves up into the
            // hidden one's place.
            if (button == m_mapView.get() && desktop) {
                button->ShowWindow(SW_HIDE);
                continue;
            }
            button->ShowWindow(SW_SHOW);
            button->MoveWindow(client.left + left, top, client.Width() - left - 1, 32);
            top += 33;
        }
        m_grid->Invalidate();
        // Cleared so that ordinary repaints do not move the windows again until another
        // arrangement is requested.
        m_rearrange = 0;
    }
    Default();
}
