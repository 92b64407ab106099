/*
 * Edits the correction link of the current profile and connects or disconnects it through the
 * receiver. Refresh rebuilds every list from the profile and the model row, and the change
 * handlers send the chosen value through StoreSettings, which takes a configured link down before
 * it writes a differing value and then calls Refresh again. The profile in m_store is thus the one
 * source of state, and the controls only mirror it. OnOK acts on m_connectMode, which Refresh
 * derives from the receiver, so Refresh has to follow whatever alters the link. OnPaint does the
 * layout that Refresh requests.
 */
#include "gnssui/CGPSDlgLinkConfig.h"

#include "foundation/LoadStr.h"
#include "gnss/CGnssController.h"
#include "gnss/CGnssReceiver.h"
#include "gnssui/CGPSDlgMobile.h"
#include "gnssui/CGPSDlgNTRIP.h"
#include "gnssui/CGPSDlgRadio.h"
#include "gnssui/CGnssProfileStore.h"
#include "gnssui/GnssDialogSupport.h"
#include "platform/base/TextCodec.h"
#include "shell/MenuDlg.h"
#include "shell/MessageDlg.h"

#include <cstring>

namespace {

// Builds both orientations from the same items; only some label texts differ. The positions here
// are starting values, since OnPaint arranges the rows again. The height of 120 given to the combo
// boxes includes their dropped list, so it is not the row height.
DialogTemplate MakeLinkTemplate(UINT id, bool landscape)
{
    DialogTemplate t = GnssDialogFrame(id, landscape);
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    t.AddItem("Button", "Link Device", CGPSDlgLinkConfig::IDC_DEVICE_GROUP, 2, 2, 160, 30, BS_GROUPBOX);
    t.AddItem("ComboBox", "", CGPSDlgLinkConfig::IDC_DEVICE, 5, 12, 100, 120, list);
    t.AddItem("Button", "Setup", CGPSDlgLinkConfig::IDC_SETUP, 110, 12, 50, 14, BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Button", "Data Format", CGPSDlgLinkConfig::IDC_FORMAT_GROUP, 2, 34, 160, 44, BS_GROUPBOX);
    t.AddItem("ComboBox", "", CGPSDlgLinkConfig::IDC_FORMAT, 5, 44, 155, 120, list);
    t.AddItem("Static", landscape ? "RTCM Detail" : "Detail", CGPSDlgLinkConfig::IDC_RTCM_LABEL, 5, 62, 50, 8,
        SS_LEFT);
    t.AddItem("ComboBox", "", CGPSDlgLinkConfig::IDC_RTCM, 60, 60, 100, 120, list);
    t.AddItem("Button", "Link Communication", CGPSDlgLinkConfig::IDC_COMM_GROUP, 2, 80, 160, 94, BS_GROUPBOX);
    const struct {
        UINT label;
        const char* text;
        const char* shortText;
        UINT field;
    } rows[] = { { CGPSDlgLinkConfig::IDC_PORT_LABEL, "GPS Port", "GPS Port", CGPSDlgLinkConfig::IDC_PORT },
        { CGPSDlgLinkConfig::IDC_BAUD_LABEL, "Baud Rate", "Baud", CGPSDlgLinkConfig::IDC_BAUD },
        { CGPSDlgLinkConfig::IDC_PARITY_LABEL, "Parity", "Parity", CGPSDlgLinkConfig::IDC_PARITY },
        { CGPSDlgLinkConfig::IDC_DATABITS_LABEL, "Data Bits", "Data Bits", CGPSDlgLinkConfig::IDC_DATABITS },
        { CGPSDlgLinkConfig::IDC_STOPBITS_LABEL, "Stop Bits", "Stop Bits", CGPSDlgLinkConfig::IDC_STOPBITS },
        { CGPSDlgLinkConfig::IDC_FLOW_LABEL, "Flow Control", "Flow", CGPSDlgLinkConfig::IDC_FLOW } };
    // Six rows at a pitch of 14 put the combos at y = 90, 104, 118, 132, 146 and 160. The group
    // box runs from 80 to 174 and so ends where a seventh row would begin; another row needs a
    // taller box.
    int y = 90;
    for (const auto& r : rows) {
        t.AddItem("Static", landscape ? r.text : r.shortText, r.label, 5, y + 2, 50, 8, SS_LEFT);
        t.AddItem("ComboBox", "", r.field, 60, y, 100, 120, list);
        y += 14;
    }
    return t;
}
// The id given here has to be the one the constructor picks for the same orientation.
DialogTemplate MakeLinkLandscape()
{
    return MakeLinkTemplate(CGPSDlgLinkConfig::IDD_LANDSCAPE, true);
}
DialogTemplate MakeLinkPortrait()
{
    return MakeLinkTemplate(CGPSDlgLinkConfig::IDD_PORTRAIT, false);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeLinkLandscape);
KW_REGISTER_DIALOG_TEMPLATE(MakeLinkPortrait);

// Rows for ArrangeGnssRows, with 0 where a row has no label or no field. The number of entries
// counts as well: OnPaint uses the ratio of this table's length to that of kCommRows to give both
// landscape columns the same pitch.
const GnssDialogRow kDeviceRows[] = {
    { CGPSDlgLinkConfig::IDC_DEVICE_GROUP, 0 },
    { 0, CGPSDlgLinkConfig::IDC_DEVICE, CGPSDlgLinkConfig::IDC_SETUP },
    { CGPSDlgLinkConfig::IDC_FORMAT_GROUP, 0 },
    { 0, CGPSDlgLinkConfig::IDC_FORMAT },
    { CGPSDlgLinkConfig::IDC_RTCM_LABEL, CGPSDlgLinkConfig::IDC_RTCM },
};
const GnssDialogRow kCommRows[] = {
    { CGPSDlgLinkConfig::IDC_COMM_GROUP, 0 },
    { CGPSDlgLinkConfig::IDC_PORT_LABEL, CGPSDlgLinkConfig::IDC_PORT },
    { CGPSDlgLinkConfig::IDC_BAUD_LABEL, CGPSDlgLinkConfig::IDC_BAUD },
    { CGPSDlgLinkConfig::IDC_PARITY_LABEL, CGPSDlgLinkConfig::IDC_PARITY },
    { CGPSDlgLinkConfig::IDC_DATABITS_LABEL, CGPSDlgLinkConfig::IDC_DATABITS },
    { CGPSDlgLinkConfig::IDC_STOPBITS_LABEL, CGPSDlgLinkConfig::IDC_STOPBITS },
    { CGPSDlgLinkConfig::IDC_FLOW_LABEL, CGPSDlgLinkConfig::IDC_FLOW },
};

// The Link Device items of the correction modes, in list order; radios
// stand where mode 4 is.
const struct {
    // The same number serves as a bit of the model's CorrectionModes mask and as the value stored
    // in CorrectionMode, so a new entry needs a single bit.
    unsigned mode;
    UINT id;
    // Null for mode 4 only; Refresh branches to the radio list before it would load this text.
    const char* text;
} kModes[] = { { 1, 27163, "None" }, { 8, 27165, "Mobile" }, { 4, 0, nullptr }, { 16, 27161, "SBAS" },
    { 32, 27166, "OmniSTAR" }, { 64, 27167, "LandStar" }, { 128, 27168, "Beacon" }, { 256, 27169, "CDGPS" },
    { 2, 27174, "Other Source" } };

const struct {
    // A bit of the model's RadioMask, stored unchanged in RadioModel. Several bits share one text,
    // so the bit and not the text tells which radio was chosen.
    unsigned bit;
    UINT id;
    const char* text;
} kRadios[] = { { 2, 27276, "Pacific Crest" }, { 16384, 27281, "Pacific Crest RFM" },
    { 4, 27282, "Pacific Crest PDL" }, { 8, 27279, "Satelline" }, { 16, 27279, "Satelline" },
    { 32, 27279, "Satelline" }, { 64, 27279, "Satelline" }, { 2048, 27277, "Digital UHF" },
    { 4096, 27277, "Digital UHF" }, { 8192, 27277, "Digital UHF" }, { 128, 27274, "Intuicom 1200" },
    { 256, 27278, "Topcon FH" }, { 512, 27280, "Thales Radio" }, { 1024, 27283, "Trimble Radio" } };

// The rate of each baud flag position.
const int kBaudRates[17]
    = { 0, 300, 600, 900, 1200, 2400, 4800, 9600, 19200, 38400, 48000, 56000, 57600, 115200, 153600, 230400, 460800 };

bool Flag(const char* flags, int position)
{
    return CGnssProfileStore::IsFlagSet(flags, position) != 0;
}

// True for the modes in which the user chooses a data format: radio, mobile and other source. For
// the rest Refresh leaves the format list empty and disabled.
bool CarriesData(int mode)
{
    return mode == 4 || mode == 8 || mode == 2;
}

} // namespace

BEGIN_MESSAGE_MAP(CGPSDlgLinkConfig, CXGDialog)
ON_CBN_SELCHANGE(CGPSDlgLinkConfig::IDC_DEVICE, OnDeviceChange)
ON_CBN_SELCHANGE(CGPSDlgLinkConfig::IDC_PORT, OnPortChange)
ON_CBN_SELCHANGE(CGPSDlgLinkConfig::IDC_BAUD, OnBaudChange)
ON_CBN_SELCHANGE(CGPSDlgLinkConfig::IDC_PARITY, OnParityChange)
ON_CBN_SELCHANGE(CGPSDlgLinkConfig::IDC_DATABITS, OnDataBitsChange)
ON_CBN_SELCHANGE(CGPSDlgLinkConfig::IDC_STOPBITS, OnStopBitsChange)
ON_CBN_SELCHANGE(CGPSDlgLinkConfig::IDC_FLOW, OnFlowChange)
ON_CBN_SELCHANGE(CGPSDlgLinkConfig::IDC_FORMAT, OnFormatChange)
ON_CBN_SELCHANGE(CGPSDlgLinkConfig::IDC_RTCM, OnRtcmChange)
ON_BN_CLICKED(CGPSDlgLinkConfig::IDC_SETUP, OnSetup)
ON_WM_PAINT()
END_MESSAGE_MAP()

CGPSDlgLinkConfig::CGPSDlgLinkConfig(CWnd* parent)
    : CXGDialog(GnssUiLandscape() ? IDD_LANDSCAPE : IDD_PORTRAIT, parent)
{
}

CGPSDlgLinkConfig::~CGPSDlgLinkConfig() = default;

// Binds the nine lists to their controls. The Setup button is not among them; OnInitDialog
// subclasses it by hand.
void CGPSDlgLinkConfig::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_PORT, m_port);
    DDX_Control(dx, IDC_DATABITS, m_dataBits);
    DDX_Control(dx, IDC_STOPBITS, m_stopBits);
    DDX_Control(dx, IDC_RTCM, m_rtcm);
    DDX_Control(dx, IDC_PARITY, m_parity);
    DDX_Control(dx, IDC_DEVICE, m_device);
    DDX_Control(dx, IDC_FORMAT, m_format);
    DDX_Control(dx, IDC_FLOW, m_flow);
    DDX_Control(dx, IDC_BAUD, m_baud);
}

// An id that is not listed yields the device list, so a wrong id gives a usable but different list
// instead of an error.
CValueCombo& CGPSDlgLinkConfig::GetList(UINT id)
{
    switch (id) {
    case IDC_PORT:
        return m_port;
    case IDC_DATABITS:
        return m_dataBits;
    case IDC_STOPBITS:
        return m_stopBits;
    case IDC_RTCM:
        return m_rtcm;
    case IDC_PARITY:
        return m_parity;
    case IDC_FORMAT:
        return m_format;
    case IDC_FLOW:
        return m_flow;
    case IDC_BAUD:
        return m_baud;
    default:
        return m_device;
    }
}

BOOL CGPSDlgLinkConfig::OnInitDialog()
{
    SetCaption(LoadStr(27160, "Link Configure"));
    SetButtonLayout(1);
    SetButton1(LoadStr(27175, "Connect"), 3032);
    SetHelpTopic("gps_correction_link.htm");
    CXGDialog::OnInitDialog();
    // Set only after the base class has initialised the dialog. Until then m_store is null and
    // each change handler returns at once, so a selection message sent during start-up cannot
    // write to the profile.
    m_store = GnssUiProfileStore();
    m_setup.SubclassDlgItem(IDC_SETUP, this);
    m_setup.Configure(this, IDC_SETUP, 0, LoadStr(27162, "Setup"), FALSE, TRUE, 13, FALSE);
    m_setup.SetWindowText(LoadStr(27162, "Setup"));
    Refresh();
    return TRUE;
}

// Rebuilds the dialog from the profile, the model row and the receiver's link state. It can be
// called before the window or the store exists and then does nothing. The lists are emptied and
// filled anew each time, because the mode, port and format decide which other lists apply.
void CGPSDlgLinkConfig::Refresh()
{
    if (m_store == nullptr || GetSafeHwnd() == nullptr)
        return;
    const GnssProfile& p = m_store->GetProfile();
    const GnssModelRow& row = m_store->GetCurrentProfile()->Model;
    CGnssReceiver* receiver = GnssUiConnectedReceiver();

    const bool linked = receiver != nullptr && receiver->IsLinkConfigured() == 1;
    // In reference mode the button also reads "Disconnect" while the receiver's link latitude and
    // longitude are both 0, even if the link does not count as configured.
    const bool referenceWaiting = receiver != nullptr && p.GNSSMode == kGnssReference
        && receiver->GetLinkLatitude() == 0 && receiver->GetLinkLongitude() == 0;
    if (linked || referenceWaiting) {
        SetButton1(LoadStr(27176, "Disconnect"), 3031);
        m_connectMode = 0;
    } else {
        SetButton1(LoadStr(27175, "Connect"), 3032);
        m_connectMode = 1;
    }
    RefreshButtons();

    // One item for each mode the model supports, with mode 4 replaced by the radios in its
    // RadioMask. Radio items are offset by kRadioItem to keep them apart from the plain modes:
    // radio bit 16 becomes 0x1000010, while mode 16 (SBAS) stays 16.
    m_device.ResetContent();
    for (const auto& mode : kModes) {
        if ((row.CorrectionModes & mode.mode) == 0)
            continue;
        if (mode.mode != 4) {
            m_device.AddItem(LoadStr(mode.id, mode.text), static_cast<int>(mode.mode));
            continue;
        }
        for (const auto& radio : kRadios)
            if ((row.RadioMask & radio.bit) != 0)
                m_device.AddItem(LoadStr(radio.id, radio.text), kRadioItem + static_cast<int>(radio.bit));
    }
    m_device.SelectValue(p.CorrectionMode == 4 ? kRadioItem + p.RadioModel : p.CorrectionMode, 1);

    const int mode = p.CorrectionMode;
    // Leaves the button enabled for modes 4, 8, 32 and 256, the ones for which OnSetup has a
    // dialog to open.
    m_setup.EnableWindow(!(mode == 1 || mode == 2 || mode == 16 || mode == 64 || mode == 128));

    bool portEnabled = true;
    bool commEnabled = true;
    // These modes use neither a receiver port nor line settings. The tests below keep the port
    // selectable and switch off only the line settings, for certain makes on one particular port.
    if (mode == 1 || mode == 16 || mode == 32 || mode == 256)
        portEnabled = commEnabled = false;
    // The receiver's internal device has no line settings of its own.
    if ((strcmp(row.Make, "Altus_APS3") == 0 || strcmp(row.Make, "Javad") == 0) && p.CorrectionPort == 2)
        commEnabled = false;
    if (strcmp(row.Make, "Thales") == 0 && p.CorrectionPort == 3 && (mode == 8 || mode == 4))
        commEnabled = false;

    m_port.ResetContent();
    m_port.EnableWindow(portEnabled);
    // The index i is at once the flag position, the index into PortNames and the value stored in
    // CorrectionPort, so the three have to keep the same order.
    if (portEnabled) {
        for (int i = 0; i <= 8; ++i)
            if (Flag(row.CorrectionPortFlags, i))
                m_port.AddItem(row.PortNames[i], i);
        m_port.SelectValue(p.CorrectionPort, 1);
    }

    m_baud.ResetContent();
    if (commEnabled) {
        for (int i = 0; i <= 16; ++i) {
            if (!Flag(row.BaudFlags, i))
                continue;
            CString text;
            if (kBaudRates[i] == 0)
                text = LoadStr(27170, "Auto");
            else
                text.Format("%d", kBaudRates[i]);
            // The item value is the rate itself, not its flag position, so CorrectionBaud holds
            // 9600 and not 7.
            m_baud.AddItem(text, kBaudRates[i]);
        }
        m_baud.SelectValue(p.CorrectionBaud, 1);
    }
    m_baud.EnableWindow(commEnabled && m_baud.GetCount() > 0);

    // Fills one of the short fixed lists. The list is emptied before the enabled test, so a
    // disabled list shows no leftover choice; the stored field itself is left alone.
    auto fillChoice = [&](CValueCombo& list, bool enabled, std::initializer_list<std::pair<CString, int>> items,
                          int value) {
        list.ResetContent();
        list.EnableWindow(enabled);
        if (!enabled)
            return;
        for (const auto& item : items)
            list.AddItem(item.first, item.second);
        list.SelectValue(value, 1);
    };
    fillChoice(m_parity, commEnabled && row.ParitySelectable != 0,
        { { LoadStr(27171, "None"), 0 }, { LoadStr(27172, "Odd"), 1 }, { LoadStr(27173, "Even"), 2 } },
        p.CorrectionParity);
    fillChoice(m_dataBits, commEnabled && row.DataBitsSelectable != 0, { { "7", 7 }, { "8", 8 } },
        p.CorrectionDataBits);
    fillChoice(m_stopBits, commEnabled && row.StopBitsSelectable != 0, { { "1", 1 }, { "2", 2 } },
        p.CorrectionStopBits);

    m_flow.ResetContent();
    if (commEnabled) {
        const char* texts[3] = { "None", "Xon/Xoff", "CTS/RTS" };
        const UINT ids[3] = { 27178, 27179, 27180 };
        for (int i = 0; i < 3; ++i)
            if (Flag(row.FlowFlags, i))
                m_flow.AddItem(LoadStr(ids[i], texts[i]), i);
        m_flow.SelectValue(p.CorrectionFlow, 1);
    }
    // A model without a single flow flag leaves the list empty, and an empty list is disabled even
    // when line settings apply.
    m_flow.EnableWindow(commEnabled && m_flow.GetCount() > 0);

    m_format.ResetContent();
    const bool carries = CarriesData(mode);
    m_format.EnableWindow(carries);
    if (carries) {
        const bool rover = p.GNSSMode == kGnssRover;
        bool cmrListed = false;
        // The flag position becomes the value of CorrectionType. Positions that get no text in the
        // switch are skipped even when their flag is set.
        for (int i = 0; i < 32; ++i) {
            if (!Flag(row.FormatFlags, i))
                continue;
            const char* text = nullptr;
            switch (i) {
            case 7:
                text = "RTCM 2";
                break;
            case 8:
                text = "RTCM 3";
                break;
            case 11:
            case 12:
                if (rover) {
                    // A rover takes either: one item for both.
                    if (!cmrListed)
                        text = "CMR/CMR+";
                    // Set at the first CMR flag found, so the joint item carries that position: 11
                    // when both flags are set, 12 when only the second is.
                    cmrListed = true;
                } else {
                    text = i == 11 ? "CMR" : "CMR+";
                }
                break;
            case 13:
                text = "Leica";
                break;
            case 14:
                text = "Javad";
                break;
            case 15:
                text = "Ashtech DBN";
                break;
            }
            if (text != nullptr)
                m_format.AddItem(text, i);
        }
        m_format.SelectValue(p.CorrectionType, 1);
    }

    // The detail list matters only to a reference station that sends RTCM 2 (type 7). Label and
    // list are shown or hidden together.
    const bool detail = p.GNSSMode == kGnssReference && carries && p.CorrectionType == 7;
    m_rtcm.ShowWindow(detail ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDC_RTCM_LABEL)->ShowWindow(detail ? SW_SHOW : SW_HIDE);
    if (detail) {
        m_rtcm.ResetContent();
        for (int i = 0; i < 16; ++i) {
            if (!Flag(row.RtcmFlags, i))
                continue;
            m_rtcm.AddItem(i == 5 ? "RTK" : i == 6 ? "DGPS" : i == 7 ? "RTK & DGPS" : "", i);
        }
        m_rtcm.SelectValue(p.CorrectionRTCMVersion, 1);
    }
    // Showing or hiding the detail row changes how far the format group box has to reach, so
    // OnPaint must arrange the controls again.
    RequestArrange();
    Invalidate();
}

void CGPSDlgLinkConfig::DisconnectIfLinked()
{
    CGnssReceiver* receiver = GnssUiConnectedReceiver();
    if (receiver != nullptr && receiver->IsLinkConfigured() == 1)
        receiver->RunJob(3);
}

// Works in two passes: first compare all fields, then disconnect once and write. Switching from
// Mobile to radio 16 changes both CorrectionMode and RadioModel, yet the link is removed a single
// time and before either field is touched. The settings hold references into the profile, so the
// fields must outlive the call.
void CGPSDlgLinkConfig::StoreSettings(std::initializer_list<LinkSetting> settings)
{
    // A list that merely shows the stored value (a list of one item tells
    // the dialog about it when the dialog opens) changes nothing: a link
    // already transmitting stays up.
    bool changes = false;
    for (const LinkSetting& s : settings)
        changes = changes || s.field != s.value;
    if (changes) {
        DisconnectIfLinked();
        for (const LinkSetting& s : settings)
            s.field = s.value;
    }
    // Runs even when nothing changed, which puts the stored values back on show.
    Refresh();
}

// Without a selection the field is paired with its own value. StoreSettings then sees no change
// and keeps the link.
void CGPSDlgLinkConfig::StoreChoice(CValueCombo& list, int& field)
{
    const int value = list.GetSelectedValue();
    StoreSettings({ { field, value != CB_ERR ? value : field } });
}

void CGPSDlgLinkConfig::OnDeviceChange()
{
    if (m_store == nullptr)
        return;
    GnssProfile& p = m_store->GetProfile();
    const int value = m_device.GetSelectedValue();
    // Anything from kRadioItem upwards is a radio. 0x1000010 gives mode 4 and radio model 16.
    // CB_ERR is negative, so it falls into the other branch and keeps the stored mode.
    if (value > kRadioItem - 1)
        StoreSettings({ { p.CorrectionMode, 4 }, { p.RadioModel, value - kRadioItem } });
    else
        StoreSettings({ { p.CorrectionMode, value != CB_ERR ? value : p.CorrectionMode } });
}

void CGPSDlgLinkConfig::OnPortChange()
{
    if (m_store != nullptr)
        StoreChoice(m_port, m_store->GetProfile().CorrectionPort);
}

void CGPSDlgLinkConfig::OnBaudChange()
{
    if (m_store != nullptr)
        StoreChoice(m_baud, m_store->GetProfile().CorrectionBaud);
}

void CGPSDlgLinkConfig::OnParityChange()
{
    if (m_store != nullptr)
        StoreChoice(m_parity, m_store->GetProfile().CorrectionParity);
}

void CGPSDlgLinkConfig::OnDataBitsChange()
{
    if (m_store != nullptr)
        StoreChoice(m_dataBits, m_store->GetProfile().CorrectionDataBits);
}

void CGPSDlgLinkConfig::OnStopBitsChange()
{
    if (m_store != nullptr)
        StoreChoice(m_stopBits, m_store->GetProfile().CorrectionStopBits);
}

void CGPSDlgLinkConfig::OnFlowChange()
{
    if (m_store != nullptr)
        StoreChoice(m_flow, m_store->GetProfile().CorrectionFlow);
}

void CGPSDlgLinkConfig::OnFormatChange()
{
    if (m_store == nullptr)
        return;
    GnssProfile& p = m_store->GetProfile();
    const int value = m_format.GetSelectedValue();
    if (value == CB_ERR)
        StoreSettings({});
    else
        StoreSettings({ { p.CorrectionType, value },
            { p.CorrectionRTCMVersion, value == 7 ? 5 : p.CorrectionRTCMVersion } });
}

void CGPSDlgLinkConfig::OnRtcmChange()
{
    if (m_store != nullptr)
        StoreChoice(m_rtcm, m_store->GetProfile().CorrectionRTCMVersion);
}

// Opens the settings dialog that belongs to the mode; both kinds work on the same profile store as
// this one. The link goes down first, so it does not keep running while its settings are edited.
void CGPSDlgLinkConfig::OnSetup()
{
    if (m_store == nullptr)
        return;
    DisconnectIfLinked();
    const int mode = m_store->GetProfile().CorrectionMode;
    if (mode == 4 || mode == 32 || mode == 256) {
        CGPSDlgRadio radio(this);
        radio.SetProfileStore(m_store);
        radio.DoModal();
    } else if (mode == 8) {
        CGPSDlgMobile mobile(this);
        mobile.SetProfileStore(m_store);
        mobile.DoModal();
    } else if (mode != 1) {
        CMessageDlg box(GetCaption(), this);
        box.ShowContinue(LoadStr(27197, "This mode is not supported."));
    }
    // Clears the configured mark whether or not the dialog was confirmed. It has to happen before
    // Refresh, which reads the mark to label the main button.
    if (CGnssReceiver* receiver = GnssUiConnectedReceiver())
        receiver->SetLinkConfigured(0);
    Refresh();
}

// The kind of job has to be set before job 2 runs: 2 for a reference, 1 for everything else. The
// caller must have checked both m_store and the receiver.
int CGPSDlgLinkConfig::ConnectLink(CGnssReceiver* receiver)
{
    const int kind = m_store->GetProfile().GNSSMode;
    receiver->SetLinkJob(kind == kGnssReference ? 2 : 1, 0);
    return receiver->RunJob(2);
}

// Returns 0 to keep the dialog open, which covers a dismissed menu, a rejected mountpoint name and
// a sourcetable dialog not closed with OK. The mountpoint entry appears only if the profile names
// one.
int CGPSDlgLinkConfig::OfferCaster(CGnssReceiver* receiver)
{
    GnssProfile& p = m_store->GetProfile();
    const CString mountpoint = p.NTRIPMountpoint;
    CMenuDlg menu(this);
    menu.SetCaption("NTRIP Caster Options");
    if (!mountpoint.IsEmpty())
        // The profile holds the caster's bytes; the menu shows their text.
        menu.AddEntry("Request Mountpoint '" + CString(Utf8ToCp1252(mountpoint.str())) + "'", 0, 0);
    menu.AddEntry("Request Sourcetable", 1, 0);
    if (menu.Run(0) != CMenuDlg::Picked)
        return 0;
    if (menu.GetPickedIndex() == 0) {
        // The name goes into the caster request as it stands.
        const CString problem = GnssMountpointProblem(mountpoint);
        if (!problem.IsEmpty()) {
            CMessageDlg box(GetCaption(), this);
            box.ShowContinue(problem);
            return 0;
        }
        // Passes the bytes from the profile, not the converted menu text, which could differ for
        // characters outside ASCII. SetMountpoint has to come before job 6.
        receiver->SetMountpoint(mountpoint, p.NTRIPFormat, p.NTRIPNMEA);
        return receiver->RunJob(6);
    }
    CGPSDlgNTRIP sourcetable(this);
    return sourcetable.DoModal() == IDOK ? 1 : 0;
}

// The main button. It does not call the base class, so the dialog closes only through the
// EndDialog calls here; after a disconnect or a failed connection it stays open.
void CGPSDlgLinkConfig::OnOK()
{
    if (m_store == nullptr)
        return;
    if (m_connectMode == 0) {
        DisconnectIfLinked();
        Refresh();
        return;
    }
    CGnssReceiver* receiver = GnssUiConnectedReceiver();
    if (receiver == nullptr) {
        // The link is set up through the receiver.
        CMessageDlg box(GetCaption(), this);
        box.ShowContinue("No receiver is connected. Connect the receiver before the correction link.");
        return;
    }
    if (ConnectLink(receiver) != 1)
        return;
    // Reached only after job 2 returned 1, so settings that did not lead to a link are not saved
    // as sent.
    m_store->SaveAsSent();
    Refresh();
    const GnssProfile& p = m_store->GetProfile();
    // Only a mobile link in NTRIP mode (both values 8) goes on to the caster menu; any other link
    // is complete now.
    if (p.CorrectionMode != 8 || p.MobileMode != 8) {
        EndDialog(IDOK);
        return;
    }
    if (OfferCaster(receiver) == 1)
        EndDialog(IDOK);
}

// Arranges the controls if that was requested, then lets the default handler paint. Rows are
// placed before the group boxes, which are fitted around controls that must already be in
// position.
void CGPSDlgLinkConfig::OnPaint()
{
    if (IsArrangeRequested()) {
        CRect body;
        GetClientRect(&body);
        ArrangeFrame(body);
        m_rearrange = 0;
        if (GnssUiLandscape()) {
            CRect left = body;
            left.right = body.left + body.Width() / 2;
            CRect right = body;
            right.left = left.right;
            // The left column keeps the pitch of the right one.
            CRect leftRows = left;
            // Five rows on the left against seven on the right: a height of 210 leaves the left
            // column 150, so both sides get 30 per row. The multiplication comes first because the
            // division is in integers.
            leftRows.bottom = left.top + (left.Height() * static_cast<int>(std::size(kDeviceRows)))
                    / static_cast<int>(std::size(kCommRows));
            ArrangeGnssRows(this, leftRows, kDeviceRows, std::size(kDeviceRows), 35);
            ArrangeGnssRows(this, right, kCommRows, std::size(kCommRows), 40);
            FitGnssGroupBox(this, IDC_DEVICE_GROUP, IDC_DEVICE, left.left + 1, left.right - 1);
            // The box ends at the detail list when that is visible and at the format list
            // otherwise.
            FitGnssGroupBox(this, IDC_FORMAT_GROUP, m_rtcm.IsWindowVisible() ? IDC_RTCM : IDC_FORMAT,
                left.left + 1, left.right - 1);
            FitGnssGroupBox(this, IDC_COMM_GROUP, IDC_FLOW, right.left + 1, right.right - 1);
        } else {
            // Portrait has one column, so both tables are joined, the device rows first.
            GnssDialogRow rows[std::size(kDeviceRows) + std::size(kCommRows)];
            std::copy(std::begin(kDeviceRows), std::end(kDeviceRows), rows);
            std::copy(std::begin(kCommRows), std::end(kCommRows), rows + std::size(kDeviceRows));
            ArrangeGnssRows(this, body, rows, std::size(rows), 35);
            FitGnssGroupBox(this, IDC_DEVICE_GROUP, IDC_DEVICE, body.left + 1, body.right - 1);
            FitGnssGroupBox(this, IDC_FORMAT_GROUP, m_rtcm.IsWindowVisible() ? IDC_RTCM : IDC_FORMAT,
                body.left + 1, body.right - 1);
            FitGnssGroupBox(this, IDC_COMM_GROUP, IDC_FLOW, body.left + 1, body.right - 1);
        }
    }
    // Has to run on every WM_PAINT, also when nothing was arranged: the default handling validates
    // the window, and without that Windows would keep sending the message.
    Default();
}
