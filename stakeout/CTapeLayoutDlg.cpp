/*
 * Turns three typed point IDs into stored points, then into distances and a map sketch. Edits,
 * focus losses, Show and OnOK all lead to UpdateResults, which looks the three IDs up again,
 * rebuilds the result texts and, while the dialog is visible, redraws through DrawSketch. The
 * point pointers are shared by these methods and are relied on only straight after a lookup. Map
 * View hides the dialog and keeps the sketch; closing removes it.
 */
#include "stakeout/CTapeLayoutDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "model/CCgPoint.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "ui/ToolButton.h"

namespace {

DialogTemplate MakeTapeLayoutTemplate(UINT id)
{
    // Heights are in dialog units: the first group box runs from 14 to 66 and the second from 68
    // to 120, inside the height of 130. A new row needs both the boxes and cy enlarged.
    DialogTemplate t = MakeEmptyDialogTemplate(id);
    t.cx = 150;
    t.cy = 130;
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    t.AddItem("Button", "Tape Baseline", 0xFFFF, 3, 14, 144, 52, BS_GROUPBOX);
    t.AddItem("Static", "Point A", 0xFFFF, 8, 26, 50, 9, SS_LEFT);
    t.AddItem("Edit", "", CTapeLayoutDlg::IdPointA, 60, 24, 82, 12, edit);
    t.AddItem("Static", "Point B", 0xFFFF, 8, 40, 50, 9, SS_LEFT);
    t.AddItem("Edit", "", CTapeLayoutDlg::IdPointB, 60, 38, 82, 12, edit);
    t.AddItem("Static", "", CTapeLayoutDlg::IdStatus, 8, 53, 134, 9, SS_LEFT);
    t.AddItem("Button", "Tape Distances", 0xFFFF, 3, 68, 144, 52, BS_GROUPBOX);
    t.AddItem("Static", "Layout Point", 0xFFFF, 8, 80, 50, 9, SS_LEFT);
    t.AddItem("Edit", "", CTapeLayoutDlg::IdLayoutPoint, 60, 78, 82, 12, edit);
    t.AddItem("Static", "Point A:", 0xFFFF, 8, 94, 50, 9, SS_LEFT);
    t.AddItem("Static", "", CTapeLayoutDlg::IdDistanceA, 60, 94, 82, 9, SS_LEFT);
    t.AddItem("Static", "Point B:", 0xFFFF, 8, 106, 50, 9, SS_LEFT);
    t.AddItem("Static", "", CTapeLayoutDlg::IdDistanceB, 60, 106, 82, 9, SS_LEFT);
    return t;
}
DialogTemplate MakeTapeLayoutPortraitTemplate() { return MakeTapeLayoutTemplate(CTapeLayoutDlg::IDD); }
DialogTemplate MakeTapeLayoutLandscapeTemplate() { return MakeTapeLayoutTemplate(CTapeLayoutDlg::IDD_LANDSCAPE); }
KW_REGISTER_DIALOG_TEMPLATE(MakeTapeLayoutPortraitTemplate);
KW_REGISTER_DIALOG_TEMPLATE(MakeTapeLayoutLandscapeTemplate);

// Landscape needs an app that is in landscape and not in the desktop layout; without an app the
// portrait ID is used. Both IDs must stay registered, as either can reach the constructor.
UINT TapeLayoutTemplateId()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr && app->IsLandscape() && !app->IsDesktopLayout() ? CTapeLayoutDlg::IDD_LANDSCAPE
                                                                            : CTapeLayoutDlg::IDD;
}

// The order is the index used everywhere: 0 is A, 1 is B, 2 is the layout point, in m_boxes,
// m_texts, m_points and the calls to Resolve.
const UINT kTapeBoxes[3] = { CTapeLayoutDlg::IdPointA, CTapeLayoutDlg::IdPointB, CTapeLayoutDlg::IdLayoutPoint };

} // namespace

BEGIN_MESSAGE_MAP(CTapeLayoutDlg, CXGDialog)
ON_EN_CHANGE(CTapeLayoutDlg::IdPointA, OnPointAChanged)
ON_EN_CHANGE(CTapeLayoutDlg::IdPointB, OnPointBChanged)
ON_EN_CHANGE(CTapeLayoutDlg::IdLayoutPoint, OnLayoutPointChanged)
ON_EN_KILLFOCUS(CTapeLayoutDlg::IdPointA, OnPointALeft)
ON_EN_KILLFOCUS(CTapeLayoutDlg::IdPointB, OnPointBLeft)
ON_EN_KILLFOCUS(CTapeLayoutDlg::IdLayoutPoint, OnLayoutPointLeft)
END_MESSAGE_MAP()

// The window goes before the members its messages reach (a box losing the
// focus as the dialog is torn down at exit).
CTapeLayoutDlg::~CTapeLayoutDlg()
{
    DestroyWindow();
}

CTapeLayoutDlg::CTapeLayoutDlg()
    : CXGDialog(TapeLayoutTemplateId(), nullptr)
{
    SetCloseCommand(2589);
}

void CTapeLayoutDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    for (int i = 0; i < 3; ++i)
        DDX_Text(dx, static_cast<int>(kTapeBoxes[i]), m_texts[i]);
    DDX_Text(dx, IdStatus, m_statusText);
    DDX_Text(dx, IdDistanceA, m_distanceAText);
    DDX_Text(dx, IdDistanceB, m_distanceBText);
}

BOOL CTapeLayoutDlg::OnInitDialog()
{
    SetCaption(LoadStr(0, "Tape Layout"));
    SetButton1(LoadStr(0, "Map View"), 2712);
    CXGDialog::OnInitDialog();
    for (int i = 0; i < 3; ++i) {
        m_boxes[i].SubclassDlgItem(kTapeBoxes[i], this);
        m_boxes[i].SetActions(
            CPointIdEdit::ActionPointMap | CPointIdEdit::ActionPointList | CPointIdEdit::ActionPointNew, nullptr);
    }
    UpdateResults();
    return TRUE;
}

void CTapeLayoutDlg::Show()
{
    // Shown first, because UpdateResults draws the sketch only for a visible window; the other way
    // round the map would stay without it until the next edit.
    ShowModeless(1);
    UpdateResults();
}

void CTapeLayoutDlg::Resolve(int index, int message)
{
    // Reads all three boxes, not only the one at index. Without a window the texts already held
    // are looked up.
    if (GetSafeHwnd() != nullptr)
        UpdateData(TRUE);
    CUnitsSettings* units = GetAppUnitsSettings();
    // Looked up afresh each time: a point held from before may be gone.
    CCgPoint* point = nullptr;
    if (units == nullptr || units->LookupPoint(m_texts[index], &point, message) != 1)
        point = nullptr;
    // A failed lookup stores null, so the slot never keeps the point of an earlier ID.
    m_points[index] = point;
}

// Runs on each keystroke, so the lookup is silent: typing 105 passes through 1 and 10, which may
// be missing or may briefly match other points.
void CTapeLayoutDlg::OnPointAChanged()
{
    Resolve(0, 0);
    UpdateResults();
}

void CTapeLayoutDlg::OnPointBChanged()
{
    Resolve(1, 0);
    UpdateResults();
}

void CTapeLayoutDlg::OnLayoutPointChanged()
{
    Resolve(2, 0);
    UpdateResults();
}

// Leaving the box is when a missing ID is reported. The UpdateResults that follows looks it up
// again silently, so it is not reported twice.
void CTapeLayoutDlg::OnPointALeft()
{
    Resolve(0, 1);
    UpdateResults();
}

void CTapeLayoutDlg::OnPointBLeft()
{
    Resolve(1, 1);
    UpdateResults();
}

void CTapeLayoutDlg::OnLayoutPointLeft()
{
    Resolve(2, 1);
    UpdateResults();
}

void CTapeLayoutDlg::UpdateResults()
{
    for (int i = 0; i < 3; ++i)
        Resolve(i, 0);
    CUnitsSettings* units = GetAppUnitsSettings();
    // Emptied first, so incomplete input shows blanks and not old figures. A and B give the
    // baseline length; the tape distances also need the layout point. A and the layout point
    // without B show nothing.
    m_statusText.Empty();
    m_distanceAText.Empty();
    m_distanceBText.Empty();
    CCgPoint* a = m_points[0];
    CCgPoint* b = m_points[1];
    CCgPoint* p = m_points[2];
    if (a != nullptr && b != nullptr && units != nullptr) {
        CString text;
        text.Format(LoadFormatStr(0, "Baseline length is %s"),
            static_cast<const char*>(units->FormatDistance(a->DistanceTo(b, 0), 0, 0, 0, -1)));
        m_statusText = text;
        if (p != nullptr) {
            m_distanceAText = units->FormatDistance(a->DistanceTo(p, 0), 0, 0, 0, -1);
            m_distanceBText = units->FormatDistance(b->DistanceTo(p, 0), 0, 0, 0, -1);
        }
    }
    if (GetSafeHwnd() != nullptr) {
        // Set one by one, since UpdateData(FALSE) would also write the edit boxes, whose change
        // messages lead back here.
        SetDlgItemText(IdStatus, m_statusText);
        SetDlgItemText(IdDistanceA, m_distanceAText);
        SetDlgItemText(IdDistanceB, m_distanceBText);
    }
    // A hidden dialog leaves the map as it is: after Close the boxes that
    // lose the focus must not draw the sketch back, after Map View it stays.
    if (GetSafeHwnd() != nullptr && IsWindowVisible())
        DrawSketch(false);
}

void CTapeLayoutDlg::DrawSketch(bool closing)
{
    CKestrelwickApp* app = GetApp();
    CNDCView* view = app != nullptr ? app->GetMapView() : nullptr;
    if (view == nullptr)
        return;
    CNDCModel* model = app->GetMapModel();
    // Cleared by name before redrawing, so sketches do not pile up. With closing set, nothing is
    // drawn in its place.
    model->ClearSketch(kSketchName);
    if (!closing) {
        const SceneKey sketch = model->ResetSketch(kSketchName);
        CCgPoint* a = m_points[0];
        CCgPoint* b = m_points[1];
        CCgPoint* p = m_points[2];
        for (CCgPoint* end : { a, b })
            if (end != nullptr)
                model->InsertSketchMarkerAtCgPoint(sketch, end, 5, "(*)", 4, 3, 1);
        // A lone end gets its marker only. The layout point waits for both ends, and then the
        // sketch holds three markers and three lines.
        if (a != nullptr && b != nullptr) {
            model->InsertStyledLineBetweenCgPoints(sketch, a, b, 1, "----", 2, 0);
            if (p != nullptr) {
                model->InsertSketchMarkerAtCgPoint(sketch, p, 5, "(*)", 4, 3, 3);
                model->InsertStyledLineBetweenCgPoints(sketch, a, p, 3, "----", 1, 0);
                model->InsertStyledLineBetweenCgPoints(sketch, b, p, 3, "----", 1, 0);
            }
        }
    }
    view->Update(0);
}

void CTapeLayoutDlg::OnOK()
{
    UpdateResults();
    // Drawn explicitly, because UpdateResults skips the sketch when the window is not visible.
    DrawSketch(false);
    HideModeless();
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowCloseViewBar(1, this);
}

void CTapeLayoutDlg::OnCancel()
{
    // Hides the dialog; the main menu comes back.
    CXGDialog::OnCancel();
    // Cleared after the hide, so a redraw set off by a box losing the focus while the dialog
    // closes cannot outlast it.
    DrawSketch(true);
}
