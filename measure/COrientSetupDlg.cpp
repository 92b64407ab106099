/*
 * Collects the occupied point, instrument height and backsight for a total station orientation,
 * then hands control to the setup manager. Typed edits follow one path: a kill-focus handler
 * changes m_orientation, and UpdateFields then redraws the setup and rewrites the boxes, so the
 * record counts and not the box text. m_busy is raised around messages, parsing, the target height
 * dialog and closing, and the kill-focus handlers return at once while it is set. OnOK and
 * OnCancel destroy the window first and call the manager last.
 */
#include "measure/COrientSetupDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCUpdateLock.h"
#include "measure/CDlgTargetHeight.h"
#include "measure/CSetupManager.h"
#include "measure/MeasureLayout.h"
#include "model/CCgPoint.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "totalstation/CT2Instrument.h"

#include <cmath>

namespace {

// Builds both screen shapes from one row step and one control height. With step 16 the Instrument
// group starts at 16 with rows at 25 and 41, and the Backsight group starts at 59 with rows at 68,
// 84, 100 and 116. With step 12 the second group starts at 51.
DialogTemplate MakeOrientSetupTemplate(UINT id, int cx, int cy)
{
    DialogTemplate t = MakeEmptyDialogTemplate(id);
    // The template takes the caller's size here, before cx is reused for the narrower width the
    // controls are laid out in.
    t.cx = cx;
    t.cy = cy;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    // The controls keep to what a hand-held screen shows across.
    cx = id == COrientSetupDlg::IDD ? 156 : 206;
    const int w = cx - 12;
    // Label and edit share the inner width. For cx 156 this is 72: a label runs from 10 to 76 and
    // its edit from 78 to 146, inside a group that ends at 152.
    const int box = w / 2;
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    const UINT none = static_cast<UINT>(-1);
    // Landscape screens are short: the rows stand closer.
    const int step = id == COrientSetupDlg::IDD ? 16 : 12;
    const int high = id == COrientSetupDlg::IDD ? 13 : 11;
    int y = 16;
    t.AddItem("Button", "Instrument", none, 4, y, cx - 8, 2 * step + 9, BS_GROUPBOX);
    auto row = [&](const char* cls, const char* text, UINT labelId, DWORD labelStyle, UINT boxId, DWORD boxStyle,
                   int at) {
        t.AddItem(cls, text, labelId, 10, at + 1, box - 6, high - 2, labelStyle);
        t.AddItem("Edit", "", boxId, 6 + box, at, box - 4, high, boxStyle);
    };
    row("Static", "Occupy Point", none, 0, COrientSetupDlg::IdOccupyPoint, edit, y + 9);
    row("Static", "Instrument Height", none, 0, COrientSetupDlg::IdInstrumentHeight, edit, y + 9 + step);
    // The group is 2 * step + 9 high, so this leaves a gap of 2 before the next one.
    y += 2 * step + 11;
    t.AddItem("Button", "Backsight", none, 4, y, cx - 8, 4 * step + 9, BS_GROUPBOX);
    row("Button", "Backsight Point", COrientSetupDlg::IdBacksightPointRadio, BS_AUTORADIOBUTTON | WS_TABSTOP,
        COrientSetupDlg::IdBacksightPoint, edit, y + 9);
    row("Button", "Backsight Direction", COrientSetupDlg::IdBacksightDirectionRadio, BS_AUTORADIOBUTTON | WS_TABSTOP,
        COrientSetupDlg::IdBacksightDirection, edit, y + 9 + step);
    row("Static", "Backsight Distance", none, 0, COrientSetupDlg::IdBacksightDistance, edit | ES_READONLY,
        y + 9 + 2 * step);
    t.AddItem("Button", "Target Height", COrientSetupDlg::IdTargetHeightButton, 10, y + 9 + 3 * step, box - 10, high,
        BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Edit", "", COrientSetupDlg::IdTargetHeight, 6 + box, y + 9 + 3 * step, box - 4, high,
        edit | ES_READONLY);
    (void)w;
    return t;
}
DialogTemplate MakeOrientSetupPortrait()
{
    return MakeOrientSetupTemplate(COrientSetupDlg::IDD, 202, 202);
}
DialogTemplate MakeOrientSetupLandscape()
{
    return MakeOrientSetupTemplate(COrientSetupDlg::IDD_LANDSCAPE, 282, 334);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeOrientSetupPortrait);
KW_REGISTER_DIALOG_TEMPLATE(MakeOrientSetupLandscape);

} // namespace

// The target height and distance boxes are read-only and have no kill-focus entry: their text is
// never read back.
BEGIN_MESSAGE_MAP(COrientSetupDlg, CXGDialog)
ON_EN_KILLFOCUS(COrientSetupDlg::IdOccupyPoint, OnOccupyPointKillFocus)
ON_EN_KILLFOCUS(COrientSetupDlg::IdBacksightPoint, OnBacksightPointKillFocus)
ON_EN_KILLFOCUS(COrientSetupDlg::IdInstrumentHeight, OnInstrumentHeightKillFocus)
ON_EN_KILLFOCUS(COrientSetupDlg::IdBacksightDirection, OnBacksightDirectionKillFocus)
ON_BN_CLICKED(COrientSetupDlg::IdTargetHeightButton, OnTargetHeight)
ON_BN_CLICKED(COrientSetupDlg::IdBacksightDirectionRadio, OnBacksightDirectionRadio)
ON_BN_CLICKED(COrientSetupDlg::IdBacksightPointRadio, OnBacksightPointRadio)
END_MESSAGE_MAP()

COrientSetupDlg::COrientSetupDlg(CWnd* parent)
    : CXGDialog(GetAppLayoutTemplate(COrientSetupDlg::IDD, COrientSetupDlg::IDD_LANDSCAPE), parent)
{
}

COrientSetupDlg::~COrientSetupDlg()
{
    // OnOK and OnCancel have destroyed the window already; this covers a dialog deleted while
    // still open. It happens in the destructor body, while the subclassed control members still
    // exist.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL COrientSetupDlg::OnInitDialog()
{
    SetCaption(LoadStr(28712, "Orientation Setup"));
    SetHelpTopic("Setup_Occupy_Point.htm");
    if (m_multiSetMode == 1)
        SetButton1(LoadStr(28714, "Continue Mulit-Set"));
    CXGDialog::OnInitDialog();
    // The controls exist only after the base class has run. UpdateFields must follow the
    // subclassing, because it switches the backsight and direction boxes through these members.
    m_occupyBox.SubclassDlgItem(IdOccupyPoint, this);
    m_backsightBox.SubclassDlgItem(IdBacksightPoint, this);
    m_targetHeightBox.SubclassDlgItem(IdTargetHeight, this);
    m_instrumentHeightBox.SubclassDlgItem(IdInstrumentHeight, this);
    m_distanceBox.SubclassDlgItem(IdBacksightDistance, this);
    m_directionBox.SubclassDlgItem(IdBacksightDirection, this);
    m_targetHeightButton.SubclassDlgItem(IdTargetHeightButton, this);
    UpdateFields();
    m_occupyBox.SetActions(312, nullptr);
    m_backsightBox.SetActions(312, nullptr);
    m_instrumentHeightBox.SetActions(256, nullptr);
    m_targetHeightBox.SetReadOnly(TRUE);
    m_distanceBox.SetReadOnly(TRUE);
    m_targetHeightButton.Configure(this, IdTargetHeightButton, 0, nullptr, FALSE, FALSE, 0, FALSE);
    m_occupyBox.SetFocus();
    m_occupyBox.SetSel(0, -1);
    // FALSE keeps the focus set above; TRUE would let the dialog manager choose the first control
    // itself.
    return FALSE;
}

// Not only a display step: with a backsight by point it also stores the azimuth computed from the
// two points, so the direction follows a change of either. Handlers therefore change the record
// first and call this afterwards.
void COrientSetupDlg::UpdateFields()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    CUnitsSettings* units = app->GetUnitsSettings();
    CNDCUpdateLock lock;
    CT2Setup& s = m_orientation.setup;
    if (CSetupManager* manager = app->GetSetupManager())
        manager->DrawSetup(&s);
    CCgPoint* station = s.GetStationPoint();
    CCgPoint* backsight = s.GetBacksightPoint();
    const CString occupyText = station != nullptr ? CString(station->GetName()) : CString();
    const CString backsightText = backsight != nullptr ? CString(backsight->GetName()) : CString();
    CString directionText;
    CString distanceText;
    const bool byPoint = m_orientation.backsightKind == 0;
    CheckDlgButton(IdBacksightPointRadio, byPoint ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IdBacksightDirectionRadio, byPoint ? BST_UNCHECKED : BST_CHECKED);
    if (m_backsightBox.GetSafeHwnd() != nullptr) {
        m_backsightBox.EnableWindow(byPoint);
        // By point the direction is a derived value, so its box is locked and loses its actions;
        // by direction it is the input.
        m_directionBox.SetReadOnly(byPoint ? TRUE : FALSE);
        m_directionBox.SetActions(byPoint ? 0 : 256, nullptr);
    }
    if (byPoint) {
        // With either point absent both texts stay empty, as there is no line to measure.
        if (station != nullptr && backsight != nullptr) {
            s.SetBacksightAzimuth(station->AzimuthTo(backsight));
            directionText = units->FormatDirection(s.GetBacksightAzimuth());
            distanceText = units->FormatDistance(station->DistanceTo(backsight, 0), 0, 0, 0, -1);
        }
    } else {
        // A bare direction has no backsight point to measure to, so the distance box stays empty.
        directionText = units->FormatDirection(s.GetBacksightAzimuth());
    }
    const CString heightText = units->FormatDistance(s.GetInstrumentHeight(), 0, 0, 0, -1);
    CT2Instrument* instrument = app->GetInstrument();
    // The instrument holds the target height in metres, so it is converted to unit 0 before it is
    // formatted like the other lengths.
    const CString targetText = units->FormatDistance(
        units->ConvertDistance(
            instrument->GetObservation(instrument->GetTargetHeightMode()), CUnitsSettings::kUnitMetre, 0),
        0, 0, 0, -1);
    SetDlgItemText(IdOccupyPoint, occupyText);
    SetDlgItemText(IdBacksightPoint, backsightText);
    SetDlgItemText(IdBacksightDirection, directionText);
    m_shownDirection = directionText;
    SetDlgItemText(IdBacksightDistance, distanceText);
    SetDlgItemText(IdInstrumentHeight, heightText);
    m_shownHeight = heightText;
    SetDlgItemText(IdTargetHeight, targetText);
}

int COrientSetupDlg::TakePoint(CPointIdEdit& box, int backsight)
{
    CString text;
    box.GetWindowText(text);
    text.Trim();
    CT2Setup& s = m_orientation.setup;
    if (!text.IsEmpty()) {
        CCgPoint* point = nullptr;
        CUnitsSettings* units = GetAppUnitsSettings();
        // A successful lookup that yields no point is refused as well, so the code below can use
        // the pointer.
        if (units == nullptr || units->LookupPoint(text, &point, 0) != 1 || point == nullptr) {
            m_busy = 1;
            CMessageDlg message(GetCaption());
            message.ShowOk(backsight ? LoadStr(28716, "Invalid backsight point entered.")
                                     : LoadStr(28715, "Invalid occupy point entered."));
            m_busy = 0;
            box.SetSel(0, -1);
            UpdateFields();
            return 0;
        }
        // The name of the point found is stored, not the text as typed.
        if (backsight)
            s.SetBacksightPoint(point->GetName());
        else
            s.SetStationPoint(point->GetName());
    }
    // Also reached with an empty box, where it writes the name still held by the record back into
    // the box.
    UpdateFields();
    return 1;
}

void COrientSetupDlg::OnOccupyPointKillFocus()
{
    if (m_busy == 0)
        TakePoint(m_occupyBox, 0);
}

void COrientSetupDlg::OnBacksightPointKillFocus()
{
    if (m_busy == 0)
        TakePoint(m_backsightBox, 1);
}

void COrientSetupDlg::OnInstrumentHeightKillFocus()
{
    if (m_busy != 0)
        return;
    CString text;
    GetDlgItemText(IdInstrumentHeight, text);
    // The box shows a rounded value: a height of 1.23456 shown as 1.235 would become 1.235 just by
    // tabbing through. Retyping the same digits sets the modify flag, and then the shown value is
    // taken.
    if (text == m_shownHeight && !m_instrumentHeightBox.GetModify())
        return;
    m_busy = 1;
    const double height = GetAppUnitsSettings()->ParseDistance(text, 0, 0);
    m_busy = 0;
    // A text that does not read keeps the height it had.
    if (height != cogo_no_value && std::isfinite(height))
        m_orientation.setup.SetInstrumentHeight(height);
    UpdateFields();
}

void COrientSetupDlg::OnBacksightDirectionKillFocus()
{
    if (m_busy != 0)
        return;
    CString text;
    GetDlgItemText(IdBacksightDirection, text);
    if (text == m_shownDirection && !m_directionBox.GetModify())
        return;
    m_busy = 1;
    const double azimuth = GetAppUnitsSettings()->ParseDirection(text);
    m_busy = 0;
    // Text that gives no usable direction leaves the azimuth alone, and UpdateFields puts the
    // former text back.
    if (azimuth != cogo_no_value && std::isfinite(azimuth))
        m_orientation.setup.SetBacksightAzimuth(azimuth);
    UpdateFields();
}

void COrientSetupDlg::OnTargetHeight()
{
    CDlgTargetHeight dialog(this);
    m_busy = 1;
    dialog.DoModal();
    m_busy = 0;
    // The target height is no part of m_orientation; it is read from the instrument again here.
    UpdateFields();
}

void COrientSetupDlg::OnBacksightDirectionRadio()
{
    m_orientation.backsightKind = 1;
    // Drops the point so that the record does not carry one beside a typed direction. The azimuth
    // is not set here; UpdateFields shows the one the setup holds.
    m_orientation.setup.SetBacksightPoint("");
    UpdateFields();
}

void COrientSetupDlg::OnBacksightPointRadio()
{
    m_orientation.backsightKind = 0;
    UpdateFields();
}

void COrientSetupDlg::OnOK()
{
    CString error;
    if (m_orientation.setup.GetStationPoint() == nullptr)
        error = LoadStr(28717, "The point which the total station occupies is required.");
    // Only a backsight by point needs these checks; by direction, the occupied point alone is
    // required.
    if (m_orientation.backsightKind == 0 && m_orientation.setup.GetBacksightPoint() == nullptr)
        error = LoadStr(28718, "The backsight point is required.");
    // A station cannot backsight itself: there would be no direction.
    else if (m_orientation.backsightKind == 0 && m_orientation.setup.GetStationPoint() != nullptr
        && m_orientation.setup.GetStationPoint() == m_orientation.setup.GetBacksightPoint())
        error = LoadStr(28731, "The backsight point must differ from the occupied point.");
    if (!error.IsEmpty()) {
        m_busy = 1;
        CMessageDlg message(GetCaption());
        message.ShowOk(error);
        m_busy = 0;
        return;
    }
    // Stays set for good: destroying the window can take the focus from a box, and its handler
    // would then work on a closing dialog.
    m_busy = 1;
    DestroyWindow();
    CSetupManager* manager = GetApp() != nullptr ? GetApp()->GetSetupManager() : nullptr;
    if (manager == nullptr)
        return;
    // The setup manager deletes this dialog in the step; nothing of it is
    // touched afterwards.
    if (m_multiSetMode == 1)
        manager->MultiSet(1, nullptr);
    else
        manager->Orientation(2, nullptr, nullptr, nullptr, nullptr);
}

// Reports step 3 to the manager, where OnOK reports step 2 or continues the multi-set. The manager
// call comes last here too.
void COrientSetupDlg::OnCancel()
{
    m_busy = 1;
    DestroyWindow();
    if (CSetupManager* manager = GetApp() != nullptr ? GetApp()->GetSetupManager() : nullptr)
        manager->Orientation(3, nullptr, nullptr, nullptr, nullptr);
}
