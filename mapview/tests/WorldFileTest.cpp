// World files: the six numbers, the corners they give an image, and the
// files that are refused. Corners are checked against GDAL's reading of the
// same world file beside a real image.

#include "mapview/WorldFile.h"
#include "platform/image/RgbImage.h"

#include "platform/base/tests/CommandOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace fs = std::filesystem;

namespace kw_world_file_test {

// gdalinfo's corner coordinates of a file, in the order of WorldCorners:
// lower-left, lower-right, upper-right, upper-left.
bool GdalCorners(const std::string& path, double x[4], double y[4])
{
    const std::string json = CommandOutput("gdalinfo -json " + path);
    const char* names[4] = {"lowerLeft", "lowerRight", "upperRight", "upperLeft"};
    for (int i = 0; i < 4; ++i) {
        std::smatch m;
        const std::regex pattern("\"" + std::string(names[i]) + R"(":\s*\[\s*([^,\]]+),\s*([^,\]]+)\])");
        if (!std::regex_search(json, m, pattern))
            return false;
        x[i] = std::stod(m[1].str());
        y[i] = std::stod(m[2].str());
    }
    return true;
}

TEST(WorldFileTest, CornersOfNorthUpAndRotatedImagesAreGdalinfos)
{
    const fs::path dir = fs::temp_directory_path() / ("kw_worldfile_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case { const char* name; const char* text; };
    const Case cases[] = {
        // 0.5 m pixels, north-up.
        {"north", "0.5\n0.0\n0.0\n-0.5\n1712345.25\n5432100.75\n"},
        // Rotated 30 degrees, 0.2 m pixels, Windows line ends.
        {"rotated", "0.17320508075688773\r\n0.1\r\n0.1\r\n-0.17320508075688773\r\n400000.0\r\n800000.0\r\n"},
    };
    const int width = 40, height = 25;
    kwimage::RgbImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(std::size_t(width) * height * 3, 128);
    for (const Case& c : cases) {
        const std::string jpg = (dir / (std::string(c.name) + ".jpg")).string();
        std::string error;
        ASSERT_TRUE(kwimage::SaveJpegFile(jpg, image, 90, nullptr, error)) << error;
        std::ofstream(WorldFilePathFor(jpg, "jpg"), std::ios::binary) << c.text;
        double gx[4], gy[4];
        ASSERT_TRUE(GdalCorners(jpg, gx, gy)) << c.name;

        WorldFile world;
        ASSERT_TRUE(ReadWorldFile(WorldFilePathFor(jpg, "JPG"), world, error)) << error;
        WorldCorners corners;
        ASSERT_TRUE(ImageCorners(world, width, height, corners, error));
        // gdalinfo prints the corners to the millimetre; half a pixel off
        // would be 0.1 m or more.
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(corners.x[i], gx[i], 0.0005) << c.name << " corner " << i;
            EXPECT_NEAR(corners.y[i], gy[i], 0.0005) << c.name << " corner " << i;
        }
    }
    fs::remove_all(dir);
}

TEST(WorldFileTest, NorthUpCornersByHand)
{
    WorldFile world;
    std::string error;
    ASSERT_TRUE(ParseWorldFile("2\n0\n0\n-2\n1000\n5000\n", world, error));
    WorldCorners c;
    ASSERT_TRUE(ImageCorners(world, 100, 50, c, error));
    // lower-left, lower-right, upper-right, upper-left: the first pixel's
    // centre is (1000, 5000), so the edges lie a pixel's half (1 m) out.
    EXPECT_DOUBLE_EQ(c.x[0], 999);
    EXPECT_DOUBLE_EQ(c.y[0], 4901);
    EXPECT_DOUBLE_EQ(c.x[1], 1199);
    EXPECT_DOUBLE_EQ(c.y[1], 4901);
    EXPECT_DOUBLE_EQ(c.x[2], 1199);
    EXPECT_DOUBLE_EQ(c.y[2], 5001);
    EXPECT_DOUBLE_EQ(c.x[3], 999);
    EXPECT_DOUBLE_EQ(c.y[3], 5001);
}

TEST(WorldFileTest, FilesThatCannotPlaceAnImageAreRefused)
{
    const char* bad[] = {
        "",
        "0.5\n0\n0\n-0.5\n100\n",               // five numbers
        "0.5\n0\n0\n-0.5\neast\n5000\n",         // text in place of a number
        "0.5\n0\n0\n-0.5\n100m\n5000\n",         // a number with text after it
        "0.5\n0\n0\nnan\n100\n5000\n",           // not finite
        "0.5\n0\n0\n-0.5\n1e400\n5000\n",        // out of range
        "0\n0\n0\n0\n100\n5000\n",               // no pixel size
        "1\n1\n1\n1\n100\n5000\n",               // every pixel on one line
    };
    for (const char* text : bad) {
        WorldFile world{9, 9, 9, 9, 9, 9};
        std::string error;
        EXPECT_FALSE(ParseWorldFile(text, world, error)) << text;
        EXPECT_EQ(error, "Invalid world file.") << text;
        EXPECT_EQ(world.a, 9) << text;
    }
    WorldFile world;
    std::string error;
    EXPECT_FALSE(ReadWorldFile("/nonexistent/site.jgw", world, error));
    EXPECT_EQ(error, "Failed to locate world file.");
    // Pixels so large that the far corner is beyond any coordinate.
    ASSERT_TRUE(ParseWorldFile("1e305\n0\n0\n-1e-5\n0\n0\n", world, error));
    WorldCorners corners;
    EXPECT_FALSE(ImageCorners(world, 8000, 8000, corners, error));
    EXPECT_EQ(error, "Invalid world file.");
    // Lines after the sixth number are not looked at.
    EXPECT_TRUE(ParseWorldFile("1\n0\n0\n-1\n0\n0\nsome comment\n", world, error));
}

TEST(WorldFileTest, TheWorldFileSitsBesideTheImage)
{
    EXPECT_EQ(WorldFilePathFor("/p/site.v2.jpg", "jpg"), "/p/site.v2.jgw");
    EXPECT_EQ(WorldFilePathFor("/p/ortho.TIF", "TIF"), "/p/ortho.tfw");
    EXPECT_EQ(WorldFilePathFor("/p/ortho.png", "png"), "");
}

} // namespace kw_world_file_test
using namespace kw_world_file_test;
