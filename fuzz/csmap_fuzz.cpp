// Geoid files in the NRCan BYN and NGS BIN layouts (CsGeoid::Open, then
// heights at a spread of positions, which must be finite when found) and
// the coordinate system dictionary text (CsDictionary::Parse, every system
// found again by its key).
// fuzz-options: -max_len=8192
#include "FuzzSupport.h"

#include "platform/csmap/CsDictionary.h"
#include "platform/csmap/CsGeoid.h"

#include <cmath>
#include <string>
#include <string_view>

extern "C" int KW_FUZZ_TEST_ONE_INPUT(csmap_fuzz)(const uint8_t* data, size_t size)
{
    for (const char* name : { "input.byn", "input.bin" }) {
        const std::string path = kwfuzz::WriteInput(name, data, size);
        std::string why;
        std::unique_ptr<CsGeoid> geoid = CsGeoid::Open(path, &why);
        if (geoid == nullptr && why.empty())
            kwfuzz::Fail("a refused geoid file gave no reason");
        if (geoid != nullptr) {
            for (double lat = -90.0; lat <= 90.0; lat += 7.5)
                for (double lon = -180.0; lon <= 360.0; lon += 15.25) {
                    double n = 0;
                    if (geoid->Height(lon, lat, &n) == 0 && !std::isfinite(n))
                        kwfuzz::Fail("a geoid height that is not finite");
                }
        }
        kwfuzz::ExpectFileUnchanged(path, data, size);
    }
    std::shared_ptr<CsDictionary> dictionary
        = CsDictionary::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "/mapping");
    for (int g = 0; g < dictionary->GroupCount(); ++g)
        for (const CsSystem* system : dictionary->SystemsOf(dictionary->GroupAt(g)->key))
            if (dictionary->Find(system->key) != system)
                kwfuzz::Fail("a system is not found by its own key");
    return 0;
}
