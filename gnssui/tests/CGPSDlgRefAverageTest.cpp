// The Reference Position averaging dialog on a scripted NMEA receiver:
// epochs judged one by one into a plain mean, "Reset Average", the
// conflict question, the mean set as the reference position with its
// records, a mean the grid cannot take, and the local point mode that makes
// a control pair and records the solved transformation.
#include "gnss/tests/GnssFieldFixture.h"
#include "ui/tests/DialogDriving.h"

#include "coordsys/CLTParamDlg.h"
#include "gnssui/CGPSDlgLinkConfig.h"
#include "gnssui/CGPSDlgRefAverage.h"
#include "measure/CDlgEditPnts.h"
#include "shell/MenuDlg.h"
#include "ui/ToolButton.h"

#include "platform/sync/NamedMutex.h"
#include "platform/sync/SyncEvent.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace kw_cgps_dlg_ref_average_test {

// Fixture that drives the averaging dialog from outside. The dialog is modeless: OpenDialog
// returns with it still open, Epoch feeds it positions one at a time, and SetPosition ends the run
// by answering the dialogs that follow. The tests then compare the profile, the point table and
// the lines written to the raw file.
class RefAverage : public GnssFieldFixture, protected DialogDriving {
protected:
    void SetUp() override
    {
        GnssFieldFixture::SetUp();
        GnssProfile& profile = controller->GetProfile();
        profile.GNSSMode = kGnssReference;
        profile.ReferenceID = 3;
        // The limit the epochs are judged by: the 9 satellites that Epoch sends by default pass
        // and 4 fail.
        profile.Tolerances[0].SVs = 5;
        profile.Tolerances[0].PDOP = 6.0;
        ConnectReceiver();
    }
    // "Use Averaged Geodetic Position" (0) or "Local Transformation to
    // Point" (1) from the reference menu.
    CGPSDlgRefAverage* OpenDialog(int localPoint)
    {
        // The reference menu blocks ChooseReferencePosition until an entry is picked, so the pick
        // has to be queued before that call. The entries used are 1 and 2.
        UiQueueIdleAction([localPoint] {
            if (CMenuDlg* menu = ActiveDialog<CMenuDlg>())
                menu->PickEntry(1 + localPoint);
        });
        controller->ChooseReferencePosition();
        UiPumpUntilIdle();
        // The controller owns this dialog. Callers may get a hidden one, as when the conflict
        // question was answered No.
        return controller->GetAverageDialog();
    }
    // An autonomous epoch `metres` north of the mark.
    bool Epoch(double metres = 0.0, int satellites = 9)
    {
        // Divides by 111257 metres to a degree of latitude: 2 m north adds about 0.000018 degrees.
        // The tests expect their means with the same divisor.
        return Send(Gga(kLatitude + metres / 111257.0, kLongitude, 1, satellites, 0.9, 100.0));
    }
    static std::string Text(CWnd& dialog, UINT id)
    {
        CString text;
        dialog.GetDlgItemText(static_cast<int>(id), text);
        return std::string(text);
    }
    // Set Position: the store point dialog (when it comes) takes `storeOk`,
    // Link Configure is closed. True when Link Configure came.
    bool SetPosition(CGPSDlgRefAverage* dialog, bool storeOk)
    {
        // Shared, because the waiting actions hold it too and may outlast this call.
        auto linkShown = std::make_shared<bool>(false);
        // Waits for either dialog, because storing a point is left out in some cases and Link
        // Configure then comes first. It is set up before the command below, which does not return
        // while a modal dialog is open.
        When([] { return ActiveDialog<CDlgEditPnts>() != nullptr || ActiveDialog<CGPSDlgLinkConfig>() != nullptr; },
            [storeOk, linkShown] {
                if (CDlgEditPnts* store = ActiveDialog<CDlgEditPnts>()) {
                    store->SendMessage(WM_COMMAND, MAKEWPARAM(storeOk ? IDOK : IDCANCEL, BN_CLICKED), 0);
                    // After a cancelled store no Link Configure is waited for, and the result
                    // stays false.
                    if (!storeOk)
                        return;
                    // A second wait, because Link Configure appears after the store dialog has
                    // closed and the outer wait has already been used up.
                    When([] { return ActiveDialog<CGPSDlgLinkConfig>() != nullptr; },
                        [linkShown] {
                            if (CGPSDlgLinkConfig* link = ActiveDialog<CGPSDlgLinkConfig>()) {
                                *linkShown = true;
                                link->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                            }
                        },
                        40);
                    return;
                }
                if (CGPSDlgLinkConfig* link = ActiveDialog<CGPSDlgLinkConfig>()) {
                    *linkShown = true;
                    link->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                }
            },
            40);
        // Returns after the waiting actions have closed what came up; pumping then finishes the
        // work still queued before the flag is read.
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        UiPumpUntilIdle();
        return *linkShown;
    }
    // The local point CP1 at N 5000 E 1000 EL 50.
    void StoreLocalPoint()
    {
        cogo_point_rec control;
        cogo_point_init(&control);
        std::snprintf(control.id, sizeof control.id, "CP1");
        control.north = 5000.0;
        control.east = 1000.0;
        control.elevation = 50.0;
        ASSERT_EQ(database.StorePoint(&control, 0, 0, 1, 0, 0, 1, 0, 0, 0), 1);
    }
    // Reduces every raw line to the text before its first comma, so "CT,PNCP1,DM4" gives "CT". A
    // line without a comma stays whole, which keeps comment lines beginning with "--"
    // recognisable.
    static std::vector<std::string> Types(const std::vector<std::string>& lines)
    {
        std::vector<std::string> types;
        for (const std::string& line : lines)
            types.push_back(line.substr(0, line.find(',')));
        return types;
    }
};

TEST_F(RefAverage, EpochsMakeAPlainMeanAndABadOneStopsNothing)
{
    CGPSDlgRefAverage* dialog = OpenDialog(0);
    ASSERT_NE(dialog, nullptr);
    // No epoch means no mean, so Set Position stays disabled until the first one is accepted and
    // again after a reset.
    EXPECT_FALSE(dialog->GetButton1()->IsWindowEnabled());
    EXPECT_FALSE(dialog->GetDlgItem(CGPSDlgRefAverage::IDC_POINT_ID)->IsWindowVisible());
    EXPECT_EQ(Text(*dialog, CGPSDlgRefAverage::IDC_LATITUDE), "");

    ASSERT_TRUE(Epoch(0.0));
    EXPECT_TRUE(dialog->GetButton1()->IsWindowEnabled());
    EXPECT_EQ(Text(*dialog, CGPSDlgRefAverage::IDC_STATUS), "Averaging 1 position epochs over 0.0 minutes.");
    ASSERT_TRUE(Epoch(2.0));
    ASSERT_TRUE(Epoch(4.0, 4)); // too few satellites
    EXPECT_EQ(Text(*dialog, CGPSDlgRefAverage::IDC_STATUS), "Averaging stopped. Deficient SVs.");
    EXPECT_EQ(dialog->GetEpochCount(), 2);
    // The mean of 0 m and 2 m is 1 m. Had the refused epoch at 4 m been counted, it would be 2 m.
    EXPECT_NEAR(dialog->GetMeanLatitude(), kLatitude + 1.0 / 111257.0, 1e-9);
    EXPECT_EQ(Text(*dialog, CGPSDlgRefAverage::IDC_HEIGHT), "100.000m");

    // The third button is "Reset Average". It drops the count to 0, and the next epoch starts
    // again as number 1.
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CXGDialog::IdButton3, BN_CLICKED), 0);
    EXPECT_EQ(dialog->GetEpochCount(), 0);
    EXPECT_FALSE(dialog->GetButton1()->IsWindowEnabled());
    ASSERT_TRUE(Epoch(0.0));
    EXPECT_EQ(Text(*dialog, CGPSDlgRefAverage::IDC_STATUS), "Averaging 1 position epochs over 0.0 minutes.");

    // Cancel: no more epochs reach the dialog.
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_FALSE(dialog->IsWindowVisible());
    ASSERT_TRUE(Epoch(10.0));
    UiPumpUntilIdle();
    // The one epoch taken after the reset; the position 10 m away was sent to a closed dialog.
    EXPECT_EQ(dialog->GetEpochCount(), 1);
}

TEST_F(RefAverage, AMeanOnTheEquatorShowsNoPositionButCanBeSet)
{
    CGPSDlgRefAverage* dialog = OpenDialog(0);
    // Latitude exactly 0. The display takes it for no position and leaves the texts blank, while
    // the button goes by the number of epochs.
    ASSERT_TRUE(Send(Gga(0.0, kLongitude, 1, 9, 0.9, 100.0)));
    EXPECT_EQ(dialog->GetEpochCount(), 1);
    EXPECT_EQ(Text(*dialog, CGPSDlgRefAverage::IDC_LATITUDE), "");
    EXPECT_EQ(Text(*dialog, CGPSDlgRefAverage::IDC_HEIGHT), "");
    EXPECT_TRUE(dialog->GetButton1()->IsWindowEnabled());
}

TEST_F(RefAverage, TheMeanBecomesTheReferenceWithItsPointAndRecords)
{
    CGPSDlgRefAverage* dialog = OpenDialog(0);
    ASSERT_TRUE(Epoch(0.0));
    ASSERT_TRUE(Epoch(2.0));
    boxes.answerYes = true;
    EXPECT_TRUE(SetPosition(dialog, true));
    EXPECT_FALSE(dialog->IsWindowVisible());
    const GnssProfile& profile = controller->GetProfile();
    EXPECT_NEAR(profile.ReferenceLatitude, kLatitude + 1.0 / 111257.0, 1e-9);
    // Compared for equality: the receiver's link is given the same value the profile keeps, not
    // one computed again.
    EXPECT_DOUBLE_EQ(controller->GetReceiver()->GetLinkLatitude(), profile.ReferenceLatitude);
    CCgPoint* point = database.FindPoint("1");
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->HasGnssData(), 1);
    // The order matters: the BP record of the base comes before the GS record of the point stored
    // from it.
    EXPECT_EQ(Types(Written()), (std::vector<std::string> { "AH", "BP", "GS" }));
    // No epochs after Set Position.
    ASSERT_TRUE(Epoch(8.0));
    // Still the two epochs of the mean, so the position 8 m away was not added.
    EXPECT_EQ(dialog->GetEpochCount(), 2);
}

// The mean stored as a point on a disk full for its records, plain and
// as the local point's control pair: the point is in neither the table nor
// the raw file, the crew is told why and the dialog stays open on the
// mean; Set Position again stores the point with its records.
TEST_F(RefAverage, APointTheRawFileRefusesIsPutBackAndSetPositionAgainStoresIt)
{
    StoreLocalPoint();
    boxes.answerYes = true;
    // The dialog is used in both modes in turn, each time with an ID of its own, so a point left
    // by the first round cannot satisfy the second.
    for (const int localPoint : { 0, 1 }) {
        SCOPED_TRACE(localPoint == 1 ? "local point" : "averaged position");
        const std::string id = localPoint == 1 ? "100" : "50";
        app->GetSetupManager()->SetNextPointIdText(id.c_str());
        CGPSDlgRefAverage* dialog = OpenDialog(localPoint);
        ASSERT_NE(dialog, nullptr);
        if (localPoint == 1)
            Type(dialog, CGPSDlgRefAverage::IDC_POINT_ID, "CP1");
        ASSERT_TRUE(Epoch(0.0));
        ASSERT_TRUE(Epoch(2.0));
        // Taken after the epochs and before the failing store. It serves twice: the file must
        // equal it after the failure, and it marks where the new lines begin after the retry.
        const std::vector<std::string> before = RawLines();
        EXPECT_TRUE(StoreOnAFullDisk([dialog] { dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }));
        ASSERT_FALSE(boxes.shown.empty());
        EXPECT_EQ(boxes.shown.back().text, PutBackMessage(id));
        EXPECT_TRUE(dialog->IsWindowVisible());
        // The failed store has to be undone on both sides. A point left in the table would have no
        // record in the raw file.
        EXPECT_EQ(database.FindPoint(id.c_str()), nullptr);
        EXPECT_EQ(RawLines(), before);
        EXPECT_EQ(dialog->GetEpochCount(), 2) << "the mean is kept";

        // No epoch is sent in between, so this store works from the mean that was kept.
        EXPECT_TRUE(SetPosition(dialog, true));
        EXPECT_FALSE(dialog->IsWindowVisible());
        CCgPoint* point = database.FindPoint(id.c_str());
        ASSERT_NE(point, nullptr);
        EXPECT_EQ(point->HasGnssData(), 1);
        const std::vector<std::string> lines = RawLines();
        // Searches the added lines alone. The comma after the ID keeps "GS,PN50," from matching an
        // ID such as 500.
        EXPECT_NE(std::find_if(lines.begin() + static_cast<long>(before.size()), lines.end(),
                      [&](const std::string& l) { return l.rfind("GS,PN" + id + ",", 0) == 0; }),
            lines.end());
    }
}

TEST_F(RefAverage, AMeanTheGridCannotTakeIsNotStored)
{
    CGPSDlgRefAverage* dialog = OpenDialog(0);
    ASSERT_TRUE(Epoch(0.0));
    // Another holds the conversion service: the mean cannot be converted.
    std::shared_ptr<NamedMutex> convert = NamedMutex::Open("ConvertMutex");
    SyncEvent held(true, false), release(true, false);
    // A thread of its own holds the mutex, so the dialog's thread finds it taken. The same thread
    // that locked it unlocks it again.
    std::thread holder([&] {
        convert->Lock(kWaitForever);
        held.Set();
        release.Wait(kWaitForever);
        convert->Unlock();
    });
    // Goes on once the mutex is really held; otherwise the conversion could slip in first and
    // succeed.
    held.Wait(kWaitForever);
    boxes.answerYes = true;
    const size_t before = boxes.shown.size();
    const bool linkShown = SetPosition(dialog, true);
    // The holder is released before the join, which would otherwise wait forever. Both stand
    // before the assertions, because a fatal one would leave the function with the thread still
    // running.
    release.Set();
    holder.join();
    EXPECT_TRUE(linkShown); // the receiver is still configured
    ASSERT_GT(boxes.shown.size(), before);
    EXPECT_EQ(boxes.shown[before].text.rfind("The averaged position cannot be converted to the project's coordinate "
                                             "system, so it cannot be stored as a point.",
                  0),
        0u)
        << boxes.shown[before].text;
    // No question about storing, no point.
    for (size_t i = before; i < boxes.shown.size(); ++i)
        EXPECT_NE(boxes.shown[i].text, "Save the averaged geodetic position to the points database?");
    EXPECT_EQ(database.FindPoint("1"), nullptr);
    // The base is recorded, but there is no GS record, as no point was stored.
    EXPECT_EQ(Types(Written()), (std::vector<std::string> { "AH", "BP" }));
}

TEST_F(RefAverage, AnEstablishedTransformationAsksFirst)
{
    // A non-zero origin is enough for the job to count as having a transformation.
    app->GetJobSettings()->localization.origin_east = 500000.0;
    boxes.answerYes = false;
    CGPSDlgRefAverage* dialog = OpenDialog(0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(boxes.shown.back().text,
        "This method of establishing the reference position will conflict with a previously established reference "
        "position and derived local transformation parameters. Continuing will require special considerations. "
        "Would you like to continue?");
    EXPECT_FALSE(dialog->IsWindowVisible());
    ASSERT_TRUE(Epoch(0.0));
    // After No the dialog object exists but stays hidden, and the epochs sent do not reach it.
    EXPECT_EQ(dialog->GetEpochCount(), 0);
    // Asked again at every opening.
    const size_t asked = boxes.shown.size();
    boxes.answerYes = true;
    OpenDialog(0);
    // Exactly one more box for the second opening: the answer given before is not remembered.
    EXPECT_EQ(boxes.shown.size(), asked + 1);
    ASSERT_TRUE(Epoch(0.0));
    EXPECT_EQ(dialog->GetEpochCount(), 1);
}

TEST_F(RefAverage, ALocalPointMakesAControlPairAndTheTransformationIsRecorded)
{
    // CP1 is the known side of the control pair and must exist before its ID can be typed. The
    // averaged position becomes point 100, the measured side.
    StoreLocalPoint();
    app->GetSetupManager()->SetNextPointIdText("100");

    CGPSDlgRefAverage* dialog = OpenDialog(1);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->GetDlgItem(CGPSDlgRefAverage::IDC_POINT_ID)->IsWindowVisible());
    ASSERT_TRUE(Epoch(0.0));
    // No local point yet.
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(boxes.shown.back().text, "A valid local point must be selected.");
    // An ID no point has.
    Type(dialog, CGPSDlgRefAverage::IDC_POINT_ID, "NONE");
    // An unknown ID leaves the local point empty, so the refusal above would come again.
    EXPECT_STREQ(dialog->GetLocalPoint().id, "");
    Type(dialog, CGPSDlgRefAverage::IDC_POINT_ID, "CP1");
    EXPECT_STREQ(dialog->GetLocalPoint().id, "CP1");
    EXPECT_EQ(Text(*dialog, CGPSDlgRefAverage::IDC_NORTHING), "5000.000m");
    UiRenderWindowToPng(dialog->GetSafeHwnd(), TestOutputPath("gnss_meas_refaverage_local_320x240.png").c_str());

    // Not stored: nothing written, the dialog stays, no more epochs.
    EXPECT_FALSE(SetPosition(dialog, false));
    EXPECT_TRUE(Written().empty());
    EXPECT_TRUE(dialog->IsWindowVisible());
    ASSERT_TRUE(Epoch(3.0));
    // Set Position had already stopped the averaging, and cancelling the store does not start it
    // again; reopening does.
    EXPECT_EQ(dialog->GetEpochCount(), 1);

    // Reopened and stored.
    OpenDialog(1);
    // `dialog` is still the right pointer because reopening shows the controller's same dialog.
    // The local point is entered anew.
    Type(dialog, CGPSDlgRefAverage::IDC_POINT_ID, "CP1");
    ASSERT_TRUE(Epoch(0.0));
    EXPECT_TRUE(SetPosition(dialog, true));
    const std::vector<std::string> lines = Written();
    std::vector<std::string> types = Types(lines);
    // The re-processing of the raw file may add nothing; the order holds.
    types.erase(std::remove_if(types.begin(), types.end(), [](const std::string& t) { return t.rfind("--", 0) == 0; }),
        types.end());
    // Base and measured point come first, then the check of CP1 with its RP position, and last the
    // HA and VA records of the solved transformation.
    EXPECT_EQ(types, (std::vector<std::string> { "AH", "BP", "GS", "CT", "RP", "HA", "VA" }));
    double north = 0, east = 0;
    // The expected grid position is computed here from the mark itself, apart from the dialog. The
    // mean is the mark, since one epoch at 0 m was averaged.
    ASSERT_TRUE(ProjUtm33(kLatitude, kLongitude, 100.0, &north, &east));
    const auto has = [&](const std::string& text) { return std::find(lines.begin(), lines.end(), text) != lines.end(); };
    EXPECT_TRUE(has("CT,PNCP1,DM4,RH0.000,RV0.000"));
    const auto rp = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("RP,PNCP1,", 0) == 0; });
    ASSERT_NE(rp, lines.end());
    double rpNorth = 0, rpEast = 0, rpElevation = 0;
    // Three fields must be read. RP carries the measured position under the name of the local
    // point, so the elevation is 100 and not the 50 stored for CP1.
    ASSERT_EQ(std::sscanf(rp->c_str(), "RP,PNCP1,N %lf,E %lf,EL%lf,--", &rpNorth, &rpEast, &rpElevation), 3) << *rp;
    EXPECT_NEAR(rpNorth, north, 1e-4) << *rp;
    EXPECT_NEAR(rpEast, east, 1e-4) << *rp;
    EXPECT_EQ(rpElevation, 100.0) << *rp;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
        [](const std::string& l) { return l.rfind("--Elevation Scale Factor = ", 0) == 0; }));
    // One pair: the transformation takes the measured position onto CP1.
    double e = east, n = north, h = 100.0;
    // Converts the three values in place and takes east before north. Elevation 100 has to come
    // out as 50, the height of CP1.
    app->GetLTParamDlg()->Transform(&e, &n, &h, nullptr, nullptr, nullptr);
    EXPECT_NEAR(n, 5000.0, 0.001);
    EXPECT_NEAR(e, 1000.0, 0.001);
    EXPECT_NEAR(h, 50.0, 0.001);
    const auto ha = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("HA,", 0) == 0; });
    ASSERT_NE(ha, lines.end());
    const auto va = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("VA,", 0) == 0; });
    ASSERT_NE(va, lines.end());
    EXPECT_NE(va->find(",GNEllipsoidal"), std::string::npos) << *va;
}

TEST_F(RefAverage, TheDialogOnEveryScreen)
{
    ForEachScreen([&](const std::string& tag) {
        // A dialog local to each screen, not the controller's, so opening it passes through
        // neither the menu nor the conflict question.
        CGPSDlgRefAverage dialog;
        dialog.ShowModeless(1);
        dialog.Open(1);
        UiPumpUntilIdle();
        dialog.UpdateWindow();
        const std::string file = "gnss_meas_refaverage_" + tag + ".png";
        EXPECT_TRUE(UiRenderWindowToPng(dialog.GetSafeHwnd(), TestOutputPath(file.c_str()).c_str())) << tag;
        // Updates are turned off before the dialog closes, so that no epoch is sent to an object
        // about to go out of scope.
        controller->EnableAverageUpdates(0);
        dialog.CloseModeless();
    });
}

} // namespace kw_cgps_dlg_ref_average_test
using namespace kw_cgps_dlg_ref_average_test;
