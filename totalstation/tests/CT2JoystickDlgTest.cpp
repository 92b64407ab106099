// The joystick dialog against the robotic GeoCOM model: the moves the
// arrow keys, Enter, the buttons and closing send, in order.
#include "T2ToolbarFixture.h"

#include "totalstation/CT2JoystickDlg.h"

#include <functional>
#include <regex>

using namespace t2test;

namespace kw_ct2_joystick_dlg_test {

class JoystickTest : public ToolbarFixture {
protected:
    void SetUp() override
    {
        ToolbarFixture::SetUp();
        // The level poll goes unanswered.
        StandStill({ "%R1Q,2003," });
        ConnectRobot();
    }
    // Runs the dialog; `act` works in it, then "Close" ends it.
    void Run(std::function<void(CT2JoystickDlg*)> act)
    {
        CT2JoystickDlg dialog;
        UiQueueIdleAction([&] {
            act(&dialog);
            dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        dialog.DoModal();
    }
    static void Key(CT2JoystickDlg* dialog, UINT vk)
    {
        MSG msg {};
        msg.hwnd = dialog->GetSafeHwnd();
        msg.message = WM_KEYDOWN;
        msg.wParam = vk;
        EXPECT_TRUE(dialog->PreTranslateMessage(&msg));
    }
    // The moves sent since `from`: "h,v" for a move, "stop" for a stop.
    std::vector<std::string> Moves(size_t from) const
    {
        const std::string sent = t2test::GeoComAsTabled(fake.Received().substr(from));
        std::vector<std::string> moves;
        const std::regex move(R"(%R1Q,6004,6004:(-?[0-9.]+),(-?[0-9.]+)|%R1Q,6002,6002:0)");
        for (auto it = std::sregex_iterator(sent.begin(), sent.end(), move); it != std::sregex_iterator(); ++it)
            moves.push_back((*it)[1].matched ? (*it)[1].str() + "," + (*it)[2].str() : "stop");
        return moves;
    }
};

using MoveList = std::vector<std::string>;

TEST_F(JoystickTest, EachFurtherPressGoesFasterUntilItWrapsToOne)
{
    const size_t before = fake.Received().size();
    Run([](CT2JoystickDlg* d) {
        for (int i = 0; i < 4; ++i)
            Key(d, VK_UP);
        EXPECT_EQ(d->GetLastSpeed(), 1);
    });
    // Up raises the telescope: the zenith angle falls. Closing while moving stops.
    EXPECT_EQ(Moves(before), (MoveList { "0.000000,-0.060000", "0.000000,-0.130000", "0.000000,-0.260000",
                                  "0.000000,-0.060000", "stop" }));
}

TEST_F(JoystickTest, AnotherArrowWhileMovingStopsAndTheNextStartsSlow)
{
    const size_t before = fake.Received().size();
    Run([](CT2JoystickDlg* d) {
        Key(d, VK_UP);
        Key(d, VK_LEFT);
        EXPECT_EQ(d->IsStopped(), 1);
        Key(d, VK_LEFT);
        Key(d, VK_RETURN);
    });
    // Closing after a stop sends nothing more.
    EXPECT_EQ(Moves(before), (MoveList { "0.000000,-0.060000", "stop", "0.060000,0.000000", "stop" }));
}

TEST_F(JoystickTest, EnterWhileStoppedStopsAgainAndButtonsMoveAtTheirSpeed)
{
    const size_t before = fake.Received().size();
    Run([](CT2JoystickDlg* d) {
        Key(d, VK_RETURN);
        d->SendMessage(WM_COMMAND, MAKEWPARAM(CT2JoystickDlg::ButtonFor(CT2JoystickDlg::KeyRight, 3), BN_CLICKED), 0);
        d->SendMessage(WM_COMMAND, MAKEWPARAM(CT2JoystickDlg::ButtonFor(CT2JoystickDlg::KeyDown, 2), BN_CLICKED), 0);
        EXPECT_TRUE(UiRenderWindowToPng(d->GetSafeHwnd(), TestOutputPath("ts_joystick.png").c_str()));
    });
    EXPECT_EQ(Moves(before), (MoveList { "stop", "-0.260000,0.000000", "0.000000,0.130000", "stop" }));
}

} // namespace kw_ct2_joystick_dlg_test
using namespace kw_ct2_joystick_dlg_test;
