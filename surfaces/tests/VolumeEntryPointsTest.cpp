// The program-facing settings, volume and information calls: the settings
// table with its refusals and warnings, the area volume's closing vertex,
// the refusals before a run, and the surface information.
#include "SurfaceOperandFixture.h"
#include "platform/base/tests/FileFaults.h"
#include "platform/base/WinTypes.h"
#include "surfaces/engine/lfb.h"
#include "surfaces/lf_data_entry.h"

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace kw_volume_entry_points_test {

// Calls the lf_ functions the way the host program would, against small surfaces built in the
// test, and checks return values, lf_opt, the files written and the exact text of the message
// boxes. The fixture's boxes object links the two sides: answers queued beforehand reply to the
// prompts, and what was shown is read back afterwards. State outlives a single call: settings sit
// in lf_opt, area vertices stay pending until lf_volume_area_end, and lf_surface_info leaves a
// shell behind for lf_get_shell_arrays. The order of calls within a test therefore matters.
class VolumeEntryPointsTest : public SurfaceOperandFixture {
protected:
    // Reads the settings file whole. If the file is missing the stream copy fails and the result
    // is an empty string, so a search in it finds nothing.
    std::string Config() const
    {
        std::ifstream in(Path("lf.qcf"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void Square(double x0, double y0, double w)
    {
        lf_volume_area_add(y0, x0, 0);
        lf_volume_area_add(y0, x0 + w, 0);
        lf_volume_area_add(y0 + w, x0 + w, 0);
        lf_volume_area_add(y0 + w, x0, 0);
    }
};

TEST_F(VolumeEntryPointsTest, ContourInterval)
{
    // A known starting value, so that reading 2 back shows a refused interval changed nothing.
    lf_opt.interval = 2;
    lf_set_contour_interval(0.0005);
    EXPECT_EQ(lf_get_contour_interval(), 2);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Warning, contour intervals must be > 0.001\n(0.000500) is too small.");
    // A refused interval must not write the settings file; it is still absent here.
    EXPECT_FALSE((::access(Path("lf.qcf").c_str(), F_OK) == 0));
    // Infinity passes a plain lower-bound test, so it needs its own refusal, with a second box.
    lf_set_contour_interval(INFINITY);
    EXPECT_EQ(lf_get_contour_interval(), 2);
    EXPECT_EQ(boxes.shown.size(), 2u);
    // The limit itself is accepted although the box says "> 0.001": the box count stays at 2 and
    // the value reaches lf.qcf at once.
    lf_set_contour_interval(0.001);
    EXPECT_EQ(lf_get_contour_interval(), 0.001);
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_NE(Config().find("0.001"), std::string::npos);
}

TEST_F(VolumeEntryPointsTest, TheListingValueListsOffersTheFileAndRefuses)
{
    AddSurface("HILL", Sampled(5, 0, 0, 10, 41, [](double, double) { return 1.0; }));
    ASSERT_EQ(surf_set_current("HILL", 0), 0);
    lf_opt.interval = 2;
    // One answer per box, in order: the listing, the offer to write a file (Yes), the file name,
    // and the warning.
    boxes.answers = { IDOK, IDYES, IDOK, IDOK };
    // -999 brings up the listing and then goes on through the ordinary range check, so it also
    // ends in the "too small" warning and leaves the interval at 2.
    lf_set_contour_interval(-999);
    ASSERT_EQ(boxes.shown.size(), 4u) << BoxTexts();
    EXPECT_EQ(boxes.shown[0].caption, "Bramblecote surfaces");
    // Sampled was asked for 5 points and the listing counts 9, four more than asked;
    // SurfaceInformation shows the same with 20 and 24.
    EXPECT_EQ(boxes.shown[0].text, ".,pts=0,tin=0,tgrd=0,nb=0\nHILL,pts=9,tin=1,tgrd=0,nb=0\n");
    EXPECT_EQ(boxes.shown[1].text, "Do you want to write out a lfb\nfile of current surface?");
    EXPECT_EQ(boxes.shown[2].text, folder + "/HILL.lfb");
    EXPECT_TRUE((::access(Path("HILL.lfb").c_str(), F_OK) == 0));
    EXPECT_EQ(boxes.shown[3].text, "Warning, contour intervals must be > 0.001\n(-999.000000) is too small.");
    EXPECT_EQ(lf_get_contour_interval(), 2);
}

TEST_F(VolumeEntryPointsTest, OtherSettings)
{
    // Maximum side: a value below 0.001 turns the limit off.
    lf_set_max_tin_side(5);
    EXPECT_EQ(lf_get_max_tin_side(), 5);
    EXPECT_EQ(lf_opt.triwatch, 1);
    lf_set_max_tin_side(0);
    // The getter reports 0 because triwatch is off, while maxside still holds the earlier 5. Code
    // that reads maxside directly must look at triwatch first.
    EXPECT_EQ(lf_get_max_tin_side(), 0.0);
    EXPECT_EQ(lf_opt.triwatch, 0);
    EXPECT_EQ(lf_opt.maxside, 5);
    // Gridded TIN: "Auto" (3) reads as on; the switch sets 2 or 0.
    lf_opt.cmethod = 3;
    EXPECT_EQ(lf_get_gridded_tin(), 1);
    // The return value is the state before the call: 1 here because 3 counted as on, then 0 on the
    // next call because this one switched it off.
    EXPECT_EQ(lf_set_gridded_tin(0), 1);
    EXPECT_EQ(lf_opt.cmethod, 0);
    EXPECT_EQ(lf_set_gridded_tin(1), 0);
    EXPECT_EQ(lf_opt.cmethod, 2);
    // Minimum elevation sets the contour range's low end too.
    EXPECT_EQ(lf_set_min_elevation(-12.5), 0);
    EXPECT_EQ(lf_get_min_elevation(), -12.5);
    EXPECT_EQ(lf_opt.mincont, -12.5);
    // Grid size: stored positive in x and y.
    EXPECT_EQ(lf_set_grid_size(-4), 0);
    EXPECT_EQ(lf_opt.cellsize[0], 4);
    EXPECT_EQ(lf_opt.cellsize[1], 4);
    // NaN is refused with a return of 1 and leaves the size at 4. It accounts for the only box
    // expected in the whole test.
    EXPECT_EQ(lf_set_grid_size(NAN), 1);
    EXPECT_EQ(lf_opt.cellsize[0], 4);
    EXPECT_TRUE(boxes.shown.size() == 1u) << BoxTexts();
}

TEST_F(VolumeEntryPointsTest, GridSizesThatDifferAreWarnedAboutOnce)
{
    lf_opt.cellsize[0] = 2;
    lf_opt.cellsize[1] = 3;
    // The getter repairs the mismatch as it reads: X wins and is copied over Y, 3 becoming 2. The
    // second call finds equal values and stays silent, which keeps the box count at 1.
    EXPECT_EQ(lf_get_grid_size(), 2);
    EXPECT_EQ(lf_get_grid_size(), 2);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
        "Warning getting grid size.\nThe current X and Y values are different for the grid "
        "size:\n(X = 2.000000, Y = 3.000000)\nBoth values are being set to 2.000000");
    EXPECT_EQ(lf_opt.cellsize[1], 2);
}

TEST_F(VolumeEntryPointsTest, AreaVolumeClosesItsBoundaryOnEachCompute)
{
    AddSurface("PAD", Sampled(30, 0, 0, 10, 42, [](double, double) { return 2.0; }));
    // With an empty second name the volume is measured against the datum, here 0.
    EXPECT_EQ(lf_volume_area_begin("PAD", "", 0.0), 1);
    lf_volume_area_add(1, 1, 0);
    lf_volume_area_add(1, 9, 0);
    lf_volume_area_add(9, 1, 0);
    double positive = 0, negative = 0, net = 0, thickness = 0, area = 0;
    ASSERT_EQ(lf_volume_area_compute(&positive, &negative, &net, &thickness, &area), 1) << BoxTexts();
    // Compute appended a closing vertex to the stored three. The triangle has legs of 8, so its
    // area is 8 * 8 / 2 = 32, and at a height of 2 the volume is 64.
    EXPECT_EQ(lf_volume_area_count(), 4);
    EXPECT_NEAR(positive, 64, 1e-9);
    EXPECT_NEAR(area, 32, 1e-9);
    EXPECT_NEAR(thickness, 2, 1e-9);
    ASSERT_EQ(lf_volume_area_compute(&positive, &negative, &net, &thickness, &area), 1);
    // Another compute appends another closing vertex. The repeat encloses no area, so the volume
    // is still 64.
    EXPECT_EQ(lf_volume_area_count(), 5);
    EXPECT_NEAR(positive, 64, 1e-9);
    // A new begin keeps the vertices until the end.
    lf_volume_area_begin("PAD", "", 1.0);
    EXPECT_EQ(lf_volume_area_count(), 5);
    lf_volume_area_end();
    EXPECT_EQ(lf_volume_area_count(), 0);
    EXPECT_TRUE(boxes.shown.empty()) << BoxTexts();
}

TEST_F(VolumeEntryPointsTest, RefusalsBeforeARun)
{
    AddSurface("PAD", Sampled(10, 0, 0, 10, 43, [](double, double) { return 2.0; }));
    double positive = 7;
    // The cases run in order and share the pending boundary: the second adds its vertices to the
    // boundary begun by the first.
    struct Case {
        const char* name;
        std::function<int()> call;
        const char* text;
    } cases[] = {
        { "no boundary",
            [&] {
                lf_volume_area_begin("PAD", "", 0);
                return lf_volume_area_compute(&positive, nullptr, nullptr, nullptr, nullptr);
            },
            "No boundary has been set for the Area Volume calculation." },
        { "two vertices",
            [&] {
                lf_volume_area_add(1, 1, 0);
                lf_volume_area_add(2, 2, 0);
                return lf_volume_area_compute(&positive, nullptr, nullptr, nullptr, nullptr);
            },
            "There must be at least 3 points in the boundary\nfor the Area Volume calculation." },
        { "same surface twice",
            [&] {
                // The names differ only in case, so the check for the same surface must ignore
                // case.
                return lf_volume_surfaces("PAD", "pad", 0, &positive, nullptr, nullptr, nullptr, nullptr);
            },
            "You have the same surface picked for\nboth the top and second surfaces.\nNo calculation will be "
            "performed." },
        { "not loaded",
            [&] { return lf_volume_surfaces("GONE", "", 0, &positive, nullptr, nullptr, nullptr, nullptr); },
            "You need to load this surface:\nGONE" },
        { "datum not a number",
            [&] { return lf_volume_surfaces("PAD", "", NAN, &positive, nullptr, nullptr, nullptr, nullptr); },
            "No volume was computed.\nThe datum elevation is not a number." },
        { "self-crossing boundary",
            [&] {
                // The two vertices from the earlier case are still pending and begin would keep
                // them, so end has to clear them first.
                lf_volume_area_end();
                lf_volume_area_begin("PAD", "", 0);
                lf_volume_area_add(1, 1, 0);
                // This edge from (1, 1) to (9, 9) is crossed at (5, 5) by the later one from (1,
                // 9) to (9, 1).
                lf_volume_area_add(9, 9, 0);
                lf_volume_area_add(1, 9, 0);
                lf_volume_area_add(9, 1, 0);
                return lf_volume_area_compute(&positive, nullptr, nullptr, nullptr, nullptr);
            },
            "No volume was computed.\nThe boundary crosses itself." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        // A nonzero start shows that a refusal sets the result to 0 and does not merely leave it
        // alone.
        positive = 7;
        EXPECT_EQ(c.call(), 0);
        EXPECT_EQ(positive, 0);
        ASSERT_EQ(boxes.shown.size(), 1u) << BoxTexts();
        EXPECT_EQ(boxes.shown[0].text, c.text);
    }
}

TEST_F(VolumeEntryPointsTest, WholeSurfaceVolumeAgainstASecondSurface)
{
    AddSurface("TOP", Sampled(10, 0, 0, 10, 44, [](double, double) { return 5.0; }));
    AddSurface("BASE", Sampled(10, 0, 0, 10, 45, [](double, double) { return 2.0; }));
    double positive = 0, negative = 0, net = 0, thickness = 0, area = 0;
    ASSERT_EQ(lf_volume_surfaces("TOP", "BASE", 0, &positive, &negative, &net, &thickness, &area), 1)
        << BoxTexts();
    // The surfaces lie 5 - 2 = 3 apart over a 10 by 10 square, giving 300 in volume and 3 in mean
    // thickness. The top is nowhere below the base, so the negative part is exactly 0.
    EXPECT_NEAR(positive, 300, 1e-9);
    EXPECT_EQ(negative, 0);
    EXPECT_NEAR(thickness, 3, 1e-9);
}

TEST_F(VolumeEntryPointsTest, SurfaceInformation)
{
    // The height climbs from 0 to 10 as x goes from 100 to 110. One up for one along is a 45
    // degree slope, and a mean height of 5 over an area of 100 gives a volume of 500.
    surf* s = AddSurface("RAMP", Sampled(20, 100, 200, 10, 46, [](double x, double) { return x - 100; }));
    s->desc = strdup("north pad");
    double minX, minY, minZ, maxX, maxY, maxZ;
    // Breaklines starts at -1 because the expected answer is 0; a count that was never written
    // would show.
    long points = 0, breaklines = -1, triangles = 0, size = 0;
    lf_surface_stats stats {};
    CString description;
    ASSERT_EQ(lf_surface_info("RAMP", &minX, &minY, &minZ, &maxX, &maxY, &maxZ, &points, &breaklines,
                  &triangles, &stats, &description, &size),
        1);
    EXPECT_EQ(minX, 100);
    EXPECT_EQ(maxY, 210);
    EXPECT_EQ(minZ, 0);
    EXPECT_EQ(maxZ, 10);
    EXPECT_EQ(points, 24);
    EXPECT_EQ(breaklines, 0);
    EXPECT_EQ(triangles, static_cast<long>(s->nt));
    EXPECT_NEAR(stats.planArea, 100, 1e-3);
    EXPECT_NEAR(stats.maxSlope, 45, 1e-3);
    EXPECT_NEAR(stats.positiveVolume, 500, 1e-2);
    EXPECT_EQ(description, "north pad");
    EXPECT_EQ(size, static_cast<long>(surf_file_size(s)));
    // The display arrays now hold this surface's shell.
    int vertexCount = 0, faceListLength = 0;
    const float* vertices = nullptr;
    const int* faces = nullptr;
    lf_get_shell_arrays(&vertexCount, &vertices, &faceListLength, &faces);
    EXPECT_EQ(vertexCount, 24);
    EXPECT_GT(faceListLength, 0);
    // An unknown name returns 0, and null is accepted for all the outputs.
    EXPECT_EQ(lf_surface_info("NOTHERE", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr, nullptr, nullptr, nullptr),
        0);
}

// The listing's surface file with each operation of its save failing in
// turn: the file at its name is the one there before (or none), the
// surveyor is told so once, and the next save on a well disk writes it.
TEST_F(VolumeEntryPointsTest, TheListingsSurfaceFileThatCannotBeWrittenIsToldAndTheOldFileStays)
{
    AddSurface("HILL", Sampled(5, 0, 0, 10, 41, [](double, double) { return 1.0; }));
    const std::string path = Path("HILL.lfb");
    // Clears the boxes and sets the answers afresh, so the counts after it cover one listing only.
    // A failed ASSERT inside leaves just this lambda, not the test.
    auto list = [this] {
        ASSERT_EQ(surf_set_current("HILL", 0), 0);
        boxes.shown.clear();
        boxes.answers = { IDOK, IDYES, IDOK, IDOK };
        lf_set_contour_interval(-999);
    };
    std::vector<FailingFileOp::Case> cases;
    {
        // A first save runs with the operations on HILL.lfb only counted, to learn which writes,
        // syncs and renames there are to fail. Its output also serves as the reference bytes for
        // later saves.
        FailingFileOp counting = FailingFileOp::Counting("HILL.lfb");
        list();
        cases = counting.EachCase({ FileOp::Write, FileOp::Sync, FileOp::Rename });
    }
    const std::string fresh = ReadBytes(path);
    ASSERT_FALSE(fresh.empty());
    ASSERT_EQ(BoxCount(path.c_str()), 1) << BoxTexts();
    const std::string old = "an older surface file";
    for (const FailingFileOp::Case& c : cases) {
        for (const bool existed : { true, false }) {
            SCOPED_TRACE(c.Name() + (existed ? ", over an older file" : ", as a new file"));
            ::unlink(path.c_str());
            if (existed)
                WriteBytes(path, old);
            {
                // The fault lasts only for this block, so the save after it runs on a working
                // disk.
                FailingFileOp fault(c.kind, c.nth, c.mode, ENOSPC, "HILL.lfb");
                list();
                // Without this check a case whose fault was never reached would look like a pass.
                EXPECT_TRUE(fault.Fired());
            }
            EXPECT_EQ(::access(path.c_str(), F_OK) == 0, existed);
            if (existed) {
                EXPECT_EQ(ReadBytes(path), old);
            }
            const std::string told = "Unable to create the surface file " + path + ".\n" + path
                + " could not be written: No space left on device. "
                + (existed ? "The file holds what it held before the save." : "No file was made.");
            EXPECT_EQ(BoxCount(told.c_str()), 1) << BoxTexts();
            // BoxCount matches a box's whole text: the failure message contains the path, yet the
            // box showing the path alone, which reports a written file, must be absent.
            EXPECT_EQ(BoxCount(path.c_str()), 0) << BoxTexts();
            // The disk is well again.
            list();
            // The retry must give the same bytes as the first save, whether or not an older file
            // was there.
            EXPECT_EQ(ReadBytes(path), fresh);
            EXPECT_EQ(BoxCount(path.c_str()), 1) << BoxTexts();
        }
    }
}

} // namespace kw_volume_entry_points_test
using namespace kw_volume_entry_points_test;
