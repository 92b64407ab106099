// The attributes few points carry (survey orders, OID, GNSS position),
// which a point holds apart from its common ones.
#include "model/CCgPoint.h"

#include <gtest/gtest.h>

#include <memory>

namespace kw_c_cg_point_extras_test {

// Fills every kind of extra except the vertical order, which is left to SetStakeOrder: the 12
// given there is also what GetSurveyVerticalOrder returns as text. The GNSS arguments are
// latitude, longitude and height, then their standard deviations in the same order.
void GiveExtras(CCgPoint& point)
{
    point.SetOID(CString("oid-1"));
    point.SetSurveyOrder(CString("first"));
    point.SetSurveyHorizontalOrder(CString("second"));
    point.SetStakeOrder(12);
    point.SetGnssData(45.5, -73.25, 31.0, 0.01, 0.02, 0.03);
}

} // namespace kw_c_cg_point_extras_test
using namespace kw_c_cg_point_extras_test;

TEST(CCgPointExtras, APointWithoutThemAnswersEmpty)
{
    // The name alone gives the point no extras, so each getter has to fall back to an empty text
    // or a zero instead of reading something that was never set.
    CCgPoint point(CString("7"));
    EXPECT_FALSE(point.HasOID());
    EXPECT_EQ(point.GetOID(), CString());
    EXPECT_EQ(point.GetSurveyOrder(), CString());
    EXPECT_EQ(point.GetSurveyHorizontalOrder(), CString());
    EXPECT_EQ(point.GetSurveyVerticalOrder(), CString());
    EXPECT_EQ(point.GetStakeOrder(), 0);
    EXPECT_EQ(point.HasGnssData(), 0);
    EXPECT_EQ(point.GetLatitude(), 0.0);
    EXPECT_EQ(point.GetHeightStdDev(), 0.0);
    // Clearing what was never set changes nothing.
    point.SetStakeOrder(0);
    EXPECT_FALSE(point.HasSurveyVerticalOrder());
}

TEST(CCgPointExtras, SetReadAndCleared)
{
    CCgPoint point(CString("7"));
    GiveExtras(point);
    EXPECT_EQ(point.GetOID(), CString("oid-1"));
    EXPECT_EQ(point.GetSurveyOrder(), CString("first"));
    EXPECT_EQ(point.GetSurveyHorizontalOrder(), CString("second"));
    // The stake order and the vertical order are one value seen two ways: the number 12 set by
    // GiveExtras reads back here as the text "12".
    EXPECT_EQ(point.GetSurveyVerticalOrder(), CString("12"));
    EXPECT_EQ(point.GetStakeOrder(), 12);
    EXPECT_EQ(point.HasGnssData(), 1);
    EXPECT_EQ(point.GetLatitude(), 45.5);
    EXPECT_EQ(point.GetLongitude(), -73.25);
    EXPECT_EQ(point.GetHeight(), 31.0);
    EXPECT_EQ(point.GetLatitudeStdDev(), 0.01);
    EXPECT_EQ(point.GetLongitudeStdDev(), 0.02);
    EXPECT_EQ(point.GetHeightStdDev(), 0.03);
    // Zero means "no stake order" and is not stored as the text "0". The vertical order becomes
    // absent with it, and HasSurveyVerticalOrder turns false.
    point.SetStakeOrder(0);
    EXPECT_FALSE(point.HasSurveyVerticalOrder());
    EXPECT_EQ(point.GetSurveyVerticalOrder(), CString());
    EXPECT_EQ(point.GetStakeOrder(), 0);
    // The other extras stay.
    EXPECT_EQ(point.GetOID(), CString("oid-1"));
}

TEST(CCgPointExtras, ACopyHasItsOwn)
{
    // Held on the heap so that it can be destroyed before the copies are read. A copy that shared
    // the extras would show 99 or "changed", or read freed memory.
    auto original = std::make_unique<CCgPoint>(CString("7"));
    GiveExtras(*original);
    CCgPoint copy(*original);
    CCgPoint assigned;
    assigned = *original;
    original->SetStakeOrder(99);
    original->SetOID(CString("changed"));
    original.reset();
    // Copy construction and assignment are separate paths, so both results are checked against the
    // values held before the original was changed.
    for (const CCgPoint* point : { &copy, &assigned }) {
        EXPECT_EQ(point->GetStakeOrder(), 12);
        EXPECT_EQ(point->GetOID(), CString("oid-1"));
        EXPECT_EQ(point->GetLongitude(), -73.25);
    }
    // Assigning a point without extras drops them.
    assigned = CCgPoint();
    EXPECT_EQ(assigned.GetStakeOrder(), 0);
    EXPECT_EQ(assigned.GetLatitude(), 0.0);
}

TEST(CCgPointExtras, CopyFromTakesTheGnssPosition)
{
    CCgPoint source(CString("1"));
    GiveExtras(source);
    CCgPoint target(CString("2"));
    // CopyFrom is a path of its own beside the copy constructor and assignment, so it has to carry
    // the GNSS values across as well. The first and last of the six are among those checked.
    target.CopyFrom(source);
    EXPECT_EQ(target.HasGnssData(), 1);
    EXPECT_EQ(target.GetLatitude(), 45.5);
    EXPECT_EQ(target.GetHeightStdDev(), 0.03);
}

TEST(CCgPointExtras, EmptyTextsAreSetWithoutThem)
{
    // As the point table sets them: present, empty, and changeable later.
    CCgPoint point(CString("7"));
    // Setting an empty text is not the same as never setting one: the getters answer alike, but
    // HasOID and HasSurveyVerticalOrder tell the two apart.
    point.SetOID(CString());
    point.SetSurveyVerticalOrder(CString());
    EXPECT_TRUE(point.HasOID());
    EXPECT_TRUE(point.HasSurveyVerticalOrder());
    EXPECT_EQ(point.GetOID(), CString());
    // An empty vertical order reads as stake order 0 while still being present, whereas
    // SetStakeOrder(0) makes it absent.
    EXPECT_EQ(point.GetStakeOrder(), 0);
    point.SetStakeOrder(4);
    point.SetOID(CString("x"));
    EXPECT_EQ(point.GetStakeOrder(), 4);
    // Once they exist, an empty text replaces the one held.
    point.SetOID(CString());
    EXPECT_EQ(point.GetOID(), CString());
    // Emptying the OID must leave the order of 4 set before it untouched.
    EXPECT_EQ(point.GetStakeOrder(), 4);
}
