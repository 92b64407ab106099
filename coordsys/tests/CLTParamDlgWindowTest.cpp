// The local transformation parameters dialog: the grid and its typing
// rules, the raw records on Close (the parameters hold only once those are
// on the disk), "Calc Scale (GPS)" and "Adjust Points".
#include "CoordSysDialogFixture.h"

#include "coordsys/CLTPairsDlg.h"
#include "coordsys/CLTParamDlg.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_job.h"
#include "platform/base/tests/FullDisk.h"
#include "platform/grid/GridCtrl.h"
#include "ui/ToolButton.h"
#include "ui/tests/ScreenFit.h"

#include <cstring>

namespace kw_clt_param_dlg_window_test {

class LTParamDlgWindowTest : public CoordSysDialogFixture {
protected:
    void SetUp() override
    {
        CoordSysDialogFixture::SetUp();
        dialog = app->GetLTParamDlg();
        dialog->Reset();
        dialog->SetChanged(0);
        p = &app->GetJobSettings()->localization;
        dialog->ShowModeless(1);
        dialog->Refresh();
        UiPumpUntilIdle();
    }

    // The end of an in-place edit of a cell; answers what the grid is told.
    LRESULT Edit(int row, int col, const char* text)
    {
        GV_DISPINFO info;
        info.hdr.hwndFrom = dialog->GetGrid()->GetSafeHwnd();
        info.hdr.idFrom = CLTParamDlg::IdGrid;
        info.hdr.code = GVN_ENDLABELEDIT;
        info.item.row = row;
        info.item.col = col;
        info.item.strText = text;
        return dialog->SendMessage(WM_NOTIFY, CLTParamDlg::IdGrid, reinterpret_cast<LPARAM>(&info));
    }

    std::string Cell(int row) const { return std::string(dialog->GetGrid()->GetItemText(row, 1)); }

    CLTParamDlg* dialog = nullptr;
    LTParameters* p = nullptr;
};

TEST_F(LTParamDlgWindowTest, TypedValuesAreTakenAsTheyStand)
{
    app->GetUnitsSettings()->SetDistanceUnits(CUnitsSettings::kUnitUsFoot, 0);
    // A unit suffix is not converted: the leading number is the value.
    EXPECT_LT(Edit(0, 1, "12.5m"), 0); // the grid keeps no typed text
    EXPECT_EQ(p->origin_north, 12.5);
    EXPECT_EQ(dialog->IsChanged(), 1);
    struct Case {
        int row;
        const char* text;
        double LTParameters::*value;
        double expected;
    };
    const Case cases[] = {
        { 1, "-3.25xyz", &LTParameters::origin_east, -3.25 },
        { 5, "1.0001", &LTParameters::scale, 1.0001 },
        { 7, "0.002", &LTParameters::slope_north, 0.002 },
        { 8, "abc", &LTParameters::slope_east, 0.0 },
    };
    for (const Case& c : cases) {
        Edit(c.row, 1, c.text);
        EXPECT_EQ(p->*c.value, c.expected) << c.text;
    }
    EXPECT_EQ(Cell(5), "1.0001000000");
    EXPECT_EQ(Cell(7), "0.00200");
    // An edit of the label column changes nothing.
    dialog->SetChanged(0);
    Edit(2, 0, "99");
    EXPECT_EQ(p->translation_north, 0.0);
    EXPECT_EQ(dialog->IsChanged(), 0);
    EXPECT_EQ(std::string(dialog->GetGrid()->GetItemText(2, 0)), "Trans North");
}

TEST_F(LTParamDlgWindowTest, TheRotationIsReadAsAnAngle)
{
    app->GetUnitsSettings()->SetAngleUnit(CUnitsSettings::kUnitDegMinSec, 0);
    Edit(4, 1, "10.3000");
    EXPECT_NEAR(p->rotation, 10.5, 1e-9);
}

// Each cell shows its parameter rounded (distances and the rotation to the
// display precision, the scale to ten decimals, the slopes to five). A cell
// opened and closed again without typing (the grid ends the edit with the
// cell's text) leaves its parameter as it was and the window unchanged.
TEST_F(LTParamDlgWindowTest, CellsOpenedWithoutTypingKeepTheParameters)
{
    const LTParameters before = [this] {
        p->origin_north = 2000000.123456;
        p->origin_east = 6000000.456789;
        p->translation_north = 12.3456789;
        p->translation_east = -0.00012345;
        p->rotation = 1.23456789;
        p->scale = 0.99994012345678;
        p->vertical_constant = 1.23456789;
        p->slope_north = 0.0000123456;
        p->slope_east = -0.0000012345;
        return *p;
    }();
    dialog->Refresh();
    UiPumpUntilIdle();
    for (int pass = 0; pass < 2; ++pass)
        for (int row = 0; row < 9; ++row)
            Edit(row, 1, Cell(row).c_str());
    EXPECT_EQ(p->origin_north, before.origin_north);
    EXPECT_EQ(p->origin_east, before.origin_east);
    EXPECT_EQ(p->translation_north, before.translation_north);
    EXPECT_EQ(p->translation_east, before.translation_east);
    EXPECT_EQ(p->rotation, before.rotation);
    EXPECT_EQ(p->scale, before.scale);
    EXPECT_EQ(p->vertical_constant, before.vertical_constant);
    EXPECT_EQ(p->slope_north, before.slope_north);
    EXPECT_EQ(p->slope_east, before.slope_east);
    EXPECT_EQ(dialog->IsChanged(), 0);
}

TEST_F(LTParamDlgWindowTest, CloseRecordsChangedParametersOnce)
{
    // Unchanged: nothing written.
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(Written().empty());
    EXPECT_FALSE(dialog->IsWindowVisible());
    dialog->ShowModeless(1);
    dialog->Refresh();
    Edit(2, 1, "0.25");
    // OK only hides: the records wait for the next Close.
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(Written().empty());
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(Written(),
        (std::vector<std::string> {
            "HA,N 0.0000,E 0.0000,TH0.2500,TE0.0000,RT0.000000000,SC1.0000000000",
            "VA,PV3,N 0.0000,E 0.0000,LZ0.0000,SO0.00000,SA0.00000,GN",
        }));
    EXPECT_EQ(dialog->IsChanged(), 0);
}

// Processing rebuilds the transformation from its HA and VA records:
// parameters the raw file refuses give way to the recorded ones, so a later
// shot goes where every adjustment or rebuild from the raw file puts it.
TEST_F(LTParamDlgWindowTest, ParametersTheRawFileRefusesGiveWayToTheRecordedOnes)
{
    Edit(2, 1, "5.0");
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    ASSERT_EQ(Written().size(), 2u);
    const LTParameters recorded = *p;
    // Where the transformation in force puts a measured grid position.
    auto shot = [&](double* east, double* north, double* elevation) {
        *east = 1000.0;
        *north = 2000.0;
        *elevation = 100.0;
        dialog->Transform(east, north, elevation, nullptr, nullptr, nullptr);
    };
    struct Case {
        const char* action;
        void (*record)(CLTParamDlg*);
    };
    const Case cases[] = {
        { "Close", [](CLTParamDlg* d) { d->SendMessage(WM_COMMAND, IDCANCEL, 0); } },
        { "Adjust Points", [](CLTParamDlg* d) { d->OnAdjustPoints(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        dialog->ShowModeless(1);
        dialog->Refresh();
        // A rotation and a scale the crew typed.
        Edit(4, 1, "30.0");
        Edit(5, 1, "1.002");
        ASSERT_EQ(p->scale, 1.002);
        const size_t before = Written().size();
        MessageBoxRecorder yes(IDYES);
        {
            FullDiskOnWrite full(1, "job.raw");
            c.record(dialog);
            EXPECT_TRUE(full.Fired());
        }
        std::string told;
        for (const RecordedBox& box : yes.boxes)
            told += std::string(box.text) + "\n";
        EXPECT_EQ(Written().size(), before) << "no record of the refused parameters";
        EXPECT_NE(told.find("Local transformation not changed: the raw file "), std::string::npos) << told;
        EXPECT_NE(told.find("No space left on device"), std::string::npos) << told;
        EXPECT_EQ(dialog->IsChanged(), 0);
        EXPECT_EQ(p->rotation, recorded.rotation);
        EXPECT_EQ(p->scale, recorded.scale);
        EXPECT_EQ(p->translation_north, recorded.translation_north);
        EXPECT_EQ(Cell(5), "1.0000000000");
        double east = 0, north = 0, elevation = 0;
        shot(&east, &north, &elevation);
        EXPECT_EQ(east, 1000.0);
        EXPECT_EQ(north, 2005.0);
        // The project rebuilt from its raw file has the same transformation.
        dialog->Reset();
        ASSERT_TRUE(app->GetRawFile()->OpenAndProcess(rawPath, CRawFile::kModeRecompute));
        double rebuiltEast = 0, rebuiltNorth = 0, rebuiltElevation = 0;
        shot(&rebuiltEast, &rebuiltNorth, &rebuiltElevation);
        EXPECT_EQ(rebuiltEast, east);
        EXPECT_EQ(rebuiltNorth, north);
        EXPECT_EQ(rebuiltElevation, elevation);
    }
    // With room again the change is recorded and holds.
    dialog->ShowModeless(1);
    dialog->Refresh();
    Edit(5, 1, "1.002");
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(p->scale, 1.002);
    EXPECT_EQ(Written().back().substr(0, 3), "VA,");
}

TEST_F(LTParamDlgWindowTest, CalcScaleIsOffWithoutAReceiver)
{
    EXPECT_FALSE(dialog->GetToolButton(CLTParamDlg::IdCalcScale)->IsWindowEnabled());
    dialog->OnCalcScale();
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(dialog->IsChanged(), 0);
    EXPECT_TRUE(dialog->GetPendingNote().IsEmpty());
}

TEST_F(LTParamDlgWindowTest, AdjustPointsAnsweredNoWritesNothing)
{
    Edit(3, 1, "1.5");
    {
        MessageBoxRecorder no(IDNO);
        dialog->OnAdjustPoints();
        ASSERT_EQ(no.boxes.size(), 1u);
        EXPECT_NE(no.boxes[0].style & MB_YESNO, 0u);
    }
    EXPECT_TRUE(Written().empty());
    EXPECT_EQ(dialog->IsChanged(), 1);
    // Yes: the parameter records, then the note, before re-processing. The
    // project has no coordinate system yet: re-processing the GNSS positions
    // asks for one, and the crew takes the one shown.
    MessageBoxRecorder yes(IDYES);
    std::string shownSystem;
    AcceptSettingsDialogOnceOpen(shownSystem);
    dialog->OnAdjustPoints();
    EXPECT_FALSE(shownSystem.empty()) << "the settings dialog was shown";
    EXPECT_EQ(std::string(app->GetHorizontalSystem()), shownSystem);
    const std::vector<std::string> written = Written();
    ASSERT_GE(written.size(), 3u);
    EXPECT_EQ(written[0].substr(0, 3), "HA,");
    EXPECT_EQ(written[1].substr(0, 3), "VA,");
    EXPECT_NE(written[2].find("GPS Position Adjustment"), std::string::npos) << written[2];
    EXPECT_EQ(dialog->IsChanged(), 0);
    // Again with nothing changed (the project has its system now): only
    // the note.
    const size_t before = Written().size();
    dialog->OnAdjustPoints();
    const std::vector<std::string> again = Written();
    ASSERT_EQ(again.size(), before + 1);
    EXPECT_NE(again.back().find("GPS Position Adjustment"), std::string::npos);
}

TEST_F(LTParamDlgWindowTest, ModifyCalibrationPointsSwapsToThePairs)
{
    dialog->OnModifyPoints();
    EXPECT_FALSE(dialog->IsWindowVisible());
    CLTPairsDlg* pairs = app->GetLTPairsDlg();
    EXPECT_TRUE(pairs->IsWindowVisible());
    EXPECT_EQ(pairs->GetPage(), 0);
    pairs->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(pairs->IsWindowVisible());
    EXPECT_TRUE(dialog->IsWindowVisible());
}

TEST_F(LTParamDlgWindowTest, WritesPicturesOfEachScreen)
{
    *p = { 1000.0, 5000.0, 0.125, -0.25, 0.5, 1.00001, 0.05, 0.0001, -0.0002 };
    ForEachScreen("coordsys_ltparams", [&](const std::string& file) {
        dialog->HideModeless();
        dialog->ShowModeless(1);
        dialog->Refresh();
        UiPumpUntilIdle();
        EXPECT_TRUE(Render(*dialog, file));
        CRect grid, client;
        dialog->GetGrid()->GetWindowRect(&grid);
        dialog->ScreenToClient(&grid);
        dialog->GetClientRect(&client);
        EXPECT_LE(grid.right, client.right);
        EXPECT_LE(grid.bottom, client.bottom - 32);
        // Every button's title fits it, however narrow the screen, and the
        // grid starts below the buttons.
        for (UINT id : { CLTParamDlg::IdCalcScale, CLTParamDlg::IdAdjustPoints, CLTParamDlg::IdModifyPoints }) {
            CToolButton* button = dialog->GetToolButton(id);
            ExpectTitleFits(button);
            CRect box;
            button->GetWindowRect(&box);
            dialog->ScreenToClient(&box);
            EXPECT_LT(box.bottom, grid.top);
        }
    });
}

} // namespace kw_clt_param_dlg_window_test
using namespace kw_clt_param_dlg_window_test;
