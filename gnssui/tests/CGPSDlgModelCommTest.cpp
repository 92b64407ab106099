// The model and communication page driven as a surveyor does: what each
// model offers, which changes drop the connection, the Bluetooth form.
#include "GnssDialogTestSupport.h"

#include "gnssui/CGPSDlgModelComm.h"

namespace kw_cgps_dlg_model_comm_test {

// Opens the model and communication page in its modal loop, changes one thing and checks the
// profile and the connection. RunPage queues the step, closes the page after it and expects
// IDCANCEL, yet the picks are found in the profile afterwards, so keeping them does not depend on
// an OK. Status texts and visibility are read inside the step, while the windows exist; stored
// values are compared once the page is gone.
class ModelCommTest : public GnssDialogTest {
protected:
    // Opens the page, runs `step` inside it and closes it.
    void RunPage(const std::function<void(CGPSDlgModelComm&)>& step)
    {
        // No profile store is handed over here, unlike in the mobile dialog's tests; the checks on
        // Profile() show that the page works on the same profile.
        CGPSDlgModelComm dlg;
        RunSteps({ [&] {
            step(dlg);
            Close(dlg);
        } });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
};

TEST_F(ModelCommTest, EveryLinkChangeButTheDataBitsDropsTheConnection)
{
    UseModel("Leica SR530", kGnssRover);
    // Port and baud start at values other than the ones picked below (1 to 4, 9600 to 38400), so
    // those picks are real changes.
    Profile().Port = 1;
    Profile().Baud = 9600;
    // `change` runs inside the page and `stored` after it has closed. `stays` says whether the
    // connection outlives the change, which holds for the data bits alone.
    struct Case {
        const char* what;
        std::function<void(CGPSDlgModelComm&)> change;
        bool stays;
        std::function<bool()> stored;
    } cases[] = {
        { "sensor", [&](CGPSDlgModelComm& d) { Pick(d, d.GetSensorList(), 2); }, false,
            [&] { return Profile().GNSSPort == 2; } },
        { "port", [&](CGPSDlgModelComm& d) { Pick(d, d.GetPortList(), 4); }, false,
            [&] { return Profile().Port == 4; } },
        { "baud", [&](CGPSDlgModelComm& d) { Pick(d, d.GetBaudList(), 38400); }, false,
            [&] { return Profile().Baud == 38400; } },
        { "parity", [&](CGPSDlgModelComm& d) { Pick(d, d.GetParityList(), 2); }, false,
            [&] { return Profile().Parity == 2; } },
        { "stop bits", [&](CGPSDlgModelComm& d) { Pick(d, d.GetStopBitsList(), 2); }, false,
            [&] { return Profile().StopBits == 2; } },
        { "data bits", [&](CGPSDlgModelComm& d) { Pick(d, d.GetDataBitsList(), 7); }, true,
            [&] { return Profile().DataBits == 7; } },
        { "model", [&](CGPSDlgModelComm& d) { Pick(d, d.GetModelList(), 0); }, false,
            [&] { return std::string(Profile().GNSSModel) == "Altus APS-3"; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each pass needs its own connection, because the change in the pass before has usually
        // dropped it.
        Connect();
        std::string status;
        RunPage([&](CGPSDlgModelComm& d) {
            // Checked before the change, so that a later "Not Connected" is known to come from the
            // pick.
            EXPECT_EQ(d.GetStatusText(), "Connected");
            c.change(d);
            status = std::string(d.GetStatusText());
        });
        EXPECT_EQ(Connected(), c.stays);
        EXPECT_EQ(status, c.stays ? "Connected" : "Not Connected");
        EXPECT_TRUE(c.stored());
        // After the data bits case the connection is still up; dropping it lets the next pass
        // start from the same state as the others.
        app->GetGnssController()->Disconnect();
    }
    // The new model's row became current and the profile was fitted to it.
    EXPECT_STREQ(Model().Name, "Altus APS-3");
}

// The Leica offers four sensors by name. For NMEA the list itself is hidden, so its visibility is
// tested and not its items.
TEST_F(ModelCommTest, SensorsFollowTheModel)
{
    std::vector<std::string> leica, nmea;
    bool nmeaSensorShown = true;
    UseModel("Leica SR530", kGnssRover);
    RunPage([&](CGPSDlgModelComm& d) { leica = Items(d.GetSensorList()); });
    EXPECT_EQ(leica, (std::vector<std::string> { "Port 1", "Port 2", "Port 3", "Terminal" }));
    UseModel("NMEA", kGnssRover);
    RunPage([&](CGPSDlgModelComm& d) { nmeaSensorShown = d.GetSensorList().IsWindowVisible() != 0; });
    EXPECT_FALSE(nmeaSensorShown);
}

TEST_F(ModelCommTest, AReferenceProfileListsOnlyReferenceModels)
{
    UseModel("Javad Triumph", kGnssReference);
    std::vector<std::string> models;
    RunPage([&](CGPSDlgModelComm& d) { models = Items(d.GetModelList()); });
    // Without this an empty list would skip the loop and pass unnoticed.
    ASSERT_FALSE(models.empty());
    for (const std::string& name : models) {
        bool found = false;
        // Looks each listed name up in the model table, then tests the reference bit of that row's
        // KindMask. A name found in no row fails through `found`.
        for (int r = 0; r < kGnssModelCount; ++r)
            if (name == GnssModelTableRow(r)->Name) {
                found = true;
                EXPECT_NE(GnssModelTableRow(r)->KindMask & kGnssReference, 0u) << name;
            }
        EXPECT_TRUE(found) << name;
    }
    EXPECT_EQ(std::find(models.begin(), models.end(), "NMEA"), models.end());
}

// Port -1 selects the Bluetooth form: the baud list is hidden, and the device line and search
// button take its place. An empty stored name reads "Not Selected". The port is still -1 after the
// click and the close.
TEST_F(ModelCommTest, BluetoothPortShowsTheDeviceInsteadOfTheLineSettings)
{
    Profile().Port = -1;
    struct Case {
        const char* name;
        const char* shown;
    } cases[] = { { "", "Device: Not Selected" }, { "GNSS-Pole 12", "Device: GNSS-Pole 12" } };
    for (const Case& c : cases) {
        GnssSetText(Profile().BluetoothName, c.name);
        std::string device;
        bool baudShown = true;
        bool searchShown = false;
        RunPage([&](CGPSDlgModelComm& d) {
            device = Text(*d.GetDlgItem(CGPSDlgModelComm::IDC_DEVICE));
            baudShown = d.GetBaudList().IsWindowVisible() != 0;
            searchShown = d.GetDlgItem(CGPSDlgModelComm::IDC_BLUETOOTH)->IsWindowVisible() != 0;
            // The port layer offers no search: the button does nothing.
            d.SendMessage(WM_COMMAND, MAKEWPARAM(CGPSDlgModelComm::IDC_BLUETOOTH, BN_CLICKED), 0);
        });
        EXPECT_EQ(device, c.shown);
        EXPECT_FALSE(baudShown);
        EXPECT_TRUE(searchShown);
        EXPECT_EQ(Profile().Port, -1);
    }
}

// No entry stands for 1200 baud, so nothing is selected. Closing must not replace the stored rate
// with that of some entry.
TEST_F(ModelCommTest, AValueNoItemCarriesLeavesTheListEmptyAndTheProfileAsItWas)
{
    Profile().Baud = 1200;
    int selected = 0;
    RunPage([&](CGPSDlgModelComm& d) { selected = d.GetBaudList().GetCurSel(); });
    EXPECT_EQ(selected, CB_ERR);
    EXPECT_EQ(Profile().Baud, 1200);
}

TEST_F(ModelCommTest, AModelNameInNoRowSelectsNothingAndIsKept)
{
    GnssSetText(Profile().GNSSModel, "Acme 9000");
    int selected = 0;
    size_t count = 0;
    RunPage([&](CGPSDlgModelComm& d) {
        selected = d.GetModelList().GetCurSel();
        count = Items(d.GetModelList()).size();
    });
    EXPECT_EQ(selected, CB_ERR);
    // More than one entry shows that the list was filled, so the missing selection comes from the
    // unknown name and not from an empty list.
    EXPECT_GT(count, 1u);
    EXPECT_STREQ(Profile().GNSSModel, "Acme 9000");
}

TEST_F(ModelCommTest, DisconnectButtonDropsTheConnectionAndStaysOpen)
{
    Connect();
    std::string after;
    RunPage([&](CGPSDlgModelComm& d) {
        // SendMessage returns only after the click has been handled, so the status can be read on
        // the next line. The page is still open then, and RunPage closes it as usual.
        d.GetButton1()->SendMessage(BM_CLICK);
        after = d.GetStatusText();
    });
    EXPECT_EQ(after, "Not Connected");
    EXPECT_FALSE(Connected());
}

TEST_F(ModelCommTest, RendersForEveryScreen)
{
    struct Case {
        const char* name;
        const char* model;
        int kind;
    } cases[] = { { "model_nmea", "NMEA", kGnssRover }, { "model_javad_ref", "Javad Triumph", kGnssReference },
        { "model_trimble", "Trimble 5800/R8", kGnssRover }, { "model_oem4", "Novatel OEM4", kGnssRover } };
    // The kind matters as well as the model: the Javad is drawn as a reference, the others as
    // rovers.
    for (const Case& c : cases) {
        UseModel(c.model, c.kind);
        RenderSizes(c.name, [&](std::function<void(CXGDialog&)> inside) {
            CGPSDlgModelComm dlg;
            // Queued before DoModal, as in RunPage, so that `inside` finds an open page.
            RunSteps({ [&] { inside(dlg); } });
            return dlg.DoModal();
        });
    }
}

} // namespace kw_cgps_dlg_model_comm_test
using namespace kw_cgps_dlg_model_comm_test;
