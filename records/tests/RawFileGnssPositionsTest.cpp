// Processing a raw file into grid coordinates from its GNSS epochs (mode 4)
// converts them with the systems its CS and VA records set.
#include "RawFileFixture.h"

#include "platform/base/PathUtil.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace kw_raw_file_gnss_positions_test {

class RawGnssPositions : public RawFileFixture {
protected:
    void SetUp() override
    {
        RawFileFixture::SetUp();
        m_oldAppFolder = ApplicationFolder();
        std::string appFolder = std::string(PathOf("app").c_str());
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
    while (std::getline(in, line))
        if (line.rfind("AP,PN400,", 0) == 0)
            adjusted = line;
    ASSERT_FALSE(adjusted.empty());
    double north = 0, east = 0, elevation = 0;
    ASSERT_EQ(std::sscanf(adjusted.c_str(), "AP,PN400,N %lf,E %lf,EL%lf", &north, &east, &elevation), 3) << adjusted;
    EXPECT_NEAR(north, 5817855.241, 0.0005);
    EXPECT_NEAR(east, 391390.731, 0.0005);
    EXPECT_NEAR(elevation, 60.4228, 0.00005);
}

} // namespace kw_raw_file_gnss_positions_test
using namespace kw_raw_file_gnss_positions_test;
