#include "gnss/NmeaFields.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// What a character means to the splitter: 0 nothing, 1 a separator,
// 2 a double quote, 3 an opening brace, 4 a closing brace.
struct CharClasses {
    unsigned char of[256] = {};
    constexpr CharClasses()
    {
        of[static_cast<unsigned char>(',')] = 1;
        of[static_cast<unsigned char>(';')] = 1;
        of[static_cast<unsigned char>('*')] = 1;
        of[static_cast<unsigned char>('"')] = 2;
        of[static_cast<unsigned char>('{')] = 3;
        of[static_cast<unsigned char>('}')] = 4;
    }
};
constexpr CharClasses kClasses;

// The characters of 16 bytes that mean something to the splitter, as bits
// (bit i for p[i]): the separators, and the quotes and braces.
struct Specials {
    unsigned separators;
    unsigned groupings;
};

#if defined(__SSE2__)
inline __attribute__((always_inline)) Specials SpecialBits(const char* p)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i separators = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')),
                                                _mm_cmpeq_epi8(bytes, _mm_set1_epi8(';'))),
        _mm_cmpeq_epi8(bytes, _mm_set1_epi8('*')));
    const __m128i groupings = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                               _mm_cmpeq_epi8(bytes, _mm_set1_epi8('{'))),
        _mm_cmpeq_epi8(bytes, _mm_set1_epi8('}')));
    return { static_cast<unsigned>(_mm_movemask_epi8(separators)), static_cast<unsigned>(_mm_movemask_epi8(groupings)) };
}
#else
inline Specials SpecialBits(const char* p)
{
    Specials bits { 0, 0 };
    for (unsigned i = 0; i < 16; ++i) {
        const unsigned char kind = kClasses.of[static_cast<unsigned char>(p[i])];
        if (kind == 1)
            bits.separators |= 1u << i;
        else if (kind != 0)
            bits.groupings |= 1u << i;
    }
    return bits;
}
#endif

// Calls `visit(begin, end)` for each field until it answers false. Only
// the characters that mean something to the splitter are visited: whole
// blocks of 16 are searched for them at once, and a block without quotes
// or braces, outside any, is cut at each separator straight away.
template <class Visit>
void SplitFields(const char* text, size_t length, Visit visit)
{
    const char* begin = text;
    const char* const last = text + length;
    int braces = 0;
    bool quoted = false;
    // False when the visitor asked to stop.
    auto at = [&](const char* p) {
        switch (kClasses.of[static_cast<unsigned char>(*p)]) {
        case 1:
            if (braces == 0 && !quoted) {
                if (!visit(begin, p))
                    return false;
                begin = p + 1;
            }
            break;
        case 2:
            if (braces == 0)
                quoted = !quoted;
            break;
        case 3:
            if (!quoted)
                ++braces;
            break;
        default:
            if (!quoted && braces > 0)
                --braces;
            break;
        }
        return true;
    };
    const char* block = text;
    for (; last - block >= 16; block += 16) {
        const Specials bits = SpecialBits(block);
        if (bits.groupings == 0 && braces == 0 && !quoted) {
            for (unsigned cuts = bits.separators; cuts != 0; cuts &= cuts - 1) {
                const char* p = block + __builtin_ctz(cuts);
                if (!visit(begin, p))
                    return;
                begin = p + 1;
            }
            continue;
        }
        for (unsigned all = bits.separators | bits.groupings; all != 0; all &= all - 1)
            if (!at(block + __builtin_ctz(all)))
                return;
    }
    for (const char* p = block; p != last; ++p)
        if (kClasses.of[static_cast<unsigned char>(*p)] != 0 && !at(p))
            return;
    visit(begin, last);
}

// The field's characters without a pair of enclosing braces; false when
// the field is empty.
bool Trimmed(const char*& begin, const char*& end)
{
    if (begin == end)
        return false;
    if (end - begin >= 2 && *begin == '{' && end[-1] == '}') {
        ++begin;
        --end;
    }
    return true;
}

bool IsDigit(char c)
{
    return static_cast<unsigned char>(c - '0') <= 9;
}

// A space, or one of "\t\n\v\f\r" (9 to 13).
bool IsBlank(char c)
{
    return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}

// Leading blanks and a sign; the rest is where the digits begin.
const char* SkipBlanksAndSign(const char* p, const char* end, bool& negative)
{
    while (p < end && IsBlank(*p))
        ++p;
    negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    return p;
}

// The value of a number from_chars found out of range: 0 when it is
// below the smallest double, else infinite. The magnitude is the position
// of the first non-zero digit against the point, plus the exponent.
double BeyondRange(const char* p, const char* end)
{
    long long magnitude = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    for (; p < end && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            seenPoint = true;
        } else if (!seenDigit && *p == '0') {
            if (seenPoint)
                --magnitude;
        } else if (!seenDigit) {
            seenDigit = true;
        } else if (!seenPoint) {
            ++magnitude;
        }
    }
    if (p < end) {
        bool negative = false;
        const char* q = SkipBlanksAndSign(p + 1, end, negative);
        long long exponent = 0;
        for (; q < end && *q >= '0' && *q <= '9'; ++q)
            if (exponent < 100000)
                exponent = exponent * 10 + (*q - '0');
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude < 0 ? 0.0 : std::numeric_limits<double>::infinity();
}

} // namespace

NmeaFieldSplit::NmeaFieldSplit(const char* text, size_t length)
    : m_text(text)
    , m_length(length)
{
    if (text == nullptr || length == 0) {
        m_length = 0;
        return;
    }
    SplitFields(text, length, [&](const char* b, const char* e) {
        if (m_count < kStored) {
            m_begin[m_count] = static_cast<uint32_t>(b - text);
            m_end[m_count] = static_cast<uint32_t>(e - text);
        }
        ++m_count;
        return true;
    });
}

NmeaFieldSplit::NmeaFieldSplit(const char* text)
    : NmeaFieldSplit(text, text != nullptr ? strlen(text) : 0)
{
}

bool NmeaFieldSplit::SpanBeyondStored(int n, const char*& begin, size_t& size) const
{
    // Fields past the stored ones (long lines) are found by walking on.
    return n >= 1 && n <= m_count && FieldSpan(m_text, m_length, n, begin, size);
}

bool FieldSpan(const char* text, size_t length, int n, const char*& begin, size_t& size)
{
    if (text == nullptr || length == 0 || n < 1)
        return false;
    const char* b = nullptr;
    const char* e = nullptr;
    int index = 0;
    SplitFields(text, length, [&](const char* fb, const char* fe) {
        if (++index < n)
            return true;
        b = fb;
        e = fe;
        return false;
    });
    if (b == nullptr || !Trimmed(b, e))
        return false;
    begin = b;
    size = static_cast<size_t>(e - b);
    return true;
}

int NmeaFieldSplit::DataCount() const
{
    return m_count > 0 && std::memchr(m_text, '*', m_length) != nullptr ? m_count - 1 : m_count;
}

bool NmeaFieldSplit::Is(int n, const char* literal) const
{
    const char* b = nullptr;
    size_t size = 0;
    if (!Span(n, b, size))
        return *literal == 0 && n >= 1 && n <= m_count;
    return strlen(literal) == size && memcmp(b, literal, size) == 0;
}

int NmeaFieldSplit::Get(int n, CString& field) const
{
    const char* b = nullptr;
    size_t size = 0;
    if (!Span(n, b, size))
        return 0;
    field = CString(b, static_cast<int>(size));
    return 1;
}

int NmeaFieldSplit::GetDouble(int n, double& value) const
{
    const char* b = nullptr;
    size_t size = 0;
    if (!Span(n, b, size))
        return 0;
    value = LeadingDouble(b, size);
    return 1;
}

int NmeaFieldSplit::GetInt(int n, int& value) const
{
    const char* b = nullptr;
    size_t size = 0;
    if (!Span(n, b, size))
        return 0;
    value = LeadingInt(b, size);
    return 1;
}

double LeadingDouble(const char* begin, size_t size)
{
    const char* end = begin + size;
    bool negative = false;
    // Most fields begin with their first digit.
    const char* p = size > 0 && IsDigit(*begin) ? begin : SkipBlanksAndSign(begin, end, negative);
    // A second sign ("+-1") begins no number, and neither does a word: a
    // garbled reply spelling "nan" or "inf" must not put a value that is no
    // number into a position.
    if (p == end || !((*p >= '0' && *p <= '9') || *p == '.'))
        return 0.0;
    // Most fields are a few digits with a point: read as a whole number
    // below 2^53 over a power of ten up to 10^22, both exact, the one
    // division rounds as the full reader would. Longer numbers and
    // exponents take the full reader.
    static constexpr double kExactPowers[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12,
        1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };
    uint64_t digits = 0;
    int count = 0;
    int decimals = 0;
    const char* q = p;
    for (; q < end && *q >= '0' && *q <= '9' && count < 19; ++q, ++count)
        digits = digits * 10 + static_cast<unsigned>(*q - '0');
    if (q < end && *q == '.' && count < 19)
        for (++q; q < end && *q >= '0' && *q <= '9' && count < 19; ++q, ++count, ++decimals)
            digits = digits * 10 + static_cast<unsigned>(*q - '0');
    const bool more = q < end && ((*q >= '0' && *q <= '9') || *q == '.' || *q == 'e' || *q == 'E');
    if (count > 0 && !more && digits <= (uint64_t { 1 } << 53)) {
        const double exact = static_cast<double>(digits) / kExactPowers[decimals];
        return negative ? -exact : exact;
    }
    double value = 0.0;
    auto result = std::from_chars(p, end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // As atof: too large a number is infinite, too small a one 0
        // ("0.000...1" with hundreds of zeros and no exponent is small).
        value = BeyondRange(p, result.ptr);
    } else if (result.ec != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}

int LeadingInt(const char* begin, size_t size)
{
    const char* end = begin + size;
    bool negative = false;
    const char* p = size > 0 && IsDigit(*begin) ? begin : SkipBlanksAndSign(begin, end, negative);
    long long value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
        if (value <= std::numeric_limits<int>::max())
            value = value * 10 + (*p - '0');
    if (negative)
        value = -value;
    // Too long a number is held at the nearest int.
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

int CountFields(const char* text)
{
    return NmeaFieldSplit(text).Count();
}

int GetField(const char* text, int n, CString& field)
{
    return NmeaFieldSplit(text).Get(n, field);
}

int GetFieldDouble(const char* text, int n, double& value)
{
    return NmeaFieldSplit(text).GetDouble(n, value);
}

int GetFieldInt(const char* text, int n, int& value)
{
    return NmeaFieldSplit(text).GetInt(n, value);
}

int GetFieldLong(const char* text, int n, int& value)
{
    return NmeaFieldSplit(text).GetInt(n, value);
}

bool IsGnssTalker(char first, char second)
{
    if (first == 'B')
        return second == 'D';
    if (first == 'Q')
        return second == 'Z';
    if (first != 'G')
        return false;
    switch (second) {
    case 'P': case 'N': case 'L': case 'A': case 'B': case 'Q': case 'I': return true;
    default: return false;
    }
}

bool IsGnssSentence(const char* name, size_t size, const char* kind)
{
    return size == 6 && name[0] == '$' && IsGnssTalker(name[1], name[2]) && std::memcmp(name + 3, kind, 3) == 0;
}

int AppendNmeaChecksum(char* text, size_t capacity)
{
    size_t length = strnlen(text, capacity);
    if (length + 6 > capacity)
        return 0;
    unsigned sum = 0;
    for (size_t i = 1; i < length; ++i)
        sum ^= static_cast<unsigned char>(text[i]);
    snprintf(text + length, capacity - length, "*%02X\r\n", sum & 0xFF);
    return 1;
}

int CheckNmeaChecksum(const char* sentence)
{
    return CheckNmeaChecksum(sentence, sentence != nullptr ? strlen(sentence) : 0);
}

int CheckNmeaChecksum(const char* sentence, size_t length)
{
    static const char kHex[] = "0123456789ABCDEF";
    size_t end = length;
    while (end > 0 && (sentence[end - 1] == '\r' || sentence[end - 1] == '\n' || sentence[end - 1] == ' '))
        --end;
    // One pass: printable ASCII throughout, and the XOR of every character
    // after the first.
    // Eight characters a step: a character is refused when its high bit is
    // set, or when the low seven bits are below 0x20 (adding 0x60 leaves
    // the top bit clear) or are 0x7F (adding 1 sets it); no sum carries
    // into the next character.
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    uint64_t words = 0;
    uint64_t badWords = 0;
    size_t i = 0;
    for (; i + 8 <= end; i += 8) {
        uint64_t w;
        memcpy(&w, sentence + i, 8);
        const uint64_t low = w & (0x7F * kOnes);
        badWords |= w | (low + kOnes) | ~(low + 0x60 * kOnes);
        words ^= w;
    }
    unsigned bad = (badWords & (0x80 * kOnes)) != 0 ? 1u : 0u;
    words ^= words >> 32;
    words ^= words >> 16;
    words ^= words >> 8;
    unsigned sum = static_cast<unsigned>(words & 0xFF);
    for (; i < end; ++i) {
        const unsigned c = static_cast<unsigned char>(sentence[i]);
        bad |= (c - 0x20u) > (0x7Eu - 0x20u) ? 1u : 0u;
        sum ^= c;
    }
    if (bad != 0)
        return -1;
    if (end > 0)
        sum ^= static_cast<unsigned char>(sentence[0]);
    size_t p = end;
    while (p > 0 && ((sentence[p - 1] >= '0' && sentence[p - 1] <= '9') || (sentence[p - 1] >= 'A' && sentence[p - 1] <= 'F')))
        --p;
    if (p == 0 || sentence[p - 1] != '*')
        return 0;
    const size_t star = p - 1;
    // The checksum covers what stands between the "$" and the "*".
    if (star == 0)
        sum = 0;
    for (size_t i = star; i < end && star > 0; ++i)
        sum ^= static_cast<unsigned char>(sentence[i]);
    // The two characters after the "*" as sent (a line end when only one
    // digit came).
    char first = star + 1 < length ? sentence[star + 1] : 0;
    char second = star + 2 < length ? sentence[star + 2] : 0;
    return first == kHex[(sum >> 4) & 15] && second == kHex[sum & 15] ? 1 : -1;
}

bool LineStartsWith(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}
