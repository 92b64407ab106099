// The mobile modem settings: the tree each model and method gets, what
// Close writes back, and the texts a modem command cannot carry.
#include "GnssDialogTestSupport.h"

#include "gnssui/CGPSDlgMobile.h"
#include "gnssui/GnssDialogSupport.h"
#include "ui/SettingsTreeItems.h"

namespace kw_cgps_dlg_mobile_test {

// Drives the mobile modem dialog through its real modal loop and then checks what it left in the
// profile. A test sets the receiver model and the stored codes first, because the dialog builds
// its tree from them. It then hands RunDialog a step that runs while the dialog is open, and the
// step copies what it sees into locals captured by reference. Close writes the items back, so the
// profile is compared after RunDialog has returned. One plain TEST needs no dialog and asks the
// two text checks directly.
class MobileTest : public GnssDialogTest {
protected:
    // The step must be queued before DoModal, which does not return until the dialog has ended.
    // The lambdas hold `step` and `dlg` by reference, which works because both outlive the modal
    // loop.
    int RunDialog(const std::function<void(CGPSDlgMobile&)>& step)
    {
        CGPSDlgMobile dlg;
        dlg.SetProfileStore(store);
        RunSteps({ [&] {
            step(dlg);
            // A step may have called Close itself. When that was accepted there is nothing left to
            // close; when it was refused the dialog is still visible, and this second Close ends
            // it with the text the step has corrected meanwhile.
            if (dlg.GetSafeHwnd() != nullptr && dlg.IsWindowVisible())
                Close(dlg);
        } });
        return static_cast<int>(dlg.DoModal());
    }
    // An ASSERT leaves only the function it stands in, and that function must return void. A
    // missing item therefore fails the test, but the calling step goes on with its next line.
    static void SetText(CGPSDlgMobile& d, CGPSDlgMobile::Item item, const char* text)
    {
        CSettingsTreeEdit* edit = d.GetEditItem(item);
        ASSERT_NE(edit, nullptr);
        edit->SetWindowText(text);
    }
    static std::string ItemText(CGPSDlgMobile& d, CGPSDlgMobile::Item item)
    {
        CSettingsTreeEdit* edit = d.GetEditItem(item);
        return edit != nullptr ? std::string(edit->GetText()) : std::string("<none>");
    }
};

TEST_F(MobileTest, AModelWithoutMethodsStillShowsNetworkOptionsAndKeepsTheMode)
{
    UseModel("NMEA", kGnssRover);
    Profile().MobileMode = 4;
    // Starts at -1 so that the 0 expected below must have been read from the list. The other tests
    // likewise start their locals at values they do not expect.
    int methods = -1;
    bool init = false;
    EXPECT_EQ(RunDialog([&](CGPSDlgMobile& d) {
        methods = d.GetMethodList().GetCount();
        init = d.GetEditItem(CGPSDlgMobile::ItemInit1) != nullptr;
    }),
        IDOK);
    EXPECT_EQ(methods, 0);
    EXPECT_TRUE(init);
    EXPECT_EQ(Profile().MobileMode, 4);
}

// Mode 2 is not among this model's methods, so the list shows no selection, yet the tree is still
// built for the stored mode: the dial number item exists. Close must not turn the missing
// selection into a new mode.
TEST_F(MobileTest, AnUnofferedStoredModeBuildsItsTreeWithoutASelection)
{
    UseModel("Altus APS-3", kGnssRover); // GPRS and NTRIP
    Profile().MobileMode = 2;
    int selected = 0;
    bool dialNumber = false;
    RunDialog([&](CGPSDlgMobile& d) {
        selected = d.GetMethodList().GetCurSel();
        dialNumber = d.GetEditItem(CGPSDlgMobile::ItemDialNumber) != nullptr;
    });
    EXPECT_EQ(selected, CB_ERR);
    EXPECT_TRUE(dialNumber);
    EXPECT_EQ(Profile().MobileMode, 2);
}

// The stored mode 4 is not offered and the single method has code 8. The dialog takes 8 without a
// pick, builds the NTRIP items instead of the GPRS ones, and Close stores 8.
TEST_F(MobileTest, TheOnlyMethodIsChosenAtOnceAndItsTreeBuilt)
{
    UseModel("Javad Triumph", kGnssRover); // NTRIP only
    Profile().MobileMode = 4;
    int chosen = 0;
    bool ntripUser = false, gprsAddress = true;
    RunDialog([&](CGPSDlgMobile& d) {
        chosen = d.GetChosenMethod();
        ntripUser = d.GetEditItem(CGPSDlgMobile::ItemNtripUser) != nullptr;
        gprsAddress = d.GetEditItem(CGPSDlgMobile::ItemGprsAddress) != nullptr;
    });
    EXPECT_EQ(chosen, 8);
    EXPECT_TRUE(ntripUser);
    EXPECT_FALSE(gprsAddress);
    EXPECT_EQ(Profile().MobileMode, 8);
}

TEST_F(MobileTest, ModelListIsTheLeicaTenOrDefault)
{
    struct Case {
        const char* model;
        size_t count;
        int stored;
    } cases[] = { { "Leica 1200", 10, 14 }, { "Altus APS-3", 1, 0 } };
    // The stored model code 14 survives with the ten entries of the Leica 1200. With the Altus
    // APS-3 the list has one entry and Close replaces 14 with 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        UseModel(c.model, kGnssRover);
        // Both codes are set again on each pass, since Close writes to the same profile and the
        // pass before may have changed them.
        Profile().MobileMode = 4;
        Profile().MobileModel = 14;
        std::vector<std::string> models;
        RunDialog([&](CGPSDlgMobile& d) { models = Items(*d.GetListItem(CGPSDlgMobile::ItemModel)); });
        EXPECT_EQ(models.size(), c.count);
        EXPECT_EQ(Profile().MobileModel, c.stored);
    }
}

TEST_F(MobileTest, SwitchingMethodsRebuildsFromTheProfileAndLosesUnsavedEdits)
{
    UseModel("Leica SR530", kGnssRover);
    Profile().MobileMode = 4;
    GnssSetText(Profile().GPRSIPAddress, "10.0.0.1");
    GnssSetText(Profile().MobileATInit[1], "AT+CGDCONT=1");
    std::string back, init2;
    RunDialog([&](CGPSDlgMobile& d) {
        SetText(d, CGPSDlgMobile::ItemGprsAddress, "192.168.1.9");
        Pick(d, d.GetMethodList(), 8);
        Pick(d, d.GetMethodList(), 4);
        back = ItemText(d, CGPSDlgMobile::ItemGprsAddress);
        init2 = ItemText(d, CGPSDlgMobile::ItemInit2);
        // This edit comes after the last switch, so Close still finds it in the tree and stores
        // it. ItemInit2 belongs to MobileATInit[1], as the array counts from zero.
        SetText(d, CGPSDlgMobile::ItemInit2, "AT&F");
    });
    EXPECT_EQ(back, "10.0.0.1");
    EXPECT_EQ(init2, "AT+CGDCONT=1");
    EXPECT_STREQ(Profile().MobileATInit[1], "AT&F");
    EXPECT_STREQ(Profile().GPRSIPAddress, "10.0.0.1");
}

// With no matching entry the selection is CB_ERR. Close has to leave the stored 3 alone instead of
// writing a code for a selection that does not exist.
TEST_F(MobileTest, CloseKeepsAStoredCodeThatIsNotInItsList)
{
    UseModel("Leica SR530", kGnssRover); // no network types offered
    Profile().MobileMode = 4;
    Profile().GPRSNetwork = 3;
    int selected = 0;
    RunDialog([&](CGPSDlgMobile& d) { selected = d.GetListItem(CGPSDlgMobile::ItemNetwork)->GetCurSel(); });
    EXPECT_EQ(selected, CB_ERR);
    EXPECT_EQ(Profile().GPRSNetwork, 3);
}

TEST_F(MobileTest, SecretsArePasswordItemsAndTextsBreakingACommandAreRefused)
{
    UseModel("Leica SR530", kGnssRover);
    Profile().MobileMode = 8;
    GnssSetText(Profile().NTRIPPassword, "old");
    // A single-line box keeps only the first line of a pasted text, so the
    // control characters that reach it are tabs and the like.
    const char* bad[] = { "pa,ss", "pa\"ss", "pa\tss", "pa\x01ss" };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // The boxes are emptied on each pass, so the count of one below belongs to this text
        // alone.
        boxes.shown.clear();
        bool stayed = false;
        bool masked = false;
        const int result = RunDialog([&](CGPSDlgMobile& d) {
            masked = (d.GetEditItem(CGPSDlgMobile::ItemNtripPassword)->GetEditFlags() & STE_PASSWORD) != 0;
            SetText(d, CGPSDlgMobile::ItemNtripPassword, text);
            // This Close is refused: one message appears and the dialog stays. The valid text set
            // afterwards lets the Close in RunDialog succeed without a second message, hence IDOK
            // and exactly one box.
            Close(d);
            stayed = d.IsWindowVisible() != 0;
            SetText(d, CGPSDlgMobile::ItemNtripPassword, "new");
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_TRUE(masked);
        EXPECT_TRUE(stayed);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, "Mobile Settings");
        EXPECT_STREQ(Profile().NTRIPPassword, "new");
    }
    // User names and the APN are checked as well; the PIN is a password too.
    RunDialog([&](CGPSDlgMobile& d) {
        EXPECT_NE(d.GetEditItem(CGPSDlgMobile::ItemPin)->GetEditFlags() & STE_PASSWORD, 0u);
        EXPECT_NE(d.GetEditItem(CGPSDlgMobile::ItemInternetPassword)->GetEditFlags() & STE_PASSWORD, 0u);
        SetText(d, CGPSDlgMobile::ItemInternetApn, "apn,x");
        boxes.shown.clear();
        Close(d);
        EXPECT_EQ(boxes.shown.size(), 1u);
        // The APN is put right before the user name is spoiled, so the second refusal can only
        // come from the user name. The boxes are not cleared in between, which is why the count
        // goes from 1 to 2.
        SetText(d, CGPSDlgMobile::ItemInternetApn, "internet");
        SetText(d, CGPSDlgMobile::ItemNtripUser, "u\"ser");
        Close(d);
        EXPECT_EQ(boxes.shown.size(), 2u);
        SetText(d, CGPSDlgMobile::ItemNtripUser, "user");
    });
    EXPECT_STREQ(Profile().InternetAPN, "internet");
}

// Both checks return a problem text, and an empty one means accepted. The two rules differ: "a,b"
// fails as a command text but passes as a mountpoint, while "user name" and "a/b" do the opposite.
// Quotes and control characters fail both.
TEST(GnssCommandText, RefusesWhatWouldSplitOrEndADeviceCommand)
{
    struct Case {
        const char* text;
        bool command;
        bool mountpoint;
    } cases[] = {
        { "RTCM3_NEAR-1.x", true, true },
        { "", true, true },
        { "user name", true, false },
        { "a,b", false, true },
        { "VRS*3", true, true },
        { "a\"b", false, false },
        { "a\rb", false, false },
        { "a\nb", false, false },
        { "a\x7f", false, false },
        { "a/b", true, false },
        // A caster's bytes outside ASCII are its name's own.
        { "caf\xE9", true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GnssCommandTextProblem(c.text).IsEmpty(), c.command);
        EXPECT_EQ(GnssMountpointProblem(c.text).IsEmpty(), c.mountpoint);
    }
}

TEST_F(MobileTest, AnUnsafeTextIsReportedWhereItIsTyped)
{
    UseModel("Leica SR530", kGnssRover);
    Profile().MobileMode = 4;
    size_t afterBad = 0, afterGood = 0;
    RunDialog([&](CGPSDlgMobile& d) {
        SetText(d, CGPSDlgMobile::ItemGprsUser, "me,you");
        // The notification is sent by hand, standing in for the one that follows an edit in the
        // tree.
        d.GetTree().Notify(STN_ITEMCHANGED, d.GetEditItem(CGPSDlgMobile::ItemGprsUser));
        afterBad = boxes.shown.size();
        SetText(d, CGPSDlgMobile::ItemGprsUser, "me");
        d.GetTree().Notify(STN_ITEMCHANGED, d.GetEditItem(CGPSDlgMobile::ItemGprsUser));
        // The count runs on from the bad text, so a total still at 1 means the good text raised no
        // message.
        afterGood = boxes.shown.size();
    });
    EXPECT_EQ(afterBad, 1u);
    EXPECT_EQ(afterGood, 1u);
    EXPECT_STREQ(Profile().GPRSID1, "me");
}

// Of the 150 characters the first 49 reach the APN and the first 31 the NTRIP address. Overlong
// text is shortened, not refused, so these numbers must follow any change to the field lengths.
TEST_F(MobileTest, OverlongTextsAreCutAtTheirFields)
{
    UseModel("Leica SR530", kGnssRover);
    Profile().MobileMode = 8;
    const std::string longText(150, 'a');
    RunDialog([&](CGPSDlgMobile& d) {
        SetText(d, CGPSDlgMobile::ItemInternetApn, longText.c_str());
        SetText(d, CGPSDlgMobile::ItemNtripAddress, longText.c_str());
    });
    EXPECT_EQ(std::string(Profile().InternetAPN), std::string(49, 'a'));
    EXPECT_EQ(std::string(Profile().NTRIPIPAddress), std::string(31, 'a'));
}

TEST_F(MobileTest, RendersForEveryScreenWithAPasswordTyped)
{
    struct Case {
        const char* name;
        const char* model;
        int mode;
    } cases[] = { { "mobile_nmea", "NMEA", 4 }, { "mobile_javad", "Javad Triumph", 8 },
        { "mobile_trimble", "Trimble 5800/R8", 2 }, { "mobile_oem4", "Novatel OEM4", 4 },
        { "mobile_leica_ntrip", "Leica SR530", 8 } };
    for (const Case& c : cases) {
        UseModel(c.model, kGnssRover);
        Profile().MobileMode = c.mode;
        // Both passwords are filled so that the rendered pages have text to mask.
        GnssSetText(Profile().NTRIPPassword, "secret");
        GnssSetText(Profile().InternetPassword, "hidden");
        // RenderSizes supplies `inside`, which has to run while the dialog is open. Each call of
        // this function builds a fresh dialog, so no edit carries over.
        RenderSizes(c.name, [&](std::function<void(CXGDialog&)> inside) {
            CGPSDlgMobile dlg;
            dlg.SetProfileStore(store);
            RunSteps({ [&] { inside(dlg); } });
            return static_cast<int>(dlg.DoModal());
        });
    }
}

} // namespace kw_cgps_dlg_mobile_test
using namespace kw_cgps_dlg_mobile_test;
