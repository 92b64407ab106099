// Tags, their expressions and filters, the unique rule, positioning and
// seeking, and the values fields take.
#include "platform/dbf/Data4.h"
#include "platform/dbf/Field4.h"
#include "platform/dbf/Index4.h"
#include "platform/dbf/Tag4.h"

#include "DbfTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using dbftest::TempFolder;

namespace kw_dbf_index_test {

// Pads on the left with spaces up to the width: "10" becomes 30 spaces and "10". The width is a
// minimum, so a longer text is not cut to it; the buffer ends the result at 63 characters.
std::string RightAligned(const std::string& id, int width = 32)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%*s", width, id.c_str());
    return buffer;
}

// Strips spaces from both ends and keeps those inside, so a padded field can be compared with the
// short ID that was added.
std::string Trim(const char* text)
{
    std::string s(text);
    size_t first = s.find_first_not_of(' ');
    // A blank field has no first character to start from; without this return, substr would be
    // called with npos and throw.
    if (first == std::string::npos)
        return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// A table with one character field NAME (32) and one tag NAME_TAG on it.
struct NameTable {
    // The defaults give a unique tag that leaves deleted records out. Tests that need duplicates
    // pass 0 for unique.
    explicit NameTable(const char* filter = ".NOT. DELETED()", int unique = r4unique)
    {
        dbftest::Quiet(cb);
        FIELD4INFO fields[] = { { "NAME", 'C', 32, 0 }, { "NORTH", 'N', 16, 6 }, { nullptr, 0, 0, 0 } };
        TAG4INFO tags[] = { { "NAME_TAG", "NAME", filter, unique, 0 }, { nullptr, nullptr, nullptr, 0, 0 } };
        EXPECT_EQ(data.create(cb, folder.file("names.dbf").c_str(), fields, tags), r4success)
            << cb.errorText();
        name.init(data, "NAME");
        north.init(data, "NORTH");
        // From here on top, skip and seek follow the tag; with no tag selected they would go in
        // record order.
        EXPECT_EQ(data.select("NAME_TAG"), r4success);
    }
    // Appends one record and hands back the result of append, so a test can see r4unique when the
    // tag refuses the key. The fields are filled between appendStart and append, because append is
    // what writes them.
    int add(const std::string& id, double n = 0.0)
    {
        data.appendStart();
        name.assign(RightAligned(id).c_str());
        north.assignDouble(n);
        return data.append();
    }
    // The IDs in the selected order.
    std::vector<std::string> walk()
    {
        std::vector<std::string> ids;
        // An empty order ends the loop at once, as top then returns r4eof. Any result but
        // r4success stops the walk, so an error shows as a list that is too short. The walk moves
        // the table, and a move first writes a change still pending on the current record.
        for (int rc = data.top(); rc == r4success; rc = data.skip())
            ids.push_back(Trim(name.str()));
        return ids;
    }
    // Members are destroyed in reverse order, so the fields and the table go before the Code4 they
    // use, and the folder goes last, after the table in it. Keep the folder first and the fields
    // behind data.
    TempFolder folder;
    Code4 cb;
    Data4 data;
    Field4 name;
    Field4 north;
};

using Ids = std::vector<std::string>;

} // namespace kw_dbf_index_test
using namespace kw_dbf_index_test;

// Keys compare byte by byte, and a space sorts below the digits, which sort below the letters. "B"
// has a space where "10" has its "1", so it comes first; "99" comes before "A1" because "9" is
// below "A".
TEST(DbfIndex, RightAlignedIdsListShorterFirstThenInCharacterOrder)
{
    NameTable t;
    for (const char* id : { "100", "7", "A1", "10", "99", "9", "B", "AB" })
        ASSERT_EQ(t.add(id), r4success);
    EXPECT_EQ(t.walk(), (Ids { "7", "9", "B", "10", "99", "A1", "AB", "100" }));
    EXPECT_EQ(t.data.check(), r4success);
}

// The three results of a seek: r4success on a key that begins with the text sought, r4after on the
// next higher key when there is none, r4eof when no higher key exists.
TEST(DbfIndex, SeekFindsExactAndPartialKeysAndStandsOnTheNextOtherwise)
{
    NameTable t;
    for (const char* id : { "7", "10", "100" })
        t.add(id);
    struct Case {
        std::string key;
        int rc;
        const char* positionedOn; // null: end of file
    };
    // "8" is missing and the next key is "10". "101" lies above the last key, "100". A "1" in the
    // last column sorts below "7", so the seek stops there and does not match "10" or "100", whose
    // "1" stands further left. The empty key matches the first entry.
    const Case cases[] = {
        { RightAligned("10"), r4success, "10" },
        { RightAligned("8"), r4after, "10" },
        { RightAligned("101"), r4eof, nullptr },
        { RightAligned("1"), r4after, "7" },
        { std::string(29, ' ') + "10", r4success, "100" }, // a partial key: the first 31 bytes of " 100"
        { RightAligned("10") + "X", r4after, "100" }, // longer than the key: never found
        { "", r4success, "7" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.data.seek(c.key.c_str()), c.rc) << "[" << c.key << "]";
        // At the end of the file no record is current, so there is no name to compare.
        if (c.positionedOn == nullptr) {
            EXPECT_TRUE(t.data.eof()) << c.key;
        } else {
            EXPECT_EQ(Trim(t.name.str()), c.positionedOn) << "[" << c.key << "]";
        }
    }
}

// The tag follows its filter in both directions: writing a deletion takes the entry out, writing a
// recall puts it back. The record itself keeps its place and number throughout.
TEST(DbfIndex, DeletedRecordsLeaveTheFilteredTagAndComeBackWhenRecalled)
{
    NameTable t;
    for (const char* id : { "1", "2", "3" })
        t.add(id);
    ASSERT_EQ(t.data.seek(RightAligned("2").c_str()), r4success);
    ASSERT_EQ(t.data.deleteRec(), r4success);
    EXPECT_TRUE(t.data.deleted());
    // Deleting only marks the current record; the flush writes the mark and brings the tag in line
    // with it.
    ASSERT_EQ(t.data.flush(), r4success);
    EXPECT_EQ(t.walk(), (Ids { "1", "3" }));
    // With the entry for "2" gone, the seek stops on "3" and reports r4after.
    EXPECT_EQ(t.data.seek(RightAligned("2").c_str()), r4after);
    EXPECT_EQ(t.data.recCount(), 3) << "the record stays in the file";

    // Going by record number does not pass through the tag, so it still reaches a record that the
    // filter leaves out.
    ASSERT_EQ(t.data.go(2), r4success);
    EXPECT_TRUE(t.data.deleted());
    t.data.recall();
    EXPECT_EQ(t.walk(), (Ids { "1", "2", "3" })) << "a move writes the pending recall";
}

// Record 3 has no entry in the tag any more, so skip has to work from the place its key would
// take: "4" follows it and "2" precedes it.
TEST(DbfIndex, SkipFromARecordThatLeftTheTagGoesToItsNeighbours)
{
    NameTable t;
    for (const char* id : { "1", "2", "3", "4", "5" })
        t.add(id);
    t.data.go(3);
    t.data.deleteRec();
    t.data.flush();
    EXPECT_EQ(t.data.skip(1), r4success);
    EXPECT_EQ(Trim(t.name.str()), "4");
    // The first skip moved to record 4, so the test returns to the deleted record before it tries
    // the other direction.
    t.data.go(3);
    EXPECT_EQ(t.data.skip(-1), r4success);
    EXPECT_EQ(Trim(t.name.str()), "2");
}

TEST(DbfIndex, SkipGoesOnFromWhereAChangedRecordStood)
{
    // Changing the key of the current record moves it in the order when the
    // move writes it; the move goes to the record that followed it, so a
    // walk that moves records toward the front (as the repair of
    // left-aligned IDs does) meets every record once.
    NameTable t;
    for (const char* id : { "A", "B", "C", "D" })
        t.add(id);
    std::vector<std::string> met;
    for (int rc = t.data.top(); rc == r4success; rc = t.data.skip()) {
        std::string id = Trim(t.name.str());
        met.push_back(id);
        // "A" becomes "1" only when the skip in the loop header writes it. The skip then goes on
        // to "B", the record that followed the old place.
        if (id == "A")
            t.name.assign(RightAligned("1").c_str());
        // "C" turns into "2" and moves in front of "B". Going on from the new key would meet "B" a
        // second time; going on from the old place leads to "D".
        if (id == "C")
            t.name.assign(RightAligned("2").c_str());
    }
    EXPECT_EQ(met, (Ids { "A", "B", "C", "D" }));
    EXPECT_EQ(t.walk(), (Ids { "1", "2", "B", "D" }));
    // The last record, "D", becomes "0" and would now be first. Skipping back from the new place
    // would hit the beginning of the order; skipping back from the old one lands on "B".
    t.data.bottom();
    t.name.assign(RightAligned("0").c_str());
    EXPECT_EQ(t.data.skip(-1), r4success);
    EXPECT_EQ(Trim(t.name.str()), "B");
}

// The unique rule is applied at every write that would add a key to the tag: an append, a changed
// key, and a recall that brings a deleted record back.
TEST(DbfIndex, UniqueTagRefusesADuplicateKeyWithCode20)
{
    NameTable t;
    ASSERT_EQ(t.add("7", 1.0), r4success);
    ASSERT_EQ(t.add("8", 2.0), r4success);
    EXPECT_EQ(t.add("7", 3.0), r4unique);
    // The refused append leaves no record behind, so the count stays at 2.
    EXPECT_EQ(t.data.recCount(), 2);

    // Changing a record to a key that another holds: the flush refuses it
    // and the record is read again.
    ASSERT_EQ(t.data.seek(RightAligned("8").c_str()), r4success);
    t.name.assign(RightAligned("7").c_str());
    t.north.assignDouble(9.0);
    // The refusal discards the whole change and not only the key: NORTH is back at 2.0 as well,
    // though 9.0 would have broken no rule.
    EXPECT_EQ(t.data.flush(), r4unique);
    EXPECT_EQ(Trim(t.name.str()), "8");
    EXPECT_DOUBLE_EQ(t.north.getDouble(), 2.0);

    // A deleted record no longer holds its key.
    t.data.seek(RightAligned("7").c_str());
    t.data.deleteRec();
    ASSERT_EQ(t.data.flush(), r4success);
    // The filter drops the deleted record 1 from the tag, which frees "7" for a new record, number
    // 3.
    EXPECT_EQ(t.add("7", 4.0), r4success);
    t.data.go(1);
    t.data.recall();
    // Recalling record 1 would give "7" a second holder beside record 3. The flush refuses it, and
    // the record reads as deleted again.
    EXPECT_EQ(t.data.flush(), r4unique);
    EXPECT_TRUE(t.data.deleted());
    EXPECT_EQ(t.data.check(), r4success);
}

// Goes through the same duplicate under three conditions: allowed by an ordinary tag, reported
// once the tag is switched to unique, and left out when a unique tag is built over the existing
// records.
TEST(DbfIndex, CheckReportsDuplicateKeysOfAUniqueTag)
{
    NameTable t(".NOT. DELETED()", 0);
    t.add("5", 1.0);
    t.add("6", 2.0);
    t.add("5", 3.0);
    EXPECT_EQ(t.walk(), (Ids { "5", "5", "6" }));
    EXPECT_EQ(t.data.check(), r4success) << "duplicates are allowed in a tag that is not unique";

    // The tag is found although its name is given in lower case.
    Tag4 tag(t.data, "name_tag");
    ASSERT_TRUE(tag.isValid());
    // Switching the rule on succeeds even with duplicates present, and the entries stay as they
    // are; it is check that then reports them.
    EXPECT_EQ(tag.unique(r4unique), r4success);
    EXPECT_EQ(tag.unique(), r4unique);
    EXPECT_EQ(t.data.check(), r4unique);

    // Built again as a unique tag, it keeps the first record of the key.
    std::string path = t.data.fileName();
    t.data.close();
    Data4 data;
    ASSERT_EQ(data.open(t.cb, path.c_str()), r4success);
    Index4 index;
    // The table was opened again without an index, so there is none to open until create makes one
    // below.
    EXPECT_EQ(index.open(data), r4noIndex);
    TAG4INFO tags[]
        = { { "NAME_TAG", "NAME", ".NOT. DELETED()", r4unique, 0 }, { nullptr, nullptr, nullptr, 0, 0 } };
    ASSERT_EQ(index.create(data, tags), r4success);
    data.select("NAME_TAG");
    // Record 3 still holds the same key as record 1, so check reports the duplicate even though
    // the new tag has an entry for only one of them.
    EXPECT_EQ(data.check(), r4unique);
    ASSERT_EQ(data.seek(RightAligned("5").c_str()), r4success);
    EXPECT_EQ(data.recNo(), 1);
    // The tag lists record 1 ("5") and record 2 ("6") and then ends: record 3, the second "5", has
    // no entry.
    EXPECT_EQ(data.skip(), r4success);
    EXPECT_EQ(data.recNo(), 2);
    EXPECT_EQ(data.skip(), r4eof);
}

// The order an index made at open gives, against the order the test
// sorts itself (by key bytes, equal keys in record order): keys that
// differ only far into the field, after long shared beginnings, equal
// keys, deleted records, and a table already in key order.
TEST(DbfIndex, IndexMadeAtOpenOrdersEveryKeyAsASortOfTheKeysWould)
{
    struct Case {
        const char* what;
        bool shuffled;
    };
    // Both passes use the same 600 keys and differ only in the order in which the records are
    // stored, so the build is tried on scattered input and on input that is already sorted.
    for (const Case& c : { Case { "shuffled", true }, Case { "in key order", false } }) {
        TempFolder folder;
        Code4 cb;
        dbftest::Quiet(cb);
        FIELD4INFO fields[] = { { "NAME", 'C', 32, 0 }, { nullptr, 0, 0, 0 } };
        const std::string path = folder.file("keys.dbf");
        std::vector<std::string> keys;
        // The middle form fills the field exactly: 19 letters and hyphens, one letter from A to E,
        // a hyphen and 11 columns of number make 32. Its keys for one letter differ only in the
        // last columns.
        for (int i = 0; i < 600; ++i) {
            // Right-aligned numbers, texts that share their first 20 bytes
            // and differ in the last ones, and every tenth key twice.
            std::string key = i % 3 == 0 ? RightAligned(std::to_string(i * 7919 % 1000))
                : i % 3 == 1
                ? "SHARED-BEGINNING-OF" + std::string(1, static_cast<char>('A' + i % 5)) + "-"
                    + RightAligned(std::to_string(i % 97), 11)
                : RightAligned("P" + std::to_string(i % 250), 32);
            keys.push_back(key.substr(0, 32));
        }
        std::vector<std::string> stored = keys;
        if (c.shuffled) {
            // A fixed rule for the swaps gives the same order on every run: 0 changes with 3, 1
            // with 10, and so on. Swapping loses no key and doubles none.
            for (size_t i = 0; i < stored.size(); ++i)
                std::swap(stored[i], stored[(i * 7 + 3) % stored.size()]);
        } else {
            std::sort(stored.begin(), stored.end());
        }
        {
            // The table is created without tags and closed again, so the index made later has to
            // be built from records already on file and not entry by entry as they are added.
            Data4 data;
            ASSERT_EQ(data.create(cb, path.c_str(), fields), r4success) << cb.errorText();
            Field4 name(data, "NAME");
            for (size_t i = 0; i < stored.size(); ++i) {
                data.appendStart();
                name.assign(stored[i].c_str());
                // Deletes the records at 7, 57 and so on up to 557, which is 12 of the 600, so 588
                // are left for the tag. The mark is set before append and is written with the new
                // record.
                if (i % 50 == 7)
                    data.deleteRec();
                ASSERT_EQ(data.append(), r4success);
            }
            data.close();
        }
        // The order expected: the records that are not deleted by key,
        // equal keys in record order.
        std::vector<std::pair<std::string, long>> expected;
        for (size_t i = 0; i < stored.size(); ++i) {
            std::string key = stored[i];
            key.resize(32, ' ');
            // Record numbers start at 1, so position i in the list is record i + 1.
            if (i % 50 != 7)
                expected.emplace_back(key, static_cast<long>(i + 1));
        }
        // The comparison looks at the key alone; the stable sort is what would keep equal keys in
        // record order.
        std::stable_sort(expected.begin(), expected.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });

        Data4 data;
        ASSERT_EQ(data.open(cb, path.c_str()), r4success);
        Index4 index;
        TAG4INFO tags[]
            = { { "NAME_TAG", "NAME", ".NOT. DELETED()", 0, 0 }, { nullptr, nullptr, nullptr, 0, 0 } };
        ASSERT_EQ(index.create(data, tags), r4success);
        data.select("NAME_TAG");
        Field4 name(data, "NAME");
        std::vector<std::pair<std::string, long>> walked;
        // Takes all 32 bytes with their padding, since the expected keys are padded too, and the
        // record number beside them, so that the right key on the wrong record also fails.
        for (int rc = data.top(); rc == r4success; rc = data.skip())
            walked.emplace_back(std::string(static_cast<const Field4&>(name).ptr(), 32), data.recNo());
        EXPECT_EQ(walked, expected) << c.what;
        EXPECT_EQ(data.check(), r4success) << c.what;
        data.close();
    }
}

namespace kw_dbf_index_test {

// A table shaped like the figures table with its three tags.
struct FigureTable {
    FigureTable()
    {
        dbftest::Quiet(cb);
        FIELD4INFO fields[] = { { "FIG_NUM", 'N', 16, 0 }, { "NODE_NUM", 'N', 16, 0 },
            { "NODE_TYPE", 'N', 2, 0 }, { "NODE_ID", 'C', 32, 0 }, { nullptr, 0, 0, 0 } };
        // None of the three tags is unique. The segment key joins two texts of 16 characters into
        // 32, figure first, so the rows of a figure lie together and are ordered by node within
        // it.
        TAG4INFO tags[] = {
            { "SEGMENT_TAG", "STR(FIG_NUM,16,0) + STR(NODE_NUM,16,0)", ".NOT. DELETED()", 0, 0 },
            { "PNTID_TAG", "NODE_ID", ".NOT. DELETED()", 0, 0 },
            { "RAD_TAG", "NODE_TYPE", "NODE_TYPE=1 .OR. NODE_TYPE=2 .AND. .NOT. DELETED()", 0, 0 },
            { nullptr, nullptr, nullptr, 0, 0 },
        };
        EXPECT_EQ(data.create(cb, folder.file("figures.dbf").c_str(), fields, tags), r4success)
            << cb.errorText();
        fig.init(data, "FIG_NUM");
        node.init(data, "NODE_NUM");
        type.init(data, "NODE_TYPE");
        id.init(data, "NODE_ID");
    }
    // The ID is the figure times 100 plus the node, so figure 1, node 3 gets "103". A deletion is
    // marked before append, so the record enters the file already deleted.
    void add(long f, long n, long t = 0, bool deleted = false)
    {
        data.appendStart();
        fig.assignLong(f);
        node.assignLong(n);
        type.assignLong(t);
        id.assign(RightAligned(std::to_string(f * 100 + n)).c_str());
        if (deleted)
            data.deleteRec();
        EXPECT_EQ(data.append(), r4success);
    }
    std::string here() { return std::to_string(fig.getLong()) + "." + std::to_string(node.getLong()); }
    TempFolder folder;
    Code4 cb;
    Data4 data;
    Field4 fig, node, type, id;
};

// Builds the first 16 characters of a segment key, padded as STR(FIG_NUM,16,0) pads them: figure 1
// is 15 spaces and "1". Being half a key, it matches every node of that figure.
std::string FigureKey(long figure)
{
    char buffer[20];
    std::snprintf(buffer, sizeof buffer, "%16ld", figure);
    return buffer;
}

} // namespace kw_dbf_index_test
using namespace kw_dbf_index_test;

TEST(DbfIndex, ConcatenatedStrKeysOrderFiguresAndSeekByPartialKey)
{
    FigureTable t;
    t.add(2, 1);
    t.add(1, 3);
    t.add(1, 1);
    t.add(10, 1);
    t.add(1, 2);
    ASSERT_EQ(t.data.select("SEGMENT_TAG"), r4success);
    std::vector<std::string> order;
    for (int rc = t.data.top(); rc == r4success; rc = t.data.skip())
        order.push_back(t.here());
    // Figure 10 comes after 2 because the numbers are padded on the left; as plain text "10" would
    // sort before "2".
    EXPECT_EQ(order, (Ids { "1.1", "1.2", "1.3", "2.1", "10.1" }));

    // The rows of figure 1, one after the other; then the next figure.
    std::string key = FigureKey(1);
    ASSERT_EQ(t.data.seek(key.c_str()), r4success);
    EXPECT_EQ(t.here(), "1.1");
    // Each seekNext moves to the following entry as long as it still begins with the key. After
    // 1.3 the next entry belongs to figure 2, so the result is r4after with 2.1 as the current
    // record.
    EXPECT_EQ(t.data.seekNext(key.c_str()), r4success);
    EXPECT_EQ(t.here(), "1.2");
    EXPECT_EQ(t.data.seekNext(key.c_str()), r4success);
    EXPECT_EQ(t.here(), "1.3");
    EXPECT_EQ(t.data.seekNext(key.c_str()), r4after);
    EXPECT_EQ(t.here(), "2.1");

    // There is no figure 3, so the seek stops at the next one, 10. Figure 11 lies beyond the last
    // key and ends at the end of the file.
    EXPECT_EQ(t.data.seek(FigureKey(3).c_str()), r4after);
    EXPECT_EQ(t.here(), "10.1");
    EXPECT_EQ(t.data.seek(FigureKey(11).c_str()), r4eof);
    EXPECT_TRUE(t.data.eof());
}

TEST(DbfIndex, FilterFollowsXbasePrecedenceAndNumericKeysSortByValue)
{
    // "NODE_TYPE=1 .OR. NODE_TYPE=2 .AND. .NOT. DELETED()" reads as
    // type 1, or type 2 and not deleted (.AND. binds tighter than .OR.).
    FigureTable t;
    struct Case {
        long type;
        bool deleted;
        bool inTag;
    };
    // The second and fourth rows decide the reading: if .OR. were taken first, the deleted record
    // of type 1 would drop out like the deleted one of type 2.
    const Case cases[] = {
        { 1, false, true },
        { 1, true, true },
        { 2, false, true },
        { 2, true, false },
        { 0, false, false },
        { 3, false, false },
        { 6, true, false },
    };
    long node = 1;
    for (const Case& c : cases)
        t.add(1, node++, c.type, c.deleted);
    ASSERT_EQ(t.data.select("RAD_TAG"), r4success);
    std::vector<long> members;
    for (int rc = t.data.top(); rc == r4success; rc = t.data.skip())
        members.push_back(t.data.recNo());
    std::vector<long> expected;
    // The tag orders by type and this list by record number. The two agree, giving 1, 2, 3,
    // because the cases that belong in the tag are listed by rising type; keep that order when
    // adding one.
    for (size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].inTag)
            expected.push_back(static_cast<long>(i + 1));
    }
    EXPECT_EQ(members, expected);
    EXPECT_EQ(t.data.check(), r4success);
}

// Ordering the stored text would go wrong here: in ten columns "-5.000" has more leading spaces
// than "-100.250" and would sort before it. The keys have to follow the value.
TEST(DbfIndex, NumericKeysOrderNegativeNumbersFirst)
{
    TempFolder folder;
    Code4 cb;
    dbftest::Quiet(cb);
    FIELD4INFO fields[] = { { "NORTH", 'N', 10, 3 }, { nullptr, 0, 0, 0 } };
    // No filter is given, so every record belongs to the tag.
    TAG4INFO tags[] = { { "NORTH_TAG", "NORTH", nullptr, 0, 0 }, { nullptr, nullptr, nullptr, 0, 0 } };
    Data4 data;
    ASSERT_EQ(data.create(cb, folder.file("n.dbf").c_str(), fields, tags), r4success);
    Field4 north(data, "NORTH");
    for (double v : { 10.0, -5.0, 2.0, -0.5, 0.0, -100.25, 0.001 }) {
        data.appendStart();
        north.assignDouble(v);
        data.append();
    }
    data.select("NORTH_TAG");
    std::vector<double> order;
    for (int rc = data.top(); rc == r4success; rc = data.skip())
        order.push_back(north.getDouble());
    EXPECT_EQ(order, (std::vector<double> { -100.25, -5.0, -0.5, 0.0, 0.001, 2.0, 10.0 }));
}

TEST(DbfIndex, UpperKeysIgnoreCaseAndEqualKeysKeepRecordOrder)
{
    TempFolder folder;
    Code4 cb;
    dbftest::Quiet(cb);
    FIELD4INFO fields[] = { { "CODE", 'C', 8, 0 }, { nullptr, 0, 0, 0 } };
    TAG4INFO tags[] = { { "CODE_TAG", "upper(code)", nullptr, 0, 0 }, { nullptr, nullptr, nullptr, 0, 0 } };
    Data4 data;
    ASSERT_EQ(data.create(cb, folder.file("c.dbf").c_str(), fields, tags), r4success);
    Field4 code(data, "CODE");
    // The literal is split after the escape because "c" is a hexadecimal digit and would otherwise
    // be read as part of it. The same holds for the capital form further down.
    for (const char* c : { "tree", "Fence", "TREE2", "fence",
             "\xe9"
             "cole" }) {
        data.appendStart();
        code.assign(c);
        data.append();
    }
    data.select("CODE_TAG");
    std::vector<std::string> order;
    for (int rc = data.top(); rc == r4success; rc = data.skip())
        order.push_back(Trim(code.str()));
    // "Fence" and "fence" share the key FENCE and keep the order of records 2 and 4. TREE is
    // padded with spaces and so precedes TREE2. The accented capital is byte C9, above all plain
    // letters, and comes last.
    EXPECT_EQ(order,
        (Ids { "Fence", "fence", "tree", "TREE2",
            "\xe9"
            "cole" }));
    EXPECT_EQ(data.seek("FENCE"), r4success);
    EXPECT_EQ(data.recNo(), 2);
    EXPECT_EQ(data.seek("\xc9"
                        "COLE"),
        r4success)
        << "Windows-1252 letters have capitals too";
}

TEST(DbfIndex, ExpressionsOutsideTheSupportedFormsAreRefused)
{
    // Tried as the key of a tag, so some fail for their result and not their syntax: "NAME = 'x'"
    // yields a logical value, which makes no key. STR(NORTH,4,4) leaves no room for the point
    // beside its four decimals.
    const char* refused[] = {
        "NAME > 'A'",
        "SUBSTR(NAME,1,2)",
        "NAME = 'x'",
        "'abc'",
        "NAME + 1",
        "NAME + NORTH",
        "STR(NAME)",
        "STR(NORTH,0)",
        "STR(NORTH,4,4)",
        "UPPER(NORTH)",
        "DTOS(SURVEYED)",
        "NOSUCH",
        "OTHER->NAME",
        ".NOT. NAME",
        "NORTH = 1.5",
        "NORTH == 1",
        "NORTH # 1",
        "(NAME",
        "NAME)",
        "DELETED(1)",
        "",
        "DONE", // a logical value makes no key
        "ASCEND(DONE)",
    };
    TempFolder folder;
    Code4 cb;
    dbftest::Quiet(cb);
    FIELD4INFO fields[] = { { "NAME", 'C', 8, 0 }, { "NORTH", 'N', 8, 2 }, { "DONE", 'L', 1, 0 },
        { "SURVEYED", 'D', 8, 0 }, { nullptr, 0, 0, 0 } };
    Data4 data;
    ASSERT_EQ(data.create(cb, folder.file("e.dbf").c_str(), fields), r4success);
    std::vector<std::string> sources(std::begin(refused), std::end(refused));
    // The parentheses balance, so only their depth of 200 can be the reason for the refusal.
    sources.push_back(std::string(200, '(') + "NAME" + std::string(200, ')')); // nested too deeply
    for (const std::string& expression : sources) {
        TAG4INFO tags[] = { { "T", expression.c_str(), nullptr, 0, 0 }, { nullptr, nullptr, nullptr, 0, 0 } };
        // A fresh index for each expression, so that isValid tells about this attempt alone.
        Index4 index;
        EXPECT_EQ(index.create(data, tags), e4expr) << expression;
        EXPECT_FALSE(index.isValid());
    }
    // A filter must be logical.
    TAG4INFO tags[] = { { "T", "NAME", "NORTH", 0, 0 }, { nullptr, nullptr, nullptr, 0, 0 } };
    Index4 index;
    EXPECT_EQ(index.create(data, tags), e4expr);
    // A bad key and a bad filter return the same code, so the text has to show that the filter was
    // the reason.
    EXPECT_NE(cb.errorText().find("filter must be a logical"), std::string::npos);
}

TEST(DbfIndex, PositioningAtTheEndsOfTheOrder)
{
    NameTable t;
    // An empty table is at its beginning and its end at once.
    EXPECT_EQ(t.data.top(), r4eof);
    EXPECT_TRUE(t.data.eof());
    EXPECT_TRUE(t.data.bof());
    EXPECT_EQ(t.data.bottom(), r4eof);

    for (const char* id : { "3", "1", "2" })
        t.add(id);
    EXPECT_EQ(t.data.bottom(), r4success);
    EXPECT_EQ(Trim(t.name.str()), "3");
    EXPECT_EQ(t.data.skip(1), r4eof);
    EXPECT_TRUE(t.data.eof());
    EXPECT_EQ(t.data.recNo(), 4) << "one past the last record";
    EXPECT_STREQ(t.name.str(), std::string(32, ' ').c_str()) << "nothing is current at the end";
    // The end counts as a position behind the last record, so one step back returns to "3" and not
    // to "2".
    EXPECT_EQ(t.data.skip(-1), r4success);
    EXPECT_EQ(Trim(t.name.str()), "3");
    EXPECT_EQ(t.data.top(), r4success);
    EXPECT_EQ(Trim(t.name.str()), "1");
    EXPECT_EQ(t.data.skip(-1), r4bof);
    EXPECT_TRUE(t.data.bof());
    EXPECT_EQ(Trim(t.name.str()), "1") << "stays on the first record";
    EXPECT_EQ(t.data.skip(2), r4success);
    EXPECT_EQ(Trim(t.name.str()), "3");
    // "3" is last in the tag but was added first, so its record number is 1.
    EXPECT_EQ(t.data.recNo(), 1);
    // Valid numbers run from 1 to the record count, here 3; both neighbours of that range are
    // refused.
    EXPECT_EQ(t.data.go(0), e4entry);
    EXPECT_EQ(t.data.go(4), e4entry);

    // Without a tag: record order.
    t.data.select();
    EXPECT_EQ(t.walk(), (Ids { "3", "1", "2" }));
}

TEST(DbfIndex, ClosingTheIndexWalksEveryRecordInFileOrder)
{
    NameTable t;
    for (const char* id : { "3", "1", "2" })
        t.add(id);
    t.data.go(1);
    t.data.deleteRec();
    t.data.flush();
    Index4 index;
    // Attaches to the index that came with the table, so that closing it here takes the tags away
    // from the table.
    ASSERT_EQ(index.open(t.data), r4success) << "the index made at create";
    Tag4 tag(t.data, "NAME_TAG");
    ASSERT_EQ(index.close(), r4success);
    // The Tag4 was obtained before the close and becomes invalid with it; the name can no longer
    // be selected either.
    EXPECT_FALSE(tag.isValid());
    EXPECT_EQ(t.data.select("NAME_TAG"), e4tagName);
    EXPECT_EQ(t.walk(), (Ids { "3", "1", "2" })) << "deleted records included";
}

TEST(DbfIndex, PackRemovesDeletedRecordsAndRebuildsTheTags)
{
    NameTable t;
    for (const char* id : { "1", "2", "3", "4", "5" })
        t.add(id);
    // Going to record 4 writes the deletion of record 2. The deletion of record 4 is still pending
    // when pack is called, and pack must honour it too.
    for (long rec : { 2L, 4L }) {
        t.data.go(rec);
        t.data.deleteRec();
    }
    ASSERT_EQ(t.data.pack(), r4success);
    EXPECT_EQ(t.data.recCount(), 3);
    EXPECT_EQ(t.data.recNo(), 0) << "nothing is current after a pack";
    EXPECT_EQ(t.walk(), (Ids { "1", "3", "5" }));
    EXPECT_EQ(t.data.seek(RightAligned("5").c_str()), r4success);
    // The records left move up: "5" was record 5 and is now record 3, so numbers noted before a
    // pack no longer hold.
    EXPECT_EQ(t.data.recNo(), 3);
    EXPECT_EQ(t.data.check(), r4success);
    ASSERT_EQ(t.add("6"), r4success) << "the packed file stays writable";

    std::string path = t.data.fileName();
    t.data.close();
    // The bytes are read after the close, when the table has been written out; the path is fetched
    // first, while the table is still open. Four records remain: three kept by the pack and the
    // "6" added after it, so 97 + 196 + 1 = 294 bytes.
    std::string bytes = dbftest::ReadBytes(path);
    // 32 + 2 * 32 + 1 header, 1 + 32 + 16 per record, the end mark.
    EXPECT_EQ(bytes.size(), static_cast<size_t>(97 + 4 * 49 + 1));
    // Byte 4 of a DBF header is the low byte of the record count.
    EXPECT_EQ(static_cast<unsigned char>(bytes[4]), 4);
}

TEST(DbfIndex, FieldsTakeValuesOnlyInTheirOwnForm)
{
    TempFolder folder;
    Code4 cb;
    dbftest::Quiet(cb);
    FIELD4INFO fields[] = { { "TEXT", 'C', 6, 0 }, { "NORTH", 'N', 16, 6 }, { "COUNT", 'N', 4, 0 },
        { "DONE", 'L', 1, 0 }, { "WHEN", 'D', 8, 0 }, { nullptr, 0, 0, 0 } };
    Data4 data;
    ASSERT_EQ(data.create(cb, folder.file("v.dbf").c_str(), fields), r4success);
    data.appendStart();
    data.append();
    struct Case {
        const char* field;
        const char* text;
        int rc;
        const char* stored; // the field afterwards (starting from blank)
    };
    // Text that is too long is cut to the field, but a number that is too long is refused with
    // e4len, since cutting it would change its value. "0x1F" would fit the four columns of COUNT
    // and is refused for its form.
    const Case cases[] = {
        { "TEXT", "P1", r4success, "P1    " },
        { "TEXT", "ABCDEFGH", r4success, "ABCDEF" },
        { "NORTH", "12.5", r4success, "            12.5" },
        { "NORTH", " -3 ", r4success, "              -3" },
        { "NORTH", "", r4success, "                " },
        { "NORTH", "12,5", e4value, "                " },
        { "NORTH", "1e400", e4value, "                " },
        { "COUNT", "12345", e4len, "    " },
        { "COUNT", "0x1F", e4value, "    " },
        { "DONE", "T", r4success, "T" },
        { "DONE", "n", r4success, "n" },
        { "DONE", "yes", e4value, " " },
        { "DONE", "X", e4value, " " },
        { "WHEN", "20240229", r4success, "20240229" },
        { "WHEN", "", r4success, "        " },
        { "WHEN", "2024-2-9", e4value, "        " },
    };
    for (const Case& c : cases) {
        Field4 field(data, c.field);
        // Blanks the field first, so that a refused value shows as blanks and nothing is left over
        // from the case before.
        field.set(' ');
        EXPECT_EQ(field.assign(c.text), c.rc) << c.field << " [" << c.text << "]";
        EXPECT_STREQ(field.str(), c.stored) << c.field << " [" << c.text << "]";
    }

    Field4 north(data, "NORTH"), count(data, "COUNT"), done(data, "DONE"), text(data, "TEXT");
    struct Number {
        double value;
        int rc;
        const char* stored;
    };
    // The field has 16 columns with 6 decimals, which leaves 9 digits before the point: 9 + 1 + 6
    // = 16. One billion would need 17.
    const Number numbers[] = {
        { 1234.5678906, r4success, "     1234.567891" }, // rounded to 6 decimals
        { -0.0000004, r4success, "        0.000000" }, // zero as shown: no sign
        { 999999999.999999, r4success, "999999999.999999" },
        { 1000000000.0, e4len, "999999999.999999" }, // does not fit: the field keeps its value
    };
    // The field is not blanked between these values: the last row expects to find what the third
    // one stored, so their order matters.
    for (const Number& n : numbers) {
        EXPECT_EQ(north.assignDouble(n.value), n.rc) << n.value;
        EXPECT_STREQ(north.str(), n.stored) << n.value;
    }
    EXPECT_EQ(count.assignLong(-999), r4success);
    EXPECT_STREQ(count.str(), "-999");
    // "-999" fills all four columns, sign included, while 10000 needs five; the refusal leaves
    // "-999" in place.
    EXPECT_EQ(count.assignLong(10000), e4len);
    EXPECT_STREQ(count.str(), "-999");
    // A field without decimals rounds to the nearest whole number, so 7.6 is stored and read back
    // as 8.
    EXPECT_EQ(count.assignDouble(7.6), r4success);
    EXPECT_STREQ(count.str(), "   8");
    EXPECT_EQ(count.getLong(), 8);
    EXPECT_EQ(done.assignLogical(true), r4success);
    EXPECT_TRUE(done.isTrue());
    // A setter for another type is refused by the type of the field, whatever the value; isTrue on
    // a character field simply answers false.
    EXPECT_EQ(text.assignLong(1), e4fieldType);
    EXPECT_EQ(done.assignDouble(1.0), e4fieldType);
    EXPECT_FALSE(text.isTrue());

    ASSERT_EQ(data.flush(), r4success);
    data.top();
    EXPECT_STREQ(count.str(), "   8");
}

TEST(DbfIndex, FieldsBindByNameOrNumber)
{
    NameTable t;
    Field4 f;
    // A name is looked up without regard to case, and name() gives it as the table has it. Note
    // the results: 0 when bound, -1 when there is no such field.
    EXPECT_EQ(f.init(t.data, "name"), 0);
    EXPECT_STREQ(f.name(), "NAME");
    EXPECT_EQ(f.number(), 1);
    // A failed init also drops the earlier binding to NAME, so the object must not be used as if
    // it still stood on the old field.
    EXPECT_EQ(f.init(t.data, "LAT"), -1);
    EXPECT_FALSE(f.isValid());
    EXPECT_EQ(t.cb.errorCode(), 0) << "a missing field is no error";
    EXPECT_EQ(t.data.numFields(), 2);
    Field4 second = t.data.field(2);
    EXPECT_STREQ(second.name(), "NORTH");
    EXPECT_EQ(second.type(), 'N');
    EXPECT_EQ(second.len(), 16u);
    EXPECT_EQ(second.decimals(), 6);
    // Fields count from 1; a number past the last one gives an invalid field.
    EXPECT_FALSE(t.data.field(3).isValid());
    EXPECT_STREQ(t.data.tagSelected().alias(), "NAME_TAG");
}
