/*
 * Converts a position between two chosen systems and reports scale and convergence at it. The
 * numbers live in m_values, with kUnset for a missing one; m_texts holds what the boxes show.
 * Leaving an edited box parses its text into m_values, and UpdateDisplay formats the values back,
 * while Convert and ShowInformation work from the numbers alone. SelectSystems replaces the system
 * names, clears the values and reopens the calculator geoids, in that dependency: flags, geoids
 * and display must follow the names.
 */
#include "coordsys/CGeodeticCalcDlg.h"

#include "coordsys/CCoordSysConverter.h"
#include "coordsys/CoordSysDialogSupport.h"
#include "coordsys/CCoordSysPickerDlg.h"
#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "platform/win/DataExchange.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "shell/ReportViewerDlg.h"

#include <algorithm>
#include <cstring>

namespace {

// The first index is the side and the second the coordinate: 0 and 1 are the horizontal pair, 2 is
// the height. m_values, m_texts, m_labels and m_boxes use the same order, so the loops depend on
// it.
const UINT kBoxIds[2][3]
    = { { CGeodeticCalcDlg::IdFirst1, CGeodeticCalcDlg::IdSecond1, CGeodeticCalcDlg::IdHeight1 },
          { CGeodeticCalcDlg::IdFirst2, CGeodeticCalcDlg::IdSecond2, CGeodeticCalcDlg::IdHeight2 } };
const UINT kLabelIds[2][3] = { { CGeodeticCalcDlg::IdFirstLabel1, CGeodeticCalcDlg::IdSecondLabel1,
                                   CGeodeticCalcDlg::IdHeightLabel1 },
    { CGeodeticCalcDlg::IdFirstLabel2, CGeodeticCalcDlg::IdSecondLabel2, CGeodeticCalcDlg::IdHeightLabel2 } };
const UINT kConvertIds[2] = { CGeodeticCalcDlg::IdConvert1To2, CGeodeticCalcDlg::IdConvert2To1 };
const UINT kInfoIds[2] = { CGeodeticCalcDlg::IdInfo1, CGeodeticCalcDlg::IdInfo2 };
const UINT kGroupIds[2] = { CGeodeticCalcDlg::IdBox1, CGeodeticCalcDlg::IdBox2 };

// The controls of both templates; the dialog lays them out on its screen,
// the desktop one with the sides next to each other.
DialogTemplate MakeCalcTemplate(UINT id, bool sideBySide)
{
    DialogTemplate t;
    t.id = id;
    t.cx = 220;
    t.cy = 200;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    const char* titles[2] = { "Coordinate System 1", "Coordinate System 2" };
    const char* labels[3] = { "Northing", "Easting", "Height" };
    // With the sides next to each other the second button points back to the left; when stacked,
    // both captions are the same.
    const char* convert[2] = { "Convert >>", sideBySide ? "<< Convert" : "Convert >>" };
    for (int s = 0; s < 2; ++s) {
        // The sides start at 14 and 94 and are 78 high, which leaves 2 units between them.
        const int top = 14 + s * 80;
        t.AddItem("Button", titles[s], kGroupIds[s], 2, top, 216, 78, BS_GROUPBOX);
        for (int i = 0; i < 3; ++i) {
            t.AddItem("Static", labels[i], kLabelIds[s][i], 6, top + 12 + i * 16, 50, 10, SS_LEFT);
            t.AddItem("Edit", "", kBoxIds[s][i], 58, top + 10 + i * 16, 100, 14, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
        }
        t.AddItem("Button", "Information", kInfoIds[s], 162, top + 10, 52, 16, BS_PUSHBUTTON | WS_TABSTOP);
        t.AddItem("Button", convert[s], kConvertIds[s], 162, top + 40, 52, 16, BS_PUSHBUTTON | WS_TABSTOP);
    }
    return t;
}

DialogTemplate MakeCalcStacked()
{
    return MakeCalcTemplate(CGeodeticCalcDlg::IDD, false);
}
DialogTemplate MakeCalcSideBySide()
{
    return MakeCalcTemplate(CGeodeticCalcDlg::IDD_DESKTOP, true);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeCalcStacked);
KW_REGISTER_DIALOG_TEMPLATE(MakeCalcSideBySide);

} // namespace

IMPLEMENT_DYNAMIC(CGeodeticCalcDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CGeodeticCalcDlg, CXGDialog)
ON_CONTROL_RANGE(EN_KILLFOCUS, CGeodeticCalcDlg::IdHeight1, CGeodeticCalcDlg::IdHeight1, OnLeaveBox)
ON_CONTROL_RANGE(EN_KILLFOCUS, CGeodeticCalcDlg::IdSecond1, CGeodeticCalcDlg::IdSecond1, OnLeaveBox)
ON_CONTROL_RANGE(EN_KILLFOCUS, CGeodeticCalcDlg::IdHeight2, CGeodeticCalcDlg::IdHeight2, OnLeaveBox)
ON_CONTROL_RANGE(EN_KILLFOCUS, CGeodeticCalcDlg::IdFirst1, CGeodeticCalcDlg::IdFirst1, OnLeaveBox)
ON_CONTROL_RANGE(EN_KILLFOCUS, CGeodeticCalcDlg::IdFirst2, CGeodeticCalcDlg::IdFirst2, OnLeaveBox)
ON_CONTROL_RANGE(EN_KILLFOCUS, CGeodeticCalcDlg::IdSecond2, CGeodeticCalcDlg::IdSecond2, OnLeaveBox)
ON_BN_CLICKED(CGeodeticCalcDlg::IdConvert1To2, OnConvert1To2)
ON_BN_CLICKED(CGeodeticCalcDlg::IdConvert2To1, OnConvert2To1)
ON_BN_CLICKED(CGeodeticCalcDlg::IdInfo1, OnInformation1)
ON_BN_CLICKED(CGeodeticCalcDlg::IdInfo2, OnInformation2)
ON_WM_PAINT()
END_MESSAGE_MAP()

CGeodeticCalcDlg::CGeodeticCalcDlg(CWnd* parent)
    : CXGDialog(TemplateForLayout(IDD, IDD_DESKTOP), parent)
{
}

CGeodeticCalcDlg::~CGeodeticCalcDlg() = default;

// The labels are exchanged along with the boxes, because they change between latitude or longitude
// and the axis names when another system is chosen.
void CGeodeticCalcDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    for (int s = 0; s < 2; ++s) {
        for (int i = 0; i < 3; ++i) {
            DDX_Text(dx, kBoxIds[s][i], m_texts[s][i]);
            DDX_Text(dx, kLabelIds[s][i], m_labels[s][i]);
        }
    }
}

BOOL CGeodeticCalcDlg::OnInitDialog()
{
    SetCaption(LoadStr(22364, "Geodetic Calculator"));
    SetButtonLayout(1);
    // The first button is the OK button, and OnOK opens the picker instead of closing the dialog.
    SetButton1(LoadStr(22365, "Select Coordinate Systems"));
    SetHelpTopic("coordinate_calculator.htm");
    CXGDialog::OnInitDialog();
    CCoordSysConverter* converter = AppConverter();
    // Ends the dialog before any control is attached, since everything below needs an open
    // converter.
    if (converter == nullptr || converter->Open(GetCaption()) == 0) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    const char* tooltips[2] = { "Convert From System 1 to System 2", "Convert From System 2 to System 1" };
    const UINT tooltipIds[2] = { 22366, 22367 };
    for (int s = 0; s < 2; ++s) {
        m_convert[s].SubclassDlgItem(kConvertIds[s], this);
        m_convert[s].Configure(this, kConvertIds[s], 0, LoadStr(tooltipIds[s], tooltips[s]), FALSE, FALSE, 13, FALSE);
        m_information[s].SubclassDlgItem(kInfoIds[s], this);
        m_information[s].Configure(this, kInfoIds[s], 0, "", FALSE, FALSE, 13, FALSE);
        for (int i = 0; i < 3; ++i) {
            m_boxes[s][i].SubclassDlgItem(kBoxIds[s][i], this);
            m_boxes[s][i].SetActions(CPointIdEdit::ActionKeyPad, nullptr);
        }
    }
    // The names must be read first: the geographic flags and the geoids below are derived from
    // them.
    ReadNames();
    {
        CWaitCursor wait;
        for (int s = 0; s < 2; ++s)
            m_geographic[s] = converter->IsGeographic(m_keys[s]);
        converter->OpenCalculatorGeoids(m_verticals[0], m_verticals[1]);
    }
    // The display is brought up before the picker may open, so the calculator behind it already
    // shows its labels and boxes.
    UpdateDisplay();
    // A conversion needs all four names. If one is missing the picker opens at once, and
    // cancelling it closes the calculator as well.
    const bool missing = m_keys[0][0] == '\0' || m_keys[1][0] == '\0' || m_verticals[0][0] == '\0'
        || m_verticals[1][0] == '\0';
    if (missing && SelectSystems() == 0)
        EndDialog(IDCANCEL);
    return TRUE;
}

void CGeodeticCalcDlg::ReadNames()
{
    CKestrelwickApp* app = GetApp();
    CopyName(m_keys[0], sizeof m_keys[0], app->GetGeoCalcHorz1());
    CopyName(m_keys[1], sizeof m_keys[1], app->GetGeoCalcHorz2());
    CopyName(m_verticals[0], sizeof m_verticals[0], app->GetGeoCalcVert1());
    CopyName(m_verticals[1], sizeof m_verticals[1], app->GetGeoCalcVert2());
}

// Turns m_values into texts and labels and sends them to the window. A geographic side shows two
// angles and a height; any other side is formatted axis by axis through the units settings.
void CGeodeticCalcDlg::UpdateDisplay()
{
    CUnitsSettings* units = GetApp()->GetUnitsSettings();
    for (int s = 0; s < 2; ++s) {
        const double* v = m_values[s];
        if (m_geographic[s] == 1) {
            m_texts[s][0] = units->FormatAngle(v[0], 0, 0, CUnitsSettings::kUnitLatitude, -1);
            m_texts[s][1] = units->FormatAngle(v[1], 0, 0, CUnitsSettings::kUnitLongitude, -1);
            m_texts[s][2] = units->FormatDistance(v[2], 0, CUnitsSettings::kUnitMetre, 0, -1);
            m_labels[s][0] = LoadStr(22371, "Latitude");
            m_labels[s][1] = LoadStr(22372, "Longitude");
            m_labels[s][2] = units->GetAxisLabel(2, 1, 0, -1);
        } else {
            // FormatCoordinate takes just an axis number and reads the position set here, so this
            // must be done anew for each side, directly before its texts are made.
            units->SetCoordinate(v[0], v[1], v[2]);
            for (int i = 0; i < 3; ++i) {
                m_texts[s][i] = units->FormatCoordinate(i, CUnitsSettings::kUnitMetre, 0, -1);
                m_labels[s][i] = units->GetAxisLabel(i, 1, 0, -1);
            }
        }
    }
    // Remembers the texts as displayed, which is what OnLeaveBox compares a box with to find out
    // whether the user edited it.
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 3; ++i)
            m_shownTexts[s][i] = m_texts[s][i];
    // UpdateData needs a window; without one the texts are still prepared.
    if (GetSafeHwnd() != nullptr)
        UpdateData(FALSE);
}

// Serves all six boxes and finds the side and coordinate by looking the id up in kBoxIds. Just the
// box being left is parsed, though UpdateData fetches every text; the closing UpdateDisplay
// rebuilds the others from their values.
void CGeodeticCalcDlg::OnLeaveBox(UINT id)
{
    UpdateData(TRUE);
    CUnitsSettings* units = GetApp()->GetUnitsSettings();
    for (int s = 0; s < 2; ++s) {
        for (int i = 0; i < 3; ++i) {
            if (kBoxIds[s][i] != id)
                continue;
            // A box left as it was shown keeps its value: the text is
            // rounded (a converted position would move by the rounding).
            if (!m_boxes[s][i].IsEditedFrom(m_shownTexts[s][i]))
                continue;
            CString text = m_texts[s][i];
            text.Trim();
            double* v = m_values[s];
            // A box emptied by the user leaves its value unset; text that
            // cannot be read is reported by the parser and leaves it unset too.
            if (m_geographic[s] == 1 && i < 2) {
                // Reached for the two angles of a geographic side only. Its height is a length and
                // takes the other branch, as do the three values of any other side.
                const int format = i == 0 ? CUnitsSettings::kUnitLatitude : CUnitsSettings::kUnitLongitude;
                // The angle parser skips what is not a number, so text
                // without a digit would read as zero: it is refused here.
                if (!text.IsEmpty() && text.FindOneOf("0123456789") < 0) {
                    // With this check \"abc\" is refused with a message, while \"12abc\" contains
                    // digits and goes on to the angle parser.
                    CString message;
                    message.Format(i == 0 ? LoadStr(22373, "\"%s\" is not a latitude.").c_str()
                                          : LoadStr(22374, "\"%s\" is not a longitude.").c_str(),
                        text.c_str());
                    // The value is unset and the box redrawn before the message opens, so that
                    // display and numbers agree while it is shown.
                    v[i] = kUnset;
                    UpdateDisplay();
                    CMessageDlg(GetCaption(), this).ShowOk(message);
                    return;
                }
                v[i] = text.IsEmpty() ? kUnset : units->ParseAngle(text, format, 0);
            } else {
                const double value
                    = text.IsEmpty() ? kUnset : units->ParseDistance(text, 0, CUnitsSettings::kUnitMetre);
                // The height has a slot of its own. For the horizontal pair the units settings
                // receive the addresses of both values, so the box index alone does not say which
                // of the two is written.
                if (i == 2)
                    units->StoreThirdAxis(value, nullptr, &v[2]);
                else if (m_geographic[s] == 1)
                    v[i] = value;
                else if (i == 0)
                    units->StoreFirstAxis(value, nullptr, &v[0], &v[1]);
                else
                    units->StoreSecondAxis(value, nullptr, &v[0], &v[1]);
            }
        }
    }
    // Replaces what was typed by the formatted value and renews m_shownTexts, so that leaving the
    // box again without an edit changes nothing.
    UpdateDisplay();
}

// Direction 1 converts from side 0 to side 1, any other value the opposite way. Both horizontal
// values of the source must be set, or the call does nothing; a height is optional.
void CGeodeticCalcDlg::Convert(int direction)
{
    const int source = direction == 1 ? 0 : 1;
    const int target = 1 - source;
    if (m_values[source][0] == kUnset || m_values[source][1] == kUnset)
        return;
    // The conversion works on copies: a failure part way must leave the
    // target side as it was.
    double values[2][3];
    // Both sides are copied, because ConvertBetweenSystems takes the addresses of both and the
    // direction tells it which one is the source.
    std::memcpy(values, m_values, sizeof values);
    const int result = AppConverter()->ConvertBetweenSystems(m_keys[0], &values[0][0], &values[0][1], &values[0][2],
        m_keys[1], &values[1][0], &values[1][1], &values[1][2], direction);
    if (result == CCoordSysConverter::kFailed) {
        CMessageDlg(GetCaption(), this).ShowOk(AppConverter()->GetLastMessage());
    } else {
        // Only the target is copied back, so the source keeps exactly the numbers the user
        // entered.
        for (int i = 0; i < 3; ++i)
            m_values[target][i] = values[target][i];
        // No height in, no height out (not the unset mark shifted by a
        // geoid separation).
        if (m_values[source][2] == kUnset)
            m_values[target][2] = kUnset;
    }
    UpdateDisplay();
}

// The description is shown in any case. Scale and convergence are added together or not at all:
// the position must be set and both calls must return 1.
void CGeodeticCalcDlg::ShowInformation(int side)
{
    CCoordSysConverter* converter = AppConverter();
    CString text = converter->DescribeSystem(m_keys[side]);
    const double first = m_values[side][0];
    const double second = m_values[side][1];
    double convergence = 0.0;
    double scale = 0.0;
    if (first != kUnset && second != kUnset && converter->GetConvergence(m_keys[side], first, second, &convergence) == 1
        && converter->GetScaleFactor(m_keys[side], first, second, &scale) == 1) {
        // The convergence comes in decimal degrees and is shown in the
        // project's angle unit.
        const CString angle = GetApp()->GetUnitsSettings()->FormatAngle(convergence, 0, 0, 0, -1);
        CString full;
        // Eight decimals are needed because the scale stays close to 1: 0.9996 appears as
        // 0.99960000.
        full.Format("%s\r\n\r\nScale:       %.8f\r\nConvergence: %s", text.c_str(), scale, angle.c_str());
        text = full;
    }
    m_lastReport = text;
    CReportViewerDlg viewer(this);
    viewer.Run(GetCaption(), text);
}

// Returns 0 if the picker was cancelled, with names and values unchanged, and 1 once the new
// choice is in use and saved. OnInitDialog needs the result to decide whether the calculator can
// stay open.
int CGeodeticCalcDlg::SelectSystems()
{
    CCoordSysPickerDlg picker(this);
    picker.SetChoice(m_keys[0], m_verticals[0], m_keys[1], m_verticals[1]);
    if (picker.DoModal() != IDOK)
        return 0;
    picker.GetChoice(m_keys[0], m_verticals[0], m_keys[1], m_verticals[1]);
    CKestrelwickApp* app = GetApp();
    app->SetGeoCalcHorz1(m_keys[0]);
    app->SetGeoCalcHorz2(m_keys[1]);
    app->SetGeoCalcVert1(m_verticals[0]);
    app->SetGeoCalcVert2(m_verticals[1]);
    app->SaveSettings();
    CCoordSysConverter* converter = AppConverter();
    for (int s = 0; s < 2; ++s) {
        // The flag must match the new key before UpdateDisplay, which chooses angles or axes by
        // it. The old numbers belong to the previous systems and would be wrong in the new ones,
        // so both sides are cleared even if only one system changed.
        m_geographic[s] = converter->IsGeographic(m_keys[s]);
        for (double& value : m_values[s])
            value = kUnset;
    }
    // Opens the geoids for the names just chosen, so that the next conversion does not use those
    // of the previous pair.
    converter->OpenCalculatorGeoids(m_verticals[0], m_verticals[1]);
    UpdateDisplay();
    return 1;
}

// Does not call the base class, so the dialog stays open. The result can be ignored, because a
// cancelled picker leaves the calculator as it was.
void CGeodeticCalcDlg::OnOK()
{
    SelectSystems();
}

// This is the way out for the user, so the geoids opened for the calculator are released here,
// before the dialog ends.
void CGeodeticCalcDlg::OnCancel()
{
    AppConverter()->CloseCalculatorGeoids();
    CXGDialog::OnCancel();
}

// Clearing the flag after LayOut stops the paint that LayOut itself requests from laying out
// again.
void CGeodeticCalcDlg::OnPaint()
{
    if (m_rearrange == 1) {
        LayOut();
        m_rearrange = 0;
    }
    Default();
}

void CGeodeticCalcDlg::LayOut()
{
    CRect body;
    GetClientRect(&body);
    ArrangeFrame(body);
    body.DeflateRect(2, 1);
    // Follows the template and not the shape of the window, because the template also fixed the
    // arrows on the convert buttons.
    const bool sideBySide = m_templateId == IDD_DESKTOP;
    const int gap = 3;
    const int width = sideBySide ? (body.Width() - gap) / 2 : body.Width();
    const int height = sideBySide ? body.Height() : (body.Height() - gap) / 2;
    const int row = 22;
    for (int s = 0; s < 2; ++s) {
        const int x = body.left + (sideBySide ? s * (width + gap) : 0);
        const int top = body.top + (sideBySide ? 0 : s * (height + gap));
        if (CWnd* group = GetDlgItem(kGroupIds[s]))
            group->MoveWindow(x, top, width, height);
        // A row of buttons under the boxes where the side is narrow or
        // the sides stand next to each other; else a column at the right.
        const bool buttonsBelow = sideBySide || width < 280;
        // A stacked side 320 wide gets a button column of max(64, 80) = 80 and rows of 320 - 80 -
        // 12 = 228. One 240 wide puts the buttons below, each (240 - 12) / 2 = 114 wide, and its
        // rows are 232.
        const int buttonWidth = buttonsBelow ? (width - 12) / 2 : std::max(64, width / 4);
        const int rowsWidth = buttonsBelow ? width - 8 : width - buttonWidth - 12;
        // Labels take 70 at most; rows narrower than 175 give them two fifths instead, so that the
        // boxes keep the larger share.
        const int labelWidth = std::min(70, rowsWidth * 2 / 5);
        for (int i = 0; i < 3; ++i) {
            const int y = top + 14 + i * row;
            GetDlgItem(kLabelIds[s][i])->MoveWindow(x + 4, y + 3, labelWidth - 2, 14);
            m_boxes[s][i].MoveWindow(x + 4 + labelWidth, y, rowsWidth - labelWidth, 20);
        }
        if (buttonsBelow) {
            // Three rows of 22 below the 14 of the title end at 80, so the buttons start at 82.
            const int y = top + 14 + 3 * row + 2;
            m_information[s].MoveWindow(x + 4, y, buttonWidth, 26);
            m_convert[s].MoveWindow(x + 8 + buttonWidth, y, buttonWidth, 26);
        } else {
            const int bx = x + width - buttonWidth - 4;
            m_information[s].MoveWindow(bx, top + 14, buttonWidth, 26);
            // The convert button runs from 54 to 80 and so ends about level with the height box,
            // which runs from 58 to 78.
            m_convert[s].MoveWindow(bx, top + 14 + 2 * row - 4, buttonWidth, 26);
        }
    }
    Invalidate();
}
