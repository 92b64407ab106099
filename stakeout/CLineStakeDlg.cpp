/*
 * Turns typed or stepped stations and offsets along a figure into something the stake bar can
 * follow. The numeric members hold the values and the box texts are only their formatted copies: a
 * handler reads the boxes, updates one number and calls UpdateDisplay, which rewrites the texts
 * from the numbers. A figure arrives through SetLine, and before staking it is turned by
 * BuildAlignment into the one alignment the dialog owns. The frame gets a plain pointer to that
 * alignment, so the dialog has to live as long as the staking it started.
 */
#include "stakeout/CLineStakeDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_ground_grid.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "mapview/CSelectLineToolbar.h"
#include "model/CLandXmlDocument.h"
#include "model/LandXmlRootCollections.h"
#include "records/CFigureDatabase.h"
#include "roads/CAlignment.h"
#include "roads/CCoordGeom.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "stakeout/CStakeController.h"
#include "ui/ToolButton.h"

#include <cmath>

namespace {

// Laid out to fit the short hand-held landscape screen as well.
DialogTemplate MakeLineStakeTemplate(UINT id)
{
    // Both orientations share this one layout and differ just in the template id, so a control
    // moved here moves on the portrait and the landscape dialog alike.
    DialogTemplate t = MakeEmptyDialogTemplate(id);
    t.cx = 150;
    t.cy = 102;
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD button = BS_OWNERDRAW | WS_TABSTOP;
    t.AddItem("Button", "Station", CLineStakeDlg::IdStationGroup, 3, 10, 144, 45, BS_GROUPBOX);
    t.AddItem("Static", "Start", 0xFFFF, 8, 20, 34, 9, SS_LEFT);
    t.AddItem("Edit", "", CLineStakeDlg::IdStartStation, 44, 19, 60, 11, edit);
    t.AddItem("Static", "Interval", 0xFFFF, 8, 32, 34, 9, SS_LEFT);
    t.AddItem("Edit", "", CLineStakeDlg::IdStationInterval, 44, 31, 60, 11, edit);
    t.AddItem("Static", "Stake", CLineStakeDlg::IdStakeLabel, 8, 44, 34, 9, SS_LEFT);
    t.AddItem("Edit", "", CLineStakeDlg::IdStakeStation, 44, 43, 60, 11, edit);
    t.AddItem("Button", "Prev", CLineStakeDlg::IdPrev, 108, 19, 36, 16, button);
    t.AddItem("Button", "Next", CLineStakeDlg::IdNext, 108, 37, 36, 16, button);
    // The offset rows stand clear of the group's bottom line.
    t.AddItem("Button", "Offset", CLineStakeDlg::IdOffsetGroup, 3, 56, 144, 33, BS_GROUPBOX);
    t.AddItem("Static", "Interval", 0xFFFF, 8, 65, 34, 9, SS_LEFT);
    t.AddItem("Edit", "", CLineStakeDlg::IdOffsetInterval, 44, 64, 60, 10, edit);
    t.AddItem("Static", "Stake", CLineStakeDlg::IdOffsetStakeLabel, 8, 76, 34, 9, SS_LEFT);
    t.AddItem("Edit", "", CLineStakeDlg::IdStakeOffset, 44, 75, 60, 10, edit);
    t.AddItem("Button", "Left", CLineStakeDlg::IdLeft, 108, 63, 36, 10, button);
    t.AddItem("Button", "Right", CLineStakeDlg::IdRight, 108, 74, 36, 10, button);
    t.AddItem("Button", "Select Line", CLineStakeDlg::IdSelectLine, 3, 90, 144, 12, button);
    return t;
}
DialogTemplate MakeLineStakePortraitTemplate() { return MakeLineStakeTemplate(CLineStakeDlg::IDD); }
DialogTemplate MakeLineStakeLandscapeTemplate() { return MakeLineStakeTemplate(CLineStakeDlg::IDD_LANDSCAPE); }
KW_REGISTER_DIALOG_TEMPLATE(MakeLineStakePortraitTemplate);
KW_REGISTER_DIALOG_TEMPLATE(MakeLineStakeLandscapeTemplate);

// The landscape template is taken when the app is in landscape and not in the desktop layout; the
// portrait one serves the rest, also when there is no app object yet.
UINT LineStakeTemplateId()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr && app->IsLandscape() && !app->IsDesktopLayout() ? CLineStakeDlg::IDD_LANDSCAPE
                                                                            : CLineStakeDlg::IDD;
}

CStakeController* LineStakeController()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr ? app->GetStakeController() : nullptr;
}

// The position in this array is the box index that ReadBox expects: 0 start station, 1 station
// interval, 2 station to stake, 3 offset interval, 4 offset to stake. OnInitDialog attaches
// m_boxes in the same order, so a change of order here must be followed in the focus handlers.
const UINT kLineStakeBoxes[5] = { CLineStakeDlg::IdStartStation, CLineStakeDlg::IdStationInterval,
    CLineStakeDlg::IdStakeStation, CLineStakeDlg::IdOffsetInterval, CLineStakeDlg::IdStakeOffset };

} // namespace

// The Stake Line button is not in this table: OnCommand picks its click out before the base class
// sees it.
BEGIN_MESSAGE_MAP(CLineStakeDlg, CXGDialog)
ON_BN_CLICKED(CLineStakeDlg::IdPrev, OnPrev)
ON_BN_CLICKED(CLineStakeDlg::IdNext, OnNext)
ON_BN_CLICKED(CLineStakeDlg::IdLeft, OnLeft)
ON_BN_CLICKED(CLineStakeDlg::IdRight, OnRight)
ON_BN_CLICKED(CLineStakeDlg::IdSelectLine, OnSelectLine)
ON_EN_KILLFOCUS(CLineStakeDlg::IdStationInterval, OnStationIntervalLeft)
ON_EN_KILLFOCUS(CLineStakeDlg::IdOffsetInterval, OnOffsetIntervalLeft)
ON_EN_KILLFOCUS(CLineStakeDlg::IdStartStation, OnStartStationLeft)
ON_EN_KILLFOCUS(CLineStakeDlg::IdStakeStation, OnStakeStationLeft)
ON_EN_KILLFOCUS(CLineStakeDlg::IdStakeOffset, OnStakeOffsetLeft)
END_MESSAGE_MAP()

void CLineStakeDlg::LineRequester::OnNotify(UINT code, void* object, WPARAM, LPARAM)
{
    // The object pointer is taken for a figure under this one notice code, so other notices have
    // to be dropped before the cast.
    if (code != CMainFrame::PickNoticeCode)
        return;
    if (CStakeController* controller = LineStakeController())
        controller->StakeLine(static_cast<FigureRecord*>(object), 0);
}

// The alignment is created once and refilled by BuildAlignment for each staking. Without a
// controller the intervals keep the defaults of the class, 10 along and 1 across.
CLineStakeDlg::CLineStakeDlg(CWnd* parent)
    : CXGDialog(LineStakeTemplateId(), parent)
    , m_alignment(std::make_unique<CAlignment>(theLandXmlDocument.GetAlignmentCollection()))
{
    SetCloseCommand(2589);
    if (CStakeController* controller = LineStakeController()) {
        m_stationInterval = controller->GetStationInterval();
        m_offsetInterval = controller->GetOffsetInterval();
    }
}

// Defaulted here and not in the header, because the unique_ptr needs the full CAlignment type to
// delete it and the header only declares the class by name.
CLineStakeDlg::~CLineStakeDlg() = default;

// Moves text only, in both directions. Turning text into numbers is left to ReadBox, so an
// unreadable entry cannot reach the numeric members from here.
void CLineStakeDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Text(dx, IdStartStation, m_startText);
    DDX_Text(dx, IdStationInterval, m_stationIntervalText);
    DDX_Text(dx, IdStakeStation, m_stakeStationText);
    DDX_Text(dx, IdOffsetInterval, m_offsetIntervalText);
    DDX_Text(dx, IdStakeOffset, m_stakeOffsetText);
}

BOOL CLineStakeDlg::OnInitDialog()
{
    SetCaption(LoadStr(0, "Line Staking"));
    SetButtonLayout(3);
    SetButton1(LoadStr(0, "Stake Point"));
    SetButton3(LoadStr(0, "Stake Line"));
    CXGDialog::OnInitDialog();
    const UINT tools[kToolCount] = { IdSelectLine, IdNext, IdPrev, IdLeft, IdRight };
    for (int i = 0; i < kToolCount; ++i) {
        m_tools[i].SubclassDlgItem(tools[i], this);
        m_tools[i].Configure(this, tools[i], 0, "", FALSE, TRUE, 12, FALSE);
    }
    for (int i = 0; i < 5; ++i) {
        m_boxes[i].SubclassDlgItem(kLineStakeBoxes[i], this);
        m_boxes[i].SetActions(CPointIdEdit::ActionKeyPad | CPointIdEdit::ActionInverseDistance, nullptr);
    }
    // SetLine may have run before the window existed, when UpdateDisplay stops after the texts.
    // This call fills the boxes and sets the stake buttons.
    UpdateDisplay();
    return TRUE;
}

FigureRecord* CLineStakeDlg::GetLine() const
{
    CKestrelwickApp* app = GetApp();
    CFigureDatabase* figures = app != nullptr ? app->GetFigureDatabase() : nullptr;
    // A held line of the selection bar goes before the number. SetLine sets the number to 0 for
    // such a line and releases it before a project figure is taken, so the two do not compete.
    if (m_ownLine != nullptr)
        return m_ownLine;
    if (m_lineNumber == 0 || figures == nullptr)
        return nullptr;
    return figures->FindFigure(m_lineNumber);
}

void CLineStakeDlg::ReleaseOwnLine()
{
    // The member is cleared before the bar frees the line, so GetLine can no longer hand out a
    // pointer that is being released.
    FigureRecord* line = m_ownLine;
    m_ownLine = nullptr;
    if (line == nullptr)
        return;
    if (CMainFrame* frame = GetAppMainFrame())
        if (CSelectLineToolbar* bar = frame->GetSelectLineToolbar())
            bar->ReleaseLine(line);
}

int CLineStakeDlg::SetLine(FigureRecord* line, int flag)
{
    // Back from the stake bar (no line, flag 0) the line stays: the crew
    // goes on along it.
    if (line != nullptr || flag != 0) {
        // The same line given again must not be released first, or m_ownLine would point to a
        // freed record. A null line with flag 1 does release the held one, so the selection starts
        // with nothing held.
        if (line != m_ownLine)
            ReleaseOwnLine();
        CKestrelwickApp* app = GetApp();
        CFigureDatabase* figures = app != nullptr ? app->GetFigureDatabase() : nullptr;
        // A figure counts as stored only when the database returns this very object for its
        // number. A copy that carries the number of a project figure fails the comparison and is
        // held by pointer instead.
        const bool stored
            = line != nullptr && figures != nullptr && figures->FindFigure(line->number) == line;
        m_lineNumber = stored ? line->number : 0;
        if (line != nullptr && !stored)
            m_ownLine = line;
    }
    if (CStakeController* controller = LineStakeController()) {
        m_stationInterval = controller->GetStationInterval();
        m_offsetInterval = controller->GetOffsetInterval();
    }
    // The display is brought up to date first, because OnSelectLine hides the dialog.
    const int result = UpdateDisplay();
    if (line == nullptr && flag == 1)
        OnSelectLine();
    return result;
}

// Formats the numbers into the texts and, once there is a window, into the boxes. The second
// format argument is 1 for the two stations and 0 for plain distances. Returns 0 when there are no
// unit settings, otherwise 1, with or without a window.
int CLineStakeDlg::UpdateDisplay()
{
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr)
        return 0;
    m_stationIntervalText = units->FormatDistance(m_stationInterval, 0, 0, 0, -1);
    m_offsetIntervalText = units->FormatDistance(m_offsetInterval, 0, 0, 0, -1);
    m_stakeOffsetText = units->FormatDistance(m_stakeOffset, 0, 0, 0, -1);
    m_startText = units->FormatDistance(m_startStation, 1, 0, 0, -1);
    m_stakeStationText = units->FormatDistance(m_stakeStation, 1, 0, 0, -1);
    if (GetSafeHwnd() == nullptr)
        return 1;
    const BOOL hasLine = GetLine() != nullptr ? TRUE : FALSE;
    if (CWnd* stakePoint = GetButton1())
        stakePoint->EnableWindow(hasLine);
    if (CWnd* stakeLine = GetButton3())
        stakeLine->EnableWindow(hasLine);
    // Rewrites the five boxes together, so a text that ReadBox refused is replaced by the value
    // that was kept.
    UpdateData(FALSE);
    return 1;
}

// Tries three sources in order: the old value if the box is unedited, a value delivered straight
// to the box, and last the typed text. The station argument must be the one UpdateDisplay formats
// that box with; otherwise the old value would be written differently from the shown text and an
// untouched box would look edited.
double CLineStakeDlg::ReadBox(int box, const CString& text, double previous, int station) const
{
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr)
        return previous;
    const CPointIdEdit& edit = m_boxes[box];
    if (!edit.IsEditedFrom(units->FormatDistance(previous, station, 0, 0, -1)))
        return previous;
    double delivered = 0.0;
    if (edit.TakeDeliveredValue(&delivered))
        return delivered;
    // Two tests are needed: one refuses infinities and not-a-number, the other the no-value mark
    // of the cogo library, which is not a distance either.
    const double value = units->ParseDistance(text, 0, 0);
    return std::isfinite(value) && cogo_is_valid(value) ? value : previous;
}

void CLineStakeDlg::OnStationIntervalLeft()
{
    UpdateData(TRUE);
    m_stationInterval = ReadBox(1, m_stationIntervalText, m_stationInterval, 0);
    CStakeController* controller = LineStakeController();
    // The settings are saved only when the interval differs from the controller's, so merely
    // passing through the box writes nothing.
    if (controller != nullptr && m_stationInterval != controller->GetStationInterval()) {
        controller->SetStationInterval(m_stationInterval);
        GetApp()->SaveSettings();
    }
    UpdateDisplay();
}

void CLineStakeDlg::OnOffsetIntervalLeft()
{
    UpdateData(TRUE);
    m_offsetInterval = ReadBox(3, m_offsetIntervalText, m_offsetInterval, 0);
    CStakeController* controller = LineStakeController();
    if (controller != nullptr && m_offsetInterval != controller->GetOffsetInterval()) {
        controller->SetOffsetInterval(m_offsetInterval);
        GetApp()->SaveSettings();
    }
    UpdateDisplay();
}

void CLineStakeDlg::OnStartStationLeft()
{
    UpdateData(TRUE);
    const double start = ReadBox(0, m_startText, m_startStation, 1);
    // A new start moves the station to stake to it; the same start again
    // leaves the station where the crew stepped it.
    if (start != m_startStation)
        m_stakeStation = start;
    // Stored after the comparison above, which needs the old start. With start 100 and stake
    // station 120, typing 200 sets both to 200, while entering 100 again leaves 120.
    m_startStation = start;
    UpdateDisplay();
}

void CLineStakeDlg::OnStakeStationLeft()
{
    UpdateData(TRUE);
    m_stakeStation = ReadBox(2, m_stakeStationText, m_stakeStation, 1);
    UpdateDisplay();
}

void CLineStakeDlg::OnStakeOffsetLeft()
{
    UpdateData(TRUE);
    m_stakeOffset = ReadBox(4, m_stakeOffsetText, m_stakeOffset, 0);
    UpdateDisplay();
}

// Steps without a limit at the line's start: from station 5 an interval of 10 leads to -5. Whether
// the line gives a point there is decided by ComputeDesignPoint when staking begins.
void CLineStakeDlg::OnPrev()
{
    m_stakeStation -= m_stationInterval;
    UpdateDisplay();
}

void CLineStakeDlg::OnNext()
{
    m_stakeStation += m_stationInterval;
    UpdateDisplay();
}

// Left subtracts and Right adds, so offsets left of the line are negative: 0.5 with an interval of
// 1 becomes -0.5.
void CLineStakeDlg::OnLeft()
{
    m_stakeOffset -= m_offsetInterval;
    UpdateDisplay();
}

void CLineStakeDlg::OnRight()
{
    m_stakeOffset += m_offsetInterval;
    UpdateDisplay();
}

// The choice comes back later through m_requester, which passes it to the controller; nothing is
// returned here.
void CLineStakeDlg::OnSelectLine()
{
    HideModeless();
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowSelectLineToolbar(1, &m_requester);
}

const FigureRecord* CLineStakeDlg::LineAtUse() const
{
    // A project figure's nodes follow their points as they are rewritten;
    // a line of the selection bar holds copies of them, taken again here,
    // so that a point moved while the dialog held the line moves it.
    if (m_ownLine != nullptr) {
        CKestrelwickApp* app = GetApp();
        if (CFigureDatabase* figures = app != nullptr ? app->GetFigureDatabase() : nullptr)
            figures->RefreshOwnFigure(m_ownLine);
    }
    return GetLine();
}

bool CLineStakeDlg::ComputeDesignPoint(cogo_point_rec* point) const
{
    const FigureRecord* line = LineAtUse();
    if (line == nullptr || point == nullptr)
        return false;
    // The point starts out cleared, then the station is turned into a length from the figure's
    // first node: with start 100 and stake station 125 the point lies 25 along the figure, moved
    // sideways by the offset.
    cogo_point_init(point);
    return CFigureDatabase::PointAtDistanceAlongFigure(
        line, m_stakeStation - m_startStation, m_stakeOffset, point);
}

bool CLineStakeDlg::BuildAlignment()
{
    const FigureRecord* line = LineAtUse();
    if (line == nullptr || line->first_node == nullptr)
        return false;
    // The alignment object stays the same and only its geometry is replaced, so a pointer handed
    // out earlier stays valid but now describes the new line.
    CCoordgeomCollection* geometries = m_alignment->GetCoordGeomCollection();
    geometries->DeleteAll();
    auto* geometry = new CCoordGeom(geometries);
    geometries->AddTail(geometry);
    m_alignment->SetStaStart(m_startStation);
    // The crew counts the line's stations on the ground from the start
    // station, as the station typed here lays the design point out.
    m_alignment->SetGridPerStation(cogo_ground_to_grid(1.0));
    geometry->AddFromFigure(line->first_node);
    // The length comes from the geometry, so it can be set only after the figure's nodes have been
    // added.
    m_alignment->SetLength(geometry->GetLength());
    return true;
}

void CLineStakeDlg::OnOK()
{
    cogo_point_rec design;
    // When the line gives no design point or no geometry, the dialog stays open and nothing is
    // staked.
    if (!ComputeDesignPoint(&design) || !BuildAlignment())
        return;
    // The bar measures the rod against the line's own stations (on the
    // ground, the typed one) and offsets (grid), so it is handed those of
    // the design point.
    double station = cogo_no_value, offset = cogo_no_value;
    if (m_alignment->StationOffsetAtPoint(&station, &offset, &design, 0) != 1) {
        // Beyond a line that ends on an arc the point has no station to
        // stake against: the crew is told rather than left at a dead button.
        CMessageDlg(GetCaption(), this)
            .ShowOk(LoadStr(0, "No part of the line covers the station: nothing is staked."));
        return;
    }
    HideModeless();
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowStakeBar(1, &design, m_alignment.get(), 0, 1, station, offset);
}

// Stakes the line as a whole: no design point is worked out, so the station and offset boxes play
// no part beyond the start station that BuildAlignment uses.
void CLineStakeDlg::StakeLine()
{
    if (!BuildAlignment())
        return;
    HideModeless();
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowLineStakeBar(1, m_alignment.get(), 0, 0);
}

BOOL CLineStakeDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IdStakeLine && HIWORD(wParam) == BN_CLICKED) {
        StakeLine();
        return TRUE;
    }
    return CXGDialog::OnCommand(wParam, lParam);
}

void CLineStakeDlg::OnCancel()
{
    // Hides the dialog; the main menu comes back.
    CXGDialog::OnCancel();
}
