// A point turned into the COGO library's record.
#include "foundation/cogo_point.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

TEST(CCgPointRecord, FreePointFillsTheRecordWithoutALink)
{
    CCgPoint point(CString("PT9"));
    point.SetEasting(1.5);
    point.SetNorthing(2.5);
    point.SetElevation(3.5);
    point.SetCode(CString("EP"));
    point.SetNote(CString("edge"));
    cogo_point_rec rec;
    // Fills the record with non-zero bytes so that a field ToCogoPoint leaves alone, or a text it
    // does not terminate, shows up in the checks below.
    std::memset(&rec, 'x', sizeof rec);
    rec.link = 99;
    rec.status = 7;
    point.ToCogoPoint(&rec);
    // A point in no database has no handle to link to, so the 99 and 7 set above must both be
    // overwritten with 0.
    EXPECT_EQ(rec.link, 0);
    EXPECT_EQ(rec.status, 0);
    EXPECT_EQ(rec.east, 1.5);
    EXPECT_EQ(rec.north, 2.5);
    EXPECT_EQ(rec.elevation, 3.5);
    EXPECT_STREQ(rec.code, "EP");
    EXPECT_STREQ(rec.note, "edge");
    EXPECT_STREQ(rec.id, "PT9");
    // A null record is accepted and ignored; the check is that the call returns.
    point.ToCogoPoint(nullptr);
}

TEST(CCgPointRecord, NewPointGivesNoPositionAndEmptyTexts)
{
    CCgPoint point;
    cogo_point_rec rec;
    std::memset(&rec, 'x', sizeof rec);
    point.ToCogoPoint(&rec);
    // This value marks a coordinate that was not set, so a new point cannot be mistaken for one at
    // 0, 0, 0.
    EXPECT_EQ(rec.east, -99999999.0);
    EXPECT_EQ(rec.north, -99999999.0);
    EXPECT_EQ(rec.elevation, -99999999.0);
    EXPECT_STREQ(rec.code, "");
    EXPECT_STREQ(rec.note, "");
    EXPECT_STREQ(rec.id, "");
}

TEST(CCgPointRecord, StoredPointIsLinkedByItsHandle)
{
    CPointDatabase db;
    // The database takes over the point through the unique_ptr; the pointer it returns is the
    // stored point, which now has a handle.
    CCgPoint* point = db.AddPoint(std::make_unique<CCgPoint>(CString("12")));
    ASSERT_NE(point, nullptr);
    cogo_point_rec rec;
    cogo_point_init(&rec);
    point->ToCogoPoint(&rec);
    EXPECT_EQ(rec.link, point->GetHandle());
    EXPECT_EQ(rec.status, 1);
    // The link has to work in the other direction too: looking up the handle in the record leads
    // back to the same object.
    EXPECT_EQ(db.FromHandle(rec.link), point);
}

TEST(CCgPointRecord, TextsAreCutToTheRecordsFields)
{
    const std::string code(80, 'C');
    const std::string note(40, 'N');
    const std::string name(40, '7');
    CCgPoint point(CString(name.c_str()));
    point.SetCode(CString(code.c_str()));
    point.SetNote(CString(note.c_str()));
    cogo_point_rec rec;
    point.ToCogoPoint(&rec);
    // Of 80 characters the code keeps 65, and of 40 the note and the name keep 32. Building a
    // std::string stops at the terminator, so these compares also show that one follows the cut
    // text.
    EXPECT_EQ(std::string(rec.code), code.substr(0, 65));
    EXPECT_EQ(std::string(rec.note), note.substr(0, 32));
    EXPECT_EQ(std::string(rec.id), name.substr(0, 32));
}
