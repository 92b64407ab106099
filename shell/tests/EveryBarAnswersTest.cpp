// Every tool bar and dialog bar of the program in the real main frame, on
// the desktop and on both hand-held screens: each mode of the frame is
// shown with a total station (and again with a GNSS receiver) and the
// observation bar on, the idle update is run, and then no push button of a
// shown bar may be grey for want of a handler. The frame's idle update greys
// every button that neither the bar's nor the frame's command routing
// handles; a bar that handles its buttons only inside an OnCommand override
// is thus left with dead grey buttons, which is what this test catches.
#include "ProjectFixture.h"

#include "shell/MainFrame.h"

#include <set>
#include <sstream>

namespace kw_every_bar_answers_test {

struct LayoutCase {
    const char* name;
    const char* option; // a command line option, or null
    int layout;         // the chooser's answer without an option
};

const LayoutCase kLayouts[] = {
    { "desktop", "-desktop", 0 },
    { "landscape", nullptr, CKestrelwickApp::kLayoutAllegro },
    { "portrait", nullptr, CKestrelwickApp::kLayoutArcher },
};

// The frame's modes that show a bar of their own (15 shows none).
const int kModes[] = { 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
    28, 29 };

// The bars by slot, as the frame lists them.
const char* const kBarNames[CMainFrame::BarCount] = { "coding bar (CTopoToolbar1)", "CTopoToolbar3",
    "mini coding bar (CTopoToolbar2)", "CCloseViewBar", "CMapSelectToolbar", "view controls (CViewControlDlg)",
    "CLineCmdBar", "C3DCtrlBar", "CParcelToolbar", "stake bar (CStakeBar)", "CSelectPointToolbar",
    "CSelectLineToolbar", "CPointToolbar", "CDrawToolbar", "CPatternToolbar", "CResectionToolbar",
    "CLinePartitionToolbar", "CTemplateExportToolbar", "CTemplateImportToolbar", "instrument bar (CT2DialogBar)",
    "observation bar (CObsToolbar)", "CTraverseToolbar", "COffsetIntersectToolbar", "CStationOffsetToolbar",
    "CInvertTool", "CInverseToolbar", "CAreaDefineToolbar", "CSurfaceAreaToolbar", "CBaselineToolbar",
    "CMapViewBar" };

// Whether the bar's own table or the frame's routing has a command or an
// update handler for the id (the same question the idle update asks).
bool HasHandler(CWnd* bar, CFrameWnd* frame, UINT id)
{
    for (int code : { static_cast<int>(CN_COMMAND), static_cast<int>(CN_UPDATE_COMMAND_UI) }) {
        AFX_CMDHANDLERINFO info { nullptr, nullptr };
        if (bar->CWnd::OnCmdMsg(id, code, nullptr, &info))
            return true;
        AFX_CMDHANDLERINFO frameInfo { nullptr, nullptr };
        if (frame->OnCmdMsg(id, code, nullptr, &frameInfo))
            return true;
    }
    return false;
}

// A push button: what the idle update would grey without a handler.
bool IsPushButton(CWnd* control)
{
    if (!(control->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON))
        return false;
    const UINT kind = control->GetStyle() & 0x0F;
    return kind != BS_AUTOCHECKBOX && kind != BS_AUTO3STATE && kind != BS_GROUPBOX && kind != BS_AUTORADIOBUTTON;
}

} // namespace kw_every_bar_answers_test
using namespace kw_every_bar_answers_test;

class EveryBarAnswersTest : public ProjectTest, public ::testing::WithParamInterface<LayoutCase> {
protected:
    void Start()
    {
        const LayoutCase& c = GetParam();
        ASSERT_TRUE(Create("Site"));
        doc->OnNewDocument();
        app->SetProjectDoc(nullptr);
        doc.reset();
        app->SetRecentProject("Site");
        app->chooserAnswer = c.layout;
        if (c.option != nullptr)
            CommandLine({ "kestrelwick", c.option });
        else
            CommandLine({ "kestrelwick" });
        ASSERT_TRUE(app->InitInstance());
        OpenRecentProjectAtStartUp();
        ASSERT_EQ(app->IsProjectOpen(), 1);
        frame = app->GetMainFrame();
        ASSERT_NE(frame, nullptr);
        UiPumpUntilIdle();
    }

    // Every shown bar's push buttons after the idle update: the dead ones
    // ("bar class: id") are collected.
    void CheckShownBars(const char* context)
    {
        for (int slot = 0; slot < CMainFrame::BarCount; ++slot) {
            CControlBar* bar = frame->GetBar(slot);
            if (bar == nullptr || bar->GetSafeHwnd() == nullptr || !bar->IsWindowVisible())
                continue;
            const char* name = kBarNames[slot];
            seen.insert(slot);
            for (HWND child = ::GetWindow(bar->GetSafeHwnd(), GW_CHILD); child != nullptr;
                 child = ::GetWindow(child, GW_HWNDNEXT)) {
                const UINT id = static_cast<UINT>(::GetDlgCtrlID(child));
                CWnd* control = CWnd::FromHandle(child);
                if (id == 0 || id == 0xFFFF || control == nullptr || !IsPushButton(control))
                    continue;
                if (!control->IsWindowEnabled() && !HasHandler(bar, frame, id)) {
                    std::ostringstream line;
                    line << name << ": " << id << " (" << context << ")";
                    dead.insert(line.str());
                }
            }
        }
    }

    CMainFrame* frame = nullptr;
    std::set<std::string> dead;
    std::set<int> seen;
};

TEST_P(EveryBarAnswersTest, NoButtonIsGreyForWantOfAHandler)
{
    Start();
    frame->ShowObsToolbar(1);
    for (int type : { 3, 16 }) {
        app->SetInstrumentType(type);
        for (int mode : kModes) {
            frame->SetToolbarMode(mode);
            frame->ApplyToolbarMode();
            UiPumpUntilIdle();
            const std::string context = "type " + std::to_string(type) + ", mode " + std::to_string(mode);
            CheckShownBars(context.c_str());
        }
    }
    frame->SetToolbarMode(3);
    frame->ApplyToolbarMode();
    UiPumpUntilIdle();

    std::string all;
    for (const std::string& line : dead)
        all += line + "\n";
    EXPECT_TRUE(dead.empty()) << "buttons grey for want of a handler:\n" << all;
    // Every bar the frame makes was shown once (the third coding bar is
    // never shown).
    for (int slot = 0; slot < CMainFrame::BarCount; ++slot)
        if (slot != CMainFrame::BarTopo3) {
            EXPECT_TRUE(seen.count(slot)) << kBarNames[slot] << " was never shown";
        }
}

INSTANTIATE_TEST_SUITE_P(Layouts, EveryBarAnswersTest, ::testing::ValuesIn(kLayouts),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });
