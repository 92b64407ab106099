// Every way the crew deletes a stored point keeps the point table and the raw
// file in step, all or nothing: when the deletion record cannot be written
// (the disk full for that one write) the point stays, in the table and in a
// project rebuilt from the raw file, and a message says why; when the table
// refuses the deletion after its record is written, the raw file records the
// point again, so that the rebuild still holds it. The next deletion, with
// room on the disk again, works. Each way is driven in the running program
// as the crew drives it.
#include "ProjectFixture.h"

#include "cogotools/CDrawToolbar.h"
#include "exchange/CCgPointDBFDlg.h"
#include "foundation/cogo_point.h"
#include "foundation/tests/MessageBoxRecorder.h"
#include "mapview/CPointToolbar.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "platform/base/tests/FullDisk.h"
#include "platform/win/tests/ModalSteps.h"
#include "records/CRawFile.h"
#include "shell/MainFrame.h"
#include "ui/ToolButton.h"

#include <functional>
#include <map>

namespace kw_point_deletes_all_or_nothing_test {

// Point ID and north, east of the points a project holds.
using PointMap = std::map<std::string, std::pair<double, double>>;

class PointDeletesAllOrNothingTest;

struct DeleteWay {
    const char* name;
    // Deletes point 2 as the crew does, every question answered Yes.
    std::function<void(PointDeletesAllOrNothingTest&)> deletePoint2;
};

class PointDeletesAllOrNothingTest : public ProjectTest, public ::testing::WithParamInterface<DeleteWay> {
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

    static PointMap Held(const CPointDatabase& database)
    {
        PointMap held;
        for (int i = 0; i < database.GetPointCount(); ++i)
            if (const CCgPoint* point = database.GetPointAt(i))
                held[std::string(point->GetName())] = { point->GetY(), point->GetX() };
        return held;
    }

    // The points a project rebuilt from the raw file alone holds.
    PointMap Rebuilt()
    {
        CPointDatabase rebuilt;
        CPointDatabase* project = app->GetPointDatabase();
        app->SetPointDatabase(&rebuilt);
        const bool processed = app->GetRawFile()->OpenAndProcess(
            CString((folder + "Site.raw").c_str()), CRawFile::kModeRecomputeUpdate);
        app->SetPointDatabase(project);
        EXPECT_TRUE(processed);
        return Held(rebuilt);
    }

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

    void PointsWindowDelete()
    {
        frame->OnPointDatabase();
        UiPumpUntilIdle();
        CCgPointDBFDlg* browser = frame->GetPointDatabaseDlg();
        ASSERT_NE(browser, nullptr);
        ASSERT_TRUE(browser->IsWindowVisible());
        // Long enough after any click before that this is no double click.
        UiAdvanceClock(1000);
        UiPumpUntilIdle();
        // Listed by ID: the second row is point 2.
        ClickCell(browser->GetGrid(), 2, 1);
        UiPumpUntilIdle();
        ASSERT_EQ(browser->GetSelectedRowCount(), 1);
        CToolButton* button = browser->GetToolButton(CCgPointDBFDlg::IdDelete);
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

const DeleteWay kWays[] = {
    { "PointToolbar", [](PointDeletesAllOrNothingTest& t) { t.PointToolbarDelete(); } },
    { "PointsDatabaseWindow", [](PointDeletesAllOrNothingTest& t) { t.PointsWindowDelete(); } },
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

} // namespace kw_point_deletes_all_or_nothing_test
