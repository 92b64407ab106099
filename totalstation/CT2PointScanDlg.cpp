/*
 * Scans a rectangular window of angles point by point, storing each measurement as a sideshot. The
 * five angles held as numbers are the master copy: typing, SetWindow and measured corners change
 * them, and UpdateEstimate turns them into box texts, a point count and the state of the start
 * button. OnOK relies on that count, then walks the grid column by column, alternating direction,
 * while a progress window offers cancelling. Vertical values are zenith angles, so the top
 * boundary is the smaller number.
 */
#include "totalstation/CT2PointScanDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "measure/CSetupManager.h"
#include "platform/base/DateTime.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "totalstation/CT2Instrument.h"
#include "ui/ProgressWindow.h"
#include "ui/ToolButton.h"

#include <climits>
#include <cstdio>

namespace {

DialogTemplate MakeScanTemplate(UINT id, bool landscape)
{
    DialogTemplate t = MakeEmptyDialogTemplate(id);
    t.cx = landscape ? 212 : 160;
    t.cy = landscape ? 120 : 160;
    // ES_AUTOHSCROLL lets an angle longer than its narrow box be typed in full.
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    struct Group {
        const char* name;
        const char* first;
        UINT firstId;
        const char* second;
        UINT secondId;
    };
    const Group groups[] = {
        { "Horizontal Range", "Left Boundary", CT2PointScanDlg::IdLeft, "Right Boundary", CT2PointScanDlg::IdRight },
        { "Vertical Range", "Top Boundary", CT2PointScanDlg::IdTop, "Bottom Boundary", CT2PointScanDlg::IdBottom },
    };
    const int labelWidth = 60;
    // Running top edge of the next row. Two groups take it from 14 to 70 in landscape (28 each)
    // and to 98 in portrait (42 each); the last check box then ends at 108 of 120 or 136 of 160.
    int y = 14;
    for (const Group& g : groups) {
        if (landscape) {
            // One row a group: both boundaries side by side.
            t.AddItem("Button", g.name, static_cast<UINT>(-1), 4, y, 204, 26, BS_GROUPBOX);
            t.AddItem("Static", g.first, static_cast<UINT>(-1), 7, y + 11, 52, 10, 0);
            t.AddItem("Edit", "", g.firstId, 60, y + 9, 44, 12, edit);
            t.AddItem("Static", g.second, static_cast<UINT>(-1), 106, y + 11, 60, 10, SS_LEFTNOWORDWRAP);
            t.AddItem("Edit", "", g.secondId, 165, y + 9, 41, 12, edit);
            y += 28;
        } else {
            t.AddItem("Button", g.name, static_cast<UINT>(-1), 4, y, 152, 40, BS_GROUPBOX);
            t.AddItem("Static", g.first, static_cast<UINT>(-1), 7, y + 11, labelWidth, 10, 0);
            t.AddItem("Edit", "", g.firstId, 68, y + 9, 84, 12, edit);
            t.AddItem("Static", g.second, static_cast<UINT>(-1), 7, y + 25, labelWidth, 10, 0);
            t.AddItem("Edit", "", g.secondId, 68, y + 23, 84, 12, edit);
            y += 42;
        }
    }
    t.AddItem("Static", "Resolution", static_cast<UINT>(-1), 7, y + 2, labelWidth, 10, 0);
    t.AddItem("Edit", "", CT2PointScanDlg::IdResolution, 68, y, 44, 12, edit);
    t.AddItem("Static", "Approximate number of points.", CT2PointScanDlg::IdPointCount, 7, y + 16, t.cx - 14, 10, 0);
    t.AddItem("Button", "Ignore all scanning errors.", CT2PointScanDlg::IdIgnoreErrors, 7, y + 28, t.cx - 14, 10,
        BS_AUTOCHECKBOX | WS_TABSTOP);
    return t;
}
DialogTemplate MakePortraitScanTemplate()
{
    return MakeScanTemplate(CT2PointScanDlg::IDD, false);
}
DialogTemplate MakeLandscapeScanTemplate()
{
    return MakeScanTemplate(CT2PointScanDlg::IDD_LANDSCAPE, true);
}
KW_REGISTER_DIALOG_TEMPLATE(MakePortraitScanTemplate);
KW_REGISTER_DIALOG_TEMPLATE(MakeLandscapeScanTemplate);

// A corner measured by the instrument lies a hair off the grid of steps (its
// angle comes back in radians): one within a billionth of a step of a grid
// line still has that line scanned and counted.
constexpr double kGridSlack = 1e-9;

// Runs before the window exists, so the orientation is fixed for the dialog's lifetime; with no
// application object it is portrait.
UINT ScanTemplateForLayout()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr && app->IsLandscape() ? CT2PointScanDlg::IDD_LANDSCAPE : CT2PointScanDlg::IDD;
}

} // namespace

BEGIN_MESSAGE_MAP(CT2PointScanDlg, CXGDialog)
ON_EN_KILLFOCUS(IdLeft, OnEditKillFocus)
ON_EN_KILLFOCUS(IdRight, OnEditKillFocus)
ON_EN_KILLFOCUS(IdTop, OnEditKillFocus)
ON_EN_KILLFOCUS(IdBottom, OnEditKillFocus)
ON_EN_KILLFOCUS(IdResolution, OnEditKillFocus)
ON_BN_CLICKED(IdIgnoreErrors, OnIgnoreErrors)
ON_COMMAND(IdMeasureRange, OnMeasureRange)
END_MESSAGE_MAP()

CT2PointScanDlg::CT2PointScanDlg(CWnd* parent)
    : CXGDialog(ScanTemplateForLayout(), parent)
{
}

// Defined where CProgressWindow is a complete type, which destroying m_progress requires.
CT2PointScanDlg::~CT2PointScanDlg() = default;

BOOL CT2PointScanDlg::OnInitDialog()
{
    SetCaption(LoadStr(25760, "Point Scan"));
    SetButtonLayout(3);
    SetButton1(LoadStr(25761, "Start Scan"));
    SetButton3(LoadStr(25762, "Measure Range"));
    SetHelpTopic("Point_Scanning.htm");
    CXGDialog::OnInitDialog();
    // The two arrays run in parallel: each edit must stand at the same index as its id.
    CPointIdEdit* edits[] = { &m_resolutionEdit, &m_topEdit, &m_rightEdit, &m_leftEdit, &m_bottomEdit };
    const UINT ids[] = { IdResolution, IdTop, IdRight, IdLeft, IdBottom };
    for (int i = 0; i < 5; ++i) {
        if (edits[i]->GetSafeHwnd() == nullptr)
            edits[i]->SubclassDlgItem(ids[i], this);
        edits[i]->SetActions(CPointIdEdit::ActionKeyPad, this);
    }
    // Fills the boxes from the stored angles and sets the start button, which needs the controls
    // to exist.
    UpdateEstimate();
    return TRUE;
}

// Every exchange moves all the boxes at once, so UpdateData(FALSE) overwrites whatever has been
// typed but not yet read back.
void CT2PointScanDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Text(dx, IdLeft, m_leftText);
    DDX_Text(dx, IdBottom, m_bottomText);
    DDX_Text(dx, IdRight, m_rightText);
    DDX_Text(dx, IdTop, m_topText);
    DDX_Text(dx, IdResolution, m_resolutionText);
    DDX_Text(dx, IdPointCount, m_pointCountText);
    DDX_Check(dx, IdIgnoreErrors, m_ignoreErrors);
}

// May be called before the dialog is shown: UpdateEstimate then sets only the members, and
// OnInitDialog fills the controls later.
void CT2PointScanDlg::SetWindow(double left, double right, double top, double bottom, double resolution)
{
    m_left = left;
    m_right = right;
    m_top = top;
    m_bottom = bottom;
    m_resolution = resolution;
    UpdateEstimate();
}

void CT2PointScanDlg::UpdateEstimate()
{
    CUnitsSettings* units = GetApp() != nullptr ? GetApp()->GetUnitsSettings() : nullptr;
    // Without units settings the texts stay as they were, but the count below is still worked out
    // from the numbers.
    if (units != nullptr) {
        m_leftText = units->FormatAngle(m_left, 1, 0, 0, -1);
        m_rightText = units->FormatAngle(m_right, 1, 0, 0, -1);
        m_topText = units->FormatAngle(m_top, 1, 0, 0, -1);
        m_bottomText = units->FormatAngle(m_bottom, 1, 0, 0, -1);
        m_resolutionText = units->FormatAngle(m_resolution, 1, 0, 0, -1);
    }
    bool valid = false;
    // Written as a negation so that a NaN is refused along with zero and negative steps, before
    // anything is divided by it.
    if (!(m_resolution > 0.0)) {
        m_pointCount = 0;
        m_pointCountText = LoadStr(25763, "Invalid value for resolution.");
    } else if (m_bottom < m_top) {
        // A top boundary below the bottom one holds no rows: no count, and
        // no scan that would report completion without a point.
        m_pointCount = 0;
        m_pointCountText
            = LoadStr(25764, "Invalid vertical range: the top boundary must be above the bottom boundary.");
    } else {
        // Steps plus one in each direction, since both boundaries are scanned: 10 to 30 by 80 to
        // 90 at 5 gives 5 * 3 = 15. Fractions are kept until the product is cut, which makes the
        // count approximate: at 3 it is 7.67 * 4.33, so 33, for a grid of 7 * 4 = 28.
        const double count = (cogo_normalize_azimuth(m_right - m_left) / m_resolution + 1.0 + kGridSlack)
            * ((m_bottom - m_top) / m_resolution + 1.0 + kGridSlack);
        // Converting a double beyond the int range is undefined, so a step too fine to count is
        // refused as a bad resolution.
        if (count >= static_cast<double>(INT_MAX)) {
            m_pointCount = 0;
            m_pointCountText = LoadStr(25763, "Invalid value for resolution.");
        } else {
            m_pointCount = static_cast<int>(count);
            char text[96];
            std::snprintf(text, sizeof text, "Approximately %d points to scan.", m_pointCount);
            m_pointCountText = text;
            valid = true;
        }
    }
    // Start is enabled only with a valid count; the checks allow for calls made before the button
    // exists.
    if (CToolButton* start = GetButton1(); start != nullptr && start->GetSafeHwnd() != nullptr)
        start->EnableWindow(valid);
    if (GetSafeHwnd() != nullptr)
        UpdateData(FALSE);
}

void CT2PointScanDlg::OnEditKillFocus()
{
    // Brings all five texts into the members, whichever box lost the focus; the loop then decides
    // which of them count.
    UpdateData(TRUE);
    CUnitsSettings* units = GetApp() != nullptr ? GetApp()->GetUnitsSettings() : nullptr;
    if (units == nullptr)
        return;
    struct Field {
        UINT id;
        const CString* text;
        double* value;
    };
    const Field fields[] = { { IdLeft, &m_leftText, &m_left }, { IdRight, &m_rightText, &m_right },
        { IdTop, &m_topText, &m_top }, { IdBottom, &m_bottomText, &m_bottom },
        { IdResolution, &m_resolutionText, &m_resolution } };
    // Each box is compared with its own stored angle, formatted with the same arguments as in
    // UpdateEstimate. If the two formats differed, untouched boxes would look edited and be read
    // back rounded.
    for (const Field& f : fields) {
        // A box shows its angle rounded: only a box the crew typed in is
        // read back, or clicking through would move the window's corners.
        if (!CPointIdEdit::IsEdited(
                GetDlgItem(static_cast<int>(f.id)), units->FormatAngle(*f.value, 1, 0, 0, -1)))
            continue;
        const double value = units->ParseAngle(*f.text, 0, 0);
        // An unreadable angle keeps the value it replaces.
        if (cogo_is_valid(value))
            *f.value = value;
    }
    // Rewrites every box from the numbers, so an unreadable entry is replaced by the angle that
    // was kept.
    UpdateEstimate();
}

void CT2PointScanDlg::OnIgnoreErrors()
{
    // Stores the tick at once, as the next UpdateEstimate writes m_ignoreErrors back to the box.
    UpdateData(TRUE);
}

// Takes the window from two measured corners, bottom-left and then top-right.
void CT2PointScanDlg::OnMeasureRange()
{
    CT2Instrument* instrument = GetApp() != nullptr ? GetApp()->GetInstrument() : nullptr;
    if (instrument == nullptr)
        return;
    instrument->SetLaserPointer(1);
    cogo_obs_rec first {}, second {};
    {
        CMessageDlg box(GetCaption(), this);
        box.ShowContinue(LoadStr(25765,
            "Position instrument to bottom-left of search window. Press 'Continue' when ready to measure."));
    }
    if (instrument->Measure(&first, 2) == 1) {
        {
            CMessageDlg box(GetCaption(), this);
            box.ShowContinue(LoadStr(25766,
                "Position instrument to top-right of search window. Press 'Continue' when ready to measure."));
        }
        if (instrument->Measure(&second, 2) == 1) {
            // The corners are assigned only when both measurements have succeeded, so a failure at
            // either one leaves the previous window whole.
            m_left = first.horizontal_angle;
            m_bottom = first.zenith_angle;
            m_right = second.horizontal_angle;
            m_top = second.zenith_angle;
        } else {
            CMessageDlg box(GetCaption(), this);
            box.ShowOk(LoadStr(25767, "Measurement error."));
        }
    } else {
        CMessageDlg box(GetCaption(), this);
        box.ShowOk(LoadStr(25767, "Measurement error."));
    }
    // Reached after success and failure alike, so the pointer does not stay on.
    instrument->SetLaserPointer(0);
    // The boxes show the new corners before the focus moves, or leaving a
    // box would read its old text back over them.
    UpdateEstimate();
    SetFocus();
    UpdateEstimate();
}

CString CT2PointScanDlg::EstimateText(int points, int total, unsigned elapsedMs)
{
    // Too few points give a poor average, and this also keeps zero away from the division below.
    if (points <= 5)
        return LoadStr(25768, "Estimating Time...");
    // A grid that turned out larger than counted estimates nothing left.
    const unsigned left = total > points ? static_cast<unsigned>(total - points) : 0u;
    // Whole-number arithmetic: 10 of 100 points in 25000 ms gives 25 / 10 = 2 seconds a point,
    // times 90 left = 180, shown as 0hour 3min 0sec.
    const unsigned remaining = (elapsedMs / 1000u / static_cast<unsigned>(points)) * left;
    char text[96];
    // Minutes are taken modulo 60 after the division: 3725 seconds gives 1 hour, 62 % 60 = 2
    // minutes and 5 seconds.
    std::snprintf(text, sizeof text, "Estimate: %dhour %dmin %dsec", static_cast<int>(remaining / 3600),
        static_cast<int>(remaining / 60 % 60), static_cast<int>(remaining % 60));
    return text;
}

// Runs the scan instead of closing: the base OnOK is not called, so the dialog stays open
// afterwards with its window intact.
void CT2PointScanDlg::OnOK()
{
    CKestrelwickApp* app = GetApp();
    CT2Instrument* instrument = app != nullptr ? app->GetInstrument() : nullptr;
    // The count must be positive, as the percentage below divides by it.
    if (instrument == nullptr || m_pointCount <= 0)
        return;
    // A copy, so answering "ignore all future errors" lasts for this scan only and leaves the
    // check box alone.
    int ignoreErrors = m_ignoreErrors;
    int cancelled = 0;
    int points = 0;
    int errors = 0;
    int columnFlag = 0;
    m_scannedPoints = 0;
    m_scanErrors = 0;
    instrument->ChooseEdmMode(0, 1);
    int proceed;
    {
        CMessageDlg box(GetCaption(), this);
        proceed = box.AskYesNo(LoadStr(25769,
            "Please ensure the instrument's current EDM mode is set to reflectorless and the instrument has "
            "sufficient power to last the duration of the scan. Point IDs and descriptions will be set in "
            "accordance with the Auto Store settings. Continue with point scan?"));
    }
    if (proceed == 1) {
        // Taken after the question, so the time spent answering does not spoil the estimate.
        // Unsigned subtraction keeps the elapsed time right even if the tick counter wraps.
        const DWORD start = GetTickCount();
        // Unwraps a window that crosses zero: left 350 and right 10 give an end of 370, and a step
        // of 5 visits 350, 355, 360, 365 and 370. Without it the loop would end before its first
        // column.
        const double horizontalEnd = m_right < m_left ? m_right + 360.0 : m_right;
        m_progress = std::make_unique<CProgressWindow>(this, LoadStr(25770, "Scanning Points"), 0, 1);
        m_progress->SetRange(0, 100);
        m_progress->SetPos(0);
        m_progress->PumpMessages();
        bool lost = false;
        // Steps by index so that a fractional resolution does not drift.
        for (int column = 0; !cancelled && !lost; ++column) {
            const double h = m_left + column * m_resolution;
            // Uses the same slack as the count in UpdateEstimate, so a boundary on a grid line is
            // treated alike in both.
            if (h > horizontalEnd + kGridSlack * m_resolution)
                break;
            columnFlag = columnFlag == 0 ? 1 : 0;
            for (int row = 0; !cancelled && !lost; ++row) {
                const double v = m_top + row * m_resolution;
                if (v > m_bottom + kGridSlack * m_resolution)
                    break;
                // Odd columns go down, even ones up.
                const double zenith = columnFlag == 1 ? v : m_bottom - (v - m_top);
                instrument->SetTargetKind(1);
                // Keeps the instrument's own wait windows from appearing over the progress window
                // at each point; they are switched on again at the end.
                instrument->SetShowWaitWindows(0);
                // Failure is assumed and cleared only when turning, measuring and storing have all
                // succeeded.
                bool failed = true;
                if (instrument->TurnTo(h, zenith, 0) == 1) {
                    cogo_obs_rec obs {};
                    if (instrument->Measure(&obs, 1) == 1 && app->GetSetupManager()->StoreSideshotAuto(&obs) != 0)
                        failed = false;
                }
                // Counts points attempted, so failed ones are included here and again in errors.
                ++points;
                int percent = static_cast<int>(static_cast<double>(points) / m_pointCount * 100.0);
                // The count is an estimate, so the percentage is held at the top of the bar's
                // range.
                if (percent > 100)
                    percent = 100;
                m_progress->SetPos(percent);
                // The text goes through "%s" so that it is not read as a format, and the cast is
                // needed because a CString should not be passed through variable arguments.
                m_progress->SetMessage("%s", static_cast<const char*>(EstimateText(points, m_pointCount, GetTickCount() - start)));
                m_progress->PumpMessages(1);
                if (m_progress->IsCancelled()) {
                    CMessageDlg box(GetCaption(), this);
                    if (box.AskBeforeLosing(LoadStr(25771, "Cancel point scan?")) == 1) {
                        // Both loops test this flag, so the scan ends after the current point has
                        // been counted and any error recorded.
                        cancelled = 1;
                    } else {
                        m_progress->Reset();
                        m_progress->SetPos(percent);
                        m_progress->Show();
                        m_progress->SetFocus();
                    }
                }
                if (failed) {
                    ++errors;
                    // A pulled cable ends the scan; what was stored stays.
                    if (instrument->IsConnected() == 0)
                        lost = true;
                    else if (ignoreErrors == 0 && !cancelled) {
                        CMessageDlg box(GetCaption(), this);
                        if (box.AskYesNo(LoadStr(25772,
                                "An error has occured while scanning points. Ignore all future errors?"))
                            == 1)
                            ignoreErrors = 1;
                    }
                }
                // Updated after every point, so the totals are right however the scan ends.
                m_scannedPoints = points;
                m_scanErrors = errors;
            }
        }
        m_progress->Hide();
        // A cancelled scan ends without a summary, but one that lost its connection still reports
        // its points and errors.
        if (!cancelled) {
            char text[128];
            std::snprintf(text, sizeof text, "Point scanning complete (Points = %d, Errors = %d).", points, errors);
            CMessageDlg box(GetCaption(), this);
            box.ShowContinue(text);
        }
        m_progress.reset();
    }
    // Also runs when the question was answered no, when it simply confirms the normal setting.
    instrument->SetShowWaitWindows(1);
}
