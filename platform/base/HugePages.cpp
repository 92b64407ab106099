#include "HugePages.h"

#include <cstdint>
#include <sys/mman.h>

// Older headers lack it; kernels before 5.14 answer EINVAL and the region
// is faulted in as it is used instead.
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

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
    void* region = reinterpret_cast<void*>(aligned);
    ::madvise(region, size, MADV_HUGEPAGE);
    ::madvise(region, size, MADV_POPULATE_WRITE);
    return region;
}

void UnmapHugePageRegion(void* region, size_t bytes)
{
    if (region != nullptr)
        ::munmap(region, RoundUp(bytes));
}
