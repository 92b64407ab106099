// What the staking tests share: the measurement tests' project (station 1
// at N 5000 E 1000 EL 100 with its backsight due north), a map, and a stake
// bar window on a host of its own, set up and past its settling time.
#pragma once

#include <cmath>

#include "measure/tests/MeasureTestSupport.h"
#include "mapview/tests/MapTestSupport.h"

#include "foundation/cogo_values.h"
#include "model/LandXmlRootCollections.h"
#include "roads/CAlignment.h"
#include "roads/CCoordGeom.h"
#include "roads/CoordGeomElements.h"
#include "platform/win/tests/ModalSteps.h"
#include "shell/MainFrame.h"
#include "shell/ReportViewerDlg.h"
#include "stakeout/CStakeBar.h"
#include "stakeout/CStakeController.h"
#include "stakeout/CZeroPlateDlg.h"

// Gives the alignment one straight line from (E e1, N n1) to (E e2, N n2),
// stations from 0.
inline void AddStraightLine(CAlignment& alignment, double e1, double n1, double e2, double n2)
{
    alignment.SetStaStart(0.0);
    alignment.SetLength(std::hypot(e2 - e1, n2 - n1));
    auto* geometry = new CCoordGeom(alignment.GetCoordGeomCollection());
    alignment.GetCoordGeomCollection()->AddTail(geometry);
    cogo_point_rec a, b;
    cogo_point_init(&a);
    cogo_point_init(&b);
    a.east = e1;
    a.north = n1;
    b.east = e2;
    b.north = n2;
    a.elevation = b.elevation = 100.0;
    auto* line = new CLine(geometry);
    line->SetFromPoints(&a, &b);
    geometry->GetGeometry().AddTail(line);
}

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

    // Presses Store Point, answers the results with Save Raw Data, and a
    // question that comes (the catch point setback) with `answer` (IDYES or
    // IDNO); a following turning dialog is continued.
    void StoreRawData(int answer = IDNO)
    {
        scripted.answers.clear();
        scripted.answers.push_back(answer);
        RunSteps({ [] {
                      CReportViewerDlg* viewer = ActiveDialog<CReportViewerDlg>();
                      ASSERT_NE(viewer, nullptr);
                      viewer->SendMessage(WM_COMMAND, CXGDialog::IdButton3, 0);
                  },
            [] {
                if (CZeroPlateDlg* turning = ActiveDialog<CZeroPlateDlg>())
                    turning->SendMessage(WM_COMMAND, IDOK, 0);
            } });
        bar.SendMessage(WM_COMMAND, CStakeBar::IDC_STORE_POINT, 0);
        UiPumpUntilIdle();
    }

    void Settle()
    {
        UiAdvanceClock(CStakeBar::kSettleDelay);
        UiPumpUntilIdle();
        ASSERT_EQ(bar.IsReady(), 1);
    }

    // The bar at the foot of its host, which is brought over the map so
    // that the pointer meets the bar's buttons.
    void ShowBar(int width = 320, int height = 240)
    {
        host.MoveWindow(0, 0, width, height);
        host.BringWindowToTop();
        bar.MoveWindow(0, height - 90, width, 90);
        bar.ShowWindow(SW_SHOW);
        bar.Invalidate();
        UiPumpUntilIdle();
    }

    CNDCView* view() const { return map.view; }
    const CStakeBar::StakePage& Page() const { return bar.GetShownPage(); }

    MapHarness map;
    CWnd host;
    CStakeBar bar;
};
