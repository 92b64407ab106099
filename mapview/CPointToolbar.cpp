/*
 * Runs the map's point bar, which holds one current point and offers commands on it. Opening, map
 * picks, the list, the ID box and stepping set the point's ID, record or pointer and then call
 * Refresh, which judges the point, swaps the controls, and updates the overlay text, marker and
 * buttons. The record's status field holds the point's origin and steers Refresh, so it must be
 * set first. IsCommandEnabled is the common rule for button states and for clicks. The bar owns
 * just the point it made from a DXF marker; other points are borrowed.
 */
#include "mapview/CPointToolbar.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_point.h"
#include "gnss/CGnssController.h"
#include "gnss/CGnssReceiver.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "mapview/MapToolIcons.h"
#include "measure/CDlgEditPnts.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CPointDatabase.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "stakeout/CStakeController.h"
#include "surfaces/CDxfLayers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

IMPLEMENT_DYNCREATE(CPointToolbar, CXGToolbar)

namespace {

// ShowPointMarker clears and redraws the marker under this one name, so a new marker replaces the
// last.
constexpr const char* kPointToolbarSketch = "pointtoolbar";
// OpenDxfMarker stamps this type on the points it makes and CopyPoint reads it back to recognise
// them, so both must use the same value.
constexpr int kDxfTypeId = 61;
constexpr int kPointTypeId = 6;

// Sets the buttons out in two rows of seven: index 8, the stakeout button, falls in column 1 of
// row 1, at x 33 and y 20. These places are provisional, since Layout later fits the buttons to
// the real client area.
DialogTemplate MakePointBarTemplate()
{
    DialogTemplate t;
    t.id = CPointToolbar::IDD;
    t.cx = 224;
    t.cy = 39;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.AddItem("Edit", "", CPointToolbar::IDC_POINT_ID, 100, 22, 40, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    const struct {
        UINT id;
        const char* text;
    } buttons[14] = {{CPointToolbar::IDC_LIST, ""}, {CPointToolbar::IDC_INVERSE, ""}, {CPointToolbar::IDC_NEW, "New"},
        {CPointToolbar::IDC_EDIT, "Edit"}, {CPointToolbar::IDC_DELETE, "Delete"},
        {CPointToolbar::IDC_PERPENDICULAR, ""}, {CPointToolbar::IDC_DRAWING, ""},
        {CPointToolbar::IDC_RECENTER, ""}, {CPointToolbar::IDC_STAKEOUT, ""},
        {CPointToolbar::IDC_STORE, "Store DXF Point"}, {CPointToolbar::IDC_PREVIOUS, ""},
        {CPointToolbar::IDC_NEXT, ""}, {CPointToolbar::IDC_SEED, ""}, {CPointToolbar::IDC_CLOSE, ""}};
    for (int i = 0; i < 14; ++i)
        t.AddItem("Button", buttons[i].text, buttons[i].id, 1 + (i % 7) * 32, 1 + (i / 7) * 19, 31, 18,
            BS_OWNERDRAW | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakePointBarTemplate);

CKestrelwickApp* app()
{
    return GetApp();
}

// Compares the pointer, not just the name: a drawing or LandXML point that shares its name with a
// project point is not taken for it.
bool isProjectPointHere(const CCgPoint* point)
{
    CPointDatabase* points = GetAppPointDatabase();
    return point != nullptr && points != nullptr && points->FindPoint(point->GetName().c_str()) == point;
}

// Compares the ID, code, note and coordinates, the latter exactly. The status is left out, as the
// bar uses it for the origin and it says nothing about an edit.
bool sameStored(const cogo_point_rec& a, const cogo_point_rec& b)
{
    return std::strcmp(a.id, b.id) == 0 && std::strcmp(a.code, b.code) == 0
           && std::strcmp(a.note, b.note) == 0 && a.east == b.east &&
           a.north == b.north && a.elevation == b.elevation;
}

} // namespace

// Holds the painting and the enabled states; the button clicks are not mapped here but dispatched
// in OnCommand.
BEGIN_MESSAGE_MAP(CPointToolbar, CXGToolbar)
ON_WM_PAINT()
ON_UPDATE_COMMAND_UI(CPointToolbar::IDC_CLOSE, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CPointToolbar::IDC_DRAWING, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CPointToolbar::IDC_INVERSE, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CPointToolbar::IDC_PERPENDICULAR, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CPointToolbar::IDC_STAKEOUT, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CPointToolbar::IDC_RECENTER, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CPointToolbar::IDC_PREVIOUS, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CPointToolbar::IDC_NEXT, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CPointToolbar::IDC_LIST, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CPointToolbar::IDC_NEW, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CPointToolbar::IDC_EDIT, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CPointToolbar::IDC_STORE, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CPointToolbar::IDC_DELETE, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CPointToolbar::IDC_SEED, OnUpdateCommand)
END_MESSAGE_MAP()

void CPointToolbar::OnUpdateCommand(CCmdUI* state)
{
    state->Enable(IsCommandEnabled(state->m_nID) ? TRUE : FALSE);
}

CPointToolbar::CPointToolbar() : CLandXmlElement(nullptr)
{
    // The icons are registered here so that they exist before the first Open gives them to the
    // buttons.
    RegisterMapToolIcons();
    cogo_point_init(&m_record);
}

CPointToolbar::~CPointToolbar()
{
    // m_current is not deleted: it either equals m_ownedPoint or belongs to someone else.
    delete m_ownedPoint;
}

void CPointToolbar::DoDataExchange(CDataExchange* dx)
{
    CXGToolbar::DoDataExchange(dx);
    DDX_Text(dx, IDC_POINT_ID, m_pointId);
}

// Fills the record from the point and then overwrites its status with the origin. Membership of
// the project database is tested first, so a project point counts as one whatever its type ID. A
// null point leaves a freshly initialised record.
void CPointToolbar::CopyPoint(CCgPoint* point)
{
    cogo_point_init(&m_record);
    if (point == nullptr)
        return;
    point->ToCogoPoint(&m_record);
    if (isProjectPointHere(point))
        m_record.status = OriginProject;
    else if (point->GetTypeId() == kDxfTypeId)
        m_record.status = OriginDxf;
    else if (point->GetTypeId() == kPointTypeId)
        m_record.status = OriginLandXml;
    else
        m_record.status = OriginOther;
}

bool CPointToolbar::OpenDxfMarker(CDxfAttach* layer, int32_t key)
{
    CCgPoint* point = layer != nullptr ? layer->MakePointFromMarker(key) : nullptr;
    if (point == nullptr)
        return false;
    // The type has to be set before Open, because CopyPoint derives the DXF origin from it.
    point->SetTypeId(kDxfTypeId);
    delete m_ownedPoint;
    // Ownership is taken before Open is called; Open then finds its argument to be the owned point
    // and does not delete it.
    m_ownedPoint = point;
    Open(point);
    return true;
}

// Drops every reference to the project's points and leaves the windows alone: neither Refresh nor
// UpdateData runs, so the controls keep their look until the next update.
void CPointToolbar::ForgetProject()
{
    m_pointValid = 0;
    m_current = nullptr;
    // A point made from a marker of the project's drawing goes with it.
    delete m_ownedPoint;
    m_ownedPoint = nullptr;
    m_pointId = CString();
    cogo_point_init(&m_record);
}

// Takes over the point, or none for null, sets up the controls on the first call and shows the
// result. A point passed in from outside stays the caller's and has to outlive its use here.
void CPointToolbar::Open(CCgPoint* point)
{
    m_pointValid = 0;
    // An owned marker point goes as soon as another point is opened; m_current, which may still
    // refer to it, is replaced straight after.
    if (m_ownedPoint != nullptr && point != m_ownedPoint) {
        delete m_ownedPoint;
        m_ownedPoint = nullptr;
    }
    m_current = point;
    m_pointId = point != nullptr ? point->GetName() : CString();
    CopyPoint(point);
    // The buttons are set up on the first open (the bar lives for the run).
    if (GetSafeHwnd() && !m_close.GetSafeHwnd()) {
        // The close button's window handle marks the set-up as done: it is attached in the loop
        // below, and later opens then skip this block. UpdateButtons, OnPaint and OnCommand's
        // results rely on controls attached here.
        m_pointIdBox.SubclassDlgItem(IDC_POINT_ID, this);
        m_pointIdBox.SetActions(CPointIdEdit::ActionKeyPad, this);
        struct Button {
            CToolButton* button;
            UINT id;
            UINT icon;
            UINT tip;
            const char* tipText;
        };
        const Button buttons[14] = {
            {&m_close, IDC_CLOSE, 595, 23838, "Close Point Bar"},
            {&m_drawing, IDC_DRAWING, 641, 23852, "Drawing Tool"},
            {&m_inverse, IDC_INVERSE, 653, 23845, "Inverse Tool"},
            {&m_delete, IDC_DELETE, 0, 23839, "Delete Point"},
            {&m_perpendicular, IDC_PERPENDICULAR, 649, 23841, "Perpendicular distance to lines"},
            {&m_recenter, IDC_RECENTER, 603, 23842, "Recenter on Point"},
            {&m_previous, IDC_PREVIOUS, 546, 23843, "Previous Point"},
            {&m_next, IDC_NEXT, 547, 23844, "Next Point"},
            {&m_seed, IDC_SEED, 2647, 23846, "Seed GPS Position"},
            {&m_store, IDC_STORE, 0, 23847, "Store Point in Project Database"},
            {&m_list, IDC_LIST, 394, 23848, "Choose from List"},
            {&m_new, IDC_NEW, 0, 23849, "Define a New Point"},
            {&m_edit, IDC_EDIT, 0, 23850, "Point Editor"},
            {&m_stakeout, IDC_STAKEOUT, 637, 23851, "Stakeout Point"},
        };
        // Entries with icon 0 are the ones that carry a text from the template: New, Edit, Delete
        // and Store.
        for (const Button& b : buttons) {
            b.button->SubclassDlgItem(b.id, this);
            b.button->Configure(this, b.id, b.icon, LoadStr(b.tip, b.tipText).c_str(), FALSE, FALSE, 0, FALSE);
            b.button->SetIconId(b.icon);
        }
        m_delete.SetWindowText(LoadStr(23840, "Delete"));
        m_escapeCommand = IDC_CLOSE;
        m_enterAsTab = 1;
    }
    // Nothing is moved here: the flag makes the next OnPaint call Layout, and the Invalidate at
    // the end brings that paint about. OnPaint also wants m_keyboardHandling set.
    m_layoutPending = 1;
    m_keyboardHandling = 1;
    // Handing the frame its own pick mode back changes the listener alone; picks then reach
    // OnNotify.
    if (CMainFrame* f = GetAppMainFrame())
        f->SetPickListener(f->GetPickMode(), this);
    Refresh();
    if (GetSafeHwnd()) {
        UpdateData(FALSE);
        BringWindowToTop();
        Invalidate();
    }
}

// Works out from the record's status and the ID what the bar holds, and returns whether that
// counts as a valid point. An origin that fits none of the branches, or a project origin with an
// empty ID or "0", leaves the bar without one and with an empty message.
int CPointToolbar::Refresh()
{
    m_pointValid = 0;
    m_message = CString();
    const int origin = m_record.status;
    // The store button shares its place with the previous button, the ID box and the next button,
    // so showing one set must hide the other. Before the first set-up there is nothing to switch.
    auto showPair = [this](bool projectControls) {
        if (!GetSafeHwnd() || !m_store.GetSafeHwnd())
            return;
        for (CWnd* w : {static_cast<CWnd*>(&m_previous), static_cast<CWnd*>(&m_next), static_cast<CWnd*>(&m_pointIdBox)})
            w->ShowWindow(projectControls ? SW_SHOW : SW_HIDE);
        m_store.ShowWindow(projectControls ? SW_HIDE : SW_SHOW);
    };
    if (origin == OriginDxf && m_current != nullptr) {
        m_pointValid = 1;
        m_message = LoadStr(23853, "DXF Pnt");
        showPair(false);
        if (m_store.GetSafeHwnd())
            m_store.SetWindowText(LoadStr(23865, "Store DXF Point"));
    } else if (origin == OriginLandXml && m_current != nullptr) {
        m_pointValid = 1;
        // The code stands in when the LandXML point has no description.
        CString description = m_current->GetDesc();
        if (description.IsEmpty())
            description = m_current->GetCode();
        m_message.Format(LoadFormatStr(23868, "LandXML Pnt %s  %s"), m_current->GetName().c_str(), description.c_str());
        showPair(false);
        if (m_store.GetSafeHwnd())
            m_store.SetWindowText(LoadStr(23866, "Store LandXML Point"));
    } else if (origin == OriginProject && !m_pointId.IsEmpty() && m_pointId != "0") {
        m_pointValid = 1;
        showPair(true);
        // A project point is looked up by ID on each refresh, which is why callers such as
        // MoveToRecord need to set no more than the ID and the status: pointer and record are
        // renewed here.
        CPointDatabase* points = GetAppPointDatabase();
        CCgPoint* found = points != nullptr ? points->FindPoint(m_pointId.c_str()) : nullptr;
        if (found != nullptr) {
            m_current = found;
            CopyPoint(found);
            m_message.Format(LoadFormatStr(23867, "Pnt %s  %s"), found->GetName().c_str(), found->GetDesc().c_str());
        }
    }
    // An empty message is passed on as well, which removes the previous point's text from the map.
    if (CNDCView* view = GetAppMapView())
        view->SetHudText(m_message.c_str(), 0);
    // Marker and buttons come last because both read m_pointValid and m_record, which are settled
    // by now.
    ShowPointMarker(0);
    UpdateButtons();
    return m_pointValid;
}

// Takes the old marker away in every case and draws a new one just for a valid point while the
// frame is in toolbar mode 5. Commands that hand over to another tool pass 1 to leave the map
// without it.
void CPointToolbar::ShowPointMarker(int clearOnly)
{
    CNDCModel* model = app() != nullptr ? app()->GetMapModel() : nullptr;
    if (model == nullptr)
        return;
    model->ClearSketch(kPointToolbarSketch);
    CMainFrame* f = GetAppMainFrame();
    if (!clearOnly && m_pointValid && f != nullptr && f->GetToolbarMode() == 5) {
        const SceneKey sketch = model->ResetSketch(kPointToolbarSketch);
        model->InsertSketchMarker(sketch, &m_record, 1, "(*)", 4, 1, 2);
    }
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
}

// A DXF or LandXML point can be stored but not edited or deleted, and New and List wait until it
// is stored or replaced. For a point of OriginOther, which Refresh never marks valid, close, list
// and new remain.
int CPointToolbar::IsCommandEnabled(UINT id) const
{
    const bool foreign = m_record.status == OriginDxf || m_record.status == OriginLandXml;
    const bool project = m_pointValid && m_record.status == OriginProject;
    switch (id) {
    case IDC_CLOSE: return 1;
    case IDC_RECENTER:
    case IDC_PREVIOUS:
    case IDC_NEXT:
    case IDC_STAKEOUT:
    case IDC_INVERSE: return m_pointValid;
    case IDC_DRAWING:
    case IDC_PERPENDICULAR:
    case IDC_DELETE:
    case IDC_EDIT:
    case IDC_SEED: return project ? 1 : 0;
    case IDC_LIST:
    case IDC_NEW: return foreign ? 0 : 1;
    case IDC_STORE: return foreign ? 1 : 0;
    default: return 0;
    }
}

// Has to run after each change of m_pointValid or the origin, as the windows keep their last
// state; Refresh does so at its end.
void CPointToolbar::UpdateButtons()
{
    if (!GetSafeHwnd() || !m_close.GetSafeHwnd())
        return;
    const UINT ids[14] = {IDC_NEW, IDC_LIST, IDC_CLOSE, IDC_RECENTER, IDC_EDIT, IDC_STAKEOUT, IDC_NEXT, IDC_PREVIOUS,
        IDC_DELETE, IDC_PERPENDICULAR, IDC_DRAWING, IDC_STORE, IDC_INVERSE, IDC_SEED};
    for (UINT id : ids)
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(IsCommandEnabled(id));
}

void CPointToolbar::OnNotify(UINT code, void* object, WPARAM word1, LPARAM word2)
{
    // Code 2472 closes the bar and needs no object, so it is handled before the object is tested.
    if (code == 2472) {
        OnClose();
        return;
    }
    if (code != 2382 || object == nullptr || word2 == 3)
        return;
    // The pointer arrives untyped, so the sender must have converted it to CLandXmlElement* first;
    // with another base class pointer the address could be wrong and the casts below would fail.
    auto* element = static_cast<CLandXmlElement*>(object);
    // A DXF layer is not itself a point: word1 then carries the key of the marker from which one
    // is made.
    if (auto* layer = dynamic_cast<CDxfAttach*>(element)) {
        OpenDxfMarker(layer, static_cast<int32_t>(word1));
        return;
    }
    auto* point = dynamic_cast<CCgPoint*>(element);
    if (point == nullptr)
        return;
    // This path does not go through Open, so an owned marker point stays allocated until the next
    // Open, ForgetProject or the destructor.
    m_current = point;
    m_pointId = point->GetName();
    CopyPoint(point);
    Refresh();
    if (GetSafeHwnd())
        UpdateData(FALSE);
}

// The marker is cleared while the bar is still in charge; the frame then puts the bar away.
void CPointToolbar::OnClose()
{
    ShowPointMarker(1);
    if (CMainFrame* f = GetAppMainFrame())
        f->ShowPointToolbar(0, nullptr);
}

void CPointToolbar::OnDrawing()
{
    ShowPointMarker(1);
    if (CMainFrame* f = GetAppMainFrame())
        f->ShowDrawToolbar(1, m_record.id, nullptr);
}

void CPointToolbar::OnInverse()
{
    ShowPointMarker(1);
    // The inverse bar gets the pointer itself, where OnDrawing passes the ID from the record.
    if (CMainFrame* f = GetAppMainFrame())
        f->ShowInverseToolbar(1, m_current, nullptr, 0);
}

void CPointToolbar::OnPerpendicular()
{
    ShowPointMarker(1);
    // The line is chosen first (the line selection bar), then the
    // station/offset bar starts with it and this point.
    if (CMainFrame* f = GetAppMainFrame())
        f->ShowStationOffsetToolbar(1, nullptr, 1, m_current, 0);
}

void CPointToolbar::OnStakeout()
{
    ShowPointMarker(1);
    if (app() != nullptr && app()->GetStakeController() != nullptr && m_current != nullptr) {
        // Builds a fresh record from the point instead of passing m_record, whose status holds the
        // bar's origin value.
        cogo_point_rec design;
        cogo_point_init(&design);
        m_current->ToCogoPoint(&design);
        app()->GetStakeController()->StakePoint(&design);
    }
}

// Finds the point by its ID in the project database, so it also serves the ID box while an ID is
// being typed. An ID that is not there leaves the map as it is.
void CPointToolbar::OnRecenter()
{
    CPointDatabase* points = GetAppPointDatabase();
    CCgPoint* point = points != nullptr ? points->FindPoint(m_pointId.c_str()) : nullptr;
    CNDCView* view = GetAppMapView();
    if (point == nullptr || view == nullptr)
        return;
    view->CenterOnCgPoint(point, 0);
    view->ZoomStep(1);
    view->Update(0);
}

// Takes just the ID from the record. The status is set before Refresh so that the project branch
// runs and fetches the rest from the database.
void CPointToolbar::MoveToRecord(const cogo_point_rec& record)
{
    m_pointId = record.id;
    m_record.status = OriginProject;
    Refresh();
    if (GetSafeHwnd())
        UpdateData(FALSE);
}

void CPointToolbar::OnPrevious()
{
    CPointDatabase* points = GetAppPointDatabase();
    // The search writes into a copy, so m_record is unchanged when there is no previous point.
    cogo_point_rec record = m_record;
    if (points != nullptr && points->GetPreviousPoint(&record) == 1)
        MoveToRecord(record);
}

void CPointToolbar::OnNext()
{
    CPointDatabase* points = GetAppPointDatabase();
    cogo_point_rec record = m_record;
    if (points != nullptr && points->GetNextPoint(&record) == 1)
        MoveToRecord(record);
}

void CPointToolbar::OnList()
{
    CMainFrame* f = GetAppMainFrame();
    CCgPoint* point = f != nullptr ? f->PickPointFromDatabase() : nullptr;
    if (point == nullptr)
        return;
    m_pointId = point->GetName();
    // Set before Refresh for the same reason as in MoveToRecord; cancelling the list returns
    // earlier and keeps the current point.
    m_record.status = OriginProject;
    Refresh();
    if (GetSafeHwnd())
        UpdateData(FALSE);
}

void CPointToolbar::OnNew()
{
    cogo_point_rec record;
    cogo_point_init(&record);
    // Offers the setup manager's current ID as the start value; without a manager the record stays
    // as initialised.
    if (app() != nullptr && app()->GetSetupManager() != nullptr)
        app()->GetSetupManager()->GetCurrentPointId(record.id);
    CDlgEditPnts dialog(nullptr);
    int flags = CDlgEditPnts::FlagUserEntered;
    // A store put back opens again on the values the crew typed.
    for (;;) {
        if (dialog.StorePoint(&record, flags, nullptr, nullptr, CString()) != IDOK)
            return;
        // A result of 1 ends the loop. Otherwise the refused values are loaded and the dialog
        // opens again, now with the flag that keeps their ID; cancelling it leaves the bar on its
        // earlier point.
        if (dialog.WriteStoredRecord(&record) == 1)
            break;
        record = dialog.GetRefusedRecord();
        flags |= CDlgEditPnts::FlagKeepId;
    }
    // The bar changes over to the new point after the write has succeeded; Refresh then replaces
    // this copy with the database's version.
    m_record = record;
    m_record.status = OriginProject;
    m_pointId = record.id;
    Refresh();
    if (GetSafeHwnd())
        UpdateData(FALSE);
}

void CPointToolbar::OnEdit()
{
    if (!IsCommandEnabled(IDC_EDIT))
        return;
    // Taken before the dialog opens, as are the role and survey type, because the dialog works on
    // the stored point and the old values could not be read afterwards.
    const cogo_point_rec before = m_record;
    // The advanced page may change the role and survey type alone.
    const int roleBefore = m_current != nullptr ? m_current->GetRole() : 0;
    const int surveyBefore = m_current != nullptr ? m_current->GetPntSurv() : 0;
    cogo_point_rec record = m_record;
    CDlgEditPnts dialog(nullptr);
    if (dialog.StorePoint(&record, 0, nullptr, nullptr, CString()) != IDOK)
        return;
    // Only a real change goes into the raw file, as the record processing
    // replays over the point (a note made in the note dialog is a change).
    CPointDatabase* database = app() != nullptr ? app()->GetPointDatabase() : nullptr;
    // Looked up under the ID in the edited record, so a point renamed in the dialog is found by
    // its new name.
    CCgPoint* stored = database != nullptr ? database->FindPoint(record.id) : nullptr;
    const bool changed = !sameStored(before, record) || (stored != nullptr
        && (stored->GetRole() != roleBefore || stored->GetPntSurv() != surveyBefore));
    // The edit's record goes with it, or the edit is put back (and the crew
    // told why).
    if (changed && stored != nullptr
        && dialog.WriteStoreRecords([&](CRawFile* raw) { raw->WriteEditedPoint(stored); }) != 1)
        return;
    // Reached when nothing changed or the change was recorded; a refused record returns above and
    // leaves the bar's own record alone.
    m_record = record;
    m_record.status = OriginProject;
    m_pointId = record.id;
    Refresh();
    if (GetSafeHwnd())
        UpdateData(FALSE);
}

void CPointToolbar::OnStore()
{
    if ((m_record.status != OriginDxf && m_record.status != OriginLandXml) || m_current == nullptr)
        return;
    cogo_point_rec record;
    cogo_point_init(&record);
    m_current->ToCogoPoint(&record);
    // The copy starts without the link number of the point it came from.
    record.link = 0;
    // Bounded by the size of the field: a longer LandXML name is cut and still terminated.
    std::snprintf(record.id, sizeof record.id, "%s",
        m_record.status == OriginDxf ? "1" : m_current->GetName().c_str());
    // The dialog offers the ID given here ("1" or the LandXML name), not
    // the next point ID.
    CDlgEditPnts dialog(nullptr);
    if (dialog.StorePoint(&record, 64 | CDlgEditPnts::FlagKeepId, nullptr, nullptr, CString()) != IDOK)
        return;
    if (dialog.WriteStoredRecord(&record) != 1)
        return;
    // From here on the bar holds the stored project point. m_current moves off the marker or
    // LandXML point, and the new status makes Refresh swap the store button for the ID box and its
    // neighbours.
    m_record = record;
    m_record.status = OriginProject;
    m_current = dialog.GetStoredPoint();
    m_pointId = record.id;
    m_layoutPending = 1;
    Refresh();
    if (GetSafeHwnd()) {
        UpdateData(FALSE);
        Invalidate();
    }
}

// Asks first, notes the neighbours, deletes, and then moves to the next point, else the previous
// one, else to none.
void CPointToolbar::OnDelete()
{
    if (m_current == nullptr || !IsCommandEnabled(IDC_DELETE))
        return;
    CString question;
    if (m_current->GetDesc().IsEmpty())
        question.Format(LoadFormatStr(23859, "Delete Point %s?"), m_current->GetName().c_str());
    else
        question.Format(LoadFormatStr(23869, "Delete Point %s (%s)?"), m_current->GetName().c_str(),
            m_current->GetDesc().c_str());
    CPointDatabase* points = GetAppPointDatabase();
    if (points == nullptr)
        return;
    if (CMessageDlg(LoadStr(23858, "Delete Point")).AskBeforeLosing(points->DeletionQuestion(question, { m_current }))
        != 1)
        return;
    // Tested again because the question keeps messages running, and ForgetProject or a notice may
    // have changed the point meanwhile.
    if (m_current == nullptr)
        return;
    // Both neighbours are found before the deletion, while the point is still there to step from.
    cogo_point_rec next = m_record, previous = m_record;
    const bool hasNext = points->GetNextPoint(&next) == 1;
    const bool hasPrevious = points->GetPreviousPoint(&previous) == 1;
    ShowPointMarker(1);
    // A copy of the name, since the point can no longer be asked once it is deleted.
    const CString name = m_current->GetName();
    // A point the raw file, the table or its figures keep (they said why)
    // stays.
    if (!points->DeletePointWithRecord(m_current, LoadStr(23858, "Delete Point"))) {
        // The point was kept, so the marker removed above is drawn again.
        ShowPointMarker(0);
        return;
    }
    // Cleared at once so that nothing called from here on follows the deleted point.
    m_current = nullptr;
    // A neighbour with the deleted point's own ID is no neighbour and is passed over.
    if (hasNext && name != next.id) {
        MoveToRecord(next);
    } else if (hasPrevious && name != previous.id) {
        MoveToRecord(previous);
    } else {
        // The only point is gone: the bar holds none.
        m_pointId = CString();
        // The record is reset before Refresh, which judges the bar by its status together with the
        // now empty ID.
        cogo_point_init(&m_record);
        m_pointValid = 0;
        Refresh();
        if (GetSafeHwnd())
            UpdateData(FALSE);
    }
    UpdateButtons();
}

// Fills latitude, longitude and height, then their standard deviations in the same order. Latitude
// and longitude go over unchanged; the other four are converted to metres, or passed as they are
// when there are no unit settings. The result is false, with seed untouched, for a point without
// GNSS data.
bool CPointToolbar::MakeSeed(const CCgPoint* point, double seed[6])
{
    if (point == nullptr || seed == nullptr || point->HasGnssData() != 1)
        return false;
    CUnitsSettings* units = app() != nullptr ? app()->GetUnitsSettings() : nullptr;
    auto metres = [units](double value) {
        return units != nullptr ? units->ConvertDistance(value, 0, CUnitsSettings::kUnitMetre) : value;
    };
    seed[0] = point->GetLatitude();
    seed[1] = point->GetLongitude();
    seed[2] = metres(point->GetHeight());
    seed[3] = metres(point->GetLatitudeStdDev());
    seed[4] = metres(point->GetLongitudeStdDev());
    seed[5] = metres(point->GetHeightStdDev());
    return true;
}

// Each link is tested before the next is used, so a missing controller or receiver gives false.
// Layout asks this to decide whether the seed button gets a place.
bool CPointToolbar::SeedCapableReceiver()
{
    CGnssController* controller = app() != nullptr ? app()->GetGnssController() : nullptr;
    return controller != nullptr && controller->IsConnected() == 1 && controller->GetReceiver() != nullptr &&
           controller->GetReceiver()->AcceptsSeedPosition() == 1;
}

void CPointToolbar::OnSeedGps()
{
    CPointDatabase* points = GetAppPointDatabase();
    if (m_current == nullptr || points == nullptr || points->GetCollection() == nullptr)
        return;
    // The list starts on the current point and hands its choice back in this variable; m_current
    // itself is not changed.
    CCgPoint* chosen = m_current;
    if (points->GetCollection()->SelectPoint(chosen, 0, LoadStr(23860, "Select GPS Seed Point")) != 1 ||
        chosen == nullptr)
        return;
    // The point checked is the point sent: the one chosen in the list.
    double seed[6] = {};
    if (!MakeSeed(chosen, seed)) {
        CString text = LoadStr(23861, "Point \"");
        text += chosen->GetName();
        text += LoadStr(23862, "\" has not been assigned geodetic coordinates.");
        CMessageDlg(LoadStr(23863, "GPS Seed Point")).ShowContinue(text);
        return;
    }
    CGnssController* controller = app() != nullptr ? app()->GetGnssController() : nullptr;
    if (controller != nullptr && controller->GetReceiver() != nullptr)
        controller->GetReceiver()->SeedPosition(seed);
    // Seeding ends the work with this point, so the bar closes; the message about missing
    // coordinates returns earlier and keeps it open.
    OnClose();
}

// Runs on each change of the box and once more when it loses the focus. Typing 12 refreshes for
// "1" and again for "12", and the map moves each time a point of that ID exists.
void CPointToolbar::OnPointIdChanged(bool leaving)
{
    CString text;
    m_pointIdBox.GetTextWithoutHint(text);
    // UpdateData writes m_pointId into the box, which raises a change notice too; the comparison
    // stops that notice from refreshing again.
    if (!leaving && text == m_pointId)
        return;
    m_pointId = text;
    m_record.status = OriginProject;
    const int valid = Refresh();
    if (!leaving || valid)
        OnRecenter();
}

// Handles the ID box first, then the buttons, and leaves other notices to the base class.
BOOL CPointToolbar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == IDC_POINT_ID) {
        if (code == EN_CHANGE)
            OnPointIdChanged(false);
        else if (code == EN_KILLFOCUS && m_keyboardHandling)
            OnPointIdChanged(true);
        return TRUE;
    }
    if (code == BN_CLICKED || code == 0) {
        // A command that is not allowed is swallowed here, even if its button has not been greyed
        // yet. IDs that IsCommandEnabled does not know count as disabled, so their clicks end here
        // too. Close is exempt and works in every state.
        if (id != IDC_CLOSE && !IsCommandEnabled(id))
            return TRUE;
        switch (id) {
        case IDC_CLOSE: OnClose(); return TRUE;
        case IDC_DRAWING: OnDrawing(); return TRUE;
        case IDC_INVERSE: OnInverse(); return TRUE;
        case IDC_PERPENDICULAR: OnPerpendicular(); return TRUE;
        case IDC_STAKEOUT: OnStakeout(); return TRUE;
        case IDC_RECENTER: OnRecenter(); return TRUE;
        case IDC_PREVIOUS: OnPrevious(); return TRUE;
        case IDC_NEXT: OnNext(); return TRUE;
        case IDC_LIST: OnList(); return TRUE;
        case IDC_NEW: OnNew(); return TRUE;
        case IDC_EDIT: OnEdit(); return TRUE;
        case IDC_STORE: OnStore(); return TRUE;
        case IDC_DELETE: OnDelete(); return TRUE;
        case IDC_SEED: OnSeedGps(); return TRUE;
        default: break;
        }
    }
    return CXGToolbar::OnCommand(wParam, lParam);
}

void CPointToolbar::OnPaint()
{
    // Constructing the paint context validates the window; without it Windows would go on sending
    // paint messages, though nothing is drawn here.
    CPaintDC dc(this);
    if ((m_layoutPending || m_rearrange) && m_keyboardHandling && GetSafeHwnd() && m_close.GetSafeHwnd())
        Layout();
}

// Fits two rows of seven columns to the client area, at most 400 wide, with a gap of one between
// the columns. At a width of 360 each column is 50 wide and the last one starts at 307.
void CPointToolbar::Layout()
{
    CRect client;
    GetClientRect(&client);
    const int width = std::min(client.Width(), 400);
    const int right = client.left + width;
    const int w = width / 7 - 1;
    const int h = client.Height() / 2 - 1;
    int x = client.left + 1;
    for (CToolButton* b : {&m_list, &m_inverse, &m_new, &m_edit, &m_delete, &m_perpendicular}) {
        b->MoveWindow(x, client.top + 1, w, h);
        x += w + 1;
    }
    // The last button takes what the integer division left over: at a width of 360 it gets 52
    // instead of 50.
    m_drawing.MoveWindow(x, client.top + 1, std::max(right - 1 - x, 1), h);
    // The lower row is measured from the bottom edge, so an odd height widens the gap between the
    // rows.
    const int top = client.bottom - 1 - h;
    x = client.left + 1;
    m_recenter.MoveWindow(x, top, w, h);
    x += w + 1;
    m_stakeout.MoveWindow(x, top, w, h);
    x += w + 1;
    // Covers four columns and the three gaps between them, from 103 to 306 in the example, which
    // is exactly the stretch of the controls that Refresh hides when it shows this button.
    m_store.MoveWindow(x, top, 4 * w + 3, h);
    m_previous.MoveWindow(x, top, w, h);
    x += w + 1;
    // Asked at each layout, so a receiver connected later shows its button after the next one.
    const bool seed = SeedCapableReceiver();
    CRect box;
    m_pointIdBox.GetWindowRect(&box);
    // Without the seed button the box takes its column and the gap as well, so the close button
    // starts at the same x in both cases: 50 for the box and 50 for the seed button, or 101 for
    // the box alone.
    const int boxWidth = seed ? w : 2 * w + 1;
    // The box keeps its own height and is centred in the row; if it is taller than the row it
    // starts at the row's top.
    m_pointIdBox.MoveWindow(x, top + std::max((h - box.Height()) / 2, 0), boxWidth, box.Height());
    x += boxWidth + 1;
    m_next.MoveWindow(x, top, w, h);
    x += w + 1;
    m_seed.ShowWindow(seed ? SW_SHOW : SW_HIDE);
    if (seed) {
        m_seed.MoveWindow(x, top, w, h);
        x += w + 1;
    }
    m_close.MoveWindow(x, top, std::max(right - 1 - x, 1), h);
    // Both requests are met, so later paints leave the controls where they are until one of the
    // flags is set again.
    m_layoutPending = 0;
    m_rearrange = 0;
}
