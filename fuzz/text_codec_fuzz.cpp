// Text between UTF-8 (files, names from the OS) and the program's
// Windows-1252: any bytes taken as UTF-8 must give what a strict decoder
// gives (a malformed sequence, an overlong form or a surrogate is taken as
// Windows-1252 bytes, a character that Windows-1252 lacks becomes '?'), and
// any Windows-1252 text must come back from its UTF-8 form unchanged.
// fuzz-options: -max_len=1024
#include "FuzzSupport.h"

#include "platform/base/TextCodec.h"

#include <string>
#include <string_view>

namespace {

// UTF-8 as RFC 3629 defines it, decoded independently of the codec.
std::string StrictUtf8ToCp1252(std::string_view text)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        int extra = c >= 0xF0 && c <= 0xF4 ? 3 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xC2 && c <= 0xDF ? 1 : 0;
        char32_t cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : c & 0x1F;
        bool ok = extra > 0 && i + static_cast<size_t>(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            ok = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static constexpr char32_t kLeast[4] = { 0, 0x80, 0x800, 0x10000 };
        if (ok && (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        int b = CodePointToCp1252(cp);
        out += b < 0 ? '?' : static_cast<char>(b);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

} // namespace

extern "C" int KW_FUZZ_TEST_ONE_INPUT(text_codec_fuzz)(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (Utf8ToCp1252(bytes) != StrictUtf8ToCp1252(bytes))
        kwfuzz::Fail("UTF-8 text decoded otherwise than UTF-8 defines");
    if (Utf8ToCp1252(Cp1252ToUtf8(bytes)) != bytes)
        kwfuzz::Fail("Windows-1252 text changed on its way through UTF-8");
    return 0;
}
