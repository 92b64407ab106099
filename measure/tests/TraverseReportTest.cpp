// The traverse report and its balances, driven through the dialog: the
// compass rule against a published worked example and against a Bowditch
// adjustment written here, the angle balance removing the whole angular
// misclosure, the vertical balance, balances refused without writing, and
// balances whose raw file is refused at each step.
#include "MeasureTestSupport.h"

#include "foundation/tests/MessageBoxRecorder.h"

#include "measure/CTraverseDefDlg.h"
#include "measure/CTraverseReportDlg.h"
#include "platform/base/tests/FileFaults.h"
#include "platform/win/tests/ModalSteps.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>

namespace kw_traverse_report_test {

constexpr double kPiTraverse = 3.14159265358979323846;

struct Adjusted {
    double north, east, elevation;
};

class TraverseReportTest : public MeasureFixture {
protected:
    void SetUp() override
    {
        MeasureFixture::SetUp();
        definition = setup->GetTraverseDefinitionDlg();
    }

    // Stores the points in a raw file of SP records and opens it; points of
    // an earlier case (moved by its balance) give way.
    void OpenProject(const std::vector<cogo_point_rec>& points)
    {
        raw->Close();
        for (const cogo_point_rec& p : points)
            if (database->FindPoint(p.id) != nullptr)
                database->RemovePoint(p.id);
        std::string bytes;
        char line[200];
        for (const cogo_point_rec& p : points) {
            std::snprintf(line, sizeof line, "SP,PN%s,N %.4f,E %.4f,EL%.4f,--\r\n", p.id, p.north, p.east,
                p.elevation);
            bytes += line;
        }
        rawPath = PathOf("survey.raw");
        WriteBytes(rawPath, bytes);
        raw->SetEncrypted(0);
        ASSERT_TRUE(raw->OpenAndProcess(rawPath, CRawFile::kModeRecompute));
    }
    cogo_point_rec Record(const char* id)
    {
        cogo_point_rec record;
        cogo_point_init(&record);
        CCgPoint* point = database->FindPoint(id);
        EXPECT_NE(point, nullptr) << id;
        if (point != nullptr)
            point->FillCogoPoint(&record);
        return record;
    }
    // Nodes: an optional start backsight, the start station, the stations;
    // the last station is the last occupied one and `foresight` the last
    // foresight.
    void DefineTraverse(const char* backsight, const std::vector<const char*>& stations, const char* foresight)
    {
        std::vector<TraverseNode>& nodes = definition->GetNodeList();
        nodes.clear();
        if (backsight != nullptr) {
            cogo_point_rec b = Record(backsight);
            definition->AddNode(&b, nullptr, 0);
        }
        for (std::size_t i = 0; i < stations.size(); ++i) {
            cogo_point_rec s = Record(stations[i]);
            definition->AddNode(&s, nullptr, i == 0 ? 1 : 2);
        }
        cogo_traverse_block& t = job->traverse;
        t.start_station = Record(stations.front());
        t.last_occupied = Record(stations.back());
        t.last_foresight = Record(foresight);
        cogo_point_init(&t.occupy_control_point);
        cogo_point_init(&t.foresight_control_point);
    }
    // Runs the report: clicks the buttons in turn, then closes it. Returns
    // what each text showed when it opened.
    void RunReport(const std::vector<UINT>& buttons, std::map<UINT, std::string>* opened = nullptr)
    {
        CTraverseReportDlg dialog;
        dialog.SetNodeList(&definition->GetNodeList());
        std::vector<std::function<void()>> steps;
        steps.push_back([opened] {
            if (opened == nullptr)
                return;
            for (UINT id : { CTraverseReportDlg::IdTotalLength, CTraverseReportDlg::IdSegments,
                     CTraverseReportDlg::IdHorizontalError, CTraverseReportDlg::IdDifferences,
                     CTraverseReportDlg::IdAngularError, CTraverseReportDlg::IdHorizontalPrecision,
                     CTraverseReportDlg::IdVerticalError, CTraverseReportDlg::IdVerticalPrecision }) {
                CString text;
                ActiveDialog<CTraverseReportDlg>()->GetDlgItemText(id, text);
                (*opened)[id] = std::string(text);
            }
            for (UINT id : { CTraverseReportDlg::IdCompassBalance, CTraverseReportDlg::IdAngleBalance,
                     CTraverseReportDlg::IdVerticalBalance })
                (*opened)[id] = ActiveDialog<CTraverseReportDlg>()->GetDlgItem(id)->IsWindowEnabled() ? "on" : "off";
        });
        for (UINT id : buttons)
            steps.push_back([id] { ActiveDialog<CTraverseReportDlg>()->GetDlgItem(id)->SendMessage(BM_CLICK); });
        steps.push_back([] { ActiveDialog<CTraverseReportDlg>()->GetButton2()->SendMessage(BM_CLICK); });
        RunSteps(steps);
        dialog.DoModal();
    }
    // The adjusted points written, by point ID (the last record of each).
    std::map<std::string, Adjusted> AdjustedPoints()
    {
        std::map<std::string, Adjusted> result;
        for (const std::string& line : Lines(rawPath)) {
            char id[40];
            Adjusted a;
            if (std::sscanf(line.c_str(), "AP,PN%39[^,],N %lf,E %lf,EL%lf", id, &a.north, &a.east, &a.elevation) == 4)
                result[id] = a;
        }
        return result;
    }
    int CountLines(const std::string& text)
    {
        int count = 0;
        for (const std::string& line : Lines(rawPath))
            count += line == text ? 1 : 0;
        return count;
    }

    CTraverseDefDlg* definition = nullptr;
    CString rawPath;

    // The loop A-B-C-D-A of courses 80.40 N 76 E, 46.30 S 36 E, 72.80 S 61 W,
    // 68.00 N 38 W, its latitudes and departures to the millimetre, from A at
    // N 1000 E 1000; the last foresight A2 lands 0.285 north and 0.311 west of A.
    static std::vector<cogo_point_rec> WorkedExampleLoop()
    {
        return {
            Point("1", 1000.0, 1000.0, 100.0),
            Point("2", 1019.451, 1078.012, 100.0),
            Point("3", 981.994, 1105.226, 100.0),
            Point("4", 946.700, 1041.554, 100.0),
            Point("5", 1000.285, 999.689, 100.0),
            Point("9", 1100.0, 1000.0, 100.0),
        };
    }
};

TEST_F(TraverseReportTest, CompassBalanceMatchesThePublishedWorkedExample)
{
    OpenProject(WorkedExampleLoop());
    DefineTraverse(nullptr, { "1", "2", "3", "4" }, "5");
    job->traverse.foresight_control_point = Record("1");
    job->traverse.closing_method = 5;
    std::map<UINT, std::string> opened;
    RunReport({ CTraverseReportDlg::IdCompassBalance }, &opened);

    EXPECT_EQ(opened[CTraverseReportDlg::IdSegments], "4");
    EXPECT_EQ(opened[CTraverseReportDlg::IdHorizontalPrecision], "1:634");
    EXPECT_EQ(opened[CTraverseReportDlg::IdDifferences],
        "dN=" + std::string(units->FormatDistance(0.285, 0, 0, 0, -1)) + " dE="
            + std::string(units->FormatDistance(-0.311, 0, 0, 0, -1)));
    EXPECT_EQ(opened[CTraverseReportDlg::IdAngularError], "No Comparison");
    EXPECT_EQ(opened[CTraverseReportDlg::IdAngleBalance], "off");
    EXPECT_EQ(opened[CTraverseReportDlg::IdCompassBalance], "on");

    std::map<std::string, Adjusted> ap = AdjustedPoints();
    ASSERT_EQ(ap.size(), 4u);
    struct Expected {
        const char* id;
        double north, east;
    } expected[] = {
        { "2", 1019.3653, 1078.1055 },
        { "3", 981.8590, 1105.3733 },
        { "4", 946.4874, 1041.7859 },
        { "5", 1000.0, 1000.0 },
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.id);
        EXPECT_NEAR(ap[e.id].north, e.north, 1e-9);
        EXPECT_NEAR(ap[e.id].east, e.east, 1e-9);
        EXPECT_DOUBLE_EQ(ap[e.id].elevation, 100.0);
        // Re-processing applied the adjusted coordinates to the project.
        CCgPoint* point = database->FindPoint(e.id);
        ASSERT_NE(point, nullptr);
        EXPECT_NEAR(point->GetNorthing(), e.north, 1e-9);
        EXPECT_NEAR(point->GetEasting(), e.east, 1e-9);
    }
    EXPECT_EQ(CountLines("--Traverse Compass Balance"), 1);
    // The report before the balance and once more on closing.
    EXPECT_EQ(CountLines("--Traverse Report"), 2);
    EXPECT_EQ(CountLines("--  Horizontal Precision:      1:634"), 1);
}

TEST_F(TraverseReportTest, CompassBalanceAgreesWithAnIndependentBowditchOnRandomTraverses)
{
    std::mt19937 random(1153);
    std::uniform_real_distribution<double> length(20.0, 400.0);
    std::uniform_real_distribution<double> turn(0.0, 360.0);
    for (int trial = 0; trial < 5; ++trial) {
        SCOPED_TRACE(trial);
        const int legs = 3 + trial;
        std::vector<cogo_point_rec> points;
        std::vector<std::string> ids;
        double north = 5000.0, east = 2000.0;
        for (int i = 0; i <= legs; ++i) {
            ids.push_back(std::to_string(100 * (trial + 1) + i));
            // As the raw file keeps them: four decimals.
            points.push_back(Point(ids.back().c_str(), std::round(north * 1e4) / 1e4, std::round(east * 1e4) / 1e4,
                50.0 + i));
            double a = turn(random) * kPiTraverse / 180.0, d = length(random);
            north += d * std::cos(a);
            east += d * std::sin(a);
        }
        // The control the last foresight should have landed on.
        const std::string control = std::to_string(9000 + trial);
        points.push_back(Point(control.c_str(), points.back().north + 0.37, points.back().east - 0.21, 60.0));
        OpenProject(points);
        std::vector<const char*> stations;
        for (int i = 0; i < legs; ++i)
            stations.push_back(ids[i].c_str());
        DefineTraverse(nullptr, stations, ids[legs].c_str());
        job->traverse.foresight_control_point = Record(control.c_str());
        job->traverse.closing_method = 5;
        RunReport({ CTraverseReportDlg::IdCompassBalance });

        // Bowditch: each latitude and departure corrected by its leg's share
        // of the total length.
        std::vector<double> legLength;
        double total = 0.0;
        for (int i = 1; i <= legs; ++i) {
            legLength.push_back(std::hypot(points[i].north - points[i - 1].north, points[i].east - points[i - 1].east));
            total += legLength.back();
        }
        const double closeN = points[legs + 1].north - points[legs].north;
        const double closeE = points[legs + 1].east - points[legs].east;
        std::map<std::string, Adjusted> ap = AdjustedPoints();
        double n = points[0].north, e = points[0].east;
        for (int i = 1; i <= legs; ++i) {
            n += points[i].north - points[i - 1].north + closeN * legLength[i - 1] / total;
            e += points[i].east - points[i - 1].east + closeE * legLength[i - 1] / total;
            ASSERT_EQ(ap.count(ids[i]), 1u) << ids[i];
            // The raw file keeps four decimals.
            EXPECT_NEAR(ap[ids[i]].north, n, 0.00005 + 1e-9);
            EXPECT_NEAR(ap[ids[i]].east, e, 0.00005 + 1e-9);
        }
    }
}

// A three-leg traverse of legs about 2 km (so that the four decimals of the
// raw file resolve a fraction of a second) from 1 (backsight 9 due north)
// through 2 and 3 to
// the last foresight 4, closing with the occupied station 3 on control 3
// and the last foresight on the control bearing.
class TraverseAngleBalanceTest : public TraverseReportTest {
protected:
    void Define(bool withBacksight, double misclosureSeconds)
    {
        OpenProject({
            Point("9", 2000.0, 1000.0, 100.0),
            Point("1", 1000.0, 1000.0, 100.0),
            Point("2", 1000.0, 3000.0, 101.0),
            Point("3", -500.0, 4000.0, 102.0),
            Point("4", -500.0, 6000.0, 103.0),
        });
        DefineLegs(withBacksight, misclosureSeconds);
    }
    // The traverse on the points of the open project.
    void DefineLegs(bool withBacksight, double misclosureSeconds)
    {
        DefineTraverse(withBacksight ? "9" : nullptr, { "1", "2", "3" }, "4");
        job->traverse.occupy_control_point = Record("3");
        job->traverse.foresight_control_point = Record("4");
        job->traverse.closing_method = 4;
        // The measured last leg runs due east; the control says otherwise by
        // the misclosure.
        job->traverse.control_bearing = 90.0 - misclosureSeconds / 3600.0;
    }
};

TEST_F(TraverseAngleBalanceTest, TheWholeMisclosureIsRemovedWithOrWithoutABacksight)
{
    struct Case {
        bool backsight;
        double seconds;
    } cases[] = {
        { true, 0.5 },
        { false, 0.5 },
        { true, 1.0 },
        { false, 1.0 },
        { false, 36.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.seconds) + (c.backsight ? " with backsight" : " without"));
        Define(c.backsight, c.seconds);
        std::map<UINT, std::string> opened;
        RunReport({ CTraverseReportDlg::IdAngleBalance }, &opened);
        const double shown = c.seconds < 0.75 ? 0.0 : c.seconds / 3600.0;
        EXPECT_EQ(opened[CTraverseReportDlg::IdAngularError], std::string(units->FormatAngle(shown, 0, 0, 0, -1)));
        std::map<std::string, Adjusted> ap = AdjustedPoints();
        ASSERT_EQ(ap.size(), 3u);
        // Each leg turned by its cumulative share of the misclosure, the
        // last onto the control bearing: nothing is left.
        const double balanced = c.seconds < 0.75 ? 0.0 : c.seconds / 3600.0;
        auto azimuth = [](double n0, double e0, double n1, double e1) {
            double a = std::atan2(e1 - e0, n1 - n0) * 180.0 / kPiTraverse;
            return a < 0 ? a + 360.0 : a;
        };
        const double lastLeg = azimuth(ap["3"].north, ap["3"].east, ap["4"].north, ap["4"].east);
        // No angle is left: the last leg runs on the control bearing.
        EXPECT_NEAR(lastLeg, 90.0 - c.seconds / 3600.0, 5e-6);
        const double firstLeg = azimuth(1000.0, 1000.0, ap["2"].north, ap["2"].east);
        EXPECT_NEAR(firstLeg, 90.0 - balanced / 3.0, 5e-6);
        const double secondLeg = azimuth(ap["2"].north, ap["2"].east, ap["3"].north, ap["3"].east);
        const double secondMeasured = azimuth(1000.0, 3000.0, -500.0, 4000.0);
        EXPECT_NEAR(secondLeg, secondMeasured - 2.0 * balanced / 3.0, 5e-6);
        // Lengths and elevations stay.
        EXPECT_NEAR(std::hypot(ap["2"].north - 1000.0, ap["2"].east - 1000.0), 2000.0, 1e-4);
        EXPECT_DOUBLE_EQ(ap["3"].elevation, 102.0);
    }
}

TEST_F(TraverseReportTest, VerticalBalanceSpreadsTheElevationMisclosureByLength)
{
    OpenProject({
        Point("1", 1000.0, 1000.0, 100.0),
        Point("2", 1000.0, 1100.0, 101.0),
        Point("3", 1000.0, 1400.0, 102.0),
        Point("4", 1000.0, 1500.0, 103.2),
        Point("8", 1000.0, 1500.0, 103.0),
    });
    DefineTraverse(nullptr, { "1", "2", "3" }, "4");
    job->traverse.foresight_control_point = Record("8");
    job->traverse.closing_method = 5;
    std::map<UINT, std::string> opened;
    RunReport({ CTraverseReportDlg::IdVerticalBalance }, &opened);
    EXPECT_EQ(opened[CTraverseReportDlg::IdVerticalPrecision], "1:2500");
    std::map<std::string, Adjusted> ap = AdjustedPoints();
    ASSERT_EQ(ap.size(), 3u);
    EXPECT_NEAR(ap["2"].elevation, 101.0 - 0.2 * 100.0 / 500.0, 1e-9);
    EXPECT_NEAR(ap["3"].elevation, 102.0 - 0.2 * 400.0 / 500.0, 1e-9);
    EXPECT_NEAR(ap["4"].elevation, 103.0, 1e-9);
    EXPECT_DOUBLE_EQ(ap["3"].north, 1000.0);
    EXPECT_DOUBLE_EQ(ap["3"].east, 1400.0);
    EXPECT_EQ(CountLines("--Traverse Vertical Balance"), 1);
}

// A control or closing point without an elevation gives the report no
// vertical error: it says so, and neither the texts nor the raw file carry
// a number worked from the no-value mark.
TEST_F(TraverseReportTest, AMissingElevationGivesNoVerticalComparison)
{
    struct Case {
        const char* name;
        double controlElevation;
        double closingElevation;
    } const cases[] = {
        { "control without", cogo_no_value, 103.2 },
        { "closing shot without", 103.0, cogo_no_value },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenProject({
            Point("1", 1000.0, 1000.0, 100.0),
            Point("2", 1000.0, 1100.0, 101.0),
            Point("3", 1000.0, 1400.0, 102.0),
            Point("4", 1000.0, 1500.0, c.closingElevation),
            Point("8", 1000.0, 1500.0, c.controlElevation),
        });
        DefineTraverse(nullptr, { "1", "2", "3" }, "4");
        job->traverse.foresight_control_point = Record("8");
        job->traverse.closing_method = 5;
        std::map<UINT, std::string> opened;
        RunReport({}, &opened);
        EXPECT_EQ(opened[CTraverseReportDlg::IdVerticalError], "No Comparison");
        EXPECT_EQ(opened[CTraverseReportDlg::IdVerticalPrecision], "No Comparison");
        EXPECT_EQ(opened[CTraverseReportDlg::IdHorizontalPrecision], "No Error");
        for (const std::string& line : Lines(rawPath)) {
            if (line.rfind("SP,", 0) != 0) {
                EXPECT_EQ(line.find("9999"), std::string::npos) << line;
            }
        }
    }
}

TEST_F(TraverseReportTest, BalancesThatCannotRunWriteNothing)
{
    // A traverse that never moved: all its points on one spot.
    OpenProject({ Point("1", 1000.0, 1000.0, 100.0), Point("2", 1000.0, 1000.0, 100.0),
        Point("7", 1000.0, 1000.0, 101.0) });
    DefineTraverse(nullptr, { "1" }, "2");
    definition->AddNode(&job->traverse.last_foresight, nullptr, 2);
    job->traverse.last_occupied = Record("2");
    job->traverse.foresight_control_point = Record("7");
    job->traverse.closing_method = 5;
    const std::size_t before = Lines(rawPath).size();
    RunReport({ CTraverseReportDlg::IdCompassBalance, CTraverseReportDlg::IdVerticalBalance });
    ASSERT_GE(scripted.shown.size(), 2u);
    EXPECT_NE(std::string(scripted.shown[0].text).find("no length"), std::string::npos);
    EXPECT_TRUE(AdjustedPoints().empty());
    EXPECT_EQ(CountLines("--Traverse Compass Balance"), 0);
    // Only the report on closing was written.
    EXPECT_EQ(CountLines("--Traverse Report"), 1);
    EXPECT_GT(Lines(rawPath).size(), before);

    // A control point deleted after it was chosen.
    scripted.shown.clear();
    OpenProject(WorkedExampleLoop());
    DefineTraverse(nullptr, { "1", "2", "3", "4" }, "5");
    job->traverse.foresight_control_point = Record("9");
    job->traverse.closing_method = 5;
    database->RemovePoint("9");
    RunReport({ CTraverseReportDlg::IdCompassBalance });
    ASSERT_FALSE(scripted.shown.empty());
    EXPECT_NE(std::string(scripted.shown[0].text).find("no longer in the project"), std::string::npos);
    EXPECT_TRUE(AdjustedPoints().empty());

    // Answering No changes nothing.
    scripted.shown.clear();
    job->traverse.foresight_control_point = Record("1");
    scripted.answers = { IDNO };
    RunReport({ CTraverseReportDlg::IdCompassBalance });
    EXPECT_TRUE(AdjustedPoints().empty());
}

// A balance moves the traverse's stored points: its question opens on No,
// so Enter on it keeps them.
TEST_F(TraverseReportTest, ABalanceAsksOnTheKeepingAnswer)
{
    OpenProject(WorkedExampleLoop());
    DefineTraverse(nullptr, { "1", "2", "3", "4" }, "5");
    job->traverse.foresight_control_point = Record("1");
    job->traverse.closing_method = 5;
    MessageBoxRecorder asked(IDNO);
    RunReport({ CTraverseReportDlg::IdCompassBalance });
    ASSERT_EQ(asked.boxes.size(), 1u);
    EXPECT_EQ(std::string(asked.boxes[0].text), "Perform a compass balance to the traverse?");
    EXPECT_EQ(asked.boxes[0].style & 0x0F, static_cast<UINT>(MB_YESNO));
    EXPECT_NE(asked.boxes[0].style & MB_DEFBUTTON2, 0u);
    EXPECT_TRUE(AdjustedPoints().empty());
}

TEST_F(TraverseReportTest, WithoutControlsNothingClosesAndReopeningKeepsTheNodes)
{
    OpenProject(WorkedExampleLoop());
    DefineTraverse("9", { "1", "2", "3", "4" }, "5");
    std::map<UINT, std::string> opened;
    RunReport({}, &opened);
    EXPECT_EQ(opened[CTraverseReportDlg::IdHorizontalPrecision], "Not Closed");
    EXPECT_EQ(opened[CTraverseReportDlg::IdAngularError], "Not Closed");
    EXPECT_EQ(opened[CTraverseReportDlg::IdCompassBalance], "off");
    EXPECT_EQ(opened[CTraverseReportDlg::IdVerticalBalance], "off");
    EXPECT_EQ(opened[CTraverseReportDlg::IdAngleBalance], "off");
    ASSERT_EQ(definition->GetNodeCount(), 6);
    EXPECT_EQ(definition->GetNode(5).type, 3);

    // With an occupy control point, the last station closes and the last
    // foresight gives the direction; opening again replaces those nodes.
    job->traverse.occupy_control_point = Record("4");
    job->traverse.closing_method = 4;
    RunReport({}, &opened);
    RunReport({}, &opened);
    ASSERT_EQ(definition->GetNodeCount(), 6);
    EXPECT_EQ(definition->GetNode(4).type, 3);
    EXPECT_EQ(definition->GetNode(5).type, 4);
    EXPECT_STREQ(definition->GetNode(5).point.id, "5");
    EXPECT_EQ(opened[CTraverseReportDlg::IdHorizontalPrecision], "No Error");
    EXPECT_EQ(opened[CTraverseReportDlg::IdSegments], "3");

    // A residue far below what the display shows is no error either.
    job->traverse.occupy_control_point.elevation += 1e-12;
    job->traverse.occupy_control_point.north += 1e-12;
    RunReport({}, &opened);
    EXPECT_EQ(opened[CTraverseReportDlg::IdHorizontalPrecision], "No Error");
    EXPECT_EQ(opened[CTraverseReportDlg::IdVerticalPrecision], "No Error");
}

// Each balance with each file operation of its batch on the raw file
// failing in turn: the Nth write, sync, truncate, close or rename, once, for
// good, or as a write that puts down half its bytes. After each the raw
// file holds all of the balance or none of it (a traverse balanced in part
// would come back on every rebuild), the project's points are the ones a
// rebuild from the raw file gives, a balance not recorded says why and
// leaves the traverse as it was, and with the disk well again the next
// balance is recorded.
class TraverseBalanceUnderFileFaults : public TraverseAngleBalanceTest {
protected:
    struct Balance {
        const char* name;
        UINT button;
        std::string question;
        std::string note;
        int adjusted;
    };

    static bool ByAngle(const Balance& balance)
    {
        return balance.button == CTraverseReportDlg::IdAngleBalance;
    }

    // The project opened afresh with the balance's traverse (and none of
    // another balance's points).
    void Prepare(const Balance& balance)
    {
        while (database->GetPointCount() > 0)
            ASSERT_TRUE(database->RemovePoint(database->GetPointAt(0)->GetName()));
        if (ByAngle(balance)) {
            Define(false, kMisclosureSeconds);
            return;
        }
        OpenProject(WorkedExampleLoop());
        DefineAgain(balance);
    }
    // The traverse defined again on the points the project holds now.
    void DefineAgain(const Balance& balance)
    {
        if (ByAngle(balance)) {
            DefineLegs(false, kMisclosureSeconds);
            return;
        }
        DefineTraverse(nullptr, { "1", "2", "3", "4" }, "5");
        job->traverse.foresight_control_point = Record("1");
        job->traverse.closing_method = 5;
    }

    // The operations of each kind the report makes on the raw file when it
    // runs the buttons.
    std::map<FileOp, int> OperationsOf(const std::vector<UINT>& buttons)
    {
        std::map<FileOp, int> made;
        FailingFileOp counting = FailingFileOp::Counting("survey.raw");
        RunReport(buttons);
        for (FileOp kind : kKinds)
            made[kind] = counting.Count(kind);
        return made;
    }

    static std::map<std::string, Adjusted> Held(const CPointDatabase& points)
    {
        std::map<std::string, Adjusted> held;
        for (int i = 0; i < points.GetPointCount(); ++i)
            if (const CCgPoint* point = points.GetPointAt(i))
                held[std::string(point->GetName())]
                    = { point->GetNorthing(), point->GetEasting(), point->GetElevation() };
        return held;
    }

    // The points a project rebuilt from its raw file alone holds.
    std::map<std::string, Adjusted> Rebuilt()
    {
        CPointDatabase rebuilt;
        app->SetPointDatabase(&rebuilt);
        const bool processed = raw->OpenAndProcess(rawPath, CRawFile::kModeRecomputeUpdate);
        app->SetPointDatabase(database.get());
        EXPECT_TRUE(processed);
        return Held(rebuilt);
    }

    static void ExpectSamePoints(const std::map<std::string, Adjusted>& actual,
        const std::map<std::string, Adjusted>& expected, const char* what, double tolerance = 1e-9)
    {
        ASSERT_EQ(actual.size(), expected.size()) << what;
        for (const auto& [id, at] : expected) {
            ASSERT_EQ(actual.count(id), 1u) << what << ": " << id;
            EXPECT_NEAR(actual.at(id).north, at.north, tolerance) << what << ": " << id;
            EXPECT_NEAR(actual.at(id).east, at.east, tolerance) << what << ": " << id;
            EXPECT_NEAR(actual.at(id).elevation, at.elevation, tolerance) << what << ": " << id;
        }
    }

    int CountAdjustedRecords()
    {
        int count = 0;
        for (const std::string& line : Lines(rawPath))
            count += line.rfind("AP,", 0) == 0 ? 1 : 0;
        return count;
    }

    bool Told(const std::string& text) const
    {
        for (const auto& box : scripted.shown)
            if (std::string(box.text) == text)
                return true;
        return false;
    }

    static constexpr double kMisclosureSeconds = 36.0;
    static constexpr FileOp kKinds[]
        = { FileOp::Write, FileOp::Sync, FileOp::Truncate, FileOp::Close, FileOp::Rename };
};

TEST_F(TraverseBalanceUnderFileFaults, TheRawFileHoldsAllOfABalanceOrNoneAndTheNextBalanceWorks)
{
    using Mode = FailingFileOp::Mode;
    const Balance balances[] = {
        { "compass", CTraverseReportDlg::IdCompassBalance, "Perform a compass balance to the traverse?",
            "--Traverse Compass Balance", 4 },
        { "angle", CTraverseReportDlg::IdAngleBalance, "Perform an angle balance to the traverse?",
            "--Traverse Angle Balance", 3 },
        { "vertical", CTraverseReportDlg::IdVerticalBalance, "Perform a vertical balance to the traverse?",
            "--Traverse Vertical Balance", 4 },
    };
    for (const Balance& balance : balances) {
        // The report alone is written once, on closing; with a balance, once
        // before it too: the balance's own operations lie between the two.
        Prepare(balance);
        const std::map<FileOp, int> report = OperationsOf({});
        Prepare(balance);
        const std::map<FileOp, int> made = OperationsOf({ balance.button });
        ASSERT_EQ(CountLines(balance.note), 1) << balance.name;
        ASSERT_EQ(CountAdjustedRecords(), balance.adjusted) << balance.name;
        // The points a recorded balance leaves.
        const std::map<std::string, Adjusted> balanced = Held(*database);
        ASSERT_GE(made.at(FileOp::Write) - 2 * report.at(FileOp::Write), 1) << balance.name;
        for (FileOp kind : kKinds) {
            for (Mode mode : { Mode::Once, Mode::Sticky, Mode::Half }) {
                if (mode == Mode::Half && kind != FileOp::Write)
                    continue;
                for (int nth = report.at(kind) + 1; nth <= made.at(kind) - report.at(kind); ++nth) {
                    SCOPED_TRACE(std::string(balance.name) + ": " + FailingFileOp::KindName(kind) + " "
                        + std::to_string(nth) + " fails " + FailingFileOp::ModeName(mode));
                    Prepare(balance);
                    const std::map<std::string, Adjusted> unbalanced = Held(*database);
                    scripted.shown.clear();
                    const int error = kind == FileOp::Write ? ENOSPC : EIO;
                    {
                        FailingFileOp fault(kind, nth, mode, error, "survey.raw");
                        RunReport({ balance.button });
                        EXPECT_TRUE(fault.Fired());
                    }
                    const bool recorded = CountLines(balance.note) == 1;
                    EXPECT_EQ(CountAdjustedRecords(), recorded ? balance.adjusted : 0);
                    ExpectSamePoints(Held(*database), recorded ? balanced : unbalanced, "the point table");
                    if (!recorded) {
                        EXPECT_TRUE(Told("The traverse is not balanced: the raw file " + std::string(rawPath)
                            + " could not be written: " + std::strerror(error)
                            + ". Nothing of the balance was recorded; the project is as it was."));
                        // The traverse's nodes stand where the project's points do.
                        for (const TraverseNode& node : definition->GetNodeList()) {
                            const std::string id = node.point.id;
                            ASSERT_EQ(unbalanced.count(id), 1u) << id;
                            EXPECT_DOUBLE_EQ(node.point.north, unbalanced.at(id).north) << id;
                            EXPECT_DOUBLE_EQ(node.point.east, unbalanced.at(id).east) << id;
                            EXPECT_DOUBLE_EQ(node.point.elevation, unbalanced.at(id).elevation) << id;
                        }
                    }
                    // The disk well again: the next balance is recorded whole
                    // (of a traverse balanced already, it moves nothing
                    // beyond the raw file's four decimals).
                    scripted.shown.clear();
                    const int notes = CountLines(balance.note);
                    DefineAgain(balance);
                    RunReport({ balance.button });
                    ASSERT_EQ(scripted.shown.size(), 1u) << "only the question";
                    EXPECT_EQ(std::string(scripted.shown[0].text), balance.question);
                    EXPECT_EQ(CountLines(balance.note), notes + 1);
                    EXPECT_EQ(CountAdjustedRecords(), (notes + 1) * balance.adjusted);
                    ExpectSamePoints(
                        Held(*database), balanced, "the point table after the next balance", 2e-4);
                    ExpectSamePoints(Rebuilt(), Held(*database), "the project rebuilt from its raw file");
                }
            }
        }
    }
}

} // namespace kw_traverse_report_test
using namespace kw_traverse_report_test;
