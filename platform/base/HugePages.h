// Memory for the large blocks of a big file's model (the point objects, a
// name index over half a million IDs), taken straight from the kernel in
// regions aligned on 2 MiB.
//
// The alignment lets a pool find a block's slab from the block's address
// alone. The memory itself is faulted in page by page as it is used: asking
// for huge pages, or for the whole region to be faulted in at once, made the
// first read of a large file in a fresh process several times slower (see
// HugePages.cpp), which is the read a surveyor waits for.
//
// Builds with AddressSanitizer take ordinary heap memory instead, so that
// the sanitizer still sees every block's bounds and lifetime.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define KW_HUGE_PAGES_PASS_THROUGH 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KW_HUGE_PAGES_PASS_THROUGH 1
#endif
#endif

constexpr size_t kHugePageSize = size_t(2) << 20;

#ifdef KW_HUGE_PAGES_PASS_THROUGH
constexpr bool kHugePagesPassThrough = true;
#else
constexpr bool kHugePagesPassThrough = false;
#endif

// `bytes` rounded up to whole 2 MiB pages, aligned on 2 MiB; throws
// std::bad_alloc when the system has no memory left.
void* MapHugePageRegion(size_t bytes);
// Gives back a region that MapHugePageRegion returned for `bytes`.
void UnmapHugePageRegion(void* region, size_t bytes);

// A standard allocator that takes blocks of at least one huge page from
// MapHugePageRegion, and smaller ones from the heap: a vector that grows
// into millions of entries is mapped on its own and given back whole, a
// small one costs nothing more.
template <class T> struct HugePageAllocator {
    using value_type = T;

    HugePageAllocator() = default;
    template <class U> HugePageAllocator(const HugePageAllocator<U>&) noexcept { }

    static bool IsLarge(size_t count) { return !kHugePagesPassThrough && count * sizeof(T) >= kHugePageSize; }

    T* allocate(size_t count)
    {
        if (count > static_cast<size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        if (IsLarge(count))
            return static_cast<T*>(MapHugePageRegion(count * sizeof(T)));
        return std::allocator<T>().allocate(count);
    }
    void deallocate(T* block, size_t count)
    {
        if (IsLarge(count))
            UnmapHugePageRegion(block, count * sizeof(T));
        else
            std::allocator<T>().deallocate(block, count);
    }

    template <class U> bool operator==(const HugePageAllocator<U>&) const noexcept { return true; }
};
