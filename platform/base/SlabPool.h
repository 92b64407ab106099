// A pool of equal-sized blocks for objects that are made by the hundred
// thousand, such as the points of a large file.
//
// Blocks are cut from 2 MiB slabs taken straight from the kernel (see
// HugePages.h), whose pages are faulted in as blocks are handed out. A slab
// is taken only when the slabs in hand are full, and given back
// once all its blocks are free; one empty slab is kept, so that a set of
// points deleted and read again does not fetch the same memory twice.
//
// Blocks are found again from their address alone (a slab is aligned on its
// size and starts with its header), so Free needs no size and no look-up.
//
// Builds with AddressSanitizer pass every block to the global allocator, so
// that the sanitizer still sees each object's bounds and lifetime.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

class SlabPool {
public:
    // One huge page (see HugePages.h).
    static constexpr size_t kSlabSize = size_t(2) << 20;

    // Blocks of `blockSize` bytes (rounded up to 16), at most a quarter of
    // a slab.
    explicit SlabPool(size_t blockSize);
    // Slabs still holding blocks are left alone: their objects may outlive
    // a pool of static lifetime.
    ~SlabPool();
    SlabPool(const SlabPool&) = delete;
    SlabPool& operator=(const SlabPool&) = delete;

    // A block of the pool's size, 16-byte aligned; throws std::bad_alloc
    // when the system has no memory left.
    void* Allocate();
    // Gives back a block that Allocate handed out; null is ignored.
    void Free(void* block);

    size_t BlockSize() const { return m_blockSize; }
    // Slabs held, full, partly used or the one spare.
    size_t SlabCount() const;

private:
    struct Slab;
    struct FreeBlock;
    Slab* NewSlab();
    static void Link(Slab*& head, Slab* slab);
    static void Unlink(Slab*& head, Slab* slab);

    size_t m_blockSize;
    size_t m_blocksPerSlab = 0;
    mutable std::mutex m_mutex;
    Slab* m_open = nullptr; // slabs with a free block
    Slab* m_spare = nullptr; // an empty slab kept for the next demand
    size_t m_slabCount = 0;
};
