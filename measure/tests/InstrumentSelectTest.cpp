// Instrument selection driven as a user does: what each type shows, the
// profile name rules, Cancel with the demo, and a working connection kept
// through the dialog's opening.
#include "MeasureTestSupport.h"

#include "gnss/CGnssController.h"
#include "gnss/NmeaFields.h"
#include "gnssui/CGnssProfileStore.h"
#include "measure/CInstrumentSelectDlg.h"
#include "platform/base/PathUtil.h"
#include "records/tests/DialogTestSupport.h"
#include "totalstation/tests/T2FakeInstrument.h"

namespace kw_instrument_select_test {

// Starts each test with two profiles, no wait windows and a raw file whose notes can be read back.
// Tests pick the instrument type themselves before opening the dialog.
class InstrumentSelectTest : public MeasureFixture {
protected:
    void SetUp() override
    {
        MeasureFixture::SetUp();
        SetApplicationFolder(CString(folder.c_str()));
        instrument->SetShowWaitWindows(0);
        // Profiles from the base set-up are removed first, so the counts in the tests start from
        // the two added here.
        instrument->FreeProfiles();
        instrument->AddProfile("Crew A");
        instrument->AddProfile("Crew B");
        rawPath = UseRawFile("select.raw");
    }
    // Adding and deleting profiles needs the administrator. Tests that leave this out see both
    // buttons off.
    void Administrator() { ASSERT_EQ(app->UnlockAdministrator(app->GetAdminPassword()), 1); }
    void TearDown() override
    {
        // Ends any connection the test left open while the base fixture's objects still exist.
        instrument->Disconnect();
        MeasureFixture::TearDown();
    }
    CString rawPath;
    // Finds the dialog that is open now, so this and the two helpers below can be used only inside
    // a step.
    static CInstrumentSelectDlg* Dialog() { return ActiveDialog<CInstrumentSelectDlg>(); }
    static bool Enabled(UINT id) { return Dialog()->GetDlgItem(id)->IsWindowEnabled() != 0; }
    static bool Checked(UINT id) { return Dialog()->IsDlgButtonChecked(id) == BST_CHECKED; }
    // Runs the dialog: `look` sees it open, then it is cancelled.
    int Run(std::function<void()> look, bool cancel = true)
    {
        // Gives the result of DoModal. With cancel set to false the look step has to close the
        // dialog itself, or DoModal would not return.
        CInstrumentSelectDlg dialog;
        std::vector<std::function<void()>> steps { std::move(look) };
        if (cancel)
            steps.push_back([] { Dialog()->GetButton2()->SendMessage(BM_CLICK); });
        // Handed over before DoModal, which blocks until a step closes the dialog.
        RunSteps(steps);
        return dialog.DoModal();
    }
};

// The crew taps a type: the radio checks itself, the others clear, and the
// type follows the tap (a radio the dialog had to check itself left every
// choice at the type shown before).
TEST_F(InstrumentSelectTest, TappingATypeChoosesIt)
{
    Administrator();
    // The start is "None", so the first tap on the total station is a real change.
    app->SetInstrumentType(64);
    struct Tap {
        UINT radio;
        int type;
    } taps[] = { { CInstrumentSelectDlg::IdTotalStation, 2 }, { CInstrumentSelectDlg::IdGpsDemo, 32 },
        { CInstrumentSelectDlg::IdNone, 64 }, { CInstrumentSelectDlg::IdTotalStation, 2 } };
    std::vector<std::vector<bool>> checks;
    std::vector<int> types;
    // Each step sees what the tap before it did, then taps.
    auto look = [&] {
        // Records the type and the three radios as the previous tap left them, so the effect of a
        // tap is seen one step later.
        CInstrumentSelectDlg* dialog = Dialog();
        ASSERT_NE(dialog, nullptr);
        types.push_back(app->GetInstrumentType());
        std::vector<bool> row;
        for (UINT id :
            { CInstrumentSelectDlg::IdTotalStation, CInstrumentSelectDlg::IdGpsDemo, CInstrumentSelectDlg::IdNone })
            row.push_back(dialog->IsDlgButtonChecked(id) == BST_CHECKED);
        checks.push_back(row);
    };
    std::vector<std::function<void()>> steps;
    for (const Tap& tap : taps)
        steps.push_back([&, tap] {
            look();
            // A click on the control itself, so the radio has to react as it does to a user's tap.
            UiClickCenter(Dialog()->GetDlgItem(tap.radio)->GetSafeHwnd());
        });
    // One step more than there are taps, so that the effect of the last one is recorded too.
    steps.push_back([&] {
        look();
        Dialog()->GetButton2()->SendMessage(BM_CLICK);
    });
    CInstrumentSelectDlg dialog;
    RunSteps(steps);
    dialog.DoModal();
    // The first record was taken before any tap. Without it the four entries line up with the four
    // taps.
    types.erase(types.begin());
    checks.erase(checks.begin());
    EXPECT_EQ(types, (std::vector<int> { 2, 32, 64, 2 }));
    EXPECT_EQ(checks, (std::vector<std::vector<bool>> {
                          { true, false, false }, { false, true, false }, { false, false, true }, { true, false, false } }));
}

TEST_F(InstrumentSelectTest, EachTypeShowsItsRadioProfilesAndButtons)
{
    struct Case {
        int type;
        UINT radio; // 0 none
        bool list, add, remove, connect;
    };
    // Type 1 belongs to no radio and leaves everything off, Connect included. The GPS demo lets a
    // profile be chosen but not added or deleted, even by the administrator.
    const Case cases[] = {
        { 1, 0, false, false, false, false },
        { 2, CInstrumentSelectDlg::IdTotalStation, true, true, true, true },
        { 3, CInstrumentSelectDlg::IdTotalStationDemo, false, false, false, true },
        { 32, CInstrumentSelectDlg::IdGpsDemo, true, false, false, true },
        { 64, CInstrumentSelectDlg::IdNone, false, false, false, true },
    };
    Administrator();
    for (const Case& c : cases) {
        app->SetInstrumentType(c.type == 3 ? 64 : c.type); // no demo started by the cancel below
        app->SetInstrumentType(c.type);
        Run([&] {
            // Checks all six radios, so a second one left checked fails as well as a missing one.
            for (UINT id : { CInstrumentSelectDlg::IdTotalStation, CInstrumentSelectDlg::IdTotalStationDemo,
                     CInstrumentSelectDlg::IdGpsRover, CInstrumentSelectDlg::IdGpsReference,
                     CInstrumentSelectDlg::IdGpsDemo, CInstrumentSelectDlg::IdNone })
                EXPECT_EQ(Checked(id), id == c.radio) << c.type << " radio " << id;
            EXPECT_EQ(Enabled(CInstrumentSelectDlg::IdProfileList), c.list) << c.type;
            EXPECT_EQ(Enabled(CInstrumentSelectDlg::IdAdd), c.add) << c.type;
            EXPECT_EQ(Enabled(CInstrumentSelectDlg::IdDelete), c.remove) << c.type;
            EXPECT_EQ(Dialog()->GetButton1()->IsWindowEnabled() != 0, c.connect) << c.type;
        });
        // Cancelling with type 3 starts the demo connection, so it is ended here and the next case
        // begins disconnected.
        instrument->Disconnect();
    }
}

// Every word of the dialog can be read on each screen form: the radios lie
// inside their group, the buttons' words fit them and the hints' wrapped
// lines fit their boxes (on the desktop the "None" radio hung below its
// group, "Delete" was cut to "elet" and the profile hint lost its last
// word; on the portrait screen "GPS Reference" ran off the right edge).
TEST_F(InstrumentSelectTest, EveryTextFitsOnEachScreenForm)
{
    // Finds a control by its exact text, walking the dialog's children one by one. If a caption
    // changes, the search gives null and the assertion at the caller names the problem.
    auto childWithText = [](CWnd* dialog, const char* text) -> CWnd* {
        for (CWnd* child = dialog->GetTopWindow(); child != nullptr; child = child->GetWindow(GW_HWNDNEXT)) {
            CString own;
            child->GetWindowText(own);
            if (own == text)
                return child;
        }
        return nullptr;
    };
    app->SetInstrumentType(2);
    for (const ScreenForm& screen : kScreenForms) {
        // Set before Run builds the dialog, so that the dialog is made for this screen form.
        UseScreenForm(app.get(), screen);
        Run([&] {
            CInstrumentSelectDlg* dialog = Dialog();
            ASSERT_NE(dialog, nullptr);
            CWnd* group = childWithText(dialog, "Instrument Type");
            ASSERT_NE(group, nullptr);
            CRect box;
            // Window rectangles are in screen coordinates, so the group and the radios can be
            // compared directly.
            group->GetWindowRect(&box);
            for (UINT id : { CInstrumentSelectDlg::IdTotalStation, CInstrumentSelectDlg::IdTotalStationDemo,
                     CInstrumentSelectDlg::IdGpsRover, CInstrumentSelectDlg::IdGpsReference,
                     CInstrumentSelectDlg::IdGpsDemo, CInstrumentSelectDlg::IdNone }) {
                CRect radio;
                dialog->GetDlgItem(id)->GetWindowRect(&radio);
                EXPECT_LE(radio.bottom, box.bottom) << screen.name << " radio " << id;
                EXPECT_LE(radio.right, box.right) << screen.name << " radio " << id;
                // The word beside the 13-pixel circle and its 4-pixel gap.
                EXPECT_LE(ControlTextSize(dialog->GetDlgItem(id), 0).cx + 17, radio.Width()) << screen.name << " radio " << id;
            }
            for (UINT id : { CInstrumentSelectDlg::IdAdd, CInstrumentSelectDlg::IdDelete,
                     CInstrumentSelectDlg::IdEdit, CInstrumentSelectDlg::IdSave }) {
                CWnd* button = dialog->GetDlgItem(id);
                CRect client;
                button->GetClientRect(&client);
                // The word on one line plus 4 pixels must fit the inside of the button: a word 40
                // pixels wide needs at least 44.
                EXPECT_LE(ControlTextSize(button, 0).cx + 4, client.Width()) << screen.name << " button " << id;
            }
            for (const char* hint : { "Profiles contain equipment settings and measurement tolerances.",
                     "Connect the data collector to the instrument and switch the power on prior to pressing the "
                     "'Connect' button." }) {
                CWnd* label = childWithText(dialog, hint);
                ASSERT_NE(label, nullptr) << hint;
                CRect client;
                label->GetClientRect(&client);
                // Passing the label's width measures the text wrapped to it, so it is the height
                // that shows whether a last line is lost. The width 0 used above measures a single
                // line.
                EXPECT_LE(ControlTextSize(label, client.Width()).cy, client.Height()) << screen.name << " " << hint;
            }
        });
    }
}

TEST_F(InstrumentSelectTest, WithoutProfilesConnectAndWithoutAdministratorAddAndDeleteStayOff)
{
    app->SetInstrumentType(2);
    // Without a profile a total station has nothing to connect with, so Connect is off although
    // the type is chosen.
    instrument->FreeProfiles();
    Run([&] { EXPECT_FALSE(Dialog()->GetButton1()->IsWindowEnabled()); });

    instrument->AddProfile("Crew A");
    // The administrator was not unlocked: adding and deleting stay off, but an existing profile
    // can still be edited.
    Run([&] {
        EXPECT_FALSE(Enabled(CInstrumentSelectDlg::IdAdd));
        EXPECT_FALSE(Enabled(CInstrumentSelectDlg::IdDelete));
        EXPECT_TRUE(Enabled(CInstrumentSelectDlg::IdEdit));
    });
}

TEST_F(InstrumentSelectTest, ProfileNamesAreRequiredAndKeptShort)
{
    Administrator();
    app->SetInstrumentType(2);
    const std::string longName(200, 'x');
    Run([&] {
        // Add starts the entry of a name, and the type radios are locked meanwhile so that the
        // type cannot change under it.
        Dialog()->GetDlgItem(CInstrumentSelectDlg::IdAdd)->SendMessage(BM_CLICK);
        EXPECT_FALSE(Enabled(CInstrumentSelectDlg::IdTotalStation));
        // The name is still empty, so this save is refused with the message checked below. The
        // next Add starts a second try.
        Dialog()->GetDlgItem(CInstrumentSelectDlg::IdSave)->SendMessage(BM_CLICK);
        Dialog()->GetDlgItem(CInstrumentSelectDlg::IdAdd)->SendMessage(BM_CLICK);
        Dialog()->SetDlgItemText(CInstrumentSelectDlg::IdName, longName.c_str());
        Dialog()->GetDlgItem(CInstrumentSelectDlg::IdSave)->SendMessage(BM_CLICK);
        EXPECT_TRUE(Enabled(CInstrumentSelectDlg::IdTotalStation));
    });
    // One box for two saves: the name that is too long is shortened without a message.
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_EQ(std::string(scripted.shown[0].text), "Cannot save a profile without a name.");
    // The two profiles from the set-up and the new one; the refused save added none.
    EXPECT_EQ(instrument->GetProfileCount(), 3);
    // Of the 200 characters the first 100 are kept.
    EXPECT_EQ(std::string(instrument->GetProfileName()), std::string(100, 'x'));
}

TEST_F(InstrumentSelectTest, DeletingTheLastProfileIsRefused)
{
    app->SetInstrumentType(2);
    instrument->FreeProfiles();
    instrument->AddProfile("Only");
    // Delete has to be enabled for this test, so that the refusal comes from the rule about the
    // last profile and not from a button that is off.
    Administrator();
    Run([&] { Dialog()->GetDlgItem(CInstrumentSelectDlg::IdDelete)->SendMessage(BM_CLICK); });
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_EQ(std::string(scripted.shown[0].text), "Cannot delete last profile.");
    EXPECT_EQ(instrument->GetProfileCount(), 1);
}

TEST_F(InstrumentSelectTest, CancelWithTheDemoStartsItAndNotesIt)
{
    app->SetInstrumentType(3);
    // The look step does nothing; Run's own Cancel is what starts the demo.
    EXPECT_EQ(Run([] { }), IDCANCEL);
    EXPECT_EQ(instrument->IsConnected(), 1);
    EXPECT_NE(Content(rawPath).find("Instrument Selected: Type=Total Station,Profile=None,Model=Demo"),
        std::string::npos)
        << Content(rawPath);
}

TEST_F(InstrumentSelectTest, OpeningKeepsAWorkingConnectionAndConnectWhileConnectedDisconnects)
{
    app->SetInstrumentType(2);
    instrument->FreeProfiles();
    instrument->AddProfile("South");
    FakeSerialDevice fake;
    // The instrument talks to this scripted device, which gives the replies below to the commands
    // that connecting sends.
    t2test::AimAt(*instrument, fake, 0x2000001);
    fake.Answer("Z", "006\r\n");
    fake.Answer("C067\x03\r\n", "?000100000m0900000+0000000\r\n");
    // Connected before the dialog opens, since the test is about what opening does to an existing
    // connection.
    ASSERT_EQ(instrument->Connect(), 1);
    Run(
        [] {
            // One profile: its first fill is not a choice.
            EXPECT_EQ(GetApp()->GetInstrument()->IsConnected(), 1);
            EXPECT_EQ(std::string(Dialog()->GetButton1()->GetWindowTextString()), "Disconnect");
            // The same button serves both ways: while connected it disconnects and leaves the
            // dialog open.
            Dialog()->GetButton1()->SendMessage(BM_CLICK);
            // The dialog stays, offering to connect again.
            EXPECT_EQ(std::string(Dialog()->GetButton1()->GetWindowTextString()), "Connect");
        });
    // Cancel afterwards must not connect again, neither the instrument nor the GNSS receiver.
    EXPECT_EQ(instrument->IsConnected(), 0);
    EXPECT_EQ(app->GetGnssController()->IsConnected(), 0);
}

// A GNSS rover (type 4) on an NMEA receiver: two rover profiles on the
// same scripted receiver, the first one remembered.
class GnssInstrumentSelectTest : public InstrumentSelectTest {
protected:
    void SetUp() override
    {
        InstrumentSelectTest::SetUp();
        // The receiver answers in real time while the wait window runs.
        UiSetManualClock(false);
        UiSetStallTimeout(20000);
        app->SetInstrumentType(4);
        CGnssProfileStore* store = app->GetGnssController()->GetProfileStore();
        store->ClearProfiles();
        // A reference to the store's current profile. It is filled in before the AddProfile calls,
        // which pass only a name and a mode.
        GnssProfile& profile = store->GetProfile();
        GnssSetText(profile.GNSSModel, "NMEA");
        profile.GNSSMode = kGnssRover;
        profile.Port = 71;
        profile.Baud = 4800;
        // The device has to be registered under the profile's port before anything connects
        // through it.
        fake.RegisterAs(profile.Port);
        // The array is larger than the sentence because the checksum is appended in place.
        char gga[120] = "$GPGGA,120000.00,5230.0000000,N,01324.0000000,E,1,08,1.0,100.000,M,0.0,M,,";
        ASSERT_EQ(AppendNmeaChecksum(gga, sizeof gga), 1);
        fake.Answer("\r\n", gga);
        store->AddProfile("Rover A", kGnssRover);
        store->AddProfile("Rover B", kGnssRover);
        // Both the selection and the index remembered for rovers point at the first profile, so
        // the dialog opens with "Rover A".
        store->SelectProfile(0);
        store->KindIndex(kGnssRover) = 0;
    }
    void TearDown() override
    {
        // The receiver is let go first, before the base class takes down the objects it uses.
        app->GetGnssController()->Disconnect();
        InstrumentSelectTest::TearDown();
    }
    // A member and not a local, so the device outlives the connection that TearDown ends.
    FakeSerialDevice fake;
};

TEST_F(GnssInstrumentSelectTest, ConnectWithARoverConnectsTheReceiverAndNotesIt)
{
    // Connect closes the dialog with OK by itself, so no Cancel step is added.
    EXPECT_EQ(Run([] { Dialog()->GetButton1()->SendMessage(BM_CLICK); }, false), IDOK);
    EXPECT_EQ(app->GetGnssController()->IsConnected(), 1);
    // For a rover the GNSS controller connects and the total station side stays untouched.
    EXPECT_EQ(instrument->IsConnected(), 0);
    EXPECT_NE(Content(rawPath).find("Instrument Selected: Type=GNSS,Profile=Rover A,Model=NMEA"), std::string::npos)
        << Content(rawPath);
}

TEST_F(GnssInstrumentSelectTest, OpeningKeepsTheReceiverAndChoosingAProfileDisconnectsIt)
{
    ASSERT_EQ(app->GetGnssController()->Connect(), 1) << std::string(app->GetGnssController()->GetErrorText());
    Run([] {
        EXPECT_EQ(GetApp()->GetGnssController()->IsConnected(), 1);
        EXPECT_EQ(std::string(Dialog()->GetButton1()->GetWindowTextString()), "Disconnect");
        auto* list = static_cast<CComboBox*>(Dialog()->GetDlgItem(CInstrumentSelectDlg::IdProfileList));
        ASSERT_EQ(list->GetCount(), 2);
        // SetCurSel sends no notification, so the test sends CBN_SELCHANGE itself, as the combo
        // box does when a user picks an entry.
        list->SetCurSel(1);
        Dialog()->SendMessage(WM_COMMAND, MAKEWPARAM(CInstrumentSelectDlg::IdProfileList, CBN_SELCHANGE),
            reinterpret_cast<LPARAM>(list->GetSafeHwnd()));
        // Another profile may mean other settings, so choosing one ends the connection and the
        // button offers to connect again.
        EXPECT_EQ(GetApp()->GetGnssController()->IsConnected(), 0);
        EXPECT_EQ(std::string(Dialog()->GetButton1()->GetWindowTextString()), "Connect");
    });
    EXPECT_EQ(app->GetGnssController()->IsConnected(), 0);
    // The choice survives Cancel: the store's current profile is the second one.
    EXPECT_STREQ(app->GetGnssController()->GetProfileStore()->GetProfile().GNSSProfile, "Rover B");
}

} // namespace kw_instrument_select_test
using namespace kw_instrument_select_test;
