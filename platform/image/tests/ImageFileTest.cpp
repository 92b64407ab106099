// JPEG and TIFF loading and saving, checked against what GDAL (an
// independent reader and writer) makes of the same files.

#include "platform/image/RgbImage.h"

#include "platform/base/tests/CommandOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using namespace kwimage;

namespace kw_image_file_test {

// The tests drive the public loads and saves on real files and compare the results with exact
// pixels, error sentences and what the GDAL command-line tools print or produce. The fixture gives
// each test its own folder, made before the body runs and removed afterwards, and Path names files
// inside it. Gradient supplies a repeatable picture and Truncate damages a saved one. The GDAL
// tools must be on the machine, since CommandOutput is given their command lines.
class ImageFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name together keep tests that run in parallel processes
        // out of each other's files.
        dir = fs::temp_directory_path() / ("kwimage_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    // Red follows the column, green the row and blue both, so swapped channels, shifted columns or
    // flipped rows change the values. Pixel (3, 4) is 60, 160, 166. Larger pictures wrap modulo
    // 256: column 13 gives a red of 260 - 256 = 4.
    static RgbImage Gradient(int width, int height)
    {
        RgbImage image;
        image.width = width;
        image.height = height;
        image.pixels.resize(static_cast<std::size_t>(width) * height * 3);
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column) {
                std::uint8_t* p = image.pixels.data() + (static_cast<std::size_t>(row) * width + column) * 3;
                p[0] = static_cast<std::uint8_t>(column * 20);
                p[1] = static_cast<std::uint8_t>(row * 40);
                p[2] = static_cast<std::uint8_t>(200 - column * 10 - row);
            }
        return image;
    }

    static void Truncate(const std::string& path, double fraction)
    {
        // The new length is rounded down: 0.6 of 101 bytes leaves 60.
        fs::resize_file(path, static_cast<std::uintmax_t>(fs::file_size(path) * fraction));
    }

    fs::path dir;
};

TEST_F(ImageFileTest, SavedTiffReadsBackTheSamePixelsInGdalAndHere)
{
    const RgbImage image = Gradient(7, 5);
    std::string error;
    ASSERT_TRUE(SaveTiffFile(Path("a.tif"), image, error)) << error;
    // gdallocationinfo -valonly prints band 1, 2 and 3 of one pixel.
    for (auto [column, row] : {std::pair{0, 0}, std::pair{6, 0}, std::pair{3, 4}}) {
        std::istringstream values(CommandOutput("gdallocationinfo -valonly " + Path("a.tif") + " " + std::to_string(column) +
                                      " " + std::to_string(row)));
        // No 8-bit channel is -1, so if the tool prints too few numbers at least one comparison
        // below fails.
        int r = -1, g = -1, b = -1;
        values >> r >> g >> b;
        const std::uint8_t* p = image.Pixel(column, row);
        EXPECT_EQ(r, p[0]);
        EXPECT_EQ(g, p[1]);
        EXPECT_EQ(b, p[2]);
    }
    RgbImage back;
    ASSERT_TRUE(LoadImageFile(Path("a.tif"), back, error)) << error;
    EXPECT_EQ(back.width, 7);
    EXPECT_EQ(back.height, 5);
    // The TIFF is stored uncompressed, so the whole pixel vector must match exactly, not just
    // within a tolerance.
    EXPECT_EQ(back.pixels, image.pixels);
}

TEST_F(ImageFileTest, GdalTiffsOfOtherLayoutsLoad)
{
    // Tiled and compressed, and a single-band grey picture: both come in as
    // RGB with rows from the top.
    CommandOutput("gdal_create -of GTiff -outsize 70 90 -bands 3 -burn 10 -burn 150 -burn 240 " + Path("flat.tif"));
    // Neither side is a multiple of 16, so the 70 x 90 picture takes 5 x 6 tiles with partly
    // filled ones at the right and bottom edges. That exercises tiles that reach beyond the
    // picture.
    CommandOutput("gdal_translate -q -co TILED=YES -co BLOCKXSIZE=16 -co BLOCKYSIZE=16 -co COMPRESS=DEFLATE " +
        Path("flat.tif") + " " + Path("tiled.tif"));
    CommandOutput("gdal_create -of GTiff -outsize 9 4 -bands 1 -burn 77 " + Path("grey.tif"));
    std::string error;
    RgbImage image;
    ASSERT_TRUE(LoadImageFile(Path("tiled.tif"), image, error)) << error;
    ASSERT_EQ(image.width, 70);
    ASSERT_EQ(image.height, 90);
    // Row 89 lies in the second band the loader reads (rows 64 to 89), the other two in the first,
    // so a wrong band offset would show up at the last pixel.
    for (auto [column, row] : {std::pair{0, 0}, std::pair{69, 89}, std::pair{33, 50}}) {
        EXPECT_EQ(image.Pixel(column, row)[0], 10);
        EXPECT_EQ(image.Pixel(column, row)[1], 150);
        EXPECT_EQ(image.Pixel(column, row)[2], 240);
    }
    // The same `image` is loaded again on purpose of reuse: the load clears the 70 x 90 picture
    // before it fills in the 9 x 4 one.
    ASSERT_TRUE(LoadImageFile(Path("grey.tif"), image, error)) << error;
    EXPECT_EQ(image.Pixel(8, 3)[0], 77);
    EXPECT_EQ(image.Pixel(8, 3)[2], 77);
}

TEST_F(ImageFileTest, JpegMadeByGdalLoadsItsColours)
{
    CommandOutput("gdal_create -of GTiff -outsize 32 24 -bands 3 -burn 200 -burn 60 -burn 20 " + Path("src.tif"));
    CommandOutput("gdal_translate -q -of JPEG -co QUALITY=95 " + Path("src.tif") + " " + Path("b.jpg"));
    RgbImage image;
    std::string error;
    ASSERT_TRUE(LoadImageFile(Path("b.jpg"), image, error)) << error;
    ASSERT_EQ(image.width, 32);
    ASSERT_EQ(image.height, 24);
    // JPEG is lossy, so a few levels of difference are allowed. The three colours lie much further
    // apart than 4, so swapped channels still fail.
    EXPECT_NEAR(image.Pixel(16, 12)[0], 200, 4);
    EXPECT_NEAR(image.Pixel(16, 12)[1], 60, 4);
    EXPECT_NEAR(image.Pixel(16, 12)[2], 20, 4);
}

TEST_F(ImageFileTest, JpegWithExifCarriesItsTagsToGdalAndBack)
{
    const RgbImage image = Gradient(16, 8);
    ExifFields fields;
    fields.dateTime = "2026:03:14 09:26:53";
    fields.make = "Kestrelwick";
    fields.model = "Field camera";
    fields.hasPosition = true;
    // The negative sign has to travel as a reference letter, S here and E for the positive
    // longitude, because Exif stores the coordinates themselves unsigned. GDAL's output is checked
    // for both letters below.
    fields.latitude = -41.2865;   // south
    fields.longitude = 174.7762;  // east
    fields.altitude = 12.5;
    std::string error;
    ASSERT_TRUE(SaveJpegFile(Path("c.jpg"), image, 90, &fields, error)) << error;
    const std::string info = CommandOutput("gdalinfo " + Path("c.jpg"));
    EXPECT_NE(info.find("EXIF_Make=Kestrelwick"), std::string::npos) << info;
    EXPECT_NE(info.find("EXIF_DateTimeOriginal=2026:03:14 09:26:53"), std::string::npos) << info;
    EXPECT_NE(info.find("EXIF_GPSLatitudeRef=S"), std::string::npos) << info;
    EXPECT_NE(info.find("EXIF_GPSLongitudeRef=E"), std::string::npos) << info;
    EXPECT_NE(info.find("Size is 16, 8"), std::string::npos) << info;

    // A fresh ExifFields starts empty, so whatever matches below was read from the file.
    ExifFields back;
    ASSERT_TRUE(ReadExifFields(Path("c.jpg"), back));
    EXPECT_EQ(back.make, "Kestrelwick");
    EXPECT_EQ(back.model, "Field camera");
    EXPECT_EQ(back.dateTime, fields.dateTime);
    ASSERT_TRUE(back.hasPosition);
    // Exif keeps angles as fractions of degrees, minutes and seconds, so a little rounding is
    // expected; 1e-6 of a degree of latitude is about 0.1 metres.
    EXPECT_NEAR(back.latitude, fields.latitude, 1e-6);
    EXPECT_NEAR(back.longitude, fields.longitude, 1e-6);
    EXPECT_NEAR(back.altitude, 12.5, 1e-9);

    // Without Exif asked for, none is written.
    ASSERT_TRUE(SaveJpegFile(Path("d.jpg"), image, 90, nullptr, error)) << error;
    EXPECT_FALSE(ReadExifFields(Path("d.jpg"), back));
    RgbImage loaded;
    // With an Exif block the file carries no JFIF header, and it must still be recognised and
    // decoded.
    ASSERT_TRUE(LoadImageFile(Path("c.jpg"), loaded, error)) << error;
    EXPECT_EQ(loaded.width, 16);
}

TEST_F(ImageFileTest, DamagedFilesAreRefusedWithAMessageAndNoPicture)
{
    const RgbImage image = Gradient(64, 64);
    std::string error;
    ASSERT_TRUE(SaveJpegFile(Path("cut.jpg"), image, 90, nullptr, error));
    ASSERT_TRUE(SaveTiffFile(Path("cut.tif"), image, error));
    // The cut JPEG keeps its headers and loses the end of its scan, so decoding starts and then
    // fails. The cut TIFF loses the directory at its end, so it fails on opening. The two cover
    // different error paths that give the same sentence.
    Truncate(Path("cut.jpg"), 0.6);
    Truncate(Path("cut.tif"), 0.6);
    std::ofstream(Path("text.jpg")) << "not a picture at all";
    // Three bytes are enough for DetectImageType to say JPEG, so it is the decoder that must
    // refuse this file.
    std::ofstream(Path("head.jpg"), std::ios::binary) << "\xFF\xD8\xFF";
    // Scan data cut, then an end marker; and a frame header that claims
    // twice the rows its scan holds.
    ASSERT_TRUE(SaveJpegFile(Path("cutend.jpg"), image, 90, nullptr, error));
    ASSERT_TRUE(SaveJpegFile(Path("lying.jpg"), image, 90, nullptr, error));
    {
        // `bytes` keeps the whole, uncut file. The inner block closes the input before the same
        // path is truncated and rewritten.
        std::string bytes;
        {
            std::ifstream in(Path("cutend.jpg"), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        std::ofstream(Path("cutend.jpg"), std::ios::binary | std::ios::trunc)
            << bytes.substr(0, bytes.size() * 6 / 10) << "\xFF\xD9";
        // FF C0 marks a baseline frame header. After the two marker bytes come two of length and
        // one of precision, so the height sits at offsets 5 and 6, high byte first: 0 * 256 + 128
        // = 128.
        const std::size_t frame = bytes.find("\xFF\xC0");
        ASSERT_NE(frame, std::string::npos);
        bytes[frame + 5] = 0;     // height, high byte
        bytes[frame + 6] = 128;   // low byte: 128 rows for 64
        std::ofstream(Path("lying.jpg"), std::ios::binary | std::ios::trunc) << bytes;
    }

    struct Case { const char* name; const char* message; };
    for (const Case& c : {Case{"cut.jpg", "The image file is damaged or incomplete."},
                          Case{"cut.tif", "The image file is damaged or incomplete."},
                          Case{"text.jpg", "The file is not a JPEG or TIFF image."},
                          Case{"head.jpg", "The image file is damaged or incomplete."},
                          Case{"cutend.jpg", "The image file is damaged or incomplete."},
                          Case{"lying.jpg", "The image file is damaged or incomplete."},
                          Case{"missing.tif", "Failed to open image file."}}) {
        RgbImage loaded;
        // The width starts at 5 so that the check for 0 proves that the load cleared the image; a
        // default image would pass either way.
        loaded.width = 5;
        // Clearing the text keeps the message of the case before from satisfying this one.
        error.clear();
        EXPECT_FALSE(LoadImageFile(Path(c.name), loaded, error)) << c.name;
        EXPECT_EQ(error, c.message) << c.name;
        EXPECT_EQ(loaded.width, 0) << c.name;
        EXPECT_TRUE(loaded.pixels.empty()) << c.name;
        // The load into 32-bit pixels refuses the same files alike.
        XrgbImage words;
        words.width = 5;
        error.clear();
        EXPECT_FALSE(LoadImageFileXrgb(Path(c.name), words, error)) << c.name;
        EXPECT_EQ(error, c.message) << c.name;
        EXPECT_EQ(words.width, 0) << c.name;
        EXPECT_TRUE(words.pixels.empty()) << c.name;
    }
}

// The load a map layer makes: every pixel is the word of the colour the
// RGB load reads (JPEG decoded straight into the words, TIFF widened), and
// each JPEG row is reported once, from the top.
TEST_F(ImageFileTest, WordPixelsHoldTheColoursTheRgbLoadReads)
{
    // 13 x 9 is no multiple of the 8-pixel JPEG block, so the decoder has to crop the padded
    // edges, and a row stride taken from the padded width would be noticed.
    const RgbImage image = Gradient(13, 9);
    std::string error;
    ASSERT_TRUE(SaveJpegFile(Path("g.jpg"), image, 90, nullptr, error)) << error;
    ASSERT_TRUE(SaveTiffFile(Path("g.tif"), image, error)) << error;
    for (const char* name : {"g.jpg", "g.tif"}) {
        RgbImage rgb;
        ASSERT_TRUE(LoadImageFile(Path(name), rgb, error)) << name << error;
        // The callback is a plain function pointer, so the lambda can capture nothing and gets
        // this vector through `context`. The vector has to outlive the load.
        std::vector<int> rows;
        XrgbImage words;
        ASSERT_TRUE(LoadImageFileXrgb(
            Path(name), words, error,
            [](int row, int height, void* context) {
                EXPECT_EQ(height, 9);
                static_cast<std::vector<int>*>(context)->push_back(row);
            },
            &rows))
            << name << error;
        ASSERT_EQ(words.width, 13) << name;
        ASSERT_EQ(words.height, 9) << name;
        // The loops below index up to 13 * 9 - 1 = 116, so a wrong size must stop the test here.
        ASSERT_EQ(words.pixels.size(), 13u * 9u) << name;
        for (int row = 0; row < 9; ++row)
            for (int column = 0; column < 13; ++column) {
                const std::uint8_t* p = rgb.Pixel(column, row);
                const std::uint32_t expected = 0xFF000000u | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
                ASSERT_EQ(words.pixels[static_cast<std::size_t>(row) * 13 + column], expected)
                    << name << " at " << column << ", " << row;
            }
        // Only the JPEG decoder reports rows, so the TIFF pass makes no claim about `rows`.
        // Comparing with 0 to 8 in order catches a row that is skipped, repeated or out of order.
        if (std::string(name) == "g.jpg") {
            std::vector<int> expected(9);
            for (int row = 0; row < 9; ++row)
                expected[static_cast<std::size_t>(row)] = row;
            EXPECT_EQ(rows, expected);
        }
    }
}

TEST_F(ImageFileTest, AnImageBeyondTheBoundIsRefusedBeforeItsPixelsAreRead)
{
    // A sparse 60000 x 60000 TIFF: a small file that would need 10 GB.
    CommandOutput("gdal_create -of GTiff -outsize 60000 60000 -bands 3 -co SPARSE_OK=TRUE -co TILED=YES " + Path("huge.tif"));
    // If GDAL had made no file, the load would still fail, but for the wrong reason.
    ASSERT_TRUE(fs::exists(Path("huge.tif")));
    RgbImage image;
    std::string error;
    EXPECT_FALSE(LoadImageFile(Path("huge.tif"), image, error));
    // The limit in the message is the default, 16384 * 16384 = 268435456, against 3600000000
    // pixels in the file.
    EXPECT_EQ(error, "The image is too large to load (60000 x 60000 pixels; at most 268435456 pixels).");
    EXPECT_TRUE(image.pixels.empty());

    ASSERT_TRUE(SaveJpegFile(Path("small.jpg"), Gradient(20, 10), 80, nullptr, error));
    // The picture has 20 * 10 = 200 pixels, so a limit of 199 is one too few and 200 is just
    // enough: the limit itself is allowed.
    EXPECT_FALSE(LoadImageFile(Path("small.jpg"), image, error, 199));
    EXPECT_TRUE(LoadImageFile(Path("small.jpg"), image, error, 200)) << error;
}

TEST_F(ImageFileTest, AFailedSaveLeavesTheOldFile)
{
    std::string error;
    ASSERT_TRUE(SaveTiffFile(Path("keep.tif"), Gradient(4, 4), error));
    const auto size = fs::file_size(Path("keep.tif"));
    RgbImage empty;
    // An image without pixels is refused before the path is touched, by both savers, so the TIFF
    // saved above keeps its size.
    EXPECT_FALSE(SaveTiffFile(Path("keep.tif"), empty, error));
    EXPECT_FALSE(SaveJpegFile(Path("keep.tif"), empty, 80, nullptr, error));
    EXPECT_EQ(fs::file_size(Path("keep.tif")), size);
    // Here the picture is good and encodes in memory; it is the write into a folder that does not
    // exist that fails, hence the different message.
    EXPECT_FALSE(SaveJpegFile(Path("no/such/folder/x.jpg"), Gradient(4, 4), 80, nullptr, error));
    EXPECT_EQ(error, "Failed to write image file.");
}

} // namespace kw_image_file_test
using namespace kw_image_file_test;
