// The drawing tool's Undo deletes the point its step stored, in the table
// and the raw file alike: when the deletion record cannot be written (the
// disk full for that one write) the point stays in the project and in a
// rebuild from the raw file, and a message says why; with room on the disk
// again, the next step's Undo deletes its point from both.
#include "cogotools/tests/CogoToolsFixture.h"

#include "cogotools/CDrawToolbar.h"
#include "platform/base/tests/FullDisk.h"

#include <set>

namespace kw_draw_undo_deletes_all_or_nothing_test {

class DrawUndoDeletesAllOrNothingTest : public CogoToolsFixture {
protected:
    CDrawToolbar* Draw() { return Frame()->GetDrawToolbar(); }

    void Click(UINT id)
    {
        UiPumpUntilIdle();
        CWnd* button = Draw()->GetDlgItem(id);
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->IsWindowEnabled()) << id;
        Draw()->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button->GetSafeHwnd()));
        UiPumpUntilIdle();
    }

    // The IDs a project rebuilt from the raw file alone holds.
    std::set<std::string> Rebuilt()
    {
        CPointDatabase rebuilt;
        app->SetPointDatabase(&rebuilt);
        const bool processed = app->GetRawFile()->OpenAndProcess(
            CString(PathOf("JOB.raw").c_str()), CRawFile::kModeRecomputeUpdate);
        app->SetPointDatabase(points.get());
        EXPECT_TRUE(processed);
        std::set<std::string> ids;
        for (int i = 0; i < rebuilt.GetPointCount(); ++i)
            ids.insert(std::string(rebuilt.GetPointAt(i)->GetName()));
        return ids;
    }
    std::set<std::string> Held() const
    {
        std::set<std::string> ids;
        for (int i = 0; i < points->GetPointCount(); ++i)
            ids.insert(std::string(points->GetPointAt(i)->GetName()));
        return ids;
    }
};

TEST_F(DrawUndoDeletesAllOrNothingTest, ARefusedDeletionRecordKeepsTheStepsPointAndTheNextUndoWorks)
{
    Point("S", 1000, 1000, 50, "FENCE");
    ASSERT_EQ(app->GetRawFile()->WriteStorePointFromCgPoint(points->FindPoint("S")), 1);
    Frame()->ShowDrawToolbar(1, "S", nullptr);
    UiPumpUntilIdle();
    Draw()->SetDrawMode(CDrawToolbar::ModeLine);
    Draw()->Refresh();
    Type(Draw()->GetDistanceBox(), "10");
    Type(Draw()->GetDirectionBox(), "90");
    Leave(Draw()->GetModeList());
    ASSERT_NO_FATAL_FAILURE(Click(CDrawToolbar::IDC_STORE));
    ASSERT_NE(points->FindPoint("100"), nullptr);
    const std::set<std::string> stored = Held();
    ASSERT_EQ(Rebuilt(), stored);
    const std::string raw = ReadAll(PathOf("JOB.raw"));

    boxes.clear();
    {
        FullDiskOnWrite full(1, "JOB.raw");
        ASSERT_NO_FATAL_FAILURE(Click(CDrawToolbar::IDC_UNDO));
        ASSERT_TRUE(full.Fired());
    }
    ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
    EXPECT_EQ(boxes[0],
        "Point 100 is not deleted: the raw file " + PathOf("JOB.raw")
            + " could not be written: No space left on device. The point is kept.");
    EXPECT_EQ(Held(), stored);
    EXPECT_EQ(ReadAll(PathOf("JOB.raw")), raw);
    EXPECT_EQ(Rebuilt(), stored);

    // Room on the disk again: the next step, and its Undo, work in both.
    Type(Draw()->GetDistanceBox(), "10");
    Leave(Draw()->GetModeList());
    ASSERT_NO_FATAL_FAILURE(Click(CDrawToolbar::IDC_STORE));
    ASSERT_NE(points->FindPoint("101"), nullptr);
    boxes.clear();
    ASSERT_NO_FATAL_FAILURE(Click(CDrawToolbar::IDC_UNDO));
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
    EXPECT_EQ(points->FindPoint("101"), nullptr);
    EXPECT_EQ(Held(), stored);
    EXPECT_EQ(Rebuilt(), stored);
}

} // namespace kw_draw_undo_deletes_all_or_nothing_test
