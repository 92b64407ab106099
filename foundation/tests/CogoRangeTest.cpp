// Point ranges: parsing range texts and testing IDs in the point database's
// ID order (right-aligned in 32 characters).
#include "foundation/cogo_range.h"

#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "shell/KestrelwickApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kw_cogo_range_test {

// Checks how a range text becomes the current set and how IDs are then tested against it.
// cogo_range_parse gives a positive set id, or 0 when the text yields no range, and
// cogo_range_contains takes only a point ID, so its answer depends on what was parsed, cleared or
// freed before. That state outlives a single call, so the fixture resets it on both sides of each
// test; the id checks that expect 1 rely on this.
class CogoRange : public ::testing::Test {
protected:
    void SetUp() override { cogo_range_reset_state(); }
    void TearDown() override { cogo_range_reset_state(); }
};

// Up to six IDs a side; a shorter list leaves the remaining pointers null, and the test skips
// those.
struct RangeCase {
    const char* text;
    const char* inside[6];
    const char* outside[6];
};

class CogoRangeTexts : public CogoRange, public ::testing::WithParamInterface<RangeCase> { };

TEST_P(CogoRangeTexts, Membership)
{
    const RangeCase& c = GetParam();
    // Stops the case on a failed parse, since without a set the outside IDs would all pass for the
    // wrong reason.
    ASSERT_GT(cogo_range_parse(0, c.text), 0) << c.text;
    for (const char* id : c.inside) {
        if (id != nullptr) {
            EXPECT_EQ(cogo_range_contains(id), 1) << c.text << " should hold " << id;
        }
    }
    for (const char* id : c.outside) {
        if (id != nullptr) {
            EXPECT_EQ(cogo_range_contains(id), 0) << c.text << " should not hold " << id;
        }
    }
}

// Right alignment makes a shorter ID sort before a longer one, and equal lengths compare by
// character, digits before letters. So A1 < B1 < 100 < A20, while 99 comes before A1.
INSTANTIATE_TEST_SUITE_P(Texts, CogoRangeTexts,
    ::testing::Values(RangeCase { "1-10 15 20..30", { "1", "5", "10", "15", "25", "30" },
                          { "12", "11", "16", "19", "31", "100" } },
        RangeCase { "10-1", { "5", "1", "10" }, { "11", "0" } },
        RangeCase { "1-10-20", { "10", "15", "20" }, { "5", "1", "21" } }, // one range, 10 to 20
        RangeCase { "  \t 7 \t", { "7" }, { "8" } },
        RangeCase { "1  5", { "1", "5" }, { "3", "2" } }, // the empty item between the blanks holds nothing
        RangeCase { "A1-A20", { "A10", "A2", "B1", "100" },
            { "A21", "A100", "99" } }, // B1 and 100 lie between A1 and A20
        RangeCase { "A9-B1", { "A9", "B1" }, { "A10" } }, // A10 sorts after both (longer)
        RangeCase { "99-100", { "A1", "99", "100" }, { "101", "98" } }));

TEST_F(CogoRange, TextsThatGiveNoRange)
{
    for (const char* text : { "5-", "", "   ", "-" }) {
        // Parsed afresh for each text, so that 5 is held until the failing parse drops it.
        ASSERT_GT(cogo_range_parse(0, "1-10"), 0);
        EXPECT_EQ(cogo_range_parse(0, text), 0) << '"' << text << '"';
        // The set before is gone and there is no current set.
        EXPECT_EQ(cogo_range_contains("5"), 0) << '"' << text << '"';
    }
    EXPECT_EQ(cogo_range_parse(0, nullptr), 0);
    EXPECT_EQ(cogo_range_contains(""), 0);
}

TEST_F(CogoRange, ASecondTextReplacesTheFirst)
{
    ASSERT_GT(cogo_range_parse(0, "1-5 40"), 0);
    ASSERT_GT(cogo_range_parse(1, "10-20"), 0);
    EXPECT_EQ(cogo_range_contains("3"), 0);
    EXPECT_EQ(cogo_range_contains("40"), 0);
    EXPECT_EQ(cogo_range_contains("15"), 1);
}

TEST_F(CogoRange, AtMostOneHundredItems)
{
    std::string text;
    // Each number is an item of its own, so 100 is the last one kept; the surplus is dropped
    // without failing the parse.
    for (int i = 1; i <= 150; ++i)
        text += std::to_string(i) + " ";
    ASSERT_GT(cogo_range_parse(0, text.c_str()), 0);
    EXPECT_EQ(cogo_range_contains("100"), 1);
    EXPECT_EQ(cogo_range_contains("101"), 0);
}

TEST_F(CogoRange, IdsClearAndFree)
{
    int first = cogo_range_parse(0, "1-10");
    EXPECT_EQ(first, 1);
    cogo_range_clear();
    EXPECT_EQ(cogo_range_contains("5"), 0);
    // The list emptied: ids start again.
    int again = cogo_range_parse(0, "1-10");
    EXPECT_EQ(again, 1);
    cogo_range_free_set(again);
    EXPECT_EQ(cogo_range_contains("5"), 0);
    cogo_range_free_set(77); // unknown ids are ignored
    // Freeing set 1 emptied the list again, so the next id is 1, not 2.
    EXPECT_EQ(cogo_range_parse(0, "3"), 1);
    EXPECT_EQ(cogo_range_contains("3"), 1);
}

TEST_F(CogoRange, ThePointALinkNames)
{
    CKestrelwickApp app;
    CPointDatabase db;
    app.SetPointDatabase(&db);
    CCgPoint* twelve = db.AddPoint(std::make_unique<CCgPoint>(CString("12")));
    CCgPoint* forty = db.AddPoint(std::make_unique<CCgPoint>(CString("40")));
    ASSERT_NE(twelve, nullptr);
    ASSERT_NE(forty, nullptr);
    // Taken while the point exists, so the check after RemovePoint needs only the number and not
    // the pointer.
    const int32_t twelveLink = twelve->GetHandle();
    ASSERT_GT(cogo_range_parse(0, "10..20"), 0);
    EXPECT_EQ(cogo_range_contains_point(twelveLink), 1);
    EXPECT_EQ(cogo_range_contains_point(forty->GetHandle()), 0);
    EXPECT_EQ(cogo_range_contains_point(0), 0);
    // A link whose point is gone names nothing.
    ASSERT_TRUE(db.RemovePoint("12"));
    EXPECT_EQ(cogo_range_contains_point(twelveLink), 0);
}

} // namespace kw_cogo_range_test
using namespace kw_cogo_range_test;
