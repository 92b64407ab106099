// The point database front as far as the COGO library reaches it: look-up
// by ID, handles, the point-ID acceptance rule and its error report.
#include "model/CPointDatabase.h"
#include "model/CCgPoint.h"
#include "platform/base/DateTime.h"
#include "shell/KestrelwickApp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace kw_c_point_database_test {

// The unique_ptr hands ownership of the point to AddPoint; the tests go on with the raw pointer
// that AddPoint returns.
std::unique_ptr<CCgPoint> NewPoint(const char* id)
{
    return std::make_unique<CCgPoint>(CString(id));
}

// The app is declared before the database, so it is built first and destroyed last. Settings made
// on m_app, such as SetAlphanumericIds, change what m_db accepts although it is never passed to
// it. Each test gets a new pair, so IDs, handles and the last error start afresh.
class PointDatabase : public ::testing::Test {
protected:
    CKestrelwickApp m_app;
    CPointDatabase m_db;
};

} // namespace kw_c_point_database_test
using namespace kw_c_point_database_test;

TEST_F(PointDatabase, FindPointIsExactAndCaseSensitive)
{
    CCgPoint* a1 = m_db.AddPoint(NewPoint("A1"));
    CCgPoint* n100 = m_db.AddPoint(NewPoint("100"));
    EXPECT_EQ(m_db.FindPoint("A1"), a1);
    EXPECT_EQ(m_db.FindPoint("100"), n100);
    EXPECT_EQ(m_db.FindPoint("a1"), nullptr);
    // Nothing is trimmed or read as a number on look-up: a blank at the end or a zero in front
    // makes another ID. Empty and null IDs are answered with null.
    EXPECT_EQ(m_db.FindPoint("A1 "), nullptr);
    EXPECT_EQ(m_db.FindPoint("0100"), nullptr);
    EXPECT_EQ(m_db.FindPoint(""), nullptr);
    EXPECT_EQ(m_db.FindPoint(nullptr), nullptr);
}

TEST_F(PointDatabase, HandlesArePositiveAndNeverReused)
{
    CCgPoint* first = m_db.AddPoint(NewPoint("1"));
    CCgPoint* second = m_db.AddPoint(NewPoint("2"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The numbers are copied out while both points are held, because the checks after the removal
    // must work from the handle alone and not through the removed point.
    int32_t h1 = first->GetHandle();
    int32_t h2 = second->GetHandle();
    EXPECT_GT(h1, 0);
    EXPECT_GT(h2, 0);
    EXPECT_NE(h1, h2);
    EXPECT_EQ(m_db.FromHandle(h1), first);
    EXPECT_EQ(m_db.FromHandle(h2), second);

    EXPECT_TRUE(m_db.RemovePoint("1"));
    EXPECT_EQ(m_db.FromHandle(h1), nullptr);
    EXPECT_EQ(m_db.FindPoint("1"), nullptr);
    // A second removal finds nothing and says so by returning false.
    EXPECT_FALSE(m_db.RemovePoint("1"));
    CCgPoint* again = m_db.AddPoint(NewPoint("1"));
    ASSERT_NE(again, nullptr);
    // The new point has the old ID but a new handle. A caller that kept h1 therefore gets null and
    // never a different point that happens to be called "1" as well.
    EXPECT_NE(again->GetHandle(), h1);
    EXPECT_NE(again->GetHandle(), h2);
    EXPECT_EQ(m_db.FromHandle(h1), nullptr);

    EXPECT_EQ(m_db.FromHandle(0), nullptr);
    EXPECT_EQ(m_db.FromHandle(-5), nullptr);
}

TEST_F(PointDatabase, AnIdNamesOnePoint)
{
    CCgPoint* first = m_db.AddPoint(NewPoint("7"));
    // The newcomer is refused with null and the stored point stays, so a caller must test the
    // result before using it.
    EXPECT_EQ(m_db.AddPoint(NewPoint("7")), nullptr);
    EXPECT_EQ(m_db.FindPoint("7"), first);
    EXPECT_EQ(m_db.AddPoint(nullptr), nullptr);
}

TEST_F(PointDatabase, NumericIdRuleWithAlphanumericIdsOff)
{
    // Here valid is the result of IsValidPointId and error the code it leaves behind. The two are
    // separate: an empty or overlong ID is refused with code 0, so a refusal does not imply an
    // error text.
    struct Case {
        const char* id;
        int valid;
        int error;
    };
    const std::string longest(32, '9');
    const std::string too_long(33, '9');
    // With the setting off an ID is digits with an optional sign in front and an optional point at
    // the end: "12." passes, "1.5" and a lone "." do not. Blanks at an end are judged before the
    // characters, which is why three blanks give 18 and not 17.
    const Case cases[] = {
        { "12", 1, 0 },
        { " 12 ", 0, 18 },
        { "12 ", 0, 18 },
        { " 12", 0, 18 },
        { "12.", 1, 0 },
        { "-5", 1, 0 },
        { "+5", 1, 0 },
        { "0", 1, 0 },
        { "A1", 0, 17 },
        { "1A", 0, 17 },
        { "1.5", 0, 17 },
        { "   ", 0, 18 },
        { ".", 0, 17 },
        { "", 0, 0 },
        { longest.c_str(), 1, 0 },
        { too_long.c_str(), 0, 0 },
    };
    for (const Case& c : cases) {
        CString message, hint, detail;
        // The form with three arguments resets the error as it reads it, so a code left by the
        // previous case cannot pass for the result of this one.
        m_db.GetLastError(message, hint, detail); // clear
        EXPECT_EQ(m_db.IsValidPointId(c.id), c.valid) << "'" << c.id << "'";
        EXPECT_EQ(m_db.GetLastError(), c.error) << "'" << c.id << "'";
    }
    EXPECT_EQ(m_db.IsValidPointId(nullptr), 0);
}

TEST_F(PointDatabase, AlphanumericIdsNeedOnlyTheLength)
{
    m_app.SetAlphanumericIds(1);
    // 32 characters is the longest ID accepted, the same limit as for numeric IDs.
    const std::string longest(32, 'Z');
    const std::string too_long(33, 'Z');
    EXPECT_EQ(m_db.IsValidPointId("A1"), 1);
    EXPECT_EQ(m_db.IsValidPointId("STN-4.b"), 1);
    EXPECT_EQ(m_db.IsValidPointId(longest.c_str()), 1);
    EXPECT_EQ(m_db.IsValidPointId(too_long.c_str()), 0);
    EXPECT_EQ(m_db.IsValidPointId(""), 0);
    // The two refusals just before, for length and for emptiness, leave no error code here either.
    EXPECT_EQ(m_db.GetLastError(), 0);
}

TEST_F(PointDatabase, AnIdWithABlankAtAnEndIsRefusedEverywhereItCouldBeStored)
{
    // The table keeps IDs right-aligned in blanks: " X6" would reopen as
    // "X6" and "12 " as a padded "12", so no store may take them.
    m_app.SetAlphanumericIds(1);
    // "A B" is the one ID of the list that passes, since a blank inside is allowed; the single " "
    // starts and ends with the same blank.
    for (const char* id : { " X6", "X6 ", "12 ", " 12", " ", "A B" }) {
        // Indexing by length minus one needs a text that is not empty, which holds for each ID in
        // the list.
        const bool edge = id[0] == ' ' || id[std::strlen(id) - 1] == ' ';
        EXPECT_EQ(m_db.IsValidPointId(id), edge ? 0 : 1) << "'" << id << "'";
        EXPECT_EQ(CPointDatabase::HasEdgeBlank(id), edge) << "'" << id << "'";
        CString message, hint, detail;
        // Reading the error also clears it, so the message read after StorePoint below must come
        // from the store itself and not from this check.
        m_db.GetLastError(message, hint, detail);
        EXPECT_EQ(message, edge ? "Point ID must not start or end with a space character." : "") << id;
        if (edge) {
            EXPECT_EQ(hint, CString("\"") + id + "\"");
        }

        cogo_point_rec record {};
        std::snprintf(record.id, sizeof record.id, "%s", id);
        record.north = 100.0;
        record.east = 200.0;
        record.elevation = 10.0;
        // The store applies the same rule by itself and leaves the same message; a caller that
        // skipped IsValidPointId still cannot get such an ID into the database.
        EXPECT_EQ(m_db.StorePoint(&record, 0, 0, 6, 1, 0, 0, 0, 0, 0), edge ? 0 : 1) << "'" << id << "'";
        EXPECT_EQ(m_db.FindPoint(id) != nullptr, !edge) << "'" << id << "'";
        m_db.GetLastError(message, hint, detail);
        EXPECT_EQ(message, edge ? "Point ID must not start or end with a space character." : "") << id;
    }
    ASSERT_NE(m_db.FindPoint("A B"), nullptr);
    // The refused rename leaves the point under its old name, as the last two checks of this test
    // confirm.
    EXPECT_EQ(m_db.RenamePoint("A B", " A B"), 0);
    // A description or note the table would give back without its trailing
    // blanks is stored without them, in the record the raw file is written
    // from too; leading blanks stay.
    cogo_point_rec coded {};
    std::snprintf(coded.id, sizeof coded.id, "C1");
    std::snprintf(coded.code, sizeof coded.code, " CL  ");
    std::snprintf(coded.note, sizeof coded.note, "kerb ");
    coded.north = coded.east = coded.elevation = 1.0;
    // StorePoint takes the record by pointer and trims its texts in place: " CL  " comes back as "
    // CL" in the caller's own record as well as in the stored point.
    ASSERT_EQ(m_db.StorePoint(&coded, 0, 0, 6, 1, 0, 0, 0, 0, 0), 1);
    EXPECT_STREQ(coded.code, " CL");
    EXPECT_STREQ(coded.note, "kerb");
    EXPECT_EQ(m_db.FindPoint("C1")->GetCode(), " CL");
    EXPECT_EQ(m_db.FindPoint("C1")->GetNote(), "kerb");
    EXPECT_NE(m_db.FindPoint("A B"), nullptr);
    EXPECT_EQ(m_db.FindPoint(" A B"), nullptr);
}

TEST_F(PointDatabase, ErrorIsReportedOnceWithTheIdQuoted)
{
    EXPECT_EQ(m_db.IsValidPointId("A1"), 0);
    // Only detail starts with a text. It must come back empty, which shows that the call
    // overwrites its arguments and does not just leave them alone when there is nothing to say.
    CString message, hint, detail = "x";
    m_db.GetLastError(message, hint, detail);
    EXPECT_EQ(message, "Alphanumeric Ids are currently turned off.");
    EXPECT_EQ(hint, "\"A1\"");
    EXPECT_EQ(detail, "");
    // The three-argument call has used up the error, so the code is 0 and a second read gives
    // empty texts.
    EXPECT_EQ(m_db.GetLastError(), 0);
    m_db.GetLastError(message, hint, detail);
    EXPECT_EQ(message, "");
    EXPECT_EQ(hint, "");
}

TEST_F(PointDatabase, ErrorTextsOfEveryCode)
{
    // The position in this list is the error code, so the order matters: entry 17 is the text for
    // "A1" with alphanumeric IDs off and entry 18 the one for a blank at an end. Codes 3 and 9
    // share the text that codes outside the list get.
    const char* const texts[] = {
        "",
        "INVALID Point Id",
        "Point NOT FOUND",
        "Unknown Error",
        "Point Id is EMPTY or ZERO",
        "Point Id is TOO LONG",
        "Point Id Has INVALID CHARACTER",
        "Point Id Has TOO MANY DIGITS",
        "Point Id Has OUT OF PLACE CHARACTER",
        "Unknown Error",
        "POINT EXISTS",
        "HIGHEST POINT ID REACHED",
        "NO HIGHER POINT DEFINED",
        "NO HIGHER POINT AVAILABLE",
        "NO LOWER POINT",
        "POINT IS LOCKED",
        "CONTROL POINT",
        "Alphanumeric Ids are currently turned off.",
        "Point ID must not start or end with a space character.",
    };
    // The upper bound is the last index of the list and has to move with it when a code is added.
    for (int code = 0; code <= 18; ++code)
        EXPECT_EQ(CPointDatabase::GetErrorText(code), texts[code]) << code;
    EXPECT_EQ(CPointDatabase::GetErrorText(19), "Unknown Error");
    EXPECT_EQ(CPointDatabase::GetErrorText(-1), "Unknown Error");
}

TEST_F(PointDatabase, NextFreeIdSkipsTheStoredOnes)
{
    for (const char* id : { "1000", "1001", "PT10", "5" })
        m_db.AddPoint(NewPoint(id));
    struct Case {
        const char* start;
        const char* free;
    };
    // A start that is not stored comes back unchanged: "PT09" stays although "PT10" is taken, and
    // an empty start stays empty. From "1000" the search passes "1000" and "1001" and stops at
    // "1002".
    const Case cases[] = {
        { "1000", "1002" },
        { "PT09", "PT09" },
        { "PT10", "PT11" },
        { "", "" },
        { "5", "6" },
    };
    // 999 itself is free, so the search starts and ends there.
    CString id("999");
    m_db.NextFreePointId(id);
    EXPECT_EQ(id, "999");
    for (const Case& c : cases) {
        CString next(c.start);
        // The argument is both the start of the search and its result, so each case works on a
        // copy.
        m_db.NextFreePointId(next);
        EXPECT_EQ(next, c.free) << c.start;
    }
    // From 999 with 999 stored as well: 1000 and 1001 are taken, so 1002.
    m_db.AddPoint(NewPoint("999"));
    CString from("999");
    m_db.NextFreePointId(from);
    EXPECT_EQ(from, "1002");
    EXPECT_TRUE(m_db.PointIdExists("PT10"));
    // "PT11" was handed out as free above and is still unknown: the search reserves nothing, and
    // the caller has to store the point itself.
    EXPECT_FALSE(m_db.PointIdExists("PT11"));
}

TEST_F(PointDatabase, HandlesResolveInAnyOrderOfRelease)
{
    // Released handles at the front, in the middle and at the end: every
    // point still held resolves, every released handle resolves to none.
    std::vector<CCgPoint*> points;
    std::vector<int32_t> handles;
    // IDs run from "0" to "5", so the index into points and handles is also the number in the ID.
    for (int i = 0; i < 6; ++i) {
        points.push_back(m_db.AddPoint(NewPoint(std::to_string(i).c_str())));
        ASSERT_NE(points.back(), nullptr);
        handles.push_back(points.back()->GetHandle());
    }
    for (int released : { 0, 3, 1, 5 })
        EXPECT_TRUE(m_db.RemovePoint(std::to_string(released).c_str()));
    for (int i = 0; i < 6; ++i) {
        // After the removal of 0, 3, 1 and 5 the points 2 and 4 remain. For the others only the
        // handle is used, not the pointer kept in points.
        const bool held = i == 2 || i == 4;
        EXPECT_EQ(m_db.FromHandle(handles[i]), held ? points[i] : nullptr) << i;
    }
    CCgPoint* later = m_db.AddPoint(NewPoint("7"));
    ASSERT_NE(later, nullptr);
    // Handles keep rising past the highest one given out, even though the point that had it, "5",
    // has been released.
    EXPECT_GT(later->GetHandle(), handles.back());
    EXPECT_EQ(m_db.FromHandle(later->GetHandle()), later);
    EXPECT_EQ(m_db.FromHandle(handles.back() + 100), nullptr);
}

TEST_F(PointDatabase, EachStoreIsStampedWithTheSecondItHappensIn)
{
    // Fixes the clock at 10:22 and the given second, local time, and stores one point. In std::tm
    // years count from 1900 and months from 0, so month 4 is May; tm_isdst of -1 lets mktime work
    // out summer time for the date.
    auto storeAt = [this](int second, const char* id) {
        std::tm when {};
        when.tm_year = 2024 - 1900;
        when.tm_mon = 4;
        when.tm_mday = 1;
        when.tm_hour = 10;
        when.tm_min = 22;
        when.tm_sec = second;
        when.tm_isdst = -1;
        SetClockOverride(std::mktime(&when));
        cogo_point_rec record;
        cogo_point_init(&record);
        std::snprintf(record.id, sizeof record.id, "%s", id);
        EXPECT_EQ(m_db.StorePoint(&record, 0, 0, 6, 1, 0, 0, 0, 0, 0), 1);
    };
    // Two stores within one second share a stamp and the third, a second later, must differ. A
    // stamp text kept over from the store before would show at "C".
    storeAt(31, "A");
    storeAt(31, "B");
    storeAt(32, "C");
    // The override is set through a free function and not on the fixture, so it would outlast this
    // test if it were left in place.
    SetClockOverride(0);
    EXPECT_EQ(std::string(m_db.FindPoint("A")->GetTimeStamp()), "2024-05-01T10:22:31");
    EXPECT_EQ(std::string(m_db.FindPoint("B")->GetTimeStamp()), "2024-05-01T10:22:31");
    EXPECT_EQ(std::string(m_db.FindPoint("C")->GetTimeStamp()), "2024-05-01T10:22:32");
}
