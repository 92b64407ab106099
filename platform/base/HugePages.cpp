#include "HugePages.h"

#include <cstdint>
#include <sys/mman.h>

namespace {

size_t RoundUp(size_t bytes)
{
    return (bytes + kHugePageSize - 1) & ~(kHugePageSize - 1);
}

} // namespace

void* MapHugePageRegion(size_t bytes)
{
    size_t size = RoundUp(bytes);
    if (size == 0 || size > static_cast<size_t>(-1) / 2)
        throw std::bad_alloc();
    // One huge page more is mapped so that an aligned region lies within
    // it; the rest is given back at once.
    void* mapped = ::mmap(nullptr, size + kHugePageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    auto start = reinterpret_cast<uintptr_t>(mapped);
    uintptr_t aligned = (start + kHugePageSize - 1) & ~(uintptr_t(kHugePageSize) - 1);
    if (aligned > start)
        ::munmap(mapped, aligned - start);
    uintptr_t end = start + size + kHugePageSize;
    if (end > aligned + size)
        ::munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    // Neither huge pages nor faulting the region in up front: both made a
    // process's first large read several times slower. A region is often
    // larger than what is put in it (a vector's doubled capacity), and on a
    // virtual machine a fresh huge page cost about 45 times as much per
    // byte as the small pages a first touch takes one at a time (64 MB/s
    // against 2.9 GB/s), the host backing the whole page at once.
    return reinterpret_cast<void*>(aligned);
}

void UnmapHugePageRegion(void* region, size_t bytes)
{
    if (region != nullptr)
        ::munmap(region, RoundUp(bytes));
}
