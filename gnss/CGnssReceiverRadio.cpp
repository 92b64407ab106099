// The radio modem service of the driver base: reading and writing the
// settings of the radio that carries the correction link, whether it sits on
// the receiver's port behind its pass-through or behind a receiver command
// that forwards text to it. While an operation runs, the monitor thread hands
// every received message to ParseRadioReply instead of the make's parser.
//
// Families: 2 Pacific Crest (binary packets), 8 Satelline on the port,
// 32 Satelline behind the receiver's pass-through record, 256 Topcon FH,
// 2048, 4096 and 8192 Digital UHF.
#include "gnss/CGnssReceiver.h"

#include "gnss/CGPSSerial.h"
#include "gnss/NmeaFields.h"
#include "platform/sync/SyncClock.h"
#include "platform/sync/DevicePauses.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr double kDigitalUhfBase = 410000000.0; // Hz of channel 1
// Channel n lies at 410 MHz plus (n - 1) times this spacing in Hz, so channel 2 is at 410006250
// Hz.
constexpr double kDigitalUhfSpacing = 6250.0;
// Each try waits at most one second, so a radio that stays silent costs about eight seconds before
// the operation gives up.
constexpr int kEscapeTries = 8;
// By the spacing above this is 410000000 + 9600 * 6250 = 470000000 Hz. It bounds both the channel
// scan and the channel number that may be sent.
constexpr int kHighestChannel = 9601;
// A text radio's reply never grows past this while it is collected.
constexpr size_t kReplyTextLimit = 2000;

// Saves the port's framing, terminators and inactivity report and restores
// them when the operation ends; the radio's replies go to the radio parser
// meanwhile.
class RadioSession {
public:
    // Only the port's state is saved here. The caller sets ReceiverMode itself once the session
    // exists, and the destructor then ends that mode on every way out of the operation.
    RadioSession(CGPSSerial& port, std::atomic<int>& receiverMode)
        : m_port(port)
        , m_mode(receiverMode)
    {
        m_inactivity = port.IsInactivityCheckOn();
        m_framing = port.GetFramingMode();
        port.GetTerminators(m_terminators);
        port.SetInactivityCheck(0);
    }
    // ReceiverMode goes back to 1 whatever it was before, while the port's settings go back to
    // their saved values. The inactivity check comes last, so it stays off until terminators and
    // framing are restored.
    ~RadioSession()
    {
        m_mode = 1;
        m_port.SetTerminators(m_terminators);
        m_port.SetFramingMode(m_framing);
        m_port.SetInactivityCheck(m_inactivity);
    }
    // A copy would restore the port a second time, possibly in the middle of a later operation.
    RadioSession(const RadioSession&) = delete;
    RadioSession& operator=(const RadioSession&) = delete;

private:
    CGPSSerial& m_port;
    std::atomic<int>& m_mode;
    int m_inactivity = 1;
    int m_framing = 1;
    char m_terminators[8] = {};
};

// The check byte that makes the sum of a Pacific Crest packet 0 modulo 256.
unsigned char CheckByte(const unsigned char* bytes, int count)
{
    unsigned sum = 0;
    for (int i = 0; i < count; ++i)
        sum += bytes[i];
    // For the bytes 01 08 the sum is 9 and the check byte 247 (F7). The outer mask turns 256 into
    // 0 when the sum is already a multiple of 256.
    return static_cast<unsigned char>((256 - (sum & 0xFF)) & 0xFF);
}

// The first number in a text (a leading sign or digit starts it); false
// when there is none.
bool FirstNumber(const char* text, double& value)
{
    for (const char* p = text; *p; ++p) {
        bool digit = *p >= '0' && *p <= '9';
        // A sign or point counts only with a digit right behind it, so a dash used as punctuation
        // is passed over. When no number is found, value keeps what the caller had in it.
        bool signed_ = (*p == '-' || *p == '+' || *p == '.') && p[1] >= '0' && p[1] <= '9';
        if (digit || signed_) {
            value = LeadingDouble(p, strlen(p));
            return true;
        }
    }
    return false;
}

// The channel name a radio reported: its text without blanks and line ends
// around it, kept within the record's place.
void SetChannelName(RadioChannel& channel, const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    size_t n = strlen(text);
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == '\t'))
        --n;
    // The cut comes after trimming, so blanks around the name do not use up its place. A text of
    // blanks alone gives an empty name, which the channel scan replaces by the channel's number.
    if (n > sizeof channel.Name - 1)
        n = sizeof channel.Name - 1;
    memcpy(channel.Name, text, n);
    channel.Name[n] = 0;
}

} // namespace

// ---- sending -----------------------------------------------------------------

int CGnssReceiver::RadioCommand(int timeoutSeconds, const char* format, ...)
{
    // The text is cut at 399 characters, and a literal percent sign must be doubled in the format.
    char text[400];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Length 0 makes SendOnce measure the text itself. The result is 0 when the radio accepted, 1
    // when it refused and 2 when no answer came or the send mutex was not free within two seconds.
    // With a single try the pause is never used.
    return SendAndWait(text, 0, timeoutSeconds, 1, 1000);
}

// Sends a binary packet with its check byte appended. The length is passed explicitly because
// packets may hold zero bytes, at which strlen would stop. The buffer takes at most seven bytes
// before the check byte; the callers pass two or three. The result reads as for RadioCommand.
int CGnssReceiver::RadioPacket(const unsigned char* bytes, int count, int timeoutSeconds)
{
    unsigned char packet[8];
    memcpy(packet, bytes, static_cast<size_t>(count));
    packet[count] = CheckByte(bytes, count);
    return SendAndWait(reinterpret_cast<const char*>(packet), count + 1, timeoutSeconds, 1, 1000);
}

// Repeats the escape sequence until the radio accepts it. Success is 1 here, the reverse of
// RadioCommand, where 0 means accepted.
int CGnssReceiver::RadioEscape(const char* escape)
{
    for (int attempt = 0; attempt < kEscapeTries; ++attempt)
        if (RadioCommand(1, "%s", escape) == 0)
            return 1;
    return 0;
}

// ---- reading -------------------------------------------------------------------

int CGnssReceiver::QueryRadio(int family, const char* prefix, RadioRecord* record)
{
    // The record, the collected text and the answered flag are reset before ReceiverMode changes,
    // because from then on the monitor thread writes to them while it parses replies.
    InitRadioRecord(Radio);
    Radio.Family = family;
    RadioReplyText.clear();
    RadioAnswered = false;
    int ok = 0;
    if (Port != nullptr) {
        // The inner scope ends the session before the record is copied out, so the port has its
        // old settings again by the time the outcome is judged.
        RadioSession session(*Port, ReceiverMode);
        ReceiverMode = family;
        switch (family) {
        case 2:
            ok = QueryPacificCrest();
            break;
        case 8:
            ok = QuerySatelline(nullptr);
            break;
        case 32:
            // A null prefix means the radio sits on the port itself. An empty text keeps the
            // forwarded form, with the command in quotes, when the caller gave no prefix.
            ok = QuerySatelline(prefix != nullptr ? prefix : "");
            break;
        case 2048:
        case 4096:
        case 8192:
            ok = QueryDigitalUhf(family);
            break;
        default:
            break;
        }
    }
    // The record is handed over after a failure too, holding whatever had been read by then.
    if (record != nullptr)
        CopyRadioRecord(*record, Radio);
    return RadioOutcome(ok);
}

// Reads the settings by packets whose replies ParseRadioReply stores in Radio, then finds the
// channels by selecting them. Framing mode 2 without terminators is set first, as the replies are
// binary. Failures are counted rather than ending the exchange, so the closing packets are still
// sent.
int CGnssReceiver::QueryPacificCrest()
{
    Port->SetFramingMode(2);
    Port->SetTerminators("");
    DevicePause(2000);
    // The result is ignored: the parser accepts nothing but packets that begin with 01 for this
    // family, so the first real test of the link is the packet that follows.
    SendAndWait("+++", 3, 2, 1, 1000);
    int failed = 0;
    const unsigned char version[] = { 0x01, 0x08 };
    // The reply to 08 is 88, which fills Radio.Protocol. If it fails, the four further queries are
    // skipped, which spares their time-outs on a silent radio.
    failed += RadioPacket(version, 2, -1) != 0;
    if (failed == 0) {
        // A reply carries the query's code plus 80 hexadecimal: 04 is answered by 84 with the
        // current channel, 0C by 8C with the scrambling, 2A by AA and 59 by D9 with the two
        // settings.
        for (unsigned char code : { 0x04, 0x0C, 0x2A, 0x59 }) {
            const unsigned char query[] = { 0x01, code };
            failed += RadioPacket(query, 2, -1) != 0;
        }
    }
    // The channel table: every channel the radio takes is one of its own.
    const int current = Radio.CurrentChannel;
    for (int i = 0; i < 16; ++i) {
        const unsigned char select[] = { 0x01, 0x03, static_cast<unsigned char>(i) };
        // The first refusal ends the table and does not count as a failure. A radio that refuses
        // channel 5 therefore ends with channels 0 to 4, each named by its number.
        if (RadioPacket(select, 3, -1) != 0)
            break;
        RadioChannel& channel = Radio.Channels[Radio.ChannelCount++];
        snprintf(channel.Name, sizeof channel.Name, "%d", i);
        channel.Frequency = 0;
    }
    Radio.CurrentChannel = current;
    // The scan left the radio on the last channel it accepted, so the one in use before is
    // selected again. A current channel that was never read is negative and becomes channel 0.
    const unsigned char back[] = { 0x01, 0x03, static_cast<unsigned char>(current < 0 ? 0 : current) };
    failed += RadioPacket(back, 3, -1) != 0;
    const unsigned char leave[] = { 0x01, 0x1D, 0x00 };
    failed += RadioPacket(leave, 3, -1) != 0;
    return failed == 0 ? 1 : 0;
}

namespace {

// A Satelline command on the port, or wrapped in quotes behind the
// receiver's forwarding command.
void SatellineText(char* out, size_t size, const char* prefix, const char* body)
{
    // With a prefix the body SL&F? goes out as the prefix followed by "SL&F?" in quotes; without
    // one it goes out bare. Both forms end in a carriage return and line feed.
    if (prefix != nullptr)
        snprintf(out, size, "%s\"%s\"\r\n", prefix, body);
    else
        snprintf(out, size, "%s\r\n", body);
}

} // namespace

// Reads frequency and power, then finds the power range by trying its ends. The port is set up
// only for a radio directly on it; behind the receiver the framing stays as it is, since the
// replies arrive inside the receiver's own records.
int CGnssReceiver::QuerySatelline(const char* prefix)
{
    if (prefix == nullptr) {
        Port->SetFramingMode(1);
        Port->SetTerminators("");
    }
    char text[300];
    auto send = [&](const char* body) {
        SatellineText(text, sizeof text, prefix, body);
        return SendAndWait(text, 0, -1, 1, 1000);
    };
    const int frequency = send("SL&F?");
    const int power = send("SL@P?");
    // Both values must be known before going on: without the power read here, the probes below
    // could not be undone.
    if (frequency != 0 || power != 0)
        return 0;
    const int read = Radio.Power;
    // Each end is taken if the radio accepts it and is 1000 otherwise. A radio that accepts 10 but
    // refuses 10000 gets the range 10 to 1000 mW.
    Radio.PowerMin = send("SL@P=10") == 0 ? 10 : 1000;
    Radio.PowerMax = send("SL@P=10000") == 0 ? 10000 : 1000;
    Radio.Power = read;
    // The probes changed the transmitter's power: it gets back what it had.
    char body[40];
    snprintf(body, sizeof body, "SL@P=%d", read);
    send(body);
    return 1;
}

// Reads power range, channels and link settings over text commands. Family 4096 differs from the
// other two: it has a four-character escape, reports its channels by "link map" and has no
// scrambling command. The return value tells whether any channel was found, not whether each
// command succeeded.
int CGnssReceiver::QueryDigitalUhf(int family)
{
    const bool linkMap = family == 4096;
    if (!RadioEscape(linkMap ? "++++" : "+++"))
        return 0;
    RadioCommand(-1, "state temp\r\n");
    if (RadioCommand(-1, "link pwrw\r\n") == 0) {
        // Reading the power back during the probes overwrites Radio.Power, so the value in use is
        // held here and sent again near the end.
        const int read = Radio.Power;
        if (linkMap) {
            // The radio reports the power it really took.
            Radio.PowerMin = 30;
            // If 30 is asked for and the radio settles on 100, the second command reads 100 and
            // that becomes the minimum. If either command fails, 30 stands.
            if (RadioCommand(-1, "link pwrw %d\r\n", 30) == 0 && RadioCommand(-1, "link pwrw\r\n") == 0)
                Radio.PowerMin = Radio.Power;
            Radio.PowerMax = 35000;
            if (RadioCommand(-1, "link pwrw %d\r\n", 35000) == 0 && RadioCommand(-1, "link pwrw\r\n") == 0)
                Radio.PowerMax = Radio.Power;
        } else {
            Radio.PowerMin = 30;
            // The values rise, so the first one accepted is the lowest: a radio that refuses 30
            // and accepts 100 gets 100. The list for the maximum falls for the same reason.
            for (int power : { 30, 100, 320, 2000 })
                if (RadioCommand(-1, "link pwrw %d\r\n", power) == 0) {
                    Radio.PowerMin = power;
                    break;
                }
            Radio.PowerMax = 1000;
            for (int power : { 35000, 15000, 2000, 1000 })
                if (RadioCommand(-1, "link pwrw %d\r\n", power) == 0) {
                    Radio.PowerMax = power;
                    break;
                }
        }
        Radio.Power = read;
    }
    // A count of -1 tells ParseDigitalUhfReply to store the next "state freq" answer as the
    // current frequency instead of as a table entry. It must be back at 0 before the channels are
    // read.
    Radio.ChannelCount = -1;
    RadioCommand(-1, "state freq\r\n");
    Radio.ChannelCount = 0;
    int found = 0;
    Radio.CurrentChannel = -1;
    if (RadioCommand(-1, "link chan\r\n") == 0) {
        // This is the radio's own channel number. Radio.CurrentChannel later holds an index into
        // the table instead, so the number is kept apart for the search.
        const int reported = Radio.CurrentChannel;
        if (linkMap) {
            // The parser adds one entry per line and holds back its verdict until the list ends,
            // so this single command can fill the whole table.
            RadioCommand(-1, "link map\r\n");
        } else if (RadioCommand(-1, "map\r\n") != 0) {
            // No channel map: each channel is selected and read in turn until
            // the radio refuses one, within the record's places.
            for (int channel = 1; channel <= kHighestChannel && Radio.ChannelCount < RadioRecord::kMaxChannels;
                 ++channel) {
                if (RadioCommand(-1, "link chan %d\r\n", channel) != 0)
                    break;
                // The entry is the next free place. The count moves on only when the parser stores
                // a frequency, so the name must be asked for before the frequency; the other way
                // round it would land in the following entry.
                RadioChannel& entry = Radio.Channels[Radio.ChannelCount];
                entry.Name[0] = 0;
                RadioCommand(-1, "state chan\r\n");
                const int before = Radio.ChannelCount;
                RadioCommand(-1, "state freq\r\n");
                if (Radio.ChannelCount == before)
                    break; // a channel without a frequency ends the table
                // The name was emptied above, so an empty one here means the radio reported none.
                if (entry.Name[0] == 0)
                    snprintf(entry.Name, sizeof entry.Name, "%d", channel);
            }
        }
        found = Radio.ChannelCount > 0 ? 1 : 0;
        SelectCurrentRadioChannel(family, reported);
    }
    // The parser stores these answers in Radio; a refusal leaves the field as it was and does not
    // affect the result.
    RadioCommand(-1, "link prot\r\n");
    RadioCommand(-1, "link mod\r\n");
    if (!linkMap)
        RadioCommand(-1, "link scram\r\n");
    RadioCommand(-1, "link pwrw %d\r\n", Radio.Power);
    // A time-out of 0 sends the command without waiting for an answer, so the result says nothing
    // and is dropped.
    RadioCommand(0, "datamode\r\n");
    return found;
}

// Turns the radio's channel number into a table index, looking by number first and by exactly
// equal frequency if that finds nothing. The channel found is selected on the radio again, since a
// scan leaves it elsewhere. With no match the index is -1 and nothing is sent.
int CGnssReceiver::SelectCurrentRadioChannel(int family, int reportedNumber)
{
    int index = -1;
    if (reportedNumber > 0)
        for (int i = 0; i < Radio.ChannelCount && index < 0; ++i)
            if (RadioChannelNumber(family, i) == reportedNumber)
                index = i;
    for (int i = 0; i < Radio.ChannelCount && index < 0; ++i)
        if (Radio.Channels[i].Frequency == Radio.CurrentFrequency)
            index = i;
    Radio.CurrentChannel = index;
    if (index >= 0)
        RadioCommand(-1, "link chan %d\r\n", RadioChannelNumber(family, index));
    return index;
}

int CGnssReceiver::RadioChannelNumber(int family, int index) const
{
    if (index < 0 || index >= Radio.ChannelCount || index >= RadioRecord::kMaxChannels)
        return -1;
    // Family 4096 names its channels freely, so the number comes from the frequency: 461025000 Hz
    // gives 51025000 / 6250 = 8164, plus 1 is 8165. Rounding keeps a tiny floating-point error
    // from yielding the channel below.
    if (family == 4096)
        return static_cast<int>(std::llround((Radio.Channels[index].Frequency - kDigitalUhfBase) / kDigitalUhfSpacing)) + 1;
    // For the other families the name itself begins with the channel number.
    return LeadingInt(Radio.Channels[index].Name, strlen(Radio.Channels[index].Name));
}

// ---- writing -------------------------------------------------------------------

int CGnssReceiver::SetRadio(
    int family, const char* prefix, int fhType, int channel, int protocol, int power, RadioRecord* record)
{
    // The record works both ways: scrambling, the two settings, the current frequency and the
    // channel table come from it, not from the arguments. Without a record, what Radio already
    // holds is used.
    if (record != nullptr)
        CopyRadioRecord(Radio, *record);
    Radio.Family = family;
    RadioReplyText.clear();
    RadioAnswered = false;
    int ok = 0;
    if (Port != nullptr) {
        RadioSession session(*Port, ReceiverMode);
        ReceiverMode = family;
        switch (family) {
        case 2:
            ok = SetPacificCrest(channel, protocol);
            break;
        case 8:
            // For this radio the channel argument carries a frequency in Hz, not a channel.
            ok = SetSatelline(nullptr, channel, power);
            break;
        case 32:
            ok = SetSatelline(prefix != nullptr ? prefix : "", channel, power);
            break;
        case 256:
            ok = SetTopconFh(fhType, channel);
            break;
        case 2048:
        case 4096:
        case 8192:
            ok = SetDigitalUhf(family, channel, protocol, power);
            break;
        default:
            break;
        }
    }
    if (record != nullptr)
        CopyRadioRecord(*record, Radio);
    return RadioOutcome(ok);
}

int CGnssReceiver::SetPacificCrest(int channel, int protocol)
{
    // The highest channel is 15, and anything above it is turned down before the port is touched.
    // A negative channel is allowed and leaves the radio's channel alone.
    if (channel > 15)
        return 0;
    Port->SetFramingMode(2);
    Port->SetTerminators("");
    int failed = 0;
    DevicePause(2000);
    SendAndWait("+++", 3, 2, 1, 1000);
    const unsigned char setProtocol[] = { 0x01, 0x07, static_cast<unsigned char>(protocol) };
    failed += RadioPacket(setProtocol, 3, -1) != 0;
    DevicePause(2000);
    // The escape is sent again after the protocol change, behind the same two-second pause, before
    // the remaining settings follow.
    SendAndWait("+++", 3, 2, 1, 1000);
    if (channel >= 0) {
        const unsigned char setChannel[] = { 0x01, 0x03, static_cast<unsigned char>(channel) };
        failed += RadioPacket(setChannel, 3, -1) != 0;
        Radio.CurrentChannel = channel;
    }
    const unsigned char scrambling[] = { 0x01, 0x0B, static_cast<unsigned char>(Radio.Scrambling) };
    failed += RadioPacket(scrambling, 3, -1) != 0;
    const unsigned char settingA[] = { 0x01, 0x29, static_cast<unsigned char>(Radio.SettingA) };
    failed += RadioPacket(settingA, 3, -1) != 0;
    const unsigned char settingB[] = { 0x01, 0x58, static_cast<unsigned char>(Radio.SettingB) };
    failed += RadioPacket(settingB, 3, -1) != 0;
    // This packet comes after the settings and before the closing one. Both are sent even when a
    // setting was refused, and their own failures count as well.
    const unsigned char keep[] = { 0x01, 0x1E };
    failed += RadioPacket(keep, 2, -1) != 0;
    const unsigned char leave[] = { 0x01, 0x1D, 0x00 };
    failed += RadioPacket(leave, 3, -1) != 0;
    return failed == 0 ? 1 : 0;
}

int CGnssReceiver::SetSatelline(const char* prefix, int frequency, int power)
{
    if (prefix == nullptr) {
        Port->SetFramingMode(1);
        Port->SetTerminators("");
    }
    char text[300], body[60];
    int failed = 0;
    // Unlike the sender in QuerySatelline, this one adds up failures and goes on, so a refused
    // frequency does not keep the power from being set.
    auto send = [&] {
        SatellineText(text, sizeof text, prefix, body);
        failed += SendAndWait(text, 0, -1, 1, 1000) != 0;
    };
    if (frequency >= 0) {
        // The command takes MHz with five decimals: 461025000 Hz is sent as SL&F=461.02500. A
        // negative frequency leaves the radio's own in place.
        snprintf(body, sizeof body, "SL&F=%.5lf", frequency / 1000000.0);
        send();
    }
    snprintf(body, sizeof body, "SL@P=%d", power);
    send();
    snprintf(body, sizeof body, "SL**>");
    send();
    return failed == 0 ? 1 : 0;
}

int CGnssReceiver::SetTopconFh(int fhType, int channel)
{
    DevicePause(500);
    int failed = 0;
    failed += RadioCommand(2, "+++") != 0;
    // The four percent signs in the format become two on the line. Any type other than 1 is sent
    // as 2.
    failed += RadioCommand(1, "%%%%set,modem/fh/type,%d\r\n", fhType == 1 ? 1 : 2) != 0;
    failed += RadioCommand(1, "%%%%set,modem/fh/base,%d\r\n", channel) != 0;
    failed += RadioCommand(1, "ato\r\n") != 0;
    return failed == 0 ? 1 : 0;
}

// The channel is an index into the table of an earlier query, not a channel number, so Radio must
// hold that table. Failures are counted and the remaining commands are still sent; a failed escape
// alone ends it at once.
int CGnssReceiver::SetDigitalUhf(int family, int channel, int protocol, int power)
{
    const bool linkMap = family == 4096;
    if (!RadioEscape(linkMap ? "++++" : "+++"))
        return 0;
    int failed = 0;
    failed += RadioCommand(-1, "state temp\r\n") != 0;
    if (channel >= 0) {
        const int number = RadioChannelNumber(family, channel);
        if (number > 0 && number <= kHighestChannel) {
            failed += RadioCommand(-1, "link chan %d\r\n", number) != 0;
            Radio.CurrentChannel = channel;
        } else {
            ++failed; // no such channel in the radio's table
        }
    } else if (!linkMap) {
        // Without a channel, the current frequency is sent in whole Hz, for example "map
        // f461025000". Family 4096 sends nothing in this case.
        failed += RadioCommand(-1, "map f%.0f\r\n", Radio.CurrentFrequency) != 0;
    }
    failed += RadioCommand(-1, "link prot %d\r\n", protocol) != 0;
    if (!linkMap)
        failed += RadioCommand(-1, "link scram %d\r\n", Radio.Scrambling) != 0;
    failed += RadioCommand(-1, "link pwrw %d\r\n", power) != 0;
    // Saving is given ten seconds instead of the default time-out.
    failed += RadioCommand(10, "save\r\n") != 0;
    RadioCommand(0, "datamode\r\n");
    return failed == 0 ? 1 : 0;
}

// ---- replies -------------------------------------------------------------------

int CGnssReceiver::RadioOutcome(int ok)
{
    // A radio that never answered is named as such: the crew looks at its
    // power, cable and baud rate, not at the settings asked for.
    if (ok != 1 && !RadioAnswered.load() && Port != nullptr && Port->IsOpen() != 0)
        Refuse("The radio did not answer. Check that it is switched on, connected to the correction port and set "
               "to that port's baud rate.");
    return ok;
}

// The returned 1 says that the message was an answer; whether the radio accepted goes into
// ReplyState, 0 for yes and 1 for no. A refusal also counts as answered, so RadioOutcome does not
// report a refusing radio as silent.
int CGnssReceiver::RadioVerdict(int state)
{
    RadioAnswered = true;
    ReplyState = state;
    return 1;
}

// Interprets a message by the family in ReceiverMode and, for the text radios, by the command
// still waiting. A return of 0 means the message settles nothing and the sender goes on waiting.
int CGnssReceiver::ParseRadioReply(const char* message, int length)
{
    if (message == nullptr || length <= 0)
        return 0;
    char command[96] = {};
    {
        std::lock_guard<std::mutex> lock(LastCommandLock);
        // The sender sets and clears LastCommand on another thread, so a copy is taken under the
        // lock. It holds the first 95 bytes, which is where the command words must be found.
        memcpy(command, LastCommand, sizeof command - 1);
    }
    const int family = ReceiverMode;
    const auto* bytes = reinterpret_cast<const unsigned char*>(message);
    switch (family) {
    case 2: {
        if (length < 3 || bytes[0] != 0x01)
            return 0;
        // A packet is 01, the code and one value. For the codes that answer a query the value is
        // the setting itself; for those that answer a change it is a status, with 0 for accepted.
        const int value = bytes[2];
        switch (bytes[1]) {
        case 0x84:
            Radio.CurrentChannel = value;
            return RadioVerdict(0);
        case 0x88:
            Radio.Protocol = value;
            return RadioVerdict(0);
        case 0x8C:
            Radio.Scrambling = value > 1 ? 1 : value;
            return RadioVerdict(0);
        case 0xAA:
            Radio.SettingA = value;
            return RadioVerdict(0);
        case 0xD9:
            Radio.SettingB = value;
            return RadioVerdict(0);
        case 0x83:
        case 0x87:
        case 0x8B:
        case 0xA9:
        case 0x9D:
        case 0x9E:
        case 0xD8:
            return RadioVerdict(value == 0 ? 0 : 1);
        default:
            return 0;
        }
    }
    case 256:
        return length >= 2 && LineStartsWith(message, "OK") ? RadioVerdict(0) : 0;
    case 8:
        return ParseSatellineReply(message, strnlen(message, static_cast<size_t>(length)), command);
    case 32: {
        // The receiver's pass-through record: the radio's text sits after
        // the header's ";" and the record's first ",", up to the checksum.
        std::string line(message, strnlen(message, static_cast<size_t>(length)));
        if (line.find("#PASS") == std::string::npos)
            return 0;
        size_t semicolon = line.find(';');
        if (semicolon == std::string::npos)
            return 0;
        size_t comma = line.find(',', semicolon + 1);
        size_t star = line.rfind('*');
        if (comma == std::string::npos || star == std::string::npos || star <= comma)
            return 0;
        // For a record ending in ";4,OK\x0d\x0a*1234abcd" the raw part is OK\x0d\x0a, and dropping
        // the escapes leaves "OK". The last star is taken, so one inside the radio's text does not
        // end it early.
        std::string raw = line.substr(comma + 1, star - comma - 1), text;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'x') {
                // The loop's own step adds the fourth character.
                i += 3; // "\x" and its two hexadecimal digits
                continue;
            }
            if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == '\\') {
                ++i;
                continue;
            }
            text += raw[i];
        }
        return ParseSatellineReply(text.c_str(), text.size(), command);
    }
    case 2048:
    case 4096:
    case 8192: {
        std::string line(message, strnlen(message, static_cast<size_t>(length)));
        return ParseDigitalUhfReply(line.c_str(), command);
    }
    default:
        return 0;
    }
}

// A reply may come in several pieces, so the text is collected until it holds an error, the value
// asked for or an OK. It is emptied once a verdict is reached, or when no command waits, so old
// text cannot answer the next command.
int CGnssReceiver::ParseSatellineReply(const char* text, size_t length, const char* command)
{
    if (command[0] == 0) {
        RadioReplyText.clear(); // nothing waits for it
        return 0;
    }
    RadioReplyText.append(text, length);
    // The oldest characters go, as the words looked for may still be arriving at the end.
    if (RadioReplyText.size() > kReplyTextLimit)
        RadioReplyText.erase(0, RadioReplyText.size() - kReplyTextLimit);
    const std::string& reply = RadioReplyText;
    int verdict = -1;
    size_t at = std::string::npos;
    if (reply.find("ERROR") != std::string::npos) {
        verdict = 1;
    } else if (strstr(command, "SL&F?") != nullptr && (at = reply.find(" MHz")) != std::string::npos) {
        if (at >= 9) {
            // The nine characters before " MHz" are the number: "461.02500 MHz" gives 461025000
            // Hz. Fewer than nine characters before the unit count as a refusal.
            Radio.CurrentFrequency = LeadingDouble(reply.c_str() + at - 9, 9) * 1000000.0;
            verdict = 0;
        } else {
            verdict = 1;
        }
    } else if (strstr(command, "SL@P?") != nullptr && (at = reply.find(" mW")) != std::string::npos) {
        if (at >= 5) {
            // Five characters are read before " mW", so "10000 mW" gives 10000.
            Radio.Power = LeadingInt(reply.c_str() + at - 5, 5);
            verdict = 0;
        } else {
            verdict = 1;
        }
    } else if (reply.find("OK") != std::string::npos) {
        verdict = 0;
    }
    if (verdict < 0)
        return 0; // read together with the next message
    RadioReplyText.clear();
    return RadioVerdict(verdict);
}

// The status codes are looked for first, whatever the command was. A line without one is read as
// the value the waiting command asked for, and so a setting confirmed by "@00" does not touch the
// fields of Radio.
int CGnssReceiver::ParseDigitalUhfReply(const char* text, const char* command)
{
    if (strstr(text, "@00") != nullptr)
        return RadioVerdict(0);
    for (const char* refusal : { "@01", "@02", "@03", "@04", "@05" })
        if (strstr(text, refusal) != nullptr)
            return RadioVerdict(1);
    double value = 0;
    auto number = [&](int& field) {
        // A line without a number is not taken as the answer, and the sender waits for the next
        // one. A fraction is cut off.
        if (!FirstNumber(text, value))
            return 0;
        field = static_cast<int>(value);
        return RadioVerdict(0);
    };
    if (strstr(command, "link chan") != nullptr)
        return number(Radio.CurrentChannel);
    if (strstr(command, "link prot") != nullptr)
        return number(Radio.Protocol);
    if (strstr(command, "link mod") != nullptr)
        return number(Radio.Modulation);
    if (strstr(command, "link scram") != nullptr)
        return number(Radio.Scrambling);
    if (strstr(command, "link pwrw") != nullptr)
        return number(Radio.Power);
    if (strstr(command, "state chan") != nullptr) {
        // The name goes into the entry at the current count without moving it; the frequency that
        // follows completes the entry. Outside the table the name is dropped, but the radio has
        // still answered.
        if (Radio.ChannelCount >= 0 && Radio.ChannelCount < RadioRecord::kMaxChannels)
            SetChannelName(Radio.Channels[Radio.ChannelCount], text);
        return RadioVerdict(0);
    }
    if (strstr(command, "state freq") != nullptr) {
        if (!FirstNumber(text, value))
            return 0;
        if (Radio.ChannelCount == -1) {
            // The radio reports MHz: 461.025 becomes 461025000 Hz.
            Radio.CurrentFrequency = value * 1000000.0;
        } else if (Radio.ChannelCount >= 0 && Radio.ChannelCount < RadioRecord::kMaxChannels) {
            Radio.Channels[Radio.ChannelCount].Frequency = value * 1000000.0;
            ++Radio.ChannelCount;
        }
        return RadioVerdict(0);
    }
    const bool linkMap = strstr(command, "link map") != nullptr;
    if (linkMap || strstr(command, "map") != nullptr) {
        // One channel per line; the radio's "@00" ends the list.
        std::string fields(text);
        // Blanks become commas so that the sentence splitter can take the line apart.
        for (char& c : fields)
            if (c == ' ')
                c = ',';
        const NmeaFieldSplit f(fields.c_str());
        if (Radio.ChannelCount < 0 || Radio.ChannelCount >= RadioRecord::kMaxChannels)
            return 0;
        RadioChannel& entry = Radio.Channels[Radio.ChannelCount];
        CString first, second;
        if (linkMap) {
            if (f.Count() != 4 || !f.Get(1, first) || !f.Get(2, second) || first[0] != 'C' || second[0] != 'F')
                return 0;
            SetChannelName(entry, first.c_str() + 1);
            // The frequency in this list is in Hz already and is not scaled: fields C12 and
            // F461025000 give the name 12 and 461025000 Hz.
            entry.Frequency = LeadingDouble(second.c_str() + 1, strlen(second.c_str() + 1));
        } else {
            int channel = 0;
            if (f.Count() != 3 || !f.Get(1, first) || !f.GetInt(1, channel))
                return 0;
            SetChannelName(entry, first.c_str());
            // The line gives the channel number alone, so the frequency is worked out: 8165 gives
            // 8164 * 6250 + 410000000 = 461025000 Hz.
            entry.Frequency = (channel - 1) * kDigitalUhfSpacing + kDigitalUhfBase;
        }
        ++Radio.ChannelCount;
        // Returning 0 after storing the entry keeps the sender waiting for the rest of the list; a
        // verdict here would end it after the first channel.
        return 0;
    }
    if (strstr(command, "state temp") != nullptr)
        return RadioVerdict(0);
    return 0;
}
