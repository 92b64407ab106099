// What the tests of choosing what to stake share: the measurement tests'
// project with its points on a table of their own (as a project load leaves
// them), control points 1 and 2 with the setup on 1, design points 10, 11
// and 12 to stake out, the demo total station, and the main frame's bars.
#pragma once

#include "measure/tests/MeasureTestSupport.h"

#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CStakingList.h"
#include "platform/win/tests/ModalSteps.h"
#include "roads/CAlignment.h"
#include "shell/DbfContext.h"
#include "stakeout/CStakeBar.h"
#include "stakeout/CStakeController.h"
#include "stakeout/CStkPntDlg.h"
#include "stakeout/CZeroPlateDlg.h"
#include "ui/ToolButton.h"

#include <cmath>
#include <memory>

class StakeEntryFixture : public MeasureFixture {
protected:
    void SetUp() override
    {
        MeasureFixture::SetUp();
        frame = std::make_unique<BarFrame>(app.get(), 320, 240);
        units->SetDistancePrecision(3, 0);
        app->SetInstrumentType(3);
        // The project's points on a table of their own, as a project load
        // leaves them: the staking list keeps its orders there.
        points = std::make_unique<CCgPoints>();
        ASSERT_EQ(points->OpenOrCreate(PathOf("job.dbf")), 1);
        ASSERT_EQ(points->LoadFromTable(), 1);
        database->AttachCollection(points.get());
        theLandXmlDocument.SetProjectPoints(points.get());
        SetUpStation();
        // 1 and 2 are the control points of the setup.
        Store(Point("10", 5010.0, 1010.0, 100.5, "HUB"), 2);
        Store(Point("11", 5020.0, 1010.0, 100.6, "HUB"), 2);
        Store(Point("12", 5030.0, 1020.0, 100.7, "NAIL"), 2);
        controller = app->GetStakeController();
    }

    void TearDown() override
    {
        if (CStakingList* list = theLandXmlDocument.GetStakingList()) {
            list->RemoveAll();
            list->SetUseList(0);
        }
        theLandXmlDocument.SetProjectPoints(nullptr);
        database->AttachCollection(nullptr);
        points.reset();
        app->GetDbfContext()->Close();
        frame.reset();
        MeasureFixture::TearDown();
    }

    void Connect() { ASSERT_EQ(instrument->Connect(), 1); }

    // A main window of the layout's size on a screen of that size (the
    // desktop keeps its emulated 320 by 240 dialogs).
    void UseScreen(int width, int height, int layout, bool landscape)
    {
        frame.reset();
        UiUseHeadless(width, height);
        app->SetLayout(layout);
        app->SetLandscape(landscape);
        if (layout != 1947)
            app->SetEmulatedScreenSize(width, height);
        frame = std::make_unique<BarFrame>(app.get(), width, height);
    }

    cogo_point_rec Stored(const char* id)
    {
        cogo_point_rec record;
        cogo_point_init(&record);
        database->FindPoint(id)->ToCogoPoint(&record);
        return record;
    }

    CStkPntDlg* Open(const cogo_point_rec* design)
    {
        EXPECT_EQ(controller->StakePoint(design), 1);
        UiPumpUntilIdle();
        return controller->GetPointStakingDialog();
    }

    CWnd* Item(UINT id) { return dialog()->GetDlgItem(id); }
    CStkPntDlg* dialog() { return controller->GetPointStakingDialog(); }

    void Click(UINT id)
    {
        UiClickCenter(Item(id)->GetSafeHwnd());
        UiPumpUntilIdle();
    }

    // Types into a box and leaves it for the Point ID box (or, leaving the
    // Point ID box, for the description).
    void Type(UINT id, const char* text)
    {
        Item(id)->SetFocus();
        Item(id)->SetWindowText("");
        UiTypeText(text);
        UiPumpUntilIdle();
        Item(id == CStkPntDlg::IdPointId ? CStkPntDlg::IdDescription : CStkPntDlg::IdPointId)->SetFocus();
        UiPumpUntilIdle();
    }

    bool Enabled(UINT id) { return Item(id)->IsWindowEnabled() != FALSE; }
    bool Visible(UINT id) { return Item(id)->IsWindowVisible() != FALSE; }
    bool StakeEnabled() { return dialog()->GetButton1()->IsWindowEnabled() != FALSE; }
    CString DesignId() { return dialog()->GetDesignPoint().id; }

    // Stake Point, with Continue on the turning dialog a total station shows.
    void StakeIt()
    {
        UiQueueIdleAction([] {
            if (CZeroPlateDlg* turning = ActiveDialog<CZeroPlateDlg>())
                turning->SendMessage(WM_COMMAND, IDOK, 0);
        });
        dialog()->SendMessage(WM_COMMAND, IDOK, 0);
        UiPumpUntilIdle();
    }

    std::unique_ptr<CCgPoints> points;
    std::unique_ptr<BarFrame> frame;
    CStakeController* controller = nullptr;
};

