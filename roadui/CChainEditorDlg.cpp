/*
 * Runs a dialog that edits the point IDs of one chain in place, lists them in a grid with their
 * stored coordinates and draws the chain on the map. Edit hands over the chain and copies it for
 * Cancel. Changes go to the chain first, then Refresh refills the grid and redraws, and
 * UpdateButtons decides whether OK and Delete may be pressed. Map picks arrive later, through
 * OnPointPicked, which finds the dialog by s_instance, or through the requester object. A null
 * m_chain means that no edit is in progress, and late answers are dropped on that test.
 */
#include "roadui/CChainEditorDlg.h"
#include "model/CCgPoints.h"
#include "roadui/RoadEditorIcons.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "model/CCgPoint.h"
#include "model/CLandXmlDocument.h"
#include "platform/grid/GridCtrl.h"
#include "platform/scene/Scene.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/ImageList.h"
#include "records/CFigureDatabase.h"
#include "roads/CAlignment.h"
#include "roads/CChain.h"
#include "roads/CProfAlign.h"
#include "roads/CProfile.h"
#include "roads/VerticalElements.h"
#include "roadui/CAlignEditorDlg.h"
#include "roadui/RoadEditorSupport.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "ui/ToolButton.h"

#include <algorithm>
#include <cstring>

namespace {

// These positions hold only until the first paint, when OnPaint fits the buttons to the client
// area. The grid is not in the template; OnInitDialog creates it.
DialogTemplate MakeChainEditorTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CChainEditorDlg::IDD);
    t.cx = 153;
    t.cy = 138;
    t.AddItem("Button", "Add Figure", CChainEditorDlg::IdAddFigure, 1, 100, 50, 16, BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Button", "Add Point(s)", CChainEditorDlg::IdAddPoints, 52, 100, 50, 16, BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Button", "Clear", CChainEditorDlg::IdClear, 103, 100, 50, 16, BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Button", "Delete", CChainEditorDlg::IdDelete, 1, 118, 50, 16, BS_PUSHBUTTON | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeChainEditorTemplate);

// One code serves both choosers: with it the point chooser hands over a CCgPoint and the line
// selection bar a FigureRecord.
constexpr int kChainPointPicked = 2382;

bool HasPlanPosition(const CCgPoint* point)
{
    return cogo_is_valid(point->GetX()) && cogo_is_valid(point->GetY());
}

} // namespace

// The editor constructed last. OnPointPicked is static and has no object of its own, so it reaches
// the editor through this pointer.
CChainEditorDlg* CChainEditorDlg::s_instance = nullptr;

IMPLEMENT_DYNAMIC(CChainEditorDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CChainEditorDlg, CXGDialog)
ON_BN_CLICKED(CChainEditorDlg::IdAddPoints, OnAddPoints)
ON_BN_CLICKED(CChainEditorDlg::IdAddFigure, OnAddFigure)
ON_BN_CLICKED(CChainEditorDlg::IdClear, OnClear)
ON_BN_CLICKED(CChainEditorDlg::IdDelete, OnDelete)
ON_NOTIFY(NM_CLICK, CChainEditorDlg::IdGrid, OnGridClick)
ON_WM_PAINT()
END_MESSAGE_MAP()

CChainEditorDlg::CChainEditorDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
    road_editor::RegisterRoadEditorPictures();
    s_instance = this;
}

CChainEditorDlg::~CChainEditorDlg()
{
    // The window is destroyed here, while the button and grid objects attached to its child
    // windows still exist; the members go after this body.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    // A newer editor may have taken the pointer over, and then it must stay.
    if (s_instance == this)
        s_instance = nullptr;
}

void CChainEditorDlg::FigureRequester::OnNotify(UINT code, void* object, WPARAM, LPARAM)
{
    // The object is read as a figure only under this code. It may be null, which AddFigure takes
    // as nothing chosen.
    if (code == kChainPointPicked)
        m_editor->AddFigure(static_cast<FigureRecord*>(object));
}

CToolButton* CChainEditorDlg::GetToolButton(UINT id) const
{
    switch (id) {
    case IdAddPoints: return m_addPoints.get();
    case IdDelete: return m_delete.get();
    case IdAddFigure: return m_addFigure.get();
    case IdClear: return m_clear.get();
    default: return nullptr;
    }
}

BOOL CChainEditorDlg::OnInitDialog()
{
    RegisterRoadEditorIcons();
    m_arrange = 1;
    SetCaption(LoadStr(20784, "Chain Editor"));
    // Ties a member to its control ID, icon and tip, so that one loop attaches all four buttons.
    // Delete has icon ID 0 and gets a text label after the loop.
    struct Button {
        std::unique_ptr<CToolButton>* button;
        UINT id, iconId, tipId;
        const char* tip;
    };
    const Button buttons[4] = {
        { &m_addFigure, IdAddFigure, 657, 20785, "Select an existing figure from map" },
        { &m_addPoints, IdAddPoints, 633, 20786, "Select point(s) from map" },
        { &m_clear, IdClear, 695, 20787, "Clear Entire Chain" },
        { &m_delete, IdDelete, 0, 20788, "Remove Selected Point from Chain" },
    };
    CXGDialog::OnInitDialog();
    for (const Button& b : buttons) {
        *b.button = std::make_unique<CToolButton>();
        (*b.button)->SubclassDlgItem(b.id, this);
        (*b.button)->Configure(this, b.id, b.iconId, LoadStr(b.tipId, b.tip), FALSE, FALSE, 13, FALSE);
    }
    m_delete->SetWindowText(LoadStr(20789, "Delete"));
    m_grid = std::make_unique<CGridCtrl>();
    m_grid->Create(CRect(0, 0, 10, 10), this, IdGrid);
    // The grid is handed a plain pointer, so m_images has to hold the list while the grid uses it.
    // If the bitmap list cannot be made, the grid goes without one.
    m_images = std::make_unique<CImageList>();
    CCgPoints::RegisterRowIcons();
    if (m_images->Create(CCgPoints::kRowIconBitmap, 16, 1, RGB(255, 255, 255)))
        m_grid->SetImageList(m_images.get());
    // Row 0 is the header, so 0 stands for no selection.
    m_selectedRow = 0;
    UpdateButtons();
    return TRUE;
}

// Starts an edit; a null chain leaves the current state as it was. The three pointers are borrowed
// and must stay valid until Close.
void CChainEditorDlg::Edit(CChain* chain, CAlignment* road, CAlignEditorDlg* returnTo)
{
    if (chain == nullptr)
        return;
    m_chain = chain;
    m_road = road;
    m_returnTo = returnTo;
    // The chain is edited in place, so the copy has to be taken before any change can reach it.
    m_backup = std::make_unique<CChain>(chain->GetParent());
    m_backup->CopyFrom(*chain);
    m_selectedRow = 0;
    Refresh();
    UpdateButtons();
}

// With refresh 0 the caller must call Refresh and UpdateButtons itself, as AddFigure does after
// its last node.
void CChainEditorDlg::AddPoint(const CString& id, int refresh)
{
    if (m_chain == nullptr || id.IsEmpty())
        return;
    std::vector<CString>& ids = m_chain->GetPointIds();
    if (std::find(ids.begin(), ids.end(), id) != ids.end())
        return;
    ids.push_back(id);
    if (refresh != 0) {
        Refresh();
        UpdateButtons();
    }
}

// Erases the first match. An unknown ID changes nothing, but the grid and buttons are still
// brought up to date.
void CChainEditorDlg::RemovePoint(const CString& id)
{
    if (m_chain == nullptr)
        return;
    std::vector<CString>& ids = m_chain->GetPointIds();
    auto at = std::find(ids.begin(), ids.end(), id);
    if (at != ids.end())
        ids.erase(at);
    Refresh();
    UpdateButtons();
}

void CChainEditorDlg::AddFigure(FigureRecord* figure)
{
    // A line chooser answering after the editor closed: its chain may be
    // gone with the alignment editor's Cancel.
    if (m_chain == nullptr)
        return;
    // The ID field has a fixed size and may be full with no terminator, so strnlen bounds the
    // length. A closed figure with nodes 1, 2, 3, 1 gives an empty chain the IDs 1, 2, 3, since
    // AddPoint drops the repeat.
    if (figure != nullptr)
        for (FigureNode* node = figure->first_node; node != nullptr; node = node->next)
            AddPoint(CString(node->point.id, static_cast<int>(strnlen(node->point.id, sizeof node->point.id))), 0);
    // Needed even when no figure was chosen, because OnAddFigure may have hidden the editor.
    ShowAgain();
    Refresh();
    UpdateButtons();
}

// Rebuilds the whole grid from the chain, then asks for a new layout and redraws the map. Until
// OnInitDialog has made the grid it does nothing.
void CChainEditorDlg::Refresh()
{
    if (m_grid == nullptr)
        return;
    m_grid->DeleteAllItems();
    m_grid->SetColumnCount(3);
    m_grid->SetFixedRowCount(1);
    m_grid->SetFixedColumnCount(0);
    m_grid->SetEditable(FALSE);
    m_grid->SetListMode(TRUE);
    m_grid->SetHeaderSort(FALSE);
    const size_t count = m_chain != nullptr ? m_chain->GetPointIds().size() : 0;
    // One row more than there are IDs, for the header: 3 IDs make 4 rows, and the ID at index 0
    // stands in row 1.
    m_grid->SetRowCount(static_cast<int>(count) + 1);
    m_grid->SetItemText(0, 0, LoadStr(20790, "Pnt ID"));
    m_grid->SetItemText(0, 1, LoadStr(20791, "Northing"));
    m_grid->SetItemText(0, 2, LoadStr(20792, "Easting"));
    CKestrelwickApp* app = GetApp();
    const int height = app != nullptr && app->IsDesktopLayout() ? 24 : 18;
    for (int row = 0; row <= static_cast<int>(count); ++row)
        m_grid->SetRowHeight(row, height);
    for (size_t i = 0; i < count; ++i) {
        const int row = static_cast<int>(i) + 1;
        const CString& id = m_chain->GetPointIds()[i];
        m_grid->SetItemText(row, 0, id);
        // An ID without a stored point keeps its row, with its own icon and blank coordinates, so
        // that it can be seen and deleted.
        const CCgPoint* point = theLandXmlDocument.FindPoint(id);
        if (point == nullptr) {
            m_grid->SetItemImage(row, 0, 29);
            continue;
        }
        // Point geometry 2 is "curve".
        m_grid->SetItemImage(row, 0, point->GetPointGeometry() == 2 ? 21 : 20);
        // Y is the northing and X the easting, so the columns take Y first.
        m_grid->SetItemText(row, 1, road_editor::Distance(point->GetY()));
        m_grid->SetItemText(row, 2, road_editor::Distance(point->GetX()));
    }
    // With row 4 selected and 3 IDs left, the rows run from 0 to 3 and the selection falls back to
    // none.
    if (m_selectedRow >= m_grid->GetRowCount())
        m_selectedRow = 0;
    LayOut();
    Preview(0);
}

// Must follow each change of the chain or of m_selectedRow, since both buttons depend on them.
// OnOK repeats the test made here for OK.
void CChainEditorDlg::UpdateButtons()
{
    if (CToolButton* ok = GetButton1())
        ok->EnableWindow(m_chain != nullptr && m_chain->AllPointsExist() ? TRUE : FALSE);
    if (m_delete != nullptr)
        m_delete->EnableWindow(m_selectedRow > 0 ? TRUE : FALSE);
}

// With erase nonzero the segment is opened and closed with no chain drawn into it. The view is
// updated even when the segment cannot be opened.
void CChainEditorDlg::Preview(int erase)
{
    if (road_editor::OpenSelectedSegment()) {
        if (erase == 0 && m_chain != nullptr) {
            scene_set_color_by_index("geometry", 1);
            m_chain->Draw();
        }
        road_editor::CloseSelectedSegment();
    }
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
}

void CChainEditorDlg::HighlightPoint(const CString& id)
{
    // The model is asked for only when there is a map view, so the Update at the end needs no test
    // of its own.
    CNDCModel* model = GetAppMapView() != nullptr ? GetAppMapModel() : nullptr;
    if (model == nullptr)
        return;
    // The earlier marker goes first, so at most one point is marked, and none when the ID has no
    // stored point.
    model->ClearMarkers(7);
    if (const CCgPoint* point = theLandXmlDocument.FindPoint(id))
        model->AddImageMarkerAtCgPoint(point, 521, 7, 0, nullptr, 1);
    GetAppMapView()->Update(0);
}

void CChainEditorDlg::OnGridClick(NMHDR* header, LRESULT* result)
{
    const auto* tap = reinterpret_cast<const NM_GRIDVIEW*>(header);
    *result = 0;
    // A tap on the header or outside the rows clears the selection, which disables Delete.
    if (m_grid != nullptr && tap->iRow >= 1 && tap->iRow < m_grid->GetRowCount()) {
        m_selectedRow = tap->iRow;
        CKestrelwickApp* app = GetApp();
        if (app != nullptr && app->IsDesktopLayout())
            HighlightPoint(m_grid->GetItemText(m_selectedRow, 0));
    } else {
        m_selectedRow = 0;
    }
    UpdateButtons();
}

// The answer comes to OnPointPicked. Outside the desktop layout the editor hides while the map is
// in use, and ShowAgain brings it back.
void CChainEditorDlg::OnAddPoints()
{
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowPointChooser(1, LoadStr(20795, "Pick Pnt"), CString(), &CChainEditorDlg::OnPointPicked, 0, nullptr);
    CKestrelwickApp* app = GetApp();
    if (app != nullptr && !app->IsDesktopLayout())
        HideModeless();
}

// A pick does not close the chooser, so more points can follow; any other code closes it, even
// when no editor is left to answer to.
void CChainEditorDlg::OnPointPicked(int code, CCgPoint* point)
{
    CChainEditorDlg* editor = s_instance;
    if (code != kChainPointPicked) {
        if (CMainFrame* frame = GetAppMainFrame())
            frame->ShowPointChooser(0, CString(), CString(), nullptr, 0, nullptr);
    }
    if (editor == nullptr)
        return;
    if (code == kChainPointPicked && point != nullptr)
        editor->AddPoint(point->GetName(), 1);
    editor->ShowAgain();
}

// The answer goes to m_requester, which passes it to AddFigure. Close compares the same address to
// see whether the bar still works for this editor.
void CChainEditorDlg::OnAddFigure()
{
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowSelectLineToolbar(1, &m_requester);
    CKestrelwickApp* app = GetApp();
    if (app != nullptr && !app->IsDesktopLayout())
        HideModeless();
}

void CChainEditorDlg::ShowAgain()
{
    // A closed editor stays closed whatever a chooser answers late.
    if (m_chain == nullptr)
        return;
    CKestrelwickApp* app = GetApp();
    if (app != nullptr && !app->IsDesktopLayout())
        ShowModeless(1);
}

void CChainEditorDlg::OnClear()
{
    if (m_chain == nullptr)
        return;
    // Any answer but 1 keeps the chain. Even a confirmed clearing can be undone with Cancel, as
    // the backup is not touched.
    if (CMessageDlg(LoadStr(20797, "Confirm Clear Chain"), this)
            .ConfirmBeforeLosing(LoadStr(20798, "Chain will be cleared. Press OK to confirm"))
        != 1)
        return;
    m_chain->GetPointIds().clear();
    m_selectedRow = 0;
    Refresh();
    UpdateButtons();
}

void CChainEditorDlg::OnDelete()
{
    if (m_selectedRow <= 0 || m_grid == nullptr || m_chain == nullptr)
        return;
    // The ID is copied out now, because RemovePoint rebuilds the grid that holds it.
    const CString id = m_grid->GetItemText(m_selectedRow, 0);
    CString text;
    text.Format(LoadFormatStr(20800, "Point %s will be removed from chain. Press OK to confirm."), id.c_str());
    if (CMessageDlg(LoadStr(20799, "Confirm Remove Point"), this).ConfirmBeforeLosing(text) != 1)
        return;
    CKestrelwickApp* app = GetApp();
    // The marker that HighlightPoint set would otherwise stay on the map after its point has left
    // the chain.
    if (app != nullptr && app->IsDesktopLayout())
        if (CNDCModel* model = GetAppMapView() != nullptr ? GetAppMapModel() : nullptr)
            model->ClearMarkers(7);
    // Reset before the removal, which refreshes the grid: the old row number would otherwise pass
    // to the next point and leave Delete enabled for it.
    m_selectedRow = 0;
    RemovePoint(id);
    UpdateButtons();
}

// Turns the distances between the points into stations and their elevations into PVIs. Giving up a
// question or leaving the name blank returns 0 with the road unchanged.
int CChainEditorDlg::CreateProfile()
{
    if (m_chain == nullptr || m_road == nullptr)
        return 0;
    CProfileCollection& profiles = m_road->GetProfiles();
    CString name;
    // Proposes the lowest free number: with Profile1 and Profile3 present, the name is Profile2.
    for (int n = 1;; ++n) {
        name.Format(LoadFormatStr(20802, "Profile%d"), n);
        if (profiles.Find(name) == nullptr)
            break;
    }
    CMessageDlg ask(LoadStr(20804, "Create Profile"), this);
    if (ask.AskText(LoadStr(20803, "Enter Profile Name:"), name, 64) != 1)
        return 0;
    name = ask.GetEnteredText();
    // Trimmed before the test, so that a name made of spaces counts as none.
    name.Trim();
    if (name.IsEmpty())
        return 0;
    // A profile of that name holds the surveyor's vertical design: it is
    // replaced only when the surveyor says so.
    if (profiles.Find(name) != nullptr) {
        CString question;
        question.Format("Profile '%s' already exists. Replace it?", name.c_str());
        if (CMessageDlg(LoadStr(20804, "Create Profile"), this).AskBeforeLosing(question) != 1)
            return 0;
    }
    // Made only after the last question, so that the early returns leave no object behind.
    auto* profile = new CProfile(&profiles);
    auto* vertical = new CProfAlign(&profile->GetProfAlignCollection());
    vertical->SetName(name);
    profile->GetProfAlignCollection().SetAt(name, vertical);

    // Starting at 100, with distances of 50 and then 30, three points get the stations 100, 150
    // and 180.
    double station = m_chain->GetStaStart();
    const CCgPoint* previous = nullptr;
    for (const CString& id : m_chain->GetPointIds()) {
        const CCgPoint* point = theLandXmlDocument.FindPoint(id);
        // A point without a plan position cannot be measured along the chain.
        if (point == nullptr || !HasPlanPosition(point))
            continue;
        if (previous != nullptr)
            station += previous->DistanceTo(point, 0);
        // Moved on before the elevation is tested: a point without one gets no PVI, but the
        // distance still runs through it. If the second of those three points has no elevation,
        // the PVIs stand at 100 and 180.
        previous = point;
        if (!cogo_is_valid(point->GetZ()))
            continue;
        auto* pvi = new CPVI(vertical);
        pvi->SetStation(station);
        pvi->SetRawElevation(point->GetZ());
        vertical->GetElements().AddTail(pvi);
    }
    // The road uses the new profile before the one it replaces goes, so
    // that the road never refers to a freed profile.
    CAlignment::RoadSettings& settings = m_road->GetRoadSettings();
    settings.profile = vertical;
    settings.profileName = name;
    profiles.SetAt(name, profile);
    return 1;
}

void CChainEditorDlg::OnOK()
{
    // A chain that names a point not in the project cannot be kept.
    if (m_chain == nullptr || !m_chain->AllPointsExist())
        return;
    // Answering no, or giving up inside CreateProfile, still closes the editor and keeps the
    // edited chain.
    if (CMessageDlg(LoadStr(20793, "Create Profile?"), this)
            .AskYesNo(LoadStr(20794, "Would you like to create a vertical profile using the chain point elevations?"))
        == 1)
        CreateProfile();
    Close();
}

void CChainEditorDlg::OnCancel()
{
    // The old contents go back before Close, which drops the backup and reports the chain to the
    // alignment editor.
    if (m_chain != nullptr && m_backup != nullptr)
        m_chain->CopyFrom(*m_backup);
    Close();
}

void CChainEditorDlg::Close()
{
    m_backup.reset();
    // The choosers this editor opened close with it; their answers, given
    // as they close, are no longer wanted.
    CChain* chain = m_chain;
    // While this is null, AddFigure and ShowAgain return at once, so an answer given during
    // closing cannot change the chain or bring the editor back.
    m_chain = nullptr;
    if (CMainFrame* frame = GetAppMainFrame()) {
        frame->ShowPointChooser(0, CString(), CString(), nullptr, 0, nullptr);
        // The bar may by now serve another requester, and is then left open.
        if (frame->GetSelectLineRequester() == &m_requester)
            frame->ShowSelectLineToolbar(0, nullptr);
    }
    // Put back because ElementChanged has to be told which element was edited.
    m_chain = chain;
    Preview(1);
    HideModeless();
    if (m_returnTo != nullptr) {
        m_returnTo->ShowModeless(1);
        m_returnTo->ElementChanged(m_chain);
    }
    // Edited no more: the alignment editor owns the chain and may free it.
    m_chain = nullptr;
}

// Only asks for a layout; the controls move in the next paint.
void CChainEditorDlg::LayOut()
{
    m_arrange = 1;
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

void CChainEditorDlg::OnPaint()
{
    if (m_arrange == 1 && m_grid != nullptr && GetSafeHwnd() != nullptr) {
        CRect client;
        GetClientRect(&client);
        // Read before ArrangeFrame gets the rectangle, so the button rows are measured from the
        // bottom of the full client area whatever that call leaves in it.
        const int bottom = client.bottom;
        ArrangeFrame(client);
        // Leaves 1 pixel between columns: a width of 300 gives buttons 99 wide, placed 1, 101 and
        // 201 from the left edge.
        const int width = client.Width() / 3 - 1;
        // Two rows of three: Add Point(s), Delete, Add Figure above the
        // bottom strip; OK, Clear and Cancel in it.
        CWnd* upper[3] = { m_addPoints.get(), m_delete.get(), m_addFigure.get() };
        CWnd* lower[3] = { GetButton1(), m_clear.get(), GetButton2() };
        for (int i = 0; i < 3; ++i) {
            const int x = client.left + 1 + i * (width + 1);
            if (upper[i] != nullptr && upper[i]->GetSafeHwnd() != nullptr)
                upper[i]->MoveWindow(x, bottom - 33 - 34, width, 32);
            if (lower[i] != nullptr && lower[i]->GetSafeHwnd() != nullptr)
                lower[i]->MoveWindow(x, bottom - 33, width, 32);
        }
        m_grid->MoveWindow(client.left + 1, client.top + 2, client.Width() - 2, client.Height() - 38);
        // Later paints skip the layout until LayOut sets the flag again.
        m_arrange = 0;
    }
    // The default handling validates the window; without it Windows would keep sending WM_PAINT.
    Default();
}
