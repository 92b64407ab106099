// Point descriptions (CODE~LINE:NOTE) as points from other programs' files
// carry them: split into code, line number and note at any separators. The
// parts must be the pieces of the description's first 79 characters.
// The last two bytes of the input choose the separators; the rest is the text.
// fuzz-options: -max_len=256
#include "FuzzSupport.h"

#include "foundation/cogo_description.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>

extern "C" int KW_FUZZ_TEST_ONE_INPUT(description_fuzz)(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const char codeSeparator = in.ConsumeBool() ? in.ConsumeIntegral<char>() : 0;
    const char lineSeparator = in.ConsumeBool() ? in.ConsumeIntegral<char>() : 0;
    const std::string raw = in.ConsumeRemainingBytesAsString();
    const std::string text = kwfuzz::AsText(reinterpret_cast<const uint8_t*>(raw.data()), raw.size());

    char code[80];
    char note[80];
    int line = -1;
    cogo_split_description(text.c_str(), codeSeparator, lineSeparator, code, &line, note);

    // The expected pieces, cut independently.
    const std::string read = text.substr(0, 79);
    const char c = codeSeparator != 0 ? codeSeparator : ':';
    const char l = lineSeparator != 0 ? lineSeparator : '~';
    const size_t colon = read.find(c);
    const std::string expectedNote = colon == std::string::npos ? read : read.substr(colon + 1);
    std::string expectedCode;
    if (colon != std::string::npos) {
        expectedCode = read.substr(0, colon);
        size_t tilde = expectedCode.find(l);
        if (tilde != std::string::npos)
            expectedCode.resize(tilde);
    }
    if (expectedNote != note || expectedCode != code)
        kwfuzz::Fail("a description was not split into its pieces");

    // Null outputs are allowed.
    cogo_split_description(text.c_str(), codeSeparator, lineSeparator, nullptr, nullptr, nullptr);
    return 0;
}
