// Storing total-station observations: the automatic side shot and the
// stored observation through the store/edit point page, with their raw
// records, figure nodes, traverse block, target height and failures.
#include "MeasureTestSupport.h"

#include "measure/CDlgEditPnts.h"
#include "model/CCgPoints.h"
#include "shell/DbfContext.h"
#include "records/tests/DialogTestSupport.h"

#include <cmath>

namespace kw_observation_storage_test {

// Each test stores a shot from station point 1 (N 5000, E 1000, EL 100, backsight point 2) and
// then compares up to three places that must agree: the point database, the raw file and the
// current point ID. A stored shot changes all of them; a refused one must change none.
class ObservationStorage : public MeasureFixture {
protected:
    void SetUp() override
    {
        MeasureFixture::SetUp();
        SetUpStation();
        rawPath = UseRawFile("job.raw");
        app->SetPromptNewDesc(0);
    }
    // The raw file's lines after the opening ones.
    std::vector<std::string> NewLines()
    {
        // The file is read again and split from its very start on each call, so tests look at the
        // last lines or compare the line count before and after a shot.
        std::vector<std::string> lines;
        const std::string text = Content(rawPath);
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find("\r\n", start);
            // A last line without CR LF is still taken. Stepping 2 past the end then stops the
            // loop, and a closing CR LF adds no empty line.
            if (end == std::string::npos)
                end = text.size();
            lines.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }
    static CDlgEditPnts* Page() { return ActiveDialog<CDlgEditPnts>(); }
    CString rawPath;
};

// Horizontal angle 90, zenith 90, 10 m: 10 m east of the station at the
// instrument height less the target height.
const cogo_obs_rec kEastShot { 90.0, 90.0, 10.0, 1.5 };

TEST_F(ObservationStorage, AutoSideShotStoresTheCurrentId)
{
    setup->SetNextPointId("100", 0);
    app->SetCurrentDescription("TREE");
    // The store functions take a pointer to a changeable record, so each test hands over its own
    // copy of the constant shot.
    cogo_obs_rec o = kEastShot;
    ASSERT_EQ(setup->StoreSideshotAuto(&o), 1);
    CCgPoint* point = database->FindPoint("100");
    ASSERT_NE(point, nullptr);
    // X is east, 1000 + 10, and Y is north, unchanged at 5000. Z is 100 + 1.5 - 1.5 = 100, as
    // instrument and target height cancel out.
    EXPECT_NEAR(point->GetX(), 1010.0, 1e-9);
    EXPECT_NEAR(point->GetY(), 5000.0, 1e-9);
    EXPECT_NEAR(point->GetZ(), 100.0, 1e-9);
    EXPECT_EQ(point->GetRole(), 1);
    EXPECT_EQ(point->GetDTMAttribute(), 12);
    // A stored shot moves the current ID on by one, ready for the next.
    EXPECT_EQ(CurrentId(), "101");
    const std::vector<std::string> lines = NewLines();
    ASSERT_GE(lines.size(), 2u);
    // The height record comes directly before the shot it applies to, so the last two lines are
    // checked as a pair.
    EXPECT_EQ(lines[lines.size() - 2], "LS,HI1.500,HR1.500");
    EXPECT_EQ(lines.back(), "SS,OP1,FP100,AR90.0000000,ZE90.0000000,SD10.0000,--TREE");
}

TEST_F(ObservationStorage, AutoSideShotIdRange)
{
    struct Case {
        int alphanumeric;
        const char* id;
        int stored;
    };
    app->SetPointIdRangeMax(999999);
    // The first ID is one above the maximum, the second exactly on it, and the third has a letter,
    // so the numeric limit does not turn it away.
    const Case cases[] = { { 0, "1000000", 0 }, { 0, "999999", 1 }, { 1, "A12", 1 } };
    for (const Case& c : cases) {
        app->SetAlphanumericIds(c.alphanumeric);
        setup->SetNextPointId(c.id, 0);
        scripted.shown.clear();
        const size_t before = NewLines().size();
        cogo_obs_rec o = kEastShot;
        EXPECT_EQ(setup->StoreSideshotAuto(&o), c.stored) << c.id;
        EXPECT_EQ(database->FindPoint(c.id) != nullptr, c.stored == 1) << c.id;
        // A refusal shows one message, writes no raw line and leaves the ID as it was, so the user
        // can correct it.
        if (c.stored == 0) {
            ASSERT_EQ(scripted.shown.size(), 1u);
            EXPECT_EQ(std::string(scripted.shown[0].caption), "Point Storage");
            EXPECT_EQ(std::string(scripted.shown[0].text),
                "Point 1000000 is outside of the user definable range of IDs and will not be saved. (Minimum = 1, "
                "Maximum = 999999)");
            EXPECT_EQ(NewLines().size(), before);
            EXPECT_EQ(CurrentId(), c.id);
        }
    }
}

TEST_F(ObservationStorage, NothingIsStoredWithoutASetup)
{
    setup->GetCurrentSetup()->Clear();
    setup->SetNextPointId("100", 0);
    const size_t before = NewLines().size();
    cogo_obs_rec o = kEastShot;
    EXPECT_EQ(setup->StoreSideshotAuto(&o), 0);
    // No dialog steps are prepared here: the missing setup has to be noticed before the store page
    // opens. Each of the two calls shows its own message, hence the two boxes below.
    EXPECT_EQ(setup->StoreObservation(&o, 120, CString(), nullptr, nullptr), 0);
    ASSERT_EQ(scripted.shown.size(), 2u);
    for (const auto& box : scripted.shown)
        EXPECT_EQ(std::string(box.text), "Before making an observation you must establish a setup record.");
    EXPECT_EQ(database->FindPoint("100"), nullptr);
    EXPECT_EQ(NewLines().size(), before);
    EXPECT_EQ(CurrentId(), "100");
}

TEST_F(ObservationStorage, AutoSideShotsBuildALineAndAnArc)
{
    setup->SetNextPointId("200", 0);
    app->SetLineMode(2332);
    const double angles[] = { 0.0, 30.0, 60.0 };
    for (int i = 0; i < 3; ++i) {
        // The first two shots go in under mode 2332; only the third is taken under 2334, and it is
        // the one that ends up as an on-arc node.
        if (i == 2)
            app->SetLineMode(2334);
        // The angles become 10, 40 and 70 and the distances 20, 21 and 22, so the three nodes lie
        // at different places.
        cogo_obs_rec o { angles[i] + 10.0, 90.0, 20.0 + i, 1.5 };
        ASSERT_EQ(setup->StoreSideshotAuto(&o), 1);
    }
    EXPECT_EQ(app->GetLineMode(), 2332); // an arc takes exactly one point
    FigureRecord* figure = figures->GetCurrentFigure();
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(CFigureDatabase::CountNodes(figure), 3);
    EXPECT_EQ(CFigureDatabase::GetLastNode(figure)->node_type, FigureNodeOnArc);
    EXPECT_EQ(job->figure_number, figure->number);
}

TEST_F(ObservationStorage, ARefusedStoreWritesNothing)
{
    // The current ID was free when it was set; a control point of that ID
    // came in since (the GNSS thread, an import).
    setup->SetNextPointId("600", 0);
    // The order matters: the point is stored after the ID was set, so the clash can only be found
    // at the moment of storing.
    Store(Point("600", 7000.0, 7000.0, 0.0), 7);
    const size_t before = NewLines().size();
    cogo_obs_rec o = kEastShot;
    EXPECT_EQ(setup->StoreSideshotAuto(&o), 0);
    EXPECT_EQ(NewLines().size(), before);
    // The control point must keep its own position and not take that of the shot.
    EXPECT_DOUBLE_EQ(database->FindPoint("600")->GetX(), 7000.0);
    EXPECT_EQ(CurrentId(), "600");
}

// A raw file that refuses every write: the shot is not stored, the crew is
// told why, naming the point, and the ID stays for the next shot.
TEST_F(ObservationStorage, AShotTheRawFileRefusesIsNotStoredAndTheCrewIsToldWhy)
{
    setup->SetNextPointId("300", 0);
    // Static, so that the hook below can read it without a capture.
    static std::string failing;
    failing = std::string(rawPath);
    SetFileFaultHook([](const std::string& path) { return path == failing; });
    const std::string before = Content(rawPath);
    cogo_obs_rec o = kEastShot;
    EXPECT_EQ(setup->StoreSideshotAuto(&o), 0);
    // The hook is taken out before the checks, so that it does not reach into later file work.
    SetFileFaultHook(nullptr);
    ASSERT_EQ(scripted.shown.size(), 1u);
    // Only the start of the message is compared, up to the file name; the reason that follows is
    // left open.
    EXPECT_EQ(std::string(scripted.shown[0].text).rfind("Point 300 is not stored: the raw file " + failing, 0), 0u)
        << scripted.shown[0].text.c_str();
    EXPECT_EQ(database->FindPoint("300"), nullptr);
    EXPECT_EQ(Content(rawPath), before);
    EXPECT_EQ(CurrentId(), "300");
}

TEST_F(ObservationStorage, StoredObservationKinds)
{
    struct Case {
        int kind;
        bool traverse;
        std::vector<std::string> tail;
    };
    // The cases run on one database, so the IDs move on from 400 to 402. Kind 2015 adds a note
    // line ahead of its record, and the traverse case writes TR in place of SS.
    const Case cases[] = {
        { 120, false, { "SS,OP1,FP400,AR90.0000000,ZE90.0000000,SD10.0000,--" } },
        { 2015, false, { "--Manual Distance Observation", "SS,OP1,FP401,AR90.0000000,ZE90.0000000,SD10.0000,--" } },
        { 120, true, { "TR,OP1,FP402,AR90.0000000,ZE90.0000000,SD10.0000,--" } },
    };
    setup->SetNextPointId("400", 0);
    for (const Case& c : cases) {
        cogo_obs_rec o = kEastShot;
        cogo_point_rec stored {};
        CCgPoint* point = nullptr;
        // The steps are prepared before the call, because StoreObservation returns only when its
        // page has been closed. Button 3 stores as a traverse shot, button 1 as a side shot.
        RunSteps({ [&] {
            if (c.traverse)
                Page()->GetButton3()->SendMessage(BM_CLICK);
            else
                Page()->GetButton1()->SendMessage(BM_CLICK);
        } });
        ASSERT_EQ(setup->StoreObservation(&o, c.kind, CString(), &stored, &point), 1);
        ASSERT_NE(point, nullptr);
        EXPECT_STREQ(stored.id, point->GetName().c_str());
        EXPECT_EQ(job->observation_kind, c.kind);
        const std::vector<std::string> lines = NewLines();
        ASSERT_GE(lines.size(), c.tail.size());
        EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(c.tail.size()), lines.end()), c.tail);
        // Only a traverse shot is checked against the traverse block: the new point as foresight,
        // station 1 as occupied, point 2 as backsight, with the instrument height and the slope
        // distance.
        if (c.traverse) {
            EXPECT_STREQ(job->traverse.last_foresight.id, stored.id);
            EXPECT_STREQ(job->traverse.last_occupied.id, "1");
            EXPECT_STREQ(job->traverse.last_backsight_point.id, "2");
            EXPECT_DOUBLE_EQ(job->traverse.last_instrument_height, 1.5);
            EXPECT_DOUBLE_EQ(job->traverse.last_traverse_observation.slope_distance, 10.0);
            EXPECT_EQ(job->traverse.occupy_control_point.id[0], '\0');
        }
    }
}

TEST_F(ObservationStorage, AChangedTargetHeightReachesTheInstrument)
{
    instrument->SetObservation(1.5, 1);
    instrument->SetTargetHeightMode(1);
    setup->SetNextPointId("500", 0);
    cogo_obs_rec o = kEastShot;
    RunSteps({ [] {
                  CWnd* height = Page()->GetDlgItem(CDlgEditPnts::IdObsHeight);
                  height->SetFocus();
                  height->SetWindowText("2.0");
              },
        [] { Page()->GetButton1()->SendMessage(BM_CLICK); } });
    ASSERT_EQ(setup->StoreObservation(&o, 120, CString(), nullptr, nullptr), 1);
    // The height typed into the page goes back to the instrument, and the elevation uses it too:
    // 100 + 1.5 - 2.0 = 99.5.
    EXPECT_DOUBLE_EQ(instrument->GetObservation(1), 2.0);
    EXPECT_NEAR(database->FindPoint("500")->GetZ(), 99.5, 1e-9);
    EXPECT_EQ(NewLines().back(), "SS,OP1,FP500,AR90.0000000,ZE90.0000000,SD10.0000,--");

    // Unchanged: the instrument is not touched; cancelled: nothing at all.
    instrument->SetObservation(1.7, 1);
    cogo_obs_rec same { 90.0, 90.0, 10.0, 2.0 };
    RunSteps({ [] { Page()->GetButton1()->SendMessage(BM_CLICK); } });
    ASSERT_EQ(setup->StoreObservation(&same, 120, CString(), nullptr, nullptr), 1);
    EXPECT_DOUBLE_EQ(instrument->GetObservation(1), 1.7);
    const size_t before = NewLines().size();
    const CString id = CurrentId();
    // Button 2 cancels the page. The call then answers 0, and the raw file and the current ID stay
    // as they were after the previous store.
    RunSteps({ [] { Page()->GetButton2()->SendMessage(BM_CLICK); } });
    EXPECT_EQ(setup->StoreObservation(&same, 120, CString(), nullptr, nullptr), 0);
    EXPECT_EQ(NewLines().size(), before);
    EXPECT_EQ(CurrentId(), id);
}

} // namespace kw_observation_storage_test
using namespace kw_observation_storage_test;

namespace kw_observation_storage_test {

// The project's point table refusing the write (a full disk): nothing of
// the shot is kept, nothing is written to the raw file, the ID stays.
class ObservationStorageOnTable : public ObservationStorage {
protected:
    void SetUp() override
    {
        ObservationStorage::SetUp();
        table = PathOf("job.dbf");
        points = std::make_unique<CCgPoints>();
        ASSERT_EQ(points->OpenOrCreate(table.c_str()), 1);
        ASSERT_EQ(points->LoadFromTable(), 1);
        // The database gets a plain pointer while the fixture keeps ownership, so the collection
        // has to outlive the attachment.
        database->AttachCollection(points.get());
        // Done a second time, because the base set-up ran before this collection was attached.
        SetUpStation();
    }
    void TearDown() override
    {
        // The hook is cleared here as well, in case a test stops before its own reset. After that
        // the database lets go of the collection before it is destroyed, and the table context
        // closes last.
        SetFileFaultHook(nullptr);
        database->AttachCollection(nullptr);
        points.reset();
        app->GetDbfContext()->Close();
        ObservationStorage::TearDown();
    }
    CString table;
    std::unique_ptr<CCgPoints> points;
};

TEST_F(ObservationStorageOnTable, ARefusedPointTableWriteStoresNothing)
{
    setup->SetNextPointId("700", 0);
    const size_t before = NewLines().size();
    static std::string failing;
    failing = std::string(table);
    // Only the table's path fails; the raw file could still be written. An equal line count below
    // therefore shows that the shot was held back from it.
    SetFileFaultHook([](const std::string& path) { return path == failing; });
    cogo_obs_rec o = kEastShot;
    EXPECT_EQ(setup->StoreSideshotAuto(&o), 0);
    SetFileFaultHook(nullptr);
    EXPECT_EQ(database->FindPoint("700"), nullptr);
    EXPECT_EQ(NewLines().size(), before);
    EXPECT_EQ(CurrentId(), "700");
    EXPECT_FALSE(scripted.shown.empty()); // the table said why
}

} // namespace kw_observation_storage_test
using namespace kw_observation_storage_test;
