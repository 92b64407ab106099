// Every way the crew deletes a stored point, and the local transformation of
// selected points, keep the point table and the raw file in step, all or
// nothing: when the records cannot be written (the disk full for that one
// write) the points stay as they were, in the table and in a project rebuilt
// from the raw file, and a message says why; when the table refuses a
// deletion after its record is written, the raw file records the point
// again, so that the rebuild still holds it; a transformation the table
// refuses part way moves no point. The next deletion or transformation, with
// room on the disk again, works. Each is driven in the running program as
// the crew drives it.
#include "ProjectFixture.h"

#include "coordsys/CLTParamDlg.h"
#include "exchange/CCgPointDBFDlg.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_point.h"
#include "foundation/tests/MessageBoxRecorder.h"
#include "mapview/CPointToolbar.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CPointDatabase.h"
#include "platform/base/tests/FullDisk.h"
#include "platform/win/tests/ModalSteps.h"
#include "records/CRawFile.h"
#include "shell/MainFrame.h"
#include "ui/ToolButton.h"

#include <functional>
#include <map>

namespace kw_point_deletes_and_transforms_all_or_nothing_test {

// Point ID and north, east of the points a project holds.
using PointMap = ProjectPointMap;

// The running program on project Site with points 1, 2 and 3 stored, each
// in the table and the raw file.
class PointTableAndRawFileTest : public ProjectTest {
public:
    void SetUp() override
    {
        ProjectTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartProgramWithProject("-desktop"));
        frame = app->GetMainFrame();
        folder = data + "Site/";
        // Stored as the crew stores points: the table, then the raw record.
        for (int i = 1; i <= 3; ++i) {
            cogo_point_rec record;
            cogo_point_init(&record);
            std::snprintf(record.id, sizeof record.id, "%d", i);
            std::snprintf(record.code, sizeof record.code, "FENCE");
            record.north = 5000.0 + 10.0 * i;
            record.east = 1000.0 + i;
            record.elevation = 100.0;
            ASSERT_EQ(Points().StorePoint(&record, 1, 1, cogo_role_user_entered(), 0, 0, 1, 0, 0, 1), 1);
            ASSERT_EQ(app->GetRawFile()->WriteStoredPoint(&record, 0), 1);
        }
        Points().PushUndo("2");
        UiPumpUntilIdle();
    }

    CPointDatabase& Points() { return *app->GetPointDatabase(); }

    static PointMap Held(const CPointDatabase& database) { return HeldPoints(database); }

    // The points a project rebuilt from the raw file alone holds.
    PointMap Rebuilt() { return RebuiltFromRawFile(folder + "Site.raw"); }

    // ---- the ways to delete ---------------------------------------------------------------

    void PointToolbarDelete()
    {
        frame->ShowPointToolbar(1, Points().FindPoint("2"));
        UiPumpUntilIdle();
        CPointToolbar* bar = frame->GetPointToolbar();
        ASSERT_NE(bar, nullptr);
        CWnd* button = bar->GetDlgItem(CPointToolbar::IDC_DELETE);
        ASSERT_TRUE(button->IsWindowEnabled());
        UiClickCenter(button->GetSafeHwnd());
        UiPumpUntilIdle();
    }

    // The points window with rows first to last selected (listed by ID:
    // row 2 is point 2), on the page that holds the button, which is
    // clicked.
    void PointsWindowClick(int first, int last, UINT id)
    {
        frame->OnPointDatabase();
        UiPumpUntilIdle();
        CCgPointDBFDlg* browser = frame->GetPointDatabaseDlg();
        ASSERT_NE(browser, nullptr);
        ASSERT_TRUE(browser->IsWindowVisible());
        SelectGridRows(browser->GetGrid(), first, last);
        ASSERT_EQ(browser->GetSelectedRowCount(), last - first + 1);
        for (int page = 0; page < 3 && !browser->GetToolButton(id)->IsWindowVisible(); ++page) {
            UiClickCenter(browser->GetToolButton(CCgPointDBFDlg::IdNext)->GetSafeHwnd());
            UiPumpUntilIdle();
        }
        CToolButton* button = browser->GetToolButton(id);
        ASSERT_TRUE(button->IsWindowVisible());
        ASSERT_TRUE(button->IsWindowEnabled());
        UiClickCenter(button->GetSafeHwnd());
        UiPumpUntilIdle();
    }

    void UndoLastPoint()
    {
        Points().UndoLastPoint();
        UiPumpUntilIdle();
    }

    CMainFrame* frame = nullptr;
    std::string folder;
};

// ---- deletions -------------------------------------------------------------------------------

class PointDeletesAllOrNothingTest;

struct DeleteWay {
    const char* name;
    // Deletes point 2 as the crew does, every question answered Yes.
    std::function<void(PointDeletesAllOrNothingTest&)> deletePoint2;
};

class PointDeletesAllOrNothingTest : public PointTableAndRawFileTest,
                                     public ::testing::WithParamInterface<DeleteWay> { };

const DeleteWay kWays[] = {
    { "PointToolbar", [](PointDeletesAllOrNothingTest& t) { t.PointToolbarDelete(); } },
    { "PointsDatabaseWindow",
        [](PointDeletesAllOrNothingTest& t) { t.PointsWindowClick(2, 2, CCgPointDBFDlg::IdDelete); } },
    { "UndoLastPoint", [](PointDeletesAllOrNothingTest& t) { t.UndoLastPoint(); } },
};

TEST_P(PointDeletesAllOrNothingTest, ARefusedDeletionRecordKeepsThePointAndTheNextDeletionWorks)
{
    const PointMap before = Held(Points());
    ASSERT_EQ(before.size(), 3u);
    ASSERT_EQ(Rebuilt(), before);
    const std::string raw = Read(folder + "Site.raw");
    {
        MessageBoxRecorder answers(IDYES);
        FullDiskOnWrite full(1, "Site.raw");
        ASSERT_NO_FATAL_FAILURE(GetParam().deletePoint2(*this));
        ASSERT_TRUE(full.Fired()) << "the deletion wrote no raw record";
        std::string told;
        for (const RecordedBox& box : answers.boxes)
            told += std::string(box.text) + "\n";
        EXPECT_NE(told.find("Point 2 is not deleted: the raw file " + folder
                      + "Site.raw could not be written: No space left on device. The point is kept."),
            std::string::npos)
            << told;
    }
    EXPECT_EQ(Held(Points()), before);
    EXPECT_EQ(Read(folder + "Site.raw"), raw);
    EXPECT_EQ(Rebuilt(), before);

    // Room on the disk again: the same deletion works, in both.
    {
        MessageBoxRecorder answers(IDYES);
        ASSERT_NO_FATAL_FAILURE(GetParam().deletePoint2(*this));
        for (const RecordedBox& box : answers.boxes)
            EXPECT_EQ(std::string(box.text).find("could not be"), std::string::npos) << box.text;
    }
    PointMap after = before;
    after.erase("2");
    EXPECT_EQ(Held(Points()), after);
    EXPECT_EQ(Rebuilt(), after);
}

TEST_P(PointDeletesAllOrNothingTest, ADeletionTheTableRefusesLeavesThePointInTheRawFileToo)
{
    const PointMap before = Held(Points());
    {
        MessageBoxRecorder answers(IDYES);
        FullDiskOnWrite full(1, "Site.dbf");
        ASSERT_NO_FATAL_FAILURE(GetParam().deletePoint2(*this));
        ASSERT_TRUE(full.Fired()) << "the deletion did not write the table";
        EXPECT_GE(answers.boxes.size(), 2u) << "the table did not say why";
    }
    EXPECT_EQ(Held(Points()), before);
    EXPECT_EQ(Rebuilt(), before);

    MessageBoxRecorder answers(IDYES);
    ASSERT_NO_FATAL_FAILURE(GetParam().deletePoint2(*this));
    PointMap after = before;
    after.erase("2");
    EXPECT_EQ(Held(Points()), after);
    EXPECT_EQ(Rebuilt(), after);
}

INSTANTIATE_TEST_SUITE_P(Ways, PointDeletesAllOrNothingTest, ::testing::ValuesIn(kWays),
    [](const ::testing::TestParamInfo<DeleteWay>& info) { return std::string(info.param.name); });

// ---- the local transformation --------------------------------------------------------------

struct TransformFault {
    const char* name;
    // The file whose write fails, and which of its writes.
    const char* file;
    int nth;
    // What the crew is told, in part.
    const char* told;
};

class LocalTransformAllOrNothingTest : public PointTableAndRawFileTest,
                                       public ::testing::WithParamInterface<TransformFault> {
protected:
    // 10 east and 2 up on points 1 to 3, from the points window.
    void TransformAll()
    {
        app->GetLTParamDlg()->Reset();
        LTParameters& p = app->GetJobSettings()->localization;
        p.translation_east = 10.0;
        p.vertical_constant = 2.0;
        PointsWindowClick(1, 3, CCgPointDBFDlg::IdLocalTransform);
    }
};

const TransformFault kTransformFaults[] = {
    { "RawRecords", "Site.raw", 1,
        "No point is transformed: the raw file <folder>Site.raw could not be written: No space left on device. The "
        "project is as it was before the store" },
    // The table writes its mark of a change in place and the first point's
    // record, but not the record's header: half way.
    { "PointTable", "Site.dbf", 3,
        "Site.dbf: the header cannot be written: No space left on device" },
};

TEST_P(LocalTransformAllOrNothingTest, ARefusedWriteMovesNoPointAndTheNextRunMovesThemAll)
{
    const TransformFault& c = GetParam();
    const PointMap before = Held(Points());
    const std::string raw = Read(folder + "Site.raw");
    {
        MessageBoxRecorder answers(IDYES);
        FullDiskOnWrite full(c.nth, c.file);
        ASSERT_NO_FATAL_FAILURE(TransformAll());
        ASSERT_TRUE(full.Fired());
        std::string told;
        for (const RecordedBox& box : answers.boxes)
            told += std::string(box.text) + "\n";
        std::string expected = c.told;
        if (const size_t at = expected.find("<folder>"); at != std::string::npos)
            expected.replace(at, 8, folder);
        EXPECT_NE(told.find(expected), std::string::npos) << told;
        EXPECT_EQ(told.find("Transformed"), std::string::npos) << told;
        EXPECT_EQ(told.find("already in use"), std::string::npos) << told;
    }
    EXPECT_EQ(Held(Points()), before);
    EXPECT_EQ(Read(folder + "Site.raw"), raw);
    EXPECT_EQ(Rebuilt(), before);
    // The table holds what the project holds.
    for (const auto& [id, at] : before) {
        CCgPoint stored;
        ASSERT_TRUE(Points().GetCollection()->GetPointTable().Seek(id.c_str())) << id;
        ASSERT_TRUE(Points().GetCollection()->GetPointTable().ReadRecord(&stored)) << id;
        EXPECT_NEAR(stored.GetY(), at.first, 1e-6) << id;
        EXPECT_NEAR(stored.GetX(), at.second, 1e-6) << id;
    }

    // Room on the disk again: every point moves, in both.
    {
        MessageBoxRecorder answers(IDYES);
        ASSERT_NO_FATAL_FAILURE(TransformAll());
        ASSERT_FALSE(answers.boxes.empty());
        EXPECT_EQ(std::string(answers.boxes.back().text), "3 Points Transformed");
    }
    PointMap after = before;
    for (auto& [id, at] : after)
        at.second += 10.0;
    const PointMap held = Held(Points());
    ASSERT_EQ(held.size(), after.size());
    for (const auto& [id, at] : after) {
        EXPECT_NEAR(held.at(id).first, at.first, 1e-6) << id;
        EXPECT_NEAR(held.at(id).second, at.second, 1e-6) << id;
    }
    const PointMap rebuilt = Rebuilt();
    ASSERT_EQ(rebuilt.size(), after.size());
    for (const auto& [id, at] : after) {
        EXPECT_NEAR(rebuilt.at(id).first, at.first, 1e-4) << id;
        EXPECT_NEAR(rebuilt.at(id).second, at.second, 1e-4) << id;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, LocalTransformAllOrNothingTest, ::testing::ValuesIn(kTransformFaults),
    [](const ::testing::TestParamInfo<TransformFault>& info) { return std::string(info.param.name); });

} // namespace kw_point_deletes_and_transforms_all_or_nothing_test
