/*
 * Edits the four radio values of the profile: connection method, channel, station and remote
 * address. They are read once in OnInitDialog and then live in members; handlers change a member
 * and Store writes all four back. Row sorts the model into one of four cases, and that case
 * decides which options are named, which connection code each option stands for and which lists
 * Refresh fills. The mapping from code to option in Refresh and the one from option to code in the
 * OnOption handlers must stay inverses of each other.
 */
#include "totalstation/CT2CfgRadioDlg.h"

#include "foundation/LoadStr.h"
#include "gnssui/GnssDialogSupport.h"
#include "shell/KestrelwickApp.h"
#include "totalstation/CT2Instrument.h"

#include <iterator>

IMPLEMENT_DYNCREATE(CT2CfgRadioDlg, CT2CfgPage)

namespace {

DialogTemplate MakeRadioTemplate()
{
    DialogTemplate t = GnssDialogFrame(CT2CfgRadioDlg::IDD, true);
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    const DWORD radio = BS_AUTORADIOBUTTON | WS_TABSTOP;
    t.AddItem("Button", "Connection Method", CT2CfgRadioDlg::IDC_GROUP, 2, 2, 160, 60, BS_GROUPBOX);
    // WS_GROUP on the first option alone puts all four in one group, so checking one clears the
    // others. The captions here are placeholders that OnInitDialog replaces.
    t.AddItem("Button", "Option1", CT2CfgRadioDlg::IDC_OPTION1, 8, 12, 100, 10, radio | WS_GROUP);
    t.AddItem("Button", "Option2", CT2CfgRadioDlg::IDC_OPTION2, 8, 24, 100, 10, radio);
    t.AddItem("Button", "Option3", CT2CfgRadioDlg::IDC_OPTION3, 8, 36, 100, 10, radio);
    t.AddItem("Button", "Option4", CT2CfgRadioDlg::IDC_OPTION4, 8, 48, 100, 10, radio);
    t.AddItem("Static", "Channel", CT2CfgRadioDlg::IDC_CHANNEL_LABEL, 5, 70, 50, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CT2CfgRadioDlg::IDC_CHANNEL, 60, 68, 100, 120, list);
    t.AddItem("Static", "Station Address", CT2CfgRadioDlg::IDC_STATION_LABEL, 5, 86, 50, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CT2CfgRadioDlg::IDC_STATION, 60, 84, 100, 120, list);
    t.AddItem("Static", "Remote Address", CT2CfgRadioDlg::IDC_REMOTE_LABEL, 5, 102, 50, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CT2CfgRadioDlg::IDC_REMOTE, 60, 100, 100, 120, list);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeRadioTemplate);

const GnssDialogRow kRadioRows[] = {
    { CT2CfgRadioDlg::IDC_GROUP, 0 },
    { 0, CT2CfgRadioDlg::IDC_OPTION1 },
    { 0, CT2CfgRadioDlg::IDC_OPTION2 },
    { 0, CT2CfgRadioDlg::IDC_OPTION3 },
    { 0, CT2CfgRadioDlg::IDC_OPTION4 },
    { CT2CfgRadioDlg::IDC_CHANNEL_LABEL, CT2CfgRadioDlg::IDC_CHANNEL },
    { CT2CfgRadioDlg::IDC_STATION_LABEL, CT2CfgRadioDlg::IDC_STATION },
    { CT2CfgRadioDlg::IDC_REMOTE_LABEL, CT2CfgRadioDlg::IDC_REMOTE },
};

// The position in this array is the option's index in both OnInitDialog and Refresh.
// CheckRadioButton works on a range of ids, so the four have to stay consecutive.
constexpr UINT kOptions[4] = { CT2CfgRadioDlg::IDC_OPTION1, CT2CfgRadioDlg::IDC_OPTION2,
    CT2CfgRadioDlg::IDC_OPTION3, CT2CfgRadioDlg::IDC_OPTION4 };

} // namespace

BEGIN_MESSAGE_MAP(CT2CfgRadioDlg, CT2CfgPage)
ON_BN_CLICKED(CT2CfgRadioDlg::IDC_OPTION1, OnOption1)
ON_BN_CLICKED(CT2CfgRadioDlg::IDC_OPTION2, OnOption2)
ON_BN_CLICKED(CT2CfgRadioDlg::IDC_OPTION3, OnOption3)
ON_BN_CLICKED(CT2CfgRadioDlg::IDC_OPTION4, OnOption4)
ON_CBN_SELCHANGE(CT2CfgRadioDlg::IDC_CHANNEL, OnChannelChange)
ON_CBN_SELCHANGE(CT2CfgRadioDlg::IDC_STATION, OnStationChange)
ON_CBN_SELCHANGE(CT2CfgRadioDlg::IDC_REMOTE, OnRemoteChange)
END_MESSAGE_MAP()

CT2CfgRadioDlg::CT2CfgRadioDlg()
    : CT2CfgPage(IDD, nullptr)
{
    SetRows(kRadioRows, 45);
}

CT2CfgRadioDlg::~CT2CfgRadioDlg() = default;

void CT2CfgRadioDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_CHANNEL, m_channelList);
    DDX_Control(dx, IDC_STATION, m_stationList);
    DDX_Control(dx, IDC_REMOTE, m_remoteList);
}

CValueCombo& CT2CfgRadioDlg::GetList(UINT id)
{
    return id == IDC_STATION ? m_stationList : id == IDC_REMOTE ? m_remoteList : m_channelList;
}

// Without an instrument the code is 0, which falls into row 0 like any model not named here.
int CT2CfgRadioDlg::Row() const
{
    const uint32_t code = m_instrument != nullptr ? m_instrument->GetModelCode() : 0;
    return code == 0x20001 ? 1 : code == 0x20008 ? 2 : code == 0x80001 ? 3 : 0;
}

BOOL CT2CfgRadioDlg::OnInitDialog()
{
    SetCaption(LoadStr(25562, "Radio Configuration"));
    SetButtonLayout(2);
    SetButton2(LoadStr(26296, "Close"));
    SetHelpTopic("radio_configuration.htm");
    CT2CfgPage::OnInitDialog();
    if (m_instrument != nullptr)
        m_instrument->GetRadioSettings(&m_connection, &m_channel, &m_station, &m_remote);
    const CString direct = LoadStr(25563, "Direct");
    const CString radio = LoadStr(25564, "Radio");
    // Entries left empty hide their button: row 1 ends up with three options, rows 2 and 3 with
    // two, and row 0 with "Direct" alone.
    CString texts[4] = { direct };
    if (Row() == 1) {
        texts[1] = LoadStr(25565, "RC");
        texts[2] = LoadStr(25566, "SS Wireless");
    } else if (Row() == 2 || Row() == 3) {
        texts[1] = radio;
    }
    for (int i = 0; i < 4; ++i) {
        CWnd* button = GetDlgItem(static_cast<int>(kOptions[i]));
        button->SetWindowText(texts[i]);
        button->ShowWindow(texts[i].IsEmpty() ? SW_HIDE : SW_SHOW);
    }
    Refresh();
    return TRUE;
}

// Redraws the page from the members, not from the profile, so they have to be set before the call.
void CT2CfgRadioDlg::Refresh()
{
    if (GetSafeHwnd() == nullptr)
        return;
    // Index into kOptions, or -1 if the stored method is not one the model offers; the buttons are
    // then left as they are. For row 1, method 6 gives index 2, "SS Wireless".
    int checked = -1;
    switch (Row()) {
    case 1:
        checked = m_connection == 1 ? 0 : m_connection == 3 ? 1 : m_connection == 6 ? 2 : -1;
        break;
    case 2:
    case 3:
        checked = m_connection == 1 ? 0 : m_connection == 2 ? 1 : -1;
        break;
    default:
        // Only "Direct" is visible here, so it is checked whatever method is stored.
        checked = 0;
        break;
    }
    if (checked >= 0)
        CheckRadioButton(static_cast<int>(IDC_OPTION1), static_cast<int>(IDC_OPTION4),
            static_cast<int>(kOptions[checked]));

    // All hidden first; the branches below bring back only what the model and the method use.
    for (UINT id : { IDC_CHANNEL_LABEL, IDC_CHANNEL, IDC_STATION_LABEL, IDC_STATION, IDC_REMOTE_LABEL, IDC_REMOTE })
        GetDlgItem(static_cast<int>(id))->ShowWindow(SW_HIDE);
    m_channelList.ResetContent();
    m_stationList.ResetContent();
    m_remoteList.ResetContent();
    auto showChannel = [&] {
        GetDlgItem(IDC_CHANNEL_LABEL)->SetWindowText(LoadStr(25569, "Channel"));
        GetDlgItem(IDC_CHANNEL_LABEL)->ShowWindow(SW_SHOW);
        m_channelList.ShowWindow(SW_SHOW);
    };
    auto fillNumbers = [](CValueCombo& list, int first, int last) {
        for (int n = first; n <= last; ++n) {
            CString text;
            text.Format("%d", n);
            list.AddItem(text, n);
        }
    };
    if (Row() == 3) {
        showChannel();
        GetDlgItem(IDC_STATION_LABEL)->SetWindowText(LoadStr(25570, "Station Address"));
        GetDlgItem(IDC_REMOTE_LABEL)->SetWindowText(LoadStr(25571, "Remote Address"));
        for (UINT id : { IDC_STATION_LABEL, IDC_STATION, IDC_REMOTE_LABEL, IDC_REMOTE })
            GetDlgItem(static_cast<int>(id))->ShowWindow(SW_SHOW);
        fillNumbers(m_channelList, 1, 12);
        // The list starts at 1, so the index is one less than the channel: channel 5 is index 4.
        // Channel 0 gives -1, which leaves nothing selected.
        m_channelList.SetCurSel(m_channel - 1);
        fillNumbers(m_stationList, 0, 99);
        // Addresses start at 0, so the index and the address are the same number.
        m_stationList.SetCurSel(m_station);
        fillNumbers(m_remoteList, 0, 99);
        m_remoteList.SetCurSel(m_remote);
    } else if (Row() == 1 && m_connection == 6) {
        // For row 1 the channel belongs to method 6 only; with the other methods no list is shown.
        showChannel();
        fillNumbers(m_channelList, 1, 20);
        m_channelList.SetCurSel(m_channel - 1);
    } else if (Row() == 2) {
        showChannel();
        // Shown as one hexadecimal digit but stored as a number: "A" is 10. Index and value agree
        // because the list starts at 0.
        for (int n = 0; n < 16; ++n)
            m_channelList.AddItem(CString("0123456789ABCDEF"[n]), n);
        m_channelList.SetCurSel(m_channel);
    }
    RequestArrange();
    Invalidate();
}

void CT2CfgRadioDlg::Store()
{
    if (m_instrument != nullptr)
        m_instrument->SetRadioSettings(m_connection, m_channel, m_station, m_remote);
}

// Refresh is needed after the store because in row 1 the channel list comes and goes with the
// method. The link is dropped here, whereas a new channel or address is only stored.
void CT2CfgRadioDlg::ChooseConnection(int connection)
{
    m_connection = connection;
    Store();
    if (m_instrument != nullptr)
        m_instrument->Disconnect();
    Refresh();
}

void CT2CfgRadioDlg::OnOption1() { ChooseConnection(1); }
// The second option means 3 ("RC") in row 1 and 2 ("Radio") in rows 2 and 3.
void CT2CfgRadioDlg::OnOption2() { ChooseConnection(Row() == 1 ? 3 : Row() != 0 ? 2 : 1); }
void CT2CfgRadioDlg::OnOption3() { ChooseConnection(Row() == 1 ? 6 : 1); }
// No row gives this option a caption, so it stays hidden; a click would store the current method
// again.
void CT2CfgRadioDlg::OnOption4() { ChooseConnection(m_connection); }

void CT2CfgRadioDlg::OnChannelChange()
{
    const int value = m_channelList.GetSelectedValue();
    if (value == CB_ERR)
        return;
    // This is the value the item carries, not its index, so a list starting at 1 needs no
    // correction here.
    m_channel = value;
    Store();
}

void CT2CfgRadioDlg::OnStationChange()
{
    const int value = m_stationList.GetSelectedValue();
    if (value == CB_ERR)
        return;
    m_station = value;
    Store();
}

void CT2CfgRadioDlg::OnRemoteChange()
{
    const int value = m_remoteList.GetSelectedValue();
    if (value == CB_ERR)
        return;
    m_remote = value;
    Store();
}

void CT2CfgRadioDlg::ArrangeBody(const CRect& body)
{
    // This page gives SetRows no groups, since the end of its box depends on the model. The base
    // places the rows, and the box is fitted afterwards around their final positions.
    CT2CfgPage::ArrangeBody(body);
    // The group box ends at the last option the link offers.
    UINT last = IDC_OPTION1;
    // The last visible option wins: with two options on show the box ends at IDC_OPTION2.
    for (UINT id : kOptions)
        if (GetDlgItem(static_cast<int>(id))->IsWindowVisible())
            last = id;
    FitGnssGroupBox(this, IDC_GROUP, last, body.left + 2, body.right - 2);
}
