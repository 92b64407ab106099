/*
 * Serves equal-sized blocks from slabs of one huge page each, with a header at the slab's start
 * that does its bookkeeping. Slabs with room stand in a doubly linked list; a full one is in no
 * list until Free finds its header again from a block's address. An emptied slab becomes the spare
 * or is unmapped. One mutex guards the lists, the count and the slab headers.
 */
#include "SlabPool.h"

#include "HugePages.h"

#include <new>

namespace {

constexpr size_t kAlignment = 16;
// The header's room at the start of each slab; blocks follow it.
constexpr size_t kHeaderRoom = 64;

} // namespace

// A block given back holds the link to the next one given back.
struct SlabPool::FreeBlock {
    FreeBlock* next;
};

struct SlabPool::Slab {
    Slab* prev = nullptr;
    Slab* next = nullptr;
    FreeBlock* freeBlocks = nullptr; // blocks given back
    size_t used = 0; // blocks handed out
    size_t fresh = 0; // blocks never handed out yet start at this index

    char* BlockAt(size_t index, size_t blockSize)
    {
        return reinterpret_cast<char*>(this) + kHeaderRoom + index * blockSize;
    }
};

SlabPool::SlabPool(size_t blockSize)
    : m_blockSize((blockSize + kAlignment - 1) / kAlignment * kAlignment)
{
    static_assert(sizeof(Slab) <= kHeaderRoom && kHeaderRoom % kAlignment == 0);
    static_assert(kSlabSize == kHugePageSize, "a slab is one huge page");
    // A request of 0 ends here, as does one so large that rounding it up wraps to 0.
    if (m_blockSize == 0 || m_blockSize > kSlabSize / 4)
        throw std::bad_alloc();
    m_blocksPerSlab = (kSlabSize - kHeaderRoom) / m_blockSize;
}

SlabPool::~SlabPool()
{
    if (m_spare != nullptr)
        UnmapHugePageRegion(m_spare, kSlabSize);
}

size_t SlabPool::SlabCount() const
{
    std::lock_guard lock(m_mutex);
    return m_slabCount;
}

SlabPool::Slab* SlabPool::NewSlab()
{
    void* memory = MapHugePageRegion(kSlabSize);
    ++m_slabCount;
    return new (memory) Slab();
}

void SlabPool::Link(Slab*& head, Slab* slab)
{
    slab->prev = nullptr;
    slab->next = head;
    if (head != nullptr)
        head->prev = slab;
    head = slab;
}

void SlabPool::Unlink(Slab*& head, Slab* slab)
{
    if (slab->prev != nullptr)
        slab->prev->next = slab->next;
    else
        head = slab->next;
    if (slab->next != nullptr)
        slab->next->prev = slab->prev;
    slab->prev = slab->next = nullptr;
}

void* SlabPool::Allocate()
{
#ifdef KW_HUGE_PAGES_PASS_THROUGH
    return ::operator new(m_blockSize);
#else
    std::lock_guard lock(m_mutex);
    if (m_open == nullptr) {
        Slab* slab = m_spare;
        m_spare = nullptr;
        if (slab == nullptr)
            slab = NewSlab();
        Link(m_open, slab);
    }
    Slab* slab = m_open;
    void* block;
    if (slab->freeBlocks != nullptr) {
        block = slab->freeBlocks;
        slab->freeBlocks = slab->freeBlocks->next;
    } else {
        // With no freed block left, fresh equals used, and a slab in the open list has used below
        // m_blocksPerSlab, so the index stays inside the slab.
        block = slab->BlockAt(slab->fresh++, m_blockSize);
    }
    if (++slab->used == m_blocksPerSlab)
        Unlink(m_open, slab);
    return block;
#endif
}

void SlabPool::Free(void* block)
{
    if (block == nullptr)
        return;
#ifdef KW_HUGE_PAGES_PASS_THROUGH
    ::operator delete(block);
#else
    std::lock_guard lock(m_mutex);
    // Slabs are aligned on their 2 MiB size, so clearing the low 21 bits gives the header:
    // 0x212340 becomes 0x200000.
    auto* slab = reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(block) & ~(uintptr_t(kSlabSize) - 1));
    // A slab that was full is in no list, so its first returned block puts it back among the open
    // ones.
    if (slab->used-- == m_blocksPerSlab)
        Link(m_open, slab);
    if (slab->used == 0) {
        Unlink(m_open, slab);
        if (m_spare == nullptr) {
            // Both are reset together: keeping the old links while cutting from index 0 again
            // would hand out a block twice.
            slab->freeBlocks = nullptr;
            slab->fresh = 0;
            m_spare = slab;
        } else {
            --m_slabCount;
            UnmapHugePageRegion(slab, kSlabSize);
        }
        return;
    }
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = slab->freeBlocks;
    slab->freeBlocks = freed;
#endif
}
