#include "foundation/cogo_values.h"

#include "platform/base/NumberText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int cogo_is_valid(double x)
{
    // NaN compares false both ways and so counts as "not set".
    return (x - 0.1 > cogo_no_value && x < 99999999.0) ? 1 : 0;
}

int cogo_nearly_equal(double a, double b, double tolerance)
{
    return std::fabs(a - b) < tolerance ? 1 : 0;
}

char* cogo_set_string(char** slot, const char* text)
{
    if (slot == nullptr)
        return nullptr;
    // The copy is made before the old text is freed, so that a slot can be
    // set from its own text.
    char* copy = nullptr;
    if (text != nullptr) {
        size_t n = std::strlen(text) + 1;
        copy = static_cast<char*>(std::malloc(n));
        if (copy != nullptr)
            std::memcpy(copy, text, n);
    }
    std::free(*slot);
    // Out of memory leaves the slot empty; the result is then null too, never
    // something that is not a text.
    *slot = copy;
    return copy;
}

void cogo_free_string_array(int count, char*** array)
{
    if (array == nullptr || *array == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        std::free((*array)[i]);
    std::free(*array);
    *array = nullptr;
}

namespace {

void TrimSet(char* text, const char* set)
{
    if (text == nullptr)
        return;
    size_t len = std::strlen(text);
    while (len > 0 && std::strchr(set, text[len - 1]) != nullptr)
        text[--len] = '\0';
    size_t start = 0;
    while (start < len && std::strchr(set, text[start]) != nullptr)
        ++start;
    if (start > 0)
        std::memmove(text, text + start, len - start + 1);
}

} // namespace

void cogo_trim_blanks(char* text)
{
    TrimSet(text, " ");
}

void cogo_trim_white(char* text)
{
    TrimSet(text, " \t");
}

void cogo_drop_sign_of_zero(char* text)
{
    DropSignOfZero(text);
}

double cogo_shown_value(double value, int decimals)
{
    return ShownValue(value, decimals);
}

int cogo_is_integer_text(const char* text)
{
    if (text == nullptr)
        return 0;
    char* copy = nullptr;
    cogo_set_string(&copy, text);
    if (copy == nullptr)
        return 0;
    cogo_trim_blanks(copy);
    size_t len = std::strlen(copy);
    if (len == 0) {
        std::free(copy);
        return 0;
    }
    // The length is taken before a trailing point is dropped: a lone point
    // is not an integer, while "12." and a lone sign are.
    if (copy[len - 1] == '.')
        copy[len - 1] = '\0';
    const char* p = copy;
    if (*p == '-' || *p == '+')
        ++p;
    int result = 1;
    if (len == 1 && copy[0] == '\0')
        result = 0;
    for (; result && *p; ++p)
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            result = 0;
    std::free(copy);
    return result;
}

cogo_exact_text_rec cogo_exact_text(double value, int min_decimals)
{
    cogo_exact_text_rec out {};
    char* const end = out.text + sizeof out.text - 1;
    if (!std::isfinite(value)) {
        std::snprintf(out.text, sizeof out.text, "%f", value);
        return out;
    }
    if (value == 0.0)
        value = 0.0; // -0.0 as 0
    const int decimals = std::clamp(min_decimals, 0, 17);
    // Plain decimals leaving room for the zeros that pad them; what does not
    // fit takes the exponent form (still the shortest exact digits).
    auto fixed = std::to_chars(out.text, end - decimals - 1, value, std::chars_format::fixed);
    if (fixed.ec != std::errc()) {
        auto general = std::to_chars(out.text, end, value, std::chars_format::scientific);
        *general.ptr = '\0';
        return out;
    }
    char* p = fixed.ptr;
    const char* point = std::find(out.text, p, '.');
    int shown = point == p ? 0 : static_cast<int>(p - point - 1);
    if (shown < decimals && point == p)
        *p++ = '.';
    for (; shown < decimals; ++shown)
        *p++ = '0';
    *p = '\0';
    return out;
}
