/*
 * Sets up the correction link of the current GNSS profile on one of three pages, chosen once in
 * OnInitDialog from the profile's CorrectionMode. For OmniSTAR and the radio models IsLiveRadio
 * accepts, the settings are read from the receiver into m_record before anything is shown, and
 * OnOK sends that record back. Refresh empties the controls and refills the current page; the
 * change handlers then store each choice in m_record, in the profile, or in both. While m_filled
 * is 0 those handlers do nothing, so a fill cannot write back into the data it is showing.
 */
#include "gnssui/CGPSDlgRadio.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "gnss/CGnssReceiver.h"
#include "gnssui/CGnssProfileStore.h"
#include "gnssui/GnssDialogSupport.h"
#include "shell/MessageDlg.h"

#include <algorithm>
#include <vector>
#include <cmath>

namespace {

// Some controls share one place: the two channel boxes stand at (70, 6), the frequency box and the
// satellite list at (70, 22). That works because a page shows just one of such a pair. The
// positions are only a start, as OnPaint lays the lines out again from kRadioRows.
DialogTemplate MakeRadioTemplate()
{
    DialogTemplate t;
    t.id = CGPSDlgRadio::IDD;
    t.cx = 166;
    t.cy = 319;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    t.AddItem("Static", "Channel", CGPSDlgRadio::IDC_CHANNEL_LABEL, 5, 8, 60, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CGPSDlgRadio::IDC_CHANNEL, 70, 6, 90, 120, list);
    t.AddItem("ComboBox", "", CGPSDlgRadio::IDC_CHANNEL_EDIT, 70, 6, 90, 120, CBS_DROPDOWN | WS_TABSTOP);
    t.AddItem("Static", "Frequency", CGPSDlgRadio::IDC_FREQUENCY_LABEL, 5, 24, 60, 8, SS_LEFT);
    t.AddItem(
        "Edit", "", CGPSDlgRadio::IDC_FREQUENCY, 70, 22, 90, 13, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("ComboBox", "", CGPSDlgRadio::IDC_SATELLITE, 70, 22, 90, 120, list);
    t.AddItem("Static", "Data Rate", CGPSDlgRadio::IDC_RATE_LABEL, 5, 40, 60, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CGPSDlgRadio::IDC_RATE, 70, 38, 90, 120, list);
    t.AddItem("Static", "Protocol", CGPSDlgRadio::IDC_PROTOCOL_LABEL, 5, 56, 60, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CGPSDlgRadio::IDC_PROTOCOL, 70, 54, 90, 120, list);
    t.AddItem("Static", "Transmit Power", CGPSDlgRadio::IDC_POWER_LABEL, 5, 72, 60, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CGPSDlgRadio::IDC_POWER, 70, 70, 90, 120, list);
    t.AddItem("Static", "Scrambling", CGPSDlgRadio::IDC_SCRAMBLING_LABEL, 5, 88, 60, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CGPSDlgRadio::IDC_SCRAMBLING, 70, 86, 90, 120, list);
    t.AddItem("Static", "Squelch", CGPSDlgRadio::IDC_SQUELCH_LABEL, 5, 104, 60, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CGPSDlgRadio::IDC_SQUELCH, 70, 102, 90, 120, list);
    t.AddItem("Static", "Repeater", CGPSDlgRadio::IDC_REPEATER_LABEL, 5, 120, 60, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CGPSDlgRadio::IDC_REPEATER, 70, 118, 90, 120, list);
    t.AddItem("Button", "Use OmniSTAR VBS Service", CGPSDlgRadio::IDC_VBS, 5, 136, 155, 10,
        BS_AUTOCHECKBOX | WS_TABSTOP);
    t.AddItem("Button", "Use OmniSTAR HP Service", CGPSDlgRadio::IDC_HP, 5, 150, 155, 10,
        BS_AUTOCHECKBOX | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeRadioTemplate);

// The lines in the order they stand when shown.
const GnssDialogRow kRadioRows[] = {
    { CGPSDlgRadio::IDC_CHANNEL_LABEL, CGPSDlgRadio::IDC_CHANNEL },
    { CGPSDlgRadio::IDC_FREQUENCY_LABEL, CGPSDlgRadio::IDC_FREQUENCY, CGPSDlgRadio::IDC_SATELLITE },
    { CGPSDlgRadio::IDC_PROTOCOL_LABEL, CGPSDlgRadio::IDC_PROTOCOL },
    { CGPSDlgRadio::IDC_SCRAMBLING_LABEL, CGPSDlgRadio::IDC_SCRAMBLING },
    { CGPSDlgRadio::IDC_POWER_LABEL, CGPSDlgRadio::IDC_POWER },
    { CGPSDlgRadio::IDC_SQUELCH_LABEL, CGPSDlgRadio::IDC_SQUELCH },
    { CGPSDlgRadio::IDC_REPEATER_LABEL, CGPSDlgRadio::IDC_REPEATER },
    { CGPSDlgRadio::IDC_RATE_LABEL, CGPSDlgRadio::IDC_RATE },
    { 0, CGPSDlgRadio::IDC_VBS },
    { 0, CGPSDlgRadio::IDC_HP },
};

// HideAll goes by this list. A control added to the template but not here would not be hidden when
// a page is refilled, and could stand among lines it does not belong to.
const UINT kAllControls[] = { CGPSDlgRadio::IDC_CHANNEL_LABEL, CGPSDlgRadio::IDC_CHANNEL,
    CGPSDlgRadio::IDC_CHANNEL_EDIT, CGPSDlgRadio::IDC_FREQUENCY_LABEL, CGPSDlgRadio::IDC_FREQUENCY,
    CGPSDlgRadio::IDC_SATELLITE, CGPSDlgRadio::IDC_RATE_LABEL, CGPSDlgRadio::IDC_RATE,
    CGPSDlgRadio::IDC_PROTOCOL_LABEL, CGPSDlgRadio::IDC_PROTOCOL, CGPSDlgRadio::IDC_POWER_LABEL,
    CGPSDlgRadio::IDC_POWER, CGPSDlgRadio::IDC_SCRAMBLING_LABEL, CGPSDlgRadio::IDC_SCRAMBLING,
    CGPSDlgRadio::IDC_SQUELCH_LABEL, CGPSDlgRadio::IDC_SQUELCH, CGPSDlgRadio::IDC_REPEATER_LABEL,
    CGPSDlgRadio::IDC_REPEATER, CGPSDlgRadio::IDC_VBS, CGPSDlgRadio::IDC_HP };

// Radio models the driver reads and writes.
bool IsLiveRadio(int model)
{
    // The model numbers are powers of two but are compared as whole values, not tested as bits. A
    // model accepted here makes OnInitDialog read the radio and OnOK write it, so it also needs
    // its lines in FillRadioPage.
    return model == 2 || model == 8 || model == 32 || model == 2048 || model == 4096 || model == 8192;
}

// Ready-made power lists by the radio's (minimum, maximum).
struct PowerList {
    // The radio's least power in mW may equal either number: { 30, 100 } takes a radio that
    // reports 30 or 100. A list for a single minimum repeats it, as { 320, 320 } does.
    int minimum[2];
    int maximum;
    // Only refers to its items and does not own them. They live as long as the `lists` array in
    // FillPowerList, so a PowerList must not be kept beyond that function.
    std::initializer_list<std::pair<const char*, int>> items;
};


} // namespace

// The lists report each new selection at once. The frequency is taken only when its box loses the
// focus, so a half-typed number never reaches the record or the profile.
BEGIN_MESSAGE_MAP(CGPSDlgRadio, CXGDialog)
ON_CBN_SELCHANGE(CGPSDlgRadio::IDC_CHANNEL, OnChannelChange)
ON_CBN_SELCHANGE(CGPSDlgRadio::IDC_PROTOCOL, OnProtocolChange)
ON_CBN_SELCHANGE(CGPSDlgRadio::IDC_RATE, OnRateChange)
ON_CBN_SELCHANGE(CGPSDlgRadio::IDC_SCRAMBLING, OnScramblingChange)
ON_CBN_SELCHANGE(CGPSDlgRadio::IDC_POWER, OnPowerChange)
ON_CBN_SELCHANGE(CGPSDlgRadio::IDC_SQUELCH, OnSquelchChange)
ON_CBN_SELCHANGE(CGPSDlgRadio::IDC_REPEATER, OnRepeaterChange)
ON_CBN_SELCHANGE(CGPSDlgRadio::IDC_SATELLITE, OnSatelliteChange)
ON_EN_KILLFOCUS(CGPSDlgRadio::IDC_FREQUENCY, OnFrequencyKillFocus)
ON_BN_CLICKED(CGPSDlgRadio::IDC_VBS, OnVbs)
ON_BN_CLICKED(CGPSDlgRadio::IDC_HP, OnHp)
ON_WM_PAINT()
END_MESSAGE_MAP()

CGPSDlgRadio::CGPSDlgRadio(CWnd* parent)
    : CXGDialog(IDD, parent)
{
    // The CDGPS page and the radio models that are not read live keep this starting record, as no
    // receiver fills it for them.
    InitRadioRecord(m_record);
}

CGPSDlgRadio::~CGPSDlgRadio() = default;

// Ties the members to their windows. The fill functions work through these members, so this has to
// run before the first Refresh.
void CGPSDlgRadio::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_CHANNEL, m_channel);
    DDX_Control(dx, IDC_SATELLITE, m_satellite);
    DDX_Control(dx, IDC_RATE, m_rate);
    DDX_Control(dx, IDC_PROTOCOL, m_protocol);
    DDX_Control(dx, IDC_POWER, m_power);
    DDX_Control(dx, IDC_SCRAMBLING, m_scrambling);
    DDX_Control(dx, IDC_SQUELCH, m_squelch);
    DDX_Control(dx, IDC_REPEATER, m_repeater);
    DDX_Control(dx, IDC_FREQUENCY, m_frequency);
    DDX_Control(dx, IDC_VBS, m_vbs);
    DDX_Control(dx, IDC_HP, m_hp);
}

// An id that names none of the other lists, IDC_FREQUENCY for instance, gives the channel list
// rather than an error.
CValueCombo& CGPSDlgRadio::GetList(UINT id)
{
    switch (id) {
    case IDC_SATELLITE:
        return m_satellite;
    case IDC_RATE:
        return m_rate;
    case IDC_PROTOCOL:
        return m_protocol;
    case IDC_POWER:
        return m_power;
    case IDC_SCRAMBLING:
        return m_scrambling;
    case IDC_SQUELCH:
        return m_squelch;
    case IDC_REPEATER:
        return m_repeater;
    default:
        return m_channel;
    }
}

// Chooses page, caption and buttons, then reads the radio if the page needs it, and fills the
// controls last. A radio read that cannot be done closes the dialog with IDCANCEL, so settings
// that were never read are not offered for editing.
BOOL CGPSDlgRadio::OnInitDialog()
{
    // A store given through SetProfileStore is kept; the shared one is only the fallback.
    if (m_store == nullptr)
        m_store = GnssUiProfileStore();
    m_live = 0;
    const int mode = m_store != nullptr ? m_store->GetProfile().CorrectionMode : 0;
    bool show = true;
    CString caption;
    bool readRadio = false;
    if (mode == 32) {
        m_page = PageOmnistar;
        caption = LoadStr(27271, "OmniSTAR Setup");
        readRadio = true;
    } else if (mode == 256) {
        m_page = PageCdgps;
        caption = LoadStr(27272, "CDGPS Setup");
        SetButtonLayout(2);
        SetButton2(m_textClose, IconCancel);
        // Close takes what the boxes hold: Escape must not press it.
        SetButton2Acts();
    } else {
        m_page = PageRadio;
        caption = LoadStr(27273, "Radio Setup");
        m_radioModel = m_store != nullptr ? m_store->GetProfile().RadioModel : 0;
        // Model 8, for example, is read from and written to the receiver, while model 16 takes its
        // frequency from the profile alone and gets the two-button layout with Close.
        readRadio = IsLiveRadio(m_radioModel);
        if (!readRadio) {
            SetButtonLayout(2);
            SetButton2(m_textClose, IconCancel);
            SetButton2Acts();
        }
    }
    if (readRadio) {
        // OnOK looks at this flag to decide whether the record must be sent to the receiver before
        // closing.
        m_live = 1;
        SetButtonLayout(1);
    }
    SetCaption(caption);
    CXGDialog::OnInitDialog();
    m_frequency.SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    if (readRadio) {
        // The dialog's own controls exist before the wait dialog runs.
        CGnssReceiver* receiver = GnssUiConnectedReceiver();
        if (receiver == nullptr) {
            CMessageDlg box(caption, this);
            box.ShowContinue("The radio's settings are read from the receiver. Connect the receiver first.");
            show = false;
        } else {
            // Job 4 serves both directions. Argument 3 hands it the record to fill, while OnOK
            // uses argument 4 to hand it the record to send. It gets a pointer to the member
            // itself, so Refresh below shows what was read.
            receiver->SetJobArgument(3, &m_record);
            // A failed read has shown the job's own message.
            show = receiver->RunJob(4) == 1;
        }
    }
    if (!show) {
        // Ending the dialog while it is still being initialised closes it before it appears. The
        // return also skips Refresh, which would otherwise fill a page from an unread record.
        EndDialog(IDCANCEL);
        return TRUE;
    }
    Refresh();
    return TRUE;
}

// Rebuilds the whole page from m_record and the profile. Choices made so far survive, because the
// handlers have already stored them there. Without a store or a window it does nothing, so it may
// be called early.
void CGPSDlgRadio::Refresh()
{
    if (m_store == nullptr || GetSafeHwnd() == nullptr)
        return;
    // Must be 0 before the fill starts: hiding or emptying a box that has the focus can set off
    // its handler, which would then store an empty frequency.
    m_filled = 0;
    if (m_page == PageOmnistar)
        FillOmnistarPage();
    else if (m_page == PageCdgps)
        FillCdgpsPage();
    else
        FillRadioPage();
    RequestArrange();
    Invalidate();
    m_filled = 1;
}

// Has to come first in each page's fill. The fill functions only add items, so lists not emptied
// here would grow with each Refresh, and FillRadioPage tells from a list's item count whether its
// line is needed.
void CGPSDlgRadio::HideAll()
{
    for (UINT id : kAllControls)
        if (CWnd* control = GetDlgItem(static_cast<int>(id)))
            control->ShowWindow(SW_HIDE);
    for (CValueCombo* list : { &m_channel, &m_satellite, &m_rate, &m_protocol, &m_power, &m_scrambling, &m_squelch,
             &m_repeater })
        list->ResetContent();
    m_frequency.SetWindowText("");
}

void CGPSDlgRadio::Show(UINT label, CWnd& field)
{
    if (CWnd* control = GetDlgItem(static_cast<int>(label)))
        control->ShowWindow(SW_SHOW);
    field.ShowWindow(SW_SHOW);
}

void CGPSDlgRadio::SetFrequencyText(double megahertz)
{
    CString text;
    text.Format(LoadFormatStr(27285, "%.5lf MHz"), megahertz);
    m_frequency.SetWindowText(text);
}

// Shows only the lines the radio model has. Models read live take their values from m_record; the
// others take channel or frequency from the profile.
void CGPSDlgRadio::FillRadioPage()
{
    HideAll();
    const GnssProfile& p = m_store->GetProfile();
    const int model = m_radioModel;
    CString text;
    // Channel.
    if (model == 16384 || model == 4 || model == 64 || model == 1024 || model == 256 || model == 128) {
        // Models 16384, 4 and 1024 keep this range of 0 to 15; the others replace it below.
        int first = 0, last = 15;
        if (model == 256) {
            first = 1;
            last = 5;
        } else if (model == 64) {
            first = -80;
            last = 80;
        } else if (model == 128) {
            first = 1;
            last = 8;
        }
        for (int value = first; value <= last; ++value) {
            // Model 1024 counts its channels from 1 on screen but from 0 in the stored value: the
            // entry "1" stands for 0 and "16" for 15.
            text.Format("%d", model == 1024 ? value + 1 : value);
            m_channel.AddItem(text, value);
        }
        m_channel.SelectValue(p.RadioChannel, 1);
        Show(IDC_CHANNEL_LABEL, m_channel);
    } else if (model == 2 || model == 2048 || model == 4096 || (model == 8192 && p.CorrectionPort != 2)) {
        // The count comes with the record read from the radio, so it is limited to the size of the
        // Channels array before it is used as an index bound. The value stored for an entry is its
        // index, not its name or frequency.
        const int count = std::min(m_record.ChannelCount, RadioRecord::kMaxChannels);
        for (int i = 0; i < count; ++i) {
            const RadioChannel& channel = m_record.Channels[i];
            if (model == 2)
                text.Format("%s", channel.Name);
            else
                text.Format("%s - %.5f MHz", channel.Name, channel.Frequency / 1000000.0);
            m_channel.AddItem(text, i);
        }
        m_channel.SelectValue(m_record.CurrentChannel, 1);
        Show(IDC_CHANNEL_LABEL, m_channel);
    }
    // Frequency.
    if (model == 16 || model == 512) {
        // The profile keeps megahertz, while the record keeps hertz and is divided by a million in
        // the branch below. Model 8192 comes to that branch only with CorrectionPort 2; with
        // another port it has the channel list instead.
        SetFrequencyText(p.RadioFrequency);
        Show(IDC_FREQUENCY_LABEL, m_frequency);
    } else if (model == 8 || model == 32 || (model == 8192 && p.CorrectionPort == 2)) {
        SetFrequencyText(m_record.CurrentFrequency / 1000000.0);
        Show(IDC_FREQUENCY_LABEL, m_frequency);
    }
    // Protocol.
    if (model == 2048 || model == 4096 || model == 8192) {
        // The numbers are the radio's own codes and depend on the model: 1 means "Simplex Rx" here
        // but "Transparent (char)" for model 2 below.
        for (const auto& item : { std::pair<const char*, int> { "Simplex Rx", 1 }, { "Simplex Tx", 2 },
                 { "Trimble Rx", 7 }, { "Trimble Tx", 8 }, { "Transprnt w/EOT Rx", 12 }, { "Transprnt w/EOT Tx", 13 } })
            m_protocol.AddItem(item.first, item.second);
    } else if (model == 2) {
        for (const auto& item : { std::pair<const char*, int> { "Transparent (timeout)", 0 }, { "Transparent (char)", 1 },
                 { "Packet", 2 }, { "Auto-repeater", 3 }, { "Fast Asynchronous", 4 }, { "TrimMark II/IIe", 5 },
                 { "TrimTalk 450s", 6 } })
            m_protocol.AddItem(item.first, item.second);
    }
    // HideAll emptied the list, so a count above zero means that the model has protocols.
    // Otherwise the line stays hidden; scrambling is handled the same way.
    if (m_protocol.GetCount() > 0) {
        m_protocol.SelectValue(m_record.Protocol, 1);
        Show(IDC_PROTOCOL_LABEL, m_protocol);
    }
    // Scrambling.
    if (model == 2048 || model == 8192) {
        // "Off" is code 0 and the numbers 1 to 255 stand for themselves, which makes 256 entries.
        // Model 2 knows only off and on.
        m_scrambling.AddItem("Off", 0);
        for (int i = 1; i <= 255; ++i) {
            text.Format("%d", i);
            m_scrambling.AddItem(text, i);
        }
    } else if (model == 2) {
        m_scrambling.AddItem("Off", 0);
        m_scrambling.AddItem("On", 1);
    }
    if (m_scrambling.GetCount() > 0) {
        m_scrambling.SelectValue(m_record.Scrambling, 1);
        Show(IDC_SCRAMBLING_LABEL, m_scrambling);
    }
    // Transmit power.
    if (model == 8 || model == 32 || model == 2048 || model == 4096 || model == 8192) {
        FillPowerList();
        Show(IDC_POWER_LABEL, m_power);
    }
    // Squelch and repeater.
    if (model == 2) {
        for (const auto& item :
            { std::pair<const char*, int> { "High", 0 }, { "Moderate", 1 }, { "Low", 2 }, { "Off", 3 } })
            m_squelch.AddItem(item.first, item.second);
        // For model 2 the record's SettingA holds the squelch level and SettingB the repeater
        // switch; OnSquelchChange and OnRepeaterChange write the same two fields.
        m_squelch.SelectValue(m_record.SettingA, 1);
        Show(IDC_SQUELCH_LABEL, m_squelch);
        m_repeater.AddItem("No", 0);
        m_repeater.AddItem("Yes", 1);
        m_repeater.SelectValue(m_record.SettingB, 1);
        Show(IDC_REPEATER_LABEL, m_repeater);
    }
}

// Offers the powers between the record's PowerMin and PowerMax, all in mW: a ready-made list if
// one fits, otherwise a computed series. If either limit is 0 the range is unknown and the list
// stays empty.
void CGPSDlgRadio::FillPowerList()
{
    const int low = m_record.PowerMin;
    const int high = m_record.PowerMax;
    if (low == 0 || high == 0)
        return;
    const PowerList lists[] = {
        { { 30, 100 }, 1000, { { "100 mW", 100 }, { "250 mW", 250 }, { "500 mW", 500 }, { "1 W", 1000 } } },
        { { 30, 100 }, 2000,
            { { "100 mW", 100 }, { "250 mW", 250 }, { "500 mW", 500 }, { "1 W", 1000 }, { "2 W", 2000 } } },
        { { 320, 320 }, 35000,
            { { "500 mW", 500 }, { "1 W", 1000 }, { "5 W", 5000 }, { "10 W", 10000 }, { "15 W", 15000 },
                { "20 W", 20000 }, { "35 W", 35000 } } },
        { { 10, 10 }, 1000,
            { { "10 mW", 10 }, { "20 mW", 20 }, { "50 mW", 50 }, { "100 mW", 100 }, { "200 mW", 200 },
                { "500 mW", 500 }, { "1 W", 1000 } } },
        { { 1000, 1000 }, 10000, { { "1 W", 1000 }, { "2 W", 2000 }, { "5 W", 5000 }, { "10 W", 10000 } } },
    };
    // The powers offered, in mW, with their texts.
    std::vector<std::pair<CString, int>> offered;
    // The maximum must match exactly and the minimum must be one of the two given. A radio
    // reporting 100 and 2000 fails the first list on its maximum and takes the second, from 100 mW
    // to 2 W. The first match ends the search.
    for (const PowerList& list : lists) {
        if ((low != list.minimum[0] && low != list.minimum[1]) || high != list.maximum)
            continue;
        for (const auto& item : list.items)
            offered.emplace_back(item.first, item.second);
        break;
    }
    auto text = [](int milliwatts) {
        CString t;
        // Only whole watts are written as W: 2000 gives "2 W", 1500 stays "1500 mW".
        if (milliwatts >= 1000 && milliwatts % 1000 == 0)
            t.Format("%d W", milliwatts / 1000);
        else
            t.Format("%d mW", milliwatts);
        return t;
    };
    if (offered.empty()) {
        // A radio of no ready-made list: its least and greatest power and
        // the steps of the 1-2-5 series between them, which such radios
        // take; a share of the range (2008 mW) is no power a radio offers.
        offered.emplace_back(text(low), low);
        // Both comparisons are strict, so a limit that is itself a step is not offered twice.
        // Limits of 50 and 4000 give 50, 100, 200 and 500 mW, then 1, 2 and 4 W. Equal limits give
        // a single entry.
        for (int level : { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 })
            if (level > low && level < high)
                offered.emplace_back(text(level), level);
        if (high > low)
            offered.emplace_back(text(high), high);
    }
    // The power the radio reported is the one shown, whether a list has it
    // or not.
    const int current = m_record.Power;
    const bool known = std::any_of(
        offered.begin(), offered.end(), [current](const std::pair<CString, int>& item) { return item.second == current; });
    // A reported 250 mW missing from the series above is added and sorted in between 200 and 500
    // mW. A reported 0 is no power and adds nothing.
    if (current > 0 && !known) {
        offered.emplace_back(text(current), current);
        std::stable_sort(offered.begin(), offered.end(),
            [](const std::pair<CString, int>& a, const std::pair<CString, int>& b) { return a.second < b.second; });
    }
    for (const auto& item : offered)
        m_power.AddItem(item.first, item.second);
    m_power.SelectValue(current, 0);
}

// Shared by the OmniSTAR page, which passes the rate read from the receiver, and the CDGPS page,
// which passes the profile's. The list must be empty on entry; HideAll sees to that.
void CGPSDlgRadio::FillRateList(int value)
{
    for (int rate : { 300, 600, 1200, 2400, 4800 }) {
        CString text;
        text.Format("%d", rate);
        m_rate.AddItem(text, rate);
    }
    m_rate.SelectValue(value, 1);
    Show(IDC_RATE_LABEL, m_rate);
}

// Takes beam and data rate from the record read from the receiver, but the chosen services from
// the profile. It can also change the profile, see OmniStarMode below.
void CGPSDlgRadio::FillOmnistarPage()
{
    HideAll();
    GnssProfile& p = m_store->GetProfile();
    const struct {
        const char* text;
        int hertz;
    } beams[] = { { "1557.8450 MHz (MSV-E)", 1557845000 }, { "1557.8350 MHz (MSV-C)", 1557835000 },
        { "1557.8550 MHz (MSV-W)", 1557855000 }, { "1535.1375 MHz (AM-SAT)", 1535137500 },
        { "1535.1375 MHz (AP-SAT)", 1535137500 }, { "1537.4400 MHz (EUSAT)", 1537440000 },
        { "1535.1850 MHz (OCSAT)", 1535185000 } };
    for (const auto& beam : beams)
        m_satellite.AddItem(beam.text, beam.hertz);
    // The beams are matched in whole hertz. The largest, 1557855000, still fits a 32-bit int,
    // whose limit is 2147483647, so the cast keeps the value.
    m_satellite.SelectValue(static_cast<int>(m_record.CurrentFrequency), 1);
    Show(IDC_FREQUENCY_LABEL, m_satellite);
    FillRateList(m_record.BitRate);
    // The rate is only shown on this page, not chosen. Nothing enables the list again, which is
    // fine because the page does not change while the dialog is open.
    m_rate.EnableWindow(FALSE);

    // LbandServices and the profile's OmniStarMode use the same bits: 2 for VBS and 4 for HP. A
    // value of 6 shows both boxes, a value of 2 only the VBS box, checked and disabled.
    const unsigned services = m_store->GetCurrentProfile()->Model.LbandServices;
    const bool vbs = (services & 2) != 0;
    const bool hp = (services & 4) != 0;
    if (vbs) {
        m_vbs.ShowWindow(SW_SHOW);
        // Without HP, VBS is the only service: always on.
        if (!hp) {
            m_vbs.EnableWindow(FALSE);
            p.OmniStarMode = 2;
        }
    }
    if (hp)
        m_hp.ShowWindow(SW_SHOW);
    // Comes after the forced value above, so that the box shows the mode the profile now holds.
    m_vbs.SetCheck((p.OmniStarMode & 2) != 0 ? BST_CHECKED : BST_UNCHECKED);
    m_hp.SetCheck((p.OmniStarMode & 4) != 0 ? BST_CHECKED : BST_UNCHECKED);
}

// Shows the profile's values alone. No receiver is read for this page and OnOK sends nothing, so
// the change handlers are what stores the input.
void CGPSDlgRadio::FillCdgpsPage()
{
    HideAll();
    const GnssProfile& p = m_store->GetProfile();
    SetFrequencyText(p.RadioFrequency);
    Show(IDC_FREQUENCY_LABEL, m_frequency);
    FillRateList(p.RadioRate);
}

// Also gives CB_ERR during a refill and when there is no store. Handlers that go on only with
// another value can therefore use m_store without a test of their own.
int CGPSDlgRadio::Chosen(CValueCombo& list) const
{
    return m_filled == 1 && m_store != nullptr ? list.GetSelectedValue() : CB_ERR;
}

// Written to the record, which OnOK sends for a live radio, and to the profile, from which the
// other models fill their channel list.
void CGPSDlgRadio::OnChannelChange()
{
    const int value = Chosen(m_channel);
    if (value == CB_ERR)
        return;
    m_record.CurrentChannel = value;
    m_store->GetProfile().RadioChannel = value;
}

void CGPSDlgRadio::OnProtocolChange()
{
    const int value = Chosen(m_protocol);
    if (value == CB_ERR)
        return;
    m_record.Protocol = value;
    m_store->GetProfile().RadioProtocol = value;
}

void CGPSDlgRadio::OnRateChange()
{
    const int value = Chosen(m_rate);
    if (value == CB_ERR)
        return;
    m_record.BitRate = value;
    m_store->GetProfile().RadioRate = value;
}

// Scrambling, like power, squelch and repeater below, is stored in the record only. The choice
// takes effect when OnOK sends the record; the handler leaves the profile untouched.
void CGPSDlgRadio::OnScramblingChange()
{
    const int value = Chosen(m_scrambling);
    if (value != CB_ERR)
        m_record.Scrambling = value;
}

void CGPSDlgRadio::OnPowerChange()
{
    const int value = Chosen(m_power);
    if (value != CB_ERR)
        m_record.Power = value;
}

void CGPSDlgRadio::OnSquelchChange()
{
    const int value = Chosen(m_squelch);
    if (value != CB_ERR)
        m_record.SettingA = value;
}

void CGPSDlgRadio::OnRepeaterChange()
{
    const int value = Chosen(m_repeater);
    if (value != CB_ERR)
        m_record.SettingB = value;
}

void CGPSDlgRadio::OnSatelliteChange()
{
    const int value = Chosen(m_satellite);
    if (value == CB_ERR)
        return;
    m_record.CurrentFrequency = value;
    m_store->GetProfile().RadioFrequency = value;
}

void CGPSDlgRadio::OnFrequencyKillFocus()
{
    if (m_filled == 0 || m_store == nullptr)
        return;
    CString text;
    m_frequency.GetWindowText(text);
    const double megahertz = CUnitsSettings::ParseLeadingNumber(text);
    m_record.CurrentFrequency = megahertz * 1000000.0;
    m_store->GetProfile().RadioFrequency = megahertz;
    Refresh();
}

// The box toggles itself before the click is reported, so GetCheck already gives the new state.
// Clearing VBS in a mode of 6 leaves 4, which is HP alone.
void CGPSDlgRadio::OnVbs()
{
    if (m_filled == 0 || m_store == nullptr)
        return;
    int& services = m_store->GetProfile().OmniStarMode;
    // Each box stands for its own service only.
    if (m_vbs.GetCheck() == BST_CHECKED)
        services |= 2;
    else
        services &= ~2;
}

void CGPSDlgRadio::OnHp()
{
    if (m_filled == 0 || m_store == nullptr)
        return;
    int& services = m_store->GetProfile().OmniStarMode;
    if (m_hp.GetCheck() == BST_CHECKED)
        services |= 4;
    else
        services &= ~4;
}

// For a live radio the dialog closes only after the receiver has accepted the record. On the other
// pages the handlers have already stored the input, so closing is all that is left.
void CGPSDlgRadio::OnOK()
{
    if (m_live == 1) {
        // Looked up again rather than kept from OnInitDialog, since the receiver may have been
        // disconnected while the dialog was open.
        CGnssReceiver* receiver = GnssUiConnectedReceiver();
        if (receiver == nullptr) {
            CMessageDlg box(GetCaption(), this);
            box.ShowContinue("The receiver is no longer connected. The settings were not sent to the radio.");
            return;
        }
        receiver->SetJobArgument(4, &m_record);
        // A failed send has shown the job's message; the dialog stays so
        // that the surveyor can try again or cancel.
        if (receiver->RunJob(4) != 1)
            return;
        // Reached only after a successful send, so settings the radio did not take are not saved
        // as sent.
        if (m_store != nullptr)
            m_store->SaveAsSent();
    }
    EndDialog(IDOK);
}

// Refresh only requests the layout; it is done here at the next paint, and clearing m_rearrange
// keeps later paints from repeating it. Default then gives WM_PAINT its standard handling, which
// marks the window as painted; without that the message would keep coming.
void CGPSDlgRadio::OnPaint()
{
    if (IsArrangeRequested()) {
        CRect body;
        GetClientRect(&body);
        ArrangeFrame(body);
        m_rearrange = 0;
        ArrangeGnssRows(this, body, kRadioRows, std::size(kRadioRows), GnssUiLandscape() ? 45 : 40);
    }
    Default();
}
