/*
 * Keeps one process-wide list from a comparator's address to its key functions, where setting
 * drops the comparator's old entry before adding the new one, so each comparator has at most one,
 * and both functions hold the same mutex while they use the list.
 */
#include "platform/grid/GridSortKeys.h"

#include <mutex>
#include <vector>

namespace {

struct KeyedComparator {
    PFNLVCOMPARE compare;
    GridMakeSortKey make;
    GridCompareSortKeys compareKeys;
};

std::mutex& RegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<KeyedComparator>& Registry()
{
    static std::vector<KeyedComparator> registry;
    return registry;
}

} // namespace

void SetGridSortKeys(PFNLVCOMPARE compare, GridMakeSortKey make, GridCompareSortKeys compareKeys)
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    auto& registry = Registry();
    for (auto it = registry.begin(); it != registry.end(); ++it)
        if (it->compare == compare) {
            registry.erase(it);
            break;
        }
    // A null among the three adds nothing, and as the old entry is already gone, the comparator is
    // left without keys.
    if (compare != nullptr && make != nullptr && compareKeys != nullptr)
        registry.push_back({ compare, make, compareKeys });
}

bool FindGridSortKeys(PFNLVCOMPARE compare, GridMakeSortKey& make, GridCompareSortKeys& compareKeys)
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    for (const KeyedComparator& entry : Registry())
        if (entry.compare == compare) {
            make = entry.make;
            compareKeys = entry.compareKeys;
            return true;
        }
    return false;
}
