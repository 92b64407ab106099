// What the staking tests share: the measurement tests' project (station 1
// at N 5000 E 1000 EL 100 with its backsight due north), a map, and a stake
// bar window on a host of its own, set up and past its settling time.
#pragma once

#include "measure/tests/MeasureTestSupport.h"
#include "mapview/tests/MapTestSupport.h"

#include "foundation/cogo_values.h"
#include "platform/win/tests/ModalSteps.h"
#include "shell/MainFrame.h"
#include "shell/ReportViewerDlg.h"
#include "stakeout/CStakeBar.h"
#include "stakeout/CStakeController.h"
#include "stakeout/CZeroPlateDlg.h"

class StakeFixture : public MeasureFixture {
protected:
    void SetUp() override
    {
        MeasureFixture::SetUp();
        map.Open(app.get());
        UiSetManualClock(true);
        host.CreateEx(0, "Static", "frame", WS_POPUP | WS_VISIBLE, CRect(0, 0, 320, 240), nullptr, 0);
        ASSERT_TRUE(bar.Create(&host, CStakeBar::IDD, CBRS_BOTTOM, CStakeBar::IDD));
        units->SetDistancePrecision(3, 0);
        app->SetStakeTolerance(0.03);
        app->SetRoboticStaking(0);
        app->SetStakeRefMode(0);
        app->SetInstrumentType(2);
        SetUpStation();
    }

    void TearDown() override
    {
        map.Close(app.get());
        MeasureFixture::TearDown();
    }

    // Point staking of the design point, settled.
    void StakePoint(const cogo_point_rec& design)
    {
        // A total station first shows the turning dialog: Continue.
        UiQueueIdleAction([] {
            if (CZeroPlateDlg* turning = ActiveDialog<CZeroPlateDlg>())
                turning->SendMessage(WM_COMMAND, IDOK, 0);
        });
        bar.StartPointStaking(&design, nullptr, 1, 0, 0.0, 0.0);
        Settle();
    }

    void Settle()
    {
        UiAdvanceClock(CStakeBar::kSettleDelay);
        UiPumpUntilIdle();
        ASSERT_EQ(bar.IsReady(), 1);
    }

    CNDCView* view() const { return map.view; }
    const CStakeBar::StakePage& Page() const { return bar.GetShownPage(); }

    MapHarness map;
    CWnd host;
    CStakeBar bar;
};
