// GPS Measurement on a scripted NMEA receiver: occupations run against the
// tolerance until "Accepted", are stored with their raw records, offsets,
// the local transformation's control pairs, automatic statistics and
// storing, the ID range, the modes of the tool bar, Cancel and an unplugged
// receiver; pictures of the dialog running and accepted.
#include "GnssRtkTolerance.h"
#include "gnss/tests/GnssFieldFixture.h"
#include "ui/tests/DialogDriving.h"

#include "coordsys/CLTPairsDlg.h"
#include "gnssui/CGPSDlgMeasure.h"
#include "measure/CDlgEditPnts.h"
#include "records/CFigureDatabase.h"
#include "shell/ReportViewerDlg.h"
#include "platform/sync/SyncClock.h"
#include "ui/ToolButton.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

namespace kw_cgps_dlg_measure_test {

class GpsMeasurement : public GnssFieldFixture, protected DialogDriving {
protected:
    void SetUp() override
    {
        GnssFieldFixture::SetUp();
        GnssTolerance& t = UseRtkFixedTolerance(controller->GetProfile());
        t.StdDevHorz = 0.05;
        t.StdDevVert = 0.05;
        t.Time = 3;
        t.Observations = 6;
        controller->GetConverter()->SetClock([this] { return tick; });
        ConnectReceiver();
    }

    // One epoch on the mark, a second after the one before.
    std::string Epoch(int quality = 4, int satellites = 9, double age = 0.5)
    {
        return Gga(kLatitude, kLongitude, quality, satellites, 0.9, 100.0, age);
    }
    // Inside the dialog: sends the epoch and, once the dialog shows its
    // test, runs `then`.
    void Feed(const std::string& sentence, std::function<void()> then)
    {
        When([] { return ActiveDialog<CGPSDlgMeasure>() != nullptr; },
            [this, sentence, then] {
                // The controller posts the dialog's notice before the
                // observation bar takes the epoch: once the bar has it, the
                // notice is queued and runs before the idle step below.
                CObsToolbar* bar = app->GetMainFrame()->GetObsToolbar();
                map.view->Update(0);
                const int shown = bar->GetGnssShowCount();
                fake.Send(sentence + "\r\n");
                When(
                    [this, bar, shown] {
                        map.view->Update(0);
                        return bar->GetGnssShowCount() > shown;
                    },
                    [this, then] {
                        // The dialog's own notice may still be queued.
                        UiQueueIdleAction([this, then] {
                            tick += 1000;
                            then();
                        });
                    });
            });
    }
    static CGPSDlgMeasure& Dialog() { return *ActiveDialog<CGPSDlgMeasure>(); }
    static std::string Status() { return std::string(Dialog().GetMeasurement().StatusText); }
    static void Click(CWnd& dialog, UINT id) { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // Feeds `count` good epochs, then runs `then`.
    void FeedGood(int count, std::function<void()> then)
    {
        if (count == 0) {
            then();
            return;
        }
        Feed(Epoch(), [this, count, then] { FeedGood(count - 1, then); });
    }
    // Accepts the store point dialog when it comes.
    static void AcceptStoreDialog()
    {
        When([] { return ActiveDialog<CDlgEditPnts>() != nullptr; },
            [] { ActiveDialog<CDlgEditPnts>()->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); });
    }
    // Feeds `burst` `count` times, running `each` after every one, then
    // stores the point if the occupation was accepted and cancels it if not.
    void FeedAndStore(const std::string& burst, int count, std::function<void()> each)
    {
        Feed(burst, [this, burst, count, each] {
            each();
            if (count > 1) {
                FeedAndStore(burst, count - 1, each);
                return;
            }
            if (Status() != "Accepted") {
                boxes.answerYes = true;
                Click(Dialog(), IDCANCEL);
                return;
            }
            AcceptStoreDialog();
            Click(Dialog(), IDOK);
        });
    }
    std::vector<std::string> Types() const { return WrittenTypes(); }
    static std::vector<std::string> GnssTail(std::vector<std::string> types)
    {
        // The tolerance note may come first: only the GNSS records count.
        types.erase(std::remove(types.begin(), types.end(), std::string("--GPS Tolerance: Sol=RTK Fixed")),
            types.end());
        std::vector<std::string> records;
        for (const std::string& t : types)
            if (t == "AH" || t == "EP" || t == "BL" || t == "CV" || t == "GO" || t == "GS" || t == "GK")
                records.push_back(t);
        return records;
    }

    DWORD tick = 500000;
};

TEST_F(GpsMeasurement, AnOccupationRunsUntilTheToleranceIsMetAndIsStoredWithItsRecords)
{
    std::vector<std::string> statuses;
    bool redWhileRunning = false, storeOffWhileRunning = false;
    bool greenWhenAccepted = false, storeOnWhenAccepted = false;
    auto note = [&] { statuses.push_back(Status()); };
    Feed(Epoch(), [&] {
        note();
        redWhileRunning = Dialog().GetStatusLabel().GetTextColor() == CGPSDlgMeasure::kRunningColor;
        storeOffWhileRunning = !Dialog().GetButton1()->IsWindowEnabled();
        UiRenderWindowToPng(Dialog().GetSafeHwnd(), TestOutputPath("gnss_meas_running_320x240.png").c_str());
        Feed(Epoch(), [&] {
            note();
            Feed(Epoch(4, 4), [&] { // too few satellites
                note();
                Feed(Epoch(5), [&] { // RTK float under an RTK fixed tolerance
                    note();
                    Feed(Epoch(4, 9, 5.0), [&] { // corrections 5 s old
                        note();
                        Feed(Epoch(), [&] {
                            note();
                            FeedGood(2, [&] {
                                note();
                                Feed(Epoch(), [&] {
                                    note();
                                    greenWhenAccepted
                                        = Dialog().GetStatusLabel().GetTextColor() == CGPSDlgMeasure::kAcceptedColor;
                                    storeOnWhenAccepted = Dialog().GetButton1()->IsWindowEnabled() != FALSE;
                                    UiRenderWindowToPng(Dialog().GetSafeHwnd(),
                                        TestOutputPath("gnss_meas_accepted_320x240.png").c_str());
                                    AcceptStoreDialog();
                                    Click(Dialog(), IDOK);
                                });
                            });
                        });
                    });
                });
            });
        });
    });
    EXPECT_EQ(controller->IsMeasuring(), 0);
    controller->Measure(2);
    EXPECT_EQ(statuses,
        (std::vector<std::string> { "3 Sec Remain", "2 Sec Remain", "Deficient SVs", "Poor Solution", "No Link",
            "3 Obs Remain", "1 Obs Remain", "Accepted" }));
    EXPECT_TRUE(redWhileRunning);
    EXPECT_TRUE(storeOffWhileRunning);
    EXPECT_TRUE(greenWhenAccepted);
    EXPECT_TRUE(storeOnWhenAccepted);
    EXPECT_EQ(app->IsReady(), 1);

    // The point on the grid where PROJ puts the mark, with the average as
    // its GNSS position, and the current point ID past it.
    CCgPoint* point = database.FindPoint("1");
    ASSERT_NE(point, nullptr);
    double north = 0, east = 0;
    ASSERT_TRUE(ProjUtm33(kLatitude, kLongitude, 100.0, &north, &east));
    EXPECT_NEAR(point->GetY(), north, 0.001);
    EXPECT_NEAR(point->GetX(), east, 0.001);
    EXPECT_NEAR(point->GetZ(), 100.0, 0.001);
    EXPECT_EQ(point->HasGnssData(), 1);
    EXPECT_NEAR(point->GetLatitude(), kLatitude, 1e-9);
    // RTK fixed: 0.01 x HDOP 0.9 for each of six equal epochs; their mean
    // is known six times better.
    EXPECT_NEAR(point->GetLatitudeStdDev(), 0.009 / std::sqrt(6.0), 1e-9);
    EXPECT_STREQ(CurrentPointId(), "2");
    // NMEA gives no baseline: AH, EP and GS in that order, and no offset.
    EXPECT_EQ(GnssTail(Types()), (std::vector<std::string> { "AH", "EP", "GS" }));
    const std::vector<std::string> lines = Written();
    const auto ep = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("EP,", 0) == 0; });
    ASSERT_NE(ep, lines.end());
    EXPECT_NE(ep->find(",LA52.50000000000,LN13.40000000000,HT100.0000,"), std::string::npos) << *ep;
    EXPECT_NE(ep->find(",GM4,"), std::string::npos) << *ep;
}

// A multi-GNSS receiver of today: each epoch its position, then one GSA per
// system (GPS, GLONASS, Galileo, BeiDou and an empty one for QZSS), whose
// satellites add up to the GGA's nine. The last GSA's count is not the
// epoch's: the occupation runs to "Accepted".
TEST_F(GpsMeasurement, AReceiverSendingOneGsaPerSystemIsAccepted)
{
    std::string burst = Epoch();
    for (const char* gsa : { "$GNGSA,A,3,02,07,08,14,,,,,,,,,1.6,0.9,1.3,1", "$GNGSA,A,3,01,08,,,,,,,,,,,1.6,0.9,1.3,2",
             "$GNGSA,A,3,08,13,,,,,,,,,,,1.6,0.9,1.3,3", "$GNGSA,A,3,30,,,,,,,,,,,,1.6,0.9,1.3,4",
             "$GNGSA,A,3,,,,,,,,,,,,,1.6,0.9,1.3,5" })
        burst += "\r\n" + nmeatest::WithChecksum(gsa);
    std::vector<std::string> statuses;
    FeedAndStore(burst, 6, [&] { statuses.push_back(Status()); });
    controller->Measure(2);
    EXPECT_EQ(statuses,
        (std::vector<std::string> { "3 Sec Remain", "2 Sec Remain", "1 Sec Remain", "2 Obs Remain", "1 Obs Remain",
            "Accepted" }));
    EXPECT_NE(database.FindPoint("1"), nullptr);
}

// A receiver whose GN GGA counts 00 (a Furuno GT-88) and whose GSAs come
// after it, one per system: GPS 3, GLONASS 4, Galileo 2, BeiDou 3, twelve in
// all. Each epoch reaches the program in two pieces, the GGA with GPS's GSA
// and the other systems' GSAs with the next epoch's, so the tolerance check
// on each GGA reads the satellites after GPS's GSA alone: the count is the
// whole solution's all the same, no epoch is refused and twelve is stored.
TEST_F(GpsMeasurement, AToleranceCheckBetweenAnEpochsGsasCountsTheWholeSolution)
{
    const std::string gpgga = Epoch(4, 0);
    const std::string gga = nmeatest::WithChecksum("$GN" + gpgga.substr(3, gpgga.find('*') - 3));
    const std::string gps = nmeatest::WithChecksum("$GNGSA,A,3,02,07,08,,,,,,,,,,1.6,0.9,1.3,1");
    std::string others;
    for (const char* gsa : { "$GNGSA,A,3,65,71,72,80,,,,,,,,,1.6,0.9,1.3,2", "$GNGSA,A,3,08,13,,,,,,,,,,,1.6,0.9,1.3,3",
             "$GNGSA,A,3,19,20,30,,,,,,,,,,1.6,0.9,1.3,4" })
        others += nmeatest::WithChecksum(gsa) + "\r\n";
    // One whole epoch before the occupation.
    ASSERT_TRUE(Send(gga + "\r\n" + gps + "\r\n" + others.substr(0, others.size() - 2)));

    std::vector<std::string> statuses;
    std::vector<int> counts;
    int storedCount = 0;
    FeedAndStore(others + gga + "\r\n" + gps, 6, [&] {
        statuses.push_back(Status());
        CGnssData data;
        controller->GetData(data);
        counts.push_back(data.GetSatList()->SatellitesUsed);
        storedCount = Dialog().GetMeasurement().MinSatellitesUsed;
    });
    controller->Measure(2);
    EXPECT_EQ(statuses,
        (std::vector<std::string> { "3 Sec Remain", "2 Sec Remain", "1 Sec Remain", "2 Obs Remain", "1 Obs Remain",
            "Accepted" }));
    EXPECT_EQ(counts, std::vector<int>(6, 12));
    // The count the point is stored with.
    EXPECT_EQ(storedCount, 12);
    EXPECT_NE(database.FindPoint("1"), nullptr);
}

// A receiver whose sentences keep coming without a position: after a quiet
// spell of five seconds the dialog's status and the observation bar say
// why, for each reason a stream can have, and the next position ends it.
TEST_F(GpsMeasurement, DataWithoutAPositionSaysWhyUntilPositionsComeAgain)
{
    const std::string good = Epoch();
    std::string wrongSum = good;
    wrongSum.back() = wrongSum.back() == '0' ? '1' : '0';
    std::string damaged = good;
    damaged[damaged.find(",100.000,") + 2] = '\x12';
    struct Case {
        std::string line;
        std::string why;
    };
    const std::vector<Case> cases = {
        { nmeatest::WithChecksum("$GPGGA,120000.00,,,,,0,00,99.9,,M,,M,,"), "No fix" },
        { nmeatest::WithChecksum("$GNRMC,120000.00,V,,,,,,,171226,,,N,V"), "Position marked invalid" },
        { wrongSum, "Checksum errors" },
        { damaged, "Damaged data" },
        { nmeatest::WithChecksum("$GPGSV,1,1,01,05,45,120,40"), "No position output" },
        { nmeatest::WithChecksum("$GPGGA,120000.00,52x30.0000,N,01324.0000,E,4,09,0.9,100.000,M,0.0,M,0.5,"),
            "Unreadable position" },
    };
    ManualClock clock(TickCountMs());
    CGnssReceiver* receiver = controller->GetReceiver();
    ASSERT_NE(receiver, nullptr);
    CObsToolbar* bar = app->GetMainFrame()->GetObsToolbar();
    std::vector<std::string> dialogSaid, barSaid, afterPosition;
    // The line once a second for six seconds, each taken by the receiver
    // before the clock moves on; then the dialog's once-a-second look at the
    // link comes (the tool bar looks on the receiver's clock by itself).
    auto spell = [&](const std::string& line) {
        for (int second = 0; second <= 6; ++second) {
            const int before = receiver->GetMessageCount();
            fake.Send(line + "\r\n");
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (receiver->GetMessageCount() == before && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_NE(receiver->GetMessageCount(), before) << "the receiver did not take " << line;
            clock.Advance(1000);
        }
        Dialog().SendMessage(WM_TIMER, CGPSDlgMeasure::kLinkTimer, 0);
    };
    std::function<void(size_t)> next = [&](size_t i) {
        if (i == cases.size()) {
            boxes.answerYes = true;
            Dialog().SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return;
        }
        spell(cases[i].line);
        const std::string why = cases[i].why;
        When(
            [bar, why] {
                return ActiveDialog<CGPSDlgMeasure>() == nullptr
                    || (std::string(Dialog().GetStatusText()) == why && std::string(bar->GetPageValue(0, 2)) == why);
            },
            [&, i, why, bar] {
                dialogSaid.push_back(std::string(Dialog().GetStatusText()));
                barSaid.push_back(std::string(bar->GetPageValue(0, 2)));
                if (i == 0)
                    UiRenderWindowToPng(Dialog().GetSafeHwnd(), TestOutputPath("gnss_meas_no_fix_320x240.png").c_str());
                const int before = bar->GetGnssShowCount();
                fake.Send(good + "\r\n");
                When(
                    [bar, before, why] {
                        return ActiveDialog<CGPSDlgMeasure>() == nullptr
                            || (bar->GetGnssShowCount() > before && std::string(Dialog().GetStatusText()) != why
                                && std::string(bar->GetPageValue(0, 2)) != why);
                    },
                    [&, i] {
                        afterPosition.push_back(std::string(Dialog().GetStatusText()));
                        next(i + 1);
                    });
            });
    };
    When([] { return ActiveDialog<CGPSDlgMeasure>() != nullptr; }, [&] { next(0); });
    controller->Measure(2);
    std::vector<std::string> expected;
    for (const Case& c : cases)
        expected.push_back(c.why);
    EXPECT_EQ(dialogSaid, expected);
    EXPECT_EQ(barSaid, expected);
    ASSERT_EQ(afterPosition.size(), cases.size());
    for (const std::string& status : afterPosition)
        EXPECT_NE(status.find("Remain"), std::string::npos) << status;
    EXPECT_EQ(database.FindPoint("1"), nullptr);
}

TEST_F(GpsMeasurement, TheStakingAndCheckPointModesShowTheirOwnButtons)
{
    struct Case {
        int mode;
        const char* button;
    } cases[] = { { 23, "Continue" }, { 17, "Store Pnt" }, { 2, "Store Pnt" } };
    for (const Case& c : cases) {
        std::string button;
        bool autoRecordShown = true, localShown = true;
        When([] { return ActiveDialog<CGPSDlgMeasure>() != nullptr; },
            [&] {
                CString text;
                Dialog().GetButton1()->GetWindowText(text);
                button = std::string(text);
                autoRecordShown = Dialog().GetDlgItem(CGPSDlgMeasure::IDC_AUTO_RECORD)->IsWindowVisible() != FALSE;
                localShown
                    = Dialog().GetDlgItem(CGPSDlgMeasure::IDC_LOCAL_TRANSFORMATION)->IsWindowVisible() != FALSE;
                Dialog().SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            });
        controller->Measure(c.mode);
        EXPECT_EQ(button, c.button) << c.mode;
        EXPECT_EQ(autoRecordShown, c.mode == 2) << c.mode;
        EXPECT_EQ(localShown, c.mode == 2) << c.mode;
    }
}

TEST_F(GpsMeasurement, AStakedPointIsStoredUnderItsStakingIdWithAStakeRecord)
{
    controller->GetProfile().Tolerances[0].Time = 0;
    controller->GetProfile().Tolerances[0].Observations = 1;
    app->GetSetupManager()->SetNextPointIdText("40");
    // The staking results: "Save Point and Raw Data".
    Feed(Epoch(), [&] {
        When([] { return ActiveDialog<CReportViewerDlg>() != nullptr; },
            [] { ActiveDialog<CReportViewerDlg>()->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); });
        AcceptStoreDialog();
        Click(Dialog(), IDOK);
    });
    controller->Measure(CGPSDlgMeasure::ModeStaking);
    EXPECT_NE(database.FindPoint("40"), nullptr);
    EXPECT_EQ(GnssTail(Types()), (std::vector<std::string> { "AH", "EP", "GK" }));
}

TEST_F(GpsMeasurement, CancelAsksAndAnUnpluggedReceiverIsShownWithNothingStored)
{
    Feed(Epoch(), [&] {
        // No: the occupation goes on.
        boxes.answerYes = false;
        Dialog().SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        EXPECT_NE(ActiveDialog<CGPSDlgMeasure>(), nullptr);
        EXPECT_EQ(app->IsReady(), 0);
        fake.HangUp();
        // Once the controller has lost the receiver, the dialog's next look
        // at the link says so.
        When([this] { return ActiveDialog<CGPSDlgMeasure>() == nullptr || controller->IsConnected() == 0; },
            [&] {
                ASSERT_NE(ActiveDialog<CGPSDlgMeasure>(), nullptr);
                Dialog().SendMessage(WM_TIMER, CGPSDlgMeasure::kLinkTimer, 0);
                EXPECT_EQ(Dialog().GetStatusText(), "No Data");
                boxes.answerYes = true;
                Dialog().SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            });
    });
    controller->Measure(2);
    ASSERT_GE(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, "Cancel measurement?");
    EXPECT_EQ(boxes.shown[0].caption, "GPS Measurement");
    EXPECT_EQ(app->IsReady(), 1);
    EXPECT_EQ(database.FindPoint("1"), nullptr);
    EXPECT_TRUE(GnssTail(Types()).empty());
}

TEST_F(GpsMeasurement, AnOffsetMovesThePointAndIsRecordedAndAZeroOffsetIsNot)
{
    struct Case {
        const char* direction;
        const char* horizontal;
        const char* vertical;
        double east, north, up; // the move, metres
        bool go;
    } cases[] = {
        { "90", "0", "0", 0.0, 0.0, 0.0, false },
        { "90", "10", "-1.5", 10.0, 0.0, -1.5, true },
        { "180", "2", "0", 0.0, -2.0, 0.0, true },
    };
    double north = 0, east = 0;
    ASSERT_TRUE(ProjUtm33(kLatitude, kLongitude, 100.0, &north, &east));
    controller->GetProfile().Tolerances[0].Time = 0;
    controller->GetProfile().Tolerances[0].Observations = 1;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.horizontal);
        const std::string id = std::to_string(++n);
        const size_t before = Written().size();
        When([] { return ActiveDialog<CGPSDlgMeasure>() != nullptr; },
            [&] {
                Type(Dialog(), CGPSDlgMeasure::IDC_DIRECTION, c.direction);
                Type(Dialog(), CGPSDlgMeasure::IDC_HORIZONTAL_DISTANCE, c.horizontal);
                Type(Dialog(), CGPSDlgMeasure::IDC_VERTICAL_DISTANCE, c.vertical);
                Feed(Epoch(), [&] {
                    AcceptStoreDialog();
                    Click(Dialog(), IDOK);
                });
            });
        controller->Measure(2);
        CCgPoint* point = database.FindPoint(id.c_str());
        ASSERT_NE(point, nullptr);
        EXPECT_NEAR(point->GetX(), east + c.east, 0.001);
        EXPECT_NEAR(point->GetY(), north + c.north, 0.001);
        EXPECT_NEAR(point->GetZ(), 100.0 + c.up, 0.001);
        const std::vector<std::string> lines = Written();
        std::vector<std::string> types;
        for (size_t i = before; i < lines.size(); ++i)
            types.push_back(lines[i].substr(0, lines[i].find(',')));
        EXPECT_EQ(std::count(types.begin(), types.end(), "GO"), c.go ? 1 : 0);
        if (c.go) {
            const auto go = std::find_if(
                lines.begin() + static_cast<long>(before), lines.end(), [](const std::string& l) { return l.rfind("GO,", 0) == 0; });
            // The slope distance of the offset.
            char sd[32];
            std::snprintf(sd, sizeof sd, ",SD%.4f,", std::hypot(c.east + c.north, c.up));
            EXPECT_NE(go->find(sd), std::string::npos) << *go;
        }
    }
}

// An offset typed with more digits than the boxes show, then the boxes
// clicked through without typing: the point moves by the typed offset, not
// by the rounded texts.
TEST_F(GpsMeasurement, AnOffsetClickedThroughKeepsItsTypedDigits)
{
    CUnitsSettings* units = app->GetUnitsSettings();
    units->SetAngleUnit(CUnitsSettings::kUnitDegrees, 0);
    units->SetAnglePrecision(1, 0);
    units->SetDistancePrecision(2, 0);
    units->SetDirectionType(0, 0);
    const double azimuth = 123.456789, horizontal = 10.12345, vertical = -1.23456;
    double north = 0, east = 0;
    ASSERT_TRUE(ProjUtm33(kLatitude, kLongitude, 100.0, &north, &east));
    controller->GetProfile().Tolerances[0].Time = 0;
    controller->GetProfile().Tolerances[0].Observations = 1;
    When([] { return ActiveDialog<CGPSDlgMeasure>() != nullptr; },
        [&] {
            CGPSDlgMeasure& dialog = Dialog();
            Type(dialog, CGPSDlgMeasure::IDC_DIRECTION, "123.456789");
            Type(dialog, CGPSDlgMeasure::IDC_HORIZONTAL_DISTANCE, "10.12345");
            Type(dialog, CGPSDlgMeasure::IDC_VERTICAL_DISTANCE, "-1.23456");
            for (int pass = 0; pass < 2; ++pass)
                for (CPointIdEdit* box : { &dialog.GetDirectionBox(), &dialog.GetHorizontalDistanceBox(),
                         &dialog.GetVerticalDistanceBox() }) {
                    box->SetFocus();
                    UiPumpUntilIdle();
                }
            dialog.GetDlgItem(CGPSDlgMeasure::IDC_AUTO_RECORD)->SetFocus();
            UiPumpUntilIdle();
            Feed(Epoch(), [&] {
                AcceptStoreDialog();
                Click(Dialog(), IDOK);
            });
        });
    controller->Measure(2);
    CCgPoint* point = database.FindPoint("1");
    ASSERT_NE(point, nullptr);
    const double a = azimuth * M_PI / 180.0;
    EXPECT_NEAR(point->GetX(), east + horizontal * std::sin(a), 1e-4);
    EXPECT_NEAR(point->GetY(), north + horizontal * std::cos(a), 1e-4);
    EXPECT_NEAR(point->GetZ(), 100.0 + vertical, 1e-4);
}

TEST_F(GpsMeasurement, AControlPointForTheLocalTransformationKeepsItsGridPosition)
{
    controller->GetProfile().Tolerances[0].Time = 0;
    controller->GetProfile().Tolerances[0].Observations = 1;
    LTParameters* p = &app->GetJobSettings()->localization;
    p->translation_east = 100.0;
    p->translation_north = -50.0;
    boxes.answerYes = false; // the point is not stored as well
    When([] { return ActiveDialog<CGPSDlgMeasure>() != nullptr; },
        [&] {
            Dialog().CheckDlgButton(CGPSDlgMeasure::IDC_LOCAL_TRANSFORMATION, BST_CHECKED);
            Feed(Epoch(), [&] { Click(Dialog(), IDOK); });
        });
    controller->Measure(2);
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().text,
        "This coordinate has been designated to be used in local transformation calculations. Also save the "
        "coordinate to the points database?");
    EXPECT_EQ(database.FindPoint("1"), nullptr);
    double north = 0, east = 0;
    ASSERT_TRUE(ProjUtm33(kLatitude, kLongitude, 100.0, &north, &east));
    CLTPairsDlg* pairs = app->GetLTPairsDlg();
    EXPECT_EQ(pairs->GetPage(), 2); // adding a pair
    EXPECT_NEAR(pairs->GetEditedValue(0), north, 0.001);
    EXPECT_NEAR(pairs->GetEditedValue(1), east, 0.001);
    pairs->HideModeless();
}

TEST_F(GpsMeasurement, AutomaticStatisticsAndStoringNeedNoDialogAndKeepToTheIdRange)
{
    controller->SetAutoStartStats(1);
    controller->SetAutoStartStore(1);
    controller->GetProfile().Tolerances[0].Time = 0;
    controller->GetProfile().Tolerances[0].Observations = 2;
    app->SetAlphanumericIds(0);
    struct Case {
        const char* id;
        int maximum;
        bool stored;
    } cases[] = {
        { "7", 999999, true },
        { "99.7", 99, true }, // read as 99
        { "1000000", 999999, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        app->SetPointIdRangeMax(c.maximum);
        // An ID such as 99.7 comes from a time of alphanumeric IDs.
        app->SetAlphanumericIds(1);
        app->GetSetupManager()->SetNextPointIdText(c.id);
        app->SetAlphanumericIds(0);
        ASSERT_STREQ(CurrentPointId(), c.id);
        const size_t boxesBefore = boxes.shown.size();
        FeedGood(2, [] {});
        controller->Measure(2);
        EXPECT_EQ(database.FindPoint(c.id) != nullptr, c.stored);
        if (!c.stored) {
            ASSERT_EQ(boxes.shown.size(), boxesBefore + 1);
            EXPECT_EQ(boxes.shown.back().caption, "Point Storage");
            EXPECT_EQ(boxes.shown.back().text,
                "Point 1000000 is outside of the user definable range of IDs and will not be saved. (Minimum = 1, "
                "Maximum = 999999)");
        }
    }
    const std::vector<std::string> types = Types();
    EXPECT_EQ(std::count(types.begin(), types.end(), "GS"), 2);
}

// Automatic storing under the ID of a point observed from a station: the
// project holds the GNSS position, and so does a project rebuilt from the
// raw file alone (a GNSS record replaces no observed point by itself).
TEST_F(GpsMeasurement, AnAutomaticStoreOverAnObservedPointComesBackFromARebuild)
{
    CRawFile* raw = app->GetRawFile();
    auto record = [](const char* id, double north, double east, const char* code) {
        cogo_point_rec point;
        cogo_point_init(&point);
        std::snprintf(point.id, sizeof point.id, "%s", id);
        std::snprintf(point.code, sizeof point.code, "%s", code);
        point.north = north;
        point.east = east;
        point.elevation = 100.0;
        return point;
    };
    // The current ID, then station 1, backsight 2 due north and 7 observed
    // due east, 10 m, stored after the ID was chosen.
    app->GetSetupManager()->SetNextPointIdText("7");
    cogo_point_rec station = record("1", 1000.0, 1000.0, "CP");
    cogo_point_rec backsight = record("2", 1100.0, 1000.0, "CP");
    cogo_point_rec observed = record("7", 1000.0, 1010.0, "EAST");
    for (cogo_point_rec* point : { &station, &backsight })
        ASSERT_EQ(database.StorePoint(point, 0, 0, 7, 0, 0, 1, 0, 0, 0), 1);
    ASSERT_EQ(database.StorePoint(&observed, 0, 0, 1, 0, CRawFile::kPointSurveySideShot, 1, 0, 0, 0), 1);
    ASSERT_EQ(raw->WriteStorePoint(&station), 1);
    ASSERT_EQ(raw->WriteStorePoint(&backsight), 1);
    ASSERT_EQ(raw->WriteOccupyBacksight(&station, &backsight, 0.0, 0.0, 90.0, 100.0, 0.0, 0), 1);
    cogo_obs_rec shot { 90.0, 90.0, 10.0, 0.0 };
    ASSERT_EQ(raw->WriteSideShot(&station, &observed, &shot), 1);

    controller->SetAutoStartStats(1);
    controller->SetAutoStartStore(1);
    controller->GetProfile().Tolerances[0].Time = 0;
    controller->GetProfile().Tolerances[0].Observations = 2;
    ASSERT_EQ(CurrentPointId(), "7");
    FeedGood(2, [] {});
    controller->Measure(2);
    CCgPoint* stored = database.FindPoint("7");
    ASSERT_NE(stored, nullptr);
    double north = 0, east = 0;
    ASSERT_TRUE(ProjUtm33(kLatitude, kLongitude, 100.0, &north, &east));
    ASSERT_NEAR(stored->GetY(), north, 0.001);

    CPointDatabase rebuilt;
    app->SetPointDatabase(&rebuilt);
    const bool processed = raw->OpenAndProcess(rawPath, CRawFile::kModeRecomputeUpdate);
    app->SetPointDatabase(&database);
    ASSERT_TRUE(processed);
    CCgPoint* back = rebuilt.FindPoint("7");
    ASSERT_NE(back, nullptr);
    EXPECT_NEAR(back->GetY(), stored->GetY(), 1e-4);
    EXPECT_NEAR(back->GetX(), stored->GetX(), 1e-4);
    EXPECT_NEAR(back->GetZ(), stored->GetZ(), 1e-4);
    EXPECT_EQ(std::string(back->GetCode()), std::string(stored->GetCode()));
    EXPECT_EQ(back->GetRole(), stored->GetRole());
    EXPECT_EQ(back->GetPntSurv(), stored->GetPntSurv());
}

// A store whose raw records the disk cannot take, automatic and through the
// store page: the point is in neither the table nor the raw file, the crew
// is told why, the dialog stays open on the measurement and the next Store
// keeps the point with its records; a rebuild from the raw file has it.
TEST_F(GpsMeasurement, AStoreTheRawFileRefusesIsPutBackAndTheNextStoreWorks)
{
    controller->SetAutoStartStats(1);
    controller->GetProfile().Tolerances[0].Time = 0;
    controller->GetProfile().Tolerances[0].Observations = 2;
    // In a line mode: a store put back takes its line back too.
    CFigureDatabase figureTable;
    app->SetFigureDatabase(&figureTable);
    struct Detach {
        CKestrelwickApp* app;
        ~Detach() { app->SetFigureDatabase(nullptr); }
    } detach { app.get() };
    app->SetLineMode(2332);
    for (const bool automatic : { true, false }) {
        SCOPED_TRACE(automatic ? "stored automatically" : "stored through the store page");
        controller->SetAutoStartStore(automatic ? 1 : 0);
        const std::string id(CurrentPointId().c_str());
        const int figures = figureTable.GetFigureCount();
        std::unique_ptr<FullDiskOnWrite> full;
        std::vector<std::string> before;
        struct Seen {
            bool open = false;
            bool inTable = true;
            std::vector<std::string> raw;
            std::string id;
            int figures = 0;
        } seen;
        const size_t boxesBefore = boxes.shown.size();
        auto arm = [&] {
            before = RawLines();
            full = std::make_unique<FullDiskOnWrite>(1, "job.raw");
        };
        auto afterRefusal = [&] {
            seen.open = ActiveDialog<CGPSDlgMeasure>() != nullptr;
            seen.inTable = database.FindPoint(id.c_str()) != nullptr;
            seen.raw = RawLines();
            seen.id = CurrentPointId().c_str();
            seen.figures = figureTable.GetFigureCount();
            if (!automatic)
                AcceptStoreDialog();
            Click(Dialog(), IDOK);
        };
        if (automatic) {
            // The second epoch meets the tolerance and stores at once.
            FeedGood(1, [&] {
                arm();
                Feed(Epoch(), afterRefusal);
            });
        } else {
            // The second epoch meets the tolerance and opens the store page.
            FeedGood(1, [&] {
                When([] { return ActiveDialog<CDlgEditPnts>() != nullptr; },
                    [&] {
                        arm();
                        ActiveDialog<CDlgEditPnts>()->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                        When([] {
                            return ActiveDialog<CDlgEditPnts>() == nullptr && ActiveDialog<CGPSDlgMeasure>() != nullptr;
                        },
                            afterRefusal);
                    });
                Feed(Epoch(), [] {});
            });
        }
        controller->Measure(2);
        ASSERT_NE(full, nullptr);
        EXPECT_TRUE(full->Fired());
        full.reset();
        EXPECT_TRUE(seen.open) << "the dialog stays open on the measurement";
        EXPECT_FALSE(seen.inTable);
        EXPECT_EQ(seen.raw, before) << "the raw file holds nothing of the store";
        EXPECT_EQ(seen.id, id) << "the ID is not moved on";
        EXPECT_EQ(seen.figures, figures) << "no line was begun";
        ASSERT_GT(boxes.shown.size(), boxesBefore);
        EXPECT_EQ(boxes.shown[boxesBefore].text, PutBackMessage(id));
        // Stored with room again, with its records.
        CCgPoint* stored = database.FindPoint(id.c_str());
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->HasGnssData(), 1);
        const std::vector<std::string> lines = RawLines();
        EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                      [&](const std::string& l) { return l.rfind("GS,PN" + id + ",", 0) == 0; }),
            lines.end());
    }
    CPointDatabase rebuilt;
    app->SetPointDatabase(&rebuilt);
    const bool processed = app->GetRawFile()->OpenAndProcess(rawPath, CRawFile::kModeRecomputeUpdate);
    app->SetPointDatabase(&database);
    ASSERT_TRUE(processed);
    ASSERT_EQ(rebuilt.GetPointCount(), database.GetPointCount());
    for (int i = 0; i < database.GetPointCount(); ++i) {
        const CCgPoint* held = database.GetPointAt(i);
        const CCgPoint* back = rebuilt.FindPoint(held->GetName());
        ASSERT_NE(back, nullptr) << held->GetName();
        EXPECT_NEAR(back->GetY(), held->GetY(), 1e-4);
        EXPECT_NEAR(back->GetX(), held->GetX(), 1e-4);
        EXPECT_NEAR(back->GetZ(), held->GetZ(), 1e-4);
    }
}

TEST_F(GpsMeasurement, AProjectInAUsSurveyFeetSystemStoresItsPointInMetres)
{
    // The raw file names NAD83 / California zone 3 (ftUS); the point is
    // stored in the project's metres.
    CRawFile* raw = app->GetRawFile();
    ASSERT_EQ(raw->WriteCoordinateSystem("United States (USA)", "EPSG:2227"), 1);
    ASSERT_EQ(raw->WriteVerticalTransform(app->GetJobSettings(), "Ellipsoidal"), 1);
    ASSERT_TRUE(raw->OpenAndProcess(rawPath, 1));
    EXPECT_EQ(raw->GetSkippedCount(), 0);
    ASSERT_STREQ(app->GetHorizontalSystem(), "EPSG:2227");
    ASSERT_EQ(controller->GetConverter()->GetHorizontalKey(), CString("EPSG:2227"));

    controller->SetAutoStartStats(1);
    controller->SetAutoStartStore(1);
    controller->GetProfile().Tolerances[0].Time = 0;
    controller->GetProfile().Tolerances[0].Observations = 2;
    const std::string epoch = Gga(37.5, -122.0, 4, 9, 0.9, 100.0, 0.5);
    Feed(epoch, [this, epoch] { Feed(epoch, [] {}); });
    controller->Measure(2);
    CCgPoint* point = database.FindPoint("1");
    ASSERT_NE(point, nullptr);

    FILE* pipe = popen("echo '37.5 -122.0 100' | cs2cs -d 8 EPSG:4326 EPSG:2227", "r");
    ASSERT_NE(pipe, nullptr);
    double eastFeet = 0, northFeet = 0, up = 0;
    const int read = std::fscanf(pipe, "%lf %lf %lf", &eastFeet, &northFeet, &up);
    pclose(pipe);
    ASSERT_EQ(read, 3);
    const double usFoot = 1200.0 / 3937.0;
    EXPECT_NEAR(point->GetY(), northFeet * usFoot, 0.001);
    EXPECT_NEAR(point->GetX(), eastFeet * usFoot, 0.001);
    EXPECT_NEAR(point->GetZ(), 100.0, 0.001);
}

// Occupations in projected systems of four datums on three continents,
// each stored with Store Pnt and the store dialog's OK clicked as the crew
// clicks them: the point lies where PROJ's cs2cs puts the mark, to 0.1 mm.
TEST_F(GpsMeasurement, OccupationsInProjectedSystemsStoreWhereCs2csPutsTheMark)
{
    struct Case {
        const char* group;
        const char* key;
        double latitude, longitude; // whole in the GGA's minutes
        bool northFirst; // cs2cs writes the system's own axis order
    } cases[] = {
        { "UTM, WGS84", "EPSG:32633", kLatitude, kLongitude, false },
        { "New Zealand", "EPSG:2193", -41.25, 174.75, true },
        { "United States (USA)", "EPSG:6339", 37.75, -122.5, false },
        { "France", "EPSG:27573", 43.5, 3.75, false },
    };
    controller->GetProfile().Tolerances[0].Time = 0;
    controller->GetProfile().Tolerances[0].Observations = 2;
    int stored = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        CRawFile* raw = app->GetRawFile();
        ASSERT_EQ(raw->WriteCoordinateSystem(c.group, c.key), 1);
        ASSERT_EQ(raw->WriteVerticalTransform(app->GetJobSettings(), "Ellipsoidal"), 1);
        ASSERT_TRUE(raw->OpenAndProcess(rawPath, 1));
        ASSERT_STREQ(app->GetHorizontalSystem(), c.key);
        ASSERT_EQ(controller->GetConverter()->GetHorizontalKey(), CString(c.key));

        const std::string epoch = Gga(c.latitude, c.longitude, 4, 9, 0.9, 100.0, 0.5);
        bool storeEnabled = false;
        When([] { return ActiveDialog<CGPSDlgMeasure>() != nullptr; },
            [&] {
                Feed(epoch, [&] {
                    Feed(epoch, [&] {
                        storeEnabled = Dialog().GetButton1()->IsWindowEnabled() != FALSE;
                        When([] { return ActiveDialog<CDlgEditPnts>() != nullptr; },
                            [] {
                                CWnd* ok = ActiveDialog<CDlgEditPnts>()->GetDlgItem(IDOK);
                                ASSERT_NE(ok, nullptr);
                                UiClickCenter(ok->GetSafeHwnd());
                            });
                        UiClickCenter(Dialog().GetButton1()->GetSafeHwnd());
                    });
                });
            });
        controller->Measure(2);
        EXPECT_TRUE(storeEnabled);
        const std::string id = std::to_string(++stored);
        CCgPoint* point = database.FindPoint(id.c_str());
        ASSERT_NE(point, nullptr);

        char command[200];
        std::snprintf(command, sizeof command, "echo '%.10f %.10f 100' | cs2cs -f %%.6f EPSG:4326 %s", c.latitude,
            c.longitude, c.key);
        FILE* pipe = popen(command, "r");
        ASSERT_NE(pipe, nullptr);
        double first = 0, second = 0, up = 0;
        const int read = std::fscanf(pipe, "%lf %lf %lf", &first, &second, &up);
        pclose(pipe);
        ASSERT_EQ(read, 3);
        const double north = c.northFirst ? first : second;
        const double east = c.northFirst ? second : first;
        EXPECT_NEAR(point->GetY(), north, 0.0001);
        EXPECT_NEAR(point->GetX(), east, 0.0001);
        EXPECT_NEAR(point->GetZ(), 100.0, 0.0001);
    }
}

TEST_F(GpsMeasurement, AutoRecordPointsStartsRecordingInPlaceOfAPoint)
{
    GnssProfile& profile = controller->GetProfile();
    profile.AutoRecordMode = 1;
    profile.AutoRecordDistance = 5.0;
    When([] { return ActiveDialog<CGPSDlgMeasure>() != nullptr; },
        [&] {
            Dialog().CheckDlgButton(CGPSDlgMeasure::IDC_AUTO_RECORD, BST_CHECKED);
            Click(Dialog(), CGPSDlgMeasure::IDC_AUTO_RECORD);
            EXPECT_TRUE(Dialog().GetButton1()->IsWindowEnabled());
            EXPECT_FALSE(Dialog().GetDlgItem(CGPSDlgMeasure::IDC_DIRECTION)->IsWindowEnabled());
            Click(Dialog(), IDOK);
        });
    controller->Measure(2);
    EXPECT_EQ(controller->IsAutoRecording(), 1);
    EXPECT_EQ(controller->IsMeasuring(), 1);
    ASSERT_TRUE(Send(Epoch()));
    ASSERT_TRUE(Send(Gga(kLatitude + 6.0 / 111257.0, kLongitude, 4, 9, 0.9, 100.0, 0.5)));
    EXPECT_NE(database.FindPoint("1"), nullptr);
    EXPECT_NE(database.FindPoint("2"), nullptr);
    controller->Measure(2); // stops it
    EXPECT_EQ(controller->IsAutoRecording(), 0);
}

TEST_F(GpsMeasurement, TheDialogOnEveryScreen)
{
    ForEachScreen([&](const std::string& tag) {
        bool rendered = false;
        const std::string file = "gnss_meas_" + tag + ".png";
        When([] { return ActiveDialog<CGPSDlgMeasure>() != nullptr; },
            [&] {
                Feed(Epoch(), [&] {
                    Dialog().UpdateWindow();
                    rendered = UiRenderWindowToPng(Dialog().GetSafeHwnd(), TestOutputPath(file.c_str()).c_str());
                    Dialog().SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                });
            });
        controller->Measure(2);
        EXPECT_TRUE(rendered) << tag;
    });
}

} // namespace kw_cgps_dlg_measure_test
using namespace kw_cgps_dlg_measure_test;
