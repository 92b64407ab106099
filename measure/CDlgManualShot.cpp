/*
 * Runs a small entry form for one shot: two angles and, in kind 1, a slope distance. OnInitDialog
 * loads the remembered values, Refresh formats the members into the boxes, and ReadBox parses a
 * box back into its member when it loses the focus. OnOK reads all three boxes once more and saves
 * the result in the file-level variables, which the next run starts from. The numeric members hold
 * the real values, and the box texts are only a rounded view of them.
 */
#include "measure/CDlgManualShot.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "shell/KestrelwickApp.h"

#include <algorithm>
#include <cmath>

namespace {

// Rows are 18 units apart, at y = 18, 36 and 54. Each label sits 2 units below the top of its
// 13-unit box so the two texts line up. ArrangeRows later replaces the horizontal positions but
// keeps the vertical ones.
DialogTemplate MakeManualShotTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CDlgManualShot::IDD);
    t.cx = 160;
    t.cy = 111;
    t.fontFace = "Tahoma";
    t.fontPointSize = 10;
    const struct {
        const char* label;
        UINT labelId;
        UINT id;
    } rows[] = { { "Horizontal Angle", CDlgManualShot::IdHorizontalLabel, CDlgManualShot::IdHorizontal },
        { "Vertical Angle", CDlgManualShot::IdVerticalLabel, CDlgManualShot::IdVertical },
        { "Slope Distance", CDlgManualShot::IdSlopeLabel, CDlgManualShot::IdSlope } };
    int y = 18;
    for (const auto& row : rows) {
        t.AddItem("Static", row.label, row.labelId, 6, y + 2, 66, 10, 0);
        t.AddItem("Edit", "", row.id, 76, y, 78, 13, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
        y += 18;
    }
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeManualShotTemplate);

// Shared by every run of the dialog for the program's life.
double g_rememberedHorizontal = 0.0;
double g_rememberedZenith = 0.0;
double g_rememberedSlope = 0.0;

bool ManualShotHasValue(double value)
{
    return std::isfinite(value) && cogo_is_valid(value) != 0;
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgManualShot, CXGDialog)
ON_EN_KILLFOCUS(CDlgManualShot::IdHorizontal, OnHorizontalChanged)
ON_EN_KILLFOCUS(CDlgManualShot::IdVertical, OnVerticalChanged)
ON_EN_KILLFOCUS(CDlgManualShot::IdSlope, OnSlopeChanged)
ON_WM_CLOSE()
ON_WM_PAINT()
END_MESSAGE_MAP()

CDlgManualShot::CDlgManualShot(int kind, CWnd* parent)
    : CXGDialog(IDD, parent)
    , m_kind(kind)
{
}

CDlgManualShot::~CDlgManualShot() = default;

// All three values are replaced or none, so one shot's angles are never paired with another's
// distance.
void CDlgManualShot::SetRememberedObservation(double horizontal, double zenith, double slope)
{
    if (!cogo_is_valid(horizontal) || !cogo_is_valid(zenith) || !cogo_is_valid(slope))
        return;
    g_rememberedHorizontal = horizontal;
    g_rememberedZenith = zenith;
    g_rememberedSlope = slope;
}

void CDlgManualShot::ForgetRememberedObservation()
{
    g_rememberedHorizontal = g_rememberedZenith = g_rememberedSlope = 0.0;
}

void CDlgManualShot::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Text(dx, IdHorizontal, m_horizontalText);
    DDX_Text(dx, IdVertical, m_verticalText);
    DDX_Text(dx, IdSlope, m_slopeText);
    // SetLimitText only restrains typing, so text that reaches a box another way is cut here. The
    // cut runs after the transfer in both directions.
    for (CString* text : { &m_horizontalText, &m_verticalText, &m_slopeText })
        if (text->GetLength() > kMaxChars)
            *text = text->Left(kMaxChars);
}

BOOL CDlgManualShot::OnInitDialog()
{
    SetCaption(LoadStr(21483, "Manual Observation Input"));
    SetHelpTopic("measurement_mode_manual_entry.htm");
    CXGDialog::OnInitDialog();
    m_horizontalAngle = g_rememberedHorizontal;
    m_zenithAngle = g_rememberedZenith;
    m_slopeDistance = g_rememberedSlope;
    // An angles-only run must not return the distance remembered from an earlier shot.
    if (m_kind == 2)
        m_slopeDistance = cogo_no_value;
    // A zenith angle of 0 stands for nothing remembered, as at program start, and becomes the
    // horizontal sight of 90. A remembered 0.0000005 is below the limit and becomes 90 too, while
    // 0.5 is kept.
    if (!ManualShotHasValue(m_zenithAngle) || std::fabs(m_zenithAngle) < 0.000001)
        m_zenithAngle = 90.0;
    m_horizontalBox.SubclassDlgItem(IdHorizontal, this);
    m_verticalBox.SubclassDlgItem(IdVertical, this);
    m_slopeBox.SubclassDlgItem(IdSlope, this);
    m_slopeBox.EnableWindow(m_kind == 1 ? TRUE : FALSE);
    for (CPointIdEdit* box : { &m_horizontalBox, &m_verticalBox, &m_slopeBox }) {
        box->SetActions(CPointIdEdit::ActionKeyPad, nullptr);
        box->SetLimitText(kMaxChars);
    }
    Refresh();
    m_horizontalBox.SetFocus();
    m_horizontalBox.SetSel(0, -1);
    // FALSE tells Windows that the focus was set here; TRUE would move it to the first tab stop.
    return FALSE;
}

void CDlgManualShot::Refresh()
{
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr || GetSafeHwnd() == nullptr)
        return;
    m_horizontalText = units->FormatAngle(m_horizontalAngle, 0, 0, 0, -1);
    m_verticalText = units->FormatAngle(m_zenithAngle, 0, 0, 0, -1);
    m_slopeText = m_kind == 1 ? units->FormatDistance(m_slopeDistance, 0, 0, 0, -1) : CString();
    // These copies are what ReadBox compares against, so they have to be renewed whenever the
    // boxes are rewritten.
    m_shownHorizontal = m_horizontalText;
    m_shownVertical = m_verticalText;
    m_shownSlope = m_slopeText;
    UpdateData(FALSE);
}

// Fetches all three texts but parses only the box named by `id`. Unless the kind is 1 the slope
// box is ignored, which leaves the distance unset.
void CDlgManualShot::ReadBox(UINT id)
{
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr || GetSafeHwnd() == nullptr)
        return;
    UpdateData(TRUE);
    double value = cogo_no_value;
    // The typed value keeps every digit; the rounded text shown for it is
    // never read back in its place.
    if (id == IdHorizontal) {
        // Both tests are needed: retyping exactly the shown text leaves the strings equal but sets
        // the modify flag, and then the text counts as an entry.
        if (m_horizontalText == m_shownHorizontal && !m_horizontalBox.GetModify())
            return;
        value = units->ParseAngle(m_horizontalText, 0, 0);
        if (ManualShotHasValue(value))
            m_horizontalAngle = value;
    } else if (id == IdVertical) {
        if (m_verticalText == m_shownVertical && !m_verticalBox.GetModify())
            return;
        value = units->ParseAngle(m_verticalText, 0, 0);
        if (ManualShotHasValue(value))
            m_zenithAngle = value;
    } else if (m_kind == 1) {
        if (m_slopeText == m_shownSlope && !m_slopeBox.GetModify())
            return;
        value = units->ParseDistance(m_slopeText, 0, 0);
        if (ManualShotHasValue(value))
            m_slopeDistance = value;
    }
}

// The Refresh after reading shows an accepted value in display format and puts the old value back
// over text that could not be read.
void CDlgManualShot::OnHorizontalChanged()
{
    ReadBox(IdHorizontal);
    Refresh();
}

void CDlgManualShot::OnVerticalChanged()
{
    ReadBox(IdVertical);
    Refresh();
}

void CDlgManualShot::OnSlopeChanged()
{
    ReadBox(IdSlope);
    Refresh();
}

// The three reads run without a Refresh between them, because Refresh rewrites every box and would
// wipe an entry not read yet.
void CDlgManualShot::OnOK()
{
    // A value typed and confirmed without leaving its box counts too.
    ReadBox(IdHorizontal);
    ReadBox(IdVertical);
    ReadBox(IdSlope);
    // Whatever the dialog holds is offered next time, the missing slope
    // distance of an angles-only entry included.
    g_rememberedHorizontal = m_horizontalAngle;
    g_rememberedZenith = m_zenithAngle;
    g_rememberedSlope = m_slopeDistance;
    CXGDialog::OnOK();
}

// The remembered values stay as they were, but the members may already hold edits read when a box
// lost the focus, so a caller has to check the dialog's result before using the getters.
void CDlgManualShot::OnCancel()
{
    CXGDialog::OnCancel();
}

void CDlgManualShot::OnClose()
{
    CXGDialog::OnClose();
}

void CDlgManualShot::OnPaint()
{
    // The rows are moved before the base class paints, so painting sees their final places.
    if (IsArrangeRequested() && GetSafeHwnd() != nullptr)
        ArrangeRows();
    CXGDialog::OnPaint();
}

void CDlgManualShot::ArrangeRows()
{
    CRect client;
    GetClientRect(&client);
    ArrangeFrame(client);
    const UINT labels[] = { IdHorizontalLabel, IdVerticalLabel, IdSlopeLabel };
    const UINT boxes[] = { IdHorizontal, IdVertical, IdSlope };
    constexpr int kMargin = 6;
    constexpr int kGap = 4;
    int labelWidth = 0;
    {
        CClientDC dc(this);
        CFont* old = dc.SelectObject(GetFont());
        for (UINT id : labels)
            if (CWnd* label = GetDlgItem(static_cast<int>(id)))
                labelWidth = std::max(labelWidth, static_cast<int>(dc.GetTextExtent(label->GetWindowTextString()).cx));
        // The dialog's font must be out of the device context before the context is released at
        // the end of this block.
        dc.SelectObject(old);
    }
    // With client.left 0, a width of 200 and a widest label of 120, labelWidth is min(122, 94) =
    // 94, boxLeft is 104 and boxWidth is 90, which leaves the 6-unit margin on the right.
    labelWidth = std::min(labelWidth + 2, client.Width() / 2 - kMargin);
    const int boxLeft = client.left + kMargin + labelWidth + kGap;
    const int boxWidth = std::max(10, static_cast<int>(client.right) - kMargin - boxLeft);
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    for (int i = 0; i < 3; ++i) {
        CWnd* label = GetDlgItem(static_cast<int>(labels[i]));
        CWnd* box = GetDlgItem(static_cast<int>(boxes[i]));
        if (label == nullptr || box == nullptr)
            continue;
        // Each row keeps the height and place its template gave it.
        CRect labelRect;
        CRect boxRect;
        label->GetWindowRect(&labelRect);
        box->GetWindowRect(&boxRect);
        // GetWindowRect gives screen coordinates, while SetWindowPos on a child window expects the
        // parent's client coordinates.
        ScreenToClient(&labelRect);
        ScreenToClient(&boxRect);
        label->SetWindowPos(nullptr, client.left + kMargin, labelRect.top, labelWidth, labelRect.Height(), flags);
        box->SetWindowPos(nullptr, boxLeft, boxRect.top, boxWidth, boxRect.Height(), flags);
    }
}
