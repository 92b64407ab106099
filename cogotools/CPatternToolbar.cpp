/*
 * Places a pattern of offsets around an insert point, turned by a rotation, shows it as a sketch
 * on the map and stores it as points. Open attaches the controls once. The insert point comes from
 * typing or from a map pick, and both ways run through OnKillFocusInsertPoint. Refresh then looks
 * the name up again, rewrites the boxes, sets the Insert button and redraws the sketch. The sketch
 * and the stored points use the same placing function, point and angle, so they agree in position.
 */
#include "cogotools/CPatternToolbar.h"

#include "cogotools/CPatternDlg.h"
#include "cogotools/CogoToolSupport.h"
#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCUpdateLock.h"
#include "mapview/CNDCView.h"
#include "measure/CSetupManager.h"
#include "measure/PointStoreAction.h"
#include "model/CCgPoint.h"
#include "model/CLandXmlPoint.h"
#include "model/CPointDatabase.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNCREATE(CPatternToolbar, CXGToolbar)

namespace {

// Layout later replaces these positions, but the ids must stay in step with Open, which attaches
// each control by its id.
DialogTemplate MakePatternToolbarTemplate()
{
    using P = CPatternToolbar;
    DialogTemplate t;
    t.id = P::IDD;
    t.cx = 200;
    t.cy = 30;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontFace = "Tahoma";
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    t.AddItem("Static", "Insert Pnt", P::IdInsertLabel, 1, 3, 48, 9, SS_LEFT);
    t.AddItem("Edit", "", P::IdInsertPoint, 50, 1, 48, 12, edit);
    t.AddItem("Static", "Rotate", P::IdRotateLabel, 100, 3, 48, 9, SS_LEFT);
    t.AddItem("Edit", "", P::IdRotation, 150, 1, 48, 12, edit);
    t.AddItem("Button", "Load Pattern", P::IdLoadPattern, 1, 16, 48, 13, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "Edit Pattern", P::IdEditPattern, 50, 16, 48, 13, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "Insert Pattern", P::IdInsertPattern, 100, 16, 48, 13, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "", P::IdClose, 150, 16, 48, 13, BS_OWNERDRAW | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakePatternToolbarTemplate);

// Clearing and drawing must use this same name, or old markers would stay on the map.
constexpr const char* kPatternSketch = "patterntoolbar";

} // namespace

BEGIN_MESSAGE_MAP(CPatternToolbar, CXGToolbar)
ON_WM_PAINT()
ON_UPDATE_COMMAND_UI(CPatternToolbar::IdInsertPattern, OnUpdateInsert)
ON_UPDATE_COMMAND_UI(CPatternToolbar::IdLoadPattern, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(CPatternToolbar::IdEditPattern, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(CPatternToolbar::IdClose, OnUpdateAlways)
END_MESSAGE_MAP()

CPatternToolbar::CPatternToolbar() : CLandXmlElement(nullptr) {}

CPatternToolbar::~CPatternToolbar()
{
    // The frame holds a plain pointer to its listener, which would dangle after this object is
    // gone. The comparison leaves another tool's pick alone.
    if (CMainFrame* frame = GetAppMainFrame(); frame != nullptr && frame->GetPickListener() == this)
        frame->SetPickListener(1, nullptr);
}

int CPatternToolbar::Open(const CString& path)
{
    // Without a window nothing is done, and the given path is not kept.
    if (GetSafeHwnd() == nullptr)
        return 1;
    // A control can be subclassed only once, so reopening the tool skips this block.
    if (m_initialised == 0) {
        m_insertLabel.SubclassDlgItem(IdInsertLabel, this);
        m_rotateLabel.SubclassDlgItem(IdRotateLabel, this);
        m_insertBox.SubclassDlgItem(IdInsertPoint, this);
        m_rotationBox.SubclassDlgItem(IdRotation, this);
        struct {
            CToolButton* button;
            UINT id;
            UINT icon;
        } const buttons[4] = {
            { &m_loadButton, IdLoadPattern, 0 },
            { &m_editButton, IdEditPattern, 0 },
            { &m_insertButton, IdInsertPattern, 0 },
            { &m_closeButton, IdClose, 595 },
        };
        for (const auto& b : buttons) {
            b.button->SubclassDlgItem(b.id, this);
            b.button->Configure(this, b.id, b.icon, "", FALSE, FALSE, 0, FALSE);
        }
        m_insertBox.SetActions(304, nullptr);
        m_rotationBox.SetActions(258, nullptr);
        m_escapeCommand = IdClose;
        // Set only after the controls are attached, because the focus, change and pick handlers do
        // nothing while it is zero.
        m_initialised = 1;
    }
    m_keyboardHandling = 1;
    // An empty path keeps the pattern and path from the last use.
    if (!path.IsEmpty()) {
        m_path = path;
        ReadPattern();
    }
    Refresh();
    // Moving the focus here also starts the map pick, by way of OnSetFocusInsertPoint.
    m_insertBox.SetFocus();
    m_needLayout = 1;
    Invalidate();
    return 1;
}

void CPatternToolbar::ReadPattern()
{
    CString error;
    // An empty path is passed to the reader too, but its failure is not reported, since no file
    // was asked for.
    if (!pointpattern::Read(m_path, m_points, error) && !m_path.IsEmpty())
        CMessageDlg(LoadStr(0, "Point Patterns"), this).ShowOk(error);
}

// Name and pointer are dropped together, because the point was found in the project being left.
// The pattern and the rotation are kept for the next one.
void CPatternToolbar::ForgetProject()
{
    m_insertText.Empty();
    m_insertPoint = nullptr;
}

void CPatternToolbar::Refresh()
{
    CUnitsSettings* units = GetAppUnitsSettings();
    CCgPoint* found = nullptr;
    // The pointer is looked up again by name on each refresh instead of being reused, so a point
    // that has gone is not used. A failed lookup empties the name as well, which also disables
    // Insert.
    if (units == nullptr || m_insertText.IsEmpty() || !units->LookupPoint(m_insertText, &found, 0)
        || found == nullptr) {
        m_insertText.Empty();
        m_insertPoint = nullptr;
    } else {
        m_insertPoint = found;
    }
    if (units != nullptr)
        m_rotationText = units->FormatAngle(m_rotation, 0, 0, 0, -1);
    if (m_initialised) {
        // Writing to an edit control raises a change notice. While this flag is set,
        // OnChangeRotation ignores it and does not parse the rounded text back into m_rotation.
        m_writing = 1;
        cogotool::WriteValueBox(m_insertBox, m_insertText);
        cogotool::WriteValueBox(m_rotationBox, m_rotationText);
        m_writing = 0;
        cogotool::EnableKeepingFocus(m_insertButton, IsCommandEnabled(IdInsertPattern));
    }
    DrawPattern(0);
}

void CPatternToolbar::DrawPattern(int clearOnly)
{
    CNDCModel* model = GetAppMapModel();
    if (model != nullptr) {
        // The old sketch goes first in every case, so a missing insert point or another toolbar
        // mode leaves the map without a pattern.
        model->ClearSketch(kPatternSketch);
        CMainFrame* frame = GetAppMainFrame();
        CUnitsSettings* units = GetAppUnitsSettings();
        if (!clearOnly && frame != nullptr && frame->GetToolbarMode() == 17 && m_insertPoint != nullptr
            && units != nullptr) {
            const SceneKey sketch = model->ResetSketch(kPatternSketch);
            model->InsertSketchMarkerAtCgPoint(sketch, m_insertPoint, 1, "(*)", 4, 0, 0);
            // m_rotation is kept in degrees, while the placing works in radians: 90 becomes about
            // 1.5708.
            const double theta
                = units->ConvertAngle(m_rotation, CUnitsSettings::kUnitDegrees, CUnitsSettings::kUnitRadians);
            for (const PatternPoint& p : m_points) {
                cogo_point_rec placed;
                cogo_point_init(&placed);
                // The record starts as a copy of the insert point, and the placing then replaces
                // its east and north.
                m_insertPoint->FillCogoPoint(&placed);
                pointpattern::Place(p, m_insertPoint->GetX(), m_insertPoint->GetY(), theta, placed.east, placed.north);
                model->InsertSketchMarker(sketch, &placed, 3, "(*)", 2, 0, 0);
            }
        }
    }
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
}

int CPatternToolbar::IsCommandEnabled(UINT id) const
{
    if (id != IdInsertPattern)
        return 1;
    // Insert needs both a found point and at least one offset; other commands are enabled at all
    // times.
    return m_insertPoint != nullptr && !m_points.empty() ? 1 : 0;
}

void CPatternToolbar::OnUpdateInsert(CCmdUI* ui) { ui->Enable(IsCommandEnabled(IdInsertPattern)); }

void CPatternToolbar::OnUpdateAlways(CCmdUI* ui) { ui->Enable(TRUE); }

// Called when the rotation box gets the focus and before the button actions, so that a later click
// on the map no longer changes the insert point.
void CPatternToolbar::EndPick()
{
    cogotool::SetMapMessage("");
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ClearPickListener();
}

void CPatternToolbar::OnSetFocusInsertPoint()
{
    if (!m_initialised)
        return;
    cogotool::SetMapMessage(LoadStr(0, "Select Insert Pnt").c_str());
    // The pick result arrives in OnNotify.
    if (CMainFrame* frame = GetAppMainFrame())
        frame->SetPickListener(2, this);
}

void CPatternToolbar::OnKillFocusInsertPoint()
{
    if (!m_initialised)
        return;
    m_insertText = cogotool::BoxText(m_insertBox);
    CUnitsSettings* units = GetAppUnitsSettings();
    CCgPoint* found = nullptr;
    // An empty box is accepted and clears the insert point through Refresh. An unknown name brings
    // the focus back to this box.
    if (!m_insertText.IsEmpty() && units != nullptr && (!units->LookupPoint(m_insertText, &found, 1) || found == nullptr)) {
        m_insertBox.SetFocus();
        m_insertBox.SetSel(0, -1);
    }
    Refresh();
}

void CPatternToolbar::OnNotify(UINT code, void* object, WPARAM, LPARAM)
{
    if (code != CMainFrame::PickNoticeCode || object == nullptr || !m_initialised)
        return;
    // A void pointer carries no type, so it is first cast to the element base class; only then can
    // the dynamic cast test for a point. Picking another kind of element leaves the pick running.
    auto* point = dynamic_cast<CLandXmlPoint*>(static_cast<CLandXmlElement*>(object));
    if (point == nullptr)
        return;
    // The name must be in the box before OnKillFocusInsertPoint runs, as that reads it from there.
    cogotool::WriteValueBox(m_insertBox, point->GetName());
    EndPick();
    OnKillFocusInsertPoint();
}

void CPatternToolbar::ReadRotation()
{
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr)
        return;
    m_rotationText = cogotool::BoxText(m_rotationBox);
    const double value = units->ParseAngle(m_rotationText, 0, 0);
    // Text that does not parse to a finite angle leaves the last good rotation in force.
    if (value != cogo_no_value && std::isfinite(value))
        m_rotation = value;
}

void CPatternToolbar::OnChangeRotation()
{
    if (!m_initialised || m_writing)
        return;
    // The preview follows the typing: a text that is no angle yet ("-",
    // "-10 ") leaves the rotation as it was, without a word, until the box
    // is left.
    if (CUnitsSettings* units = GetAppUnitsSettings()) {
        // The typing scope ends with this block, so it covers the parse but not the redraw.
        CUnitsSettings::TypingScope typing(*units);
        ReadRotation();
    }
    // Only the sketch is redrawn here, since Refresh would rewrite the box while the user is still
    // typing in it.
    DrawPattern(0);
}

void CPatternToolbar::OnKillFocusRotation()
{
    if (!m_initialised)
        return;
    // The box shows the rotation rounded: left unedited, it keeps its digits.
    CUnitsSettings* units = GetAppUnitsSettings();
    // If 33.3333333 is shown as 33.3333, passing through the box without typing must not cut the
    // stored angle to the shorter value.
    if (units == nullptr || m_rotationBox.IsEditedFrom(units->FormatAngle(m_rotation, 0, 0, 0, -1)))
        ReadRotation();
    Refresh();
}

void CPatternToolbar::OnLoadPattern()
{
    EndPick();
    // When no file is chosen, the current points stay as they are.
    if (pointpattern::BrowsePatternFile(this, 2, m_path))
        ReadPattern();
    Refresh();
}

void CPatternToolbar::OnEditPattern()
{
    EndPick();
    // The editor is created on first use and then kept, so later calls show the same dialog again.
    if (!m_editor)
        m_editor = std::make_unique<CPatternDlg>();
    m_editor->ShowModeless(1);
    // Open comes after showing, because the grid and preview can be filled only once their windows
    // exist. The editor works on its own list of points; this toolbar sees saved changes when it
    // next reads the file.
    m_editor->Open(m_path);
}

void CPatternToolbar::OnInsertPattern()
{
    EndPick();
    CKestrelwickApp* app = GetApp();
    CUnitsSettings* units = GetAppUnitsSettings();
    if (m_insertPoint == nullptr || m_points.empty() || app == nullptr || units == nullptr)
        return;
    CPointDatabase* database = app->GetPointDatabase();
    CSetupManager* setup = app->GetSetupManager();
    if (database == nullptr || setup == nullptr)
        return;
    const double theta = units->ConvertAngle(m_rotation, CUnitsSettings::kUnitDegrees, CUnitsSettings::kUnitRadians);
    // The pattern is stored whole or not at all: when the raw records of
    // its points cannot be written, every point of it is taken back.
    CPointStoreAction action;
    action.Begin();
    // Collects only the points the database accepted, so no raw record is written for a refused
    // one. It is declared outside the inner block because WriteRecords uses it after the update
    // lock has ended.
    std::vector<cogo_point_rec> stored;
    {
        CNDCUpdateLock lock;
        CWaitCursor wait;
        for (const PatternPoint& p : m_points) {
            cogo_point_rec record;
            cogo_point_init(&record);
            m_insertPoint->FillCogoPoint(&record);
            // The record was filled from the insert point, so its link is reset and its code
            // replaced before it is stored as a new point.
            record.link = 0;
            CUnitsSettings::StringToBuffer("Pattern", record.code, sizeof(record.code));
            pointpattern::Place(p, m_insertPoint->GetX(), m_insertPoint->GetY(), theta, record.east, record.north);
            char id[40] = "";
            setup->GetCurrentPointId(id);
            CUnitsSettings::StringToBuffer(id, record.id, sizeof(record.id));
            // The id is registered before storing, while the database is still unchanged under it.
            // If the store is refused, ForgetLastPoint removes that entry again, so undoing covers
            // only points that were really stored.
            action.TakePoint(*database, record.id);
            if (database->StorePoint(
                    &record, 0, 1, cogo_role_user_entered(), cogo_dtm_attribute_null(), 1, 0, 0, 0, 1)
                == 1)
                stored.push_back(record);
            else
                action.ForgetLastPoint();
            // The used id is handed back after each point, stored or not, before the next turn
            // asks for the current id.
            setup->SetNextPointId(id, 0);
        }
    }
    action.WriteRecords([&stored](CRawFile* raw) {
        for (const cogo_point_rec& record : stored)
            raw->WriteStorePoint(&record);
    });
    // The insert point is looked up again here, as the database has just changed.
    Refresh();
}

void CPatternToolbar::OnCloseTool()
{
    EndPick();
    // The sketch is cleared before the frame hides the toolbar, so no preview markers stay behind
    // on the map.
    DrawPattern(1);
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowPatternToolbar(0, CString());
}

BOOL CPatternToolbar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == IdInsertPoint) {
        if (code == EN_SETFOCUS)
            OnSetFocusInsertPoint();
        else if (code == EN_KILLFOCUS)
            OnKillFocusInsertPoint();
        // Edit notices are handled here and still passed to the base class, unlike the button
        // commands below, which end here.
        return CXGToolbar::OnCommand(wParam, lParam);
    }
    if (id == IdRotation) {
        if (code == EN_SETFOCUS)
            EndPick();
        else if (code == EN_CHANGE)
            OnChangeRotation();
        else if (code == EN_KILLFOCUS)
            OnKillFocusRotation();
        return CXGToolbar::OnCommand(wParam, lParam);
    }
    if (code == BN_CLICKED || code == 0) {
        switch (id) {
        case IdLoadPattern: OnLoadPattern(); return TRUE;
        case IdEditPattern: OnEditPattern(); return TRUE;
        case IdInsertPattern:
            // Tested again because a command message can arrive without a click on the button,
            // even while it is disabled.
            if (IsCommandEnabled(IdInsertPattern))
                OnInsertPattern();
            return TRUE;
        case IdClose: OnCloseTool(); return TRUE;
        default: break;
        }
    }
    return CXGToolbar::OnCommand(wParam, lParam);
}

void CPatternToolbar::OnPaint()
{
    // Creating the paint object validates the window even when no layout is due; without it
    // Windows would keep sending paint messages.
    CPaintDC dc(this);
    if ((m_needLayout != 0 || m_rearrange != 0) && m_initialised != 0 && IsWindowVisible())
        Layout();
}

void CPatternToolbar::Layout()
{
    m_needLayout = 0;
    m_rearrange = 0;
    CRect client;
    GetClientRect(&client);
    // Four columns share at most 400 pixels. At that width w = (400 - 5) / 4 = 98, and the columns
    // start 1, 100, 199 and 298 pixels from the left edge.
    const int width = std::min(static_cast<int>(client.Width()), 400);
    CRect box;
    m_insertBox.GetWindowRect(&box);
    // The row height follows the box's own current height, so repeated layouts keep it stable.
    const int h = std::max(static_cast<int>(box.Height()), 12);
    const int w = (width - 5) / 4;
    const int right = client.left + width - 1;
    const int y1 = client.top + 1;
    int x = client.left + 1;
    m_insertLabel.MoveWindow(x + 2, y1 + 3, w - 2, h - 3);
    x += w + 1;
    m_insertBox.MoveWindow(x, y1, w, h);
    x += w + 1;
    m_rotateLabel.MoveWindow(x + 2, y1 + 3, w - 2, h - 3);
    x += w + 1;
    // The last column takes what the division left over: from 298 to 399 is 101 pixels. The lower
    // limit of 1 keeps the size positive in a very narrow window.
    m_rotationBox.MoveWindow(x, y1, std::max(right - x, 1), h);
    const int y2 = y1 + h + 1;
    // The buttons fill the rest of the height: a bottom of 50 and y2 = 22 give 27.
    const int h2 = std::max(static_cast<int>(client.bottom) - 1 - y2, 1);
    x = client.left + 1;
    CWnd* buttons[3] = { &m_loadButton, &m_editButton, &m_insertButton };
    for (CWnd* b : buttons) {
        b->MoveWindow(x, y2, w, h2);
        x += w + 1;
    }
    m_closeButton.MoveWindow(x, y2, std::max(right - x, 1), h2);
}
