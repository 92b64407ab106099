// Contour level files (the `elevfile` setting): plain lists of elevations,
// or "colors" and pairs of an elevation and a colour number. The levels
// read for a range of elevations are numbers inside that range, each with a
// colour the library can draw (its own from the file, 0 to 256, or the
// colour modes' settings); the TIN contours of a small surface at those
// levels are traced into the pen's text output, every vertex a number.
// fuzz-options: -max_len=4096
#include "FuzzSupport.h"
#include "SurfaceFuzzSupport.h"

#include "surfaces/engine/contour.h"
#include "surfaces/engine/lf_support.h"
#include "surfaces/engine/tin_retin.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

void ContourFuzzMessages()
{
    for (const lf_support_file& file : lf_support_files())
        if (std::strcmp(file.name, "msgfile.qlb") == 0)
            lf_msg_parse(file.bytes, file.size);
}

// A 3 x 3 lattice rising from 0 to 8, triangulated, as the current surface.
void ContourFuzzSurface()
{
    surf_free(&surf_root);
    csrf = &surf_root;
    csrf->np = csrf->npi = 9;
    csrf->point = static_cast<lf_point*>(std::malloc(sizeof(lf_point) * 9));
    for (int i = 0; i < 9; ++i)
        csrf->point[i] = { double(i % 3), double(i / 3), double(i % 3 + 3 * (i / 3)) };
    surf_extents(csrf);
    if (retin() != 0)
        kwfuzz::Fail("the lattice could not be triangulated");
}

} // namespace

extern "C" int KW_FUZZ_INITIALIZE(contour_level_fuzz)(int*, char***)
{
    kwfuzz::QuietMessageBoxes();
    return 0;
}

extern "C" int KW_FUZZ_TEST_ONE_INPUT(contour_level_fuzz)(const uint8_t* data, size_t size)
{
    SurfaceFuzzReset();
    ContourFuzzMessages();
    lf_settings_reset();
    const std::string input = kwfuzz::WriteInput("levels.lev", data, size);
    std::snprintf(lf_opt.elevfile, sizeof lf_opt.elevfile, "%s", input.c_str());

    // Every colour mode, over ranges small, wide and far out.
    const double ranges[][2] = { { 0, 8 }, { -1e308, 1e308 }, { 1e300, 1e301 }, { -5, -1 } };
    const char* const modes[] = { lf_msg(529), lf_msg(531), "" };
    for (int colour_on = 0; colour_on <= 1; ++colour_on)
        for (const char* mode : modes) {
            lf_opt.color = static_cast<unsigned char>(colour_on);
            std::snprintf(lf_opt.colcont, sizeof lf_opt.colcont, "%s", mode);
            for (const auto& range : ranges) {
                std::vector<double> levels;
                std::vector<int> colours;
                if (!contour_levels(range[0], range[1], levels, colours))
                    continue;
                if (colours.size() != levels.size())
                    kwfuzz::Fail("levels and colours differ in number");
                for (size_t i = 0; i < levels.size(); ++i) {
                    if (!(levels[i] >= range[0] && levels[i] <= range[1]))
                        kwfuzz::Fail("a level outside the range asked for");
                    if (colours[i] < 0 || colours[i] > 256)
                        kwfuzz::Fail("a level's colour is no colour number");
                }
            }
        }
    kwfuzz::ExpectFileUnchanged(input, data, size);

    // The contours of a small TIN at the file's levels.
    ContourFuzzSurface();
    lf_state.pen.mode = 2;
    lf_state.pen.output = 1;
    lf_state.pen.dxf_head = "B %.17g\n";
    lf_state.pen.dxf_vertex = "%.17g %.17g %.17g\n";
    lf_state.pen.dxf_end = "E\n";
    lf_state.pen.dxf.clear();
    contour_output(0, 0);
    std::istringstream traced(lf_state.pen.dxf);
    std::string word;
    while (traced >> word)
        if (word != "B" && word != "E" && !std::isfinite(std::strtod(word.c_str(), nullptr)))
            kwfuzz::Fail("a contour vertex is no number");

    kwfuzz::RemoveTemp("levels.lev");
    SurfaceFuzzReset();
    return 0;
}
