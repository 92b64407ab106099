// World files beside geo-referenced images: any text is read; when it is
// taken, the corners of an image are finite or refused with a message.
// fuzz-options: -max_len=512
#include "FuzzSupport.h"

#include "mapview/WorldFile.h"

#include <cmath>
#include <string>
#include <string_view>

extern "C" int KW_FUZZ_TEST_ONE_INPUT(world_file_fuzz)(const uint8_t* data, size_t size)
{
    WorldFile world;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!ParseWorldFile(text, world, error)) {
        if (error != "Invalid world file.")
            kwfuzz::Fail("a refused world file without its message");
        return 0;
    }
    WorldCorners corners;
    if (!ImageCorners(world, 8000, 8000, corners, error))
        return 0;
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(corners.x[i]) || !std::isfinite(corners.y[i]))
            kwfuzz::Fail("a world file taken whose corners are not finite");
    return 0;
}
