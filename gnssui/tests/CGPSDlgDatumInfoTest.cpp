// The Position Information dialog: what each row shows for fixed, float,
// DGPS and no-solution data, the red invalid rows, the black lines between
// the blocks, and that a refresh rewrites only what changed.
#include "GnssInfoTestSupport.h"

#include "coordsys/CLTParamDlg.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_job.h"
#include "gnssui/CGPSDlgDatumInfo.h"
#include "platform/base/PathUtil.h"

#include <filesystem>

namespace kw_cgps_dlg_datum_info_test {

// Feeds made-up solutions through a fake receiver and checks the text, colour and separating line
// of each affected row in the position grid. SetUp connects the receiver and names the project's
// coordinate systems, but the converter stays closed until a test calls OpenProjection. A test
// feeds its data first and then opens the dialog with Run, whose lambda reads cells through Value
// and Colour. Fixed is the common starting solution, which several tests fill in and then partly
// overwrite.
class DatumInfoTest : public GnssInfoTest {
protected:
    void SetUp() override
    {
        GnssInfoTest::SetUp();
        receiver = ConnectInfo();
        app->SetHorizontalSystem("EPSG:32760");
        app->SetVerticalSystem("Ellipsoidal");
    }
    void TearDown() override
    {
        GnssInfoTest::TearDown();
        // The folder name is set only by OpenProjection, so tests without a projection skip this
        // and leave the application folder alone.
        if (!folder.empty()) {
            SetApplicationFolder(oldFolder);
            std::error_code error;
            // The error code form does not throw file system errors out of the teardown. The
            // mapping data is reached through a symbolic link, and remove_all deletes the link,
            // not the files behind it.
            std::filesystem::remove_all(folder, error);
        }
    }
    // The project's systems (UTM zone 60 south) opened in the converter.
    void OpenProjection()
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/kw_datuminfo_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        std::filesystem::create_directories(folder + "/mapping");
        std::filesystem::create_symlink(
            std::string(KW_MAPPING_DIR) + "/Coordsys", folder + "/mapping/Coordsys");
        // The old folder is read before it is replaced, since TearDown needs it to switch back.
        oldFolder = ApplicationFolder();
        SetApplicationFolder(CString(folder.c_str()));
        CCoordSysConverter* converter = app->GetGnssController()->GetConverter();
        ASSERT_EQ(converter->Open("test"), 1);
        // These are the same two systems that SetUp gives the application; the names shown and the
        // coordinates calculated only fit together while both places agree.
        ASSERT_EQ(converter->SetSystems("EPSG:32760", "Ellipsoidal"), 1);
    }
    // A fixed solution near Wellington at 2026-03-01 12:34:56.
    static void Fixed(CGnssData& d)
    {
        CGnssSolution* s = d.GetSolution();
        // The dialog shows 32768 as "RTK Fixed". Other tests replace it with 2048 for float or 2
        // for no solution.
        s->Type = 32768;
        s->Latitude = -41.2865;
        s->Longitude = 174.7762;
        s->Height = 25.5;
        // The two horizontal deviations differ on purpose, so that the test can tell that the
        // larger one, 0.020, is shown.
        s->SigmaLatitude = 0.012;
        s->SigmaLongitude = 0.020;
        s->SigmaHeight = 0.031;
        // The squares 9 + 16 + 144 add up to 169, so the baseline length is exactly 13.
        s->Baseline[0] = 3;
        s->Baseline[1] = 4;
        s->Baseline[2] = 12;
        s->Time.Set(2026, 3, 1, 12, 34, 56);
        // The third decimal is there to show the rounding: 1.456 must appear as 1.46.
        d.GetSatList()->Pdop = 1.456;
        d.GetSatList()->SatellitesUsed = 11;
    }
    // Runs the dialog; `step` acts inside it.
    void Run(const std::function<void(CGPSDlgDatumInfo&)>& step)
    {
        RunInside<CGPSDlgDatumInfo>(Nothing, step);
    }
    std::string Value(CGPSDlgDatumInfo& d, int row)
    {
        // A row constant is not used as a grid line directly; GetRowIndex translates it. Column 0
        // holds the label and column 1 the value.
        return std::string(d.GetGrid().GetItemText(d.GetRowIndex(row), 1));
    }
    COLORREF Colour(CGPSDlgDatumInfo& d, int row)
    {
        return d.GetGrid().GetItemFgColour(d.GetRowIndex(row), 1);
    }

    InfoReceiver* receiver = nullptr;
    std::string folder;
    CString oldFolder;
};

TEST_F(DatumInfoTest, NoSolutionMarksPositionAndQualityRowsRedAndKeepsTheRest)
{
    receiver->Feed([](CGnssData& d) {
        d.GetSolution()->Type = 2;
        // This is the start of GPS time, which the date and time rows must treat as missing. They
        // then hold a single space, not an empty text.
        d.GetSolution()->Time.Set(1980, 1, 6, 0, 0, 0);
    });
    Run([&](CGPSDlgDatumInfo& d) {
        std::vector<std::string> labels = Column(d.GetGrid(), 0);
        // The fixed indices below need all 17 labels. A failed assertion returns from the lambda
        // only, and the dialog run goes on to its end.
        ASSERT_EQ(labels.size(), 17u);
        EXPECT_EQ(labels[0], "Latitude");
        EXPECT_EQ(labels[5], "Northing");
        EXPECT_EQ(labels[6], "Easting");
        EXPECT_EQ(labels[7], "Elevation");
        EXPECT_EQ(labels[16], "UTC Time");
        for (int row = 0; row < CGPSDlgDatumInfo::RowCount; ++row) {
            SCOPED_TRACE(row);
            // Both ranges rest on the order of the row constants. A row inserted within one of
            // them would be expected to turn red without a solution.
            const bool invalid = row <= CGPSDlgDatumInfo::RowAxis2
                || (row >= CGPSDlgDatumInfo::RowSolution && row <= CGPSDlgDatumInfo::RowSatellites);
            if (invalid) {
                EXPECT_EQ(Value(d, row), "Invalid Position");
                EXPECT_EQ(Colour(d, row), RGB(255, 0, 0));
            }
            // The blocks end under rows 5, 10 and 15, in both cells.
            const bool end = row == CGPSDlgDatumInfo::RowBaseline
                || row == CGPSDlgDatumInfo::RowVerticalSystem || row == CGPSDlgDatumInfo::RowSatellites;
            // Rows inside a block are checked for the default colour too, so a line in the wrong
            // place fails as well as a missing one.
            for (int col = 0; col < 2; ++col)
                EXPECT_EQ(d.GetGrid().GetItemBottomLineColour(d.GetRowIndex(row), col),
                    end ? RGB(0, 0, 0) : CLR_GRID_DEFAULT);
        }
        EXPECT_EQ(Value(d, CGPSDlgDatumInfo::RowHorizontalSystem), "EPSG:32760");
        EXPECT_EQ(Value(d, CGPSDlgDatumInfo::RowVerticalSystem), "Ellipsoidal");
        // The reset time is no time yet.
        EXPECT_EQ(Value(d, CGPSDlgDatumInfo::RowDate), " ");
        EXPECT_EQ(Value(d, CGPSDlgDatumInfo::RowTime), " ");
    });
}

// A project without a vertical system shows an empty "Vert System" value;
// the grid block still ends under it.
TEST_F(DatumInfoTest, AnEmptyValueStillEndsItsBlock)
{
    app->SetVerticalSystem("");
    receiver->Feed(Fixed);
    Run([&](CGPSDlgDatumInfo& d) {
        EXPECT_EQ(Value(d, CGPSDlgDatumInfo::RowVerticalSystem), "");
        for (int col = 0; col < 2; ++col)
            EXPECT_EQ(
                d.GetGrid().GetItemBottomLineColour(d.GetRowIndex(CGPSDlgDatumInfo::RowVerticalSystem), col),
                RGB(0, 0, 0));
    });
}

TEST_F(DatumInfoTest, BaselineIsShownOnlyForRtkWithAVector)
{
    // A baseline needs both an RTK type and a vector other than zero. The first case has the type
    // but no vector; the last two have a vector of length 5 but types 32 and 8, which are not RTK.
    struct Case {
        int type;
        double dx, dy, dz;
        const char* shown;
    } cases[] = {
        { 32768, 0, 0, 0, "Not Applicable" },
        { 32768, 3, 4, 12, "13.000" },
        { 2048, 3, 4, 0, "5.000" },
        { 32, 3, 4, 0, "Not Applicable" },
        { 8, 3, 4, 0, "Not Applicable" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        receiver->Feed([&](CGnssData& d) {
            // Fixed fills the whole solution first; called after the assignments below, it would
            // overwrite the type and vector of the case.
            Fixed(d);
            d.GetSolution()->Type = c.type;
            d.GetSolution()->Baseline[0] = c.dx;
            d.GetSolution()->Baseline[1] = c.dy;
            d.GetSolution()->Baseline[2] = c.dz;
        });
        std::string shown;
        Run([&](CGPSDlgDatumInfo& d) { shown = Value(d, CGPSDlgDatumInfo::RowBaseline); });
        // rfind with position 0 finds the text only at the very start, so this is a "begins with"
        // check that allows a unit after the number.
        EXPECT_EQ(shown.rfind(c.shown, 0), 0u) << shown;
    }
}

TEST_F(DatumInfoTest, FixedSolutionInGridAndGeodeticForm)
{
    OpenProjection();
    receiver->Feed(Fixed);
    Run([&](CGPSDlgDatumInfo& d) {
        // 0.2865 degrees are 17.19 minutes, and 0.19 minutes are 11.4 seconds; the minus becomes
        // the S. The literal is split after the degree sign because the digits that follow would
        // otherwise be read as part of the hex escape.
        EXPECT_EQ(Value(d, CGPSDlgDatumInfo::RowLatitude),
            "S41\xB0"
            "17'11.40000\"");
        // 0.7762 degrees are 46.572 minutes, and 0.572 minutes are 34.32 seconds.
        EXPECT_EQ(Value(d, CGPSDlgDatumInfo::RowLongitude),
            "E174\xB0"
            "46'34.32000\"");
        EXPECT_EQ(Value(d, CGPSDlgDatumInfo::RowHeight).rfind("25.500", 0), 0u)
            << Value(d, CGPSDlgDatumInfo::RowHeight);
        // The larger of the two horizontal deviations.
        EXPECT_EQ(Value(d, CGPSDlgDatumInfo::RowSigmaHorizontal).rfind("0.020", 0), 0u);
        EXPECT_EQ(Value(d, CGPSDlgDatumInfo::RowSigmaVertical).rfind("0.031", 0), 0u);
        EXPECT_EQ(Value(d, CGPSDlgDatumInfo::RowSolution), "RTK Fixed");
        EXPECT_EQ(Value(d, CGPSDlgDatumInfo::RowPdop), "1.46");
        EXPECT_EQ(Value(d, CGPSDlgDatumInfo::RowSatellites), "11");
        EXPECT_EQ(Value(d, CGPSDlgDatumInfo::RowDate), "2026-03-01");
        EXPECT_EQ(Value(d, CGPSDlgDatumInfo::RowTime), "12:34:56");
        // UTM zone 60 south of -41.2865, 174.7762 (PROJ's cs2cs EPSG:4326
        // EPSG:32760 gives 313781.070 E, 5427052.795 N).
        EXPECT_EQ(Value(d, CGPSDlgDatumInfo::RowAxis0).rfind("5427052.795", 0), 0u)
            << Value(d, CGPSDlgDatumInfo::RowAxis0);
        EXPECT_EQ(Value(d, CGPSDlgDatumInfo::RowAxis1).rfind("313781.070", 0), 0u)
            << Value(d, CGPSDlgDatumInfo::RowAxis1);
        EXPECT_EQ(Value(d, CGPSDlgDatumInfo::RowAxis2).rfind("25.500", 0), 0u)
            << Value(d, CGPSDlgDatumInfo::RowAxis2);
        EXPECT_EQ(Colour(d, CGPSDlgDatumInfo::RowAxis0), CLR_GRID_DEFAULT);
    });
}

// A position a hair south and west of zero, a height a hair below it and
// a DOP that shows zero: the texts show zero, on the equator and the prime
// meridian, without a sign, in metres and in US feet.
TEST_F(DatumInfoTest, ValuesThatShowZeroCarryNoSign)
{
    for (int unit : { CUnitsSettings::kUnitMetre, CUnitsSettings::kUnitUsFoot }) {
        SCOPED_TRACE(unit);
        app->GetUnitsSettings()->SetDistanceUnits(unit, 0);
        receiver->Feed([](CGnssData& d) {
            Fixed(d);
            CGnssSolution* s = d.GetSolution();
            // 1e-11 degrees are 0.000000036 seconds, far below the five decimals shown. The side
            // letter has to follow the rounded value, giving N and E and not S and W.
            s->Latitude = -1e-11;
            s->Longitude = -1e-11;
            s->Height = -0.0001; // -0.0003 US feet
            d.GetSatList()->Pdop = -0.004;
        });
        Run([&](CGPSDlgDatumInfo& d) {
            EXPECT_EQ(Value(d, CGPSDlgDatumInfo::RowLatitude),
                "N0\xB0"
                "00'00.00000\"");
            EXPECT_EQ(Value(d, CGPSDlgDatumInfo::RowLongitude),
                "E0\xB0"
                "00'00.00000\"");
            EXPECT_EQ(Value(d, CGPSDlgDatumInfo::RowHeight).rfind("0.000", 0), 0u)
                << Value(d, CGPSDlgDatumInfo::RowHeight);
            EXPECT_EQ(Value(d, CGPSDlgDatumInfo::RowPdop), "0.00");
        });
        // A true value below zero keeps its side and sign.
        receiver->Feed([](CGnssData& d) {
            Fixed(d);
            CGnssSolution* s = d.GetSolution();
            // 0.0006 seconds do show at five decimals, so the S must stay. The height of -0.0006 m
            // rounds to -0.001 in metres; in US feet it is about -0.00197 and rounds to -0.002.
            s->Latitude = -0.0006 / 3600.0;
            s->Height = -0.0006;
        });
        const char* below = unit == CUnitsSettings::kUnitMetre ? "-0.001" : "-0.002";
        Run([&](CGPSDlgDatumInfo& d) {
            EXPECT_EQ(Value(d, CGPSDlgDatumInfo::RowLatitude),
                "S0\xB0"
                "00'00.00060\"");
            EXPECT_EQ(Value(d, CGPSDlgDatumInfo::RowHeight).rfind(below, 0), 0u)
                << Value(d, CGPSDlgDatumInfo::RowHeight);
        });
    }
}

TEST_F(DatumInfoTest, WithoutAProjectionTheGridRowsAreInvalidInRed)
{
    // SetUp has named the systems but no converter has been opened. The position itself is good,
    // so only the three grid rows turn red and the latitude keeps its default colour.
    receiver->Feed(Fixed);
    Run([&](CGPSDlgDatumInfo& d) {
        for (int row = CGPSDlgDatumInfo::RowAxis0; row <= CGPSDlgDatumInfo::RowAxis2; ++row) {
            EXPECT_EQ(Value(d, row), "Invalid Coordinate System");
            EXPECT_EQ(Colour(d, row), RGB(255, 0, 0));
        }
        EXPECT_EQ(Colour(d, CGPSDlgDatumInfo::RowLatitude), CLR_GRID_DEFAULT);
    });
}

TEST_F(DatumInfoTest, LocalTransformationIsNamedAndApplied)
{
    OpenProjection();
    CLTParamDlg* transformation = app->GetLTParamDlg();
    // The reset comes before the shifts are written, so that the two translations are the only
    // change to the projected position.
    transformation->Reset();
    cogo_job_rec* job = app->GetJobSettings();
    // The shifts are added to the projected values: 5427052.795 - 1000 = 5426052.795 north and
    // 313781.070 + 100 = 313881.070 east.
    job->localization.translation_north = -1000.0;
    job->localization.translation_east = 100.0;
    receiver->Feed(Fixed);
    Run([&](CGPSDlgDatumInfo& d) {
        EXPECT_EQ(Value(d, CGPSDlgDatumInfo::RowHorizontalSystem), "Locally Transformed");
        EXPECT_EQ(Value(d, CGPSDlgDatumInfo::RowAxis0).rfind("5426052.795", 0), 0u)
            << Value(d, CGPSDlgDatumInfo::RowAxis0);
        EXPECT_EQ(Value(d, CGPSDlgDatumInfo::RowAxis1).rfind("313881.070", 0), 0u)
            << Value(d, CGPSDlgDatumInfo::RowAxis1);
    });
    transformation->Reset();
}

TEST_F(DatumInfoTest, ARefreshRewritesOnlyChangedCellsAndDropsTheRed)
{
    receiver->Feed([](CGnssData& d) { d.GetSolution()->Type = 2; });
    Run([&](CGPSDlgDatumInfo& d) {
        CGridCtrl& grid = d.GetGrid();
        // A mark on an unchanged cell survives the next tick.
        grid.SetItemFgColour(d.GetRowIndex(CGPSDlgDatumInfo::RowVerticalSystem), 1, RGB(1, 2, 3));
        // The new data arrives while the dialog is open. It changes the solution and latitude
        // texts but not the vertical system, so the marked cell shows whether the tick also writes
        // cells whose text is the same.
        receiver->Feed(Fixed);
        // The refresh hangs on the dialog's timer: the clock has to move on by a second and the
        // messages have to be pumped before the grid can change.
        UiAdvanceClock(1000);
        UiPumpUntilIdle();
        EXPECT_EQ(grid.GetItemFgColour(d.GetRowIndex(CGPSDlgDatumInfo::RowVerticalSystem), 1), RGB(1, 2, 3));
        EXPECT_EQ(Value(d, CGPSDlgDatumInfo::RowSolution), "RTK Fixed");
        EXPECT_EQ(Colour(d, CGPSDlgDatumInfo::RowSolution), CLR_GRID_DEFAULT);
        EXPECT_EQ(Colour(d, CGPSDlgDatumInfo::RowLatitude), CLR_GRID_DEFAULT);
        // The receiver goes: the values stay.
        app->GetGnssController()->Disconnect();
        // This tick runs without a receiver and must neither clear the grid nor mark it invalid.
        UiAdvanceClock(1000);
        UiPumpUntilIdle();
        EXPECT_EQ(Value(d, CGPSDlgDatumInfo::RowSolution), "RTK Fixed");
    });
}

TEST_F(DatumInfoTest, RendersForEveryScreen)
{
    struct Data {
        const char* name;
        std::function<void(CGnssData&)> fill;
    } data[] = {
        { "fixed", Fixed },
        { "float",
            [](CGnssData& d) {
                Fixed(d);
                d.GetSolution()->Type = 2048;
            } },
        { "nosolution", [](CGnssData& d) { d.GetSolution()->Type = 2; } },
    };
    // Opened once for all three pictures; without it the grid rows would show an invalid
    // coordinate system even for the fixed solution.
    OpenProjection();
    for (const Data& one : data) {
        receiver->Feed(one.fill);
        RenderInside<CGPSDlgDatumInfo>(std::string("position_") + one.name, Nothing);
    }
}

} // namespace kw_cgps_dlg_datum_info_test
using namespace kw_cgps_dlg_datum_info_test;
