// Point scan: the count of a window, the serpentine order of the grid, the
// time estimate, cancelling, errors and a pulled cable, against a scripted
// GeoCOM instrument that turns and a recording setup manager.
#include "T2ToolbarFixture.h"

#include "foundation/UnitsSettings.h"
#include "shell/MenuDlg.h"
#include "totalstation/CT2PointScanDlg.h"
#include "ui/ProgressWindow.h"
#include "ui/tests/DialogDriving.h"

#include <functional>
#include <regex>

using namespace t2test;

namespace kw_ct2_point_scan_dlg_test {

// A test connects a scripted instrument, opens the dialog through Run, sets a window and starts it
// with Scan. What happened is then read from three records: the commands the fake device received
// (Turns), the calls the setup manager saw (Stored) and the message boxes shown.
class PointScanTest : public ToolbarFixture, protected DialogDriving {
protected:
    void SetUp() override
    {
        ToolbarFixture::SetUp();
        // The level poll goes unanswered.
        StandStill({ "%R1Q,2003," });
    }
    // DoModal blocks until the dialog closes, so the work is queued first and runs inside the
    // modal loop. The closing IDCANCEL lets DoModal return. Capturing by reference holds because
    // both `dialog` and `act` outlive that call.
    void Run(std::function<void(CT2PointScanDlg*)> act)
    {
        CT2PointScanDlg dialog;
        UiQueueIdleAction([&] {
            act(&dialog);
            dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        dialog.DoModal();
    }
    // Starts the scan; the reflectorless EDM menu is left as it is and the
    // scan is confirmed.
    void Scan(CT2PointScanDlg* d)
    {
        // Goes to the front because the start question comes before any other box of the scan; a
        // test may already have queued an answer for a later one, such as the error question.
        boxes.answers.push_front(IDYES);
        // Queued before IDOK is sent, since that call returns after the scan has ended and the
        // menu has to be closed in the meantime. If another kind of window is active, the cast
        // gives null and nothing is sent.
        UiQueueIdleAction([] {
            if (auto* menu = dynamic_cast<CMenuDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow())))
                menu->SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        d->SendMessage(WM_COMMAND, IDOK, 0);
    }
    // The directions turned to since `from`, as "h/z" in whole tenths.
    std::vector<std::string> Turns(size_t from) const
    {
        // `from` is the length of the received text before the dialog opened, so the traffic of
        // connecting is left out.
        const std::string sent = t2test::GeoComAsTabled(fake.Received().substr(from));
        std::vector<std::string> turns;
        const std::regex turn(R"(%R1Q,9027,9027:(-?[0-9.]+),(-?[0-9.]+))");
        for (auto it = std::sregex_iterator(sent.begin(), sent.end(), turn); it != std::sregex_iterator(); ++it) {
            char text[64];
            // The command carries radians, horizontal first and zenith second: 1.0471976 becomes
            // "60.0". One decimal hides rounding noise yet still tells 60.7 from 61.0.
            std::snprintf(text, sizeof text, "%.1f/%.1f", std::stod((*it)[1].str()) * 180.0 / 3.14159265358979,
                std::stod((*it)[2].str()) * 180.0 / 3.14159265358979);
            turns.emplace_back(text);
        }
        return turns;
    }
    int Stored() const
    {
        // Counts attempts by call name, whatever result they gave. The list grows across runs, so
        // a test that scans repeatedly clears it in between.
        int n = 0;
        for (const SetupCall& c : setup->calls)
            n += c.name == "StoreSideshotAuto" ? 1 : 0;
        return n;
    }
};

// The count is (width / resolution + 1) x (height / resolution + 1), cut to a whole number once at
// the end. For 0 to 30 by 60 to 120 that is 31 x 61 = 1891. With 0.7 over one degree it is 2.43 x
// 2.43 = 5.9, so 5 and not 2 x 2.
TEST_F(PointScanTest, TheWindowCountsItsPointsOrSaysWhyItCannotBeScanned)
{
    const struct {
        double left, right, top, bottom, resolution;
        const char* text;
        bool startEnabled;
    } cases[] = {
        { 0, 30, 60, 120, 1, "Approximately 1891 points to scan.", true },
        // Across zero: (10 - 350) normalised is 20, so 21 columns of 61.
        { 350, 10, 60, 120, 1, "Approximately 1281 points to scan.", true },
        { 0, 1, 60, 61, 0.7, "Approximately 5 points to scan.", true },
        { 0, 30, 120, 60, 1, "Invalid vertical range: the top boundary must be above the bottom boundary.", false },
        { 0, 30, 60, 120, 0, "Invalid value for resolution.", false },
        { 0, 30, 60, 120, -1, "Invalid value for resolution.", false },
    };
    Run([&](CT2PointScanDlg* d) {
        // The dialog opens with a window that already counts 1891, before any SetWindow.
        EXPECT_EQ(d->GetPointCount(), 1891);
        for (const auto& c : cases) {
            d->SetWindow(c.left, c.right, c.top, c.bottom, c.resolution);
            EXPECT_STREQ(d->GetPointCountText(), c.text) << c.top << " " << c.resolution;
            // A reversed range or a negative resolution must not leak out as a negative count.
            EXPECT_GE(d->GetPointCount(), 0);
            CString shown;
            d->GetDlgItemText(CT2PointScanDlg::IdPointCount, shown);
            EXPECT_STREQ(shown, c.text);
            EXPECT_EQ(d->GetButton1()->IsWindowEnabled() != 0, c.startEnabled) << c.text;
        }
        // The last case leaves a refused window behind, so a valid one is set again for the
        // picture.
        d->SetWindow(0, 30, 60, 120, 1);
        EXPECT_TRUE(UiRenderWindowToPng(d->GetSafeHwnd(), TestOutputPath("ts_point_scan.png").c_str()));
    });
}

TEST_F(PointScanTest, TypedBoundariesAreReadInTheProjectAngleUnit)
{
    Run([&](CT2PointScanDlg* d) {
        Type(d, CT2PointScanDlg::IdRight, "10.3");
        // 10 degrees 30 minutes.
        EXPECT_NEAR(d->GetRight(), 10.5, 1e-9);
        // Unreadable text leaves the resolution at 1, not at 0, which the window would refuse.
        Type(d, CT2PointScanDlg::IdResolution, "junk");
        EXPECT_DOUBLE_EQ(d->GetResolution(), 1.0);
    });
}

// Corners typed with more digits than the boxes show, every box then left
// again without typing: the window keeps the typed angles (gons to 2
// decimals; DMS to whole seconds, typed with dashes).
TEST_F(PointScanTest, BoxesClickedThroughKeepTheTypedAngles)
{
    // Expected values are in degrees, the unit the getters return. 400 gons make 360 degrees, so
    // 12.3456 gons are 11.11104 degrees.
    const double gon = 0.9;
    const double dms = 1.0 / 3600.0;
    const struct {
        int unit, decimals;
        const char* texts[5]; // left, right, top, bottom, resolution
        double degrees[5];
    } cases[] = {
        { CUnitsSettings::kUnitGons, 2, { "12.3456", "45.6789", "60.1234", "110.9876", "0.1234" },
            { 12.3456 * gon, 45.6789 * gon, 60.1234 * gon, 110.9876 * gon, 0.1234 * gon } },
        { CUnitsSettings::kUnitDegMinSec, 0,
            { "12-34-56.78", "45-06-07.49", "60-00-00.4", "99-59-59.6", "0-00-10.3" },
            { 12 + 34 / 60.0 + 56.78 * dms, 45 + 6 / 60.0 + 7.49 * dms, 60 + 0.4 * dms,
                99 + 59 / 60.0 + 59.6 * dms, 10.3 * dms } },
    };
    // Same order as `texts`, `degrees` and `read`; the loops match them by index.
    const UINT ids[5] = { CT2PointScanDlg::IdLeft, CT2PointScanDlg::IdRight, CT2PointScanDlg::IdTop,
        CT2PointScanDlg::IdBottom, CT2PointScanDlg::IdResolution };
    CUnitsSettings* units = GetApp()->GetUnitsSettings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texts[0]);
        // Units are set before the dialog opens, so that its boxes are filled and read in them
        // from the start.
        units->SetAngleUnit(c.unit, 0);
        units->SetAnglePrecision(c.decimals, 0);
        Run([&](CT2PointScanDlg* d) {
            for (int i = 0; i < 5; ++i)
                Type(d, ids[i], c.texts[i]);
            // The second pass catches a box that reads back its own rounded text. Taking 12.35 for
            // 12.3456 gons would shift the angle by about 0.004 degrees, far beyond the 1e-9
            // allowed.
            for (int pass = 0; pass < 2; ++pass)
                for (UINT id : ids)
                    Leave(*d, id);
            const double read[5]
                = { d->GetLeft(), d->GetRight(), d->GetTop(), d->GetBottom(), d->GetResolution() };
            for (int i = 0; i < 5; ++i)
                EXPECT_NEAR(read[i], c.degrees[i], 1e-9) << c.texts[i];
        });
    }
}

// Two columns of three rows. The second column starts at zenith 62, where the first ended, so the
// step between columns changes just the horizontal angle.
TEST_F(PointScanTest, TheGridIsScannedColumnByColumnDownThenUp)
{
    ConnectFlexLine(25.0);
    const size_t before = fake.Received().size();
    Run([&](CT2PointScanDlg* d) {
        d->SetWindow(0, 1, 60, 62, 1);
        Scan(d);
        EXPECT_EQ(d->GetScannedPoints(), 6);
        EXPECT_EQ(d->GetScanErrors(), 0);
    });
    EXPECT_EQ(Turns(before),
        (std::vector<std::string> { "0.0/60.0", "0.0/61.0", "0.0/62.0", "1.0/62.0", "1.0/61.0", "1.0/60.0" }));
    EXPECT_EQ(Stored(), 6);
    // The 25.0 given to the scripted instrument must arrive unchanged in the stored observation.
    EXPECT_NEAR(setup->calls.back().obs.slope_distance, 25.0, 1e-9);
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_STREQ(boxes.shown.back().text, "Point scanning complete (Points = 6, Errors = 0).");
}

TEST_F(PointScanTest, MeasuringTheCornersSetsTheWindow)
{
    // Both corners share this horizontal angle, while the zeniths 100 and 70 are answered in turn,
    // bottom-left first. The window is thus one column wide, and 100 - 70 at the default
    // resolution of 1 gives 31 rows.
    flexHorizontal = 20.0;
    ConnectFlexLine(50.0, { 100.0, 70.0 });
    Run([&](CT2PointScanDlg* d) {
        d->SendMessage(WM_COMMAND, CT2PointScanDlg::IdMeasureRange, 0);
        // The angles as the instrument sent them (radians), not as shown.
        EXPECT_NEAR(d->GetLeft(), 20.0, 1e-9);
        EXPECT_NEAR(d->GetRight(), 20.0, 1e-9);
        EXPECT_NEAR(d->GetBottom(), 100.0, 1e-9);
        EXPECT_NEAR(d->GetTop(), 70.0, 1e-9);
        EXPECT_EQ(d->GetPointCount(), 31);
    });
    EXPECT_EQ(BoxTexts(),
        (std::vector<std::string> {
            "Position instrument to bottom-left of search window. Press 'Continue' when ready to measure.",
            "Position instrument to top-right of search window. Press 'Continue' when ready to measure." }));
}

TEST_F(PointScanTest, AWindowAcrossZeroRunsPast360)
{
    ConnectFlexLine();
    const size_t before = fake.Received().size();
    Run([&](CT2PointScanDlg* d) {
        // From 359 to 1 is 2 degrees once normalised, hence three columns; equal top and bottom
        // leave a single row.
        d->SetWindow(359, 1, 60, 60, 1);
        // A failed ASSERT leaves just this lambda, so Run still closes the dialog.
        ASSERT_EQ(d->GetPointCount(), 3);
        Scan(d);
    });
    // 359, 360 and 361, which the turn brings back into the circle.
    EXPECT_EQ(Turns(before), (std::vector<std::string> { "359.0/60.0", "0.0/60.0", "1.0/60.0" }));
}

TEST_F(PointScanTest, AFractionalResolutionMeasuresFewerThanItCounts)
{
    ConnectFlexLine();
    const size_t before = fake.Received().size();
    Run([&](CT2PointScanDlg* d) {
        // The scan steps while it is inside the window: 0 and 0.7 fit, 1.4 does not, in both
        // directions. That makes 2 x 2 = 4 points against the 5 counted, and the summary reports
        // the 4.
        d->SetWindow(0, 1, 60, 61, 0.7);
        ASSERT_EQ(d->GetPointCount(), 5);
        Scan(d);
    });
    // h 0 and 0.7, zenith 60 and 60.7; the second column goes up from 61.
    EXPECT_EQ(Turns(before), (std::vector<std::string> { "0.0/60.0", "0.0/60.7", "0.7/61.0", "0.7/60.3" }));
    EXPECT_STREQ(boxes.shown.back().text, "Point scanning complete (Points = 4, Errors = 0).");
}

TEST_F(PointScanTest, TheEstimateStartsAtTheSixthPoint)
{
    // The average time per point is cut to whole seconds before it is multiplied: 35 s over 10
    // points gives 3, and 2 points to go make 6 s, not 7. More points than the total gives zero,
    // not a negative time.
    const struct {
        int points, total;
        unsigned elapsed;
        const char* text;
    } cases[] = {
        { 1, 1891, 1000, "Estimating Time..." },
        { 5, 1891, 60000, "Estimating Time..." },
        // 10 s a point, 1885 to go: 18850 s.
        { 6, 1891, 60000, "Estimate: 5hour 14min 10sec" },
        { 10, 12, 35000, "Estimate: 0hour 0min 6sec" },
        { 7, 6, 70000, "Estimate: 0hour 0min 0sec" },
    };
    for (const auto& c : cases)
        EXPECT_STREQ(CT2PointScanDlg::EstimateText(c.points, c.total, c.elapsed), c.text) << c.points;
}

TEST_F(PointScanTest, CancelThenNoGoesOnAndCancelThenYesStops)
{
    ConnectFlexLine();
    for (int answer : { IDNO, IDYES }) {
        // Both answers run in one test, so the records of the first must not count for the second.
        setup->calls.clear();
        boxes.shown.clear();
        Run([&](CT2PointScanDlg* d) {
            d->SetWindow(0, 1, 60, 62, 1);
            setup->onAutoStore = [&](int call) {
                // Cancel is pressed from inside the second store, in the middle of the scan. The
                // start question has used up its answer by then, so this one is next in line.
                if (call == 2) {
                    boxes.answers.push_back(answer);
                    d->GetProgressWindow()->SendMessage(WM_COMMAND, CProgressWindow::IdCancel, 0);
                }
            };
            Scan(d);
        });
        // The hook refers to the dialog pointer and the loop's answer, which are gone after this
        // round.
        setup->onAutoStore = nullptr;
        ASSERT_GE(boxes.shown.size(), 2u);
        // Box 0 is the question that starts the scan.
        EXPECT_STREQ(boxes.shown[1].text, "Cancel point scan?");
        if (answer == IDNO) {
            EXPECT_EQ(Stored(), 6);
            EXPECT_STREQ(boxes.shown.back().text, "Point scanning complete (Points = 6, Errors = 0).");
        } else {
            // Stops after the current point; no summary.
            EXPECT_EQ(Stored(), 2);
            EXPECT_EQ(boxes.shown.size(), 2u);
        }
    }
}

TEST_F(PointScanTest, ErrorsAskOnceWhetherToIgnoreAndAreCounted)
{
    ConnectFlexLine();
    // Makes each automatic store report failure. A failed point still counts as scanned, which is
    // why the summary shows 6 points and 6 errors.
    setup->autoStoreResult = 0;
    boxes.answers.push_back(IDYES);
    Run([&](CT2PointScanDlg* d) {
        d->SetWindow(0, 1, 60, 62, 1);
        Scan(d);
    });
    std::vector<std::string> texts = BoxTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "An error has occured while scanning points. Ignore all future errors?"), 1);
    EXPECT_EQ(texts.back(), "Point scanning complete (Points = 6, Errors = 6).");

    // With the check box set the question never comes.
    boxes.shown.clear();
    Run([&](CT2PointScanDlg* d) {
        d->SetWindow(0, 1, 60, 62, 1);
        d->SetIgnoreErrors(1);
        Scan(d);
    });
    texts = BoxTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "An error has occured while scanning points. Ignore all future errors?"), 0);
    EXPECT_EQ(texts.back(), "Point scanning complete (Points = 6, Errors = 6).");
}

TEST_F(PointScanTest, DecliningTheScanMeasuresNothing)
{
    ConnectFlexLine();
    const size_t before = fake.Received().size();
    Run([&](CT2PointScanDlg* d) {
        d->SetWindow(0, 1, 60, 62, 1);
        // Closes the EDM menu as Scan does, but queues no IDYES, so the start question is not
        // confirmed.
        UiQueueIdleAction([] {
            if (auto* menu = dynamic_cast<CMenuDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow())))
                menu->SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        d->SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(Turns(before).empty());
    EXPECT_EQ(Stored(), 0);
    // The start question alone: a scan that was declined gives no summary.
    ASSERT_EQ(boxes.shown.size(), 1u);
}

TEST_F(PointScanTest, APulledCableEndsTheScanWithItsCountsAndKeepsWhatWasStored)
{
    ConnectFlexLine();
    Run([&](CT2PointScanDlg* d) {
        // A grid of 3 x 3 = 9 points, so a hang-up at the second store leaves most of it
        // unscanned.
        d->SetWindow(0, 2, 60, 62, 1);
        setup->onAutoStore = [&](int call) {
            if (call == 2)
                fake.HangUp();
        };
        Scan(d);
        EXPECT_LT(d->GetScannedPoints(), 9);
    });
    setup->onAutoStore = nullptr;
    EXPECT_EQ(Stored(), 2);
    const std::vector<std::string> texts = BoxTexts();
    ASSERT_FALSE(texts.empty());
    // rfind from position 0 tests for a prefix. The counts after it are left open, as the test
    // fixes only that fewer than 9 points were scanned.
    EXPECT_EQ(texts.back().rfind("Point scanning complete (Points = ", 0), 0u) << texts.back();
}

} // namespace kw_ct2_point_scan_dlg_test
using namespace kw_ct2_point_scan_dlg_test;
