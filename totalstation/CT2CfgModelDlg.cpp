/*
 * Keeps the controls in step with the instrument's profile. Refresh pulls the model code and both
 * port settings into members, rebuilds the lists from them and decides which controls show. The
 * selection handlers run the other way: they change a member, hand it to the instrument,
 * disconnect and call Refresh again. Port index 0 is the instrument port and index 1 the RC port
 * throughout. Because the handlers store a whole T2PortSettings, m_port and m_rcPort must match
 * the profile before one field is changed, and Refresh sees to that.
 */
#include "totalstation/CT2CfgModelDlg.h"

#include "foundation/LoadStr.h"
#include "gnss/CGPSSerial.h"
#include "gnssui/GnssDialogSupport.h"
#include "shell/KestrelwickApp.h"
#include "totalstation/CT2CfgRadioDlg.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/T2ControllerRadio.h"
#include "ui/SerialLinkControls.h"

#include <cstdio>
#include <iterator>

namespace {

// Both orientations share these items and differ in the id, the frame and the baud label. The
// Bluetooth button and the baud row both start at y 70 on purpose: Refresh shows either the
// Bluetooth controls or the line settings, not both.
DialogTemplate MakeModelTemplate(UINT id, bool landscape)
{
    DialogTemplate t = GnssDialogFrame(id, landscape);
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    t.AddItem("Static", "Make", CT2CfgModelDlg::IDC_MAKE_LABEL, 5, 8, 50, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CT2CfgModelDlg::IDC_MAKE, 60, 6, 100, 120, list);
    t.AddItem("Static", "Model", CT2CfgModelDlg::IDC_MODEL_LABEL, 5, 24, 50, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CT2CfgModelDlg::IDC_MODEL, 60, 22, 100, 120, list);
    t.AddItem("Static", "Status:", CT2CfgModelDlg::IDC_STATUS_LABEL, 5, 40, 50, 8, SS_LEFT);
    t.AddItem("Static", "", CT2CfgModelDlg::IDC_STATUS, 60, 40, 100, 8, SS_LEFT);
    t.AddItem("Static", "Port", CT2CfgModelDlg::IDC_PORT_LABEL, 5, 56, 50, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CT2CfgModelDlg::IDC_PORT, 60, 54, 100, 120, list);
    t.AddItem("Button", "Bluetooth Search", CT2CfgModelDlg::IDC_BLUETOOTH, 5, 70, 155, 14,
        BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Static", "", CT2CfgModelDlg::IDC_DEVICE, 5, 86, 155, 8, SS_LEFT);
    t.AddItem(
        "Static", landscape ? "Baud Rate" : "Baud", CT2CfgModelDlg::IDC_BAUD_LABEL, 5, 72, 50, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CT2CfgModelDlg::IDC_BAUD, 60, 70, 100, 120, list);
    t.AddItem("Static", "Parity", CT2CfgModelDlg::IDC_PARITY_LABEL, 5, 88, 50, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CT2CfgModelDlg::IDC_PARITY, 60, 86, 100, 120, list);
    t.AddItem("Static", "Data Bits", CT2CfgModelDlg::IDC_DATABITS_LABEL, 5, 104, 50, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CT2CfgModelDlg::IDC_DATABITS, 60, 102, 100, 120, list);
    t.AddItem("Static", "Stop Bits", CT2CfgModelDlg::IDC_STOPBITS_LABEL, 5, 120, 50, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CT2CfgModelDlg::IDC_STOPBITS, 60, 118, 100, 120, list);
    t.AddItem("Static", "RC Port", CT2CfgModelDlg::IDC_RCPORT_LABEL, 5, 136, 50, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CT2CfgModelDlg::IDC_RCPORT, 60, 134, 100, 120, list);
    t.AddItem("Button", "Bluetooth Search", CT2CfgModelDlg::IDC_RC_BLUETOOTH, 5, 150, 155, 14,
        BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Static", "", CT2CfgModelDlg::IDC_RC_DEVICE, 5, 166, 155, 8, SS_LEFT);
    return t;
}
DialogTemplate MakeModelLandscape()
{
    return MakeModelTemplate(CT2CfgModelDlg::IDD_LANDSCAPE, true);
}
DialogTemplate MakeModelPortrait()
{
    return MakeModelTemplate(CT2CfgModelDlg::IDD_PORTRAIT, false);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeModelLandscape);
KW_REGISTER_DIALOG_TEMPLATE(MakeModelPortrait);

// Order here is the order on the screen, and a 0 in the first place marks a row without a label.
// The table needs static storage because the page keeps a span over it, not a copy.
const GnssDialogRow kModelRows[] = {
    { CT2CfgModelDlg::IDC_MAKE_LABEL, CT2CfgModelDlg::IDC_MAKE },
    { CT2CfgModelDlg::IDC_MODEL_LABEL, CT2CfgModelDlg::IDC_MODEL },
    { CT2CfgModelDlg::IDC_STATUS_LABEL, CT2CfgModelDlg::IDC_STATUS },
    { CT2CfgModelDlg::IDC_PORT_LABEL, CT2CfgModelDlg::IDC_PORT },
    { 0, CT2CfgModelDlg::IDC_BLUETOOTH },
    { 0, CT2CfgModelDlg::IDC_DEVICE },
    { CT2CfgModelDlg::IDC_BAUD_LABEL, CT2CfgModelDlg::IDC_BAUD },
    { CT2CfgModelDlg::IDC_PARITY_LABEL, CT2CfgModelDlg::IDC_PARITY },
    { CT2CfgModelDlg::IDC_DATABITS_LABEL, CT2CfgModelDlg::IDC_DATABITS },
    { CT2CfgModelDlg::IDC_STOPBITS_LABEL, CT2CfgModelDlg::IDC_STOPBITS },
    { CT2CfgModelDlg::IDC_RCPORT_LABEL, CT2CfgModelDlg::IDC_RCPORT },
    { 0, CT2CfgModelDlg::IDC_RC_BLUETOOTH },
    { 0, CT2CfgModelDlg::IDC_RC_DEVICE },
};

// The makes in the order the list offers them.
const uint32_t kMakes[] = { 0x4000000, 0x200000, 0x1000000, 0x10000, 0x400000, 0x100000, 0x40000, 0x2000000,
    0x20000, 0x80000, 0x800000 };

// The one model code for which Refresh offers an RC port. The upper 16 bits are the make (0x20000)
// and the lower 16 the model (1).
constexpr uint32_t kRobotic = 0x20001;

// An id the dialog does not have gives a null control and is skipped.
void Show(CWnd* dialog, UINT id, bool show)
{
    if (CWnd* control = dialog->GetDlgItem(static_cast<int>(id)))
        control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

} // namespace

// The Radio Settings button arrives as the command IdButton3. The connect button has no entry here
// because it comes in through the OnOK override.
BEGIN_MESSAGE_MAP(CT2CfgModelDlg, CT2CfgPage)
ON_CBN_SELCHANGE(CT2CfgModelDlg::IDC_MAKE, OnMakeChange)
ON_CBN_SELCHANGE(CT2CfgModelDlg::IDC_MODEL, OnModelChange)
ON_CBN_SELCHANGE(CT2CfgModelDlg::IDC_PORT, OnPortChange)
ON_CBN_SELCHANGE(CT2CfgModelDlg::IDC_BAUD, OnBaudChange)
ON_CBN_SELCHANGE(CT2CfgModelDlg::IDC_DATABITS, OnDataBitsChange)
ON_CBN_SELCHANGE(CT2CfgModelDlg::IDC_STOPBITS, OnStopBitsChange)
ON_CBN_SELCHANGE(CT2CfgModelDlg::IDC_PARITY, OnParityChange)
ON_CBN_SELCHANGE(CT2CfgModelDlg::IDC_RCPORT, OnRcPortChange)
ON_BN_CLICKED(CT2CfgModelDlg::IDC_BLUETOOTH, OnBluetoothSearch)
ON_BN_CLICKED(CT2CfgModelDlg::IDC_RC_BLUETOOTH, OnRcBluetoothSearch)
ON_COMMAND(CXGDialog::IdButton3, OnRadioSettings)
END_MESSAGE_MAP()

CT2CfgModelDlg::CT2CfgModelDlg(CWnd* parent)
    : CT2CfgPage(IDD_LANDSCAPE, IDD_PORTRAIT, parent)
{
    SetRows(kModelRows, 40);
}

CT2CfgModelDlg::~CT2CfgModelDlg() = default;

void CT2CfgModelDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_MAKE, m_make);
    DDX_Control(dx, IDC_MODEL, m_model);
    DDX_Control(dx, IDC_PORT, m_portList);
    DDX_Control(dx, IDC_BAUD, m_baud);
    DDX_Control(dx, IDC_DATABITS, m_dataBits);
    DDX_Control(dx, IDC_STOPBITS, m_stopBits);
    DDX_Control(dx, IDC_PARITY, m_parity);
    DDX_Control(dx, IDC_RCPORT, m_rcPortList);
    DDX_Control(dx, IDC_STATUS, m_status);
}

// The default serves IDC_RCPORT and also any id not named above it, so a caller always gets a
// list.
CValueCombo& CT2CfgModelDlg::GetList(UINT id)
{
    switch (id) {
    case IDC_MAKE:
        return m_make;
    case IDC_MODEL:
        return m_model;
    case IDC_PORT:
        return m_portList;
    case IDC_BAUD:
        return m_baud;
    case IDC_DATABITS:
        return m_dataBits;
    case IDC_STOPBITS:
        return m_stopBits;
    case IDC_PARITY:
        return m_parity;
    default:
        return m_rcPortList;
    }
}

CString CT2CfgModelDlg::GetStatusText() const
{
    CString text;
    // Before the window exists there is nothing to read, and the caller gets an empty string.
    if (m_status.GetSafeHwnd() != nullptr)
        m_status.GetWindowText(text);
    return text;
}

BOOL CT2CfgModelDlg::OnInitDialog()
{
    SetCaption(LoadStr(25521, "Model and Communication"));
    SetButtonLayout(4);
    SetButton3(LoadStr(25523, "Radio Settings"));
    SetButton2(LoadStr(26296, "Close"));
    SetHelpTopic("model_and_communication.htm");
    // m_instrument is null until the base has run, so Refresh has to come after this call.
    CT2CfgPage::OnInitDialog();
    m_bluetooth.SubclassDlgItem(IDC_BLUETOOTH, this);
    m_bluetooth.Configure(this, IDC_BLUETOOTH, 0, nullptr, FALSE, TRUE, 12, FALSE, 32);
    m_rcBluetooth.SubclassDlgItem(IDC_RC_BLUETOOTH, this);
    m_rcBluetooth.Configure(this, IDC_RC_BLUETOOTH, 0, nullptr, FALSE, TRUE, 12, FALSE, 32);
    Refresh();
    return TRUE;
}

// Rebuilds the page from the profile, so a handler has to store its change before calling this or
// the change is lost. Without an instrument or a window it does nothing.
void CT2CfgModelDlg::Refresh()
{
    if (m_instrument == nullptr || GetSafeHwnd() == nullptr)
        return;
    m_modelCode = m_instrument->GetModelCode();
    m_port = m_instrument->GetPortSettings(0);
    m_rcPort = m_instrument->GetPortSettings(1);

    m_make.ResetContent();
    for (uint32_t make : kMakes)
        m_make.AddItem(CT2Instrument::GetMakeName(make), static_cast<int>(make));
    // The mask leaves the make: 0x20001 becomes 0x20000, which is the value its entry in the list
    // carries.
    m_make.SelectValue(static_cast<int>(m_modelCode & 0xFFFF0000u), 1);

    m_model.ResetContent();
    // The make is read back from the list. If the profile's make is not among the entries this is
    // CB_ERR and the model list stays empty.
    const int make = m_make.GetSelectedValue();
    if (make != CB_ERR) {
        uint32_t code = static_cast<uint32_t>(make);
        // The bare make code seeds the walk, and each model code found leads to the next until
        // 0xFFFFFFFF ends the make. OnMakeChange uses the same first step to find a make's first
        // model.
        for (;;) {
            const uint32_t next = CT2Instrument::GetNextModelCode(code);
            if (next == 0xFFFFFFFFu)
                break;
            m_model.AddItem(CT2Instrument::GetModelName(next), static_cast<int>(next));
            code = next;
        }
    }
    // A make of one model announces it once: the model handler may run
    // (and refresh) from here.
    m_model.SelectValue(static_cast<int>(m_modelCode), 1);

    ShowLinkStatus(*this, m_status, m_instrument->IsConnected() == 1);

    m_portList.ResetContent();
    // Zero means there is no internal radio to offer, so its entry is left out.
    const int radioPort = T2InternalRadioPort();
    if (radioPort != 0)
        m_portList.AddItem(LoadStr(25564, "Radio"), radioPort);
    AddComPortItems(m_portList);
    m_portList.SelectValue(m_port.port, 1);

    // A negative port number means Bluetooth, which has a device to search for instead of a baud
    // rate and framing. Zero and above show the line settings.
    const bool show = m_port.port >= 0;
    // On the internal radio's port the line settings stay visible but greyed, because OnPortChange
    // fixes their values.
    const bool enable = T2IsPoweredRadioPort(m_port.port) == 0;
    Show(this, IDC_BLUETOOTH, !show);
    Show(this, IDC_DEVICE, !show);
    if (!show)
        GetDlgItem(IDC_DEVICE)->SetWindowText(BluetoothDeviceText(m_port.BluetoothName));

    static const int kRates[] = { 1200, 2400, 4800, 9600, 19200, 38400, 115200 };
    FillSerialLineLists(m_baud, m_parity, m_dataBits, m_stopBits, kRates, 25535,
        { m_port.baud, m_port.parity, m_port.dataBits, m_port.stopBits });
    for (UINT id : { IDC_BAUD_LABEL, IDC_BAUD, IDC_PARITY_LABEL, IDC_PARITY, IDC_DATABITS_LABEL, IDC_DATABITS,
             IDC_STOPBITS_LABEL, IDC_STOPBITS })
        Show(this, id, show);
    for (CValueCombo* list : { &m_baud, &m_parity, &m_dataBits, &m_stopBits })
        list->EnableWindow(enable ? TRUE : FALSE);

    // The whole code is compared, not just the make: 0x20008 has the same make as 0x20001 but gets
    // no RC port.
    const bool robotic = m_modelCode == kRobotic;
    Show(this, IDC_RCPORT_LABEL, robotic);
    Show(this, IDC_RCPORT, robotic);
    // Emptied for other models too, so no selection is left over from a robotic one;
    // OnRcPortChange then finds CB_ERR and returns.
    m_rcPortList.ResetContent();
    if (robotic) {
        // Value 0 is "no RC port", the same value OnModelChange stores when it resets the port.
        m_rcPortList.AddItem(LoadStr(25535, "None"), 0);
        AddComPortItems(m_rcPortList);
        m_rcPortList.SelectValue(m_rcPort.port, 1);
    }
    const bool rcBluetooth = robotic && m_rcPort.port < 0;
    Show(this, IDC_RC_BLUETOOTH, rcBluetooth);
    Show(this, IDC_RC_DEVICE, rcBluetooth);
    if (rcBluetooth)
        GetDlgItem(IDC_RC_DEVICE)->SetWindowText(BluetoothDeviceText(m_rcPort.BluetoothName));
    // The set of visible rows may have changed. The request makes the next paint lay them out
    // again, and Invalidate brings that paint about.
    RequestArrange();
    Invalidate();
}

// Selects the first model of the new make, then lets OnModelChange do the rest, including the
// reset of the RC port.
void CT2CfgModelDlg::OnMakeChange()
{
    const int make = m_make.GetSelectedValue();
    if (m_instrument == nullptr || make == CB_ERR)
        return;
    // Read before SelectModel, so that the comparison below is with the model that was in force
    // until now.
    const uint32_t previous = m_instrument->GetModelCode();
    m_modelCode = CT2Instrument::GetNextModelCode(static_cast<uint32_t>(make));
    m_instrument->SelectModel(m_modelCode, 1);
    m_instrument->Disconnect();
    if (m_modelCode != previous)
        TakeModelLine();
    // Refresh has to come first: OnModelChange takes its model from the model list, which still
    // holds the old make's models until it is rebuilt.
    Refresh();
    OnModelChange();
}

// Also called from OnMakeChange, so the RC port reset below follows a change of make as well as a
// change of model.
void CT2CfgModelDlg::OnModelChange()
{
    const int model = m_model.GetSelectedValue();
    if (m_instrument == nullptr || model == CB_ERR)
        return;
    const uint32_t previous = m_instrument->GetModelCode();
    m_modelCode = static_cast<uint32_t>(model);
    m_instrument->SelectModel(m_modelCode, 1);
    m_instrument->Disconnect();
    if (m_modelCode != previous)
        TakeModelLine();
    // The settings are read again and only the port number is cleared, so the other RC fields,
    // such as the Bluetooth device, are kept.
    m_rcPort = m_instrument->GetPortSettings(1);
    m_rcPort.port = 0;
    m_instrument->SetPortSettings(1, m_rcPort);
    Refresh();
}

// Starts from the stored settings and replaces four fields, so the port number and the Bluetooth
// device survive the change of model.
void CT2CfgModelDlg::TakeModelLine()
{
    // Another model speaks at its own speed and framing: the port takes
    // them, and the crew may change them after. The internal radio's line
    // is fixed and stays as it is.
    T2PortSettings port = m_instrument->GetPortSettings(0);
    if (T2IsPoweredRadioPort(port.port) == 1)
        return;
    const T2Model& model = m_instrument->GetModel();
    port.baud = static_cast<int>(model.baud);
    port.dataBits = static_cast<int>(model.dataBits);
    port.stopBits = static_cast<int>(model.stopBits);
    port.parity = static_cast<int>(model.parity);
    m_instrument->SetPortSettings(0, port);
    // OnPortChange and StoreLine write m_port back as a whole, so it has to equal what was just
    // stored.
    m_port = port;
}

// Moves the link to another port and sets the connection method to match, because the radio
// settings hold that method separately from the port number.
void CT2CfgModelDlg::OnPortChange()
{
    const int port = m_portList.GetSelectedValue();
    if (m_instrument == nullptr || port == CB_ERR)
        return;
    m_port.port = port;
    m_instrument->SetPortSettings(0, m_port);
    m_instrument->Disconnect();
    // Channel and both addresses are read only to be handed back unchanged; SetRadioSettings takes
    // all four values together.
    int connection = 1, channel = 0, station = 0, remote = 0;
    m_instrument->GetRadioSettings(&connection, &channel, &station, &remote);
    if (T2IsPoweredRadioPort(port) == 1) {
        // The internal radio's line is fixed; its link is "SS Wireless".
        m_port.baud = 9600;
        m_port.parity = 0;
        m_port.dataBits = 8;
        m_port.stopBits = 1;
        // The store above still carried the previous port's line values, for example 115200 baud,
        // so the settings go in a second time with the fixed ones.
        m_instrument->SetPortSettings(0, m_port);
        connection = 6;
    } else {
        // 1 is the method the Radio Configuration page shows as "Direct". Choosing any port but
        // the internal radio returns to it, so a method picked on that page, such as 3 for "RC",
        // has to be picked again afterwards.
        connection = 1;
    }
    m_instrument->SetRadioSettings(connection, channel, station, remote);
    Refresh();
}

// Serves the four line lists; the member pointer says which field the value goes to. Choosing
// 19200 in the baud list calls it with &T2PortSettings::baud and sets m_port.baud to 19200,
// leaving the other fields alone.
void CT2CfgModelDlg::StoreLine(CValueCombo& list, int T2PortSettings::*field)
{
    const int value = list.GetSelectedValue();
    if (m_instrument == nullptr || value == CB_ERR)
        return;
    m_port.*field = value;
    m_instrument->SetPortSettings(0, m_port);
    m_instrument->Disconnect();
    Refresh();
}

void CT2CfgModelDlg::OnBaudChange() { StoreLine(m_baud, &T2PortSettings::baud); }
void CT2CfgModelDlg::OnDataBitsChange() { StoreLine(m_dataBits, &T2PortSettings::dataBits); }
void CT2CfgModelDlg::OnStopBitsChange() { StoreLine(m_stopBits, &T2PortSettings::stopBits); }
void CT2CfgModelDlg::OnParityChange() { StoreLine(m_parity, &T2PortSettings::parity); }

// A negative value is a Bluetooth port; the Refresh at the end then reveals the RC search button
// and the device name.
void CT2CfgModelDlg::OnRcPortChange()
{
    const int port = m_rcPortList.GetSelectedValue();
    if (m_instrument == nullptr || port == CB_ERR)
        return;
    m_rcPort.port = port;
    m_instrument->SetPortSettings(1, m_rcPort);
    m_instrument->Disconnect();
    Refresh();
}

// Index 0 searches for the instrument's device and index 1 for the RC device. A port without
// Bluetooth returns before the link is touched.
void CT2CfgModelDlg::SearchBluetooth(int index)
{
    if (m_instrument == nullptr)
        return;
    CGPSSerial& serial = index == 0 ? m_instrument->GetInstrumentPort() : m_instrument->GetRcPort();
    if (serial.HasBluetooth() != 1)
        return;
    // From here on an open link is gone, even if the search finds nothing.
    m_instrument->Disconnect();
    // copy is a reference to the member, while found is a separate value the search may write
    // into. A search that fails or is given up therefore leaves both the member and the profile as
    // they were.
    T2PortSettings& copy = index == 0 ? m_port : m_rcPort;
    T2PortSettings found = copy;
    if (serial.SearchBluetooth(found.BluetoothName, found.BluetoothAddress, found.BluetoothPIN,
            found.BluetoothParameter, 5)
        == 1) {
        // What the search wrote stays inside each field.
        found.BluetoothName[sizeof found.BluetoothName - 1] = '\0';
        found.BluetoothAddress[sizeof found.BluetoothAddress - 1] = '\0';
        found.BluetoothPIN[sizeof found.BluetoothPIN - 1] = '\0';
        found.BluetoothParameter[sizeof found.BluetoothParameter - 1] = '\0';
        copy = found;
        m_instrument->SetPortSettings(index, copy);
        Refresh();
    }
}

void CT2CfgModelDlg::OnBluetoothSearch() { SearchBluetooth(0); }
void CT2CfgModelDlg::OnRcBluetoothSearch() { SearchBluetooth(1); }

// Works as a switch: it closes an open link and otherwise opens one. The base OnOK is not called,
// so this button does not end the dialog.
void CT2CfgModelDlg::OnOK()
{
    if (m_instrument == nullptr)
        return;
    if (m_instrument->IsConnected() == 1) {
        m_instrument->Disconnect();
    } else {
        // Connect then starts from a closed link with the model shown on the page selected.
        m_instrument->Disconnect();
        m_instrument->SelectModel(m_modelCode, 0);
        m_instrument->Connect();
    }
    // The outcome of Connect is not tested here; Refresh asks IsConnected and shows the answer in
    // the status line.
    Refresh();
}

void CT2CfgModelDlg::OnRadioSettings()
{
    // Nothing is passed on, because the page fetches the application's instrument itself in
    // CT2CfgPage::OnInitDialog.
    CT2CfgRadioDlg dialog;
    dialog.DoModal();
}
