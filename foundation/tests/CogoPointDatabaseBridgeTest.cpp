// The COGO library's bridge to the project's point database: fetching by
// ID, the point-ID rule through cogo_find_point, links as handles, and the
// message block of point-ID errors.
#include "foundation/cogo_messages.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "shell/KestrelwickApp.h"

#include "MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace kw_cogo_point_database_bridge_test {

// The library functions take no database argument and reach it through the application object, so
// each test needs an application with a database attached. The two stored points cover a numeric
// ID with every field filled and an ID with a letter, no elevation and empty texts.
class CogoPointBridge : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Settings and message block are shared by the whole library. Clearing them here and in
        // TearDown keeps the tests independent of their order.
        cogo_point_reset_settings();
        cogo_message_clear();
        m_app.SetPointDatabase(&m_db);
        m_twelve = Add("12", 1000.0, 2000.0, 50.0, "IP", "found pin");
        m_a7 = Add("A7", 10.0, 20.0, cogo_no_value, "", "");
    }
    void TearDown() override
    {
        cogo_message_clear();
        cogo_point_reset_settings();
    }

    // The database takes ownership of the new point, so the returned pointer is only borrowed.
    CCgPoint* Add(
        const char* id, double east, double north, double elevation, const char* code, const char* note)
    {
        auto point = std::make_unique<CCgPoint>(CString(id));
        point->SetEasting(east);
        point->SetNorthing(north);
        point->SetElevation(elevation);
        point->SetCode(CString(code));
        point->SetNote(CString(note));
        return m_db.AddPoint(std::move(point));
    }

    static cogo_point_rec Record(const char* id)
    {
        cogo_point_rec rec;
        // cogo_point_init empties the ID, so it has to run before the ID is copied in. The copy is
        // not bounded: the text must fit rec.id.
        cogo_point_init(&rec);
        std::strcpy(rec.id, id);
        return rec;
    }

    CKestrelwickApp m_app;
    CPointDatabase m_db;
    // Borrowed from m_db, which owns the points.
    CCgPoint* m_twelve = nullptr;
    CCgPoint* m_a7 = nullptr;
};

} // namespace kw_cogo_point_database_bridge_test
using namespace kw_cogo_point_database_bridge_test;

TEST_F(CogoPointBridge, FetchFillsTheWholeRecordFromTheStoredPoint)
{
    cogo_point_rec rec = Record("12");
    ASSERT_EQ(cogo_point_fetch(&rec), 1);
    // The link is the point's handle, a positive number, not a pointer; later calls look the point
    // up by it.
    EXPECT_EQ(rec.link, m_twelve->GetHandle());
    EXPECT_GT(rec.link, 0);
    EXPECT_EQ(rec.east, 1000.0);
    EXPECT_EQ(rec.north, 2000.0);
    EXPECT_EQ(rec.elevation, 50.0);
    EXPECT_STREQ(rec.code, "IP");
    EXPECT_STREQ(rec.note, "found pin");
    EXPECT_STREQ(rec.id, "12");
    // cogo_point_init leaves the status at 0, so the 1 comes from the fetch.
    EXPECT_EQ(rec.status, 1);
}

TEST_F(CogoPointBridge, FetchOfAnUnknownIdLeavesTheRecordUntouched)
{
    // An ID not stored, an empty one, and "a7", which shows that the match with the stored "A7"
    // respects case.
    for (const char* id : { "13", "", "a7" }) {
        cogo_point_rec rec = Record(id);
        // Marker values: a failed fetch must not clear or half fill the record.
        rec.east = 5.0;
        rec.link = 77;
        EXPECT_EQ(cogo_point_fetch(&rec), 0) << id;
        EXPECT_EQ(rec.east, 5.0);
        EXPECT_EQ(rec.link, 77);
        EXPECT_STREQ(rec.id, id);
    }
    EXPECT_EQ(cogo_point_fetch(nullptr), 0);
}

TEST_F(CogoPointBridge, FindPointLinksAStoredPointAndCallsAFreeIdFree)
{
    cogo_point_rec rec = Record("");
    // A return of 1 means the ID is free. A 0 has two meanings that the link tells apart: the
    // handle of the stored point, or 0 when the ID was refused.
    EXPECT_EQ(cogo_find_point("12", &rec), 0);
    EXPECT_EQ(rec.link, m_twelve->GetHandle());

    cogo_point_rec free = Record("");
    // For a free ID the record is left alone, so the old link of 5 must not be read as a match.
    free.link = 5;
    free.east = 1.0;
    EXPECT_EQ(cogo_find_point("99", &free), 1);
    EXPECT_EQ(free.link, 5);
    EXPECT_EQ(free.east, 1.0);
    EXPECT_STREQ(cogo_message()->text, "");
}

TEST_F(CogoPointBridge, FindPointReportsAnIdThatBreaksTheRule)
{
    cogo_point_rec rec = Record("");
    rec.link = 5;
    // Letters are refused while the alphanumeric option is off, before it matters whether such a
    // point exists. The old link is cleared to 0.
    EXPECT_EQ(cogo_find_point("B12", &rec), 0);
    EXPECT_EQ(rec.link, 0);
    EXPECT_STREQ(cogo_message()->text, "Alphanumeric Ids are currently turned off.");
    EXPECT_STREQ(cogo_message()->hint, "\"B12\"");
    EXPECT_STREQ(cogo_message()->detail, "");
    // The error is reported once.
    cogo_report_point_error();
    EXPECT_STREQ(cogo_message()->text, "");
    EXPECT_STREQ(cogo_message()->hint, "");
}

TEST_F(CogoPointBridge, FindPointWithAnEmptyIdFailsWithoutAMessage)
{
    // The earlier text shows that an empty ID neither writes a message nor clears the one already
    // there.
    cogo_message_set("earlier", "", "");
    cogo_point_rec rec = Record("");
    rec.link = 5;
    EXPECT_EQ(cogo_find_point("", &rec), 0);
    EXPECT_EQ(rec.link, 0);
    EXPECT_STREQ(cogo_message()->text, "earlier");
}

TEST_F(CogoPointBridge, AlphanumericIdsPassWhenTheOptionIsOn)
{
    m_app.SetAlphanumericIds(1);
    cogo_point_rec rec = Record("");
    // The option only lifts the rule on letters; the lookup then works as usual, so "A7" is found
    // and "B12" is free.
    EXPECT_EQ(cogo_find_point("A7", &rec), 0);
    EXPECT_EQ(rec.link, m_a7->GetHandle());
    EXPECT_EQ(cogo_find_point("B12", &rec), 1);
}

TEST_F(CogoPointBridge, LinkOfARemovedPointResolvesToNothing)
{
    cogo_point_rec rec = Record("12");
    ASSERT_EQ(cogo_point_fetch(&rec), 1);
    EXPECT_EQ(cogo_point_link_valid(&rec), 1);
    // The marker text shows whether cogo_point_id_copy wrote anything.
    char buffer[33] = "untouched";
    cogo_point_id_copy(&rec, buffer);
    EXPECT_STREQ(buffer, "12");

    ASSERT_TRUE(m_db.RemovePoint("12"));
    // The record still holds "12" in its own ID field, yet nothing is copied below: validity and
    // ID both go through the link to the stored point.
    EXPECT_EQ(cogo_point_link_valid(&rec), 0);
    std::strcpy(buffer, "untouched");
    cogo_point_id_copy(&rec, buffer);
    EXPECT_STREQ(buffer, "untouched");

    // A new point of the same ID gets a new handle; the old link stays dead.
    CCgPoint* again = Add("12", 1.0, 2.0, 3.0, "", "");
    ASSERT_NE(again, nullptr);
    // Handles are not reused for the same ID, so an old record cannot silently attach itself to
    // the new point.
    EXPECT_NE(again->GetHandle(), rec.link);
    EXPECT_EQ(cogo_point_link_valid(&rec), 0);
}

TEST_F(CogoPointBridge, NoLinkNamesNoPoint)
{
    cogo_point_rec rec = Record("12");
    // No link, a negative link, and a number that belongs to no point.
    for (int32_t link : { 0, -1, 123456 }) {
        rec.link = link;
        EXPECT_EQ(cogo_point_link_valid(&rec), 0) << link;
        char buffer[33] = "untouched";
        cogo_point_id_copy(&rec, buffer);
        EXPECT_STREQ(buffer, "untouched");
    }
    EXPECT_EQ(cogo_point_link_valid(nullptr), 0);
}

TEST_F(CogoPointBridge, WithoutAProjectNothingIsFound)
{
    m_app.SetPointDatabase(nullptr);
    cogo_point_rec rec = Record("12");
    // The handle is a real one, so the failures below come from the missing database alone.
    rec.link = m_twelve->GetHandle();
    EXPECT_EQ(cogo_point_fetch(&rec), 0);
    EXPECT_EQ(cogo_point_link_valid(&rec), 0);
    EXPECT_EQ(cogo_find_point("12", &rec), 0);
    EXPECT_EQ(rec.link, 0);
}

TEST_F(CogoPointBridge, ShowMessageShowsTheBlockUnlessItIsEmpty)
{
    {
        // An empty block must not open an empty box. This recorder ends with its scope, before the
        // second one is made.
        MessageBoxRecorder recorder;
        cogo_show_message();
        EXPECT_TRUE(recorder.boxes.empty());
    }
    cogo_point_rec rec = Record("");
    // The refused ID fills text and hint. The box joins them with a line feed and leaves out the
    // empty detail.
    cogo_find_point("X1", &rec);
    MessageBoxRecorder recorder;
    cogo_show_message();
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].text, "Alphanumeric Ids are currently turned off.\n\"X1\"");
}
