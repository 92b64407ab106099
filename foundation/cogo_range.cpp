// Point range sets. Each set owns a heap array of items; the sets are kept
// in a singly linked list, newest first.
#include "foundation/cogo_range.h"

#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "model/CPointIdSeq.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kMostItems = 100;

struct RangeSet {
    RangeSet* next = nullptr;
    int id = 0;
    int count = 0;
    cogo_range_item* items = nullptr;
};

struct RangeState {
    RangeSet* head = nullptr;
    int lastId = 0;
    RangeSet* selected = nullptr;
    RangeSet* current = nullptr;
};

RangeState g_ranges;

// The point database's ID order, at its width of 32.
const CPointIdSeq& IdOrder()
{
    static const CPointIdSeq order;
    return order;
}

void FreeSet(RangeSet* set)
{
    if (set == nullptr)
        return;
    std::free(set->items);
    delete set;
}

// Unlinks the set wherever it stands and frees it; the selection and the
// current set never point at a freed set.
void RemoveSet(RangeSet* set)
{
    if (set == nullptr)
        return;
    for (RangeSet** link = &g_ranges.head; *link != nullptr; link = &(*link)->next) {
        if (*link == set) {
            *link = set->next;
            break;
        }
    }
    if (g_ranges.selected == set)
        g_ranges.selected = nullptr;
    if (g_ranges.current == set)
        g_ranges.current = nullptr;
    FreeSet(set);
    if (g_ranges.head == nullptr)
        g_ranges.lastId = 0;
}

template <size_t N> void CopyId(char (&field)[N], const std::string& text)
{
    // IDs longer than the field are cut; a point ID holds 32 characters.
    size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// Room for the items: 100, or fewer when memory is short.
cogo_range_item* AllocateItems(int& room)
{
    for (int size : { 100, 50, 25, 12, 6, 3, 1 }) {
        auto* items
            = static_cast<cogo_range_item*>(std::calloc(static_cast<size_t>(size), sizeof(cogo_range_item)));
        if (items != nullptr) {
            room = size;
            return items;
        }
    }
    room = 0;
    return nullptr;
}

} // namespace

int cogo_range_parse(int /*sort*/, const char* text)
{
    RemoveSet(g_ranges.current);
    g_ranges.current = nullptr;
    if (text == nullptr)
        return 0;

    std::string trimmed(text);
    cogo_trim_white(trimmed.data());
    trimmed.resize(std::strlen(trimmed.c_str()));
    // "20..30" is the same range as "20-30".
    std::string copy;
    for (size_t i = 0; i < trimmed.size(); ++i) {
        if (trimmed[i] == '.' && i + 1 < trimmed.size() && trimmed[i + 1] == '.') {
            copy.push_back('-');
            ++i;
        } else {
            copy.push_back(trimmed[i]);
        }
    }

    int room = 0;
    cogo_range_item* items = AllocateItems(room);
    if (items == nullptr)
        return 0;
    const int most = 2 * (room / 2) < kMostItems ? 2 * (room / 2) : kMostItems;

    int count = 0;
    cogo_range_item item {};
    size_t pos = 0;
    while (count < most) {
        size_t blank = copy.find(' ', pos);
        size_t dash = copy.find('-', pos);
        if (dash != std::string::npos && (blank == std::string::npos || dash < blank)) {
            // The low end of a range; a later dash in the same item replaces it.
            CopyId(item.low, copy.substr(pos, dash - pos));
            pos = dash + 1;
            continue;
        }
        std::string id = blank != std::string::npos ? copy.substr(pos, blank - pos) : copy.substr(pos);
        if (blank == std::string::npos && id.empty())
            break;
        CopyId(item.high, id);
        if (item.low[0] == '\0')
            CopyId(item.low, id);
        items[count++] = item;
        item = cogo_range_item {};
        if (blank == std::string::npos)
            break;
        pos = blank + 1;
    }

    if (count == 0) {
        std::free(items);
        return 0;
    }
    auto* set = new RangeSet;
    set->id = ++g_ranges.lastId;
    set->count = count;
    set->items = items;
    set->next = g_ranges.head;
    g_ranges.head = set;
    g_ranges.selected = set;
    g_ranges.current = set;
    return set->id;
}

int cogo_range_contains(const char* id)
{
    RangeSet* set = g_ranges.current;
    // An empty text names no point (and would otherwise equal the empty IDs
    // of an item made by two blanks in a row).
    if (set == nullptr || id == nullptr || *id == '\0')
        return 0;
    g_ranges.selected = set;
    for (int i = 0; i < set->count; ++i)
        if (IdOrder().InRange(id, set->items[i].low, set->items[i].high) == 1)
            return 1;
    return 0;
}

int cogo_range_contains_point(int32_t link)
{
    cogo_point_rec rec;
    cogo_point_init(&rec);
    rec.link = link;
    char id[33] = "";
    cogo_point_id_copy(&rec, id);
    if (id[0] == '\0')
        return 0;
    return cogo_range_contains(id);
}

void cogo_range_clear()
{
    RemoveSet(g_ranges.current);
    g_ranges.current = nullptr;
}

void cogo_range_free_set(int id)
{
    for (RangeSet* set = g_ranges.head; set != nullptr; set = set->next) {
        if (set->id == id) {
            RemoveSet(set);
            break;
        }
    }
    g_ranges.selected = nullptr;
}

void cogo_range_reset_state()
{
    while (g_ranges.head != nullptr) {
        RangeSet* set = g_ranges.head;
        g_ranges.head = set->next;
        FreeSet(set);
    }
    g_ranges = RangeState {};
}
