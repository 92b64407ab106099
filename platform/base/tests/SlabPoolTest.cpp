#include "HugePages.h"
#include "SlabPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <vector>

namespace kw_slab_pool_test {

// Each block is filled with a pattern of its own; a block handed out twice,
// or overlapping another, spoils a neighbour's pattern.
void Fill(void* block, size_t size, uint32_t tag)
{
    auto* words = static_cast<uint32_t*>(block);
    for (size_t i = 0; i < size / sizeof(uint32_t); ++i)
        words[i] = tag ^ static_cast<uint32_t>(i);
}

bool Holds(const void* block, size_t size, uint32_t tag)
{
    auto* words = static_cast<const uint32_t*>(block);
    for (size_t i = 0; i < size / sizeof(uint32_t); ++i)
        if (words[i] != (tag ^ static_cast<uint32_t>(i)))
            return false;
    return true;
}

} // namespace kw_slab_pool_test
using namespace kw_slab_pool_test;

TEST(SlabPool, BlocksAreAlignedDistinctAndKeepTheirContents)
{
    // 328 rounds up to 336: blocks must not overlap across slab boundaries
    // either, so enough are taken to fill several slabs.
    SlabPool pool(328);
    ASSERT_EQ(pool.BlockSize(), 336u);
    const size_t count = 3 * SlabPool::kSlabSize / pool.BlockSize();
    std::vector<void*> blocks;
    for (size_t i = 0; i < count; ++i) {
        void* block = pool.Allocate();
        ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        Fill(block, pool.BlockSize(), static_cast<uint32_t>(i * 2654435761u));
        blocks.push_back(block);
    }
    std::set<void*> distinct(blocks.begin(), blocks.end());
    EXPECT_EQ(distinct.size(), count);
    for (size_t i = 0; i < count; ++i)
        ASSERT_TRUE(Holds(blocks[i], pool.BlockSize(), static_cast<uint32_t>(i * 2654435761u))) << i;
    for (void* block : blocks)
        pool.Free(block);
}

TEST(SlabPool, FreedBlocksAreReusedAndEmptySlabsGoBack)
{
    if (kHugePagesPassThrough)
        GTEST_SKIP() << "blocks come from the heap under AddressSanitizer";
    SlabPool pool(512);
    const size_t perSlab = (SlabPool::kSlabSize - 64) / 512;
    std::vector<void*> blocks;
    for (size_t i = 0; i < 4 * perSlab; ++i)
        blocks.push_back(pool.Allocate());
    EXPECT_EQ(pool.SlabCount(), 4u);

    // A block given back is the next one handed out.
    void* freed = blocks[perSlab + 7];
    pool.Free(freed);
    blocks[perSlab + 7] = pool.Allocate();
    EXPECT_EQ(blocks[perSlab + 7], freed);

    // Emptying the slabs gives them back, all but one kept as a spare.
    for (void* block : blocks)
        pool.Free(block);
    EXPECT_EQ(pool.SlabCount(), 1u);
    // The spare serves the next demand without a new slab.
    void* again = pool.Allocate();
    EXPECT_EQ(pool.SlabCount(), 1u);
    pool.Free(again);
    pool.Free(nullptr);
    EXPECT_EQ(pool.SlabCount(), 1u);
}

TEST(SlabPool, RandomAllocateAndFreeNeverHandsOutALiveBlock)
{
    SlabPool pool(96);
    std::mt19937 random(5);
    std::vector<std::pair<void*, uint32_t>> live;
    uint32_t nextTag = 1;
    for (int step = 0; step < 200000; ++step) {
        // Grows, then shrinks to nothing, so slabs fill, empty and go.
        bool grow = step < 120000 ? random() % 3 != 0 : random() % 3 == 0;
        if (grow || live.empty()) {
            void* block = pool.Allocate();
            Fill(block, pool.BlockSize(), nextTag);
            live.emplace_back(block, nextTag++);
        } else {
            size_t index = random() % live.size();
            ASSERT_TRUE(Holds(live[index].first, pool.BlockSize(), live[index].second));
            pool.Free(live[index].first);
            live[index] = live.back();
            live.pop_back();
        }
    }
    for (auto& [block, tag] : live) {
        ASSERT_TRUE(Holds(block, pool.BlockSize(), tag));
        pool.Free(block);
    }
    if (!kHugePagesPassThrough) {
        EXPECT_EQ(pool.SlabCount(), 1u);
    }
}

TEST(SlabPool, RefusesBlocksItCannotHold)
{
    EXPECT_THROW(SlabPool(0), std::bad_alloc);
    EXPECT_THROW(SlabPool(SlabPool::kSlabSize), std::bad_alloc);
}

TEST(HugePageAllocator, LargeAndSmallVectorsGrowAndKeepTheirContents)
{
    // From a few entries (heap) across the huge-page size (mapped regions)
    // and back down by a copy: every element survives each move.
    std::vector<uint64_t, HugePageAllocator<uint64_t>> values;
    const size_t count = 3 * kHugePageSize / sizeof(uint64_t) + 17;
    for (size_t i = 0; i < count; ++i)
        values.push_back(i * 0x9E3779B97F4A7C15ull);
    for (size_t i = 0; i < count; ++i)
        ASSERT_EQ(values[i], i * 0x9E3779B97F4A7C15ull) << i;
    if (!kHugePagesPassThrough) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(values.data()) % kHugePageSize, 0u);
    }
    values.resize(10);
    values.shrink_to_fit();
    EXPECT_EQ(values.back(), 9 * 0x9E3779B97F4A7C15ull);
}

TEST(HugePages, RegionsAreAlignedZeroedAndWritable)
{
    for (size_t bytes : { size_t(1), kHugePageSize, kHugePageSize + 1 }) {
        auto* region = static_cast<unsigned char*>(MapHugePageRegion(bytes));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(region) % kHugePageSize, 0u);
        size_t whole = (bytes + kHugePageSize - 1) / kHugePageSize * kHugePageSize;
        EXPECT_TRUE(std::all_of(region, region + whole, [](unsigned char c) { return c == 0; }));
        std::memset(region, 0xA5, whole);
        UnmapHugePageRegion(region, bytes);
    }
}
