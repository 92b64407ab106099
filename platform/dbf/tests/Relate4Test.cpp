/*
 * Checks how a relation over one table presents its records as ordered, numbered rows. Each test
 * builds a new PointRows table and puts a Relate4 on it; the rows are walked with top() and
 * skip(). The relation moves the table's own record position, so the bound fields name and north
 * show the current row's values. Deleted records are no rows, whether the order comes from the tag
 * or from a sort expression.
 */
#include "platform/dbf/Relate4.h"
#include "platform/dbf/Data4.h"
#include "platform/dbf/Field4.h"

#include "DbfTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kw_relate4_test {

struct PointRows {
    PointRows()
    {
        dbftest::Quiet(cb);
        FIELD4INFO fields[] = { { "NAME", 'C', 32, 0 }, { "NORTH", 'N', 16, 6 }, { nullptr, 0, 0, 0 } };
        TAG4INFO tags[]
            = { { "NAME_TAG", "NAME", ".NOT. DELETED()", r4unique, 0 }, { nullptr, nullptr, nullptr, 0, 0 } };
        EXPECT_EQ(data.create(cb, folder.file("points.dbf").c_str(), fields, tags), r4success);
        data.select("NAME_TAG");
        data.alias("Alias");
        name.init(data, "NAME");
        north.init(data, "NORTH");
        // ID, northing: the NAME order is 2, 9, 10, 11; the NORTH order
        // 10, 2, 11, 9.
        const std::pair<const char*, double> points[]
            = { { "10", -4.0 }, { "9", 300.0 }, { "2", 15.5 }, { "11", 200.0 }, { "5", 1.0 } };
        for (auto& p : points) {
            char id[40];
            // Right-aligned in 32 characters, so that character order is number order;
            // left-aligned, "10" would sort before "2".
            std::snprintf(id, sizeof id, "%32s", p.first);
            data.appendStart();
            name.assign(id);
            north.assignDouble(p.second);
            data.append();
        }
        // Point 5 is deleted: it is no row.
        data.go(5);
        data.deleteRec();
        data.flush();
    }
    // Stops at the first return other than r4success, so an error shortens the list just as the
    // end of the rows does.
    std::vector<std::string> rows(Relate4& relation)
    {
        std::vector<std::string> ids;
        for (int rc = relation.top(); rc == r4success; rc = relation.skip()) {
            std::string s(name.str());
            ids.push_back(s.substr(s.find_first_not_of(' ')));
        }
        return ids;
    }
    // Destroyed in reverse order: the fields and the table go before the context, and the folder
    // with the file goes last.
    dbftest::TempFolder folder;
    Code4 cb;
    Data4 data;
    Field4 name, north;
};

using Ids = std::vector<std::string>;

} // namespace kw_relate4_test
using namespace kw_relate4_test;

TEST(Relate4, RowsFollowTheTagOrSortExpression)
{
    PointRows t;
    Relate4 relation(t.data);
    ASSERT_TRUE(relation.isValid());
    EXPECT_EQ(t.rows(relation), (Ids { "2", "9", "10", "11" }));
    ASSERT_EQ(relation.sortSet("ASCEND(Alias->NORTH)"), r4success);
    EXPECT_EQ(t.rows(relation), (Ids { "10", "2", "11", "9" }));
    // The alias matches whatever its case: ALIAS here, Alias in the table.
    ASSERT_EQ(relation.sortSet("DESCEND(ALIAS->NAME)"), r4success);
    EXPECT_EQ(t.rows(relation), (Ids { "11", "10", "9", "2" }));
    ASSERT_EQ(relation.sortSet("DESCEND(Alias->NORTH)"), r4success);
    EXPECT_EQ(t.rows(relation), (Ids { "9", "11", "2", "10" }));
    // An empty expression drops the sort, and the rows follow the selected NAME_TAG again.
    ASSERT_EQ(relation.sortSet(""), r4success);
    EXPECT_EQ(t.rows(relation), (Ids { "2", "9", "10", "11" }));
}

TEST(Relate4, SkipGoesToRowsAndStopsAtTheEnds)
{
    PointRows t;
    Relate4 relation(t.data);
    relation.sortSet("ASCEND(Alias->NORTH)");
    ASSERT_EQ(relation.top(), r4success);
    EXPECT_EQ(relation.row(), 1);
    // By NORTH the rows are -4, 15.5, 200 and 300, so two on from row 1 is row 3 with 200.
    EXPECT_EQ(relation.skip(2), r4success);
    EXPECT_EQ(relation.row(), 3);
    EXPECT_DOUBLE_EQ(t.north.getDouble(), 200.0);
    EXPECT_EQ(relation.skip(-1), r4success);
    EXPECT_DOUBLE_EQ(t.north.getDouble(), 15.5);
    EXPECT_EQ(relation.skip(5), r4eof);
    EXPECT_TRUE(relation.eof());
    // From past the end, one step back lands on the last row (300), not on the one before it.
    EXPECT_EQ(relation.skip(-1), r4success);
    EXPECT_DOUBLE_EQ(t.north.getDouble(), 300.0);
    // Stepping back too far sets bof but leaves the table on the first row, so NORTH still reads
    // -4.
    EXPECT_EQ(relation.skip(-10), r4bof);
    EXPECT_TRUE(relation.bof());
    EXPECT_DOUBLE_EQ(t.north.getDouble(), -4.0);
    EXPECT_EQ(relation.bottom(), r4success);
    EXPECT_EQ(relation.row(), 4);
}

TEST(Relate4, RowsAreMadeAgainAfterTheTableChanges)
{
    PointRows t;
    Relate4 relation(t.data);
    relation.sortSet("ASCEND(Alias->NORTH)");
    EXPECT_EQ(t.rows(relation).size(), 4u);
    // The key carries the leading blanks of the stored name. The sort is not set again afterwards:
    // the next top() must leave point 9 out by itself.
    t.data.seek("                               9");
    t.data.deleteRec();
    t.data.flush();
    EXPECT_EQ(t.rows(relation), (Ids { "10", "2", "11" }));
}

TEST(Relate4, RefusesQueriesAndOtherTablesAliases)
{
    PointRows t;
    Relate4 relation(t.data);
    EXPECT_EQ(relation.querySet(""), r4success);
    EXPECT_EQ(relation.querySet(nullptr), r4success);
    EXPECT_EQ(relation.querySet("NORTH > 0"), e4expr);
    EXPECT_EQ(relation.sortSet("ASCEND(Other->NORTH)"), e4expr);
    EXPECT_EQ(relation.sortSet("ASCEND(Alias->NOPE)"), e4expr);
    // The refused expressions leave the relation attached to its table.
    EXPECT_EQ(relation.data().numFields(), 2);
    relation.free();
    EXPECT_FALSE(relation.isValid());
    EXPECT_EQ(relation.top(), e4closed);
}
