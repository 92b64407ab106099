// DXF drawings: any bytes are read as a drawing. Whatever the reader hands
// to the map must be finite, and a polyline has at least two points.
// fuzz-options: -max_len=16384
#include "FuzzSupport.h"

#include "exchange/DxfReader.h"

#include <cmath>
#include <cstdio>

namespace {

// One bad coordinate is enough: x = 1, y = 2 with z infinite or NaN fails.
void CheckPoint(const DxfPoint& p)
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        kwfuzz::Fail("a DXF entity drawn at a point that is not finite");
}

// Stands where the map would and draws nothing: each drawing call only checks its points, during
// the read itself. Layer calls, colours and text content go unchecked.
class CheckingTarget : public DxfDrawTarget {
public:
    void DefineLayer(const DxfLayerEntry&) override {}
    void SelectLayer(const std::string&) override {}
    void DrawPolyline(int, const std::vector<DxfPoint>& points) override
    {
        // The count needs its own test, since an empty list would pass through the loop below
        // unnoticed.
        if (points.size() < 2)
            kwfuzz::Fail("a DXF polyline of fewer than two points");
        for (const DxfPoint& p : points)
            CheckPoint(p);
    }
    // Only finiteness is asked for, so three coincident or collinear points pass.
    void DrawArc(int, const DxfPoint& a, const DxfPoint& b, const DxfPoint& c) override
    {
        CheckPoint(a);
        CheckPoint(b);
        CheckPoint(c);
    }
    void DrawCircle(int, const DxfPoint& a, const DxfPoint& b, const DxfPoint& c) override
    {
        CheckPoint(a);
        CheckPoint(b);
        CheckPoint(c);
    }
    void DrawMarker(int, const DxfPoint& p) override { CheckPoint(p); }
    void DrawText(const DxfPoint& p, const std::string&) override { CheckPoint(p); }
};

}  // namespace

extern "C" int KW_FUZZ_TEST_ONE_INPUT(dxf_fuzz)(const uint8_t* data, size_t size)
{
    // fmemopen may refuse a zero length, depending on the C library.
    if (size == 0)
        return 0;
    CheckingTarget target;
    CDxfReader reader(target, 7);
    // The cast only satisfies fmemopen's signature; opened for reading, the stream leaves the
    // fuzzer's input unmodified.
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file)
        return 0;
    reader.Read(file);
    std::fclose(file);
    // Run for its own sake after any outcome of Read; the stream is already closed here, so it
    // must not read from it.
    reader.SkippedSummary();
    return 0;
}
