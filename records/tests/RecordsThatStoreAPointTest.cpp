// Whatever looks for the records of a point at the raw file's end (the
// project open's check for a store cut by a crash) must know every record
// that stores one: a typed or occupied point, a side shot, a traverse, a
// stake or an azimuth shot, a GNSS store or stake, an adjustment, and the
// deletions. The reference is processing itself: the points a rebuild of a
// field day's raw file holds are exactly those whose last record naming
// them stores them.
#include "RawFileFixture.h"

#include <map>
#include <set>

namespace kw_records_that_store_a_point_test {

#ifndef KW_TESTDATA
#define KW_TESTDATA "testdata"
#endif

class RecordsThatStoreAPointTest : public RawFileFixture {
protected:
    // The field day's raw file of every record kind, processed into the
    // test's point database; its path.
    CString ProcessFieldDay()
    {
        std::string content;
        EXPECT_TRUE(ReadWholeFile(CString(KW_TESTDATA "/raw/fieldday.raw"), content));
        const CString path = PathOf("fieldday.raw");
        WriteBytes(path, content);
        EXPECT_TRUE(raw->OpenAndProcess(path, CRawFile::kModeRecomputeUpdate));
        return path;
    }
};

TEST_F(RecordsThatStoreAPointTest, TheRecordsNamingAPointAreThoseProcessingStoresItFrom)
{
    ProcessFieldDay();
    bool whole = false;
    const std::vector<RawPointRecord> named = raw->ReadTailPointRecords(1 << 20, &whole);
    ASSERT_TRUE(whole);

    // The last word of the file on each point: stored or deleted.
    std::map<std::string, bool> last;
    for (const RawPointRecord& record : named)
        last[std::string(record.id)] = !record.deletes;
    std::set<std::string> stored;
    for (const auto& [id, stands] : last)
        if (stands)
            stored.insert(id);
    std::set<std::string> held;
    for (int i = 0; i < database->GetPointCount(); ++i)
        held.insert(std::string(database->GetPointAt(i)->GetName()));
    EXPECT_EQ(stored, held);

    // Each kind of record that stores a point is among them (the field day
    // holds every one), and the stake shot that stored none names nothing.
    std::set<std::string> kinds;
    const std::string content = Content(PathOf("fieldday.raw"));
    for (const RawPointRecord& record : named)
        kinds.insert(content.substr(static_cast<size_t>(record.position), 2));
    EXPECT_EQ(kinds, (std::set<std::string> { "AP", "DP", "GK", "GS", "OB", "OC", "SK", "SP", "SS", "TR" }));
    for (const RawPointRecord& record : named)
        EXPECT_FALSE(record.id.IsEmpty()) << content.substr(static_cast<size_t>(record.position), 40);
}

} // namespace kw_records_that_store_a_point_test
