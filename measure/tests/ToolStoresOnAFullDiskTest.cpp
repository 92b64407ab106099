// Every total-station tool that stores a point, with the raw file's disk
// full for the store's records and then with room again: the store is all
// or nothing. When the records cannot be written the point table holds
// exactly what it held before (the point stored new is gone, a point the
// tool changed is back as it was, a line is not lengthened, the point ID is
// not moved on), the raw file holds nothing of the store, and the crew is
// told why. The same store then works, and the project rebuilt from its
// raw file alone holds the table's points.
#include "LocalSetupDriving.h"
#include "MeasureTestSupport.h"

#include "measure/CDlgEditPnts.h"
#include "measure/CDlgShootBm.h"
#include "platform/base/tests/FullDisk.h"
#include "platform/win/tests/ModalSteps.h"

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>

namespace kw_tool_stores_on_a_full_disk_test {

// Point ID to north, east and elevation.
using PointMap = std::map<std::string, std::array<double, 3>>;

class ToolStoresOnAFullDisk : public MeasureFixture, protected LocalSetupDriving {
protected:
    void SetUp() override
    {
        MeasureFixture::SetUp();
        SetApplicationFolder(CString(folder.c_str()));
        app->SetPromptNewDesc(0);
        rawPath = UseRawFile("job.raw");
        // Control 1 and 2 in the table and the raw file, the setup on 1
        // sighting 2, and a side shot taken: the points acknowledged before.
        SetUpStation();
        for (const char* id : { "1", "2" }) {
            cogo_point_rec record;
            ASSERT_EQ(database->GetPointRecord(&record, id), 1);
            ASSERT_EQ(raw->WriteStorePoint(&record), 1);
        }
        ASSERT_EQ(raw->WriteSetupRecords(), 1);
        setup->SetNextPointId("90", 0);
        cogo_obs_rec shot { 300.0, 91.0, 35.0, 1.5 };
        ASSERT_EQ(setup->StoreSideshotAuto(&shot), 1);
    }

    void TearDown() override
    {
        scripted.onBox = nullptr;
        full.reset();
        MeasureFixture::TearDown();
    }

    static PointMap Held(const CPointDatabase& points)
    {
        PointMap held;
        for (int i = 0; i < points.GetPointCount(); ++i)
            if (const CCgPoint* point = points.GetPointAt(i))
                held[std::string(point->GetName())] = { point->GetY(), point->GetX(), point->GetZ() };
        return held;
    }

    // The next write of the raw file fails as on a full disk. What the
    // project holds now is kept, and again when the crew is told that the
    // store was put back.
    void Arm()
    {
        heldBefore = Held(*database);
        rawBefore = Content(rawPath);
        refusal.clear();
        full = std::make_unique<FullDiskOnWrite>(1, "job.raw");
        scripted.onBox = [this] {
            const std::string text(scripted.shown.back().text);
            if (!refusal.empty() || text.find(" is not stored: ") == std::string::npos)
                return;
            refusal = text;
            heldAtRefusal = Held(*database);
            rawAtRefusal = Content(rawPath);
            if (atRefusal)
                atRefusal();
        };
    }

    // The refusal as the crew met it: one message naming the point and the
    // disk's reason, and nothing of the store in the table or the raw file.
    void ExpectRefused(const std::string& id)
    {
        ASSERT_NE(full, nullptr) << "the disk was never full";
        EXPECT_TRUE(full->Fired());
        EXPECT_EQ(refusal, "Point " + id + " is not stored: the raw file " + std::string(rawPath)
                + " could not be written: No space left on device. The project is as it was before the store; "
                  "the values entered are kept for the next store.");
        EXPECT_EQ(heldAtRefusal, heldBefore) << "the table is as it was before the store";
        EXPECT_EQ(rawAtRefusal, rawBefore) << "the raw file holds nothing of the store";
    }

    // The table and the project the raw file alone rebuilds hold the same
    // points, each where the other has it.
    void ExpectRebuildHoldsTheTable()
    {
        const PointMap held = Held(*database);
        CPointDatabase rebuilt;
        app->SetPointDatabase(&rebuilt);
        const bool processed = raw->OpenAndProcess(rawPath, CRawFile::kModeRecomputeUpdate);
        app->SetPointDatabase(database.get());
        ASSERT_TRUE(processed);
        const PointMap back = Held(rebuilt);
        for (const auto& [id, at] : held) {
            const auto found = back.find(id);
            if (found == back.end()) {
                ADD_FAILURE() << "point " << id << " is not in the rebuilt project";
                continue;
            }
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(found->second[axis], at[axis], 0.0005) << "point " << id << ", axis " << axis;
        }
        for (const auto& entry : back)
            EXPECT_NE(held.count(entry.first), 0u) << "point " << entry.first << " is only in the rebuilt project";
    }

    int LineNodes() const
    {
        const FigureRecord* figure = figures->GetCurrentFigure();
        return figure != nullptr ? CFigureDatabase::CountNodes(figure) : 0;
    }

    CString rawPath;
    std::unique_ptr<FullDiskOnWrite> full;
    PointMap heldBefore, heldAtRefusal;
    std::string rawBefore, rawAtRefusal;
    std::string refusal;
    // What a tool checks of its own state when the crew is told.
    std::function<void()> atRefusal;

public:
    // Each tool's store, with the raw file's disk full (Arm), then again
    // with room.
    static void AutoSideShot(ToolStoresOnAFullDisk& f);
    static void BacksightPoint(ToolStoresOnAFullDisk& f);
    static void ReciprocatedLeg(ToolStoresOnAFullDisk& f);
    static void OccupyRoom(ToolStoresOnAFullDisk& f);
    static void BenchmarkElevation(ToolStoresOnAFullDisk& f);
    static void ReferenceLine(ToolStoresOnAFullDisk& f);
};


void ToolStoresOnAFullDisk::AutoSideShot(ToolStoresOnAFullDisk& f)
{
    // Into a line the last shot began.
    f.app->SetLineMode(2332);
    f.setup->SetNextPointId("100", 0);
    cogo_obs_rec first { 10.0, 90.0, 20.0, 1.5 };
    ASSERT_EQ(f.setup->StoreSideshotAuto(&first), 1);
    const int nodes = f.LineNodes();
    cogo_obs_rec next { 40.0, 90.0, 25.0, 1.5 };
    f.Arm();
    EXPECT_EQ(f.setup->StoreSideshotAuto(&next), 0);
    EXPECT_EQ(f.LineNodes(), nodes) << "the line is not lengthened";
    EXPECT_EQ(f.CurrentId(), CString("101")) << "the ID is not moved on";
    EXPECT_EQ(f.setup->StoreSideshotAuto(&next), 1);
    EXPECT_EQ(f.LineNodes(), nodes + 1);
    EXPECT_EQ(f.CurrentId(), CString("102"));
}

void ToolStoresOnAFullDisk::BacksightPoint(ToolStoresOnAFullDisk& f)
{
    f.app->SetInstrumentType(3);
    f.setup->SetNextPointId("700", 1);
    for (int attempt = 0; attempt < 2; ++attempt) {
        f.Working("1", "", { 45.0, 90.0, 50.0, 1.6 }, 1.55)->plateMode = 2;
        f.scripted.answers = { IDYES };
        RunSteps({ [&f, attempt] {
            auto* page = ActiveDialog<CDlgEditPnts>();
            ASSERT_NE(page, nullptr);
            if (attempt == 0)
                f.Arm();
            page->GetButton1()->SendMessage(BM_CLICK);
        } });
        // The orientation stands on the direction when the point was
        // put back, and sights the point once it is stored.
        ASSERT_EQ(f.setup->ApplyOrientation(), 1);
        const CCgPoint* backsight = f.setup->GetCurrentSetup()->GetBacksightPoint();
        if (attempt == 0) {
            EXPECT_EQ(backsight, nullptr);
        } else {
            ASSERT_NE(backsight, nullptr);
            EXPECT_STREQ(backsight->GetName(), "700");
        }
    }
}

void ToolStoresOnAFullDisk::ReciprocatedLeg(ToolStoresOnAFullDisk& f)
{
    f.app->SetInstrumentType(3);
    // The last leg: on 2 sighting 3 (azimuth 135, circle 0), HI 1.4,
    // foresight 40 at circle 45 (azimuth 180), HR 1.7; the table made
    // from the raw file.
    cogo_point_rec station = Point("2", 5100.0, 1000.0, 101.0, "CP");
    cogo_point_rec sighted = Point("3", 5000.0, 1100.0, 100.5, "CP");
    cogo_point_rec foresight = Point("40", 0.0, 0.0, 0.0, "TRAV");
    const cogo_obs_rec toBacksight { 0.0, 90.0, 100.0 * std::sqrt(2.0), 1.5 };
    const cogo_obs_rec toForesight { 45.0, 90.5, 100.0, 1.7 };
    ASSERT_EQ(f.raw->WriteStorePoint(&sighted), 1);
    ASSERT_EQ(f.raw->WriteInstrumentHeights(1.4, 1.5, 1), 1);
    ASSERT_EQ(f.raw->WriteOccupyBacksight(&station, &sighted, 135.0, 0.0, 90.0, toBacksight.slope_distance, 1.5, 0),
        1);
    ASSERT_EQ(f.raw->WriteInstrumentHeights(1.4, 1.7, 1), 1);
    ASSERT_EQ(f.raw->WriteTraverseShot(&station, &foresight, &toForesight, 0), 1);
    ASSERT_TRUE(f.raw->OpenAndProcess(f.rawPath, CRawFile::kModeRecomputeUpdate));
    ASSERT_NE(f.database->FindPoint("40"), nullptr);
    cogo_traverse_block& leg = f.job->traverse;
    leg.last_occupied = station;
    leg.last_backsight_point = sighted;
    leg.last_backsight_azimuth = 135.0;
    leg.last_backsight_observation = toBacksight;
    ASSERT_EQ(f.database->GetPointRecord(&leg.last_foresight, "40"), 1);
    leg.last_instrument_height = 1.4;
    leg.last_traverse_observation = toForesight;
    const cogo_point_rec before = leg.last_foresight;

    OrientationRecord* w = f.Working("40", "2", { 0.0, 89.5, 100.02, 1.6 }, 1.5);
    ASSERT_EQ(w->reciprocationPossible, 1);
    w->reciprocate = 1;
    w->plateMode = 2;
    const double error = w->elevationError;
    f.Arm();
    EXPECT_EQ(f.setup->ApplyOrientation(), 0) << "no orientation on a leg put back";
    EXPECT_EQ(f.job->traverse.last_foresight.elevation, before.elevation);
    EXPECT_EQ(f.setup->GetWorkingOrientation()->elevationError, error);
    ASSERT_EQ(f.setup->ApplyOrientation(), 1);
    EXPECT_NE(f.database->FindPoint("40")->GetZ(), before.elevation) << "the foresight was recomputed";
    EXPECT_NEAR(f.setup->GetWorkingOrientation()->elevationError, error / 2.0, 1e-9);
}

void ToolStoresOnAFullDisk::OccupyRoom(ToolStoresOnAFullDisk& f)
{
    f.setup->SetNextPointId("300", 1);
    RunSteps({ [] { StartRoomAtOrigin("1.7"); } });
    f.setup->StartOccupyRoom();
    cogo_obs_rec toOrigin { 30.0, 90.0, 5.0, 1.7 };
    cogo_obs_rec toBaseline { 120.0, 90.0, 5.0, 1.7 };
    f.setup->ContinueOccupyRoom(&toOrigin);
    bool openAfterRefusal = false;
    RunSteps({ OccupyInstrument,
        [&f] {
            f.Arm();
            StoreStation();
        },
        [&f, &openAfterRefusal] {
            // The room stays open to occupy again; the setup and the
            // instrument height stay as they were.
            const CCgPoint* station = f.setup->GetCurrentSetup()->GetStationPoint();
            EXPECT_STREQ(station != nullptr ? station->GetName() : "", "1");
            EXPECT_NEAR(f.instrument->GetObservation(4), 1.5, 1e-9);
            auto* room = ActiveDialog<COccupyRoomDlg>();
            openAfterRefusal = room != nullptr;
            if (room != nullptr)
                room->GetButton3()->SendMessage(BM_CLICK);
        },
        StoreStation });
    f.setup->ContinueOccupyRoom(&toBaseline);
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_STREQ(f.setup->GetCurrentSetup()->GetStationPoint()->GetName(), "300");
    EXPECT_NEAR(f.instrument->GetObservation(4), 1.7, 1e-9);
}

void ToolStoresOnAFullDisk::BenchmarkElevation(ToolStoresOnAFullDisk& f)
{
    // The station on a point the crew typed (a control point keeps its
    // elevation), written to the raw file.
    cogo_point_rec typed = Point("10", 5000.0, 1000.0, 100.0);
    f.Store(typed, 6);
    ASSERT_EQ(f.raw->WriteStorePoint(&typed), 1);
    f.setup->GetCurrentSetup()->SetStationPoint("10");
    f.setup->StartBenchmark();
    // A sight 2.345 below the instrument's axis.
    cogo_obs_rec o {};
    o.horizontal_angle = 45.0;
    o.slope_distance = 50.0;
    o.zenith_angle = std::acos(-2.345 / 50.0) * 180.0 / M_PI;
    o.target_height = 1.5;
    bool openAfterRefusal = false;
    RunSteps({ [&] {
        auto* d = ActiveDialog<CDlgShootBm>();
        ASSERT_NE(d, nullptr);
        Type(d, CDlgShootBm::IdElevation, "100.000");
        Type(d, CDlgShootBm::IdInstrumentHeight, "1.600");
        f.scripted.answers = { IDYES, IDOK, IDYES };
        f.Arm();
        d->GetButton1()->SendMessage(BM_CLICK);
        // The page stays open on the values typed.
        openAfterRefusal = ActiveDialog<CDlgShootBm>() == d;
        d->GetButton1()->SendMessage(BM_CLICK);
    } });
    f.setup->ObserveBenchmark(&o);
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_NEAR(f.database->FindPoint("10")->GetZ(), 102.245, 1e-6);
}

void ToolStoresOnAFullDisk::ReferenceLine(ToolStoresOnAFullDisk& f)
{
    f.setup->SetNextPointId("200", 1);
    CRefLineDlg dialog;
    EnterReferenceLine(dialog);
    // Both stakes read level from 5 m right of the first stake.
    auto sight = [](double stakeEast) {
        const double de = stakeEast - 5000.0, dn = 5000.0 - 4995.0;
        return cogo_obs_rec { std::fmod(std::atan2(de, dn) * 180.0 / M_PI + 37.0 + 720.0, 360.0), 90.0,
            std::hypot(de, dn), 1.5 };
    };
    ObserveStake(dialog, 1, sight(5015.0));
    ObserveStake(dialog, 0, sight(5000.0));
    ASSERT_TRUE(dialog.GetButton1()->IsWindowEnabled());
    f.atRefusal = [&f] {
        const CCgPoint* station = f.setup->GetCurrentSetup()->GetStationPoint();
        EXPECT_STREQ(station != nullptr ? station->GetName() : "", "1");
    };
    f.Arm();
    dialog.GetButton1()->SendMessage(BM_CLICK);
    EXPECT_EQ(f.scripted.shown.size(), 1u) << "one message for the refusal";
    EXPECT_EQ(f.CurrentId(), CString("200"));
    dialog.GetButton1()->SendMessage(BM_CLICK);
    for (const char* id : { "200", "201", "202", "203", "204" })
        EXPECT_NE(f.database->FindPoint(id), nullptr) << id;
    EXPECT_STREQ(f.setup->GetCurrentSetup()->GetStationPoint()->GetName(), "200");
}


struct Tool {
    const char* name;
    // The point the store is of.
    const char* id;
    void (*run)(ToolStoresOnAFullDisk& f);
};

const Tool kTools[] = {
    { "AutomaticSideShot", "101", &ToolStoresOnAFullDisk::AutoSideShot },
    { "BacksightPointAtOrientation", "700", &ToolStoresOnAFullDisk::BacksightPoint },
    { "ReciprocatedTraverseLeg", "40", &ToolStoresOnAFullDisk::ReciprocatedLeg },
    { "OccupyRoom", "300", &ToolStoresOnAFullDisk::OccupyRoom },
    { "BenchmarkElevation", "10", &ToolStoresOnAFullDisk::BenchmarkElevation },
    { "ReferenceLine", "200", &ToolStoresOnAFullDisk::ReferenceLine },
};

void PrintTo(const Tool& tool, std::ostream* out)
{
    *out << tool.name;
}

class EachTool : public ToolStoresOnAFullDisk, public ::testing::WithParamInterface<Tool> { };

TEST_P(EachTool, AStoreTheRawFileRefusesIsPutBackWholeAndTheNextStoreWorks)
{
    const Tool& tool = GetParam();
    scripted.shown.clear();
    tool.run(*this);
    ExpectRefused(tool.id);
    EXPECT_NE(database->FindPoint(tool.id), nullptr) << "stored with room again";
    for (const auto& [id, at] : heldBefore)
        EXPECT_NE(database->FindPoint(id.c_str()), nullptr) << "point " << id << " acknowledged before";
    ExpectRebuildHoldsTheTable();
}

INSTANTIATE_TEST_SUITE_P(
    ToolStoresOnAFullDisk, EachTool, ::testing::ValuesIn(kTools), [](const auto& info) { return std::string(info.param.name); });

// A side shot whose heights the raw file refused: the next shot writes
// them again (the refused batch took them along), so that a rebuild reads
// the point at the right height.
TEST_F(ToolStoresOnAFullDisk, TheNextShotAfterARefusalWritesItsHeightsAgain)
{
    instrument->SetObservation(1.62, 4);
    setup->SetNextPointId("120", 0);
    cogo_obs_rec shot { 120.0, 88.0, 40.0, 2.1 };
    {
        FullDiskOnWrite disk(1, "job.raw");
        EXPECT_EQ(setup->StoreSideshotAuto(&shot), 0);
        EXPECT_TRUE(disk.Fired());
    }
    ASSERT_EQ(setup->StoreSideshotAuto(&shot), 1);
    const std::string content = Content(rawPath);
    EXPECT_NE(content.find("LS,HI1.620,HR2.100\r\nSS,OP1,FP120,"), std::string::npos) << content;
    ExpectRebuildHoldsTheTable();
}

} // namespace kw_tool_stores_on_a_full_disk_test
