/*
 * Shows the link settings of the current GNSS profile and lets the user connect with them on the
 * spot. Refresh is the centre: it reads the profile and the connection state and sets up all
 * controls from them. Most change handlers drop the link, store their value in the profile and
 * call Refresh, so the lists show what is stored and follow the capabilities of the model. The
 * controls hold no pending edits, and closing the page has nothing to write.
 */
#include "gnssui/CGPSDlgModelComm.h"

#include "foundation/LoadStr.h"
#include "gnss/CGnssController.h"
#include "gnssui/CGnssProfileStore.h"
#include "gnssui/GnssDialogSupport.h"
#include "shell/KestrelwickApp.h"
#include "ui/SerialLinkControls.h"

namespace {

// Both orientations share these controls and coordinates; only the id and the outer size differ.
// The Bluetooth button and the device text lie over the baud and parity rows, which works because
// Refresh shows either the serial controls or the Bluetooth ones.
DialogTemplate MakeModelCommTemplate(UINT id, short cx, short cy)
{
    DialogTemplate t;
    t.id = id;
    t.cx = cx;
    t.cy = cy;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    t.AddItem("Static", "Model", CGPSDlgModelComm::IDC_MODEL_LABEL, 5, 8, 50, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CGPSDlgModelComm::IDC_MODEL, 60, 6, 100, 120, list);
    t.AddItem("Static", "Status:", CGPSDlgModelComm::IDC_STATUS_LABEL, 5, 24, 50, 8, SS_LEFT);
    t.AddItem("Static", "", CGPSDlgModelComm::IDC_STATUS, 60, 24, 100, 8, SS_LEFT);
    t.AddItem("Static", "Sensor", CGPSDlgModelComm::IDC_SENSOR_LABEL, 5, 40, 50, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CGPSDlgModelComm::IDC_SENSOR, 60, 38, 100, 120, list);
    t.AddItem("Static", "Port", CGPSDlgModelComm::IDC_PORT_LABEL, 5, 56, 50, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CGPSDlgModelComm::IDC_PORT, 60, 54, 100, 120, list);
    t.AddItem("Static", "Baud Rate", CGPSDlgModelComm::IDC_BAUD_LABEL, 5, 72, 50, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CGPSDlgModelComm::IDC_BAUD, 60, 70, 100, 120, list);
    t.AddItem("Static", "Parity", CGPSDlgModelComm::IDC_PARITY_LABEL, 5, 88, 50, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CGPSDlgModelComm::IDC_PARITY, 60, 86, 100, 120, list);
    t.AddItem("Static", "Data Bits", CGPSDlgModelComm::IDC_DATABITS_LABEL, 5, 104, 50, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CGPSDlgModelComm::IDC_DATABITS, 60, 102, 100, 120, list);
    t.AddItem("Static", "Stop Bits", CGPSDlgModelComm::IDC_STOPBITS_LABEL, 5, 120, 50, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CGPSDlgModelComm::IDC_STOPBITS, 60, 118, 100, 120, list);
    t.AddItem("Button", "Bluetooth Search", CGPSDlgModelComm::IDC_BLUETOOTH, 5, 70, 155, 16,
        BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Static", "", CGPSDlgModelComm::IDC_DEVICE, 5, 90, 155, 8, SS_LEFT);
    return t;
}
DialogTemplate MakeModelCommLandscape() { return MakeModelCommTemplate(CGPSDlgModelComm::IDD_LANDSCAPE, 234, 136); }
DialogTemplate MakeModelCommPortrait() { return MakeModelCommTemplate(CGPSDlgModelComm::IDD_PORTRAIT, 164, 176); }
// Both templates are registered, since the constructor picks one of the two ids by the screen
// orientation each time a page is created.
KW_REGISTER_DIALOG_TEMPLATE(MakeModelCommLandscape);
KW_REGISTER_DIALOG_TEMPLATE(MakeModelCommPortrait);

// Pairs each label with its control for ArrangeGnssRows. A 0 stands for a row without a label, as
// with the Bluetooth button and the device text.
const GnssDialogRow kModelCommRows[] = {
    { CGPSDlgModelComm::IDC_MODEL_LABEL, CGPSDlgModelComm::IDC_MODEL },
    { CGPSDlgModelComm::IDC_STATUS_LABEL, CGPSDlgModelComm::IDC_STATUS },
    { CGPSDlgModelComm::IDC_SENSOR_LABEL, CGPSDlgModelComm::IDC_SENSOR },
    { CGPSDlgModelComm::IDC_PORT_LABEL, CGPSDlgModelComm::IDC_PORT },
    { CGPSDlgModelComm::IDC_BAUD_LABEL, CGPSDlgModelComm::IDC_BAUD },
    { CGPSDlgModelComm::IDC_PARITY_LABEL, CGPSDlgModelComm::IDC_PARITY },
    { CGPSDlgModelComm::IDC_DATABITS_LABEL, CGPSDlgModelComm::IDC_DATABITS },
    { CGPSDlgModelComm::IDC_STOPBITS_LABEL, CGPSDlgModelComm::IDC_STOPBITS },
    { 0, CGPSDlgModelComm::IDC_BLUETOOTH },
    { 0, CGPSDlgModelComm::IDC_DEVICE },
};

// The labels are windows of their own, so they are listed too; otherwise they would stay visible
// when their lists are hidden.
const UINT kSerialControls[] = { CGPSDlgModelComm::IDC_BAUD_LABEL, CGPSDlgModelComm::IDC_BAUD,
    CGPSDlgModelComm::IDC_PARITY_LABEL, CGPSDlgModelComm::IDC_PARITY, CGPSDlgModelComm::IDC_DATABITS_LABEL,
    CGPSDlgModelComm::IDC_DATABITS, CGPSDlgModelComm::IDC_STOPBITS_LABEL, CGPSDlgModelComm::IDC_STOPBITS };


} // namespace

BEGIN_MESSAGE_MAP(CGPSDlgModelComm, CXGDialog)
ON_CBN_SELCHANGE(CGPSDlgModelComm::IDC_MODEL, OnModelChange)
ON_CBN_SELCHANGE(CGPSDlgModelComm::IDC_SENSOR, OnSensorChange)
ON_CBN_SELCHANGE(CGPSDlgModelComm::IDC_PORT, OnPortChange)
ON_CBN_SELCHANGE(CGPSDlgModelComm::IDC_BAUD, OnBaudChange)
ON_CBN_SELCHANGE(CGPSDlgModelComm::IDC_PARITY, OnParityChange)
ON_CBN_SELCHANGE(CGPSDlgModelComm::IDC_DATABITS, OnDataBitsChange)
ON_CBN_SELCHANGE(CGPSDlgModelComm::IDC_STOPBITS, OnStopBitsChange)
ON_BN_CLICKED(CGPSDlgModelComm::IDC_BLUETOOTH, OnBluetoothSearch)
ON_WM_PAINT()
END_MESSAGE_MAP()

CGPSDlgModelComm::CGPSDlgModelComm(CWnd* parent)
    : CXGDialog(GnssUiLandscape() ? IDD_LANDSCAPE : IDD_PORTRAIT, parent)
{
}

CGPSDlgModelComm::~CGPSDlgModelComm() = default;

void CGPSDlgModelComm::DoDataExchange(CDataExchange* dx)
{
    // The Bluetooth button is missing here because OnInitDialog subclasses it separately.
    CXGDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_MODEL, m_model);
    DDX_Control(dx, IDC_SENSOR, m_sensor);
    DDX_Control(dx, IDC_PORT, m_port);
    DDX_Control(dx, IDC_BAUD, m_baud);
    DDX_Control(dx, IDC_PARITY, m_parity);
    DDX_Control(dx, IDC_DATABITS, m_dataBits);
    DDX_Control(dx, IDC_STOPBITS, m_stopBits);
    DDX_Control(dx, IDC_STATUS, m_status);
}

BOOL CGPSDlgModelComm::OnInitDialog()
{
    SetCaption(LoadStr(27389, "Model and Communication"));
    SetButtonLayout(1);
    SetButton2(m_textCancel, IconCancel);
    SetHelpTopic("gps_model_and_communication.htm");
    // Fetched before the base call, while the first Refresh comes last because it needs the
    // attached controls.
    m_store = GnssUiProfileStore();
    CXGDialog::OnInitDialog();
    // The button exists only once the dialog's controls have been created, hence after the base
    // call.
    m_bluetooth.SubclassDlgItem(IDC_BLUETOOTH, this);
    m_bluetooth.Configure(this, IDC_BLUETOOTH, 0, "Bluetooth Search", FALSE, TRUE, 13, FALSE);
    Refresh();
    return TRUE;
}

CString CGPSDlgModelComm::GetStatusText() const
{
    CString text;
    // Before the page has its window the answer is an empty text.
    if (m_status.GetSafeHwnd() != nullptr)
        m_status.GetWindowText(text);
    return text;
}

void CGPSDlgModelComm::Refresh()
{
    // Refresh is public; without a store or a window it returns before touching a control.
    if (m_store == nullptr || GetSafeHwnd() == nullptr)
        return;
    CGnssController* controller = GnssUiController();
    // A missing controller is shown like a closed connection.
    ShowLinkStatus(*this, m_status, controller != nullptr && controller->IsConnected());

    GnssProfile& p = m_store->GetProfile();
    // The profile keeps the model by name. The matching table row has to be selected first,
    // because the model list and the Model row read below both depend on it.
    m_store->SelectModelByName();
    m_store->FillModelCombo(&m_model, p.GNSSMode);

    const GnssModelRow& row = m_store->GetCurrentProfile()->Model;
    m_sensor.ResetContent();
    // The value of an entry is its index in PortNames, not its row in the list. With flags 0 and 2
    // set, the second row shows PortNames[2] and stores 2 in GNSSPort.
    for (int i = 0; i < 9; ++i)
        if (CGnssProfileStore::IsFlagSet(row.PortFlags, i))
            m_sensor.AddItem(row.PortNames[i], i);
    const bool sensors = m_sensor.GetCount() > 0;
    // A model without named sensors loses the whole row, label included, and GNSSPort is left as
    // it is.
    GetDlgItem(IDC_SENSOR_LABEL)->ShowWindow(sensors ? SW_SHOW : SW_HIDE);
    m_sensor.ShowWindow(sensors ? SW_SHOW : SW_HIDE);
    if (sensors)
        m_sensor.SelectValue(p.GNSSPort, 1);

    m_port.ResetContent();
    AddComPortItems(m_port);
    m_port.SelectValue(p.Port, 1);

    // A stored port of -1 stands for Bluetooth: the line settings give way to the search button
    // and the device name.
    const bool bluetooth = p.Port == -1;
    for (UINT id : kSerialControls)
        GetDlgItem(static_cast<int>(id))->ShowWindow(bluetooth ? SW_HIDE : SW_SHOW);
    GetDlgItem(IDC_BLUETOOTH)->ShowWindow(bluetooth ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDC_DEVICE)->ShowWindow(bluetooth ? SW_SHOW : SW_HIDE);

    static const int kRates[] = { 0, 4800, 9600, 19200, 38400, 57600, 115200 };
    FillSerialLineLists(m_baud, m_parity, m_dataBits, m_stopBits, kRates, 27392,
        { p.Baud, p.Parity, p.DataBits, p.StopBits });
    GetDlgItem(IDC_DEVICE)->SetWindowText(BluetoothDeviceText(p.BluetoothName));
    // Rows may just have been shown or hidden, so the layout must be worked out again. OnPaint
    // does that, and Invalidate makes sure a paint message comes.
    RequestArrange();
    Invalidate();
}

void CGPSDlgModelComm::Disconnect()
{
    // Callers need not know whether a controller or an open connection exists.
    if (CGnssController* controller = GnssUiController())
        controller->Disconnect();
}

// Shared by the handlers whose setting affects the link. The link is dropped before the field
// changes, so an open connection never runs beside settings it was not opened with. Refilling the
// lists in Refresh does not lead back here, since Windows sends CBN_SELCHANGE for choices of the
// user and not for selections set by the program.
void CGPSDlgModelComm::StoreLinkChoice(CValueCombo& list, int& field)
{
    Disconnect();
    const int value = list.GetSelectedValue();
    if (value != CB_ERR)
        field = value;
    Refresh();
}

void CGPSDlgModelComm::OnModelChange()
{
    if (m_store == nullptr)
        return;
    Disconnect();
    const int row = m_model.GetSelectedValue();
    // The list's values are rows of the model table, from 0 to kGnssModelCount - 1. Anything else
    // changes no setting, and Refresh puts the stored model back into the list.
    if (row >= 0 && row < kGnssModelCount) {
        m_store->SetModel(static_cast<unsigned>(row));
        // The name must be stored together with the row: Refresh selects the model by name, so
        // with the old name still in the profile it would go back to the former model.
        GnssSetText(m_store->GetProfile().GNSSModel, GnssModelTableRow(row)->Name);
        // Runs after SetModel because the remaining settings are checked against the newly chosen
        // model.
        m_store->ValidateAgainstModel();
    }
    Refresh();
}

void CGPSDlgModelComm::OnSensorChange()
{
    if (m_store != nullptr)
        StoreLinkChoice(m_sensor, m_store->GetProfile().GNSSPort);
}

void CGPSDlgModelComm::OnPortChange()
{
    if (m_store != nullptr)
        StoreLinkChoice(m_port, m_store->GetProfile().Port);
}

void CGPSDlgModelComm::OnBaudChange()
{
    if (m_store != nullptr)
        StoreLinkChoice(m_baud, m_store->GetProfile().Baud);
}

void CGPSDlgModelComm::OnParityChange()
{
    if (m_store != nullptr)
        StoreLinkChoice(m_parity, m_store->GetProfile().Parity);
}

void CGPSDlgModelComm::OnDataBitsChange()
{
    // The data bits alone leave a connection as it is.
    const int value = m_dataBits.GetSelectedValue();
    // Neither Disconnect nor Refresh is called, as no other control depends on this value.
    if (m_store != nullptr && value != CB_ERR)
        m_store->GetProfile().DataBits = value;
}

void CGPSDlgModelComm::OnStopBitsChange()
{
    if (m_store != nullptr)
        StoreLinkChoice(m_stopBits, m_store->GetProfile().StopBits);
}

// Works as a switch between connecting and disconnecting. The base OnOK is not called, so the page
// stays open and shows the outcome.
void CGPSDlgModelComm::OnOK()
{
    CGnssController* controller = GnssUiController();
    if (controller == nullptr || m_store == nullptr)
        return;
    if (controller->IsConnected()) {
        controller->Disconnect();
    } else {
        // Makes the selected table row agree with the profile's model name before the controller
        // connects.
        m_store->SelectModelByName();
        controller->Connect();
    }
    // The result of Connect is not examined here; Refresh asks the controller and displays the
    // state actually reached.
    Refresh();
}

void CGPSDlgModelComm::OnCancel()
{
    // Nothing is rolled back: the choices made on the page are already in the profile and remain
    // there.
    CXGDialog::OnCancel();
}

void CGPSDlgModelComm::OnBluetoothSearch()
{
    CGnssController* controller = GnssUiController();
    // Without Bluetooth support in the port the click has no effect, and an open connection is
    // kept.
    if (controller == nullptr || m_store == nullptr || controller->GetPort()->HasBluetooth() == 0)
        return;
    Disconnect();
    // Zero-filled, so a field the search leaves alone reads as an empty string.
    char name[101] = {};
    char address[33] = {};
    char pin[33] = {};
    char parameter[33] = {};
    char* fields[3] = { address, pin, parameter };
    // The device fields are replaced together, and only on the answer 1; any other answer keeps
    // the device chosen earlier.
    if (controller->GetPort()->SearchBluetooth(name, fields[0], fields[1], fields[2], 0) == 1) {
        GnssProfile& p = m_store->GetProfile();
        GnssSetText(p.BluetoothName, name);
        GnssSetText(p.BluetoothAddress, address);
        GnssSetText(p.BluetoothPIN, pin);
        GnssSetText(p.BluetoothParameter, 30, parameter);
    }
    Refresh();
}

void CGPSDlgModelComm::OnPaint()
{
    if (IsArrangeRequested()) {
        CRect body;
        GetClientRect(&body);
        ArrangeFrame(body);
        // Cleared so that later paints leave the rows alone until Refresh or the frame asks for an
        // arrangement again.
        m_rearrange = 0;
        ArrangeGnssRows(this, body, kModelCommRows, std::size(kModelCommRows), 40);
    }
    Default();
}
