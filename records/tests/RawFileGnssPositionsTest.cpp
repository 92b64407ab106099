// Processing a raw file into grid coordinates from its GNSS epochs (mode 4)
// converts them with the systems its CS and VA records set.
#include "RawFileFixture.h"

#include "platform/base/PathUtil.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace kw_raw_file_gnss_positions_test {

// Checks that GNSS epochs in a raw file become grid coordinates through the horizontal system and
// geoid grid which the same file names. The fixture gives the test an application folder of its
// own, linked to the real mapping data, so conversions can run. Each test writes a plain file,
// processes it first with kModeRecompute and then with kModeGnssPositions, and reads the file back
// from disk, because the results are lines appended to it.
class RawGnssPositions : public RawFileFixture {
protected:
    void SetUp() override
    {
        RawFileFixture::SetUp();
        // Saved before the change below: the folder is set through a free function, so it would
        // outlast this fixture unless TearDown puts it back.
        m_oldAppFolder = ApplicationFolder();
        std::string appFolder = std::string(PathOf("app").c_str());
        // The links need an existing parent, since create_symlink makes no directories.
        std::filesystem::create_directories(appFolder + "/mapping");
        std::filesystem::create_symlink(std::string(KW_MAPPING_DIR) + "/Coordsys", appFolder + "/mapping/Coordsys");
        std::filesystem::create_symlink(
            std::string(KW_MAPPING_DIR) + "/egm96_15.gtx", appFolder + "/mapping/egm96_15.gtx");
        SetApplicationFolder(CString(appFolder.c_str()));
    }
    void TearDown() override
    {
        SetApplicationFolder(m_oldAppFolder);
        RawFileFixture::TearDown();
    }

    CString m_oldAppFolder;
};

TEST_F(RawGnssPositions, EpochsConvertWithTheFilesSystems)
{
    // The GS record stores 1, 1, 1 on purpose: a result near the expected position can then come
    // only from the EP record's latitude, longitude and height.
    std::string bytes = "CS,CO3,ZGUTM WGS84,ZNUTM84-33N,DN\r\n"
                        "HA,N 0.0000,E 0.0000,TH0.0000,TE0.0000,RT0.000000000,SC1.0000000000\r\n"
                        "VA,PV3,N 0.0000,E 0.0000,LZ0.0000,SO0.00000,SA0.00000,GNegm96_15.gtx\r\n"
                        "EP,TM12:00:00.0000,LA52.50000000000,LN13.40000000000,HT100.0000,RN0.0100,RE0.0100,"
                        "RV0.0200,DH0.8,DV1.2,GM4,CL1\r\n"
                        "GS,PN400,N 1.0000,E 1.0000,EL1.0000,--GPS\r\n";
    CString path = PathOf("survey.raw");
    WriteBytes(path, bytes);
    raw->SetEncrypted(0);
    ASSERT_TRUE(raw->OpenAndProcess(path, CRawFile::kModeRecompute));
    EXPECT_STREQ(app->GetHorizontalSystem(), "UTM84-33N");
    ASSERT_TRUE(raw->OpenAndProcess(path, CRawFile::kModeGnssPositions));
    EXPECT_TRUE(boxes.boxes.empty()) << (boxes.boxes.empty() ? "" : boxes.boxes[0].text.c_str());

    // The recomputed position is appended: cs2cs EPSG:4979 to
    // EPSG:32633+5773 gives 391390.731 5817855.241 60.4228.
    std::ifstream in(path.c_str());
    std::string line, adjusted;
    // Keeps the last matching line; rfind with position 0 matches only at the start of a line.
    while (std::getline(in, line))
        if (line.rfind("AP,PN400,", 0) == 0)
            adjusted = line;
    ASSERT_FALSE(adjusted.empty());
    double north = 0, east = 0, elevation = 0;
    ASSERT_EQ(std::sscanf(adjusted.c_str(), "AP,PN400,N %lf,E %lf,EL%lf", &north, &east, &elevation), 3) << adjusted;
    // The tolerances are half a unit in the last decimal of the reference values: three decimals
    // for the plane, four for the elevation.
    EXPECT_NEAR(north, 5817855.241, 0.0005);
    EXPECT_NEAR(east, 391390.731, 0.0005);
    EXPECT_NEAR(elevation, 60.4228, 0.00005);
}

// An epoch without a height, or an offset shot without its instrument or
// target height, gives the stored point no elevation: processing says it
// cannot calculate the point and writes no elevation worked from the mark.
TEST_F(RawGnssPositions, AMissingHeightGivesNoElevation)
{
    struct Case {
        const char* name;
        const char* epochHeight;
        const char* offset; // a GO record, or none
        double elevation; // of the AP record, or the mark for none
    } const cases[] = {
        { "offset with both heights", "HT100.0000", "GO,PN400,AZ0.0000,ZE90.0000,SD5.0000,HI1.500,HR2.000,--\r\n",
            60.4228 + 1.5 - 2.0 },
        { "epoch without height", "HT-99999999.0000", "", cogo_no_value },
        { "offset without instrument height", "HT100.0000",
            "GO,PN400,AZ0.0000,ZE90.0000,SD5.0000,HI-99999999.000,HR2.000,--\r\n", cogo_no_value },
        { "offset without target height", "HT100.0000",
            "GO,PN400,AZ0.0000,ZE90.0000,SD5.0000,HI1.500,HR-99999999.000,--\r\n", cogo_no_value },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = std::string("CS,CO3,ZGUTM WGS84,ZNUTM84-33N,DN\r\n"
                                        "HA,N 0.0000,E 0.0000,TH0.0000,TE0.0000,RT0.000000000,SC1.0000000000\r\n"
                                        "VA,PV3,N 0.0000,E 0.0000,LZ0.0000,SO0.00000,SA0.00000,GNegm96_15.gtx\r\n"
                                        "EP,TM12:00:00.0000,LA52.50000000000,LN13.40000000000,")
            + c.epochHeight + ",RN0.0100,RE0.0100,RV0.0200,DH0.8,DV1.2,GM4,CL1\r\n" + c.offset
            + "GS,PN400,N 1.0000,E 1.0000,EL1.0000,--GPS\r\n";
        CString path = PathOf("survey.raw");
        WriteBytes(path, bytes);
        raw->SetEncrypted(0);
        ASSERT_TRUE(raw->OpenAndProcess(path, CRawFile::kModeRecompute));
        ASSERT_TRUE(raw->OpenAndProcess(path, CRawFile::kModeGnssPositions));

        std::ifstream in(path.c_str());
        std::string line, adjusted, written;
        while (std::getline(in, line)) {
            if (line.rfind("AP,PN400,", 0) == 0)
                adjusted = line;
            // The input itself holds the -99999999 mark in some cases, so only lines absent from
            // it are collected. getline leaves the CR on, and the input has it too, so unchanged
            // lines still match.
            if (bytes.find(line) == std::string::npos)
                written += line + "\n";
        }
        // Searching for part of the mark also catches it when written with another number of
        // decimals.
        EXPECT_EQ(written.find("9999"), std::string::npos) << written;
        if (cogo_is_valid(c.elevation)) {
            double north = 0, east = 0, elevation = 0;
            ASSERT_EQ(std::sscanf(adjusted.c_str(), "AP,PN400,N %lf,E %lf,EL%lf", &north, &east, &elevation), 3)
                << adjusted;
            EXPECT_NEAR(elevation, c.elevation, 0.00005);
        } else {
            // Both halves matter: no AP record may appear, and the failure must be noted in the
            // file.
            EXPECT_TRUE(adjusted.empty()) << adjusted;
            EXPECT_NE(written.find("Unable to calculate point 400"), std::string::npos) << written;
        }
        // The next case writes the same path again, so the raw file is closed first.
        raw->Close();
    }
}

} // namespace kw_raw_file_gnss_positions_test
using namespace kw_raw_file_gnss_positions_test;
