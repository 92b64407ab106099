// The application object's registration and its lazily made members, and the
// message box's answers.
#include "shell/KestrelwickApp.h"

#include "foundation/UnitsSettings.h"
#include "foundation/cogo_job.h"
#include "foundation/tests/MessageBoxRecorder.h"
#include "platform/base/ResourceText.h"
#include "shell/MessageDlg.h"

#include <gtest/gtest.h>

#include <memory>

namespace kw_kestrelwick_app_test {

TEST(KestrelwickApp, RegistersItselfWhileItLives)
{
    EXPECT_EQ(GetApp(), nullptr);
    {
        CKestrelwickApp app;
        EXPECT_EQ(GetApp(), &app);
        EXPECT_EQ(app.GetLanguage(), 9);
    }
    EXPECT_EQ(GetApp(), nullptr);
}

TEST(KestrelwickApp, OneUnitsObjectAndOneClearedJobRecord)
{
    CKestrelwickApp app;
    CUnitsSettings* units = app.GetUnitsSettings();
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(app.GetUnitsSettings(), units);
    EXPECT_EQ(units->GetLengthUnit(0), 1);

    cogo_job_rec* job = app.GetJobSettings();
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(app.GetJobSettings(), job);
    EXPECT_EQ(job->scale_factor, 1.0);
    EXPECT_EQ(job->linear_unit_index, 0);
    EXPECT_EQ(job->job_text[0][0], '\0');
    EXPECT_EQ(app.GetPointDatabase(), nullptr);
}

TEST(MessageDlg, FormsAndAnswers)
{
    struct Case {
        int answer; // what the user pressed
        int yesNo; // what AskYesNo then returns
    };
    for (const Case c : { Case { IDYES, 1 }, Case { IDNO, 0 }, Case { IDCANCEL, 0 } }) {
        MessageBoxRecorder boxes(c.answer);
        CMessageDlg dialog("Title", nullptr);
        EXPECT_EQ(dialog.AskYesNo("Question?", 1, ""), c.yesNo);
        // OK and Continue boxes answer 0 whatever was pressed.
        EXPECT_EQ(dialog.ShowOk("Done.", ""), 0);
        EXPECT_EQ(dialog.ShowContinue("Next."), 0);
        ASSERT_EQ(boxes.boxes.size(), 3u);
        EXPECT_STREQ(boxes.boxes[0].caption, "Title");
        EXPECT_STREQ(boxes.boxes[0].text, "Question?");
        EXPECT_EQ(boxes.boxes[0].style & 0xF, static_cast<UINT>(MB_YESNO));
        EXPECT_EQ(boxes.boxes[0].style & MB_DEFBUTTON2, 0u);
        EXPECT_EQ(boxes.boxes[1].style & 0xF, static_cast<UINT>(MB_OK));
        EXPECT_STREQ(boxes.boxes[2].text, "Next.");
    }
    MessageBoxRecorder boxes(IDNO);
    CMessageDlg dialog("Title");
    EXPECT_EQ(dialog.AskYesNo("Question?", 0), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // Focus on "No" first.
    EXPECT_NE(boxes.boxes[0].style & MB_DEFBUTTON2, 0u);
}

} // namespace kw_kestrelwick_app_test
using namespace kw_kestrelwick_app_test;

// The warning itself, with its check box, is driven in the shell's dialog
// tests.
TEST(KestrelwickAppMemory, ShortageIsReportedFromTheMachinesFigure)
{
    AttachResourceTable();
    CKestrelwickApp app;
    MessageBoxRecorder recorder;
    // No machine has a petabyte free.
    const double limit = 1e12;
    EXPECT_EQ(app.CheckFreeMemory(limit, 0), 0);
    EXPECT_TRUE(recorder.boxes.empty());
    EXPECT_EQ(app.CheckFreeMemory(1.0, 1), 1);
    app.SetMemoryTesting(0);
    EXPECT_EQ(app.CheckFreeMemory(limit, 1), 1);
    EXPECT_TRUE(recorder.boxes.empty());
}
