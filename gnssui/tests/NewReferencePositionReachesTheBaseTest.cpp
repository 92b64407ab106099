// A base already transmitting corrections, set on a new reference position
// through either reference dialog (a known position typed, the averaged
// position), sends the new position at once: the receiver's own driver,
// made by the GNSS controller for the profile's model, against a scripted
// receiver on a pseudo-terminal, on a clock that keeps real pace and runs
// through the closing texts of the link job's wait dialog.
#include "gnss/tests/FakeNovatelOem3.h"
#include "gnss/tests/FakeNovatelOem4.h"
#include "gnss/tests/GnssFieldFixture.h"
#include "gnss/tests/PacedClock.h"
#include "gnss/tests/PtyDriverRig.h"
#include "ui/tests/DialogDriving.h"

#include "gnssui/CGPSDlgLinkConfig.h"
#include "gnssui/CGPSDlgRefAverage.h"
#include "gnssui/CGPSDlgRefPosition.h"
#include "gnssui/CGnssProfileStore.h"
#include "shell/MenuDlg.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kw_new_reference_position_test {

// The application, noting whether the link job's wait dialog shows one of
// the texts it leaves up a while to be read.
class ClosingTextApp : public CKestrelwickApp {
public:
    void UpdateWaitDialog(CString text) override
    {
        closing = text == "Complete" || text == "Data collector can be disconnected anytime.";
        CKestrelwickApp::UpdateWaitDialog(text);
    }
    std::atomic<bool> closing { false };
};

// Where the fake receivers stand: the antenna 1064.952 m above the
// ellipsoid (both NovAtel fakes report it there).
constexpr double kAntennaLatitude = 51.11636418888;
constexpr double kAntennaLongitude = -114.03832502118;
constexpr double kAntennaHeight = 1064.952;

// A receiver make that can be a base, with its scripted receiver.
struct BaseMake {
    const char* model;
    int baud;
    // The scripted receiver: registered under a port number, the lines it
    // took, and, where its positions come only when pushed, one more.
    std::function<void(int port)> registerAs;
    std::function<std::vector<std::string>()> lines;
    std::function<void()> clearLines;
    std::function<void()> pushPosition;
    // The reference set-up the make's driver sends for an antenna at
    // (latitude, longitude, height) with station 119, RTCM 2 types 18/19 on
    // its second port, in order.
    std::function<std::vector<std::string>(double, double, double)> setUp;
};

BaseMake NovatelOem4()
{
    auto fake = std::make_shared<FakeNovatelOem4>();
    return { "Novatel OEM4", 115200, [fake](int port) { fake->Device().fake.RegisterAs(port); },
        [fake] { return fake->Device().Lines(); }, [fake] { fake->Device().ClearLines(); },
        [fake] {
            fake->Device().Send(novateltest::Log("#BESTPOSA," + FakeNovatelOem4::Header()
                                    + "SOL_COMPUTED,NARROW_INT,51.11636418888,-114.03832502118,1064.9520,-16.2712,"
                                      "WGS84,0.0100,0.0110,0.0200,\"AAAA\",1.000,0.000,12,10,10,10,0,0,0,0")
                + "\r\n");
        },
        [](double latitude, double longitude, double height) {
            char fix[120];
            std::snprintf(fix, sizeof fix, "fix position %.10f %.10f %.3f", latitude, longitude, height);
            return std::vector<std::string> { fix, "interfacemode com2 none rtcm off", "dgpstxid rtcm \"119\"",
                "log com2 rtcm3 ontime 15.0", "log com2 rtcm22 ontime 15.0", "log com2 rtcm1819 ontime 1.0" };
        } };
}

BaseMake NovatelOem3()
{
    auto device = std::make_shared<ScriptedLineDevice>(oem3test::Oem3Answers {});
    return { "Novatel OEM3", 19200, [device](int port) { device->fake.RegisterAs(port); },
        [device] { return device->Lines(); }, [device] { device->ClearLines(); }, nullptr,
        [](double latitude, double longitude, double height) {
            char fix[120];
            std::snprintf(fix, sizeof fix, "fix position %.10f,%.10f,%.3f,119,0", latitude, longitude, height);
            return std::vector<std::string> { "com2 9600,n,8,1,n,off,on", fix, "rtcmrule 6cr",
                "rtkmode rtcmver 2.2", "log com2,rtcm3,ontime,15.0", "log com2,rtcm22,ontime,15.0",
                "log com2,rtcm1819,ontime,1.0" };
        } };
}

class NewReferencePosition : public GnssFieldFixture, protected DialogDriving {
protected:
    std::unique_ptr<CKestrelwickApp> NewApp() override { return std::make_unique<ClosingTextApp>(); }

    void SetUp() override
    {
        GnssFieldFixture::SetUp();
        // The fakes stand near Calgary: the project is in UTM zone 11.
        app->SetHorizontalSystem("EPSG:32611");
        clock = std::make_unique<pacedclock::PacedClock>();
        ClosingTextApp* watched = static_cast<ClosingTextApp*>(app.get());
        clock->RunAheadWhile([watched] { return watched->closing.load(); });
    }
    void TearDown() override
    {
        controller->Disconnect();
        clock.reset();
        GnssFieldFixture::TearDown();
    }

    // A reference profile of `make`'s model whose corrections go out as
    // RTCM 2 types 18/19 on the receiver's second port, under station 119,
    // with a 2 m antenna; connected, with a position from the receiver.
    void ConnectBase(const BaseMake& make)
    {
        GnssProfile& p = controller->GetProfile();
        GnssSetText(p.GNSSModel, make.model);
        controller->GetProfileStore()->SelectModelByName();
        p.GNSSMode = kGnssReference;
        p.Port = serialtest::NextPortNumber();
        p.Baud = make.baud;
        make.registerAs(p.Port);
        p.AntennaHeight = 2.0;
        p.CorrectionMode = 2;
        p.CorrectionPort = 1;
        p.CorrectionBaud = 9600;
        p.CorrectionDataBits = 8;
        p.CorrectionStopBits = 1;
        p.CorrectionParity = 0;
        p.CorrectionFlow = 0;
        p.CorrectionType = 7;
        p.CorrectionRTCMVersion = 5;
        p.ReferenceID = 119;
        p.Tolerances[0].SVs = 4;
        p.Tolerances[0].PDOP = 20.0;
        boxes.answerYes = false; // no raw logging, no point stored
        ASSERT_EQ(controller->Connect(), 1) << std::string(controller->GetErrorText());
        ASSERT_TRUE(PositionsCome(make));
        antennaAbove = controller->GetProfileStore()->GetAntennaHeight(1);
        ASSERT_GT(antennaAbove, 0.0);
    }

    // True once the receiver's positions come (again): a receiver whose
    // positions are pushed gets one every poll, as its own logs would come.
    bool PositionsCome(const BaseMake& make)
    {
        return WaitFor([&] {
            if (make.pushPosition)
                make.pushPosition();
            CGnssData data;
            return controller->IsConnected() == 1 && controller->GetData(data) == 1
                && data.GetSolution()->Type >= 8;
        });
    }

    // Set Position in `dialog`; in the Link Configure page that follows the
    // crew presses Connect (`connect`) or leaves it with Cancel.
    void SetPosition(CXGDialog* dialog, bool connect)
    {
        When([] { return ActiveDialog<CGPSDlgLinkConfig>() != nullptr; },
            [connect] {
                CGPSDlgLinkConfig* link = ActiveDialog<CGPSDlgLinkConfig>();
                if (connect)
                    link->GetButton1()->SendMessage(BM_CLICK);
                else
                    link->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            });
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        UiPumpUntilIdle();
    }

    // Entry `entry` of "Select Reference Position Method".
    void ChooseMethod(int entry)
    {
        UiQueueIdleAction([entry] {
            if (CMenuDlg* menu = ActiveDialog<CMenuDlg>())
                menu->PickEntry(entry);
        });
        controller->ChooseReferencePosition();
        UiPumpUntilIdle();
    }

    // "Use Known Geodetic Position" with the mark's ellipsoidal height
    // typed, set; the base is linked afterwards.
    void SetKnownPosition(const char* height, bool connect)
    {
        ChooseMethod(0);
        CGPSDlgRefPosition* dialog = controller->GetRefPositionDialog();
        ASSERT_NE(dialog, nullptr);
        Type(*dialog, CGPSDlgRefPosition::IDC_LATITUDE, "51.065891"); // 51 06' 58.91"
        Type(*dialog, CGPSDlgRefPosition::IDC_LONGITUDE, "-114.021790");
        Type(*dialog, CGPSDlgRefPosition::IDC_HEIGHT, height);
        SetPosition(dialog, connect);
        ASSERT_FALSE(dialog->IsWindowVisible());
    }

    // The last BP record: latitude, longitude and height.
    bool LastBasePosition(double* latitude, double* longitude, double* height) const
    {
        const std::vector<std::string> lines = Written();
        for (auto line = lines.rbegin(); line != lines.rend(); ++line)
            if (line->rfind("BP,", 0) == 0) {
                const size_t la = line->find(",LA"), ln = line->find(",LN"), ht = line->find(",HT");
                if (la == std::string::npos || ln == std::string::npos || ht == std::string::npos)
                    return false;
                *latitude = std::stod(line->substr(la + 3));
                *longitude = std::stod(line->substr(ln + 3));
                *height = std::stod(line->substr(ht + 3));
                return true;
            }
        return false;
    }

    std::unique_ptr<pacedclock::PacedClock> clock;
    double antennaAbove = 0.0;
};

// The makes whose models can be bases, each with its scripted receiver.
std::vector<std::function<BaseMake()>> Makes() { return { NovatelOem4, NovatelOem3 }; }

TEST_F(NewReferencePosition, AKnownPositionCorrectedOnALinkedBaseIsSentAtOnce)
{
    for (const auto& makeOf : Makes()) {
        const BaseMake make = makeOf();
        SCOPED_TRACE(make.model);
        ConnectBase(make);
        SetKnownPosition("1060", true);
        ASSERT_EQ(controller->GetReceiver()->IsLinkConfigured(), 1);
        ASSERT_TRUE(PositionsCome(make));

        // The mark's height corrected by 6 m; Link Configure is left as it
        // shows itself ("Disconnect").
        make.clearLines();
        SetKnownPosition("1066", false);
        double latitude = 0, longitude = 0, height = 0;
        ASSERT_TRUE(LastBasePosition(&latitude, &longitude, &height));
        EXPECT_DOUBLE_EQ(height, 1066.0);
        // The receiver broadcasts what was recorded, its antenna above it.
        EXPECT_TRUE(SentInOrder(make.lines(), make.setUp(latitude, longitude, height + antennaAbove)));
        EXPECT_EQ(controller->GetReceiver()->IsLinkConfigured(), 1);
        controller->Disconnect();
    }
}

TEST_F(NewReferencePosition, AnAveragedPositionOnALinkedBaseIsSentAtOnce)
{
    for (const auto& makeOf : Makes()) {
        const BaseMake make = makeOf();
        SCOPED_TRACE(make.model);
        ConnectBase(make);
        SetKnownPosition("1000", true);
        ASSERT_EQ(controller->GetReceiver()->IsLinkConfigured(), 1);
        ASSERT_TRUE(PositionsCome(make));

        ChooseMethod(1);
        CGPSDlgRefAverage* dialog = controller->GetAverageDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(WaitFor([&] {
            if (make.pushPosition)
                make.pushPosition();
            return dialog->GetEpochCount() >= 2;
        }));
        make.clearLines();
        SetPosition(dialog, false);
        ASSERT_FALSE(dialog->IsWindowVisible());
        double latitude = 0, longitude = 0, height = 0;
        ASSERT_TRUE(LastBasePosition(&latitude, &longitude, &height));
        // The mark under the receiver's antenna is recorded, and the antenna
        // where the receiver stands is broadcast: its height once above it.
        EXPECT_NEAR(latitude, kAntennaLatitude, 1e-10);
        EXPECT_NEAR(longitude, kAntennaLongitude, 1e-10);
        EXPECT_NEAR(height, kAntennaHeight - antennaAbove, 1e-4);
        EXPECT_TRUE(SentInOrder(make.lines(), make.setUp(kAntennaLatitude, kAntennaLongitude, kAntennaHeight)));
        controller->Disconnect();
    }
}

} // namespace kw_new_reference_position_test
using namespace kw_new_reference_position_test;
