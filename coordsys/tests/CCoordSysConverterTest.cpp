// The conversion service: WGS84 to the project grid and back through the
// vertical system, conversions between two systems, scale and convergence,
// earth-centred positions, the lists of the dialogs, and what happens with
// bad input or a busy service.
#include "CoordSysFixture.h"

#include "platform/sync/NamedMutex.h"
#include "platform/win/Controls.h"
#include "platform/win/UiDriver.h"

#include <algorithm>
#include <atomic>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <thread>

namespace kw_c_coord_sys_converter_test {

// Adds nothing to the fixture but a suite name. A test that calls Open itself starts without
// chosen systems; the others go through UseSystems with a horizontal key and a vertical name.
class ConverterTest : public CoordSysFixture {};

TEST_F(ConverterTest, OpenNeedsTheDictionaryFile)
{
    // The dictionary has to be gone before Open runs, because it is Open that reports the loss, by
    // answering 0 and showing one message box.
    std::filesystem::remove(mapping + "/Coordsys");
    EXPECT_EQ(converter->Open("Coordinate Systems"), 0);
    // An assertion rather than an expectation: with no box recorded, the lines below would index
    // an empty list.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_STREQ(boxes.boxes[0].text, "Unable to open coordinate system files.");
    EXPECT_STREQ(boxes.boxes[0].caption, "Coordinate Systems");
    // Until the systems are set every conversion to the grid fails.
    double north = 0;
    EXPECT_EQ(converter->GeodeticToGrid(52.5, 13.4, 100.0, &north, nullptr, nullptr), CCoordSysConverter::kFailed);
}

TEST_F(ConverterTest, ASouthOrientedProjectionIsReportedAsSuch)
{
    // Before any system is set nothing is south-oriented.
    EXPECT_EQ(converter->IsSouthOriented(), 0);
    // Hartebeesthoek94 / Lo19: "Transverse Mercator (South Orientated)",
    // axes westing and southing (projinfo EPSG:2048). cs2cs EPSG:4326
    // EPSG:2048 gives 48243.449 3320218.651 at 30 S 18.5 E and -48243.449 at
    // 19.5 E: the grid grows to the west and to the south.
    UseSystems("EPSG:2048", "Ellipsoidal");
    EXPECT_EQ(converter->IsSouthOriented(), 1);
    double north = 0, east = 0;
    ASSERT_EQ(converter->GeodeticToGrid(-30.0, 18.5, 0.0, &north, &east, nullptr), CCoordSysConverter::kConverted);
    EXPECT_NEAR(east, 48243.449, 0.0005);
    EXPECT_NEAR(north, 3320218.651, 0.0005);
    // The two longitudes lie half a degree either side of the 19 E meridian, so the easting must
    // keep its size and change its sign: 48243.449 west of it, -48243.449 east of it.
    ASSERT_EQ(converter->GeodeticToGrid(-30.0, 19.5, 0.0, &north, &east, nullptr), CCoordSysConverter::kConverted);
    EXPECT_NEAR(east, -48243.449, 0.0005);

    // projinfo gives the axes: +axis=wsu for Lo31, swu for S-JTSK / Krovak
    // (southing and westing), enu for UTM and for Krovak East North.
    const struct {
        const char* key;
        int south;
    } systems[] = { { "EPSG:32633", 0 }, { "EPSG:2054", 1 }, { "EPSG:5513", 1 }, { "EPSG:5514", 0 },
        { "LL84", 0 } };
    // One converter goes through all the systems, so the flag has to follow each change. The step
    // from EPSG:5513 to EPSG:5514 catches a flag that stays at 1 once it has been set.
    for (const auto& system : systems) {
        UseSystems(system.key, "Ellipsoidal");
        EXPECT_EQ(converter->IsSouthOriented(), system.south) << system.key;
    }
}

TEST_F(ConverterTest, EllipsoidalHeightsPassUnchangedBothWays)
{
    UseSystems("EPSG:32633", "Ellipsoidal");
    double north = 0, east = 0, elevation = 0;
    ASSERT_EQ(converter->GeodeticToGrid(52.5, 13.4, 100.0, &north, &east, &elevation), CCoordSysConverter::kConverted);
    EXPECT_NEAR(north, 5817855.241, 0.0005);
    EXPECT_NEAR(east, 391390.731, 0.0005);
    // Compared exactly, while the plan position has a tolerance: with ellipsoidal heights no
    // arithmetic may touch the value, not even a rounding step.
    EXPECT_EQ(elevation, 100.0);
    double lat = 0, lon = 0, h = 0;
    // The grid position just computed goes straight back in. The 1e-9 degree allowed below is
    // about a tenth of a millimetre on the ground.
    ASSERT_EQ(converter->GridToGeodetic(north, east, elevation, &lat, &lon, &h), CCoordSysConverter::kConverted);
    EXPECT_NEAR(lat, 52.5, 1e-9);
    EXPECT_NEAR(lon, 13.4, 1e-9);
    EXPECT_EQ(h, 100.0);
    // Null outputs are simply not written.
    EXPECT_EQ(converter->GeodeticToGrid(52.5, 13.4, 100.0, nullptr, nullptr, nullptr), CCoordSysConverter::kConverted);
}

TEST_F(ConverterTest, AGeoidGivesOrthometricElevations)
{
    UseSystems("EPSG:32633", "egm96_15.gtx");
    double north = 0, east = 0, elevation = 0;
    ASSERT_EQ(converter->GeodeticToGrid(52.5, 13.4, 100.0, &north, &east, &elevation), CCoordSysConverter::kConverted);
    // The geoid lies 100 - 60.4228 = 39.5772 m above the ellipsoid here, and that separation is
    // subtracted on the way to the grid.
    EXPECT_NEAR(elevation, 60.4228, 0.00005); // cs2cs EPSG:4979 EPSG:4326+5773
    double lat = 0, lon = 0, h = 0;
    // The way back starts from the reference elevation, not from the computed one, so an error in
    // the first step cannot cancel out here: 60.4228 + 39.5772 gives 100 again.
    ASSERT_EQ(converter->GridToGeodetic(north, east, 60.4228, &lat, &lon, &h), CCoordSysConverter::kConverted);
    EXPECT_NEAR(h, 100.0, 0.00005);
    EXPECT_EQ(converter->GetVerticalName(), CString("egm96_15.gtx"));
}

// A position without a height (a receiver or an older raw file that gives
// none) converts its plan position and has no elevation, in both directions
// and with either vertical system: never the mark less a geoid separation.
TEST_F(ConverterTest, APositionWithoutAHeightHasNoElevation)
{
    // Both vertical systems are needed: the ellipsoidal one hands heights through, while the geoid
    // does arithmetic on them and could turn the mark into an ordinary-looking number.
    for (const char* vertical : { "Ellipsoidal", "egm96_15.gtx" }) {
        SCOPED_TRACE(vertical);
        UseSystems("EPSG:32633", vertical);
        double north = 0, east = 0, elevation = 0;
        ASSERT_EQ(converter->GeodeticToGrid(52.5, 13.4, cogo_no_value, &north, &east, &elevation),
            CCoordSysConverter::kConverted);
        EXPECT_NEAR(north, 5817855.241, 0.0005);
        EXPECT_NEAR(east, 391390.731, 0.0005);
        // Validity is asked of cogo_is_valid, so the test does not depend on how a missing value
        // is represented.
        EXPECT_FALSE(cogo_is_valid(elevation)) << elevation;
        double lat = 0, lon = 0, h = 0;
        // The mark itself is passed again instead of the elevation above, which keeps the two
        // directions independent of each other.
        ASSERT_EQ(converter->GridToGeodetic(north, east, cogo_no_value, &lat, &lon, &h),
            CCoordSysConverter::kConverted);
        EXPECT_NEAR(lat, 52.5, 1e-9);
        EXPECT_NEAR(lon, 13.4, 1e-9);
        EXPECT_FALSE(cogo_is_valid(h)) << h;
    }
}

TEST_F(ConverterTest, TheProjectsSystemsComeFromTheApplication)
{
    // Open is called directly, without UseSystems, so the systems used below can only be those
    // that UseProjectSystems takes from the application.
    ASSERT_EQ(converter->Open("Test"), 1);
    app->SetHorizontalSystem("UTM84-33N"); // a name an older raw file carries
    app->SetVerticalSystem("egm96_15.gtx");
    EXPECT_EQ(converter->UseProjectSystems(0), 1);
    double north = 0;
    EXPECT_EQ(converter->GeodeticToGrid(52.5, 13.4, 0.0, &north, nullptr, nullptr), CCoordSysConverter::kConverted);
    // The same northing that EPSG:32633 gives for this position, which shows that the older name
    // leads to the same grid.
    EXPECT_NEAR(north, 5817855.241, 0.0005);
    app->SetHorizontalSystem("NO-SUCH-KEY");
    // With 0 an unknown key is simply answered with 0, and the caller has to deal with it.
    EXPECT_EQ(converter->UseProjectSystems(0), 0);
    // With 1 the settings dialog runs instead, and the answer is 1: the crew
    // takes the system it shows (OK is the only way out), which the project
    // and the service then use.
    std::string shown;
    // This has to be arranged before the next call, which runs the dialog and comes back only
    // after it has been accepted. The string is filled in meanwhile and read afterwards.
    AcceptSettingsDialogOnceOpen(shown);
    EXPECT_EQ(converter->UseProjectSystems(1), 1);
    ASSERT_FALSE(shown.empty()) << "the settings dialog was shown";
    EXPECT_EQ(std::string(app->GetHorizontalSystem()), shown);
    EXPECT_EQ(std::string(converter->GetHorizontalKey()), shown);
}

TEST_F(ConverterTest, AnApplicationFolderWithSpacesStillReadsItsGeoid)
{
    // In a PROJ parameter string a space ends a value and a plus sign begins a parameter, so a
    // folder name with both is the hard case for the path of a grid.
    std::string spaced = folder + "/My Apps +1";
    std::filesystem::create_directories(spaced);
    // The whole folder is moved, not copied. Nothing is left at the old place, so a geoid read
    // from there could not make the test pass.
    std::filesystem::rename(mapping, spaced + "/mapping");
    SetApplicationFolder(CString(spaced.c_str()));
    UseSystems("EPSG:32633", "egm96_15.gtx");
    double elevation = 0;
    ASSERT_EQ(converter->GeodeticToGrid(52.5, 13.4, 100.0, nullptr, nullptr, &elevation), CCoordSysConverter::kConverted);
    // The plan position would convert without the geoid; only this elevation proves that the grid
    // file was read from the new folder.
    EXPECT_NEAR(elevation, 60.4228, 0.00005);
}

TEST_F(ConverterTest, PositionsOutsideTheSystemsAreaConvertWithAWarning)
{
    // UTM zone 33 is centred on 15 E, so 25 E is ten degrees off. At 52.5 N that is roughly 680
    // km, which added to the false easting of 500 km gives an easting of about 1,180 km, hence the
    // limit of 1,000,000 below.
    UseSystems("EPSG:32633", "Ellipsoidal");
    double north = -1, east = -1;
    EXPECT_EQ(converter->GeodeticToGrid(52.5, 25.0, 0.0, &north, &east, nullptr), CCoordSysConverter::kOutsideRange);
    // The -1 set above must be gone: a result outside the range still writes its outputs, whereas
    // a failed conversion leaves them alone.
    EXPECT_GT(east, 1000000.0);
    double lat = 0, lon = 0;
    EXPECT_EQ(converter->GridToGeodetic(north, east, 0.0, &lat, &lon, nullptr), CCoordSysConverter::kOutsideRange);
    EXPECT_NEAR(lon, 25.0, 1e-8);
}

TEST_F(ConverterTest, AGeoidThatIsGoneLeavesTheNameAndFailsBothWays)
{
    UseSystems("EPSG:32633", "egm96_15.gtx");
    // A failed change of geoid keeps the last good name on display but leaves the service unable
    // to convert, so the name alone does not tell whether heights are available.
    EXPECT_EQ(converter->SetSystems("EPSG:32633", "gone.byn"), 0);
    EXPECT_EQ(converter->GetVerticalName(), CString("egm96_15.gtx"));
    const CString text = "Invalid geoid file or the position is outside of the geoid grid extents.";
    // No output is asked for, not even the elevation, and the call still fails: the missing geoid
    // blocks the whole conversion, not just its height.
    EXPECT_EQ(converter->GeodeticToGrid(52.5, 13.4, 100.0, nullptr, nullptr, nullptr), CCoordSysConverter::kFailed);
    EXPECT_EQ(converter->GetLastMessage(), text);
    // A named geoid that is not loaded would give wrong heights silently.
    converter->SetSystems("EPSG:32633", "Ellipsoidal");
    // The good geoid is loaded once more before the missing one is named, so the reverse direction
    // is tested from a fresh change and not from the failure above.
    converter->SetSystems("EPSG:32633", "egm96_15.gtx");
    converter->SetSystems("EPSG:32633", "gone.byn");
    double h = -1;
    EXPECT_EQ(converter->GridToGeodetic(5817855.241, 391390.731, 60.0, nullptr, nullptr, &h), CCoordSysConverter::kFailed);
    EXPECT_EQ(converter->GetLastMessage(), text);
    // The starting value of -1 is still there, so a failed conversion does not write to its
    // output.
    EXPECT_EQ(h, -1);
}

TEST_F(ConverterTest, GeoidNamesThatCouldLeaveTheDictionaryFolderAreRefused)
{
    // A readable geoid beside the dictionary folder that must stay unread.
    std::string command = std::string("/usr/bin/python3 ") + KW_TESTDATA + "/geoid/write_geoid_grids.py "
        + KW_MAPPING_DIR + "/egm96_15.gtx " + folder + " 45 55 5 15";
    // The file has to exist, or "../region.byn" would be turned down merely because there is
    // nothing to read.
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_EQ(converter->Open("Test"), 1);
    // The names cover a parent folder, an absolute path, a subfolder, a backslash as separator,
    // the bare parent entry and two control characters (code 1 and a tab).
    for (const char* name : { "../region.byn", "../x", "/etc/passwd", "sub/region.byn", "..\\region.byn",
             "region\x01.byn", "..", "a\tb" }) {
        EXPECT_EQ(converter->SetSystems("EPSG:32633", name), 0) << name;
        // Checking the message separates a refusal of the name from a failure to read the file,
        // since both answer 0.
        EXPECT_NE(converter->GetLastMessage().Find("is not a file name of the dictionary folder"), -1) << name;
    }
    EXPECT_EQ(converter->GetVerticalName(), CString(""));
    // The same file inside the folder is taken.
    std::filesystem::copy_file(folder + "/region.byn", mapping + "/region.byn");
    // The contents are the ones refused a moment ago under "../region.byn", so only the form of
    // the name made the difference.
    EXPECT_EQ(converter->SetSystems("EPSG:32633", "region.byn"), 1);
}

TEST_F(ConverterTest, LayoutsWithoutAPublicDescriptionAreRefusedWhenLoaded)
{
    ASSERT_EQ(converter->Open("Test"), 1);
    for (const char* name : { "canada.geo", "osgm02.bos" }) {
        // The stream is a temporary that closes at the end of this statement, so all 1000 zero
        // bytes are on disk before SetSystems looks. The file exists, so the refusal is not about
        // a missing one.
        std::ofstream(mapping + "/" + name, std::ios::binary) << std::string(1000, '\0');
        EXPECT_EQ(converter->SetSystems("EPSG:32633", name), 0) << name;
        EXPECT_EQ(converter->GetLastMessage(),
            CString("Invalid geoid file or the position is outside of the geoid grid extents."));
    }
    // Not offered as vertical systems; the GeoTIFF grids PROJ reads are.
    std::ofstream(mapping + "/local.tif", std::ios::binary) << std::string(10, '\0');
    // The list goes by file name and not by content: local.tif holds ten zero bytes and still
    // appears, while canada.geo and osgm02.bos are in the same folder and must not.
    std::vector<CString> names = converter->GetVerticalSystems();
    EXPECT_EQ(names, (std::vector<CString> { "Ellipsoidal", "egm96_15.gtx", "local.tif" }));
}

TEST_F(ConverterTest, BadInputFailsWithAMessage)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ASSERT_EQ(converter->Open("Test"), 1);
    EXPECT_EQ(converter->SetSystems("NO-SUCH-KEY", "Ellipsoidal"), 0);
    EXPECT_NE(converter->GetLastMessage().Find("does not define \"NO-SUCH-KEY\""), -1);
    // An empty key and a null one are both answered with 0, so a caller may pass on a key that was
    // never chosen.
    EXPECT_EQ(converter->SetSystems("", "Ellipsoidal"), 0);
    EXPECT_EQ(converter->SetSystems(nullptr, "Ellipsoidal"), 0);
    // A valid system must be in place from here on. Without it the conversions below would fail
    // for want of a system and prove nothing about the coordinates.
    ASSERT_EQ(converter->SetSystems("EPSG:32633", "Ellipsoidal"), 1);
    struct Case {
        double lat, lon, h;
    };
    // Each row has one bad value: a NaN latitude, an infinite longitude, a NaN height, a latitude
    // just past the pole and one far beyond it. A NaN height fails the whole conversion, unlike
    // the mark for a missing height, which lets the plan position through.
    const Case cases[] = { { nan, 13.4, 0 }, { 52.5, INFINITY, 0 }, { 52.5, 13.4, nan }, { 90.5, 13.4, 0 },
        { -1e10, 13.4, 0 } };
    for (const Case& c : cases) {
        // Set anew for every case, so the check for 123 shows that this very call left the output
        // alone.
        double north = 123;
        EXPECT_EQ(converter->GeodeticToGrid(c.lat, c.lon, c.h, &north, nullptr, nullptr), CCoordSysConverter::kFailed);
        EXPECT_EQ(north, 123);
        EXPECT_NE(converter->GetLastMessage().Find("Invalid coordinate system selected."), -1);
    }
    double lat = 0;
    EXPECT_EQ(converter->GridToGeodetic(nan, 391390.0, 0.0, &lat, nullptr, nullptr), CCoordSysConverter::kFailed);
    double a = 52.5, b = 13.4, h = 0, n = 0, e = 0, z = 0;
    EXPECT_EQ(converter->ConvertBetweenSystems("LL84", &a, &b, &h, "NO-SUCH-KEY", &n, &e, &z, 1),
        CCoordSysConverter::kFailed);
    // Shared by both calls below and checked once at the end: neither an unknown key nor a NaN
    // northing may write to it.
    double value = 7;
    EXPECT_EQ(converter->GetConvergence("NO-SUCH-KEY", 0, 0, &value), CCoordSysConverter::kFailed);
    EXPECT_EQ(converter->GetScaleFactor("EPSG:32633", nan, 391390.0, &value), CCoordSysConverter::kFailed);
    EXPECT_EQ(value, 7);
}

TEST_F(ConverterTest, ABusyServiceAnswersFourWithABusyMessage)
{
    UseSystems("EPSG:32633", "Ellipsoidal");
    // Latitude 99 fails and leaves its own message behind, so the text about a busy service found
    // later must come from the blocked call.
    converter->GeodeticToGrid(99.0, 13.4, 0.0, nullptr, nullptr, nullptr); // a stale failure
    std::atomic<bool> held { false };
    std::thread holder([&] {
        // Another user of the service's named mutex.
        std::shared_ptr<NamedMutex> lock = NamedMutex::Open("ConvertMutex");
        ASSERT_EQ(lock.get(), converter->GetConvertMutex());
        // The flag is raised only after the guard has the lock. The test waits for the flag, since
        // a conversion started earlier could take the mutex first and succeed.
        NamedMutexLock guard(lock.get(), kWaitForever);
        held = true;
        // The lock must be held for longer than the converter is willing to wait. If it were
        // released sooner, the call would get its turn and convert. Keep this well above the 190
        // ms checked below.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    });
    while (!held)
        std::this_thread::yield();
    double north = 5;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(converter->GeodeticToGrid(52.5, 13.4, 0.0, &north, nullptr, nullptr), CCoordSysConverter::kFailed);
    // Taken before the join, so the time is that of the call alone and not of the remaining hold.
    auto waited = std::chrono::steady_clock::now() - start;
    // Only non-fatal checks stand between the start of the thread and this join: a fatal one would
    // leave the function and destroy a thread that is still joinable, which ends the process.
    holder.join();
    EXPECT_GE(waited, std::chrono::milliseconds(190));
    EXPECT_EQ(north, 5);
    EXPECT_NE(converter->GetLastMessage().Find("busy"), -1);
    // The same call succeeds once the lock is free, so being busy leaves no lasting failure
    // behind.
    EXPECT_EQ(converter->GeodeticToGrid(52.5, 13.4, 0.0, &north, nullptr, nullptr), CCoordSysConverter::kConverted);
}

TEST_F(ConverterTest, BetweenTwoSystemsHeightsGoThroughTheCalculatorGeoids)
{
    ASSERT_EQ(converter->Open("Test"), 1);
    // The first geoid belongs to system 1 and the second to system 2. Heights of LL84 therefore
    // count from the geoid and those of the grid from the ellipsoid: 60.4228 + 39.5772 = 100.
    converter->OpenCalculatorGeoids("egm96_15.gtx", "Ellipsoidal");
    double lat = 52.5, lon = 13.4, height = 60.4228, north = 0, east = 0, elevation = 0;
    // Both sides are passed by pointer, and the last argument decides which is read and which is
    // written: 1 converts from the first system to the second, 2 the other way round.
    ASSERT_EQ(converter->ConvertBetweenSystems("LL84", &lat, &lon, &height, "EPSG:32633", &north, &east, &elevation, 1),
        CCoordSysConverter::kConverted);
    EXPECT_NEAR(north, 5817855.241, 0.0005);
    EXPECT_NEAR(east, 391390.731, 0.0005);
    EXPECT_NEAR(elevation, 100.0, 0.00005);
    // And back: system 2 into system 1.
    lat = lon = height = 0;
    // The values of system 1 were set to zero above, so the old input cannot be mistaken for the
    // result.
    ASSERT_EQ(converter->ConvertBetweenSystems("LL84", &lat, &lon, &height, "EPSG:32633", &north, &east, &elevation, 2),
        CCoordSysConverter::kConverted);
    EXPECT_NEAR(lat, 52.5, 1e-9);
    EXPECT_NEAR(lon, 13.4, 1e-9);
    EXPECT_NEAR(height, 60.4228, 0.00005);
    converter->CloseCalculatorGeoids();
    height = 60.0;
    converter->ConvertBetweenSystems("LL84", &lat, &lon, &height, "EPSG:32633", &north, &east, &elevation, 1);
    // Without calculator geoids the height crosses over unchanged, hence the exact comparison; a
    // geoid still loaded would have given about 99.58.
    EXPECT_EQ(elevation, 60.0);
}

TEST_F(ConverterTest, ConvergenceScaleAndEarthCentredPositions)
{
    UseSystems("EPSG:32633", "Ellipsoidal");
    double gamma = 0, k = 0;
    // The point is 1.6 degrees west of the central meridian of 15 E, and 1.6 times the sine of
    // 52.5 degrees is about 1.27. West of the meridian the convergence is negative.
    ASSERT_EQ(converter->GetConvergence("EPSG:32633", 5817855.241, 391390.731, &gamma), 1);
    ASSERT_EQ(converter->GetScaleFactor("EPSG:32633", 5817855.241, 391390.731, &k), 1);
    EXPECT_NEAR(gamma, -1.26949, 5e-6);
    EXPECT_NEAR(k, 0.99974479, 5e-9);
    // This factor runs the opposite way to GetScaleFactor: it is the reciprocal, 1 / 0.99974479 or
    // about 1.00025528, so the two must not be exchanged in a calculation.
    EXPECT_NEAR(converter->GetProjectionScaleFactor(52.5, 13.4), 1.0 / 0.99974479, 5e-9);
    double x = 0, y = 0, z = 0;
    // On the equator at longitude zero the position lies on the X axis, so X is just the
    // semi-major axis of the ellipsoid.
    ASSERT_EQ(converter->GeodeticToEcef(0.0, 0.0, 0.0, &x, &y, &z), 1);
    EXPECT_NEAR(x, 6378137.0, 0.001);
    EXPECT_NEAR(y, 0.0, 0.001);
    EXPECT_NEAR(z, 0.0, 0.001);
    double lat = 1, lon = 1, h = 1;
    // A point on the polar axis at the semi-minor axis: latitude 90, height 0. The longitude is
    // not checked because it has no meaning at the pole.
    ASSERT_EQ(converter->EcefToGeodetic(0.0, 0.0, 6356752.314245, &lat, &lon, &h), 1);
    EXPECT_NEAR(lat, 90.0, 1e-9);
    EXPECT_NEAR(h, 0.0, 0.001);
    // At the pole R is the semi-minor axis.
    EXPECT_NEAR(converter->GetElevationScaleFactor(90.0, 0.0, 100.0), (6356752.314245 + 100.0) / 6356752.314245, 1e-12);
    // The factor is returned directly, without a separate result code, so an impossible latitude
    // is reported as -1, a value no real factor can take.
    EXPECT_EQ(converter->GetElevationScaleFactor(95.0, 0.0, 100.0), -1.0);
}

// Runs a command and reads the numbers of its first output line.
std::vector<double> ToolLine(const std::string& command)
{
    // Stays empty when the command cannot be started. Callers therefore check the size before they
    // index the result.
    std::vector<double> numbers;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return numbers;
    char line[512] = "";
    if (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream tokens(line);
        std::string token;
        while (tokens >> token) {
            char* end = nullptr;
            double v = std::strtod(token.c_str(), &end);
            // A token counts only if strtod consumed all of it, so words and marks such as "*" are
            // dropped. That shortens the list and moves later numbers forward, another reason for
            // callers to check the size.
            if (end == token.c_str() + token.size())
                numbers.push_back(v);
        }
    }
    pclose(pipe);
    return numbers;
}

TEST_F(ConverterTest, AGridInUsSurveyFeetIsHandedOutInMetres)
{
    // NAD83 / California zone 3 (ftUS), as a raw file's CS record or a
    // default may name it: cs2cs answers in US survey feet.
    UseSystems("EPSG:2227", "Ellipsoidal");
    // The US survey foot is defined as 1200/3937 m, about 0.3048006 m. At northings of hundreds of
    // kilometres its small difference from the international foot of 0.3048 m would far exceed the
    // tolerance below.
    const double usFoot = 1200.0 / 3937.0;
    const std::vector<double> feet = ToolLine("echo '37.5 -122.0 100' | cs2cs -d 8 EPSG:4326 EPSG:2227");
    ASSERT_EQ(feet.size(), 3u);
    double north = 0, east = 0, elevation = 0;
    ASSERT_EQ(converter->GeodeticToGrid(37.5, -122.0, 100.0, &north, &east, &elevation), 1)
        << converter->GetLastMessage().c_str();
    // For this grid cs2cs prints the easting first, while the converter's outputs begin with the
    // northing, so the indexes are crossed on purpose.
    EXPECT_NEAR(east, feet[0] * usFoot, 1e-6);
    EXPECT_NEAR(north, feet[1] * usFoot, 1e-6);
    // The foot applies to the plan axes only. A height converted along with them would read about
    // 328 here.
    EXPECT_EQ(elevation, 100.0);
    double lat = 0, lon = 0, h = 0;
    ASSERT_EQ(converter->GridToGeodetic(north, east, elevation, &lat, &lon, &h), 1);
    EXPECT_NEAR(lat, 37.5, 1e-9);
    EXPECT_NEAR(lon, -122.0, 1e-9);
    // Convergence and scale are read from the same grid position in metres.
    double gamma = 0, k = 0;
    ASSERT_EQ(converter->GetConvergence("EPSG:2227", north, east, &gamma), 1);
    ASSERT_EQ(converter->GetScaleFactor("EPSG:2227", north, east, &k), 1);
    // The two factors come by different routes, one from the grid position and one from latitude
    // and longitude, and must be reciprocal. A grid position taken as feet would be a different
    // place with a different factor.
    EXPECT_NEAR(k, 1.0 / converter->GetProjectionScaleFactor(37.5, -122.0), 1e-9);
    // A band around 1 catches a unit that slipped into the factor itself, which would show as
    // about 0.3 or 3.3.
    EXPECT_GT(k, 0.9999);
    EXPECT_LT(k, 1.0001);
}

TEST_F(ConverterTest, AbsurdGridPositionsAreNotReportedAsConverted)
{
    const char* systems[] = { "EPSG:32633", "EPSG:27700" };
    // A quarter of a meridian is about 10,000 km, so even the smallest of these, 20,000 km, lies
    // far beyond the pole.
    const double northings[] = { 1e9, 1e8, 2e7 };
    for (const char* key : systems) {
        UseSystems(key, "Ellipsoidal");
        for (double northing : northings) {
            SCOPED_TRACE(std::string(key) + " N " + std::to_string(northing));
            converter->GeodeticToGrid(99.0, 13.4, 0.0, nullptr, nullptr, nullptr); // a stale message
            // Kept for comparison: the message after the grid conversion must differ from this
            // one, so a result without a message of its own is noticed.
            const CString before = converter->GetLastMessage();
            double lat = 0, lon = 0;
            const int result = converter->GridToGeodetic(northing, 500000.0, 0.0, &lat, &lon, nullptr);
            // Either answer will do, a failure or a warning; what must not happen is a plain
            // success with a latitude and longitude that look usable.
            EXPECT_TRUE(result == CCoordSysConverter::kFailed || result == CCoordSysConverter::kOutsideRange)
                << result << " at " << lat << " " << lon;
            EXPECT_FALSE(converter->GetLastMessage().IsEmpty());
            EXPECT_NE(converter->GetLastMessage(), before);
            // Nor do they have a convergence.
            double gamma = 0;
            EXPECT_NE(converter->GetConvergence(key, northing, 500000.0, &gamma), CCoordSysConverter::kConverted);
        }
    }
}

TEST_F(ConverterTest, BritishGridPositionsCloseTheirRoundTripOrSayTheyAreOutside)
{
    // 10,000 positions over the whole area of use of the British National
    // Grid, its offshore rim included, where the datum transformation of
    // the grid's own datum covers only the land.
    UseSystems("EPSG:27700", "Ellipsoidal");
    // The fixed seed repeats the same positions on each run with a given library, so a failure can
    // be reproduced.
    std::mt19937 random(27700);
    std::uniform_real_distribution<double> latitude(49.75, 61.01), longitude(-9.01, 2.01);
    int closed = 0, warned = 0;
    for (int i = 0; i < 10000; ++i) {
        const double lat = latitude(random), lon = longitude(random);
        double north = 0, east = 0;
        const int there = converter->GeodeticToGrid(lat, lon, 0.0, &north, &east, nullptr);
        ASSERT_NE(there, CCoordSysConverter::kFailed) << lat << " " << lon;
        double backLat = 0, backLon = 0;
        const int back = converter->GridToGeodetic(north, east, 0.0, &backLat, &backLon, nullptr);
        ASSERT_NE(back, CCoordSysConverter::kFailed) << lat << " " << lon;
        // The difference in degrees becomes metres at 111,320 m per degree. A degree of longitude
        // shrinks with the cosine of the latitude, to about 55,660 m at 60 N.
        const double apart = std::hypot((backLat - lat) * 111320.0,
            (backLon - lon) * 111320.0 * std::cos(lat * 3.14159265358979323846 / 180.0));
        // Closed means within one centimetre. A latitude that is off by 1e-7 degrees, about 1.1
        // cm, already falls into the other branch, where one of the two conversions must have
        // warned.
        if (apart <= 0.01) {
            ++closed;
        } else {
            ++warned;
            EXPECT_TRUE(there == CCoordSysConverter::kOutsideRange || back == CCoordSysConverter::kOutsideRange)
                << lat << " " << lon << " comes back " << apart << " m away with " << there << " and " << back;
        }
    }
    // Without this the test would also pass if the converter missed everywhere and always warned;
    // more than nine tenths of the positions have to come back.
    EXPECT_GT(closed, 9000);
}

TEST_F(ConverterTest, LondonOnTheBritishGridIsInsideItsRangeAndClosesItsRoundTrip)
{
    // PROJ's own round trip through the datum step misses some of these by
    // a little over a millimetre; cs2cs gives the grid position.
    UseSystems("EPSG:27700", "Ellipsoidal");
    const struct {
        double latitude, longitude;
    } places[] = { { 51.4771, -0.0005 }, { 51.000635, -0.451624 }, { 52.425724, 0.507285 }, { 50.480727, 0.934927 },
        { 51.5072, -0.1276 } };
    for (const auto& p : places) {
        SCOPED_TRACE(std::to_string(p.latitude) + " " + std::to_string(p.longitude));
        char command[200];
        std::snprintf(command, sizeof command, "echo '%.9f %.9f 0' | cs2cs -d 6 EPSG:4326 EPSG:27700", p.latitude,
            p.longitude);
        const std::vector<double> reference = ToolLine(command);
        // Only the easting and northing are used. The height given to cs2cs is 0 and the
        // converter's is 45, so heights are not comparable here.
        ASSERT_GE(reference.size(), 2u);
        double north = 0, east = 0;
        EXPECT_EQ(converter->GeodeticToGrid(p.latitude, p.longitude, 45.0, &north, &east, nullptr),
            CCoordSysConverter::kConverted)
            << static_cast<const char*>(converter->GetLastMessage());
        // Asked directly after the conversion, as the answer concerns the last one made.
        EXPECT_FALSE(converter->LastConversionDidNotClose());
        EXPECT_NEAR(east, reference[0], 0.002);
        EXPECT_NEAR(north, reference[1], 0.002);
    }
}

TEST_F(ConverterTest, ConvergenceAndGridScaleAreThoseOfTheSystemsOwnDatum)
{
    // Gauss-Krüger zone 3 on DHDN: cs2cs takes the WGS84 position onto DHDN,
    // GeographicLib's transverse Mercator on Bessel 1841 gives the factors
    // there.
    UseSystems("EPSG:31467", "Ellipsoidal");
    // Twelve decimals keep the rounding of the shifted latitude and longitude far below the
    // tolerances of the factors computed from them.
    const std::vector<double> dhdn = ToolLine("echo '50.5 8.2 0' | cs2cs -d 12 EPSG:4326 EPSG:4314");
    ASSERT_EQ(dhdn.size(), 3u);
    char command[200];
    // The reference projection uses central meridian 9 E and scale 1 on the Bessel ellipsoid, and
    // takes the latitude and longitude already shifted to DHDN.
    std::snprintf(command, sizeof command,
        "echo '%.12f %.12f' | TransverseMercatorProj -l 9 -k 1 -e 6377397.155 1/299.1528128 -p 12", dhdn[0], dhdn[1]);
    const std::vector<double> reference = ToolLine(command);
    // The four numbers are easting, northing, convergence and scale; only the last two are used.
    ASSERT_EQ(reference.size(), 4u);
    // The converter is given the WGS84 position, not the shifted one, so it has to make the datum
    // step itself to match the reference.
    EXPECT_NEAR(1.0 / converter->GetProjectionScaleFactor(50.5, 8.2), reference[3], 1e-8);
    double north = 0, east = 0;
    ASSERT_EQ(converter->GeodeticToGrid(50.5, 8.2, 0.0, &north, &east, nullptr), 1);
    double gamma = 0, k = 0;
    ASSERT_EQ(converter->GetConvergence("EPSG:31467", north, east, &gamma), 1);
    ASSERT_EQ(converter->GetScaleFactor("EPSG:31467", north, east, &k), 1);
    // Expect a value near -0.62: the point is 0.8 degrees west of 9 E, and 0.8 times the sine of
    // 50.5 degrees is about 0.617.
    EXPECT_NEAR(gamma, reference[2], 1e-6);
    EXPECT_NEAR(k, reference[3], 1e-8);
}

TEST_F(ConverterTest, TheDialogsListsComeFromTheDictionary)
{
    // A small dictionary with tab-separated fields, so each answer below can be traced to one
    // line. It has a system in feet, one with an empty description, and two whose last field says
    // ELLIPSOID or DATUM.
    std::ofstream(mapping + "/Coordsys.own")
        << "GROUP\tLL\tLatitude/Longitude\n"
           "GROUP\tZA\tSouth Africa\n"
           "SYS\tLL84\tLL\tDEGREE\tLL\tWorld Geodetic System 1984\tWGS 84\t-180\t-90\t180\t90\tEPSG:4326\n"
           "SYS\tLO19\tZA\tMETER\tSOTM\tHartebeesthoek94\tLo19, Meter\t18\t-35\t20\t-28\tEPSG:2048\n"
           "SYS\tZAFT\tZA\tFOOT\tTM\tHartebeesthoek94\tSome feet system\t18\t-35\t20\t-28\tEPSG:2048\n"
           "SYS\tZA31\tZA\tMETER\tTM\tHartebeesthoek94\t\t30\t-35\t32\t-28\tEPSG:2054\n"
           "SYS\tZAEL\tZA\tMETER\tTM\tClarke 1880\tOn its ellipsoid\t30\t-35\t32\t-28\tEPSG:2054\tELLIPSOID\n"
           "SYS\tZADT\tZA\tMETER\tTM\tHartebeesthoek94\tOn its datum\t30\t-35\t32\t-28\tEPSG:2054\tDATUM\n";
    std::filesystem::remove(mapping + "/Coordsys");
    std::filesystem::rename(mapping + "/Coordsys.own", mapping + "/Coordsys");
    // Open follows the exchange of the files, so the lists come from the small dictionary and not
    // from the one the fixture supplied.
    ASSERT_EQ(converter->Open("Test"), 1);
    char text[101];
    // Groups are counted from 0 in file order: 1 is South Africa, and 2 is already past the end.
    ASSERT_EQ(converter->GetGroupDescription(1, text, sizeof text), 1);
    EXPECT_STREQ(text, "South Africa");
    EXPECT_EQ(converter->GetGroupDescription(2, text, sizeof text), 0);
    // The last argument selects what is copied: 1 gives the key of the group, 0 its description.
    EXPECT_EQ(converter->FindGroupOfSystem("LO19", text, 1), 1);
    EXPECT_STREQ(text, "ZA");
    EXPECT_EQ(converter->FindGroupOfSystem("LO19", text, 0), 1);
    EXPECT_STREQ(text, "South Africa");
    EXPECT_EQ(converter->FindGroupOfSystem("NOPE", text, 0), 0);
    // An unknown system clears the buffer, so the group found before does not linger. GetSystemAt
    // behaves differently: a negative index leaves its buffer as it was.
    EXPECT_STREQ(text, "");
    char key[103] = "unchanged";
    int south = -1;
    converter->GetSystemAt(1, -1, key, &south);
    EXPECT_STREQ(key, "unchanged");
    converter->GetSystemAt(1, 0, key, &south);
    EXPECT_STREQ(key, "LO19");
    EXPECT_EQ(south, 1);
    // Index 2 is ZA31 because ZAFT, the system in feet, still occupies index 1. Indexes count all
    // systems of the group, whether or not a list offers them.
    converter->GetSystemAt(1, 2, key, &south);
    EXPECT_STREQ(key, "ZA31");
    // The flag follows the grid's axes, as the map's arrow does: EPSG:2054
    // (Lo31) runs west and south whatever projection key the line gives.
    EXPECT_EQ(south, 1);
    // The dictionary says "Lo19, Meter"; the unit is taken off and the datum goes on a line of its
    // own.
    EXPECT_EQ(converter->DescribeSystem("LO19"), CString("Lo19\r\nDatum: Hartebeesthoek94"));
    // With an empty description the first line is left out altogether instead of staying blank.
    EXPECT_EQ(converter->DescribeSystem("ZA31"), CString("Datum: Hartebeesthoek94"));
    // A system referenced to an ellipsoid alone says so.
    EXPECT_EQ(converter->DescribeSystem("ZAEL"), CString("On its ellipsoid\r\nEllipsoid: Clarke 1880"));
    EXPECT_EQ(converter->DescribeSystem("ZADT"), CString("On its datum\r\nDatum: Hartebeesthoek94"));
    EXPECT_EQ(converter->DescribeSystem("NOPE"), CString(""));
    EXPECT_EQ(converter->IsGeographic("LL84"), 1);
    EXPECT_EQ(converter->IsGeographic("LO19"), 0);
}

} // namespace kw_c_coord_sys_converter_test
using namespace kw_c_coord_sys_converter_test;

namespace kw_c_coord_sys_converter_test {

// Adds a real combo box to the fixture. The converter fills it, Items reads the texts back, and
// the data of each item carries the dictionary index that the converter's other calls expect.
class ConverterLists : public CoordSysFixture {
protected:
    void SetUp() override
    {
        CoordSysFixture::SetUp();
        // Has to come before the first window is created, so that the tests need no display.
        UiUseHeadless(640, 480);
        ASSERT_TRUE(host.CreateEx(
            0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr));
        // Without CBS_SORT the items keep the order in which they were added, so the order seen by
        // the tests is the converter's own.
        ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(0, 0, 200, 200), &host, 1));
        ASSERT_EQ(converter->Open("Test"), 1);
    }
    void TearDown() override
    {
        // The windows go first, while the fixture's application and converter still exist.
        UiDestroyAllWindows();
        CoordSysFixture::TearDown();
    }

    std::vector<CString> Items()
    {
        std::vector<CString> items;
        for (int i = 0; i < combo.GetCount(); ++i) {
            CString text;
            combo.GetLBText(i, text);
            items.push_back(text);
        }
        return items;
    }

    CWnd host;
    CComboBox combo;
};

TEST_F(ConverterLists, GroupsLeaveOutLatitudeLongitudeWhenAsked)
{
    converter->ListGroups(&combo, "France", 0);
    std::vector<CString> all = Items();
    EXPECT_NE(std::find(all.begin(), all.end(), CString("Latitude/Longitude")), all.end());
    CString chosen;
    combo.GetLBText(combo.GetCurSel(), chosen);
    EXPECT_EQ(chosen, CString("France"));
    // A name that is not in the list falls back to the first entry, so there is a selection in any
    // case.
    converter->ListGroups(&combo, "no such group", 1);
    std::vector<CString> projected = Items();
    // Exactly one group may disappear; a filter that removed more would fail here.
    EXPECT_EQ(projected.size() + 1, all.size());
    EXPECT_EQ(std::find(projected.begin(), projected.end(), CString("Latitude/Longitude")), projected.end());
    EXPECT_EQ(combo.GetCurSel(), 0);
}

TEST_F(ConverterLists, SystemsInFeetAreNotOfferedAndIndexesStayThoseOfTheGroup)
{
    char group[101];
    // The group is looked up through one of its systems, so the test need not know its
    // description. The text found then selects the group in the list.
    ASSERT_EQ(converter->FindGroupOfSystem("EPSG:2154", group, 0), 1);
    converter->ListGroups(&combo, group, 0);
    // The index is saved now because the same combo box is refilled several times before it is
    // used.
    int groupIndex = static_cast<int>(combo.GetItemData(combo.GetCurSel()));
    // The United States group holds the same zone in US feet and in metres.
    ASSERT_EQ(converter->FindGroupOfSystem("EPSG:2229", group, 0), 1); // California zone 5 (US feet)
    converter->ListGroups(&combo, group, 0);
    int usIndex = static_cast<int>(combo.GetItemData(combo.GetCurSel()));
    converter->ListSystems(&combo, usIndex, "EPSG:26945");
    std::vector<CString> systems = Items();
    EXPECT_EQ(std::find(systems.begin(), systems.end(), CString("EPSG:2229")), systems.end());
    CString chosen;
    combo.GetLBText(combo.GetCurSel(), chosen);
    EXPECT_EQ(chosen, CString("EPSG:26945")); // California zone 5 in metres
    char key[103];
    // The item data, not the position in the list, leads back to the system. Once systems in feet
    // are left out the two differ: in a group of metre, feet and metre systems, the second item
    // listed has index 2.
    converter->GetSystemAt(usIndex, static_cast<int>(combo.GetItemData(combo.GetCurSel())), key, nullptr);
    EXPECT_STREQ(key, "EPSG:26945");
    converter->ListSystems(&combo, groupIndex, "EPSG:2154");
    combo.GetLBText(combo.GetCurSel(), chosen);
    EXPECT_EQ(chosen, CString("EPSG:2154"));
    // A geographic system is offered.
    converter->ListGroups(&combo, "Latitude/Longitude", 0);
    converter->ListSystems(&combo, static_cast<int>(combo.GetItemData(combo.GetCurSel())), "LL84");
    combo.GetLBText(combo.GetCurSel(), chosen);
    EXPECT_EQ(chosen, CString("LL84"));
}

TEST_F(ConverterLists, VerticalSystemsListEllipsoidalFirstAndTheGeoidFiles)
{
    // One byte of content is enough, as the list does not open the file; the capital letters test
    // the comparison of names.
    std::ofstream(mapping + "/Local.BYN") << "x";
    converter->ListVerticalSystems(&combo, "local.byn");
    std::vector<CString> items = Items();
    // Ellipsoidal, the file just written and the geoid the fixture provides.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], CString("Ellipsoidal"));
    EXPECT_EQ(items[1], CString("Local.BYN"));
    EXPECT_EQ(combo.GetCurSel(), 1);
    converter->ListVerticalSystems(&combo, "ellipsoidal"); // exact for this one
    // Geoid files are matched without regard to case, but "ellipsoidal" does not match
    // "Ellipsoidal". Nothing is then selected, and the earlier choice does not remain.
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
}

} // namespace kw_c_coord_sys_converter_test
using namespace kw_c_coord_sys_converter_test;
