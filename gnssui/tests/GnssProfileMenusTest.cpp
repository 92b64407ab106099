// The profile store's menus and dialog runners: which entries each kind of
// profile gets, what a pick opens, and the settings file written after it.
#include "GnssDialogTestSupport.h"

#include "gnssui/CGPSDlgAntennaHeight.h"
#include "gnssui/CGPSDlgLinkConfig.h"
#include "gnssui/CGPSDlgTolerance.h"
#include "shell/AdminDlg.h"
#include "shell/DlgStart.h"
#include "shell/MenuDlg.h"

#include <filesystem>
#include <sys/stat.h>

namespace kw_gnss_profile_menus_test {

// Gives each test its own temporary folder as the application directory, so the settings file a
// dialog run writes lands there and can be read back. Tests queue their steps with WhenActive
// before calling the store, because the call runs modal loops and returns only once those steps
// have closed what it opened.
class ProfileMenuTest : public GnssDialogTest {
protected:
    void SetUp() override
    {
        GnssDialogTest::SetUp();
        char pattern[] = "/tmp/kw-gnssmenu-XXXXXX";
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // array and not a string literal.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        app->SetAppDirectory(folder.c_str());
    }
    void TearDown() override
    {
        // The base fixture destroys the windows and the application first, so the folder is
        // removed only when neither exists any more.
        GnssDialogTest::TearDown();
        // With an error_code argument remove_all reports a failure there instead of throwing out
        // of the teardown.
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    // The profile list holds the current profile as a `kind` profile.
    void StartWith(const char* model, int kind)
    {
        UseModel(model, kind);
        // Emptying the list first leaves "Site A" as its sole entry, which is why a later test can
        // find it at index 0.
        store->ClearProfiles();
        store->AddProfile("Site A", kind);
    }
    static std::vector<std::string> Entries(CMenuDlg& menu)
    {
        std::vector<std::string> entries;
        for (int i = 0; i < menu.GetEntryCount(); ++i) {
            CString text;
            menu.GetEntryButton(i)->GetWindowText(text);
            entries.push_back(std::string(text));
        }
        return entries;
    }
    // The entries of the first menu shown; the menu is then cancelled.
    std::vector<std::string> FirstMenu()
    {
        std::vector<std::string> entries;
        // Capturing the local by reference works because ShowProfileMenu does not return until
        // this step has closed the menu.
        WhenActive<CMenuDlg>([&](CMenuDlg& menu) {
            entries = Entries(menu);
            Close(menu);
        });
        store->ShowProfileMenu();
        return entries;
    }
    std::string SettingsFile() const { return folder + "/Bramcot.ini"; }

    std::string folder;
};

TEST_F(ProfileMenuTest, EachKindOfProfileGetsItsEntries)
{
    // The order matters beyond this test, since others pick by position: 1 is the autonomous
    // tolerance set and 5 the antenna height. Without the model entry each position drops by one.
    const std::vector<std::string> rover = { "Model and Communication", "Tolerance Setting:\n[Autonomous]",
        "Tolerance Setting:\n[RTK Float]", "Tolerance Setting:\n[RTK Fixed]", "Active Tolerance:\n[Autonomous]",
        "Antenna Height", "Auto Recording" };
    StartWith("Javad Triumph", kGnssRover);
    EXPECT_EQ(FirstMenu(), rover);

    StartWith("Javad Triumph", kGnssReference);
    EXPECT_EQ(FirstMenu(), (std::vector<std::string> { "Model and Communication", "Tolerance", "Antenna Height" }));

    // A demo profile and a connected receiver offer no model choice.
    StartWith("NMEA", kGnssDemo);
    EXPECT_EQ(FirstMenu().front(), "Tolerance Setting:\n[Autonomous]");
    StartWith("Javad Triumph", kGnssRover);
    Connect();
    EXPECT_EQ(FirstMenu().front(), "Tolerance Setting:\n[Autonomous]");
}

TEST_F(ProfileMenuTest, TheDebugEntryOpensLinkConfigureOnlyWithViewDebug)
{
    StartWith("Javad Triumph", kGnssRover);
    app->SetViewDebug(1);
    bool linkOpened = false;
    std::vector<std::string> entries;
    WhenActive<CMenuDlg>([&](CMenuDlg& menu) {
        entries = Entries(menu);
        WhenActive<CGPSDlgLinkConfig>([&](CGPSDlgLinkConfig& link) {
            linkOpened = true;
            Close(link);
            // The menu shows again after the dialog it opened, so it needs a close of its own or
            // ShowProfileMenu would keep running.
            WhenActive<CMenuDlg>([](CMenuDlg& again) { Close(again); });
        });
        // The debug entry comes last, so its position is taken from the count and does not depend
        // on how many entries the profile gets.
        menu.PickEntry(menu.GetEntryCount() - 1);
    });
    store->ShowProfileMenu();
    EXPECT_EQ(entries.back(), "Modem (Debug Only)");
    EXPECT_TRUE(linkOpened);
    app->SetViewDebug(0);
    EXPECT_NE(FirstMenu().back(), "Modem (Debug Only)");
}

TEST_F(ProfileMenuTest, ToleranceSetsOpenOnlyInAdministratorMode)
{
    StartWith("Javad Triumph", kGnssRover);
    int menusShown = 0;
    bool toleranceOpened = false;
    WhenActive<CMenuDlg>([&](CMenuDlg& menu) {
        ++menusShown;
        // Queued before the pick, this step runs on the menu that follows the refusal. The count
        // of 2 therefore shows that a refused pick leads back to the menu.
        WhenActive<CMenuDlg>([&](CMenuDlg& again) {
            ++menusShown;
            Close(again);
        });
        menu.PickEntry(1);
    });
    store->ShowProfileMenu();
    EXPECT_EQ(menusShown, 2);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Administrator privileges are required to access the function.");

    ASSERT_EQ(app->UnlockAdministrator(app->GetAdminPassword()), 1);
    FakeReceiver* receiver = Connect();
    WhenActive<CMenuDlg>([&](CMenuDlg& menu) {
        WhenActive<CGPSDlgTolerance>([&](CGPSDlgTolerance& tolerance) {
            toleranceOpened = true;
            Type(tolerance, tolerance.GetBox(CGPSDlgTolerance::IDC_ELEVATION), "15",
                CGPSDlgTolerance::IDC_ELEVATION);
            Close(tolerance);
            WhenActive<CMenuDlg>([](CMenuDlg& again) { Close(again); });
        });
        menu.PickEntry(0); // the model entry is gone while connected
    });
    store->ShowProfileMenu();
    EXPECT_TRUE(toleranceOpened);
    // Index 0 is the autonomous set, the first entry of the connected menu. The typed "15" must
    // reach that set and be sent to the receiver exactly once.
    EXPECT_EQ(Profile().Tolerances[0].SVMask, 15);
    EXPECT_EQ(receiver->masksSent, 1);
}

TEST_F(ProfileMenuTest, ARunnerFitsTheProfileAndWritesAPrivateFileThatReadsBackTheSame)
{
    StartWith("Javad Triumph", kGnssRover);
    // The steps below only type an antenna height, so the change of this value from 1024 to 32768
    // comes from running the dialog and not from an edit.
    Profile().Tolerances[2].Solution = 1024; // not delivered by this model
    WhenActive<CMenuDlg>([&](CMenuDlg& menu) {
        WhenActive<CGPSDlgAntennaHeight>([&](CGPSDlgAntennaHeight& antenna) {
            Type(antenna, antenna.GetHeightBox(), "1.845", CGPSDlgAntennaHeight::IDC_HEIGHT);
            Close(antenna);
            WhenActive<CMenuDlg>([](CMenuDlg& again) { Close(again); });
        });
        menu.PickEntry(5); // "Antenna Height"
    });
    store->ShowProfileMenu();
    EXPECT_EQ(Profile().Tolerances[2].Solution, 32768);

    struct stat info {};
    ASSERT_EQ(::stat(SettingsFile().c_str(), &info), 0);
    // st_mode also holds the file type, so 0777 keeps just the permission bits; 0600 lets the
    // owner read and write and gives group and others nothing.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A second application starts with a store of its own, so the values compared below must have
    // come from the file and not from the first one's memory.
    CKestrelwickApp second;
    second.SetAppDirectory(folder.c_str());
    second.LoadSettings();
    const GnssProfile* read = second.GetGnssController()->GetProfileStore()->GetProfileAt(0);
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->GNSSProfile, "Site A");
    EXPECT_STREQ(read->GNSSModel, "Javad Triumph");
    EXPECT_DOUBLE_EQ(read->AntennaHeight, 1.845);
    EXPECT_EQ(read->Tolerances[2].Solution, 32768);
    EXPECT_STREQ(read->AntennaModel, Profile().AntennaModel);
}

TEST_F(ProfileMenuTest, SelectToleranceMakesThePickActiveAndTellsTheReceiver)
{
    StartWith("Javad Triumph", kGnssRover);
    FakeReceiver* receiver = Connect();
    std::vector<std::string> entries;
    WhenActive<CMenuDlg>([&](CMenuDlg& menu) {
        entries = Entries(menu);
        // Position 2 is "RTK Fixed", and the same number is stored as the active tolerance. No
        // closing step follows, as the pick itself ends this menu.
        menu.PickEntry(2);
    });
    store->SelectActiveTolerance();
    EXPECT_EQ(entries, (std::vector<std::string> { "Autonomous", "RTK Float", "RTK Fixed" }));
    EXPECT_EQ(Profile().Tolerance, 2);
    EXPECT_EQ(receiver->masksSent, 1);
    EXPECT_TRUE(std::filesystem::exists(SettingsFile()));
}

// The mode starts off; the lock word typed into the Administrator dialog,
// reached from the project manager's "Administrator Setup" button, turns
// it on, and the tolerance sets then open.
TEST_F(ProfileMenuTest, TheLockWordTypedThroughTheProjectManagerOpensTheToleranceSets)
{
    StartWith("Javad Triumph", kGnssRover);
    // The test means something only if the mode is off here; the same call returns 1 after the
    // password has been entered.
    ASSERT_EQ(app->RequireAdministrator(0), 0);
    CDlgStart manager;
    manager.SetDataPath((folder + "/").c_str());
    bool buttonShown = false;
    std::string modeShown;
    WhenActive<CDlgStart>([&](CDlgStart& running) {
        CWnd* button = running.GetDlgItem(CDlgStart::IdAdministrator);
        buttonShown = button->IsWindowVisible() != FALSE && button->IsWindowEnabled() != FALSE;
        UiClickCenter(button->GetSafeHwnd());
        // Inside the Administrator dialog's loop once the click opened it.
        CDlgStart* shown = &running;
        UiQueueIdleAction([&modeShown, shown] {
            auto* admin = dynamic_cast<CAdminDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
            // If the click opened no Administrator dialog, cancelling the manager lets Run return,
            // and the test fails on the mode text instead of hanging.
            if (admin == nullptr) {
                shown->EndDialog(IDCANCEL);
                return;
            }
            admin->GetDlgItem(CAdminDlg::IdPassword)->SetFocus();
            UiTypeText("dorvat");
            // The mode text is read in a further idle step, so that the typed characters are
            // handled before it is looked at.
            UiQueueIdleAction([&modeShown, admin] {
                modeShown = std::string(admin->GetModeText());
                admin->EndDialog(IDCANCEL);
                WhenActive<CDlgStart>([](CDlgStart& again) { again.EndDialog(IDCANCEL); });
            });
        });
    });
    manager.Run(0);
    EXPECT_TRUE(buttonShown);
    EXPECT_EQ(modeShown, "Enabled");
    ASSERT_EQ(app->RequireAdministrator(0), 1);

    bool toleranceOpened = false;
    WhenActive<CMenuDlg>([&](CMenuDlg& menu) {
        WhenActive<CGPSDlgTolerance>([&](CGPSDlgTolerance& tolerance) {
            toleranceOpened = true;
            Close(tolerance);
            WhenActive<CMenuDlg>([](CMenuDlg& again) { Close(again); });
        });
        // No receiver is connected, so the model entry is present and the autonomous set is at
        // position 1, the same pick that is refused with a message box while the mode is off.
        menu.PickEntry(1);
    });
    store->ShowProfileMenu();
    EXPECT_TRUE(toleranceOpened);
    EXPECT_TRUE(boxes.shown.empty());
}

} // namespace kw_gnss_profile_menus_test
using namespace kw_gnss_profile_menus_test;
