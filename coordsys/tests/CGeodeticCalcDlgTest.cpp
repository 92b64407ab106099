// The Geodetic Calculator: conversions both ways through the boxes, the
// geoid on one side, the coordinate order, information, a new choice of
// systems and failures. Reference values from PROJ's cs2cs:
//   echo "52.5 13.4 100" | cs2cs -f %.4f EPSG:4326 EPSG:32633
//     391390.7313 5817855.2408
//   echo "52.5 13.4 0" | cs2cs -f %.4f EPSG:4979 EPSG:4326+5773
//     -39.5772 (the EGM96 separation there)
#include "CoordSysDialogFixture.h"

#include "coordsys/CCoordSysPickerDlg.h"
#include "coordsys/CGeodeticCalcDlg.h"
#include "foundation/UnitsSettings.h"
#include "ui/ToolButton.h"
#include "ui/tests/DialogDriving.h"

#include <cmath>

namespace kw_c_geodetic_calc_dlg_test {

class GeodeticCalcDlgTest : public CoordSysDialogFixture, protected DialogDriving {
protected:
    void SetUp() override
    {
        CoordSysDialogFixture::SetUp();
        units = app->GetUnitsSettings();
        units->SetCoordinateOrder(1);
        Systems("LL84", "Ellipsoidal", "UTM84-33N", "Ellipsoidal");
    }

    void Systems(const char* h1, const char* v1, const char* h2, const char* v2)
    {
        app->SetGeoCalcHorz1(h1);
        app->SetGeoCalcVert1(v1);
        app->SetGeoCalcHorz2(h2);
        app->SetGeoCalcVert2(v2);
    }

    // Puts values into a side as if typed: shown in the boxes, which are
    // read back when the focus leaves them.
    static void Put(CGeodeticCalcDlg& dialog, int side, double first, double second, double height)
    {
        dialog.SetValue(side, 0, first);
        dialog.SetValue(side, 1, second);
        dialog.SetValue(side, 2, height);
        dialog.UpdateDisplay();
    }

    static void Click(CGeodeticCalcDlg& dialog, UINT id)
    {
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(dialog.GetDlgItem(id)->GetSafeHwnd()));
    }

    static std::string Text(CGeodeticCalcDlg& dialog, UINT id)
    {
        CString text;
        dialog.GetDlgItem(id)->GetWindowText(text);
        return std::string(text);
    }

    // Runs the calculator with `work` inside it, then closes it.
    void Run(CGeodeticCalcDlg& dialog, const std::function<void()>& work)
    {
        UiQueueIdleAction([&] {
            work();
            dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }

    CUnitsSettings* units = nullptr;
};

TEST_F(GeodeticCalcDlgTest, ARoundTripReturnsTheInputWithinAMillimetre)
{
    CGeodeticCalcDlg dialog;
    Run(dialog, [&] {
        Put(dialog, 0, 52.5, 13.4, 100.0);
        Click(dialog, CGeodeticCalcDlg::IdConvert1To2);
        EXPECT_NEAR(dialog.GetValue(1, 0), 5817855.2408, 0.0005);
        EXPECT_NEAR(dialog.GetValue(1, 1), 391390.7313, 0.0005);
        EXPECT_EQ(dialog.GetValue(1, 2), 100.0); // both ellipsoidal: carried over
        // The source survives; back from the grid side over a cleared side 1.
        Type(dialog, CGeodeticCalcDlg::IdFirst1, "");
        Type(dialog, CGeodeticCalcDlg::IdSecond1, "");
        EXPECT_EQ(dialog.GetValue(0, 0), CGeodeticCalcDlg::kUnset);
        Click(dialog, CGeodeticCalcDlg::IdConvert2To1);
        // One millimetre is about 9e-9 degrees of latitude.
        EXPECT_NEAR(dialog.GetValue(0, 0), 52.5, 9e-9);
        EXPECT_NEAR(dialog.GetValue(0, 1), 13.4, 9e-9 / std::cos(52.5 * M_PI / 180.0));
        EXPECT_NEAR(dialog.GetValue(0, 2), 100.0, 0.001);
    });
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(GeodeticCalcDlgTest, TypedGridValuesFollowTheCoordinateOrder)
{
    units->SetCoordinateOrder(2); // east before north
    CGeodeticCalcDlg dialog;
    Run(dialog, [&] {
        EXPECT_EQ(Text(dialog, CGeodeticCalcDlg::IdFirstLabel2), "Easting");
        EXPECT_EQ(Text(dialog, CGeodeticCalcDlg::IdSecondLabel2), "Northing");
        EXPECT_EQ(Text(dialog, CGeodeticCalcDlg::IdFirstLabel1), "Latitude");
        Type(dialog, CGeodeticCalcDlg::IdFirst2, "391390.7313");
        Type(dialog, CGeodeticCalcDlg::IdSecond2, "5817855.2408");
        Type(dialog, CGeodeticCalcDlg::IdHeight2, "12.5");
        EXPECT_NEAR(dialog.GetValue(1, 0), 5817855.2408, 1e-6); // northing
        EXPECT_NEAR(dialog.GetValue(1, 1), 391390.7313, 1e-6);
        Click(dialog, CGeodeticCalcDlg::IdConvert2To1);
        EXPECT_NEAR(dialog.GetValue(0, 0), 52.5, 1e-8);
        EXPECT_NEAR(dialog.GetValue(0, 1), 13.4, 1e-8);
        // Converting back fills the grid side in the same order.
        Put(dialog, 1, CGeodeticCalcDlg::kUnset, CGeodeticCalcDlg::kUnset, 12.5);
        Click(dialog, CGeodeticCalcDlg::IdConvert1To2);
        EXPECT_NE(Text(dialog, CGeodeticCalcDlg::IdFirst2).find("391390."), std::string::npos);
        EXPECT_NE(Text(dialog, CGeodeticCalcDlg::IdSecond2).find("5817855."), std::string::npos);
    });
}

// A position typed with more digits than the boxes show, converted, then
// every box of both sides left again without typing: both sides keep their
// values (whole seconds of latitude, feet to 2 or 3 decimals; a south
// latitude gives a negative northing, whose sign must stay).
TEST_F(GeodeticCalcDlgTest, BoxesClickedThroughKeepTheTypedAndConvertedDigits)
{
    const struct {
        int unit, decimals;
        const char *latitude, *longitude, *height;
        double lat, lon, metres;
    } cases[] = {
        { CUnitsSettings::kUnitUsFoot, 2, "N52 30 12.3456", "E13 24 56.789", "100.1234",
            52 + 30 / 60.0 + 12.3456 / 3600.0, 13 + 24 / 60.0 + 56.789 / 3600.0, 100.1234 * 1200.0 / 3937.0 },
        { CUnitsSettings::kUnitFoot, 3, "S33 55 30.4567", "E15 12 34.5678", "-12.34567",
            -(33 + 55 / 60.0 + 30.4567 / 3600.0), 15 + 12 / 60.0 + 34.5678 / 3600.0, -12.34567 * 0.3048 },
    };
    const UINT ids[] = { CGeodeticCalcDlg::IdFirst1, CGeodeticCalcDlg::IdSecond1, CGeodeticCalcDlg::IdHeight1,
        CGeodeticCalcDlg::IdFirst2, CGeodeticCalcDlg::IdSecond2, CGeodeticCalcDlg::IdHeight2 };
    units->SetAngleUnit(CUnitsSettings::kUnitDegMinSec, 0);
    units->SetAnglePrecision(0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.latitude);
        units->SetDistanceUnits(c.unit, 0);
        units->SetDistancePrecision(c.decimals, 0);
        CGeodeticCalcDlg dialog;
        Run(dialog, [&] {
            Type(dialog, CGeodeticCalcDlg::IdFirst1, c.latitude);
            Type(dialog, CGeodeticCalcDlg::IdSecond1, c.longitude);
            Type(dialog, CGeodeticCalcDlg::IdHeight1, c.height);
            Click(dialog, CGeodeticCalcDlg::IdConvert1To2);
            const double grid[3] = { dialog.GetValue(1, 0), dialog.GetValue(1, 1), dialog.GetValue(1, 2) };
            for (int pass = 0; pass < 2; ++pass)
                for (UINT id : ids)
                    Leave(dialog, id);
            EXPECT_NEAR(dialog.GetValue(0, 0), c.lat, 1e-12);
            EXPECT_NEAR(dialog.GetValue(0, 1), c.lon, 1e-12);
            EXPECT_NEAR(dialog.GetValue(0, 2), c.metres, 1e-9);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(dialog.GetValue(1, i), grid[i]) << i;
        });
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(GeodeticCalcDlgTest, AGeoidOnOneSideShiftsTheHeightByItsSeparation)
{
    Systems("LL84", "egm96_15.gtx", "LL84", "Ellipsoidal");
    CGeodeticCalcDlg dialog;
    Run(dialog, [&] {
        Put(dialog, 0, 52.5, 13.4, 100.0);
        Click(dialog, CGeodeticCalcDlg::IdConvert1To2);
        EXPECT_NEAR(dialog.GetValue(1, 2) - 100.0, 39.5772, 0.0005);
        // Without a height none comes out.
        Put(dialog, 0, 52.5, 13.4, CGeodeticCalcDlg::kUnset);
        Click(dialog, CGeodeticCalcDlg::IdConvert1To2);
        EXPECT_EQ(dialog.GetValue(1, 2), CGeodeticCalcDlg::kUnset);
        EXPECT_EQ(Text(dialog, CGeodeticCalcDlg::IdHeight2), "");
    });
}

TEST_F(GeodeticCalcDlgTest, AnUnsetSourceDoesNothingAndAFailureKeepsTheValues)
{
    CGeodeticCalcDlg dialog;
    Run(dialog, [&] {
        Put(dialog, 1, 100.0, 200.0, CGeodeticCalcDlg::kUnset);
        Put(dialog, 0, CGeodeticCalcDlg::kUnset, 13.4, CGeodeticCalcDlg::kUnset); // latitude unset
        Click(dialog, CGeodeticCalcDlg::IdConvert1To2);
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_EQ(dialog.GetValue(1, 0), 100.0);
        // Junk typed as latitude is refused by the parser and stays unset.
        Type(dialog, CGeodeticCalcDlg::IdFirst1, "north-ish");
        EXPECT_EQ(dialog.GetValue(0, 0), CGeodeticCalcDlg::kUnset);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(std::string(boxes.boxes[0].text), "\"north-ish\" is not a latitude.");
        // A typed latitude in the latitude format is read.
        Type(dialog, CGeodeticCalcDlg::IdFirst1, "S33 55 30");
        EXPECT_NEAR(dialog.GetValue(0, 0), -(33 + 55 / 60.0 + 30 / 3600.0), 1e-9);
        boxes.boxes.clear();
        // A latitude beyond the pole cannot be converted.
        Put(dialog, 0, 95.0, 13.4, CGeodeticCalcDlg::kUnset);
        Click(dialog, CGeodeticCalcDlg::IdConvert1To2);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption, CString("Geodetic Calculator"));
        EXPECT_EQ(boxes.boxes[0].text, converter->GetLastMessage());
        EXPECT_EQ(dialog.GetValue(1, 0), 100.0);
        EXPECT_EQ(dialog.GetValue(1, 1), 200.0);
    });
}

// A latitude beyond a pole or a longitude beyond the date line, typed into
// the geographic side, is refused as it is typed, naming what was typed;
// exactly at the pole and on the date line the value is taken. Nothing is
// left for Convert to blame on the coordinate system.
TEST_F(GeodeticCalcDlgTest, ALatitudeOrLongitudeOutOfRangeIsRefusedWhereItIsTyped)
{
    const std::string latitudeRange = "is out of range. Please enter a latitude between -90 and 90 degrees.";
    const std::string longitudeRange = "is out of range. Please enter a longitude between -180 and 180 degrees.";
    const struct {
        UINT box;
        const char* typed;
        double degrees; // kUnset where refused
        std::string message;
    } cases[] = {
        { CGeodeticCalcDlg::IdFirst1, "90.0000001", CGeodeticCalcDlg::kUnset, "Latitude 90.0000001 " + latitudeRange },
        { CGeodeticCalcDlg::IdFirst1, "-90.5", CGeodeticCalcDlg::kUnset, "Latitude -90.5 " + latitudeRange },
        { CGeodeticCalcDlg::IdFirst1, "91", CGeodeticCalcDlg::kUnset, "Latitude 91 " + latitudeRange },
        { CGeodeticCalcDlg::IdFirst1, "S90 00 01", CGeodeticCalcDlg::kUnset, "Latitude S90 00 01 " + latitudeRange },
        { CGeodeticCalcDlg::IdSecond1, "180.5", CGeodeticCalcDlg::kUnset, "Longitude 180.5 " + longitudeRange },
        { CGeodeticCalcDlg::IdSecond1, "-181", CGeodeticCalcDlg::kUnset, "Longitude -181 " + longitudeRange },
        { CGeodeticCalcDlg::IdFirst1, "90", 90.0, "" },
        { CGeodeticCalcDlg::IdFirst1, "-90", -90.0, "" },
        { CGeodeticCalcDlg::IdFirst1, "S90", -90.0, "" },
        { CGeodeticCalcDlg::IdSecond1, "180", 180.0, "" },
        { CGeodeticCalcDlg::IdSecond1, "-180", -180.0, "" },
        { CGeodeticCalcDlg::IdSecond1, "W180", -180.0, "" },
    };
    for (int unit : { CUnitsSettings::kUnitDegMinSec, CUnitsSettings::kUnitDegrees }) {
        units->SetAngleUnit(unit, 0);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + (unit == CUnitsSettings::kUnitDegrees ? " (degrees)" : " (DMS)"));
            boxes.boxes.clear();
            CGeodeticCalcDlg dialog;
            Run(dialog, [&] {
                const int index = c.box == CGeodeticCalcDlg::IdFirst1 ? 0 : 1;
                // What the box held before: a position in Berlin.
                Put(dialog, 0, 52.5, 13.4, 100.0);
                CWnd* box = dialog.GetDlgItem(static_cast<int>(c.box));
                box->SetFocus();
                ::SendMessage(box->GetSafeHwnd(), EM_SETSEL, 0, -1);
                UiTypeText(c.typed);
                UiKeyPress(VK_TAB);
                UiPumpUntilIdle();
                if (c.message.empty()) {
                    EXPECT_TRUE(boxes.boxes.empty());
                    EXPECT_EQ(dialog.GetValue(0, index), c.degrees);
                    return;
                }
                ASSERT_EQ(boxes.boxes.size(), 1u);
                EXPECT_EQ(std::string(boxes.boxes[0].text), c.message);
                EXPECT_EQ(dialog.GetValue(0, index), CGeodeticCalcDlg::kUnset);
                EXPECT_EQ(Text(dialog, c.box), "");
                // Convert has no position to convert: no message blames
                // the coordinate system.
                UiClickCenter(dialog.GetDlgItem(CGeodeticCalcDlg::IdConvert1To2)->GetSafeHwnd());
                UiPumpUntilIdle();
                EXPECT_EQ(boxes.boxes.size(), 1u);
            });
        }
    }
}

TEST_F(GeodeticCalcDlgTest, InformationAddsScaleAndConvergenceAtAPosition)
{
    CGeodeticCalcDlg dialog;
    Run(dialog, [&] {
        UiQueueIdleAction([] { ::PostMessage(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0); });
        Click(dialog, CGeodeticCalcDlg::IdInfo2);
        EXPECT_EQ(dialog.GetLastReport(), converter->DescribeSystem("UTM84-33N"));
        Put(dialog, 1, 5817855.2408, 391390.7313, CGeodeticCalcDlg::kUnset);
        UiQueueIdleAction([] { ::PostMessage(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0); });
        Click(dialog, CGeodeticCalcDlg::IdInfo2);
        const std::string report(dialog.GetLastReport());
        // echo "13.4 52.5" | proj -V +proj=utm +zone=33 +datum=WGS84
        //   Parallel scale (k) : 0.99974479
        EXPECT_NE(report.find("\r\n\r\nScale:       0.9997447"), std::string::npos) << report;
        EXPECT_NE(report.find("\r\nConvergence: "), std::string::npos) << report;
    });
}

TEST_F(GeodeticCalcDlgTest, NewSystemsClearTheValuesAndAreKept)
{
    CGeodeticCalcDlg dialog;
    Run(dialog, [&] {
        Put(dialog, 0, 52.5, 13.4, 7.0);
        UiQueueIdleAction([] {
            auto* picker = dynamic_cast<CCoordSysPickerDlg*>(CWnd::FromHandle(::GetActiveWindow()));
            ASSERT_NE(picker, nullptr);
            picker->GetVerticalCombo(1).SetCurSel(picker->GetVerticalCombo(1).FindStringExact(-1, "egm96_15.gtx"));
            picker->SendMessage(WM_COMMAND, MAKEWPARAM(CCoordSysPickerDlg::IdVertical2, CBN_SELCHANGE),
                reinterpret_cast<LPARAM>(picker->GetVerticalCombo(1).GetSafeHwnd()));
            UiClickCenter(picker->GetButton1()->GetSafeHwnd());
        });
        UiClickCenter(dialog.GetButton1()->GetSafeHwnd());
        UiPumpUntilIdle();
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(dialog.GetValue(side, i), CGeodeticCalcDlg::kUnset) << side << i;
    });
    EXPECT_EQ(app->GetGeoCalcVert2(), CString("egm96_15.gtx"));
    EXPECT_EQ(app->GetGeoCalcHorz1(), CString("LL84"));
}

TEST_F(GeodeticCalcDlgTest, WithoutSystemsThePickerComesAndItsCancelClosesTheCalculator)
{
    Systems("", "", "", "");
    CGeodeticCalcDlg dialog;
    bool pickerShown = false;
    UiQueueIdleAction([&] {
        auto* picker = dynamic_cast<CCoordSysPickerDlg*>(CWnd::FromHandle(::GetActiveWindow()));
        pickerShown = picker != nullptr;
        if (picker != nullptr)
            picker->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(pickerShown);
}

TEST_F(GeodeticCalcDlgTest, WritesPicturesOfEachScreen)
{
    ForEachScreen("coordsys_calculator", [&](const std::string& file) {
        CGeodeticCalcDlg dialog;
        bool rendered = false;
        Run(dialog, [&] {
            Put(dialog, 0, 52.5, 13.4, 100.0);
            Click(dialog, CGeodeticCalcDlg::IdConvert1To2);
            rendered = Render(dialog, file);
            CRect box, client;
            dialog.GetDlgItem(CGeodeticCalcDlg::IdConvert2To1)->GetWindowRect(&box);
            dialog.ScreenToClient(&box);
            dialog.GetClientRect(&client);
            EXPECT_LE(box.right, client.right);
            EXPECT_LE(box.bottom, client.bottom - 32);
        });
        EXPECT_TRUE(rendered);
    });
}

} // namespace kw_c_geodetic_calc_dlg_test
using namespace kw_c_geodetic_calc_dlg_test;
