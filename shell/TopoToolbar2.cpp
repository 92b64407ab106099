/*
 * Runs the slim bar that takes the coding bar's place when that is minimised, with one row of four
 * buttons: restore, main menu, view controls and instrument. The main frame holds the on/off state
 * of the last two; Activate copies it into the buttons and OnCommand writes a click back. Activate
 * has to come before the first layout, because OnPaint moves buttons that it attaches.
 */
#include "shell/TopoToolbar2.h"

#include "foundation/LoadStr.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MenuMain.h"

#include <algorithm>

namespace {

// Four buttons of 49 units, one unit apart, fill 199 of the 200 units until OnPaint sets the real
// sizes.
DialogTemplate MakeTopoToolbar2Template()
{
    DialogTemplate t;
    t.id = CTopoToolbar2::IDD;
    t.cx = 200;
    t.cy = 10;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    t.AddItem("Button", "", CTopoToolbar2::IdRestore, 0, 0, 49, 10, BS_OWNERDRAW);
    t.AddItem("Button", "Start", CTopoToolbar2::IdStart, 50, 0, 49, 10, BS_OWNERDRAW);
    t.AddItem("Button", "Controls", CTopoToolbar2::IdViewControls, 100, 0, 49, 10, BS_OWNERDRAW);
    t.AddItem("Button", "Instrument", CTopoToolbar2::IdInstrument, 150, 0, 49, 10, BS_OWNERDRAW);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeTopoToolbar2Template);

} // namespace

IMPLEMENT_DYNCREATE(CTopoToolbar2, CXGToolbar)

BEGIN_MESSAGE_MAP(CTopoToolbar2, CXGToolbar)
ON_WM_PAINT()
ON_UPDATE_COMMAND_UI(CTopoToolbar2::IdStart, OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(CTopoToolbar2::IdRestore, OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(CTopoToolbar2::IdViewControls, OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(CTopoToolbar2::IdInstrument, OnUpdateAlwaysEnabled)
END_MESSAGE_MAP()

CTopoToolbar2::CTopoToolbar2() = default;

CTopoToolbar2::~CTopoToolbar2() = default;

// Activate uses the answer without a null check, so each ID in its table needs a case here.
CToolButton* CTopoToolbar2::GetButton(UINT id)
{
    switch (id) {
    case IdStart: return &m_start;
    case IdRestore: return &m_restore;
    case IdViewControls: return &m_viewControls;
    case IdInstrument: return &m_instrument;
    default: return nullptr;
    }
}

void CTopoToolbar2::Activate()
{
    if (GetSafeHwnd() == nullptr)
        return;
    CKestrelwickApp* app = GetApp();
    if (m_configured == 0) {
        m_configured = 1;
        const CString startTip = CString(LoadStr(21958, "Kestrelwick")) + LoadStr(24393, " Menu");
        struct ButtonInfo {
            UINT id;
            UINT icon;
            CString tooltip;
            BOOL check;
        };
        // Icon 724 is not registered here but by the coding bar's first Activate. The TRUE entries
        // are the two show/hide buttons.
        const ButtonInfo buttons[] = {
            { IdStart, 0, startTip, FALSE },
            { IdRestore, 724, LoadStr(24390, "Restore Main Toolbar"), FALSE },
            { IdViewControls, 0, LoadStr(24391, "Show/Hide View Controls"), TRUE },
            { IdInstrument, 0, LoadStr(24392, "Show/Hide Instrument Toolbar"), TRUE },
        };
        for (const ButtonInfo& info : buttons) {
            CToolButton* button = GetButton(info.id);
            if (button->GetSafeHwnd() == nullptr)
                button->SubclassDlgItem(info.id, this);
            button->Configure(this, info.id, info.icon, info.tooltip, info.check, TRUE, 12, FALSE);
        }
    }
    // Done at every call and not just the first, since the frame's settings may have changed since
    // the last one. The main frame must exist by now.
    if (app != nullptr) {
        CMainFrame* frame = app->GetMainFrame();
        m_instrument.SetCheck(frame->GetMiniInstrumentBar() != 0, TRUE);
        m_viewControls.SetCheck(frame->GetMiniViewControls() != 0, TRUE);
    }
    m_keyboardHandling = 1;
    m_activated = 1;
    Invalidate();
}

BOOL CTopoToolbar2::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    CKestrelwickApp* app = GetApp();
    if (HIWORD(wParam) == BN_CLICKED && app != nullptr) {
        CMainFrame* frame = app->GetMainFrame();
        switch (id) {
        case IdStart: app->GetMainMenu()->Open(0); return TRUE;
        case IdRestore: frame->ShowTopoToolbar2(0); return TRUE;
        // The button's check is taken as the wanted state, so it has to have flipped before the
        // click arrives.
        case IdViewControls: frame->SetMiniViewControls(m_viewControls.GetCheck() ? 1 : 0); return TRUE;
        case IdInstrument: frame->SetMiniInstrumentBar(m_instrument.GetCheck() ? 1 : 0); return TRUE;
        default: break;
        }
    }
    return CXGToolbar::OnCommand(wParam, lParam);
}

// The commands arrive through OnCommand: without a state handler the idle
// update would grey the four buttons.
void CTopoToolbar2::OnUpdateAlwaysEnabled(CCmdUI* ui)
{
    ui->Enable(TRUE);
}

void CTopoToolbar2::OnPaint()
{
    if (m_activated != 0 && m_layoutPending != 0) {
        m_layoutPending = 0;
        CRect client;
        GetClientRect(&client);
        // A quarter of at most 400 pixels, less one for the gap. At width 320 each button is 79
        // wide and they start at 1, 81, 161 and 241, so the last ends at 320.
        const int width = std::min(static_cast<int>(client.Width()), 400) / 4 - 1;
        CToolButton* order[] = { &m_restore, &m_start, &m_viewControls, &m_instrument };
        int x = client.left + 1;
        for (CToolButton* button : order) {
            button->MoveWindow(x, client.top, width, client.Height());
            x += width + 1;
        }
    }
    // Validates the update region, which ends the paint request even though nothing is drawn here.
    CPaintDC dc(this);
}
