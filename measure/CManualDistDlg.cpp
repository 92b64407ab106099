/*
 * Obtains one distance, either typed or sent by a connected laser meter, and closes with it.
 * m_distance keeps the full value while m_distanceText is what the box shows, and ReadDistance
 * carries typed text back into the value. While m_waiting is 1 the dialog is registered as the
 * instrument's listener; OK, Cancel, an accepted reading and destruction all end that through
 * StopWaiting.
 */
#include "measure/CManualDistDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "shell/KestrelwickApp.h"
#include "totalstation/CT2Instrument.h"

#include <cmath>

namespace {

DialogTemplate MakeManualDistTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CManualDistDlg::IDD);
    t.cx = 123;
    t.cy = 66;
    t.fontFace = "Tahoma";
    t.fontPointSize = 10;
    t.AddItem("Button", "Use Slope Distance", CManualDistDlg::IdUseSlope, 6, 16, 110, 10,
        BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP);
    t.AddItem("Button", "Use Horizontal Distance", CManualDistDlg::IdUseHorizontal, 6, 28, 110, 10,
        BS_AUTORADIOBUTTON);
    t.AddItem("Edit", "", CManualDistDlg::IdDistance, 6, 42, 110, 13, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeManualDistTemplate);

const UINT g_manualDistanceReading = CT2Instrument::ObservationMessage();

} // namespace

BEGIN_MESSAGE_MAP(CManualDistDlg, CXGDialog)
ON_BN_CLICKED(CManualDistDlg::IdUseSlope, OnUseSlope)
ON_BN_CLICKED(CManualDistDlg::IdUseHorizontal, OnUseHorizontal)
ON_EN_KILLFOCUS(CManualDistDlg::IdDistance, OnDistanceChanged)
ON_REGISTERED_MESSAGE(g_manualDistanceReading, OnReading)
END_MESSAGE_MAP()

CManualDistDlg::CManualDistDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

CManualDistDlg::~CManualDistDlg()
{
    // The instrument holds a pointer to this dialog while it waits, so the registration must end
    // before the object does.
    StopWaiting();
}

void CManualDistDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Text(dx, IdDistance, m_distanceText);
}

BOOL CManualDistDlg::OnInitDialog()
{
    const CString caption = m_captionText.IsEmpty() ? CString(LoadStr(23080, "Measure Manual Distance")) : m_captionText;
    CXGDialog::SetCaption(caption.c_str());
    SetHelpTopic("measurement_mode_manual_distance.htm");
    CXGDialog::OnInitDialog();
    m_distanceBox.SubclassDlgItem(IdDistance, this);
    CKestrelwickApp* app = GetApp();
    CT2Instrument* instrument = app != nullptr ? app->GetInstrument() : nullptr;
    // All conditions must hold to wait for a reading; otherwise the box starts with the formatted
    // m_distance and gets the keypad.
    if (app != nullptr && app->GetInstrumentType() == 2 && instrument->IsLaserModel() == 1
        && instrument->IsConnected() == 1) {
        instrument->SetDistanceListener(this);
        m_waiting = 1;
    }
    if (CWnd* slope = GetDlgItem(IdUseSlope))
        slope->ShowWindow(m_showSlopeChoice != 0 ? SW_SHOW : SW_HIDE);
    CheckRadioButton(IdUseSlope, IdUseHorizontal, m_useSlope == 1 ? IdUseSlope : IdUseHorizontal);
    if (m_waiting == 1) {
        m_distanceText = LoadStr(26304, "Waiting for ") + CString(instrument->GetLaserReading().name);
    } else {
        CUnitsSettings* units = GetAppUnitsSettings();
        m_distanceText = units != nullptr ? units->FormatDistance(m_distance, 0, 0, 0, -1) : CString();
        m_distanceBox.SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    }
    UpdateData(FALSE);
    m_distanceBox.SetFocus();
    m_distanceBox.SetSel(0, -1);
    // FALSE keeps the focus set above; TRUE would let Windows give it to the first control in tab
    // order.
    return FALSE;
}

void CManualDistDlg::OnUseSlope()
{
    m_useSlope = 1;
}

void CManualDistDlg::OnUseHorizontal()
{
    m_useSlope = 0;
}

void CManualDistDlg::ReadDistance()
{
    UpdateData(TRUE);
    // The waiting text is no distance, so it is not parsed and m_distance stays as it was.
    if (m_waiting == 1 && m_distanceText.Find(LoadStr(26304, "Waiting for ")) == 0)
        return;
    CUnitsSettings* units = GetAppUnitsSettings();
    // The distance as shown, unchanged, keeps all its decimals (a laser
    // reading is finer than the display).
    if (units != nullptr && m_distanceText == units->FormatDistance(m_distance, 0, 0, 0, -1))
        return;
    const double value
        = units != nullptr ? units->ParseDistance(m_distanceText, 0, 0) : CUnitsSettings::ParseLeadingNumber(m_distanceText);
    // Text that reads as no distance keeps the last one (the parser has
    // said why).
    if (std::isfinite(value) && cogo_is_valid(value))
        m_distance = value;
}

void CManualDistDlg::OnDistanceChanged()
{
    // The box is rewritten from m_distance, so rejected text gives way to the last accepted
    // distance.
    ReadDistance();
    if (CUnitsSettings* units = GetAppUnitsSettings()) {
        m_distanceText = units->FormatDistance(m_distance, 0, 0, 0, -1);
        UpdateData(FALSE);
    }
}

LRESULT CManualDistDlg::OnReading(WPARAM wParam, LPARAM)
{
    // A message that comes after waiting has ended must not replace the distance or close the
    // dialog again.
    if (wParam != 0 || m_waiting != 1)
        return 0;
    StopWaiting();
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return 0;
    m_distance = app->GetInstrument()->GetLaserReading().distance;
    // The box must show the reading before OnOK, which reads the box again. Since the text then
    // matches the formatted value, a reading of 12.34567 shown as 12.346 keeps all its decimals.
    m_distanceText = app->GetUnitsSettings()->FormatDistance(m_distance, 0, 0, 0, -1);
    UpdateData(FALSE);
    OnOK();
    return 0;
}

void CManualDistDlg::StopWaiting()
{
    // Several ways out call this in turn, so only the first one removes the listener.
    if (m_waiting != 1)
        return;
    m_waiting = 0;
    if (CKestrelwickApp* app = GetApp())
        app->GetInstrument()->SetDistanceListener(nullptr);
}

void CManualDistDlg::OnOK()
{
    if (IsDlgButtonChecked(IdUseHorizontal))
        m_useSlope = 0;
    else if (IsDlgButtonChecked(IdUseSlope))
        m_useSlope = 1;
    // The text is read while m_waiting still holds its value; after StopWaiting the waiting text
    // would go to the parser as a distance.
    ReadDistance();
    StopWaiting();
    CXGDialog::OnOK();
}

void CManualDistDlg::OnCancel()
{
    StopWaiting();
    CXGDialog::OnCancel();
}
