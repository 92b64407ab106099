// The Model and Communication page driven as a surveyor does: the makes and
// their models, the internal radio of the controller kinds, the RC port of
// the robotic Topcon, the Bluetooth form, and what drops the connection.
#include "T2FakeInstrument.h"
#include "T2PageTestSupport.h"

#include "foundation/UnitsSettings.h"
#include "totalstation/CT2CfgModelDlg.h"
#include "totalstation/CT2CfgRadioDlg.h"

namespace kw_ct2_cfg_model_dlg_test {

// Adds the controller kind, which decides whether the port list has a radio entry, and the link
// type that picking a port leaves behind.
class T2ModelPage : public T2PageFixture<CT2CfgModelDlg> {
protected:
    // The tests set the kind before they open the page, so that the port list is built for it.
    void Kind(int kind) { app->GetUnitsSettings()->SetControllerKind(kind); }
    int Connection()
    {
        int connection = 0;
        // Just the first of the four settings is wanted; the others are passed as null.
        t2->GetRadioSettings(&connection, nullptr, nullptr, nullptr);
        return connection;
    }
};

TEST_F(T2ModelPage, MakesAreListedInTheirOrderAndModelsByCode)
{
    // A model code is the make's code plus a number within the make: 0x20002 belongs to make
    // 0x20000, the Topcon.
    UseModel(0x20002);
    std::vector<std::string> makes, models;
    std::string make, model;
    Run([&](CT2CfgModelDlg& d) {
        makes = Items(d.GetList(CT2CfgModelDlg::IDC_MAKE));
        models = Items(d.GetList(CT2CfgModelDlg::IDC_MODEL));
        make = Selected(d.GetList(CT2CfgModelDlg::IDC_MAKE));
        model = Selected(d.GetList(CT2CfgModelDlg::IDC_MODEL));
    });
    EXPECT_EQ(makes,
        (std::vector<std::string> { "FOIF", "Geodimeter", "Laser Technology", "Leica", "Nikon", "Pentax", "Sokkia",
            "South", "Topcon", "Trimble", "Zeiss" }));
    // Asserted rather than expected, since the lines below index up to 3. The codes have gaps: the
    // fourth model is 0x20008, not 0x20004.
    ASSERT_EQ(models.size(), 4u);
    EXPECT_EQ(models[0], std::string(CT2Instrument::GetModelName(0x20001)));
    EXPECT_EQ(models[3], std::string(CT2Instrument::GetModelName(0x20008)));
    EXPECT_EQ(make, "Topcon");
    EXPECT_EQ(model, std::string(CT2Instrument::GetModelName(0x20002)));
}

TEST_F(T2ModelPage, AnotherMakeTakesItsFirstModelResetsTheRcPortAndDisconnects)
{
    // Connection, RC port and EDM mode all start away from their defaults, so each reset below is
    // a visible change.
    ConnectAs(0x20001);
    Profile().Ports[1].port = 4;
    Profile().EDMMode = 2;
    std::string status;
    Run([&](CT2CfgModelDlg& d) {
        // Entries are picked by the value they carry, here the code of the make, and not by their
        // place in the list.
        Pick(d, CT2CfgModelDlg::IDC_MAKE, 0x10000);
        status = d.GetStatusText().c_str();
    });
    // Asking for the model code that follows the bare make code yields the make's first model.
    EXPECT_EQ(t2->GetModelCode(), CT2Instrument::GetNextModelCode(0x10000));
    EXPECT_EQ(Profile().Ports[1].port, 0);
    EXPECT_EQ(Profile().EDMMode, 0);
    EXPECT_EQ(t2->IsConnected(), 0);
    EXPECT_EQ(status, "Not Connected");
}

TEST_F(T2ModelPage, TheRcPortRowIsOnlyForTheRoboticTopcon)
{
    for (uint32_t code : { 0x20001u, 0x20002u, 0x20008u, 0x10001u }) {
        UseModel(code);
        // Port -1 is the Bluetooth choice, the state in which the device text belongs to the row.
        // Only 0x20001 may show either of them; 0x20002 and 0x20008 are of the same make and must
        // not.
        Profile().Ports[1].port = -1;
        bool row = false, device = false;
        Run([&](CT2CfgModelDlg& d) {
            row = Shown(d, CT2CfgModelDlg::IDC_RCPORT) && Shown(d, CT2CfgModelDlg::IDC_RCPORT_LABEL);
            device = Shown(d, CT2CfgModelDlg::IDC_RC_DEVICE);
        });
        EXPECT_EQ(row, code == 0x20001) << std::hex << code;
        EXPECT_EQ(device, code == 0x20001) << std::hex << code;
    }
}

TEST_F(T2ModelPage, RadioOnAKindSixControllerFixesTheLine)
{
    Kind(6);
    UseModel(0x20001);
    // Each line value differs from the 9600, 8, 1 and 0 expected below, so the checks pass only if
    // picking the radio rewrites them all.
    Profile().Ports[0] = { 1, 4800, 7, 2, 2, "", "", "", "" };
    bool greyed = false;
    std::string shown;
    Run([&](CT2CfgModelDlg& d) {
        EXPECT_EQ(Items(d.GetList(CT2CfgModelDlg::IDC_PORT))[0], "Radio");
        // "Radio" is the first entry of the list but carries the value 3, the port it stands for
        // on this controller.
        Pick(d, CT2CfgModelDlg::IDC_PORT, 3);
        greyed = !Enabled(d, CT2CfgModelDlg::IDC_BAUD) && !Enabled(d, CT2CfgModelDlg::IDC_PARITY)
            && !Enabled(d, CT2CfgModelDlg::IDC_DATABITS) && !Enabled(d, CT2CfgModelDlg::IDC_STOPBITS);
        shown = Selected(d.GetList(CT2CfgModelDlg::IDC_PORT));
    });
    const T2PortSettings& port = Profile().Ports[0];
    EXPECT_EQ(port.port, 3);
    EXPECT_EQ(port.baud, 9600);
    EXPECT_EQ(port.dataBits, 8);
    EXPECT_EQ(port.stopBits, 1);
    EXPECT_EQ(port.parity, 0);
    // Link type 6 goes with the radio here. A COM port turns it back to 1 further down.
    EXPECT_EQ(Connection(), 6);
    EXPECT_TRUE(greyed);
    EXPECT_EQ(shown, "Radio");

    // Back on a COM port: the link is direct, the line stays.
    Run([&](CT2CfgModelDlg& d) { Pick(d, CT2CfgModelDlg::IDC_PORT, 5); });
    // Leaving the radio changes the link and the port number but does not bring back the 4800 from
    // before.
    EXPECT_EQ(Connection(), 1);
    EXPECT_EQ(Profile().Ports[0].port, 5);
    EXPECT_EQ(Profile().Ports[0].baud, 9600);
}

TEST_F(T2ModelPage, OnAKindFiveControllerRadioAndCom2AreOne)
{
    Kind(5);
    UseModel(0x20001);
    std::string shown;
    bool enabled = false;
    Run([&](CT2CfgModelDlg& d) {
        // On this kind the radio entry carries the value 2, so port 2 shows as "Radio". In
        // contrast to kind 6, the link type stays 1 and the line can still be edited.
        Pick(d, CT2CfgModelDlg::IDC_PORT, 2);
        shown = Selected(d.GetList(CT2CfgModelDlg::IDC_PORT));
        enabled = Enabled(d, CT2CfgModelDlg::IDC_BAUD);
    });
    EXPECT_EQ(shown, "Radio");
    EXPECT_EQ(Connection(), 1);
    EXPECT_TRUE(enabled);
}

TEST_F(T2ModelPage, WithoutAControllerKindThereIsNoRadioEntry)
{
    std::vector<std::string> ports;
    Run([&](CT2CfgModelDlg& d) { ports = Items(d.GetList(CT2CfgModelDlg::IDC_PORT)); });
    // No kind was set, so the list holds the ten ports and begins with COM1 where the radio would
    // otherwise stand.
    ASSERT_EQ(ports.size(), 10u);
    EXPECT_EQ(ports[0], "COM1");
}

TEST_F(T2ModelPage, AOneModelMakeAnnouncesItsModelOnce)
{
    // Pentax has one model: opening the page applies its defaults.
    UseModel(0x100001);
    ConnectAs(0x100001);
    // Set after connecting, so that opening the page is what resets them. No entry is picked in
    // the step.
    Profile().EDMMode = 3;
    Profile().Ports[1].port = 2;
    int refreshes = 0;
    Run([&](CT2CfgModelDlg& d) {
        ++refreshes;
        EXPECT_EQ(Items(d.GetList(CT2CfgModelDlg::IDC_MODEL)).size(), 1u);
    });
    EXPECT_EQ(Profile().EDMMode, 0);
    EXPECT_EQ(Profile().Ports[1].port, 0);
    EXPECT_EQ(t2->IsConnected(), 0);
}

// A real cable only connects at the model's own line: choosing a model
// sets the port to the model table's speed and framing, the crew may change
// them after, and reopening the page keeps what the crew chose.
TEST_F(T2ModelPage, ChoosingAModelSetsThePortToItsOwnLine)
{
    // Each case starts on one model and moves to another make. The port number must survive the
    // move, while speed and framing are replaced.
    const struct {
        uint32_t from;
        uint32_t make;
        uint32_t model;
    } cases[] = { { 0x20002, 0x10000, 0x10004 }, { 0x10004, 0x40000, 0x40001 }, { 0x40001, 0x800000, 0x800001 },
        { 0x40001, 0x20000, 0x20002 } };
    for (const auto& c : cases) {
        UseModel(c.from);
        Profile().Ports[0].port = 1;
        Profile().Ports[0].baud = 115200;
        Profile().Ports[0].parity = 1;
        Profile().Ports[0].dataBits = 8;
        Profile().Ports[0].stopBits = 2;
        std::string baud, parity, dataBits, stopBits;
        Run([&](CT2CfgModelDlg& d) {
            Pick(d, CT2CfgModelDlg::IDC_MAKE, static_cast<int>(c.make));
            // Picking the make has already taken its first model. A second pick is needed only
            // when the wanted model is a later one, as 0x20002 is after 0x20001.
            if (c.model != CT2Instrument::GetNextModelCode(c.make))
                Pick(d, CT2CfgModelDlg::IDC_MODEL, static_cast<int>(c.model));
            baud = Selected(d.GetList(CT2CfgModelDlg::IDC_BAUD));
            parity = Selected(d.GetList(CT2CfgModelDlg::IDC_PARITY));
            dataBits = Selected(d.GetList(CT2CfgModelDlg::IDC_DATABITS));
            stopBits = Selected(d.GetList(CT2CfgModelDlg::IDC_STOPBITS));
        });
        // The expected line is looked up in the model table, so the test follows a change there.
        // The assertion after the loop guards the uses of row that follow.
        const T2Model* row = nullptr;
        for (int i = 0; i < kT2ModelCount; ++i)
            if (T2ModelTable()[i].code == c.model)
                row = &T2ModelTable()[i];
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(t2->GetModelCode(), c.model);
        const T2PortSettings& port = Profile().Ports[0];
        EXPECT_EQ(port.port, 1);
        EXPECT_EQ(port.baud, static_cast<int>(row->baud)) << row->name;
        EXPECT_EQ(port.parity, static_cast<int>(row->parity)) << row->name;
        EXPECT_EQ(port.dataBits, static_cast<int>(row->dataBits)) << row->name;
        EXPECT_EQ(port.stopBits, static_cast<int>(row->stopBits)) << row->name;
        // The lists are compared as well as the profile, since the page must also show the new
        // line after the pick.
        EXPECT_EQ(baud, std::to_string(row->baud)) << row->name;
        EXPECT_EQ(dataBits, std::to_string(row->dataBits)) << row->name;
        EXPECT_EQ(stopBits, std::to_string(row->stopBits)) << row->name;
        EXPECT_FALSE(parity.empty());
    }

    // The GSI-8 at 2400 / even / 7: the crew sets 4800, and the page opened
    // again keeps it.
    UseModel(0x10004);
    Profile().Ports[0].baud = 2400;
    Run([&](CT2CfgModelDlg& d) { Pick(d, CT2CfgModelDlg::IDC_BAUD, 4800); });
    // An empty step: opening the page is the whole test, and it must not put the table's speed
    // back.
    Run([&](CT2CfgModelDlg&) { });
    EXPECT_EQ(Profile().Ports[0].baud, 4800);
}

// A one-model make announces its model when the page opens: the crew's line
// stays.
TEST_F(T2ModelPage, ReopeningAOneModelMakeKeepsTheCrewsLine)
{
    UseModel(0x100001);
    // Opening the page on this make resets the EDM mode and the RC port, as tested above, but must
    // leave this line alone.
    Profile().Ports[0].baud = 9600;
    Profile().Ports[0].dataBits = 7;
    Run([&](CT2CfgModelDlg&) { });
    EXPECT_EQ(Profile().Ports[0].baud, 9600);
    EXPECT_EQ(Profile().Ports[0].dataBits, 7);
}

TEST_F(T2ModelPage, ANegativePortShowsTheBluetoothDeviceInsteadOfTheLine)
{
    UseModel(0x40001);
    struct Case {
        const char* name;
        const char* shown;
    } cases[] = { { "", "Device: Not Selected" }, { "SRX 5 BT", "Device: SRX 5 BT" } };
    for (const Case& c : cases) {
        Profile().Ports[0].port = -1;
        // The name goes into a fixed-size field; snprintf cuts a longer one and ends it with a
        // zero.
        std::snprintf(Profile().Ports[0].BluetoothName, sizeof Profile().Ports[0].BluetoothName, "%s", c.name);
        std::string device;
        // Both start as the opposite of the expected result. The first is true if even one of the
        // four line lists is visible, so all four must be hidden.
        bool baud = true, search = false;
        Run([&](CT2CfgModelDlg& d) {
            device = ItemText(d, CT2CfgModelDlg::IDC_DEVICE);
            baud = Shown(d, CT2CfgModelDlg::IDC_BAUD) || Shown(d, CT2CfgModelDlg::IDC_PARITY)
                || Shown(d, CT2CfgModelDlg::IDC_DATABITS) || Shown(d, CT2CfgModelDlg::IDC_STOPBITS);
            search = Shown(d, CT2CfgModelDlg::IDC_BLUETOOTH);
            // The port layer has no Bluetooth search: nothing changes.
            Click(d, CT2CfgModelDlg::IDC_BLUETOOTH);
        });
        EXPECT_EQ(device, c.shown);
        EXPECT_FALSE(baud);
        EXPECT_TRUE(search);
        EXPECT_EQ(Profile().Ports[0].port, -1);
    }
}

TEST_F(T2ModelPage, LineChangesAreStoredAndDropTheConnection)
{
    // The pointer to member lets one loop check a different field for each list.
    const struct {
        UINT list;
        int value;
        int T2PortSettings::*field;
    } cases[] = { { CT2CfgModelDlg::IDC_BAUD, 38400, &T2PortSettings::baud },
        { CT2CfgModelDlg::IDC_PARITY, 2, &T2PortSettings::parity },
        { CT2CfgModelDlg::IDC_DATABITS, 7, &T2PortSettings::dataBits },
        { CT2CfgModelDlg::IDC_STOPBITS, 2, &T2PortSettings::stopBits },
        { CT2CfgModelDlg::IDC_PORT, 7, &T2PortSettings::port } };
    for (const auto& c : cases) {
        // Each change drops the connection, so every round has to connect again or the check after
        // it would prove nothing.
        ConnectAs(0x20001);
        Run([&](CT2CfgModelDlg& d) { Pick(d, c.list, c.value); });
        EXPECT_EQ(Profile().Ports[0].*c.field, c.value);
        EXPECT_EQ(t2->IsConnected(), 0);
    }
    // The RC port is kept in the second port entry, and its row exists for 0x20001, the model used
    // here.
    ConnectAs(0x20001);
    Run([&](CT2CfgModelDlg& d) { Pick(d, CT2CfgModelDlg::IDC_RCPORT, 4); });
    EXPECT_EQ(Profile().Ports[1].port, 4);
    EXPECT_EQ(t2->IsConnected(), 0);
}

TEST_F(T2ModelPage, EnterMovesTheFocusInsteadOfPressingAButton)
{
    UseModel(0x40001);
    bool open = false;
    HWND focusAfter = nullptr;
    HWND port = nullptr;
    Run([&](CT2CfgModelDlg& d) {
        // The focus is placed on a known control first, so that the move away from it can be told
        // at the end.
        d.GetList(CT2CfgModelDlg::IDC_PORT).SetFocus();
        port = d.GetList(CT2CfgModelDlg::IDC_PORT).GetSafeHwnd();
        MSG msg {};
        msg.hwnd = d.GetList(CT2CfgModelDlg::IDC_PORT).GetSafeHwnd();
        msg.message = WM_KEYDOWN;
        msg.wParam = VK_RETURN;
        // The key is handed straight to the page's message filter, which a message loop would call
        // before dispatching it.
        d.PreTranslateMessage(&msg);
        open = d.GetSafeHwnd() != nullptr && d.IsWindowVisible();
        focusAfter = ::GetFocus();
    });
    EXPECT_TRUE(open);
    // The page's IDOK button connects, so a connection here would mean that Enter had pressed it.
    EXPECT_EQ(t2->IsConnected(), 0);
    EXPECT_NE(focusAfter, nullptr);
    EXPECT_NE(focusAfter, port);
}

// Enter on the open port list takes the highlighted port there (the page's
// Enter-as-Tab would close the list without it and move on).
TEST_F(T2ModelPage, EnterOnAnOpenListTakesTheHighlightedEntry)
{
    UseModel(0x40001);
    int before = -1;
    int after = -1;
    bool stayed = false;
    Run([&](CT2CfgModelDlg& d) {
        CComboBox& ports = d.GetList(CT2CfgModelDlg::IDC_PORT);
        // A failed assertion leaves only this lambda. Both selections then remain -1, and the
        // comparison after the run fails as well.
        ASSERT_GE(ports.GetCount(), 2);
        ports.SetFocus();
        before = ports.GetCurSel();
        // Moves down, or up when the last entry is selected, so the highlight always lands on
        // another entry. This needs the two entries asserted above.
        const UINT arrow = before + 1 < ports.GetCount() ? VK_DOWN : VK_UP;
        // F4 opens the list, the arrow moves the highlight and Enter takes it.
        for (UINT key : { VK_F4, arrow, VK_RETURN })
            UiKeyPress(key);
        // The keys have to be worked off before the selection and the focus are read.
        UiPumpUntilIdle();
        after = ports.GetCurSel();
        // Enter must close the list without moving the focus on, as it would on a closed list.
        stayed = ::GetFocus() == ports.GetSafeHwnd() && !ports.GetDroppedState();
    });
    EXPECT_NE(after, before);
    EXPECT_GE(after, 0);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(t2->IsConnected(), 0);
}

TEST_F(T2ModelPage, AProfileWithAnUnknownModelStillOpens)
{
    // Written straight into the profile, as a stored setting would be. No make owns this code, so
    // the model list stays empty, yet the page has to open.
    Profile().MakeAndModel = 0x7777;
    std::vector<std::string> models;
    Run([&](CT2CfgModelDlg& d) { models = Items(d.GetList(CT2CfgModelDlg::IDC_MODEL)); });
    EXPECT_TRUE(models.empty());
}

TEST_F(T2ModelPage, AnUnpluggedInstrumentCanStillBeDisconnectedFromThePage)
{
    FakeSerialDevice fake;
    // The device is declared before the responder and the clock that refer to it, so it is
    // destroyed after them.
    t2test::AimAt(*t2, fake, 0x40001);
    t2test::Responder responder(fake);
    responder.Add({ "B\r\n", { "B,0,1,2,3,4,5,6,7,8,9,10,11\r" } });
    responder.Add({ "\n", { "\x06" } });
    // The clock stands still: every wait ends by its answer, or at once
    // when the cable is pulled.
    t2test::StillPastUnanswered still(*t2, fake, {});
    std::string before, after;
    Run([&](CT2CfgModelDlg& d) {
        // Button 1 connects with the page's model and the page stays.
        t2test::CloseLevelDialogOnConnect();
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        before = d.GetStatusText().c_str();
        fake.HangUp();
        // The same button disconnects while the instrument counts as connected. With the cable
        // already pulled no answer can come, and the page must still end up as not connected.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        after = d.GetStatusText().c_str();
    });
    EXPECT_EQ(before, "Connected");
    EXPECT_EQ(after, "Not Connected");
    EXPECT_EQ(t2->IsConnected(), 0);
}

} // namespace kw_ct2_cfg_model_dlg_test
using namespace kw_ct2_cfg_model_dlg_test;
