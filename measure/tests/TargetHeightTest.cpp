// The target heights dialog driven as a user does: the height in use
// follows the EDM mode and the temporary box at once, OK never chooses the
// temporary height with the box clear, Cancel changes nothing.
#include "MeasureTestSupport.h"

#include "measure/CDlgTargetHeight.h"
#include "platform/base/PathUtil.h"
#include "records/tests/DialogTestSupport.h"
#include "ui/tests/DialogDriving.h"

namespace kw_target_height_test {

// The three heights differ (1.5 prism, 1.2 reflectorless, 2.0 temporary), so a value read back
// tells which one the dialog or the instrument used.
class TargetHeightTest : public MeasureFixture, protected DialogDriving {
protected:
    void SetUp() override
    {
        MeasureFixture::SetUp();
        SetApplicationFolder(CString(folder.c_str()));
        ASSERT_EQ(instrument->SelectModel(0x10002, 1), 1); // modes 2 and 3 reflectorless
        instrument->SetObservation(1.5, 1);
        instrument->SetObservation(1.2, 2);
        instrument->SetObservation(2.0, 3);
        // Each test starts on the prism height; the Cancel test relies on this mode still being 1
        // at the end.
        instrument->SetTargetHeightMode(1);
    }
    // Looked up anew at each call and valid only while the dialog is active, so it belongs inside
    // the queued steps, not after DoModal.
    static CDlgTargetHeight* Dialog() { return ActiveDialog<CDlgTargetHeight>(); }
    static std::string Text(UINT id)
    {
        CString t;
        Dialog()->GetDlgItemText(id, t);
        return std::string(t);
    }
    // Builds the expected text with the project's own conversion and formatting, so the comparison
    // does not depend on which unit or precision is set.
    std::string Shown(double metres) const
    {
        return std::string(units->FormatDistance(
            units->ConvertDistance(metres, CUnitsSettings::kUnitMetre, 0), 0, 0, 0, -1));
    }
};

TEST_F(TargetHeightTest, CurrentFollowsTheEdmModeAndTheTemporaryBox)
{
    struct Case {
        int edmMode;
        double current;
    };
    // EDM mode 0 measures to a prism and shows 1.5; mode 2 is reflectorless and shows 1.2. With
    // the box ticked both must show 2.0.
    for (const Case& c : { Case { 0, 1.5 }, Case { 2, 1.2 } }) {
        instrument->GetCurrentProfile().EDMMode = c.edmMode;
        std::string opened, withBox, boxCleared;
        CDlgTargetHeight dialog;
        // Every step reads the text left by the click of the step before. The strings are captured
        // by reference and checked after the dialog has closed.
        RunSteps({ [&] {
                      opened = Text(CDlgTargetHeight::IdCurrent);
                      Dialog()->GetDlgItem(CDlgTargetHeight::IdUseTemporary)->SendMessage(BM_CLICK);
                  },
            [&] {
                withBox = Text(CDlgTargetHeight::IdCurrent);
                Dialog()->GetDlgItem(CDlgTargetHeight::IdUseTemporary)->SendMessage(BM_CLICK);
            },
            [&] {
                boxCleared = Text(CDlgTargetHeight::IdCurrent);
                // Leaves by Cancel, so the second case starts from the same heights as the first.
                Dialog()->GetButton2()->SendMessage(BM_CLICK);
            } });
        dialog.DoModal();
        EXPECT_EQ(opened, Shown(c.current)) << c.edmMode;
        EXPECT_EQ(withBox, Shown(2.0)) << c.edmMode;
        EXPECT_EQ(boxCleared, Shown(c.current)) << c.edmMode;
    }
}

TEST_F(TargetHeightTest, OkWithTheBoxClearNeverChoosesTheTemporaryHeight)
{
    instrument->GetCurrentProfile().EDMMode = 3;
    CDlgTargetHeight dialog;
    RunSteps({ [] {
                  // The text is set while the box has the focus, and the focus then moves to
                  // another box, as when a user types and tabs on; the dialog takes a typed height
                  // when its box is left.
                  CWnd* box = Dialog()->GetDlgItem(CDlgTargetHeight::IdTemporary);
                  box->SetFocus();
                  box->SetWindowText("3.25");
                  Dialog()->GetDlgItem(CDlgTargetHeight::IdPrism)->SetFocus();
              },
        [] { Dialog()->GetButton1()->SendMessage(BM_CLICK); } });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Mode 3 is reflectorless, so OK selects height 2. The 3.25 typed is still kept, in
    // observation 3 and in the profile, without becoming the height in use.
    EXPECT_EQ(instrument->GetTargetHeightMode(), 2);
    EXPECT_DOUBLE_EQ(instrument->GetObservation(3), 3.25);
    EXPECT_DOUBLE_EQ(instrument->GetObservation(1), 1.5);
    EXPECT_DOUBLE_EQ(instrument->GetCurrentProfile().TargetHeightTemp, 3.25);
}

TEST_F(TargetHeightTest, CancelLeavesTheInstrumentAlone)
{
    // Two changes are pending when Cancel comes, a typed prism height and the ticked box; 1.5 and
    // mode 1 from SetUp must survive both.
    CDlgTargetHeight dialog;
    RunSteps({ [] {
                  CWnd* box = Dialog()->GetDlgItem(CDlgTargetHeight::IdPrism);
                  box->SetFocus();
                  box->SetWindowText("9");
                  Dialog()->GetDlgItem(CDlgTargetHeight::IdUseTemporary)->SendMessage(BM_CLICK);
              },
        [] { Dialog()->GetButton2()->SendMessage(BM_CLICK); } });
    dialog.DoModal();
    EXPECT_DOUBLE_EQ(instrument->GetObservation(1), 1.5);
    EXPECT_EQ(instrument->GetTargetHeightMode(), 1);
}

TEST_F(TargetHeightTest, HeightsOpenInTheProjectUnit)
{
    // Set before the dialog opens, because the boxes are filled in the unit in force at that
    // moment.
    units->SetDistanceUnits(CUnitsSettings::kUnitUsFoot, 0);
    std::string prism;
    CDlgTargetHeight dialog;
    RunSteps({ [&] {
        prism = Text(CDlgTargetHeight::IdPrism);
        Dialog()->GetButton2()->SendMessage(BM_CLICK);
    } });
    dialog.DoModal();
    // 1.5 m times 3937/1200 is 4.92125 US survey feet. Only the start of the text is compared, so
    // further digits or a unit suffix do not matter.
    EXPECT_EQ(prism.rfind("4.921", 0), 0u) << prism;
}

// The heights shown in US survey feet are rounded: boxes clicked through
// without typing keep every height as it was (in metres on the instrument),
// and a typed height keeps its digits however often its box is left.
TEST_F(TargetHeightTest, BoxesClickedThroughKeepEveryHeight)
{
    units->SetDistanceUnits(CUnitsSettings::kUnitUsFoot, 0);
    // Coarse on purpose: 1.2 m is 3.937 ft, and reading it back as 3.94 would give about 1.2009 m,
    // far outside the 1e-9 allowed below.
    units->SetDistancePrecision(2, 0);
    CDlgTargetHeight dialog;
    RunSteps({ [] {
                  Type(Dialog(), CDlgTargetHeight::IdPrism, "6.12345");
                  // The second pass leaves boxes that may have been redrawn rounded by the first;
                  // the typed 6.12345 must not turn into 6.12.
                  for (int pass = 0; pass < 2; ++pass)
                      for (UINT id : { CDlgTargetHeight::IdReflectorless, CDlgTargetHeight::IdPrism,
                               CDlgTargetHeight::IdTemporary })
                          Leave(*Dialog(), id);
              },
        [] { Dialog()->GetButton1()->SendMessage(BM_CLICK); } });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The exact US survey foot. With the international foot of 0.3048 m the prism height would be
    // off by about 4e-6 m and fail the check.
    const double metresPerUsFoot = 1200.0 / 3937.0;
    EXPECT_NEAR(instrument->GetObservation(1), 6.12345 * metresPerUsFoot, 1e-9);
    EXPECT_NEAR(instrument->GetObservation(2), 1.2, 1e-9);
    EXPECT_NEAR(instrument->GetObservation(3), 2.0, 1e-9);
}

} // namespace kw_target_height_test
using namespace kw_target_height_test;
