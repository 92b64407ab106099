// Point ranges as typed ("1-10 15 20..30"): read into the current set, then
// tested against IDs. Every single ID among the first 100 items must lie in
// the set it was read into.
// fuzz-options: -max_len=2048
#include "FuzzSupport.h"

#include "foundation/cogo_range.h"

#include <string>
#include <vector>

namespace {

constexpr size_t kMostItems = 100;

// The items of the text as the range format defines them: blank-separated
// after trimming, ".." standing for "-"; the last item is ignored when
// nothing follows its last dash (an empty one, or a range not finished).
std::vector<std::string> Items(std::string text)
{
    size_t first = text.find_first_not_of(" \t");
    size_t last = text.find_last_not_of(" \t");
    text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    std::string joined;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '.' && i + 1 < text.size() && text[i + 1] == '.') {
            joined += '-';
            ++i;
        } else {
            joined += text[i];
        }
    }
    std::vector<std::string> items;
    size_t pos = 0;
    for (;;) {
        size_t blank = joined.find(' ', pos);
        std::string item = joined.substr(pos, blank == std::string::npos ? std::string::npos : blank - pos);
        if (blank == std::string::npos) {
            size_t dash = item.rfind('-');
            if (!item.empty() && (dash == std::string::npos || dash + 1 < item.size()))
                items.push_back(item);
            break;
        }
        items.push_back(item);
        pos = blank + 1;
    }
    return items;
}

} // namespace

extern "C" int KW_FUZZ_TEST_ONE_INPUT(point_range_fuzz)(const uint8_t* data, size_t size)
{
    const std::string text = kwfuzz::AsText(data, size);
    const int id = cogo_range_parse(0, text.c_str());
    const std::vector<std::string> items = Items(text);
    if ((id != 0) != !items.empty())
        kwfuzz::Fail("a range text was refused or taken against its items");
    for (size_t i = 0; i < items.size() && i < kMostItems; ++i) {
        const std::string& item = items[i];
        if (!item.empty() && item.size() <= 32 && item.find('-') == std::string::npos
            && !cogo_range_contains(item.c_str()))
            kwfuzz::Fail("a single ID does not lie in the range set read from it");
        cogo_range_contains(item.c_str());
    }
    cogo_range_contains("1");
    cogo_range_contains(text.c_str());
    cogo_range_reset_state();
    return 0;
}
