// Memory for the large blocks of a big file's model (the point objects, a
// name index over half a million IDs), taken straight from the kernel in
// regions aligned on the 2 MiB huge page and advised to be backed by huge
// pages and faulted in at once.
//
// A block filled piece by piece otherwise takes one page fault for every
// 4 KiB it grows into; a fault is a trap, and a virtual machine makes each
// trap dear. Both requests are advice: where the kernel grants neither,
// the memory works as any other and is faulted in as it is used.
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

// `bytes` rounded up to whole huge pages, aligned on a huge page; throws
// std::bad_alloc when the system has no memory left.
void* MapHugePageRegion(size_t bytes);
// Gives back a region that MapHugePageRegion returned for `bytes`.
void UnmapHugePageRegion(void* region, size_t bytes);

// A standard allocator that takes blocks of at least one huge page from
// MapHugePageRegion, and smaller ones from the heap: a vector that grows
// into millions of entries lands in huge pages, a small one costs nothing
// more.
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
