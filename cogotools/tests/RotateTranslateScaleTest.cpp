// Rotate/translate/scale driven through its boxes and buttons: the point
// range, the pass order, base points that stay, direction differences
// across north, one point record per point, restoring roles,
// control points passed over, the station setup cleared, and runs that
// have nothing to do.
#include "cogotools/tests/CogoToolsFixture.h"

#include "cogotools/CRotateTranslateScaleDlg.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoint.h"
#include "shell/MessageDlg.h"
#include "platform/base/FileIo.h"
#include "records/CRawFile.h"
#include "totalstation/CT2Setup.h"
#include "ui/ProgressWindow.h"

#include <cmath>

namespace kw_rotate_translate_scale_test {

using R = CRotateTranslateScaleDlg;

class RotateTranslateScaleTest : public CogoToolsFixture {
protected:
    void SetUp() override
    {
        CogoToolsFixture::SetUp();
        dlg = app->GetRotateTranslateScaleDlg();
        dlg->Begin(nullptr);
        dlg->ShowModeless(1);
        UiPumpUntilIdle();
    }
    void Enter(UINT box, const char* text)
    {
        Type(dlg->GetBox(box), text);
        Leave(dlg->GetBox(box == R::IdScaleFactor ? R::IdScaleBase : R::IdScaleFactor));
    }
    // "Adjust Points" with the range typed into the prompt (none: cancelled).
    void Adjust(const char* range)
    {
        std::string wanted = range != nullptr ? range : "";
        const bool ok = range != nullptr;
        UiPumpUntilIdle();
        UiQueueIdleAction([wanted, ok] {
            auto* ask = ActiveDialog<CMessageDlg>();
            ASSERT_NE(ask, nullptr);
            if (!ok) {
                ask->SendMessage(WM_COMMAND, IDCANCEL, 0);
                return;
            }
            ask->SetDlgItemText(CMessageDlg::IDC_TEXT, wanted.c_str());
            ask->SendMessage(WM_COMMAND, IDOK, 0);
        });
        boxes.clear();
        dlg->SendMessage(WM_COMMAND, IDOK, 0);
        UiPumpUntilIdle();
    }
    void Restore(int answer)
    {
        answers.push_back(answer);
        boxes.clear();
        dlg->SendMessage(WM_COMMAND, CXGDialog::IdButton3, 0);
        UiPumpUntilIdle();
        answers.clear();
    }
    // The point records of the runs: each point's edit record (SP or AP),
    // which carries its role and survey type.
    std::vector<std::string> PointRecords()
    {
        std::vector<std::string> records;
        for (const char* tag : { "SP,", "AP," })
            for (const std::string& line : RawLines(tag))
                if (line.find(",RL") != std::string::npos)
                    records.push_back(line);
        return records;
    }
    double X(const char* id) { return points->FindPoint(id)->GetX(); }
    double Y(const char* id) { return points->FindPoint(id)->GetY(); }

    R* dlg = nullptr;
};

TEST_F(RotateTranslateScaleTest, RangeSelectsThePointsAndEachGetsOneRecord)
{
    for (int i = 1; i <= 60; ++i)
        Point(std::to_string(i).c_str(), i, 0, 5);
    Enter(R::IdAxis0, "10"); // north 10
    Adjust("1-10,15,20..50");
    for (int i = 1; i <= 60; ++i) {
        const bool in = i <= 10 || i == 15 || (i >= 20 && i <= 50);
        EXPECT_NEAR(Y(std::to_string(i).c_str()), in ? 10.0 : 0.0, 1e-9) << i;
    }
    EXPECT_EQ(PointRecords().size(), 42u);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "42 Points Processed");
    EXPECT_EQ(dlg->GetRestoreCount(), 42);
    EXPECT_FALSE(dlg->IsWindowVisible());
}

TEST_F(RotateTranslateScaleTest, RotationAboutABaseThatStaysAndDirectionsAcrossNorth)
{
    struct Case {
        const char *from, *to;
        double angle;
    } cases[] = { { "350", "10", 20.0 }, { "10", "350", -20.0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        Point("1", 0, 0);
        Point("2", 0, 100);
        dlg->ShowModeless(1);
        UiPumpUntilIdle();
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(R::IdDirectionDifference, BN_CLICKED), 0);
        Enter(R::IdRotateBase, "1");
        Enter(R::IdOriginalDirection, c.from);
        Enter(R::IdDestinationDirection, c.to);
        Adjust("1-2");
        EXPECT_NEAR(dlg->GetRotationAngle(), c.angle, 1e-9);
        EXPECT_NEAR(X("1"), 0.0, 1e-12);
        EXPECT_NEAR(Y("1"), 0.0, 1e-12);
        // Clockwise from north by the angle.
        EXPECT_NEAR(X("2"), 100 * std::sin(c.angle * M_PI / 180), 1e-6);
        EXPECT_NEAR(Y("2"), 100 * std::cos(c.angle * M_PI / 180), 1e-6);
    }
}

TEST_F(RotateTranslateScaleTest, TranslationUsesTheRotatedDestinationAndScaleKeepsItsBase)
{
    Point("1", 0, 0);
    Point("2", 0, 100);
    Point("3", 50, 0);
    Enter(R::IdRotateBase, "1");
    Enter(R::IdAngle, "90");
    // Rotated first: 2 to (100, 0), 3 to (0, -50); the shift from 3 to 2 is
    // then (100, 50).
    Enter(R::IdOriginal, "3");
    Enter(R::IdDestination, "2");
    Enter(R::IdScaleBase, "1");
    Enter(R::IdScaleFactor, "2");
    Adjust("1-3");
    // Translation moves the base point too; scaling then leaves it alone.
    EXPECT_NEAR(X("1"), 100.0, 1e-6);
    EXPECT_NEAR(Y("1"), 50.0, 1e-6);
    // 2: (100, 0) + (100, 50) = (200, 50), scaled about (100, 50) by 2.
    EXPECT_NEAR(X("2"), 300.0, 1e-6);
    EXPECT_NEAR(Y("2"), 50.0, 1e-6);
    EXPECT_EQ(PointRecords().size(), 3u);
}

TEST_F(RotateTranslateScaleTest, RestoreGivesBackPlacesAndRolesOnce)
{
    Point("1", 0, 0);
    Point("2", 10, 10);
    points->FindPoint("2")->SetRole(1); // measured
    points->FindPoint("2")->SetPntSurv(CRawFile::kPointSurveySideShot);
    Enter(R::IdAxis1, "5"); // east 5
    Adjust("1-2");
    EXPECT_NEAR(X("2"), 15.0, 1e-9);
    EXPECT_EQ(points->FindPoint("2")->GetPntSurv(), CRawFile::kPointSurveySideShot);
    Restore(IDYES);
    EXPECT_NEAR(X("2"), 10.0, 1e-9);
    EXPECT_EQ(points->FindPoint("2")->GetRole(), 1);
    EXPECT_EQ(points->FindPoint("2")->GetPntSurv(), CRawFile::kPointSurveySideShot);
    // The restore's record gives the point back as it was.
    const std::vector<std::string> records = RawLines("AP,PN2,");
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().rfind("AP,PN2,N 10.0000,E 10.0000,EL", 0), 0u) << records.back();
    EXPECT_NE(records.back().find(",RL1,PT3,--"), std::string::npos) << records.back();
    Restore(IDYES);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Data does not exist to restore points from an RTS operation.");
}

TEST_F(RotateTranslateScaleTest, ARunWithNothingToDoKeepsTheRestoreList)
{
    Point("1", 0, 0);
    Enter(R::IdAxis1, "5");
    Adjust("1");
    ASSERT_EQ(dlg->GetRestoreCount(), 1);
    const size_t notes = RawLines("NO").size() + RawLines("--").size();
    dlg->ShowModeless(1);
    UiPumpUntilIdle();
    Enter(R::IdAxis1, "0");
    Enter(R::IdRotateBase, "1");
    Enter(R::IdAngle, "0.00001");
    Adjust("1");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(dlg->GetRestoreCount(), 1);
    EXPECT_EQ(RawLines("NO").size() + RawLines("--").size(), notes);
    EXPECT_NEAR(X("1"), 5.0, 1e-9);
}

TEST_F(RotateTranslateScaleTest, AControlPointIsPassedOver)
{
    Point("1", 0, 0);
    Point("2", 10, 0);
    points->FindPoint("2")->SetRole(7); // control point
    Enter(R::IdAxis1, "5");
    Adjust("1-2");
    EXPECT_NEAR(X("1"), 5.0, 1e-9);
    EXPECT_NEAR(X("2"), 10.0, 1e-9);
    EXPECT_EQ(PointRecords().size(), 1u);
    EXPECT_EQ(boxes.back(), "1 Points Processed");
}

TEST_F(RotateTranslateScaleTest, MovingTheSetupClearsItWithItsMessage)
{
    Point("1", 0, 0);
    Point("2", 10, 0);
    CT2Setup* setup = app->GetSetupManager()->GetCurrentSetup();
    ASSERT_NE(setup, nullptr);
    setup->SetStationPoint("1");
    ASSERT_NE(setup->GetStationPoint(), nullptr);
    Enter(R::IdAxis1, "5");
    Adjust("2");
    EXPECT_EQ(boxes.size(), 1u); // the points processed only
    Adjust("1");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(),
        "The instrument occupy point and/or backsight point has been adjusted. Please occupy the intrument again.");
    EXPECT_EQ(setup->GetStationPoint(), nullptr);
}

// When a posted look reaches it while a progress window is up (the
// progress window's pump delivers it: these tests' main frame has no window,
// so nothing is held back), it presses that window's Cancel.
class CancelPresser : public CWnd {
public:
    static constexpr UINT kLook = WM_APP + 78;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != kLook)
            return CWnd::WindowProc(message, wParam, lParam);
        for (HWND h = ::GetTopWindow(nullptr); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT)) {
            auto* progress = dynamic_cast<CProgressWindow*>(CWnd::FromHandlePermanent(h));
            if (progress != nullptr && progress->IsWindowVisible() && progress->IsCancelled() == 0) {
                progress->SendMessage(WM_COMMAND, MAKEWPARAM(CProgressWindow::IdCancel, BN_CLICKED), 0);
                ++presses;
            }
        }
        return 0;
    }
    int presses = 0;
};

TEST_F(RotateTranslateScaleTest, CancelStopsAfterTheCurrentPointAndKeepsWhatMovedRestorable)
{
    // Rotated about a point outside the range, so every point of the range
    // moves when its turn comes.
    Point("9", 0, 0);
    for (int i = 1; i <= 5; ++i)
        Point(std::to_string(i).c_str(), 10.0 * i, 0);
    Enter(R::IdRotateBase, "9");
    Enter(R::IdAngle, "90");
    CancelPresser presser;
    ASSERT_TRUE(presser.CreateEx(0, AfxRegisterWndClass(0), "presser", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
    // The look is posted as the range is given: the run's first pump, after
    // its first point, delivers it.
    UiPumpUntilIdle();
    UiQueueIdleAction([&presser] {
        auto* ask = ActiveDialog<CMessageDlg>();
        ASSERT_NE(ask, nullptr);
        ask->SetDlgItemText(CMessageDlg::IDC_TEXT, "1-5");
        ask->SendMessage(WM_COMMAND, IDOK, 0);
        presser.PostMessage(CancelPresser::kLook, 0, 0);
    });
    boxes.clear();
    dlg->SendMessage(WM_COMMAND, IDOK, 0);
    UiPumpUntilIdle();
    presser.DestroyWindow();
    ASSERT_EQ(presser.presses, 1);

    std::vector<std::string> movedIds;
    for (int i = 1; i <= 5; ++i) {
        const std::string id = std::to_string(i);
        if (std::fabs(Y(id.c_str())) > 1e-6) {
            movedIds.push_back(id);
            // Turned a quarter clockwise: east 10·i becomes south 10·i.
            EXPECT_NEAR(X(id.c_str()), 0.0, 1e-6) << id;
            EXPECT_NEAR(Y(id.c_str()), -10.0 * i, 1e-6) << id;
        } else {
            EXPECT_NEAR(X(id.c_str()), 10.0 * i, 1e-9) << id;
        }
    }
    // Only the point in hand when Cancel came was moved; it has its record
    // and is in the restore list.
    ASSERT_EQ(movedIds.size(), 1u);
    const std::vector<std::string> records = PointRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].find(movedIds[0]), std::string::npos) << records[0];
    EXPECT_EQ(dlg->GetRestoreCount(), 1);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "1 Points Processed");

    Restore(IDYES);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_NEAR(X(std::to_string(i).c_str()), 10.0 * i, 1e-9) << i;
        EXPECT_NEAR(Y(std::to_string(i).c_str()), 0.0, 1e-9) << i;
    }
    EXPECT_EQ(dlg->GetRestoreCount(), 0);
}

int g_tableWritesLeft = -1;

// The point table takes this many more file writes, then refuses every one.
bool FailTheTableAfterSomeWrites(const std::string& osPath)
{
    if (osPath.find("rts-points.dbf") == std::string::npos || g_tableWritesLeft < 0)
        return false;
    if (g_tableWritesLeft == 0)
        return true;
    --g_tableWritesLeft;
    return false;
}

TEST_F(RotateTranslateScaleTest, APointTableRefusingWritesStopsTheRunRestorably)
{
    CCgPoints* table = points->GetCollection();
    table->SetMemoryStore(false);
    ASSERT_EQ(table->OpenOrCreate((folder + "/rts-points.dbf").c_str()), 1);
    for (int i = 1; i <= 5; ++i) {
        auto made = std::make_unique<CCgPoint>(CString(std::to_string(i).c_str()));
        made->SetX(10.0 * i);
        made->SetY(0.0);
        ASSERT_EQ(table->StorePoint(made.get()), 1);
        made.release(); // the collection's map owns it
    }
    Enter(R::IdAxis1, "5"); // east 5
    g_tableWritesLeft = 4; // two points' writes (a record and its commit each)
    SetFileFaultHook(FailTheTableAfterSomeWrites);
    Adjust("1-5");
    SetFileFaultHook(nullptr);
    g_tableWritesLeft = -1;

    // Said clearly, then the count of what was processed.
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes[boxes.size() - 2].rfind("The point table could not be written; the run stopped at point ", 0), 0u)
        << boxes[boxes.size() - 2];
    // Nothing half-applied: each point is either moved with its record or
    // where it was, and every moved one is in the restore list.
    int moved = 0;
    for (int i = 1; i <= 5; ++i) {
        const double x = X(std::to_string(i).c_str());
        if (std::fabs(x - 10.0 * i) > 1e-9) {
            EXPECT_NEAR(x, 10.0 * i + 5.0, 1e-9) << i;
            ++moved;
        }
    }
    EXPECT_EQ(moved, 2);
    EXPECT_EQ(static_cast<int>(PointRecords().size()), moved);
    EXPECT_EQ(boxes.back(), std::to_string(moved) + " Points Processed");
    EXPECT_GE(dlg->GetRestoreCount(), moved);

    Restore(IDYES);
    for (int i = 1; i <= 5; ++i)
        EXPECT_NEAR(X(std::to_string(i).c_str()), 10.0 * i, 1e-9) << i;
    // The table holds the same.
    ASSERT_EQ(table->OpenOrCreate((folder + "/rts-points.dbf").c_str()), 1);
    ASSERT_EQ(table->LoadFromTable(), 1);
    for (int i = 1; i <= 5; ++i)
        EXPECT_NEAR(X(std::to_string(i).c_str()), 10.0 * i, 1e-9) << i;
}

TEST_F(RotateTranslateScaleTest, BadInputStartsNothing)
{
    Point("1", 0, 0);
    Enter(R::IdAxis1, "5");
    // A cancelled prompt leaves the dialog open and changes nothing.
    Adjust(nullptr);
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_NEAR(X("1"), 0.0, 1e-9);
    // A reversed range is refused; so is one that holds no stored point.
    Adjust("5-1");
    EXPECT_NEAR(X("1"), 0.0, 1e-9);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "A range of the point range runs backwards: 5-1");
    EXPECT_TRUE(dlg->IsWindowVisible());
    Adjust("a..b");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "No stored point lies in the point range.");
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_NEAR(X("1"), 0.0, 1e-9);
    // A scale factor of 0 is refused and the last one kept.
    dlg->ShowModeless(1);
    UiPumpUntilIdle();
    boxes.clear();
    Enter(R::IdScaleFactor, "0");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "The scale factor must be greater than 0.");
    CString factor;
    dlg->GetBox(R::IdScaleFactor).GetWindowText(factor);
    EXPECT_EQ(std::string(factor), "1.000000");
}

// Values typed with more digits than the boxes show, then every box clicked
// through without typing: the run uses the typed values, not the rounded
// texts (an angle to a hundredth of a gon or a whole second, feet to two
// or three decimals, the factor to six).
TEST_F(RotateTranslateScaleTest, BoxesClickedThroughKeepTheTypedDigits)
{
    struct Case {
        const char* name;
        int length, lengthDecimals, angleUnit, angleDecimals, direction;
        const char *angleText, *directionText;
        double angle, azimuth; // degrees; the direction as a north azimuth
    };
    const Case cases[] = {
        { "US survey feet, gons", CUnitsSettings::kUnitUsFoot, 2, CUnitsSettings::kUnitGons, 2, 0, "33.33333",
            "123.45678", 33.33333 * 0.9, 123.45678 * 0.9 },
        { "international feet, DMS, south azimuth", CUnitsSettings::kUnitFoot, 3, CUnitsSettings::kUnitDegMinSec, 0,
            1, "12 34 56.78", "225 30 25.12", 12.0 + 34.0 / 60.0 + 56.78 / 3600.0,
            45.0 + 30.0 / 60.0 + 25.12 / 3600.0 },
    };
    const double north0 = 2000000.123, east0 = 6000000.456, reach = 10000.0;
    const double shiftNorth = 0.12345, distance = 10.12345, factor = 1.00012345;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        units->SetDistanceUnits(c.length, 0);
        units->SetDistancePrecision(c.lengthDecimals, 0);
        units->SetAngleUnit(c.angleUnit, 0);
        units->SetAnglePrecision(c.angleDecimals, 0);
        units->SetDirectionType(c.direction, 0);
        Point("1", east0, north0);
        Point("2", east0, north0 + reach);
        dlg->ShowModeless(1);
        UiPumpUntilIdle();
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(R::IdSimpleAngle, BN_CLICKED), 0);
        Enter(R::IdRotateBase, "1");
        Enter(R::IdAngle, c.angleText);
        Enter(R::IdAxis0, "0.12345");
        Enter(R::IdAddDirection, c.directionText);
        Enter(R::IdDistance, "10.12345");
        Enter(R::IdScaleBase, "1");
        Enter(R::IdScaleFactor, "1.00012345");
        for (UINT id : { R::IdAngle, R::IdAxis0, R::IdAxis1, R::IdAxis2, R::IdAddDirection, R::IdDistance,
                 R::IdScaleFactor, R::IdScaleBase })
            Leave(dlg->GetBox(id));
        Adjust("1-2");
        const double a = c.angle * M_PI / 180.0, d = c.azimuth * M_PI / 180.0;
        const double movedNorth = north0 + shiftNorth + distance * std::cos(d);
        const double movedEast = east0 + distance * std::sin(d);
        EXPECT_NEAR(Y("1"), movedNorth, 1e-6);
        EXPECT_NEAR(X("1"), movedEast, 1e-6);
        EXPECT_NEAR(Y("2"), movedNorth + factor * reach * std::cos(a), 1e-6);
        EXPECT_NEAR(X("2"), movedEast + factor * reach * std::sin(a), 1e-6);
    }
}

} // namespace kw_rotate_translate_scale_test
using namespace kw_rotate_translate_scale_test;

