/*
 * Runs the dialog that starts and stops raw data logging in the receiver and shows the receiver's
 * log memory. Button handlers and the timer pass lambdas to m_queries, and each answer comes back
 * to OnQueryDone, which updates the members and controls and may ask the next question. A start
 * can therefore take two rounds: OnStartLogging asks for the file list, and OnQueryDone compares
 * the names and calls StartWithName. The logging state comes from the receiver when the model's
 * LoggingState is 1, otherwise from the stored profile. The start and stop buttons stay disabled
 * while a state, start or stop query is pending.
 */
#include "gnssui/CGPSDlgRawLogging.h"

#include "foundation/LoadStr.h"
#include "gnss/CGnssController.h"
#include "gnss/CGnssReceiver.h"
#include "gnssui/CGPSDlgRawFiles.h"
#include "gnssui/CGnssProfileStore.h"
#include "platform/sync/SyncClock.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

DialogTemplate MakeRawLoggingTemplate()
{
    DialogTemplate t = GnssDialogFrame(CGPSDlgRawLogging::IDD, true);
    t.cx = 152;
    t.cy = 147;
    t.AddItem("Static", "Logging Name", CGPSDlgRawLogging::IDC_NAME_LABEL, 5, 20, 60, 8, SS_LEFT);
    t.AddItem(
        "Edit", "", CGPSDlgRawLogging::IDC_NAME, 70, 18, 78, 13, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Static", "Logging Rate", CGPSDlgRawLogging::IDC_RATE_LABEL, 5, 36, 60, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CGPSDlgRawLogging::IDC_RATE, 70, 34, 78, 80,
        CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    t.AddItem("Static", "Memory Total", CGPSDlgRawLogging::IDC_TOTAL_LABEL, 5, 52, 60, 8, SS_LEFT);
    t.AddItem("Static", "", CGPSDlgRawLogging::IDC_MEMORY_TOTAL, 70, 52, 78, 8, SS_LEFT);
    t.AddItem("Static", "Memory Free", CGPSDlgRawLogging::IDC_FREE_LABEL, 5, 66, 60, 8, SS_LEFT);
    t.AddItem("Static", "", CGPSDlgRawLogging::IDC_MEMORY_FREE, 70, 66, 78, 8, SS_LEFT);
    t.AddItem(
        "Button", "Start Logging", CGPSDlgRawLogging::IDC_START, 5, 82, 70, 16, BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem(
        "Button", "Stop Logging", CGPSDlgRawLogging::IDC_STOP, 78, 82, 70, 16, BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Button", "View Files", CGPSDlgRawLogging::IDC_VIEW_FILES, 5, 100, 143, 16,
        BS_PUSHBUTTON | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeRawLoggingTemplate);

// Each pair puts a label beside its field when OnPaint lays out the body. OnPaint reserves height
// for four lines, so a row added here needs that figure changed too.
const GnssDialogRow kRawLoggingRows[] = {
    { CGPSDlgRawLogging::IDC_NAME_LABEL, CGPSDlgRawLogging::IDC_NAME },
    { CGPSDlgRawLogging::IDC_RATE_LABEL, CGPSDlgRawLogging::IDC_RATE },
    { CGPSDlgRawLogging::IDC_TOTAL_LABEL, CGPSDlgRawLogging::IDC_MEMORY_TOTAL },
    { CGPSDlgRawLogging::IDC_FREE_LABEL, CGPSDlgRawLogging::IDC_MEMORY_FREE },
};

// The receiver queries of this dialog.
enum RawLoggingQuery : int { kMemoryQuery, kLogNameQuery, kFileListQuery, kStartQuery, kStopQuery };
// The message number is obtained at run time, so it is kept in a constant that the message map
// below can name.
const UINT g_rawLoggingQueryDone = GnssQueryDoneMessage();

// One logging interval: the string resource, the text handed to LoadStr with it, and the interval
// in milliseconds that the combo stores as the item's value.
struct Rate {
    UINT id;
    const char* text;
    int ms;
};
// A row's position is also its bit number in the model's LogRateFlags and the index IntervalMs
// takes, so rows must not be reordered. Bit 4, for instance, offers "1 Sec" with the value 1000.
const Rate kRates[11] = {
    { 26810, "20 Hz", 50 },
    { 26811, "10 Hz", 100 },
    { 26812, "5 Hz", 200 },
    { 26813, "2 Hz", 500 },
    { 26814, "1 Sec", 1000 },
    { 26815, "2 Sec", 2000 },
    { 26816, "5 Sec", 5000 },
    { 26817, "10 Sec", 10000 },
    { 26818, "15 Sec", 15000 },
    { 26819, "30 Sec", 30000 },
    { 26820, "60 Sec", 60000 },
};

// The name's characters the receivers take.
bool IsNameCharacter(char c)
{
    // Plain ASCII ranges keep the test independent of the locale. The dot is refused, so a name
    // that passes has no extension and can be compared directly with the file stems in
    // OnQueryDone.
    return (c >= '0' && c <= '9') || c == '-' || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

BEGIN_MESSAGE_MAP(CGPSDlgRawLogging, CXGDialog)
ON_CBN_SELCHANGE(CGPSDlgRawLogging::IDC_RATE, OnRateChange)
ON_BN_CLICKED(CGPSDlgRawLogging::IDC_START, OnStartLogging)
ON_BN_CLICKED(CGPSDlgRawLogging::IDC_STOP, OnStopLogging)
ON_BN_CLICKED(CGPSDlgRawLogging::IDC_VIEW_FILES, OnViewFiles)
ON_EN_KILLFOCUS(CGPSDlgRawLogging::IDC_NAME, OnNameKillFocus)
ON_WM_TIMER()
ON_WM_PAINT()
ON_REGISTERED_MESSAGE(g_rawLoggingQueryDone, OnQueryDone)
END_MESSAGE_MAP()

CGPSDlgRawLogging::CGPSDlgRawLogging(CWnd* parent)
    : CXGDialog(IDD, parent)
    , m_controller(GnssUiController())
    , m_store(GnssUiProfileStore())
    , m_reportedName(std::make_shared<CString>())
{
}

CGPSDlgRawLogging::~CGPSDlgRawLogging() = default;

int CGPSDlgRawLogging::IntervalMs(int item)
{
    // The index is a row of kRates, not a position in the combo, which may hold fewer rows. Item 3
    // gives 500; anything outside 0 to 10 gives 0.
    return item >= 0 && item < 11 ? kRates[item].ms : 0;
}

void CGPSDlgRawLogging::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_NAME, m_name);
    DDX_Control(dx, IDC_RATE, m_rate);
    DDX_Text(dx, IDC_NAME, m_nameText);
    DDX_Text(dx, IDC_MEMORY_TOTAL, m_totalText);
    DDX_Text(dx, IDC_MEMORY_FREE, m_freeText);
}

BOOL CGPSDlgRawLogging::OnInitDialog()
{
    SetCaption(LoadStr(26804, "GPS Raw Data Logging"));
    SetButtonLayout(2);
    SetButton2(m_textClose);
    CXGDialog::OnInitDialog();
    SetHelpTopic("select_gps_task.htm");
    // Without a profile store there is no model row: the file button is then hidden, the rate list
    // stays empty and no length limit is set.
    const GnssModelRow* model = m_store != nullptr ? &m_store->GetCurrentProfile()->Model : nullptr;

    struct Button {
        CToolButton& button;
        UINT id;
    } buttons[] = { { m_start, IDC_START }, { m_stop, IDC_STOP }, { m_viewFiles, IDC_VIEW_FILES } };
    // The caption is read from the template's plain button before subclassing and handed back
    // through Configure, so the template stays the one place where these texts are set.
    for (Button& b : buttons) {
        CString text;
        GetDlgItem(b.id)->GetWindowText(text);
        b.button.SubclassDlgItem(b.id, this);
        b.button.Configure(this, b.id, 0, text, FALSE, FALSE, 0, FALSE);
    }
    if (model == nullptr || model->FileList == 0)
        m_viewFiles.ShowWindow(SW_HIDE);

    m_name.SetActions(CPointIdEdit::ActionKeyPadOnly, nullptr);
    if (model != nullptr && model->LogNameLimit > 0)
        m_name.SetLimitText(model->LogNameLimit);

    m_rate.ResetContent();
    // Only the rates flagged for the model are added, so a combo position need not match a kRates
    // row. Later code reads the item's value instead of its position.
    for (int i = 0; i < 11; ++i)
        if (model != nullptr && CGnssProfileStore::IsFlagSet(model->LogRateFlags, i))
            m_rate.AddItem(LoadStr(kRates[i].id, kRates[i].text), kRates[i].ms);
    // The profile keeps the rate in seconds and the combo in milliseconds: 0.5 selects the item
    // with the value 500.
    if (m_store != nullptr)
        m_rate.SelectValue(static_cast<int>(m_store->GetProfile().RawLoggingRate * 1000), 0);

    m_totalText = LoadStr(26821, "Unavailable");
    m_freeText = LoadStr(26822, "Unavailable");
    // The texts must reach the controls before UpdateState, which returns early without another
    // transfer when it has to wait for the receiver.
    UpdateData(FALSE);
    UpdateState(0);
    // The first tick comes after one second, so the memory figures follow soon after opening;
    // OnTimer then slows the pace.
    SetTimer(1, 1000, nullptr);
    return TRUE;
}

void CGPSDlgRawLogging::OnPaint()
{
    if (IsArrangeRequested() && m_start.GetSafeHwnd() != nullptr) {
        CRect body;
        GetClientRect(&body);
        ArrangeFrame(body);
        m_rearrange = 0;
        // The four lines above, the buttons below them.
        const int buttonHeight = 32;
        CRect lines = body;
        lines.bottom = std::max(lines.top + 4 * 18, body.bottom - 2 * (buttonHeight + 4) - 4);
        ArrangeGnssRows(this, lines, kRawLoggingRows, std::size(kRawLoggingRows), 45);
        const int width = body.Width() - 8;
        int y = lines.bottom + 2;
        // Both halves come from the same width so that an odd pixel is not lost. For a body 321
        // wide, width is 313: start spans 4 to 158 and stop 162 to 317, with a gap of 4.
        m_start.MoveWindow(body.left + 4, y, width / 2 - 2, buttonHeight, TRUE);
        m_stop.MoveWindow(body.left + 4 + width / 2 + 2, y, width - width / 2 - 2, buttonHeight, TRUE);
        y += buttonHeight + 4;
        m_viewFiles.MoveWindow(body.left + 4, y, width, buttonHeight, TRUE);
    }
    CXGDialog::OnPaint();
}

void CGPSDlgRawLogging::OnRateChange()
{
    const int value = m_rate.GetSelectedValue();
    // The rate goes straight into the profile, in seconds: 200 is stored as 0.2. With nothing
    // selected the profile keeps its rate.
    if (m_store != nullptr && value != CB_ERR)
        m_store->GetProfile().RawLoggingRate = value / 1000.0;
}

void CGPSDlgRawLogging::OnNameKillFocus()
{
    UpdateData(TRUE);
}

void CGPSDlgRawLogging::OnTimer(UINT_PTR id)
{
    if (id == 1) {
        // Setting the timer again under the same number replaces its interval, so after the quick
        // first tick the memory is asked for every 30 seconds.
        SetTimer(1, 30000, nullptr);
        // The answer reaches the record through the receiver's threads.
        m_queries.Ask(kMemoryQuery, [](CGnssReceiver& r) { return r.QueryMemory(); });
    }
    CXGDialog::OnTimer(id);
}

void CGPSDlgRawLogging::ShowMemory()
{
    CGnssData data;
    // When no data can be had, the texts already on screen stay.
    if (m_controller == nullptr || m_controller->GetData(data) != 1)
        return;
    const CGnssFileList& files = *data.GetFileList();
    // A value of -1 stands for a figure the receiver has not given; total and free are judged
    // separately, so one may show while the other is unavailable.
    if (files.MemoryTotal == -1)
        m_totalText = LoadStr(26829, "Unavailable");
    else
        m_totalText.Format(LoadFormatStr(26830, "%d KB").c_str(), files.MemoryTotal);
    if (files.MemoryFree == -1)
        m_freeText = LoadStr(26831, "Unavailable");
    else
        m_freeText.Format(LoadFormatStr(26832, "%d KB").c_str(), files.MemoryFree);
    // Only the two memory fields are written. UpdateData(FALSE) would also put m_nameText back
    // over a name that is being typed.
    SetDlgItemText(IDC_MEMORY_TOTAL, m_totalText);
    SetDlgItemText(IDC_MEMORY_FREE, m_freeText);
}

void CGPSDlgRawLogging::UpdateState(int justChanged)
{
    const GnssModelRow* model = m_store != nullptr ? &m_store->GetCurrentProfile()->Model : nullptr;
    if (model != nullptr && model->LoggingState == 1) {
        // The lambda holds its own reference to the string, so the query thread can still write to
        // it after the dialog has gone.
        std::shared_ptr<CString> reported = m_reportedName;
        const bool asked = m_queries.Ask(kLogNameQuery, [reported, justChanged](CGnssReceiver& r) {
            // The receiver gets a second to open or close the file.
            if (justChanged == 1)
                SleepMs(1000);
            // The buffer starts zeroed and its last byte is cleared again after the call, so the
            // copy into the string ends within the 100 bytes whatever was filled in.
            char name[100] = {};
            const int answer = r.QueryLogFileName(name);
            name[sizeof name - 1] = 0;
            *reported = name;
            return answer;
        });
        if (asked) {
            // The controls wait for the answer.
            m_start.EnableWindow(FALSE);
            m_stop.EnableWindow(FALSE);
            // The rest of the update happens in OnQueryDone under kLogNameQuery. If the question
            // was not accepted, the code falls through and shows the last known state.
            return;
        }
    } else if (m_store != nullptr) {
        const GnssProfile& profile = m_store->GetProfile();
        m_logging = profile.RawLoggingActive == 1 ? 1 : 0;
        m_nameText = m_logging == 1 ? CString(profile.RawLoggingFilename) : CString();
    }
    UpdateData(FALSE);
    EnableControls();
}

void CGPSDlgRawLogging::EnableControls()
{
    const GnssModelRow* model = m_store != nullptr ? &m_store->GetCurrentProfile()->Model : nullptr;
    const BOOL idle = m_logging == 0 ? TRUE : FALSE;
    m_start.EnableWindow(idle);
    m_rate.EnableWindow(idle);
    // The name box also needs a model that takes names: with a LogNameLimit of 0 it stays disabled
    // even when idle.
    m_name.EnableWindow(idle && model != nullptr && model->LogNameLimit > 0 ? TRUE : FALSE);
    m_stop.EnableWindow(!idle);
}

LRESULT CGPSDlgRawLogging::OnQueryDone(WPARAM kindParam, LPARAM answerParam)
{
    const int kind = static_cast<int>(kindParam);
    const int answer = static_cast<int>(answerParam);
    // The gate is told of the answer before the switch, because several cases below ask the
    // receiver something new.
    m_queries.Answered(kind);
    const GnssModelRow* model = m_store != nullptr ? &m_store->GetCurrentProfile()->Model : nullptr;
    switch (kind) {
    case kMemoryQuery:
        ShowMemory();
        break;
    case kLogNameQuery:
        // An empty reported name means that nothing is being logged. With any answer but 1, the
        // previous state and name are kept.
        if (answer == 1) {
            m_logging = m_reportedName->IsEmpty() ? 0 : 1;
            m_nameText = *m_reportedName;
        }
        UpdateData(FALSE);
        EnableControls();
        break;
    case kFileListQuery: {
        // Step 5 of the name check: the name must differ from every file
        // on the receiver, up to the first ".".
        if (answer == 1 && m_controller != nullptr) {
            CGnssData data;
            if (m_controller->GetData(data) == 1) {
                const CGnssFileList& files = *data.GetFileList();
                for (int i = 0; i < files.GetCount(); ++i) {
                    // Extensions and letter case are ignored: a file "SITE1.dat" gives the stem
                    // "SITE1", which clashes with a new name "site1".
                    CString stem = files.GetAt(i)->Name;
                    if (const int dot = stem.Find('.'); dot >= 0)
                        stem = stem.Left(dot);
                    if (stem.CompareNoCase(m_starting) == 0) {
                        ShowNameError(LoadStr(26806, "Logging name already exists."), -1);
                        EnableControls();
                        return 0;
                    }
                }
            }
        }
        StartWithName(m_starting);
        break;
    }
    case kStartQuery:
        // Only a start the receiver took is kept as logging.
        if (answer == 1 && model != nullptr && model->LoggingState == 0 && m_store != nullptr) {
            m_store->GetProfile().RawLoggingActive = 1;
            GnssSetText(m_store->GetProfile().RawLoggingFilename, m_starting);
        }
        if (answer != 1) {
            CMessageDlg box(GetCaption(), this);
            box.ShowOk("The receiver did not start logging.");
        }
        // The 1 makes UpdateState let the receiver settle before asking for its log file, and the
        // short timer brings the next memory figures forward.
        UpdateState(1);
        SetTimer(1, 1000, nullptr);
        break;
    case kStopQuery:
        m_nameText.Empty();
        m_logging = 0;
        UpdateData(FALSE);
        if (model != nullptr && model->LoggingState == 0 && m_store != nullptr) {
            m_store->GetProfile().RawLoggingActive = 0;
            m_store->GetProfile().RawLoggingFilename[0] = 0;
        }
        UpdateState(1);
        SetTimer(1, 1000, nullptr);
        break;
    default:
        break;
    }
    return 0;
}

int CGPSDlgRawLogging::ValidateName(const CString& name)
{
    const GnssModelRow* model = m_store != nullptr ? &m_store->GetCurrentProfile()->Model : nullptr;
    // A model that takes no names passes at once, even with an empty name. Otherwise the checks
    // run from empty to length to characters, and the first that fails shows its message.
    if (model == nullptr || model->LogNameLimit == 0)
        return 1;
    if (name.IsEmpty()) {
        ShowNameError(LoadStr(26805, "Logging name must be specified."), -1);
        return 0;
    }
    if (name.GetLength() > static_cast<int>(model->LogNameLimit)) {
        ShowNameError(LoadStr(26823, "Logging name exceeds maximum length."), -1);
        return 0;
    }
    for (int i = 0; i < name.GetLength(); ++i)
        if (!IsNameCharacter(name[i])) {
            // The index goes along so that the offending character gets selected: for "A B" it is
            // 1, the blank.
            ShowNameError(LoadStr(26826, "Invalid character in logging name."), i);
            return 0;
        }
    return 1;
}

void CGPSDlgRawLogging::ShowNameError(const CString& text, int position)
{
    CMessageDlg box(GetCaption(), this);
    box.ShowOk(text);
    // The focus is set after the message box has closed, so that the surveyor can correct the name
    // directly. A position of -1 selects nothing and puts the caret at the start.
    m_name.SetFocus();
    if (position >= 0)
        m_name.SetSel(position, position + 1);
    else
        m_name.SetSel(0, 0);
}

void CGPSDlgRawLogging::OnStartLogging()
{
    UpdateData(TRUE);
    if (ValidateName(m_nameText) == 0)
        return;
    // The name is kept apart from m_nameText, which a transfer from the edit box can change while
    // the receiver lists its files.
    m_starting = m_nameText;
    const GnssModelRow* model = m_store != nullptr ? &m_store->GetCurrentProfile()->Model : nullptr;
    if (model != nullptr && model->LogNameLimit > 0 && model->FileList == 1) {
        // The name is checked against the receiver's files once it has
        // listed them (which may take it many seconds).
        if (m_queries.Ask(kFileListQuery, [](CGnssReceiver& r) { return r.QueryFileList(); })) {
            m_start.EnableWindow(FALSE);
            m_stop.EnableWindow(FALSE);
        }
        // The start is not lost here: OnQueryDone calls StartWithName once the list has been
        // compared.
        return;
    }
    StartWithName(m_starting);
}

void CGPSDlgRawLogging::StartWithName(const CString& name)
{
    // The interval and name are read on the dialog's thread and copied into the lambda, so the
    // query thread touches no control or member. Without a selected rate, 0 is passed.
    const int interval = m_rate.GetSelectedValue();
    std::string file(name.c_str());
    if (m_queries.Ask(kStartQuery, [file, interval](CGnssReceiver& r) {
            return r.StartRawLogging(file.c_str(), interval == CB_ERR ? 0 : interval);
        })) {
        m_start.EnableWindow(FALSE);
        m_stop.EnableWindow(FALSE);
    }
}

void CGPSDlgRawLogging::OnStopLogging()
{
    if (m_queries.Ask(kStopQuery, [](CGnssReceiver& r) { return r.StopRawLogging(); })) {
        m_start.EnableWindow(FALSE);
        m_stop.EnableWindow(FALSE);
    }
}

void CGPSDlgRawLogging::OnViewFiles()
{
    // No memory queries are sent from this timer while the file dialog is open. That dialog is
    // destroyed at the end of the inner block, before the timer starts again.
    KillTimer(1);
    {
        CGPSDlgRawFiles files(nullptr);
        files.DoModal();
    }
    SetTimer(1, 1000, nullptr);
}

void CGPSDlgRawLogging::OnOK()
{
    if (CKestrelwickApp* app = GetApp())
        app->SaveSettings();
    CXGDialog::OnOK();
}

void CGPSDlgRawLogging::OnCancel()
{
    // Cancelling saves as well, since rate changes and the logging record are already in the
    // profile and are not undone.
    if (CKestrelwickApp* app = GetApp())
        app->SaveSettings();
    CXGDialog::OnCancel();
}
