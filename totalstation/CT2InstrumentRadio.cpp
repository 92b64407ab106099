// Bringing up the radio link of the three models that can be driven over a
// radio: the robotic Topcon through its remote-control unit or the
// controller's internal radio, the AP-L1A's radio channel, and the 5600
// Robot's radio modem.
#include "totalstation/CT2Instrument.h"

#include "foundation/LoadStr.h"
#include "gnss/CGPSSerial.h"
#include "platform/sync/SyncClock.h"
#include "shell/MessageDlg.h"
#include "totalstation/T2ControllerRadio.h"

#include <cstdio>
#include <cstring>

namespace {

// ParseResponse switches on these same numbers to choose the reply parser, so a code changed here
// has to change there too.
constexpr uint32_t kRobotic = 0x20001;
constexpr uint32_t kApL1a = 0x20008;
constexpr uint32_t kRobot5600 = 0x80001;

// The channels and addresses each radio's commands have room for.
constexpr int kSsChannelFirst = 1, kSsChannelLast = 20;
constexpr int kModemChannelFirst = 1, kModemChannelLast = 12;
constexpr int kModemAddressLast = 99;

} // namespace

// Values are stored unchecked; StartRadio and SetUpRadioModem look at the ranges when they build
// their commands.
void CT2Instrument::SetRadioSettings(int connection, int channel, int station, int remote)
{
    T2RadioSettings& radio = m_currentProfile.Radio;
    radio.RadioConnection = connection;
    radio.RadioChannel = channel;
    radio.RadioAddressStation = station;
    radio.RadioAddressRemote = remote;
}

T2PortSettings CT2Instrument::GetPortSettings(int index) const
{
    // Any index other than 1 reads port 0, whereas SetPortSettings ignores an index it does not
    // know.
    return m_currentProfile.Ports[index == 1 ? 1 : 0];
}

void CT2Instrument::SetPortSettings(int index, const T2PortSettings& settings)
{
    if (index != 0 && index != 1)
        return;
    T2PortSettings& port = m_currentProfile.Ports[index];
    port = settings;
    // Every text stays inside its field.
    port.BluetoothName[sizeof port.BluetoothName - 1] = '\0';
    port.BluetoothAddress[sizeof port.BluetoothAddress - 1] = '\0';
    port.BluetoothPIN[sizeof port.BluetoothPIN - 1] = '\0';
    port.BluetoothParameter[sizeof port.BluetoothParameter - 1] = '\0';
}

int CT2Instrument::PowerInternalRadio()
{
    // The controllers power their radio with their own software (a program
    // on kind 8, a library on kinds 6 and 7), which this program does not
    // run: nothing is started or loaded, and the link fails.
    const int kind = T2ControllerKind();
    const int port = m_currentProfile.Ports[0].port;
    // Only these pairs of controller kind and port show the message; the others fail without one.
    const bool needsSoftware = ((kind == 6 || kind == 7) && port == 3) || (kind == 8 && port == 2);
    if (needsSoftware) {
        CMessageDlg box(LoadStr(65500, "Total Station"));
        box.ShowOk("The internal radio of this controller cannot be powered from this program.");
    }
    // Zero on every path, so StartRadio's branch for connection 6 sends no register command and
    // returns 0.
    return 0;
}

// Returns 1 when the model and connection need no radio start. The remote-control branch rewrites
// m_model in place and appends to its Init text, so it expects a model table that has not been
// through here before.
int CT2Instrument::StartRadio()
{
    const uint32_t code = m_model.code;
    const T2RadioSettings& radio = m_currentProfile.Radio;
    const CString none;
    // A timeout of 0 becomes the model's own in TransferCommand. The separator decides how a text
    // is split into parts that are each sent and awaited, and '\0' keeps it whole.
    auto send = [&](const char* text, char separator, int timeout) {
        return SendCommand(text, 0, separator, timeout, 0, nullptr, none, none, 1);
    };
    int result = 1;

    if (code == kRobotic && radio.RadioConnection == 3) {
        // The instrument talks to the remote-control unit: it sends its
        // status by itself, and the commands go through the unit.
        m_model.StatusPoll.length = -1;
        m_model.TiltRead.length = -1;
        m_model.motorised = 0;
        // The unit's start command follows the instrument's own; a start
        // text with no room for it fails the link rather than send it cut.
        static const char kUnitInit[] = "ZB21027\x03";
        const size_t have = std::strlen(m_model.Init.text);
        // sizeof counts the closing zero: the unit's command is 8 characters, so 9 bytes must be
        // free after the existing text.
        if (have + sizeof kUnitInit > sizeof m_model.Init.text)
            return 0;
        std::memcpy(m_model.Init.text + have, kUnitInit, sizeof kUnitInit);
        // The closing zero is left out of the length: a start text of 10 characters becomes 18.
        m_model.Init.length = static_cast<int>(have + sizeof kUnitInit - 1);
        // The literals are split because a hex escape takes every hex digit after it: joined, \x03
        // would swallow the F and the digits that follow.
        SetCommandText(m_model.LevelStart, "N078\x03" "F323116\x03");
        SetCommandText(m_model.LevelStop, "N078\x03" "F123118\x03");
        SetCommandText(m_model.AngleRead, "Angle\x03");
        m_model.AngleRead.length = -1;
        m_model.DistancePrepare.length = 0;
        SetCommandText(m_model.Distance, "F103116\x03");
        // With repeat at 1, TransferCommand would write the distance command again at each whole
        // second of a wait that is not a plain one.
        m_model.Distance.repeat = 0;
        SetCommandText(m_model.DistanceFinish, "N078\x03" "ZB21027\x03" "F123118\x03");
        SetCommandText(m_model.GuideLightOff, "N078\x03" "ZD50027\x03" "F123118\x03");
        SetCommandText(m_model.GuideLightHigh, "N078\x03" "ZD51026\x03" "F123118\x03");
        SetCommandText(m_model.InstrumentInfo, "N078\x03" "C51071\x03\x02Y91\x03\x02T86\x03" "F123118\x03");
        static const char* const modes[4] = { "ZB23025", "ZB24030", "ZB21027", "ZB22024" };
        for (int i = 0; i < 4; ++i) {
            T2EdmMode& mode = m_model.EdmModes[i];
            std::snprintf(mode.command, sizeof mode.command, "N078\x03%s\x03", modes[i]);
            // Counted from what was stored, since snprintf cuts to the field. A full entry is 13
            // characters: 4, a \x03, 7 and a \x03.
            mode.length = static_cast<int>(std::strlen(mode.command));
        }
        m_model.EdmModes[5].length = 0;
        m_model.EdmModes[6].length = 0;
        SetCommandText(m_model.LockOff, "N078\x03" "T30087\x03");
        SetCommandText(m_model.LockOn, "F123118\x03");
        m_model.SearchFinish.length = 0;
        m_currentProfile.Search.SearchMode = 1024;

        const int handshake = send("N078\x03\x02O81\x03", m_model.separator, 0);
        // An answer alone is not enough, m_measureStatus must be 1 as well. Otherwise the link
        // depends on the next command being answered and on the search succeeding.
        if (handshake != 1 || m_measureStatus != 1) {
            if (send("\x02Y91\x03", m_model.separator, 0) == 1)
                result = Search(0, nullptr);
            else
                result = 0;
        }
        if (result == 1) {
            // The result is not looked at: the link already counts as up.
            send("N078\x03", m_model.separator, 0);
            SleepMs(DevicePauseMs(1.0));
        }
    } else if (code == kRobotic && radio.RadioConnection == 6) {
        result = PowerInternalRadio();
        const int channel = radio.RadioChannel;
        // The register commands hold two hexadecimal digits.
        if (result == 1 && (channel < kSsChannelFirst || channel > kSsChannelLast))
            result = 0;
        if (result == 1) {
            char kept[16] = "";
            m_instrumentPort->GetTerminators(kept);
            // Replies to the register commands are cut at a carriage return. No path returns
            // before the saved terminators are put back below.
            m_instrumentPort->SetTerminators("\r");
            char text[32];
            // Channel 12 gives "@REG02:0CH".
            std::snprintf(text, sizeof text, "@REG02:%02XH\r\n", static_cast<unsigned>(channel));
            result = send(text, '\n', 20);
            if (result == 1) {
                // Channels up to 10 write 00 here, channel 12 writes 02 and channel 20 writes 0A.
                std::snprintf(text, sizeof text, "@REG06:%02XH\r\n",
                    static_cast<unsigned>(channel >= 11 ? channel - 10 : 0));
                result = send(text, '\n', 20);
            }
            if (result == 1) {
                // The reset goes out only once both registers were accepted, and the pause follows
                // only a confirmed reset.
                result = send("@RST\r\n", '\n', 20);
                if (result == 1)
                    SleepMs(DevicePauseMs(3.0));
            }
            m_instrumentPort->SetTerminators(kept);
        }
    } else if (code == kApL1a && radio.RadioConnection == 2) {
        m_instrumentPort->SetTerminators("K");
        const int channel = radio.RadioChannel;
        char text[8];
        // The channel is a single hexadecimal digit, so 10 gives "SLC0A"; outside 0 to 15 a blank
        // takes its place.
        std::snprintf(text, sizeof text, "SLC0%c", channel >= 0 && channel <= 15 ? "0123456789ABCDEF"[channel] : ' ');
        result = send(text, '\0', 3);
        m_instrumentPort->SetTerminators(m_model.terminators);
    } else if (code == kRobot5600) {
        if (radio.RadioConnection == 2) {
            // A Hayes-style modem takes +++ as its escape to command mode only with silence before
            // and after it, hence both pauses and no carriage return. The result stays 1 whether
            // or not it answers.
            SleepMs(DevicePauseMs(0.5));
            send("+++", '\0', 0);
            SleepMs(DevicePauseMs(0.5));
        } else {
            send("PV,17=2\x04", '\x04', 0);
        }
        // This stays in force after the return, for the modem commands of SetUpRadioModem, which
        // puts the model's own terminators back when it ends.
        m_instrumentPort->SetTerminators("\r");
    }
    return result;
}

// For the 5600 Robot this runs after StartRadio, which has brought the modem to command mode and
// set the terminators its replies need. Other models return 1 with the port untouched.
int CT2Instrument::SetUpRadioModem()
{
    if (m_model.code != kRobot5600)
        return 1;
    const T2RadioSettings& radio = m_currentProfile.Radio;
    int result = 1;
    if (radio.RadioConnection == 2) {
        const CString none;
        auto send = [&](const char* text, int timeout) {
            return SendCommand(text, 0, '\r', timeout, 0, nullptr, none, none, 1);
        };
        // The modem's registers take these ranges only; a profile outside
        // them sends nothing.
        if (radio.RadioChannel < kModemChannelFirst || radio.RadioChannel > kModemChannelLast
            || radio.RadioAddressStation < 0 || radio.RadioAddressStation > kModemAddressLast
            || radio.RadioAddressRemote < 0 || radio.RadioAddressRemote > kModemAddressLast) {
            // No early return here: the terminators below must still be restored.
            result = 0;
        } else {
            char text[32];
            // The answers from here to ATH0 are waited for but do not affect the result.
            send("ATK8\r", 0);
            std::snprintf(text, sizeof text, "ATS51=%d\r", radio.RadioAddressStation);
            send(text, 0);
            std::snprintf(text, sizeof text, "ATS52=%d\r", radio.RadioAddressRemote);
            send(text, 0);
            send("ATS185=4\r", 0);
            send("ATS30=28\r", 0);
            std::snprintf(text, sizeof text, "AT$$C%d\r", radio.RadioChannel);
            send(text, 3);
            send("ATH0\r", 10);
            // The first answer that counts: without it the modem does not dial.
            result = send("AT$$RATK5\r", 10);
            if (result == 1) {
                send("AT$$RATS30=28\r", 5);
                // The number dialled is the station address written to S51 above, so station 7
                // gives "ATD7". Its answer decides the final result.
                std::snprintf(text, sizeof text, "ATD%d\r", radio.RadioAddressStation);
                result = send(text, 5);
            }
        }
    }
    // Reached on success, failure and for other connections alike; skipping it would leave later
    // replies cut at the carriage return StartRadio set.
    m_instrumentPort->SetTerminators(m_model.terminators);
    return result;
}
