/*
 * Runs a side bar whose buttons drive either a total station or a GNSS receiver, depending on the
 * instrument type. Reset throws the buttons away and builds the set for the current type, and
 * LayOut places them once a layout is pending and the window has a width. Clicks arrive as
 * commands that are passed to the instrument or the GNSS controller, while the update handlers
 * read their state back into the enabling, texts and check marks. A coordinate-system warning may
 * come from another thread: its text is kept under m_warningLock and a posted message brings it to
 * the window's own thread.
 */
#include "totalstation/CT2DialogBar.h"

#include "coordsys/CCoordSysSettingsDlg.h"
#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "gnss/CGPSSerial.h"
#include "gnss/CGnssController.h"
#include "gnssui/CGPSDlgSkyPlot.h"
#include "mapview/CNDCUpdateLock.h"
#include "measure/CDistOffsetDlg.h"
#include "measure/CDlgTargetHeight.h"
#include "measure/CRefLineDlg.h"
#include "measure/CSetupManager.h"
#include "platform/sync/SyncClock.h"
#include "shell/KestrelwickApp.h"
#include "shell/KestrelwickView.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/T2BarIcons.h"
#include "ui/ToolButton.h"

namespace {

DialogTemplate MakeInstrumentBarTemplate()
{
    DialogTemplate t = MakeNamedBarTemplate(CT2DialogBar::IDD, "Instrument");
    // A bar docked at the side: narrow and tall; the buttons are made in
    // code, so the name line goes.
    t.cx = 40;
    t.cy = 100;
    t.items.clear();
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeInstrumentBarTemplate);

// Windows returns the same id for the same name throughout the session, so one registration, kept
// in the static, is enough.
UINT CoordSysWarningMessage()
{
    static const UINT id = ::RegisterWindowMessage("G2_Message");
    return id;
}
// ON_REGISTERED_MESSAGE stores the address of the id, so the message map needs a variable here and
// not a call.
const UINT g_coordSysWarningMessage = CoordSysWarningMessage();

// Decides which of the two button sets CreateButtons makes; a type other than these three gets the
// total-station set.
bool IsGnssType(int type)
{
    return type == 4 || type == 16 || type == 32;
}

// The update handlers give the keyboard focus back to the window that had
// it, so that an edit box elsewhere keeps its caret.
class FocusKeeper {
public:
    FocusKeeper()
        : m_focus(::GetFocus())
    {
    }
    ~FocusKeeper()
    {
        // The remembered window may have been destroyed while the handler ran, hence the IsWindow
        // test. Nothing is done if the focus never moved.
        if (m_focus != nullptr && ::GetFocus() != m_focus && ::IsWindow(m_focus))
            ::SetFocus(m_focus);
    }
    // A copy would give the focus back a second time, at the end of its own life.
    FocusKeeper(const FocusKeeper&) = delete;
    FocusKeeper& operator=(const FocusKeeper&) = delete;

private:
    HWND m_focus;
};

// Written only when it differs, so that the buttons do not flicker.
void SetTextIfChanged(CToolButton* button, const CString& text)
{
    if (button == nullptr)
        return;
    CString shown;
    button->GetWindowText(shown);
    if (shown != text)
        button->SetWindowText(text);
}

// Compares truth values, not numbers, so a check state of 1 and a wanted value of 2 count as
// equal. A null button, one the current set does not have, is skipped.
void SetCheckIfChanged(CToolButton* button, BOOL checked)
{
    if (button != nullptr && (button->GetCheck() != 0) != (checked != 0))
        button->SetCheck(checked);
}

} // namespace

IMPLEMENT_DYNCREATE(CT2DialogBar, CXGToolbar)

BEGIN_MESSAGE_MAP(CT2DialogBar, CXGToolbar)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_MOVE()
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(g_coordSysWarningMessage, OnCoordSysWarning)
ON_COMMAND(IdSettings, OnSettings)
ON_COMMAND(IdSearch, OnSearch)
ON_COMMAND(IdTracking, OnTracking)
ON_COMMAND(IdEdm, OnEdm)
ON_COMMAND(IdTargetHeight, OnTargetHeight)
ON_COMMAND(IdMeasureMode, OnMeasureModeButton)
ON_COMMAND(IdMeasure, OnMeasure)
ON_COMMAND(IdGpsSettings, OnGpsSettings)
ON_COMMAND(IdSkyPlot, OnSkyPlot)
ON_COMMAND(IdDop, OnDop)
ON_COMMAND(IdCenter, OnCenter)
ON_COMMAND(IdGpsMeasure, OnGpsMeasure)
ON_UPDATE_COMMAND_UI(IdSettings, OnUpdateSettings)
ON_UPDATE_COMMAND_UI(IdSearch, OnUpdateSearch)
ON_UPDATE_COMMAND_UI(IdTracking, OnUpdateTracking)
ON_UPDATE_COMMAND_UI(IdTargetHeight, OnUpdateTargetHeight)
ON_UPDATE_COMMAND_UI(IdEdm, OnUpdateEdm)
ON_UPDATE_COMMAND_UI(IdMeasureMode, OnUpdateMeasureModeButton)
ON_UPDATE_COMMAND_UI(IdMeasure, OnUpdateMeasure)
ON_UPDATE_COMMAND_UI(IdGpsSettings, OnUpdateGpsSettings)
ON_UPDATE_COMMAND_UI(IdSkyPlot, OnUpdateSkyPlot)
ON_UPDATE_COMMAND_UI(IdDop, OnUpdateDop)
ON_UPDATE_COMMAND_UI(IdCenter, OnUpdateCenter)
ON_UPDATE_COMMAND_UI(IdGpsMeasure, OnUpdateGpsMeasure)
END_MESSAGE_MAP()

CT2DialogBar::CT2DialogBar() = default;

// Takes the same lock as PostCoordinateSystemWarning, so the target is not cleared halfway through
// its being read there. OnDestroy has normally cleared it before.
CT2DialogBar::~CT2DialogBar()
{
    std::lock_guard<std::mutex> lock(m_warningLock);
    m_warningTarget = nullptr;
}

void CT2DialogBar::DoDataExchange(CDataExchange* dx)
{
    CXGToolbar::DoDataExchange(dx);
}

// Prefers the pointer that CreateButtons cached and asks the application only while there is none.
// The result can be null, so callers test it.
CT2Instrument* CT2DialogBar::Instrument() const
{
    if (m_instrument != nullptr)
        return m_instrument;
    CKestrelwickApp* app = GetApp();
    return app != nullptr ? app->GetInstrument() : nullptr;
}

CGnssController* CT2DialogBar::Gnss() const
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr ? app->GetGnssController() : nullptr;
}

// Returns null both for an unknown id and for a button the current set lacks. The bar keeps
// ownership, and the next Reset destroys the button, so callers should not hold on to the pointer.
CToolButton* CT2DialogBar::GetButton(UINT id) const
{
    switch (id) {
    case IdSettings: return m_settingsButton.get();
    case IdSearch: return m_searchButton.get();
    case IdTracking: return m_trackingButton.get();
    case IdEdm: return m_edmButton.get();
    case IdTargetHeight: return m_targetHeightButton.get();
    case IdMeasureMode: return m_measureModeButton.get();
    case IdMeasure: return m_measureButton.get();
    case IdGpsSettings: return m_gpsSettingsButton.get();
    case IdSkyPlot: return m_skyPlotButton.get();
    case IdDop: return m_dopButton.get();
    case IdCenter: return m_centerButton.get();
    case IdGpsMeasure: return m_gpsMeasureButton.get();
    default: return nullptr;
    }
}

// ---- buttons ---------------------------------------------------------------------------------

void CT2DialogBar::DestroyButtons()
{
    // Lists the buttons of both sets, since the type may have changed since they were made. A new
    // button member has to be added here, or its old window would survive a Reset.
    std::unique_ptr<CToolButton>* all[] = { &m_settingsButton, &m_searchButton, &m_trackingButton, &m_edmButton,
        &m_targetHeightButton, &m_measureModeButton, &m_measureButton, &m_gpsSettingsButton, &m_skyPlotButton,
        &m_dopButton, &m_centerButton, &m_gpsMeasureButton };
    for (std::unique_ptr<CToolButton>* button : all) {
        // The window goes first, while its C++ object still exists to receive the closing
        // messages.
        if (*button && (*button)->GetSafeHwnd() != nullptr)
            (*button)->DestroyWindow();
        button->reset();
    }
}

// Rebuilds the bar for the current instrument. The old buttons go before anything else, and
// without a window only the state is reset: no buttons are made until a Reset with a window.
void CT2DialogBar::Reset()
{
    ++m_resets;
    m_layoutPending = 1;
    DestroyButtons();
    m_searchShown = 0;
    m_keyboardHandling = 1;
    CKestrelwickApp* app = GetApp();
    // Asked of the application and not through Instrument(), whose cached pointer is renewed only
    // later, in CreateButtons.
    CT2Instrument* instrument = app != nullptr ? app->GetInstrument() : nullptr;
    // A non-null instrument implies a non-null app, so app needs no second test in this branch.
    if (instrument != nullptr && instrument->IsSetupComplete() == 1)
        SetMeasureMode(app->GetSetupManager()->GetDefaultMeasureMode());
    else
        SetMeasureMode(ModeNone);
    {
        // PostCoordinateSystemWarning may read the target from another thread. A null handle is a
        // valid value here: the warning text is then kept but no message is posted.
        std::lock_guard<std::mutex> lock(m_warningLock);
        m_warningTarget = GetSafeHwnd();
    }
    if (GetSafeHwnd() == nullptr)
        return;
    CreateButtons();
    RequestLayout();
}

void CT2DialogBar::CreateButtons()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    RegisterInstrumentBarIcons();
    // Renews the pointer that Instrument() hands to the update and command handlers, so they
    // follow a change of instrument from here on.
    m_instrument = app->GetInstrument();
    m_jobSettings = app->GetJobSettings();
    struct Spec {
        std::unique_ptr<CToolButton>* button;
        UINT id;
        UINT tooltipId;
        const char* tooltip;
        UINT icon;
        BOOL ownFont;
        int fontHeight;
        BOOL bold;
        BOOL centred;
        BOOL checkBox;
        const char* text;
    };
    // Makes one button from its row and stores it in the member the row points to. If Create
    // returns null the member stays empty, which the layout and the update helpers accept as a
    // missing button.
    auto make = [this](const Spec& s) {
        s.button->reset(CToolButton::Create(
            this, s.id, nullptr, s.icon, LoadStr(s.tooltipId, s.tooltip), s.checkBox, s.ownFont, s.fontHeight, s.bold, TRUE));
        if (!*s.button)
            return;
        if (s.centred)
            (*s.button)->SetAlign(1, FALSE);
        // A null text leaves the caption alone, whereas an empty one is written.
        if (s.text != nullptr)
            (*s.button)->SetWindowText(s.text);
    };
    if (IsGnssType(app->GetInstrumentType())) {
        // Spec holds bare character pointers, so these strings must live until the loop below has
        // made the buttons.
        const CString satellites = LoadStr(28304, "0");
        const CString dop = LoadStr(28306, "DOP");
        const Spec specs[] = {
            { &m_gpsSettingsButton, IdGpsSettings, 28314, "Instrument Settings", 2960, TRUE, 12, FALSE, TRUE, FALSE, nullptr },
            { &m_skyPlotButton, IdSkyPlot, 28303, "Show SkyPlot", 421, TRUE, 16, TRUE, FALSE, FALSE, satellites },
            { &m_dopButton, IdDop, 28305, "GPS DOP", 0, TRUE, 12, TRUE, FALSE, FALSE, dop },
            { &m_centerButton, IdCenter, 28308, "Center view on GPS position", 422, FALSE, 0, FALSE, TRUE, TRUE, nullptr },
            { &m_gpsMeasureButton, IdGpsMeasure, 28309, "Measurement", 665, TRUE, 12, TRUE, TRUE, TRUE, nullptr },
        };
        for (const Spec& s : specs)
            make(s);
    } else {
        CT2Instrument* instrument = m_instrument;
        // Decides the look of the tracking button: a model that can track gets the text "Trk" and
        // no icon, any other gets icon 422 and an empty text.
        const int canTrack = instrument->CanTrack();
        const Spec specs[] = {
            { &m_measureButton, IdMeasure, 28310, "Measurement", 665, TRUE, 12, FALSE, TRUE, TRUE, nullptr },
            { &m_measureModeButton, IdMeasureMode, 28311, "Set Measure Mode", 0, TRUE, 12, FALSE, FALSE, FALSE, nullptr },
            { &m_targetHeightButton, IdTargetHeight, 28312, "Set Target Height", 0, TRUE, 12, FALSE, FALSE, TRUE, nullptr },
            { &m_trackingButton, IdTracking, 28313, "Cursor tracking/Recenter on Shot", canTrack ? 0u : 422u, TRUE, 12,
                FALSE, TRUE, TRUE, canTrack ? "Trk" : "" },
            { &m_settingsButton, IdSettings, 28314, "Instrument Settings", 2960, FALSE, 0, FALSE, TRUE, FALSE, nullptr },
        };
        for (const Spec& s : specs)
            make(s);
        // The demonstration total station has no EDM.
        if (app->GetInstrumentType() != 3)
            make({ &m_edmButton, IdEdm, 28327, "Select EDM Mode", 0, TRUE, 12, FALSE, FALSE, FALSE, "EDM" });
        // Without this button LayOut uses no search row and full row heights, and ShowLockStatus
        // returns early.
        if (instrument->CanSearch() == 1)
            make({ &m_searchButton, IdSearch, 28315, "Search/Status", 0, TRUE, 12, FALSE, FALSE, FALSE, nullptr });
    }
    UpdateData(FALSE);
}

// Sets the flag before trying, so that if LayOut cannot work yet, for want of a window or a width,
// a later OnPaint makes up for it.
void CT2DialogBar::RequestLayout()
{
    m_layoutPending = 1;
    LayOut();
}

void CT2DialogBar::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    RequestLayout();
}

void CT2DialogBar::OnMove(int, int)
{
    // Posted by the instrument and GNSS threads only to wake the message
    // loop, whose idle update then refreshes the buttons.
}

void CT2DialogBar::OnDestroy()
{
    // A warning from the GNSS thread after this finds no window to go to.
    {
        std::lock_guard<std::mutex> lock(m_warningLock);
        m_warningTarget = nullptr;
    }
    CXGToolbar::OnDestroy();
}

// Catches up on a pending layout before painting. CPaintDC must be created even though nothing is
// drawn with it, because it validates the window; otherwise Windows would keep sending WM_PAINT.
void CT2DialogBar::OnPaint()
{
    LayOut();
    CPaintDC dc(this);
}

// Stacks the buttons from top to bottom, with one pixel between rows, and gives the measure button
// whatever height is left. The early returns leave m_layoutPending set, so the layout is tried
// again later.
void CT2DialogBar::LayOut()
{
    if (m_layoutPending != 1 || m_keyboardHandling != 1 || GetSafeHwnd() == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    const int w = client.Width();
    if (w <= 0)
        return;
    CKestrelwickApp* app = GetApp();
    const bool landscape = app != nullptr && app->IsLandscape();
    const int rowHeight = 32;
    // Used for the DOP row only, which is lower in portrait.
    const int shortRow = landscape ? 32 : 22;
    const int bottom = client.bottom;
    // This button is made only in the GNSS set, so its presence tells which set is on the bar;
    // m_settingsButton does the same for the other set below.
    if (m_gpsSettingsButton) {
        int y = client.top + 1;
        if (m_centerButton)
            m_centerButton->MoveWindow(1, y, w / 2 - 1, rowHeight);
        // Two buttons share this row. With a width of 40 the left one covers 1 to 20 and this one
        // 21 to 39; taking w - w / 2 instead of w / 2 again gives it the odd pixel.
        m_gpsSettingsButton->MoveWindow(w / 2 + 1, y, w - w / 2 - 2, rowHeight);
        y += rowHeight + 1;
        if (m_dopButton)
            m_dopButton->MoveWindow(1, y, w - 2, shortRow);
        // Moves on even when the button is missing, so the rows below keep their places.
        y += shortRow + 1;
        if (m_skyPlotButton)
            m_skyPlotButton->MoveWindow(1, y, w - 2, rowHeight);
        y += rowHeight + 1;
        if (m_gpsMeasureButton)
            m_gpsMeasureButton->MoveWindow(1, y, w - 2, bottom - 1 - y);
    }
    if (m_settingsButton) {
        int y = client.top + (landscape ? 1 : 2);
        // A bar too short for five rows of 32 squeezes the rows that can be.
        const int compact = m_searchButton && client.Height() / 5 < 32 ? static_cast<int>(32 * 0.6) : 32;
        // The limit is a height of 160: at 159 the division gives 31 and compact becomes 19, at
        // 160 it gives 32 and the rows stay full. In landscape at 159, with search and EDM
        // buttons, the rows start at 1, 21, 54, 87 and 107, and the measure button gets 31 pixels
        // from 127 on.
        if (m_searchButton) {
            m_searchButton->MoveWindow(1, y, w - 2, compact);
            y += compact + 1;
        }
        if (m_trackingButton)
            m_trackingButton->MoveWindow(1, y, w / 2 - 2, rowHeight);
        // With a width of 40 the tracking button covers 1 to 19 and this one 20 to 39.
        m_settingsButton->MoveWindow(w / 2, y, w - w / 2 - 1, rowHeight);
        y += rowHeight + 1;
        if (m_measureModeButton)
            m_measureModeButton->MoveWindow(1, y, w - 2, rowHeight);
        y += rowHeight + 1;
        if (m_targetHeightButton)
            m_targetHeightButton->MoveWindow(1, y, w - 2, compact);
        y += compact + 1;
        // Unlike the rows above, the optional EDM and search rows move y only if their button
        // exists, so a missing one leaves no gap.
        if (m_edmButton) {
            m_edmButton->MoveWindow(1, y, w - 2, compact);
            y += compact + 1;
        }
        if (m_measureButton)
            m_measureButton->MoveWindow(1, y, w - 2, bottom - 1 - y);
    }
    // Cleared before the redraw: RDW_UPDATENOW sends WM_PAINT straight away, OnPaint calls LayOut
    // again, and with the flag still set that would recurse.
    m_layoutPending = 0;
    UpdateWindow();
    RedrawWindow(nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// Sends each button through its ON_UPDATE_COMMAND_UI handler at once. FALSE keeps buttons without
// a handler from being disabled.
void CT2DialogBar::UpdateButtons()
{
    if (GetSafeHwnd() != nullptr)
        UpdateDialogControls(this, FALSE);
}

// Reports the button's check mark, which OnUpdateTracking keeps in step with the instrument. It is
// 0 when the bar has no tracking button, as in the GNSS set.
int CT2DialogBar::IsTrackingOn() const
{
    return m_trackingButton && m_trackingButton->GetCheck() ? 1 : 0;
}

void CT2DialogBar::SetCentreChecked(int checked)
{
    m_centreChecked = checked;
    SetCheckIfChanged(m_centerButton.get(), checked != 0);
}

// Runs the command as if its button had been clicked. SendMessage returns only when the handler
// has finished, so for a command with a modal dialog that is after the dialog closes. The id is
// remembered even if there is no window to send it to.
void CT2DialogBar::RunCommand(unsigned id)
{
    m_lastCommand = id;
    if (id != 0 && GetSafeHwnd() != nullptr)
        SendMessage(WM_COMMAND, id, 0);
}

// ---- update handlers ---------------------------------------------------------------------------

void CT2DialogBar::OnUpdateSettings(CCmdUI* ui)
{
    ui->Enable(TRUE);
}

void CT2DialogBar::OnUpdateSearch(CCmdUI* ui)
{
    FocusKeeper focus;
    CT2Instrument* instrument = Instrument();
    int linkUp = 0;
    if (instrument != nullptr) {
        int connection = 0, channel = 0, station = 0, remote = 0;
        instrument->GetRadioSettings(&connection, &channel, &station, &remote);
        // For this model and connection the open port decides whether the link is up; in other
        // cases IsConnected does.
        if (instrument->GetModelCode() == 0x20001 && connection == 3)
            linkUp = instrument->GetInstrumentPort().IsOpen() ? 1 : 0;
        else
            linkUp = instrument->IsConnected();
    }
    ui->Enable(instrument != nullptr && instrument->CanSearch() == 1 && linkUp == 1);
    // The update handler also refreshes the caption, so a lock gained or lost appears without a
    // click.
    ShowLockStatus();
}

void CT2DialogBar::OnUpdateTracking(CCmdUI* ui)
{
    FocusKeeper focus;
    CT2Instrument* instrument = Instrument();
    ui->Enable(instrument != nullptr && instrument->IsSetupComplete() == 1 && instrument->IsConnected() == 1);
    // A click may have changed the check mark without the instrument following; this puts the
    // instrument's own state back.
    SetCheckIfChanged(m_trackingButton.get(), instrument != nullptr && instrument->IsTrackingOn() == 1);
}

void CT2DialogBar::OnUpdateTargetHeight(CCmdUI* ui)
{
    FocusKeeper focus;
    CT2Instrument* instrument = Instrument();
    CKestrelwickApp* app = GetApp();
    if (instrument == nullptr || app == nullptr)
        return;
    ui->Enable(instrument->IsConnected() == 1);
    // The target height mode serves as the index of the observation that holds the height, so
    // caption and check mark both follow the mode.
    const double height = instrument->GetObservation(instrument->GetTargetHeightMode());
    const CString text = LoadStr(28300, "HT: ")
        + app->GetUnitsSettings()->FormatDistance(height, 0, CUnitsSettings::kUnitMetre, 0, -1);
    SetTextIfChanged(m_targetHeightButton.get(), text);
    SetCheckIfChanged(m_targetHeightButton.get(), instrument->GetTargetHeightMode() == 3);
}

void CT2DialogBar::OnUpdateEdm(CCmdUI* ui)
{
    FocusKeeper focus;
    CT2Instrument* instrument = Instrument();
    if (instrument == nullptr)
        return;
    // An empty name for mode 0 is taken to mean that there are no modes to choose from.
    ui->Enable(instrument->IsConnected() == 1 && !instrument->GetEdmModeName(0).IsEmpty());
    SetTextIfChanged(m_edmButton.get(), CString("EDM\n") + instrument->GetEdmModeShortName(instrument->GetCurrentEdmMode()));
}

void CT2DialogBar::OnUpdateMeasureModeButton(CCmdUI* ui)
{
    FocusKeeper focus;
    CT2Instrument* instrument = Instrument();
    ui->Enable(instrument != nullptr && instrument->IsConnected() == 1);
    SetTextIfChanged(m_measureModeButton.get(), GetModeLabel(m_measureMode));
}

void CT2DialogBar::OnUpdateGpsSettings(CCmdUI* ui)
{
    ui->Enable(TRUE);
}

void CT2DialogBar::OnUpdateSkyPlot(CCmdUI* ui)
{
    CGnssController* gnss = Gnss();
    ui->Enable(gnss != nullptr && gnss->IsConnected() == 1);
    if (gnss != nullptr)
        SetTextIfChanged(m_skyPlotButton.get(), gnss->GetSatellitesCaption());
}

void CT2DialogBar::OnUpdateDop(CCmdUI* ui)
{
    CGnssController* gnss = Gnss();
    ui->Enable(gnss != nullptr && gnss->IsConnected() == 1);
    // Without a controller the button is disabled and keeps its last caption.
    if (gnss != nullptr)
        SetTextIfChanged(m_dopButton.get(), gnss->GetDopCaption());
}

void CT2DialogBar::OnUpdateCenter(CCmdUI* ui)
{
    CGnssController* gnss = Gnss();
    ui->Enable(gnss != nullptr && gnss->IsConnected() == 1);
}

void CT2DialogBar::OnUpdateGpsMeasure(CCmdUI* ui)
{
    CGnssController* gnss = Gnss();
    ui->Enable(gnss != nullptr && gnss->IsConnected() == 1 && gnss->CanMeasure() == 1);
    if (gnss == nullptr)
        return;
    SetTextIfChanged(m_gpsMeasureButton.get(), gnss->GetMeasureCaption());
    // The mark shows whether a measurement is running, whatever the last click did to the button.
    SetCheckIfChanged(m_gpsMeasureButton.get(), gnss->IsMeasuring() == 1);
}

// ---- lock status and search --------------------------------------------------------------------

void CT2DialogBar::ShowLockStatus()
{
    CT2Instrument* instrument = Instrument();
    if (!m_searchButton || instrument == nullptr)
        return;
    int state = instrument->GetLockState();
    // A search started from the bar overrides the instrument's reported state, so the caption
    // reads "Search" until it ends.
    if (m_searchShown == 1)
        state = 2;
    CString text;
    switch (state) {
    case 1: text = LoadStr(28318, "LOCK"); break;
    case 2: text = LoadStr(28319, "Search"); break;
    default: text = LoadStr(28317, "No Lock"); break;
    }
    CString shown;
    m_searchButton->GetWindowText(shown);
    // This is called on every update, so the early return limits the beep to real changes of the
    // caption.
    if (shown == text)
        return;
    m_searchButton->SetWindowText(text);
    if (CKestrelwickApp* app = GetApp())
        app->Beep();
    // Painted at once because OnSearch calls the instrument right after this, before control
    // returns to the message loop.
    m_searchButton->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

namespace {
// Set while a search command runs: messages are dispatched during the
// double-click wait and the search itself.
bool g_searchRunning = false;
} // namespace

void CT2DialogBar::OnSearch()
{
    // A click dispatched by the wait below would land here again; it is dropped, not queued.
    if (g_searchRunning)
        return;
    g_searchRunning = true;
    CT2Instrument* instrument = Instrument();
    if (instrument == nullptr) {
        g_searchRunning = false;
        return;
    }
    {
        CNDCUpdateLock redrawLock;
        bool doubleClick = false;
        // Waits in ten slices, so that messages are handled in between: a double-click time of 500
        // ms gives 50 ms each. A double click ends the wait early.
        const DWORD slice = ::GetDoubleClickTime() / 10;
        for (int pass = 0; pass < 10 && !doubleClick; ++pass) {
            SleepMs(slice);
            MSG msg;
            // Drains the queue, noting a double click but still dispatching it, so no message is
            // lost to its window.
            while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_LBUTTONDBLCLK)
                    doubleClick = true;
                ::TranslateMessage(&msg);
                ::DispatchMessage(&msg);
            }
        }
        const CString title = LoadStr(28321, "Instrument Message");
        // Runs one search with the caption set to "Search". A failure is reported only if the
        // surveyor did not cancel. m_lockReleased is cleared whatever the result, so relock
        // applies to one search only.
        auto search = [&](int relock) {
            m_searchShown = 1;
            ShowLockStatus();
            int cancelled = 0;
            if (instrument->Search(relock, &cancelled) != 1 && cancelled == 0) {
                CMessageDlg box(title);
                box.ShowOk(LoadStr(28320, "Prism search failed."));
            }
            m_searchShown = 0;
            m_lockReleased = 0;
        };
        // Read after the wait, because messages dispatched there may have changed it. With lock
        // state 1 a double click searches anew and a single click releases the lock; with state 0
        // either kind of click searches; other states do nothing.
        const int lockState = instrument->GetLockState();
        if (lockState == 1 && doubleClick) {
            search(0);
        } else if (lockState == 0) {
            if (instrument->IsReflectorlessMode(instrument->GetCurrentEdmMode()) == 1) {
                CMessageDlg box(title);
                box.ShowOk(LoadStr(28320,
                    "A search cannot be initiated while the EDM mode is reflectorless. Please change the EDM mode to "
                    "non-refloctorless."));
            } else {
                // Passes 1 if the lock was last released from this button, otherwise 0. For
                // example, one click on a locked prism releases it and sets the flag, and the next
                // click searches with relock 1.
                search(m_lockReleased);
            }
        } else if (lockState == 1) {
            instrument->SetLock(0);
            m_lockReleased = 1;
        }
    }
    g_searchRunning = false;
}

// ---- the other commands ------------------------------------------------------------------------

void CT2DialogBar::OnTracking()
{
    // Hands on the button's current check state; a missing button counts as off.
    if (CT2Instrument* instrument = Instrument())
        instrument->SetTracking(m_trackingButton && m_trackingButton->GetCheck() ? 1 : 0, 1);
}

void CT2DialogBar::OnTargetHeight()
{
    CNDCUpdateLock redrawLock;
    if (m_targetHeightButton)
        m_targetHeightButton->SetCheck(FALSE);
    CDlgTargetHeight dialog(this);
    dialog.DoModal();
}

void CT2DialogBar::OnEdm()
{
    CNDCUpdateLock redrawLock;
    if (CT2Instrument* instrument = Instrument())
        instrument->ChooseEdmMode(1, 1);
}

void CT2DialogBar::OnSettings()
{
    if (CT2Instrument* instrument = Instrument())
        instrument->ShowSettingsMenu();
}

void CT2DialogBar::OnGpsSettings()
{
    if (CGnssController* gnss = Gnss())
        gnss->ShowGnssMenu();
}

void CT2DialogBar::OnSkyPlot()
{
    CKestrelwickApp* app = GetApp();
    CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr;
    // Without the project's view there is no map to hide behind the plot.
    if (frame == nullptr || frame->GetSafeHwnd() == nullptr || frame->GetProjectView() == nullptr
        || frame->GetProjectView()->GetSafeHwnd() == nullptr)
        return;
    // The controller does not re-centre the map while the plot is open.
    m_satellitesChecked = 1;
    CGPSDlgSkyPlot plot(nullptr);
    plot.DoModal();
    // DoModal returns only when the plot is closed, so the flag covers exactly the time it is
    // open.
    m_satellitesChecked = 0;
}

void CT2DialogBar::OnDop()
{
    if (CGnssController* gnss = Gnss())
        gnss->CycleDopMode();
}

void CT2DialogBar::OnCenter()
{
    if (CGnssController* gnss = Gnss())
        gnss->CentreCommand();
}

void CT2DialogBar::OnGpsMeasure()
{
    CGnssController* gnss = Gnss();
    if (gnss == nullptr)
        return;
    gnss->Measure(m_measureMode);
    // A non-null controller came from the application, so GetApp() cannot be null here.
    GetApp()->Beep();
}

// ---- the coordinate-system warning -------------------------------------------------------------

void CT2DialogBar::PostCoordinateSystemWarning(CString text)
{
    // The target is copied under the lock and used after it is released, so the lock is held only
    // briefly.
    HWND target = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_warningLock);
        // Stored before the message is posted, so the handler finds it. Only one text is kept: if
        // a second warning arrives before the first is handled, both messages show the later text.
        m_coordSysWarning = text;
        ++m_warnings;
        target = m_warningTarget;
    }
    if (target != nullptr)
        ::PostMessage(target, g_coordSysWarningMessage, 0, 0);
}

CString CT2DialogBar::GetWarning() const
{
    std::lock_guard<std::mutex> lock(m_warningLock);
    return m_coordSysWarning;
}

// Counts the warnings raised, including those for which there was no window to notify.
int CT2DialogBar::GetWarningCount() const
{
    std::lock_guard<std::mutex> lock(m_warningLock);
    return m_warnings;
}

LRESULT CT2DialogBar::OnCoordSysWarning(WPARAM, LPARAM)
{
    // Works on a copy, so the lock is not held while the boxes are open and another thread can
    // still leave a warning. The settings dialog opens after the message is closed.
    const CString text = GetWarning();
    CMessageDlg box(LoadStr(28465, "Coordinate System"));
    box.ShowOk(text);
    CCoordSysSettingsDlg settings;
    settings.RunModal(0);
    return 0;
}
