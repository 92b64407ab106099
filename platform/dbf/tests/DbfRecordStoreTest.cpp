// The records an open table holds in memory: tables of many blocks read,
// appended to, rewritten and packed record for record; a table larger than
// memory refused at open, never an abort.
#include "platform/base/FileIo.h"
#include "platform/dbf/Data4.h"
#include "platform/dbf/DbfRecords.h"
#include "platform/dbf/Field4.h"
#include "platform/dbf/Index4.h"

#include "DbfTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using dbftest::ReadBytes;
using dbftest::TempFolder;
using dbftest::WriteBytes;

namespace kw_dbf_record_store_test {

const FIELD4INFO kFields[] = {
    { "NAME", 'C', 32, 0 },
    { "NOTE", 'C', 200, 0 },
    { "COUNT", 'N', 8, 0 },
    { nullptr, 0, 0, 0 },
};
// 1 + 32 + 200 + 8
constexpr size_t kRecordLen = 241;
// 32 + 3 * 32 + 1
constexpr size_t kHeaderLen = 129;

std::string StoreTrimmed(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

std::string Padded(const std::string& text, size_t width, bool right = false)
{
    std::string s = text.substr(0, width);
    return right ? std::string(width - s.size(), ' ') + s : s + std::string(width - s.size(), ' ');
}

// The header of an empty table of kFields, made by the engine.
std::string EmptyTableHeader(const TempFolder& folder)
{
    Code4 cb;
    dbftest::Quiet(cb);
    Data4 data;
    std::string path = folder.file("empty.dbf");
    EXPECT_EQ(data.create(cb, path.c_str(), kFields), r4success);
    data.close();
    std::string bytes = ReadBytes(path);
    EXPECT_EQ(bytes.size(), kHeaderLen + 1);
    return bytes.substr(0, kHeaderLen);
}

void PutCount(std::string& header, uint32_t count)
{
    for (int i = 0; i < 4; ++i)
        header[4 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
}

// A table of `count` records written byte by byte here (not by the
// engine): record i has NAME "R<i>", a NOTE that repeats i and COUNT i.
std::string WriteTable(const TempFolder& folder, const char* file, uint32_t count)
{
    std::string bytes = EmptyTableHeader(folder);
    PutCount(bytes, count);
    bytes.reserve(kHeaderLen + count * kRecordLen + 1);
    for (uint32_t i = 1; i <= count; ++i) {
        bytes += ' ';
        bytes += Padded("R" + std::to_string(i), 32);
        bytes += Padded("note of " + std::to_string(i * 7919), 200);
        bytes += Padded(std::to_string(i), 8, true);
    }
    bytes += '\x1A';
    std::string path = folder.file(file);
    WriteBytes(path, bytes);
    return path;
}

// Records per block of the store for this record length (a power of two).
uint32_t RecordsPerBlock()
{
    DbfRecords store;
    store.reset(kRecordLen);
    return store.recordsPerBlock();
}

} // namespace kw_dbf_record_store_test
using namespace kw_dbf_record_store_test;

TEST(DbfRecordStore, TablesOfManyBlocksReadRecordForRecord)
{
    TempFolder folder;
    const uint32_t perBlock = RecordsPerBlock();
    ASSERT_GT(perBlock, 1u);
    // Three whole blocks and a part of a fourth.
    const uint32_t count = 3 * perBlock + perBlock / 3;
    std::string path = WriteTable(folder, "many.dbf", count);
    Code4 cb;
    dbftest::Quiet(cb);
    Data4 data;
    ASSERT_EQ(data.open(cb, path.c_str()), r4success) << cb.errorText();
    ASSERT_EQ(data.recCount(), static_cast<long>(count));
    Field4 name(data, "NAME"), note(data, "NOTE"), number(data, "COUNT");
    // Every record on both sides of each block boundary, and the last.
    std::vector<uint32_t> recs = { 1, count };
    for (uint32_t b = 1; b <= 3; ++b) {
        recs.push_back(b * perBlock);
        recs.push_back(b * perBlock + 1);
    }
    for (uint32_t rec : recs) {
        ASSERT_EQ(data.go(static_cast<long>(rec)), r4success) << rec;
        EXPECT_EQ(StoreTrimmed(name.str()), "R" + std::to_string(rec));
        EXPECT_EQ(StoreTrimmed(note.str()), "note of " + std::to_string(rec * 7919));
        EXPECT_EQ(number.getLong(), static_cast<long>(rec));
    }

    // A tag over every record finds each one.
    TAG4INFO tags[] = { { "NAME_TAG", "NAME", nullptr, r4unique, 0 }, { nullptr, nullptr, nullptr, 0, 0 } };
    Index4 index;
    ASSERT_EQ(index.create(data, tags), r4success);
    ASSERT_EQ(data.select("NAME_TAG"), r4success);
    for (uint32_t rec : recs) {
        ASSERT_EQ(data.seek(("R" + std::to_string(rec)).c_str()), r4success) << rec;
        EXPECT_EQ(data.recNo(), static_cast<long>(rec));
    }
    EXPECT_EQ(data.check(), r4success);
}

TEST(DbfRecordStore, AppendsRewritesAndPackAcrossBlocksKeepEveryRecord)
{
    TempFolder folder;
    const uint32_t perBlock = RecordsPerBlock();
    // One short of a full block: the appends open the next one.
    std::string path = WriteTable(folder, "grow.dbf", perBlock - 1);
    Code4 cb;
    dbftest::Quiet(cb);
    Data4 data;
    ASSERT_EQ(data.open(cb, path.c_str()), r4success);
    Field4 name(data, "NAME"), number(data, "COUNT");
    for (uint32_t i = perBlock; i < perBlock + 3; ++i) {
        ASSERT_EQ(data.appendStart(), r4success);
        name.assign(("R" + std::to_string(i)).c_str());
        number.assignLong(static_cast<long>(i));
        ASSERT_EQ(data.append(), r4success);
    }
    // Every other record deleted, then packed: the survivors in order.
    for (long rec = 2; rec <= data.recCount(); rec += 2) {
        data.go(rec);
        data.deleteRec();
    }
    ASSERT_EQ(data.pack(), r4success);
    const long kept = data.recCount();
    EXPECT_EQ(kept, static_cast<long>((perBlock + 2 + 1) / 2));
    for (long rec = 1; rec <= kept; ++rec) {
        data.go(rec);
        ASSERT_EQ(number.getLong(), 2 * rec - 1) << rec;
        ASSERT_EQ(StoreTrimmed(name.str()), "R" + std::to_string(2 * rec - 1));
    }
    data.close();

    // The file says the same to a reader that is not the engine.
    std::string bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), kHeaderLen + static_cast<size_t>(kept) * kRecordLen + 1);
    for (long rec = 1; rec <= kept; ++rec) {
        size_t at = kHeaderLen + static_cast<size_t>(rec - 1) * kRecordLen;
        ASSERT_EQ(StoreTrimmed(bytes.substr(at + 1, 32)), "R" + std::to_string(2 * rec - 1)) << rec;
    }
}

// A file as long as its header claims: 2^31 - 1 records, a sparse file of
// hundreds of gigabytes. Opening it must not try to hold it.
TEST(DbfRecordStore, TableLargerThanMemoryIsRefusedAtOpen)
{
    TempFolder folder;
    std::string header = EmptyTableHeader(folder);
    const uint32_t count = 0x7FFFFFFF;
    PutCount(header, count);
    std::string path = folder.file("huge.dbf");
    WriteBytes(path, header);
    const off_t size = static_cast<off_t>(kHeaderLen + static_cast<uint64_t>(count) * kRecordLen + 1);
    if (::truncate(path.c_str(), size) != 0)
        GTEST_SKIP() << "this file system holds no sparse file of " << (size >> 30) << " GB";

    Code4 cb;
    dbftest::Quiet(cb);
    Data4 data;
    EXPECT_EQ(data.open(cb, path.c_str()), e4memory);
    EXPECT_FALSE(data.isValid());
    EXPECT_NE(cb.errorText().find("2147483647 records need"), std::string::npos) << cb.errorText();
    EXPECT_NE(cb.errorText().find("MB are available"), std::string::npos) << cb.errorText();
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Where the memory check passes but the memory runs out while the records
// are read (a limit on the process), the open is refused as well.
TEST(DbfRecordStore, RunningOutOfMemoryWhileReadingRefusesTheOpen)
{
    TempFolder folder;
    std::string header = EmptyTableHeader(folder);
    const uint32_t count = 1000000; // 241 MB
    PutCount(header, count);
    std::string path = folder.file("large.dbf");
    WriteBytes(path, header);
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kHeaderLen + uint64_t { count } * kRecordLen + 1)), 0);

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The address space now in use and 64 MB more.
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        struct rlimit limit { };
        limit.rlim_cur = limit.rlim_max
            = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (64u << 20);
        if (pages == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(3);
        Code4 cb;
        dbftest::Quiet(cb);
        Data4 data;
        int rc = data.open(cb, path.c_str());
        _exit(rc == e4memory && !data.isValid() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the open ended the process";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif
