// World files: the six numbers, the corners they give an image, and the
// files that are refused. Corners are checked against GDAL's reading of the
// same world file beside a real image.

#include "mapview/WorldFile.h"

#include "platform/base/tests/CommandOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace fs = std::filesystem;

namespace {

// GDAL's geotransform of a file: x = g0 + g1·col + g2·row, y = g3 + g4·col
// + g5·row, where (col, row) counts pixel edges (the world file's numbers
// name the centre of the first pixel).
bool GdalGeoTransform(const std::string& path, double g[6])
{
    const std::string json = CommandOutput("gdalinfo -json " + path);
    std::smatch m;
    const std::regex pattern(R"("geoTransform":\s*\[\s*([^,\]]+),\s*([^,\]]+),\s*([^,\]]+),\s*([^,\]]+),\s*([^,\]]+),\s*([^,\]]+)\])");
    if (!std::regex_search(json, m, pattern))
        return false;
    for (int i = 0; i < 6; ++i)
        g[i] = std::stod(m[i + 1].str());
    return true;
}

TEST(WorldFileTest, CornersOfNorthUpAndRotatedImagesAgreeWithGdal)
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
    for (const Case& c : cases) {
        const std::string tif = (dir / (std::string(c.name) + ".tif")).string();
        CommandOutput("gdal_create -of GTiff -outsize 40 25 -bands 1 " + tif);
        std::ofstream(WorldFilePathFor(tif, "tif"), std::ios::binary) << c.text;
        double g[6];
        ASSERT_TRUE(GdalGeoTransform(tif, g)) << c.name;

        WorldFile world;
        std::string error;
        ASSERT_TRUE(ReadWorldFile(WorldFilePathFor(tif, "TIF"), world, error)) << error;
        WorldCorners corners;
        ASSERT_TRUE(ImageCorners(world, width, height, corners, error));
        const double columns[4] = {0, width, width, 0};
        const double rows[4] = {height, height, 0, 0};
        for (int i = 0; i < 4; ++i) {
            const double col = columns[i] + 0.5, row = rows[i] + 0.5;
            EXPECT_NEAR(corners.x[i], g[0] + g[1] * col + g[2] * row, 1e-6) << c.name << " corner " << i;
            EXPECT_NEAR(corners.y[i], g[3] + g[4] * col + g[5] * row, 1e-6) << c.name << " corner " << i;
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
    // lower-left, lower-right, upper-right, upper-left
    EXPECT_DOUBLE_EQ(c.x[0], 1000);
    EXPECT_DOUBLE_EQ(c.y[0], 4900);
    EXPECT_DOUBLE_EQ(c.x[1], 1200);
    EXPECT_DOUBLE_EQ(c.y[1], 4900);
    EXPECT_DOUBLE_EQ(c.x[2], 1200);
    EXPECT_DOUBLE_EQ(c.y[2], 5000);
    EXPECT_DOUBLE_EQ(c.x[3], 1000);
    EXPECT_DOUBLE_EQ(c.y[3], 5000);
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

}  // namespace
