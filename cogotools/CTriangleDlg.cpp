/*
 * Solves a plane triangle from three given parts and draws a figure that marks in red which parts
 * the chosen method takes. Sides and angles live in one shared set of slots addressed by role, 0-2
 * for sides and 3-5 for angles, and a method is just a row of three roles. Leaving a box stores
 * its value in the slot, Solve fills the remaining slots and FormatReport turns them into text, so
 * a report must follow a successful Solve. Angles are kept in radians and become degrees at the
 * boxes and in the report. The second set of slots serves the ambiguous Side - Side - Angle case.
 */
#include "cogotools/CTriangleDlg.h"

#include "cogotools/CogoToolSupport.h"
#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "shell/ReportViewerDlg.h"

#include <cmath>
#include <limits>

namespace {

// Marks a slot that holds no figure. It is a different marker from cogo_no_value, which the value
// boxes may answer, so EnterValue translates one into the other.
constexpr double kTriNoValue = -99999999.0;
constexpr double kTriPi = 3.1415926535898;
constexpr double kTriDegrees = 57.295779513082195;

// Builds the dialog's controls. The three value rows lie 14 units apart, and the order of the two
// id arrays is the box index used by RoleOf, m_boxes and m_texts.
DialogTemplate MakeTriangleDlgTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CTriangleDlg::IDD);
    t.cx = 200;
    t.cy = 140;
    // Placed by the paint handler.
    t.AddItem("Static", "Method", 0xFFFF, 4, 24, 40, 10, SS_LEFT);
    t.AddItem("ComboBox", "", CTriangleDlg::IdMethod, 4, 34, 100, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    const UINT labels[3] = { CTriangleDlg::IdLabel1, CTriangleDlg::IdLabel2, CTriangleDlg::IdLabel3 };
    const UINT boxes[3] = { CTriangleDlg::IdValue1, CTriangleDlg::IdValue2, CTriangleDlg::IdValue3 };
    for (int i = 0; i < 3; ++i) {
        t.AddItem("Static", "", labels[i], 4, 50 + i * 14, 40, 10, SS_LEFT);
        t.AddItem("Edit", "", boxes[i], 46, 49 + i * 14, 58, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    }
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeTriangleDlgTemplate);

struct TriangleMethod {
    const char* name;
    UINT nameId;
    int roles[3]; // 0-2 sides a, b, c; 3-5 angles A, B, C
};
// Indexed by m_method, so the rows must stay in the order of the enum that Solve switches on. The
// roles stand in box order: Side - Angle - Side is { 0, 5, 1 }, so the boxes take side a, angle C
// and side b.
constexpr TriangleMethod kTriangleMethods[5] = {
    { "Side - Side - Side", 30601, { 0, 1, 2 } },
    { "Angle - Side - Angle", 30602, { 3, 2, 4 } },
    { "Side - Angle - Angle", 30603, { 0, 3, 4 } },
    { "Side - Angle - Side", 30604, { 0, 5, 1 } },
    { "Side - Side - Angle", 30605, { 0, 1, 3 } },
};

// Gives the fallback text for LoadStr. The role is not checked here and must be 0 to 5.
const char* RoleLabel(int role)
{
    static const char* const names[6] = { "Side a", "Side b", "Side c", "Angle A", "Angle B", "Angle C" };
    return names[role];
}

// NaN counts as missing too. A failed Solve can leave NaN in a slot, and this keeps it from being
// shown or taken as a given part.
bool Present(double value) { return value != kTriNoValue && !std::isnan(value); }

// A sine or cosine computed from exact parts may miss +-1 by rounding (a
// right angle given in degrees: the degree constant alone is off by about
// ten units in the last place); such a value is +-1, while one truly beyond
// it still gives no angle.
double ClampToUnit(double value)
{
    // About 7.1e-15, wide enough for rounding and far too small to let a real misfit through. NaN
    // fails both comparisons below and is passed on unchanged.
    constexpr double kRounding = 32.0 * std::numeric_limits<double>::epsilon();
    if (value > 1.0 && value <= 1.0 + kRounding)
        return 1.0;
    if (value < -1.0 && value >= -1.0 - kRounding)
        return -1.0;
    return value;
}

// Law of cosines: the angle opposite r.
double AngleOpposite(double p, double q, double r)
{
    return std::acos(ClampToUnit((p * p + q * q - r * r) / (2.0 * p * q)));
}
// Law of cosines: the side opposite the angle between p and q.
double SideBetween(double p, double q, double theta) { return std::sqrt(p * p + q * q - std::cos(theta) * 2.0 * p * q); }
// Law of sines: the side opposite Y from the side x opposite X.
double SideBySines(double x, double angleX, double angleY) { return std::sin(angleY) / (std::sin(angleX) / x); }

// Tests that the angles add up to 180 degrees within 4.85e-7 radians, about a tenth of an arc
// second. This is a real check where the angles were computed separately, as from three sides.
// Where the third one came by subtraction the sum fits by construction, and AllPositive has to
// catch a bad triangle.
bool AnglesClose(const double* angle)
{
    for (int i = 0; i < 3; ++i)
        if (std::isnan(angle[i]))
            return false;
    return std::fabs(kTriPi - (angle[0] + angle[1] + angle[2])) <= 4.85e-7;
}
// A triangle every part of which is a real, positive figure. Two given
// angles that sum to 180 degrees leave a third of rounding size only (pi
// here is a little larger than the true one): that is no angle either.
bool AllPositive(const double* side, const double* angle)
{
    // The comparisons are written as "not greater" so that NaN fails them as well.
    for (int i = 0; i < 3; ++i)
        if (!(side[i] > 0.0) || !(angle[i] > 4.85e-7) || std::isinf(side[i]))
            return false;
    return true;
}

// Area from the sides alone: for 3, 4 and 5, s is 6 and the area is the root of 6 * 3 * 2 * 1,
// which is 6. Call it once the sides are known to form a triangle, otherwise the root may be taken
// of a negative number.
double Heron(const double* side)
{
    const double s = (side[0] + side[1] + side[2]) * 0.5;
    return std::sqrt(s * (s - side[0]) * (s - side[1]) * (s - side[2]));
}

// Null when there is no application object. The callers then show empty text or convert angles
// themselves.
CUnitsSettings* TriangleUnits() { return GetApp() != nullptr ? GetApp()->GetUnitsSettings() : nullptr; }

} // namespace

BEGIN_MESSAGE_MAP(CTriangleDlg, CXGDialog)
ON_CBN_SELCHANGE(CTriangleDlg::IdMethod, OnSelChangeMethod)
ON_EN_KILLFOCUS(CTriangleDlg::IdValue1, OnKillFocusValue1)
ON_EN_KILLFOCUS(CTriangleDlg::IdValue2, OnKillFocusValue2)
ON_EN_KILLFOCUS(CTriangleDlg::IdValue3, OnKillFocusValue3)
ON_WM_PAINT()
END_MESSAGE_MAP()

CTriangleDlg::CTriangleDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
    // Without this the slots would hold indeterminate numbers, which Present would take for given
    // parts.
    for (auto& solution : m_side)
        for (double& v : solution)
            v = kTriNoValue;
    for (auto& solution : m_angle)
        for (double& v : solution)
            v = kTriNoValue;
    SetCloseCommand(2589);
}

CTriangleDlg::~CTriangleDlg() = default;

BOOL CTriangleDlg::OnInitDialog()
{
    SetCaption(LoadStr(20468, "Triangle Calculator"));
    SetButtonLayout(1);
    SetButton1(LoadStr(30606, "View Results"));
    SetButton2(m_textClose);
    SetHelpTopic("Triangle.htm");
    CXGDialog::OnInitDialog();
    const UINT ids[3] = { IdValue1, IdValue2, IdValue3 };
    for (int i = 0; i < 3; ++i) {
        m_boxes[i].SubclassDlgItem(ids[i], this);
        m_boxes[i].SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    }
    m_methodList.SubclassDlgItem(IdMethod, this);
    m_methodList.ResetContent();
    // The list value is the row number in kTriangleMethods, which OnSelChangeMethod stores
    // straight into m_method.
    for (int i = 0; i < 5; ++i)
        m_methodList.AddItem(LoadStr(kTriangleMethods[i].nameId, kTriangleMethods[i].name), i);
    m_methodList.SelectValue(0, 1);
    m_method = 0;
    UpdateMethodFields();
    m_firstPaint = 1;
    RequestArrange();
    return TRUE;
}

// Labels and values share one exchange, so UpdateMethodFields has to set both arrays before it
// calls UpdateData(FALSE).
void CTriangleDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Text(dx, IdValue1, m_texts[0]);
    DDX_Text(dx, IdValue2, m_texts[1]);
    DDX_Text(dx, IdValue3, m_texts[2]);
    DDX_Text(dx, IdLabel1, m_labels[0]);
    DDX_Text(dx, IdLabel2, m_labels[1]);
    DDX_Text(dx, IdLabel3, m_labels[2]);
}

// Neither index is checked. OnSelChangeMethod keeps m_method within 0 to 4, and the callers pass
// boxes 0 to 2.
int CTriangleDlg::RoleOf(int box) const { return kTriangleMethods[m_method].roles[box]; }

// Also serves EnterValue as the text an untouched box should hold, so both must go through the
// same formatting.
CString CTriangleDlg::ValueText(int role)
{
    CUnitsSettings* units = TriangleUnits();
    const double value = ValueOf(role);
    if (!Present(value) || units == nullptr)
        return CString();
    return role < 3 ? units->FormatDistance(value, 0, 0, 0, units->DefaultDistancePrecision(0))
                    : units->FormatAngle(value * kTriDegrees, 0, 0, 0, units->DefaultAnglePrecision(0));
}

// Values follow their role and not their box. Side b entered in the second box of Side - Side -
// Side reappears in the third box of Side - Angle - Side, and parts computed by an earlier Solve
// show up the same way.
void CTriangleDlg::UpdateMethodFields()
{
    for (int i = 0; i < 3; ++i) {
        const int role = RoleOf(i);
        // The label ids run in role order from 30610 for side a to 30615 for angle C.
        m_labels[i] = LoadStr(30610 + role, RoleLabel(role));
        m_texts[i] = ValueText(role);
        if (m_boxes[i].GetSafeHwnd() != nullptr)
            m_boxes[i].SetActions(
                role < 3 ? CPointIdEdit::ActionKeyPad | CPointIdEdit::ActionInverseDistance : CPointIdEdit::ActionKeyPad,
                nullptr);
    }
    // The texts are prepared even without a window. The exchange needs one.
    if (GetSafeHwnd() != nullptr)
        UpdateData(FALSE);
}

void CTriangleDlg::OnSelChangeMethod()
{
    const int value = m_methodList.GetSelectedValue();
    // A list without a valid selection leaves the former method in force, which keeps the table
    // index in range.
    if (value >= 0 && value < 5)
        m_method = value;
    UpdateMethodFields();
    // The figure colours the parts of the current method, so it has to be painted again.
    Invalidate(TRUE);
}

void CTriangleDlg::OnKillFocusValue1() { EnterValue(0); }
void CTriangleDlg::OnKillFocusValue2() { EnterValue(1); }
void CTriangleDlg::OnKillFocusValue3() { EnterValue(2); }

// Takes over what was typed when a box loses the focus. Input that is missing or out of range
// clears the slot, and the refresh at the end then blanks the box.
void CTriangleDlg::EnterValue(int box)
{
    const int role = RoleOf(box);
    // The box shows its value rounded: left unedited, the value keeps its
    // digits.
    if (Present(ValueOf(role)) && !m_boxes[box].IsEditedFrom(ValueText(role)))
        return;
    UpdateData(TRUE);
    const bool angle = role >= 3;
    double value = cogotool::ReadValueBox(m_boxes[box], angle);
    if (!Present(value) || value == cogo_no_value) {
        value = kTriNoValue;
    } else if (angle) {
        // The box gives degrees: 90 / 57.29578 is stored as 1.5708. An angle must lie strictly
        // between 0 and 180 degrees to belong to a triangle.
        value /= kTriDegrees;
        if (!(value > 0.0 && value < kTriPi))
            value = kTriNoValue;
    } else if (!(value > 0.0)) {
        value = kTriNoValue;
    }
    ValueOf(role) = value;
    UpdateMethodFields();
}

// Inputs and results share the slots of solution 0, so a solve fills in the missing parts beside
// the given ones and another method can start from them. The branches do not test their own
// results: impossible parts come out as NaN, infinite, zero or negative, and the checks after the
// switch turn them down.
int CTriangleDlg::Solve()
{
    double* s = m_side[0];
    double* g = m_angle[0];
    // Cleared before anything can fail, so a second solution from an earlier solve is not reported
    // with new inputs.
    m_hasSecond = 0;
    auto need = [](double a, double b, double c) { return Present(a) && Present(b) && Present(c); };
    switch (m_method) {
    case SideSideSide:
        if (!need(s[0], s[1], s[2]))
            return 0;
        // The three angles are found independently, which makes their sum a genuine test of the
        // sides.
        g[0] = AngleOpposite(s[1], s[2], s[0]);
        g[1] = AngleOpposite(s[0], s[2], s[1]);
        g[2] = AngleOpposite(s[0], s[1], s[2]);
        break;
    case AngleSideAngle:
        if (!need(g[0], s[2], g[1]))
            return 0;
        // The side between the given angles is c, opposite C, so C has to be known before the law
        // of sines can be used.
        g[2] = kTriPi - g[0] - g[1];
        s[0] = SideBySines(s[2], g[2], g[0]);
        s[1] = SideBySines(s[2], g[2], g[1]);
        break;
    case SideAngleAngle:
        if (!need(s[0], g[0], g[1]))
            return 0;
        g[2] = kTriPi - g[0] - g[1];
        s[1] = SideBySines(s[0], g[0], g[1]);
        s[2] = SideBySines(s[0], g[0], g[2]);
        break;
    case SideAngleSide:
        if (!need(s[0], g[2], s[1]))
            return 0;
        // With a = 3, b = 4 and C = 90 degrees, c becomes 5. The angles then come from the law of
        // cosines, because a sine cannot tell an obtuse angle from an acute one.
        s[2] = SideBetween(s[0], s[1], g[2]);
        g[0] = AngleOpposite(s[1], s[2], s[0]);
        g[1] = AngleOpposite(s[0], s[2], s[1]);
        break;
    case SideSideAngle: {
        if (!need(s[0], s[1], g[0]))
            return 0;
        // The sine fits both B and 180 - B, and asin gives the acute one. With a = 6, b = 8 and A
        // = 40 degrees, B is about 59 and C about 81; the second triangle has B = 121 and C = 19.
        // With a = 8 and b = 6 the second C would be about -11, so one triangle remains. If side a
        // is too short to reach, the sine exceeds 1 and B is NaN.
        g[1] = std::asin(ClampToUnit(std::sin(g[0]) / s[0] * s[1]));
        g[2] = kTriPi - g[0] - g[1];
        s[2] = SideBySines(s[0], g[0], g[2]);
        double* s2 = m_side[1];
        double* g2 = m_angle[1];
        s2[0] = s[0];
        s2[1] = s[1];
        g2[0] = g[0];
        g2[1] = kTriPi - g[1];
        g2[2] = kTriPi - g2[0] - g2[1];
        s2[2] = SideBySines(s2[0], g2[0], g2[2]);
        // The ambiguous case has a second triangle only where it closes
        // with positive parts; otherwise the first one stands alone.
        // A right angle at B gives the same triangle twice: one solution.
        m_hasSecond = AnglesClose(g2) && AllPositive(s2, g2) && std::fabs(g2[1] - g[1]) > 1e-12 ? 1 : 0;
        break;
    }
    default:
        return 0;
    }
    // Two given angles that reach 180 degrees leave a third angle and
    // sides of zero or less: no triangle.
    if (!AnglesClose(g) || !AllPositive(s, g))
        return 0;
    // Computed after the checks, so the root is taken of real, positive parts that close.
    m_area[0] = Heron(s);
    if (m_hasSecond != 0)
        m_area[1] = Heron(m_side[1]);
    return 1;
}

// Writes one solution in the user's units, or an empty text without unit settings. The caller must
// make sure that the solution asked for was computed.
CString CTriangleDlg::FormatSolution(int solution) const
{
    CUnitsSettings* units = TriangleUnits();
    if (units == nullptr)
        return CString();
    auto side = [&](int i) {
        return units->FormatDistance(m_side[solution][i], 0, 0, 0, units->DefaultDistancePrecision(0));
    };
    auto angle = [&](int i) {
        return units->FormatAngle(m_angle[solution][i] * kTriDegrees, 0, 0, 0, units->DefaultAnglePrecision(0));
    };
    // Heron's area is in the square of the distance unit; hectares and
    // acres are converted from it.
    static const int kSquareOf[5] = { 0, CUnitsSettings::kUnitSquareMetre, CUnitsSettings::kUnitSquareFoot, 0,
        CUnitsSettings::kUnitUsSquareFoot };
    const int base = CUnitsSettings::GetBaseDistanceUnit(units->GetLengthUnit(0));
    // The bounds test protects the table index. A base unit without an entry passes 0 as the
    // source unit of the area.
    const int square = base >= 1 && base <= 4 ? kSquareOf[base] : 0;
    CString text;
    text += LoadStr(30620, "Side a:  ") + side(0) + "\r\n";
    text += LoadStr(30621, "Side b:  ") + side(1) + "\r\n";
    text += LoadStr(30622, "Side c:  ") + side(2) + "\r\n\r\n";
    text += LoadStr(30623, "Angle A: ") + angle(0) + "\r\n";
    text += LoadStr(30624, "Angle B: ") + angle(1) + "\r\n";
    text += LoadStr(30625, "Angle C: ") + angle(2) + "\r\n\r\n";
    text += LoadStr(30626, "Area:    ") + units->FormatArea(m_area[solution], square, 0);
    return text;
}

// A Side - Side - Angle report carries the "Solution 1" heading even when there is no second
// triangle.
CString CTriangleDlg::FormatReport() const
{
    if (m_method != SideSideAngle)
        return FormatSolution(0);
    CString text = LoadStr(30627, "** Solution 1 **\r\n\r\n") + FormatSolution(0);
    if (m_hasSecond != 0)
        text += LoadStr(30628, "\r\n\r\n** Solution 2 **\r\n\r\n") + FormatSolution(1);
    return text;
}

// Runs from the "View Results" button. The base handler is not called, so showing a report does
// not end the dialog.
void CTriangleDlg::OnOK()
{
    if (Solve() == 0) {
        CMessageDlg(GetCaption(), this)
            .ShowContinue(LoadStr(30629, "Unable to determine triangle solutions. Please review parameters."));
        return;
    }
    m_lastReport = FormatReport();
    CReportViewerDlg viewer(this);
    viewer.Run(GetCaption(), m_lastReport, 0);
}

void CTriangleDlg::OnCancel()
{
    HideModeless();
    // Posted rather than sent, so the frame handles the command after this handler has returned.
    if (CWnd* frame = AfxGetMainWnd())
        frame->PostMessage(WM_COMMAND, 2589, 0);
}

void CTriangleDlg::ArrangeControls()
{
    CRect client;
    GetClientRect(&client);
    ArrangeFrame(client);
}

void CTriangleDlg::OnPaint()
{
    CPaintDC dc(this);
    // The controls are arranged here, before drawing, at the first paint and whenever a new
    // arrangement is pending.
    if (m_firstPaint != 0 || m_rearrange != 0) {
        m_firstPaint = 0;
        m_rearrange = 0;
        ArrangeControls();
    }
    CUnitsSettings* units = TriangleUnits();
    const bool landscape = GetApp() != nullptr && GetApp()->IsLandscape();
    // The figure is a fixed isosceles triangle and does not follow the entered values. Both frames
    // have a height of 1.5 times half the width (90 to 60, 75 to 50), so the base angle t is about
    // 56.3 degrees either way.
    const CRect frame = landscape ? CRect(180, 90, 300, 180) : CRect(60, 140, 160, 215);
    const CPoint a(frame.left, frame.bottom);
    const CPoint b(frame.left + frame.Width() / 2, frame.top);
    const CPoint c(frame.right, frame.bottom);
    const double t = std::atan(static_cast<double>(frame.Height()) / (frame.Width() / 2)) * kTriDegrees;
    // Gives the point at distance r from a corner, with degrees counted anticlockwise from the
    // right. The y part is subtracted because screen coordinates grow downwards.
    auto toward = [&](CPoint from, double degrees, double r) {
        const double d = units != nullptr ? units->ConvertAngle(degrees, CUnitsSettings::kUnitDegrees,
                                                CUnitsSettings::kUnitRadians)
                                          : degrees / kTriDegrees;
        return CPoint(from.x + static_cast<int>(std::cos(d) * r), from.y - static_cast<int>(r * std::sin(d)));
    };
    bool given[6] = {};
    for (int role : kTriangleMethods[m_method].roles)
        given[role] = true;
    CPen red(PS_SOLID, 2, RGB(255, 0, 0));
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* oldPen = dc.SelectObject(&black);
    // Selects pen and text colour together, so a part and its letter match. Call it before drawing
    // either.
    auto choose = [&](int role) {
        dc.SelectObject(given[role] ? &red : &black);
        dc.SetTextColor(given[role] ? RGB(255, 0, 0) : RGB(0, 0, 0));
    };
    // Sides a (B to C), b (C to A), c (A to B).
    const CPoint ends[3][2] = { { b, c }, { c, a }, { a, b } };
    for (int i = 0; i < 3; ++i) {
        choose(i);
        dc.MoveTo(ends[i][0]);
        dc.LineTo(ends[i][1]);
    }
    // Angle arcs as chords every 5 degrees.
    const CPoint vertex[3] = { a, b, c };
    // Start and sweep keep the arcs inside the triangle. With t = 56.3 they run from 0 to 56.3 at
    // A, from 236.3 to 303.7 at B and from 123.7 to 180 at C.
    const double start[3] = { 0.0, t + 180.0, 180.0 - t };
    const double sweep[3] = { t, (90.0 - t) * 2.0, t };
    for (int i = 0; i < 3; ++i) {
        choose(3 + i);
        dc.MoveTo(toward(vertex[i], start[i], 15.0));
        for (double step = 5.0; step < sweep[i]; step += 5.0)
            dc.LineTo(toward(vertex[i], start[i] + step, 15.0));
        // The sweep is rarely a multiple of 5, so a last chord goes to its exact end and the arc
        // meets the side.
        dc.LineTo(toward(vertex[i], start[i] + sweep[i], 15.0));
    }
    dc.SetBkMode(TRANSPARENT);
    // Bit 1 of align sets the text above the point, bit 2 to its left, and 0 centres it. Bit 4
    // replaces both with a box above and to the right, so 4 | 1 acts like 4 alone.
    auto label = [&](int role, const char* text, CPoint at, UINT align) {
        choose(role);
        CRect box(at.x, at.y, at.x, at.y);
        UINT format = DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX;
        if ((align & 1) != 0)
            box.top -= 20; // bottom-aligned on the point
        else
            box.InflateRect(0, 10);
        if ((align & 2) != 0)
            box.left -= 40; // right-aligned on the point
        else
            box.InflateRect(20, 0);
        format |= (align & 1) != 0 ? DT_BOTTOM : DT_VCENTER;
        format |= (align & 2) != 0 ? DT_RIGHT : DT_CENTER;
        if ((align & 4) != 0) {
            box = CRect(at.x, at.y - 20, at.x + 40, at.y);
            format = DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX | DT_BOTTOM | DT_LEFT;
        }
        dc.DrawText(text, -1, &box, format);
    };
    auto mid = [](CPoint p, CPoint q) { return CPoint((p.x + q.x) / 2, (p.y + q.y) / 2); };
    // The angle letters sit 17 pixels from the corner, just outside the arcs of radius 15.
    label(3, "A", toward(a, 0.3 * t, 17.0), 4 | 1);
    label(4, "B", toward(b, 270.0, 17.0), 0);
    label(5, "C", toward(c, 180.0 - 0.3 * t, 17.0), 1 | 2);
    label(0, "a", mid(b, c), 4 | 1);
    label(1, "b", mid(a, c), 0);
    label(2, "c", mid(a, b), 1 | 2);
    // The local pens must be out of the device context before they are destroyed at the end of the
    // function.
    dc.SelectObject(oldPen);
}
