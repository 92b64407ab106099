// A base already transmitting corrections, set on a new reference position
// through either reference dialog (a known position typed, the averaged
// position), sends the new position at once: the receiver's own driver,
// made by the GNSS controller for the profile's model, against a scripted
// receiver on a pseudo-terminal, on a clock that keeps real pace and runs
// through the closing texts of the link job's wait dialog.
#include "gnss/tests/FakeAltus.h"
#include "gnss/tests/FakeAshtech.h"
#include "gnss/tests/FakeLeica.h"
#include "gnss/tests/FakeNovatelOem3.h"
#include "gnss/tests/FakeNovatelOem4.h"
#include "gnss/tests/FakeTrimble.h"
#include "gnss/tests/GnssFieldFixture.h"
#include "gnss/tests/GrilTestRig.h"
#include "gnss/tests/PacedClock.h"
#include "gnss/tests/PtyDriverRig.h"
#include "gnss/tests/ReceiverOnPortSupport.h"
#include "ui/tests/DialogDriving.h"

#include "gnssui/CGPSDlgLinkConfig.h"
#include "gnssui/CGPSDlgRefAverage.h"
#include "gnssui/CGPSDlgRefPosition.h"
#include "gnssui/CGnssProfileStore.h"
#include "shell/MenuDlg.h"
#include "shell/MessageDlg.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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

// Where the NovAtel fakes stand: the antenna 1064.952 m above the
// ellipsoid (both report it there).
constexpr double kAntennaLatitude = 51.11636418888;
constexpr double kAntennaLongitude = -114.03832502118;
constexpr double kAntennaHeight = 1064.952;

// The known mark the crew types: 51°06'58.91" N, 114°02'17.90" W.
constexpr double kTypedLatitude = 51.0 + 6.0 / 60.0 + 58.91 / 3600.0;
constexpr double kTypedLongitude = -(114.0 + 2.0 / 60.0 + 17.90 / 3600.0);

// Where the other makes' fakes stand, a few hundred metres from them:
// 51°07' N, 114°02' W, a position each make's own notation writes exactly.
constexpr double kMarkLatitude = 51.0 + 7.0 / 60.0;
constexpr double kMarkLongitude = -(114.0 + 2.0 / 60.0);

// A receiver make that can be a base, with its scripted receiver.
struct BaseMake {
    const char* model;
    int baud;
    // Where the scripted receiver's antenna stands (degrees, ellipsoidal
    // metres).
    double latitude, longitude, height;
    // The scripted receiver: registered under a port number, the commands
    // it took, and, where its positions come only when pushed, one more.
    std::function<void(int port)> registerAs;
    std::function<std::vector<std::string>()> lines;
    std::function<void()> clearLines;
    std::function<void()> pushPosition;
    // The reference set-up the make's driver sends for an antenna at
    // (latitude, longitude, height) with station 119, RTCM 2 types 18/19 on
    // its correction port, in order.
    std::function<std::vector<std::string>(double, double, double)> setUp;
    // The make's own link where the common one (a cable on the receiver's
    // second port) does not carry a reference position.
    std::function<void(GnssProfile&)> link = nullptr;
    // From now on the receiver refuses a reference position (and takes
    // every other command).
    std::function<void()> refusePosition = nullptr;
};

// ---- texts as each make writes a position ----------------------------------------

std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Whole degrees (signed when `signedDegrees`) followed by the minutes of the
// absolute value, "%013.10f".
std::string DegreesMinutes(double angle, bool signedDegrees)
{
    const double a = std::fabs(angle);
    const double degrees = std::floor(a);
    char text[64];
    std::snprintf(text, sizeof text, "%s%.0f%013.10f", signedDegrees && angle < 0 ? "-" : "", degrees,
        (a - degrees) * 60.0);
    return text;
}

// GRIL's degrees, minutes and seconds, the hemisphere letter first.
std::string GrilAngle(double angle, char positive, char negative)
{
    double a = std::fabs(angle);
    double degrees = std::floor(a);
    double minutes = std::floor((a - degrees) * 60.0);
    double seconds = std::round(((a - degrees) * 60.0 - minutes) * 60.0 * 1e6) / 1e6;
    if (seconds >= 60.0) {
        seconds -= 60.0;
        minutes += 1;
    }
    if (minutes >= 60.0) {
        minutes -= 60.0;
        degrees += 1;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%c%.0fd%.0fm%08.5fs", angle >= 0 ? positive : negative, degrees, minutes, seconds);
    return text;
}

// ---- the makes --------------------------------------------------------------------

// What a scripted port received since it was last cleared, one command a
// line (each cut at its checksum when `dropChecksum`).
struct ReceivedSince {
    std::shared_ptr<FakeSerialDevice> fake = std::make_shared<FakeSerialDevice>();
    std::shared_ptr<std::atomic<size_t>> from = std::make_shared<std::atomic<size_t>>(0);
    std::string Bytes() const { return fake->Received().substr(std::min(from->load(), fake->Received().size())); }
    void Clear() const { *from = fake->Received().size(); }
};

BaseMake NovatelOem4(std::shared_ptr<FakeNovatelOem4> fake = std::make_shared<FakeNovatelOem4>())
{
    BaseMake make = { "Novatel OEM4", 115200, kAntennaLatitude, kAntennaLongitude, kAntennaHeight,
        [fake](int port) { fake->Device().fake.RegisterAs(port); }, [fake] { return fake->Device().Lines(); },
        [fake] { fake->Device().ClearLines(); },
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
    make.refusePosition = [fake] { fake->Script([&] { fake->refuse = "fix position"; }); };
    return make;
}

BaseMake NovatelOem3()
{
    auto device = std::make_shared<ScriptedLineDevice>(oem3test::Oem3Answers {});
    return { "Novatel OEM3", 19200, kAntennaLatitude, kAntennaLongitude, kAntennaHeight,
        [device](int port) { device->fake.RegisterAs(port); }, [device] { return device->Lines(); },
        [device] { device->ClearLines(); }, nullptr,
        [](double latitude, double longitude, double height) {
            char fix[120];
            std::snprintf(fix, sizeof fix, "fix position %.10f,%.10f,%.3f,119,0", latitude, longitude, height);
            return std::vector<std::string> { "com2 9600,n,8,1,n,off,on", fix, "rtcmrule 6cr",
                "rtkmode rtcmver 2.2", "log com2,rtcm3,ontime,15.0", "log com2,rtcm22,ontime,15.0",
                "log com2,rtcm1819,ontime,1.0" };
        } };
}

// The Trimble packets a port received, read as the receiver reads them:
// each application file's records, the reference station record with its
// position back in degrees.
std::vector<std::string> TrimbleCommands(const std::string& bytes)
{
    std::vector<std::string> out;
    auto u = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
    auto be = [&](size_t at, int size) {
        uint64_t v = 0;
        for (int i = 0; i < size; ++i)
            v = v << 8 | u(at + static_cast<size_t>(i));
        return v;
    };
    auto beDouble = [&](size_t at) {
        const uint64_t bits = be(at, 8);
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    };
    const double degree = 3.1415926535898 / 180.0;
    for (size_t at = 0; at + 6 <= bytes.size();) {
        if (u(at) != 0x02) {
            ++at;
            continue;
        }
        const int type = u(at + 2);
        const size_t length = u(at + 3), data = at + 4;
        if (data + length + 2 > bytes.size())
            break;
        if (type != 0x64 || length < 7) {
            out.push_back("packet " + std::to_string(type));
        } else {
            for (size_t r = data + 7; r + 2 <= data + length; r += 2 + u(r + 1)) {
                const int record = u(r), size = u(r + 1);
                char text[200];
                if (record == 3 && size == 37) {
                    std::snprintf(text, sizeof text, "station %.8s at %.9f %.9f %.3f, id %d/%d",
                        bytes.c_str() + r + 4, beDouble(r + 12) / degree, beDouble(r + 20) / degree,
                        beDouble(r + 28), static_cast<int>(be(r + 36, 2)), u(r + 38));
                } else if (record == 7 && size == 8) {
                    std::snprintf(text, sizeof text, "output %d %d %d %d %d", u(r + 2), u(r + 3), u(r + 4),
                        u(r + 5), u(r + 6));
                } else {
                    std::snprintf(text, sizeof text, "record %d", record);
                }
                out.push_back(text);
            }
        }
        at = data + length + 2;
    }
    return out;
}

BaseMake Trimble()
{
    ReceivedSince port;
    trimbletest::AnswerAsAReceiver(*port.fake, 3);
    return { "Trimble 5800/R8", 38400, kMarkLatitude, kMarkLongitude, kAntennaHeight,
        [port](int number) { port.fake->RegisterAs(number); }, [port] { return TrimbleCommands(port.Bytes()); },
        [port] { port.Clear(); },
        [port] {
            trimbletest::Bytes records = trimbletest::TimeRecord();
            const trimbletest::Bytes position
                = trimbletest::PositionRecord(kMarkLatitude, kMarkLongitude, kAntennaHeight);
            records.insert(records.end(), position.begin(), position.end());
            port.fake->Send(trimbletest::Str(trimbletest::Page(0, 0, records)));
        },
        [](double latitude, double longitude, double height) {
            char station[200];
            std::snprintf(station, sizeof station, "station 119 at %.9f %.9f %.3f, id 119/119", latitude, longitude,
                height);
            // RTCM 2 (message type 3) on port 1, on, sub-type 0x10 + 1 (RTK).
            return std::vector<std::string> { station, "output 3 1 3 0 17" };
        } };
}

// The Leica refuses the RTK command of a reference set-up, the one that
// carries the position (and acknowledges every other command).
void RefuseLeicaPosition(FakeSerialDevice& fake)
{
    fake.SetReplyShaper([](const std::string& received, const std::string& reply) -> std::optional<std::string> {
        const size_t last = received.rfind("$PLEI");
        if (last != std::string::npos && received.compare(last, 13, "$PLEIS,RTK,0,") == 0
            && reply.compare(0, 11, "$PLEIR,ACK,") == 0)
            return std::string("$PLEIR,ACK,RTK,1\r\n");
        return reply;
    });
}

// A Leica base on its port 1 through `device`: its RTK command carries the
// position text, with the station's second field (`secondId`) and the
// device connect (`connect`) where the link has them.
BaseMake LeicaThrough(const std::string& device, const std::string& secondId, const std::string& connect,
    std::function<void(GnssProfile&)> link)
{
    ReceivedSince port;
    leicatest::AnswerAsAReceiver(*port.fake,
        leicatest::PositionReply("2", "5107.0000", "-11402.0000", Format("%.3f", kAntennaHeight).c_str()));
    BaseMake make = { "Leica 1200", 115200, kMarkLatitude, kMarkLongitude, kAntennaHeight,
        [port](int number) { port.fake->RegisterAs(number); },
        [port] { return serialtest::ReceivedLines(port.Bytes(), true); }, [port] { port.Clear(); }, nullptr,
        [device, secondId, connect](double latitude, double longitude, double height) {
            const std::string position = DegreesMinutes(latitude, true) + "," + DegreesMinutes(longitude, true) + ","
                + Format("%.3f", height) + ",3,0,12,0,4,0";
            std::vector<std::string> commands = { "$PLEIS,NET,100,1,0,0", "$PLEIS,DPM,101," + device + ",1",
                "$PLEIS,RTK,0,7,1,119," + secondId + ",0,0,3," + position };
            if (!connect.empty())
                commands.push_back(connect);
            commands.push_back("$PLEIS,POB");
            return commands;
        },
        std::move(link) };
    make.refusePosition = [port] { RefuseLeicaPosition(*port.fake); };
    return make;
}

// A cable to another source sends the Leica no position: its base
// broadcasts through a Pacific Crest PDL radio.
BaseMake Leica()
{
    return LeicaThrough("PacificCrest PDL", "119", "$PLEIS,DCT,1,PacificCrest PDL,1,3", [](GnssProfile& p) {
        p.CorrectionPort = 0;
        p.CorrectionMode = 4;
        p.RadioModel = 4;
        p.RadioChannel = 3;
    });
}

// Or through a dial-up modem, a rover calling in.
BaseMake LeicaModem()
{
    return LeicaThrough("Siemens MC45", "", "", [](GnssProfile& p) {
        p.CorrectionPort = 0;
        p.CorrectionMode = 8;
        p.MobileMode = 2;
        p.MobileModel = 9;
    });
}

BaseMake Ashtech()
{
    ReceivedSince port;
    ashtechtest::AnswerAsAReceiver(*port.fake, "5107.0000,N", "11402.0000,W", Format("%.3f", kAntennaHeight));
    return { "Magellan ProMark 500", 19200, kMarkLatitude, kMarkLongitude, kAntennaHeight,
        [port](int number) { port.fake->RegisterAs(number); },
        [port] { return serialtest::ReceivedLines(port.Bytes()); }, [port] { port.Clear(); }, nullptr,
        [](double latitude, double longitude, double height) {
            const std::string position = "$PASHS,POS," + DegreesMinutes(latitude, false) + (latitude < 0 ? ",S," : ",N,")
                + DegreesMinutes(longitude, false) + (longitude < 0 ? ",W," : ",E,") + Format("%.3f", height);
            return std::vector<std::string> { "$PASHS,CPD,MOD,BAS,0", position, "$PASHS,RTC,TYP,0",
                "$PASHS,RTC,TYP,1000", "$PASHS,STI,119", "$PASHS,BAS,A,RT2", "$PASHS,RTC,TYP,3,30",
                "$PASHS,RTC,TYP,18,1", "$PASHS,RTC,TYP,22,30" };
        },
        // The ProMark's corrections leave through its port A.
        [](GnssProfile& p) { p.CorrectionPort = 0; } };
}

BaseMake Altus()
{
    ReceivedSince port;
    altustest::AnswerAsAReceiver(*port.fake, kMarkLatitude, kMarkLongitude, kAntennaHeight);
    altustest::AnswerTheRest(*port.fake);
    BaseMake make = { "Altus APS-3", 115200, kMarkLatitude, kMarkLongitude, kAntennaHeight,
        [port](int number) { port.fake->RegisterAs(number); },
        [port] { return serialtest::ReceivedLines(port.Bytes()); }, [port] { port.Clear(); }, nullptr,
        [](double latitude, double longitude, double height) {
            char position[160];
            std::snprintf(position, sizeof position, "setStaticPosGeodetic, Geodetic1, %.8f, %.8f, %.3f, WGS84",
                latitude, longitude, height);
            return std::vector<std::string> { "setCOMSettings, COM2, baud9600, bits8, No, bit1, none", position,
                "setPVTMode, Static, , Geodetic1", "setRTCMv2Interval, RTCM1, 1", "setRTCMv2Interval, RTCM3, 15",
                "setRTCMv2Interval, RTCM16, 15", "setRTCMv2Interval, RTCM22, 15", "setRTCMv2Interval, RTCM23|24, 30",
                "setRTCMv2IntervalObs, RTCM18|19, 1", "setRTCMv2Formatting, 119", "setDataInOut, COM2, none, RTCMv2",
                "setRTCMv2Output, COM2, RTCM1+RTCM3+RTCM18|19+RTCM22+RTCM23|24" };
        },
        // The APS-3 offers one RTCM 2 content, RTK with DGPS: Link
        // Configure chooses it for the crew.
        [](GnssProfile& p) { p.CorrectionRTCMVersion = 7; } };
    // The static position's line, the only one ending in its datum once the
    // receiver is set up, is answered with an error.
    make.refusePosition
        = [port] { port.fake->Answer(", WGS84\r\n", "$R? setStaticPosGeodetic: Argument invalid!\r\nCOM3>"); };
    return make;
}

// A GRIL receiver (Javad, Topcon) with an RTK fixed position where the other
// makes stand.
struct GrilBase {
    GrilBase()
        : device([this](std::string& input, PtyDevice& d) { return fake(input, d); })
    {
        device.Locked([this] {
            griltest::AnswerAsAReceiver(fake);
            fake.navpos = griltest::NavposAt("0", "R", "N51d07m00.000000s", "W114d02m00.000000s",
                Format("%.3f", kAntennaHeight).c_str());
        });
    }
    FakeGrilReceiver fake;
    PtyDevice device;
};

// The reference station's commands both GRIL makes send, up to its position.
std::vector<std::string> GrilStation(const std::string& letter)
{
    return { "%ack%dm,dev/ser/" + letter, "%ack%set,/par/rtcm/base/ver,v2.3", "%ack%set,/par/rtcm/base/locdtm,off",
        "%ack%set,/par/rtcm/base/sys,{on,on}", "%ack%set,/par/rtcm/base/svm,0", "%ack%set,/par/rtcm/base/health,good",
        "%ack%set,/par/rtcm/base/meas/ca,on", "%ack%set,/par/rtcm/base/meas/p1,off",
        "%ack%set,/par/rtcm/base/meas/p2,off", "%ack%set,/par/cmr/base/motion,unknown",
        "%ack%set,/par/cmr/base/meas/p2,on", "%ack%set,/par/cmr/base/pcode,off", "%ack%set,/par/cmr/base/glo/type,3",
        "%ack%set,/par/ref/avg/mode,off", "%ack%set,/par/rtcm/base/stid,119",
        "%ack%set,/par/cmr/base/desc,{\"119\",\"119\",\"119\"}", "%ack%set,/par/cmr/base/stid,119" };
}

std::string GrilPosition(const char* which, double latitude, double longitude, double height)
{
    return std::string("%ack%set,/par/ref/") + which + ",{W84," + GrilAngle(latitude, 'N', 'S') + ","
        + GrilAngle(longitude, 'E', 'W') + "," + Format("%+.3f", height) + "}";
}

BaseMake Gril(const char* model, bool javad)
{
    auto base = std::make_shared<GrilBase>();
    BaseMake make = { model, 115200, kMarkLatitude, kMarkLongitude, kAntennaHeight,
        [base](int number) { base->device.RegisterAs(number); }, [base] { return base->fake.Commands(); },
        [base] { base->fake.ClearCommands(); }, nullptr,
        [javad](double latitude, double longitude, double height) {
            // The HiPer's corrections leave through its port A, the Triumph's
            // through port B.
            const std::string letter = javad ? "b" : "a";
            std::vector<std::string> commands = GrilStation(letter);
            for (const char* which : { "pos/gps/geo", "pos/glo/geo", "arp/gps/geo", "arp/glo/geo" })
                if (javad || std::string(which).compare(0, 3, "pos") == 0)
                    commands.push_back(GrilPosition(which, latitude, longitude, height));
            commands.push_back("%ack%em,/dev/ser/" + letter + (javad ? ",/msg/rtcm" : ",rtcm")
                + "{/18:1,/19:1,/22:15,/3:15}");
            return commands;
        } };
    make.refusePosition = [base] {
        base->device.Locked([&] {
            base->fake.refuse = [](const std::string& line) { return line.find("/par/ref/pos/") != std::string::npos; };
        });
    };
    return make;
}

BaseMake Javad() { return Gril("Javad Triumph", true); }
BaseMake Topcon() { return Gril("Topcon HiPer", false); }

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
        if (make.link)
            make.link(p);
        boxes.answerYes = false; // no raw logging, no point stored
        ASSERT_EQ(controller->Connect(), 1) << std::string(controller->GetErrorText());
        ASSERT_TRUE(PositionsCome(make));
        antennaAbove = controller->GetProfileStore()->GetAntennaHeight(1);
        ASSERT_GT(antennaAbove, 0.0);
    }

    // `make` connected as a base, the mark's position known at the typed
    // ellipsoidal height and the correction link configured; its positions
    // come.
    void LinkBase(const BaseMake& make, const char* height)
    {
        ASSERT_NO_FATAL_FAILURE(ConnectBase(make));
        ASSERT_NO_FATAL_FAILURE(SetKnownPosition(height, true));
        ASSERT_EQ(controller->GetReceiver()->IsLinkConfigured(), 1);
        ASSERT_TRUE(PositionsCome(make));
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
std::vector<std::function<BaseMake()>> Makes()
{
    return { [] { return NovatelOem4(); }, NovatelOem3, Trimble, Leica, LeicaModem, Javad, Topcon, Ashtech, Altus };
}

TEST_F(NewReferencePosition, AKnownPositionCorrectedOnALinkedBaseIsSentAtOnce)
{
    for (const auto& makeOf : Makes()) {
        const BaseMake make = makeOf();
        SCOPED_TRACE(make.model);
        ASSERT_NO_FATAL_FAILURE(LinkBase(make, "1060"));

        // The mark's height corrected by 6 m; Link Configure is left as it
        // shows itself ("Disconnect").
        make.clearLines();
        SetKnownPosition("1066", false);
        double latitude = 0, longitude = 0, height = 0;
        ASSERT_TRUE(LastBasePosition(&latitude, &longitude, &height));
        EXPECT_NEAR(latitude, kTypedLatitude, 1e-9);
        EXPECT_NEAR(longitude, kTypedLongitude, 1e-9);
        EXPECT_DOUBLE_EQ(height, 1066.0);
        // The receiver broadcasts the mark recorded, its antenna above it.
        EXPECT_TRUE(SentInOrder(make.lines(), make.setUp(kTypedLatitude, kTypedLongitude, 1066.0 + antennaAbove)));
        EXPECT_EQ(controller->GetReceiver()->IsLinkConfigured(), 1);
        controller->Disconnect();
    }
}

TEST_F(NewReferencePosition, AnAveragedPositionOnALinkedBaseIsSentAtOnce)
{
    for (const auto& makeOf : Makes()) {
        const BaseMake make = makeOf();
        SCOPED_TRACE(make.model);
        ASSERT_NO_FATAL_FAILURE(LinkBase(make, "1000"));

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
        EXPECT_NEAR(latitude, make.latitude, 1e-10);
        EXPECT_NEAR(longitude, make.longitude, 1e-10);
        EXPECT_NEAR(height, make.height - antennaAbove, 1e-4);
        EXPECT_TRUE(SentInOrder(make.lines(), make.setUp(make.latitude, make.longitude, make.height)));
        EXPECT_EQ(controller->GetReceiver()->IsLinkConfigured(), 1);
        controller->Disconnect();
    }
}

// The reference heights the settings file holds now (one a profile).
std::vector<double> SavedReferenceHeights(const CString& path)
{
    std::vector<double> heights;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return heights;
    char line[512];
    while (std::fgets(line, sizeof line, file) != nullptr)
        if (std::strncmp(line, "ReferenceHeight=", 16) == 0)
            heights.push_back(std::strtod(line + 16, nullptr));
    std::fclose(file);
    return heights;
}

// What a linked base has been sent is in the settings file at once, while
// Link Configure, which follows, is still open: a program ended there
// starts again with the base's position, by either reference dialog.
TEST_F(NewReferencePosition, TheSettingsFileHoldsWhatTheBaseWasSent)
{
    const BaseMake make = NovatelOem4();
    ASSERT_NO_FATAL_FAILURE(LinkBase(make, "1060"));
    const CString settings = app->GetSettingsFilePath();
    auto readWhileLinkConfigureIsOpen = [&](std::vector<double>& saved) {
        When([] { return ActiveDialog<CGPSDlgLinkConfig>() != nullptr; },
            [&saved, settings] {
                saved = SavedReferenceHeights(settings);
                ActiveDialog<CGPSDlgLinkConfig>()->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            });
    };

    std::vector<double> saved;
    ChooseMethod(0);
    CGPSDlgRefPosition* known = controller->GetRefPositionDialog();
    ASSERT_NE(known, nullptr);
    Type(*known, CGPSDlgRefPosition::IDC_LATITUDE, "51.065891");
    Type(*known, CGPSDlgRefPosition::IDC_LONGITUDE, "-114.021790");
    Type(*known, CGPSDlgRefPosition::IDC_HEIGHT, "1066");
    readWhileLinkConfigureIsOpen(saved);
    known->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    UiPumpUntilIdle();
    EXPECT_EQ(std::count(saved.begin(), saved.end(), 1066.0), 1) << ::testing::PrintToString(saved);

    ChooseMethod(1);
    CGPSDlgRefAverage* averaged = controller->GetAverageDialog();
    ASSERT_NE(averaged, nullptr);
    ASSERT_TRUE(WaitFor([&] {
        if (make.pushPosition)
            make.pushPosition();
        return averaged->GetEpochCount() >= 2;
    }));
    saved.clear();
    readWhileLinkConfigureIsOpen(saved);
    averaged->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    UiPumpUntilIdle();
    // The averaged position, not the typed one, is what the base holds.
    const double set = controller->GetProfile().ReferenceHeight;
    EXPECT_GT(std::fabs(set - 1066.0), 1.0);
    EXPECT_EQ(std::count_if(saved.begin(), saved.end(), [set](double h) { return std::fabs(h - set) < 1e-6; }), 1)
        << ::testing::PrintToString(saved);
}

constexpr const char* kNotTaken = "The receiver did not take the new reference position and may still transmit "
                                  "the previous one. Set up the correction link again before the rovers measure.";

// A base that refuses the new position: the crew is told at once, and the
// position stays recorded as the crew set it. Each
// make's driver counts the refusal, though it leaves the other results of
// its reference set-up uncounted.
TEST_F(NewReferencePosition, ABaseRefusingTheNewPositionTellsTheCrew)
{
    const std::vector<std::function<BaseMake()>> refusing
        = { [] { return NovatelOem4(); }, Javad, Topcon, Altus, Leica, LeicaModem };
    for (const auto& makeOf : refusing) {
        const BaseMake make = makeOf();
        SCOPED_TRACE(make.model);
        ASSERT_NO_FATAL_FAILURE(LinkBase(make, "1060"));
        make.refusePosition();

        std::vector<std::string> told;
        boxes.shown.clear();
        SetKnownPosition("1066", false);
        for (const ShownBox& box : boxes.shown)
            told.push_back(box.text);

        // The set-up's own failure is told first; the position's comes
        // once, last.
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back(), kNotTaken);
        EXPECT_EQ(std::count(told.begin(), told.end(), kNotTaken), 1);
        // Recorded and kept as the crew set it, for the next set-up.
        double latitude = 0, longitude = 0, height = 0;
        ASSERT_TRUE(LastBasePosition(&latitude, &longitude, &height));
        EXPECT_NEAR(latitude, kTypedLatitude, 1e-9);
        EXPECT_NEAR(longitude, kTypedLongitude, 1e-9);
        EXPECT_DOUBLE_EQ(height, 1066.0);
        const GnssProfile& p = controller->GetProfile();
        EXPECT_NEAR(p.ReferenceLatitude, kTypedLatitude, 1e-9);
        EXPECT_NEAR(p.ReferenceLongitude, kTypedLongitude, 1e-9);
        EXPECT_DOUBLE_EQ(p.ReferenceHeight, 1066.0);
        controller->Disconnect();
    }
}

} // namespace kw_new_reference_position_test
using namespace kw_new_reference_position_test;
