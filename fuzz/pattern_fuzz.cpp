// Point pattern files (".pattern", pointpattern::Read): any bytes read as a
// pattern. A refused file leaves no offsets and says why; a file read is
// written (refused, writing nothing, only for an offset too large for a
// line of the file), read back to the same offsets as the file writes them
// (three decimals), and written once more to the same text.
// The reader never writes to the file it reads.
// fuzz-options: -max_len=4096
#include "FuzzSupport.h"

#include "cogotools/PointPattern.h"
#include "platform/base/FileIo.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// An offset as the file writes it.
std::string Written(double value)
{
    char text[400];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

} // namespace

extern "C" int KW_FUZZ_TEST_ONE_INPUT(pattern_fuzz)(const uint8_t* data, size_t size)
{
    const std::string path = kwfuzz::WriteInput("input.pattern", data, size);
    std::vector<PatternPoint> points;
    CString error;
    if (!pointpattern::Read(CString(path.c_str()), points, error)) {
        if (!points.empty() || error.IsEmpty())
            kwfuzz::Fail("a refused pattern file kept offsets or gave no reason");
        kwfuzz::ExpectFileUnchanged(path, data, size);
        return 0;
    }
    kwfuzz::ExpectFileUnchanged(path, data, size);
    for (const PatternPoint& point : points)
        if (!point.IsComplete() || !std::isfinite(point.x) || !std::isfinite(point.y))
            kwfuzz::Fail("a pattern offset read without both finite values");

    const std::string again = kwfuzz::TempPath("again.pattern");
    kwfuzz::RemoveTemp("again.pattern");
    if (!pointpattern::Write(CString(again.c_str()), points, error)) {
        // Only an offset too large for a line of the file may be refused,
        // and then nothing is written.
        bool tooLarge = false;
        for (const PatternPoint& point : points)
            tooLarge = tooLarge || Written(point.x).size() + Written(point.y).size() + 1 > 299;
        std::string left;
        if (!tooLarge || error.IsEmpty() || ReadWholeFile(CString(again.c_str()), left))
            kwfuzz::Fail("a pattern read cannot be written");
        return 0;
    }
    std::vector<PatternPoint> back;
    if (!pointpattern::Read(CString(again.c_str()), back, error))
        kwfuzz::Fail("a written pattern file is refused");
    if (back.size() != points.size())
        kwfuzz::Fail("a written pattern reads back with another number of offsets");
    for (size_t i = 0; i < points.size(); ++i)
        if (Written(back[i].x) != Written(points[i].x) || Written(back[i].y) != Written(points[i].y))
            kwfuzz::Fail("a written pattern reads back with other offsets");
    std::string first, second;
    ReadWholeFile(CString(again.c_str()), first);
    if (!pointpattern::Write(CString(again.c_str()), back, error))
        kwfuzz::Fail("a pattern read back cannot be written");
    ReadWholeFile(CString(again.c_str()), second);
    if (first != second)
        kwfuzz::Fail("a pattern written, read and written again differs");
    kwfuzz::RemoveTemp("again.pattern");
    return 0;
}
