/*
 * Edits three limits of the current instrument, numbered 4, 5 and 6, as text in three boxes.
 * OnInitDialog fills the boxes from the instrument, and each kill-focus handler reads the texts
 * back and stores its own limit at once, so closing the page has nothing left to save. Without an
 * instrument the page still opens, but the boxes stay empty and the handlers store nothing.
 */
#include "totalstation/CT2CfgToleranceDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "gnssui/GnssDialogSupport.h"
#include "shell/KestrelwickApp.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/T2TypedNumber.h"

#include <iterator>

namespace {

DialogTemplate MakeToleranceTemplate()
{
    DialogTemplate t = GnssDialogFrame(CT2CfgToleranceDlg::IDD, true);
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    t.AddItem("Static", "Horizontal Angle Tolerance (sec)", CT2CfgToleranceDlg::IDC_HORZ_LABEL, 5, 8, 100, 16,
        SS_LEFT);
    t.AddItem("Edit", "", CT2CfgToleranceDlg::IDC_HORZ, 110, 6, 50, 13, edit);
    t.AddItem("Static", "Vertical Angle Tolerance (sec)", CT2CfgToleranceDlg::IDC_VERT_LABEL, 5, 28, 100, 16,
        SS_LEFT);
    t.AddItem("Edit", "", CT2CfgToleranceDlg::IDC_VERT, 110, 26, 50, 13, edit);
    t.AddItem("Static", "Distance Tolerance", CT2CfgToleranceDlg::IDC_DIST_LABEL, 5, 48, 100, 16, SS_LEFT);
    t.AddItem("Edit", "", CT2CfgToleranceDlg::IDC_DIST, 110, 46, 50, 13, edit);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeToleranceTemplate);

// Pairs each label with its box for SetRows. A box added to the template needs its own entry here
// to be part of the rows.
const GnssDialogRow kToleranceRows[] = {
    { CT2CfgToleranceDlg::IDC_HORZ_LABEL, CT2CfgToleranceDlg::IDC_HORZ },
    { CT2CfgToleranceDlg::IDC_VERT_LABEL, CT2CfgToleranceDlg::IDC_VERT },
    { CT2CfgToleranceDlg::IDC_DIST_LABEL, CT2CfgToleranceDlg::IDC_DIST },
};

} // namespace

BEGIN_MESSAGE_MAP(CT2CfgToleranceDlg, CT2CfgPage)
ON_EN_KILLFOCUS(CT2CfgToleranceDlg::IDC_HORZ, OnHorzKillFocus)
ON_EN_KILLFOCUS(CT2CfgToleranceDlg::IDC_VERT, OnVertKillFocus)
ON_EN_KILLFOCUS(CT2CfgToleranceDlg::IDC_DIST, OnDistKillFocus)
ON_EN_SETFOCUS(CT2CfgToleranceDlg::IDC_HORZ, OnBoxSetFocus)
ON_EN_SETFOCUS(CT2CfgToleranceDlg::IDC_VERT, OnBoxSetFocus)
ON_EN_SETFOCUS(CT2CfgToleranceDlg::IDC_DIST, OnBoxSetFocus)
END_MESSAGE_MAP()

CT2CfgToleranceDlg::CT2CfgToleranceDlg(CWnd* parent)
    : CT2CfgPage(IDD, parent)
{
    SetRows(kToleranceRows, 65);
}

CT2CfgToleranceDlg::~CT2CfgToleranceDlg() = default;

void CT2CfgToleranceDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    // The controls are attached on the first exchange only; later exchanges just move the texts.
    DDX_Control(dx, IDC_HORZ, m_horz);
    DDX_Control(dx, IDC_VERT, m_vert);
    DDX_Control(dx, IDC_DIST, m_dist);
    DDX_Text(dx, IDC_HORZ, m_horzText);
    DDX_Text(dx, IDC_VERT, m_vertText);
    DDX_Text(dx, IDC_DIST, m_distText);
}

BOOL CT2CfgToleranceDlg::OnInitDialog()
{
    SetCaption(LoadStr(25626, "Measurement Tolerance"));
    SetButtonLayout(2);
    SetButton2(LoadStr(26296, "Close"));
    SetHelpTopic("measurement_tolerance.htm");
    // The base call runs the first data exchange, which attaches the boxes, so SetActions and the
    // texts have to come after it. That is also why UpdateData(FALSE) follows at the end.
    CT2CfgPage::OnInitDialog();
    for (CPointIdEdit* box : { &m_horz, &m_vert, &m_dist })
        box->SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    if (m_instrument != nullptr) {
        // One decimal is shown, so a limit of 2.46 appears as 2.5.
        m_horzText.Format("%.1f", m_instrument->GetMeasureLimit(4));
        m_vertText.Format("%.1f", m_instrument->GetMeasureLimit(5));
        // The limit is held in metres; GnssFormatMetres makes the text, and GnssParseMetres turns
        // it back in OnDistKillFocus.
        m_distText = GnssFormatMetres(m_instrument->GetMeasureLimit(6));
    }
    UpdateData(FALSE);
    return TRUE;
}

void CT2CfgToleranceDlg::OnHorzKillFocus()
{
    if (m_instrument == nullptr)
        return;
    // Reads all three boxes into their strings, but only the limit of the box just left is stored.
    UpdateData(TRUE);
    m_instrument->SetMeasureLimit(T2TypedNumber(m_horzText), 4);
}

void CT2CfgToleranceDlg::OnVertKillFocus()
{
    if (m_instrument == nullptr)
        return;
    UpdateData(TRUE);
    m_instrument->SetMeasureLimit(T2TypedNumber(m_vertText), 5);
}

void CT2CfgToleranceDlg::OnDistKillFocus()
{
    if (m_instrument == nullptr)
        return;
    UpdateData(TRUE);
    // An unreadable text (which the parser reports) keeps the tolerance.
    double metres = m_instrument->GetMeasureLimit(6);
    GnssParseMetres(m_distText, metres);
    m_instrument->SetMeasureLimit(metres, 6);
}

// Entering a box changes nothing; the three ON_EN_SETFOCUS entries of the message map still name
// this handler.
void CT2CfgToleranceDlg::OnBoxSetFocus() { }
