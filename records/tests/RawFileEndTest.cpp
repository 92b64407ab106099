// The records that store or delete points at the end of a raw file, read
// without the rest of it (the project's open looks at the last action
// there): from any place in the file, plain or enciphered, they are the
// file's last such records, in order, each with its ID whole.
#include "RawFileFixture.h"

#include "foundation/cogo_point.h"

#include <string>
#include <utility>
#include <vector>

namespace kw_raw_file_end_test {

using RawFileEnd = RawFileFixture;

TEST_F(RawFileEnd, TheLastPointRecordsAreReadFromAnyPlaceInEitherForm)
{
    for (bool enciphered : { false, true }) {
        SCOPED_TRACE(enciphered ? "enciphered" : "plain");
        CString path = UseRawFile(enciphered ? "end.rae" : "end.raw", enciphered);
        // What the file holds, in order: (ID, deletes).
        std::vector<std::pair<std::string, bool>> written;
        raw->BeginBatch();
        for (int i = 1; i <= 120; ++i) {
            cogo_point_rec point;
            cogo_point_init(&point);
            const std::string id = i % 7 == 0 ? "X,--" + std::to_string(i) : std::to_string(i);
            std::snprintf(point.id, sizeof point.id, "%s", id.c_str());
            point.north = 100.0 + i;
            point.east = 200.0;
            ASSERT_EQ(raw->WriteNote("a note between the points"), 1);
            ASSERT_EQ(raw->WriteStorePoint(&point), 1);
            written.push_back({ id, false });
            if (i % 11 == 0) {
                ASSERT_EQ(raw->WriteDeletePoint(id.c_str()), 1);
                written.push_back({ id, true });
            }
        }
        ASSERT_EQ(raw->EndBatch(), 1);
        const long long size = static_cast<long long>(Content(path).size());
        for (long long window : { size, size / 2, 1000ll, 160ll, 40ll, 0ll }) {
            SCOPED_TRACE(window);
            bool whole = false;
            const std::vector<RawPointRecord> found = raw->ReadTailPointRecords(window, &whole);
            EXPECT_EQ(whole, window >= size);
            ASSERT_LE(found.size(), written.size());
            // A suffix of what was written, nearly all the window holds.
            const size_t from = written.size() - found.size();
            for (size_t i = 0; i < found.size(); ++i) {
                EXPECT_EQ(std::string(found[i].id), written[from + i].first) << i;
                EXPECT_EQ(found[i].deletes, written[from + i].second) << i;
            }
            if (window == size) {
                EXPECT_EQ(found.size(), written.size());
            } else if (window >= 1000) {
                EXPECT_GE(found.size(), static_cast<size_t>(window / 200));
            }
            if (!found.empty()) {
                EXPECT_LE(found.back().end, size);
            }
        }
    }
}

} // namespace kw_raw_file_end_test
