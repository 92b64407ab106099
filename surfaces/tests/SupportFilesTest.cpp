// Start-up's part in the surface library: the data folder gets the support
// files it lacks, the library starts once from it, and the points the point
// database stores reach the library's registry.
#include "SurfaceEngineFixture.h"

#include "platform/base/PathUtil.h"
#include "surfaces/SurfaceLibrary.h"
#include "surfaces/lf_library.h"
#include "surfaces/engine/lf_surf.h"

#include <sys/stat.h>

namespace kw_support_files_test {

// Exercises the support-file installer, the library's one-time start and its point registry, using
// folders under the fixture's Path. The start test depends on order: lf_initialize reads the
// folder that lf_install_support_files has just filled. The registry test needs neither of them;
// it adds points by surface name, reads them back by name and index, and empties the registry
// again with lf_clear_surfaces.
class SupportFilesTest : public SurfaceEngineFixture { };

TEST_F(SupportFilesTest, MissingFilesComeFromBesideTheProgramElseFromTheProgram)
{
    const std::string program = Path("program");
    const std::string data = Path("data");
    ASSERT_EQ(::mkdir(program.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(data.c_str(), 0755), 0);
    // LF.QCF is found although the installed name is lf.qcf, and StdLF.cls counts as present for
    // stdlf.cls. Of the three support files one is copied from here, one comes from the program's
    // own bytes and one is left alone, hence 2.
    WriteBytes(program + "/LF.QCF", "interval = 4\r\n");
    WriteBytes(data + "/StdLF.cls", "1 2 3");
    EXPECT_EQ(lf_install_support_files(program.c_str(), data.c_str()), 2);
    EXPECT_EQ(ReadBytes(data + "/lf.qcf"), "interval = 4\r\n");
    EXPECT_EQ(ReadBytes(data + "/msgfile.qlb"), Shipped("msgfile.qlb"));
    EXPECT_EQ(ReadBytes(data + "/StdLF.cls"), "1 2 3");
    EXPECT_FALSE(FileExists(CString((data + "/stdlf.cls").c_str())));
    // Nothing is missing now.
    EXPECT_EQ(lf_install_support_files(program.c_str(), data.c_str()), 0);
    // No data folder, nothing written.
    EXPECT_EQ(lf_install_support_files(program.c_str(), Path("none").c_str()), 0);
}

TEST_F(SupportFilesTest, TheLibraryStartsFromTheDataFolder)
{
    const std::string data = Path("data");
    ASSERT_EQ(::mkdir(data.c_str(), 0755), 0);
    // With a null program folder the program itself is the source, so all three files are written.
    ASSERT_EQ(lf_install_support_files(nullptr, data.c_str()), 3);
    ASSERT_EQ(lf_initialize(data.c_str()), 1);
    EXPECT_TRUE(boxes.shown.empty()) << BoxTexts();
    EXPECT_EQ(lf_state.lf_config_path, data + "/lf.qcf");
    EXPECT_STREQ(lf_msg(394), "Yes");
    EXPECT_STREQ(lf_opt.cmapfile, "stdlf.cls");
    EXPECT_EQ(lf_state.colour_table[0], 170);
    // Started once: a second call changes nothing.
    lf_opt.interval = 9;
    // The interval of 9 set by hand survives, and the support folder below is still the first one.
    EXPECT_EQ(lf_initialize(Path("elsewhere").c_str()), 1);
    EXPECT_EQ(lf_opt.interval, 9.0);
    EXPECT_EQ(cad_support_folder(), data);
}

TEST_F(SupportFilesTest, StoredPointsGoIntoTheRegistry)
{
    // Point i is (i, 2i, 100 + i), so the last index, 39, reads back as 39, 78, 139, and 40 is
    // past the end.
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(lf_add_point_to_surface("Ground", i, 2.0 * i, 100.0 + i), 1);
    const surf* ground = surf_find("GROUND");
    ASSERT_NE(ground, nullptr);
    EXPECT_STREQ(ground->name, "GROUND");
    EXPECT_EQ(lf_surface_point_count("ground"), 40u);
    double east = 0, north = 0, elevation = 0;
    ASSERT_EQ(lf_get_surface_point("Ground", 39, &east, &north, &elevation), 1);
    EXPECT_EQ(east, 39);
    EXPECT_EQ(north, 78);
    EXPECT_EQ(elevation, 139);
    EXPECT_EQ(lf_get_surface_point("Ground", 40, &east, &north, &elevation), 0);
    EXPECT_EQ(lf_add_point_to_surface(nullptr, 0, 0, 0), 0);
    EXPECT_EQ(lf_add_point_to_surface(".", 0, 0, 0), 0);
    EXPECT_EQ(lf_surface_point_count("."), 0u);
    lf_clear_surfaces();
    EXPECT_EQ(lf_surface_point_count("Ground"), 0u);
    EXPECT_EQ(surf_root.next, nullptr);
}

} // namespace kw_support_files_test
using namespace kw_support_files_test;
