// The Reference Position dialog for a reference receiver on a scripted NMEA
// receiver: the distance check against the receiver's own position, the
// conversions both ways with "Invalid" outside the projection, a picked
// point, the records written and the position handed to the receiver.
#include "gnss/tests/GnssFieldFixture.h"
#include "ui/tests/DialogDriving.h"

#include "gnssui/CGPSDlgLinkConfig.h"
#include "measure/CDlgEditPnts.h"
#include "gnssui/CGPSDlgRefPosition.h"
#include "shell/MenuDlg.h"
#include "ui/ToolButton.h"

namespace kw_cgps_dlg_ref_position_test {

class RefPosition : public GnssFieldFixture, protected DialogDriving {
protected:
    void SetUp() override
    {
        GnssFieldFixture::SetUp();
        GnssProfile& profile = controller->GetProfile();
        profile.GNSSMode = kGnssReference;
        profile.ReferenceLatitude = kLatitude;
        profile.ReferenceLongitude = kLongitude;
        profile.ReferenceHeight = 100.0;
        profile.ReferenceID = 12;
        // The conversions work without a receiver as well.
        ASSERT_EQ(controller->GetConverter()->Open("Test"), 1);
        ASSERT_EQ(controller->GetConverter()->UseProjectSystems(0), 1);
    }
    // The receiver stands on the mark.
    void ConnectOnTheMark()
    {
        ConnectReceiver();
        ASSERT_TRUE(Send(Gga(kLatitude, kLongitude, 1, 9, 0.9, 100.0)));
    }
    // "Use Known Geodetic Position" from the reference menu.
    CGPSDlgRefPosition* OpenDialog()
    {
        UiQueueIdleAction([] {
            CMenuDlg* menu = ActiveDialog<CMenuDlg>();
            if (menu != nullptr)
                menu->PickEntry(0);
        });
        controller->ChooseReferencePosition();
        UiPumpUntilIdle();
        return controller->GetRefPositionDialog();
    }
    static std::string Text(CWnd& dialog, UINT id)
    {
        CString text;
        dialog.GetDlgItemText(static_cast<int>(id), text);
        return std::string(text);
    }
    // Set Position; the Link Configure dialog it leads to is closed.
    bool SetPosition(CGPSDlgRefPosition* dialog)
    {
        bool linkShown = false;
        When([] { return ActiveDialog<CGPSDlgLinkConfig>() != nullptr; },
            [&linkShown] {
                linkShown = true;
                ActiveDialog<CGPSDlgLinkConfig>()->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            },
            60);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        UiPumpUntilIdle();
        return linkShown;
    }
    // A project point stored at a grid position, without a GNSS position.
    CCgPoint* StorePoint(const char* id, double north, double east, double elevation)
    {
        cogo_point_rec record;
        cogo_point_init(&record);
        std::snprintf(record.id, sizeof record.id, "%s", id);
        record.north = north;
        record.east = east;
        record.elevation = elevation;
        EXPECT_EQ(database.StorePoint(&record, 0, 0, 1, 0, 0, 1, 0, 0, 0), 1);
        return database.FindPoint(id);
    }
    CString HeightText(double metres) const
    {
        return app->GetUnitsSettings()->FormatDistance(metres, 0, CUnitsSettings::kUnitMetre, 0, -1);
    }
};

TEST_F(RefPosition, APositionWithin900MetresOfTheReceiverIsSetAndOneFurtherIsRefused)
{
    ConnectOnTheMark();
    CGPSDlgRefPosition* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    // 901 m straight up from the receiver: 0.9 km.
    Type(*dialog, CGPSDlgRefPosition::IDC_HEIGHT, "1001");
    const size_t before = boxes.shown.size();
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ASSERT_EQ(boxes.shown.size(), before + 1);
    EXPECT_EQ(boxes.shown.back().text,
        "The programmed position for the reference station is too far (0.9km) from the true position and may cause "
        "the roving station to not function correctly. Please confirm the programmed position.");
    EXPECT_EQ(boxes.shown.back().caption, "Reference Position");
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_DOUBLE_EQ(controller->GetProfile().ReferenceHeight, 100.0);
    EXPECT_TRUE(Written().empty());

    // 899 m: set, not stored as a point, handed to the receiver.
    Type(*dialog, CGPSDlgRefPosition::IDC_HEIGHT, "999");
    boxes.answerYes = false;
    EXPECT_TRUE(SetPosition(dialog));
    EXPECT_EQ(boxes.shown.back().text, "Save the reference position to the points database?");
    EXPECT_DOUBLE_EQ(controller->GetProfile().ReferenceHeight, 999.0);
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_DOUBLE_EQ(controller->GetReceiver()->GetLinkLatitude(), kLatitude);
    const std::vector<std::string> lines = Written();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "AH,DC1,MA0.000,ME2,RA0.000");
    EXPECT_EQ(lines[1], "BP,PN0,LA52.50000000000,LN13.40000000000,HT999.0000,SG0");
}

// A receiver still without a fix reports no position (its record holds 0 N
// 0 E): the known position is not refused as thousands of kilometres away.
TEST_F(RefPosition, AReceiverWithoutAFixDoesNotRefuseTheKnownPosition)
{
    ConnectReceiver();
    ASSERT_TRUE(Send(Gga(0.0, 0.0, 0, 0, 99.9)));
    CGPSDlgRefPosition* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    boxes.answerYes = false;
    EXPECT_TRUE(SetPosition(dialog));
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().text, "Save the reference position to the points database?");
    EXPECT_DOUBLE_EQ(controller->GetProfile().ReferenceLatitude, kLatitude);
    EXPECT_FALSE(dialog->IsWindowVisible());
}

TEST_F(RefPosition, WithoutAReceiverThereIsNoDistanceTestAndAStoredPointGetsThePosition)
{
    CGPSDlgRefPosition* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    Type(*dialog, CGPSDlgRefPosition::IDC_LATITUDE, "52.36"); // 52 degrees 36 minutes
    boxes.answerYes = true;
    When([] { return ActiveDialog<CDlgEditPnts>() != nullptr; },
        [] { ActiveDialog<CDlgEditPnts>()->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); });
    SetPosition(dialog);
    EXPECT_DOUBLE_EQ(controller->GetProfile().ReferenceLatitude, 52.6);
    CCgPoint* point = database.FindPoint("1");
    ASSERT_NE(point, nullptr);
    double north = 0, east = 0;
    ASSERT_TRUE(ProjUtm33(52.6, kLongitude, 100.0, &north, &east));
    EXPECT_NEAR(point->GetY(), north, 0.001);
    EXPECT_NEAR(point->GetX(), east, 0.001);
    EXPECT_EQ(point->HasGnssData(), 1);
    EXPECT_DOUBLE_EQ(point->GetLatitude(), 52.6);
    const std::vector<std::string> lines = Written();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "BP,PN1,LA52.60000000000,LN13.40000000000,HT100.0000,SG0");
    EXPECT_EQ(lines[2].substr(0, 5), "GS,PN");
}

// A known position typed beyond a pole or the date line is refused in its
// box, naming what was typed, and the reference keeps the position it had;
// exactly at the pole and on the date line it is taken.
TEST_F(RefPosition, ALatitudeOrLongitudeOutOfRangeIsRefusedWhereItIsTyped)
{
    const struct {
        UINT box;
        const char* typed;
        double degrees; // the reference's value afterwards
        const char* message;
    } cases[] = {
        { CGPSDlgRefPosition::IDC_LATITUDE, "90.0000001", kLatitude,
            "Latitude 90.0000001 is out of range. Please enter a latitude between -90 and 90 degrees." },
        { CGPSDlgRefPosition::IDC_LATITUDE, "-90.5", kLatitude,
            "Latitude -90.5 is out of range. Please enter a latitude between -90 and 90 degrees." },
        { CGPSDlgRefPosition::IDC_LONGITUDE, "180.5", kLongitude,
            "Longitude 180.5 is out of range. Please enter a longitude between -180 and 180 degrees." },
        { CGPSDlgRefPosition::IDC_LONGITUDE, "-181", kLongitude,
            "Longitude -181 is out of range. Please enter a longitude between -180 and 180 degrees." },
        { CGPSDlgRefPosition::IDC_LATITUDE, "90", 90.0, nullptr },
        { CGPSDlgRefPosition::IDC_LATITUDE, "-90", -90.0, nullptr },
        { CGPSDlgRefPosition::IDC_LONGITUDE, "180", 180.0, nullptr },
        { CGPSDlgRefPosition::IDC_LONGITUDE, "-180", -180.0, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CGPSDlgRefPosition* dialog = OpenDialog();
        ASSERT_NE(dialog, nullptr);
        const size_t before = boxes.shown.size();
        CWnd* box = dialog->GetDlgItem(static_cast<int>(c.box));
        box->SetFocus();
        ::SendMessage(box->GetSafeHwnd(), EM_SETSEL, 0, -1);
        UiTypeText(c.typed);
        UiKeyPress(VK_TAB);
        UiPumpUntilIdle();
        const double value = c.box == CGPSDlgRefPosition::IDC_LATITUDE ? dialog->GetLatitude() : dialog->GetLongitude();
        EXPECT_DOUBLE_EQ(value, c.degrees);
        if (c.message != nullptr) {
            ASSERT_EQ(boxes.shown.size(), before + 1);
            EXPECT_EQ(boxes.shown.back().text, c.message);
        } else {
            EXPECT_EQ(boxes.shown.size(), before);
        }
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        UiPumpUntilIdle();
    }
}

// The reference position stored as a point on a disk full for its records:
// the point is in neither the table nor the raw file, the crew is told why,
// the page stays open and nothing goes to the receiver; Set Position again
// stores the point with its records and sets the reference up.
TEST_F(RefPosition, APointTheRawFileRefusesIsPutBackAndSetPositionAgainStoresIt)
{
    CGPSDlgRefPosition* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    boxes.answerYes = true;
    EXPECT_TRUE(StoreOnAFullDisk([dialog] { dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }));
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().text, PutBackMessage("1"));
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(database.FindPoint("1"), nullptr);
    EXPECT_TRUE(Written().empty());
    EXPECT_STREQ(CurrentPointId(), "1");

    When([] { return ActiveDialog<CDlgEditPnts>() != nullptr; },
        [] { ActiveDialog<CDlgEditPnts>()->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); });
    EXPECT_TRUE(SetPosition(dialog));
    CCgPoint* point = database.FindPoint("1");
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->HasGnssData(), 1);
    const std::vector<std::string> lines = Written();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "BP,PN1,LA52.50000000000,LN13.40000000000,HT100.0000,SG0");
    EXPECT_EQ(lines[2].substr(0, 8), "GS,PN1,N");
    EXPECT_FALSE(dialog->IsWindowVisible());
}

TEST_F(RefPosition, CartesianInputOutsideTheProjectionIsInvalid)
{
    CGPSDlgRefPosition* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    double north = 0, east = 0;
    ASSERT_TRUE(ProjUtm33(kLatitude, kLongitude, 100.0, &north, &east));
    EXPECT_EQ(Text(*dialog, CGPSDlgRefPosition::IDC_NORTHING), std::string(HeightText(north)));
    EXPECT_TRUE(dialog->GetButton1()->IsWindowEnabled());

    dialog->CheckRadioButton(CGPSDlgRefPosition::IDC_GEODETIC, CGPSDlgRefPosition::IDC_CARTESIAN,
        CGPSDlgRefPosition::IDC_CARTESIAN);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CGPSDlgRefPosition::IDC_CARTESIAN, BN_CLICKED), 0);
    EXPECT_FALSE(dialog->GetDlgItem(CGPSDlgRefPosition::IDC_LATITUDE)->IsWindowEnabled());
    EXPECT_TRUE(dialog->GetDlgItem(CGPSDlgRefPosition::IDC_NORTHING)->IsWindowEnabled());
    Type(*dialog, CGPSDlgRefPosition::IDC_EASTING, "90000000");
    for (UINT id : { CGPSDlgRefPosition::IDC_LATITUDE, CGPSDlgRefPosition::IDC_LONGITUDE,
             CGPSDlgRefPosition::IDC_HEIGHT })
        EXPECT_EQ(Text(*dialog, id), "Invalid");
    EXPECT_FALSE(dialog->GetButton1()->IsWindowEnabled());

    // Opening again starts from the profile's position, geodetic.
    OpenDialog();
    EXPECT_EQ(dialog->GetInputMode(), 0);
    EXPECT_EQ(Text(*dialog, CGPSDlgRefPosition::IDC_NORTHING), std::string(HeightText(north)));
    EXPECT_TRUE(dialog->GetButton1()->IsWindowEnabled());
}

TEST_F(RefPosition, APickedPointWithoutGnssDataIsLeftAsItIs)
{
    double north = 0, east = 0;
    ASSERT_TRUE(ProjUtm33(52.51, 13.41, 40.0, &north, &east));
    CCgPoint* base = StorePoint("BASE", north, east, 40.0);
    ASSERT_NE(base, nullptr);

    CGPSDlgRefPosition* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->OnPointChosen(base);
    EXPECT_NEAR(dialog->GetLatitude(), 52.51, 1e-9);
    EXPECT_NEAR(dialog->GetLongitude(), 13.41, 1e-9);
    EXPECT_STREQ(dialog->GetSelectedPointId(), "BASE");
    // Nothing in the project changes with the pick.
    EXPECT_EQ(base->HasGnssData(), 0);

    const size_t boxesBefore = boxes.shown.size();
    SetPosition(dialog);
    EXPECT_EQ(boxes.shown.size(), boxesBefore); // no store question
    EXPECT_EQ(base->HasGnssData(), 0);
    const std::vector<std::string> lines = Written();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].substr(0, 30), "BP,PNBASE,LA52.51000000000,LN1");
    EXPECT_EQ(lines[2].substr(0, 10), "GS,PNBASE,");

    // A typed value after a pick: the position is the user's again.
    OpenDialog();
    dialog->OnPointChosen(base);
    Type(*dialog, CGPSDlgRefPosition::IDC_HEIGHT, "41");
    EXPECT_STREQ(dialog->GetSelectedPointId(), "");
    boxes.answerYes = false;
    SetPosition(dialog);
    EXPECT_EQ(boxes.shown.back().text, "Save the reference position to the points database?");
}

// A picked point's position, shown rounded, left in every box without
// typing: the reference stays the point's, to the last digit, and stays
// linked to it.
TEST_F(RefPosition, BoxesLeftUneditedKeepThePickedPosition)
{
    double north = 0, east = 0;
    ASSERT_TRUE(ProjUtm33(52.5123456789, 13.4123456789, 40.0, &north, &east));
    CCgPoint* base = StorePoint("BASE", north + 0.00049, east + 0.00049, 40.00049);
    ASSERT_NE(base, nullptr);
    CGPSDlgRefPosition* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->OnPointChosen(base);
    const double latitude = dialog->GetLatitude(), longitude = dialog->GetLongitude();
    for (UINT id : { CGPSDlgRefPosition::IDC_LATITUDE, CGPSDlgRefPosition::IDC_LONGITUDE,
             CGPSDlgRefPosition::IDC_HEIGHT, CGPSDlgRefPosition::IDC_NORTHING, CGPSDlgRefPosition::IDC_EASTING,
             CGPSDlgRefPosition::IDC_ELEVATION })
        Leave(*dialog, id);
    EXPECT_STREQ(dialog->GetSelectedPointId(), "BASE");
    EXPECT_DOUBLE_EQ(dialog->GetLatitude(), latitude);
    EXPECT_DOUBLE_EQ(dialog->GetLongitude(), longitude);
}

TEST_F(RefPosition, APickedPointOutsideTheSystemsAreaIsTakenWithAWarning)
{
    // 25 E is ten degrees east of zone 33's meridian: the point converts,
    // outside the zone.
    double north = 0, east = 0;
    ASSERT_TRUE(ProjUtm33(52.5, 25.0, 40.0, &north, &east));
    ASSERT_NE(StorePoint("FAR", north, east, 40.0), nullptr);

    CGPSDlgRefPosition* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    const size_t boxesBefore = boxes.shown.size();
    dialog->OnPointChosen(database.FindPoint("FAR"));
    EXPECT_NEAR(dialog->GetLatitude(), 52.5, 1e-8);
    EXPECT_NEAR(dialog->GetLongitude(), 25.0, 1e-8);
    EXPECT_STREQ(dialog->GetSelectedPointId(), "FAR");
    ASSERT_EQ(boxes.shown.size(), boxesBefore + 1);
    EXPECT_EQ(boxes.shown.back().caption, "Reference Position");
    EXPECT_EQ(boxes.shown.back().text, "The position lies outside the useful area of the coordinate system.");
}

TEST_F(RefPosition, TheDialogOnEveryScreen)
{
    ForEachScreen([&](const std::string& tag) {
        // Each screen makes its own dialog: the template follows the layout.
        CGPSDlgRefPosition dialog;
        dialog.ShowModeless(1);
        dialog.Open();
        UiPumpUntilIdle();
        dialog.UpdateWindow();
        const std::string file = "gnss_meas_refposition_" + tag + ".png";
        EXPECT_TRUE(UiRenderWindowToPng(dialog.GetSafeHwnd(), TestOutputPath(file.c_str()).c_str())) << tag;
        dialog.CloseModeless();
    });
}

} // namespace kw_cgps_dlg_ref_position_test
using namespace kw_cgps_dlg_ref_position_test;
