// The Topcon command set: every command ends with a three-digit XOR check
// and ETX, the instrument acknowledges with "006", data replies are
// fixed-column texts. The robotic parser also answers the hand-held remote
// control (RC) on the radio port. A frame shorter than its layout is
// ignored, never read past.
#include "totalstation/CT2Instrument.h"

#include "foundation/LoadStr.h"
#include "gnss/CGPSSerial.h"
#include "platform/sync/SyncClock.h"
#include "totalstation/T2ReplyCommon.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

using namespace t2reply;

namespace {

// Radio connection of the SS Wireless radio: the instrument streams frames
// without being asked.
constexpr int kStreamingRadio = 3;
// The literal is split because a hex escape takes every hex digit after it, so "\x0608" would not
// be 0x06 followed by "08". Both acknowledgements are five bytes long, the count passed to Write.
const char kRcAck[] = "\x02\x06" "08\x03";
const char kTopconAck[] = "\x06" "006\x03";

// Whole commands are compared, check digits and ETX included; where the tail of a pending command
// varies, the parsers use StartsWith instead.
bool Is(const char* pending, const char* command)
{
    // Commands of the robotic set end in ETX (and the transfer keeps it).
    return std::strcmp(pending, command) == 0;
}

// An angle of a frame by its unit letter: "d" DDD MM SSs (seconds in
// tenths unless `wholeSeconds`), "g" gon and "m" mil in as many digits
// (eight, or seven with whole seconds) with one decimal fewer for whole
// seconds: DDD.DDDDD gon and DDDD.DDDD mil in eight digits, DDD.DDDD and
// DDDD.DDD in seven.
bool FrameAngle(const char* frame, int length, int start, char unit, bool wholeSeconds, double* degrees)
{
    long long a = 0, b = 0, c = 0, all = 0;
    // Both ends of a DigitsAt range are included, so this gives eight columns, or seven with whole
    // seconds.
    const int last = start + (wholeSeconds ? 6 : 7);
    // The factor of ten makes up for the missing last decimal of the short form: 10012345 gives
    // 100.12345 gon, and 1001234 * 10 / 100000 gives 100.1234 gon.
    const double scale = wholeSeconds ? 10.0 : 1.0;
    switch (unit) {
    case 'd':
        // Column example: 12345307 reads as 123 degrees, 45 minutes and 307 tenths, so 30.7
        // seconds; with whole seconds, 1234530 reads as 30 seconds.
        if (!DigitsAt(frame, length, start, start + 2, &a) || !DigitsAt(frame, length, start + 3, start + 4, &b)
            || !DigitsAt(frame, length, start + 5, start + (wholeSeconds ? 6 : 7), &c))
            return false;
        return DmsDegrees(static_cast<double>(a), static_cast<double>(b),
            wholeSeconds ? static_cast<double>(c) : static_cast<double>(c) / 10.0, degrees);
    case 'g':
        if (!DigitsAt(frame, length, start, last, &all))
            return false;
        *degrees = static_cast<double>(all) * scale / 100000.0 * kGonToDegrees;
        return true;
    case 'm':
        if (!DigitsAt(frame, length, start, last, &all))
            return false;
        *degrees = static_cast<double>(all) * scale / 10000.0 * kMilToDegrees;
        return true;
    default: return false;
    }
}

// A "-" in the horizontal angle's sign column turns a into 360 - a.
double SignedHorizontal(double angle, char sign) { return sign == '-' && angle != 0.0 ? 360.0 - angle : angle; }

// A tilt of the C32066 frame: sign at `signColumn`, five columns after it.
bool FrameTilt(const char* frame, int length, int signColumn, char unit, double* degrees)
{
    // Tilts are small, so the sexagesimal form has no degrees: 01305 is 1 minute 30.5 seconds,
    // about 0.02514 degrees. On failure *degrees stays untouched, and the caller keeps its old
    // tilt.
    long long minutes = 0, tenths = 0, all = 0;
    double value = 0.0;
    if (unit == 'd') {
        if (!DigitsAt(frame, length, signColumn + 1, signColumn + 2, &minutes)
            || !DigitsAt(frame, length, signColumn + 3, signColumn + 5, &tenths))
            return false;
        if (!DmsDegrees(0.0, static_cast<double>(minutes), static_cast<double>(tenths) / 10.0, &value))
            return false;
    } else if (unit == 'g' || unit == 'm') {
        if (!DigitsAt(frame, length, signColumn + 1, signColumn + 5, &all))
            return false;
        // All five digits are decimals here, so 01234 with unit "g" is 0.01234 gon and the value
        // stays below one unit.
        value = static_cast<double>(all) / 100000.0 * (unit == 'g' ? kGonToDegrees : kMilToDegrees);
    } else {
        return false;
    }
    *degrees = frame[signColumn] == '-' ? -value : value;
    return true;
}

// Distance of columns 1-10 (value / 10000, column 11 "f" feet); false when
// column 2 holds "*" (no distance).
bool FrameDistance(const char* frame, int length, double* metres)
{
    // Twelve characters guarantee that columns 2 and 11 can be read. The "*" test comes first, so
    // an absent distance is refused before its digits are looked at.
    if (length < 12 || frame[2] == '*')
        return false;
    long long value = 0;
    if (!DigitsAt(frame, length, 1, 10, &value))
        return false;
    // Example: 0001234567 becomes 123.4567. Any unit letter other than "f" counts as metres,
    // unlike in TopconDistance, which insists on "f" or "m".
    double d = static_cast<double>(value) / 10000.0;
    *metres = frame[11] == 'f' ? d * kFoot : d;
    return true;
}

} // namespace

// Matches a reply against the pending command in m_lastCommand. A return of 1 ends the wait for
// that command; 0 leaves it open, even when values from the reply were stored. The tests run in
// order and many return early, so moving a block can change which one takes a reply.
int CT2Instrument::ParseTopconRoboticReply(char* line, int length, int port)
{
    (void)length;
    // The layouts below are told apart by this exact length, and the fixed columns they index
    // directly rely on it.
    const int n = static_cast<int>(std::strlen(line));
    const int connection = m_currentProfile.Radio.RadioConnection;
    const bool streaming = connection == kStreamingRadio;
    const char* p = m_lastCommand;
    // RC acknowledgements must go back out through the port the reply came in on, and port 1 is
    // the remote control's.
    CGPSSerial& source = port == 1 ? *m_rcPort : *m_instrumentPort;
    auto acknowledgeRc = [&] {
        if (source.IsOpen())
            source.Write(kRcAck, 0.0, 0.0, 5);
    };

    if (StartsWith(p, "@REG") || StartsWith(p, "@RST"))
        return StartsWith(line, "P0") ? 1 : 0;

    // A bare acknowledgement carries no data, so its meaning comes entirely from the pending
    // command. A command that matches no prefix here falls through to the later tests.
    if (std::strcmp(line, "006") == 0) {
        if (StartsWith(p, "ZB")) {
            // Acceptance of ZBA1 shows which distance modes the instrument takes, so their
            // commands are filled in now. A streaming radio leaves the mode table alone.
            if (StartsWith(p, "ZBA1") && !streaming) {
                // Each entry is two complete commands, each with its own check and ETX: the
                // characters of "ZBA0" XOR to 105, those of "ZB23" to 25, written 025.
                static const char* const modes[4] = { "ZBA0105\x03ZB23025\x03", "ZBA0105\x03ZB24030\x03",
                    "ZBA0105\x03ZB21027\x03", "ZBA0105\x03ZB22024\x03" };
                for (int i = 0; i < 4; ++i)
                    std::snprintf(m_model.EdmModes[i].command, sizeof m_model.EdmModes[i].command, "%s", modes[i]);
                // Modes 5 and 6 keep the command text they already have and only get its length. A
                // length above zero marks a mode as usable, as ParseTopconReply tests for mode 2.
                for (int i : { 0, 1, 2, 3, 5, 6 })
                    m_model.EdmModes[i].length = static_cast<int>(std::strlen(m_model.EdmModes[i].command));
            } else if (StartsWith(p, "ZBA2") && !streaming) {
                for (int i : { 7, 8 })
                    m_model.EdmModes[i].length = static_cast<int>(std::strlen(m_model.EdmModes[i].command));
            }
            return 1;
        }
        if (StartsWith(p, "ZH0")) {
            // The buffer needs room for the four characters AppendBcc adds and the terminator:
            // "ZH01" XORs to 19 and becomes "ZH01019" plus ETX.
            char text[32] = "ZH01";
            AppendBcc(text);
            SetCommandText(m_model.LaserOn, text);
            // The text is rewritten from its start, which drops the first command's check digits;
            // otherwise AppendBcc would include them in the second check.
            std::snprintf(text, sizeof text, "%s", "ZH00");
            AppendBcc(text);
            SetCommandText(m_model.LaserOff, text);
            return 1;
        }
        for (const char* prefix : { "ZD", "ZP", "ZC4", "T1C", "T10", "T1a", "T3", "T40" })
            if (StartsWith(p, prefix))
                return 1;
        // For the "C" commands an acknowledgement only says the command arrived. The wait stays
        // open for the "Q" frame or the "021" handled below.
        if (StartsWith(p, "C"))
            return 0;
        if (StartsWith(p, "N"))
            return 1;
        // F103 delivers a distance, so its wait goes on until the 66-character frame; the other
        // "F" commands are done once acknowledged.
        if (StartsWith(p, "F"))
            return StartsWith(p, "F103") ? 0 : 1;
    }

    if (std::strcmp(line, "021") == 0) {
        // A refused C56064 ends its wait without touching m_measureStatus, and search mode 4096
        // drops to 1024 for what follows.
        if (Is(p, "C56064\x03")) {
            if (m_currentProfile.Search.SearchMode == 4096)
                m_currentProfile.Search.SearchMode = 1024;
            return 1;
        }
        // A pending "Angle" sends no refusal status: it falls through to 0 and keeps waiting for a
        // streamed frame.
        if (!Is(p, "Angle\x03")) {
            m_measureStatus = 2;
            return 1;
        }
    }

    const bool frame = line[0] == 'Q';
    if (frame && n == 38
        && ((Is(p, "C12064\x03") && !streaming) || (streaming && (p[0] == '\0' || Is(p, "Angle\x03"))))) {
        // Columns of this frame: distance 1-10 with its unit in 11, zenith 12-19, sign 20,
        // horizontal angle 21-28, angle unit 29, lock code 33. The lock state is stored before the
        // angles are read, so a frame with damaged angles still updates it.
        const char lockCode = line[33];
        int lock = lockCode == '1' ? 1 : (lockCode == '2' || lockCode == '6' ? 2 : 0);
        m_lockState.store(lock);
        double distance = kUnset, zenith = 0.0, horizontal = 0.0;
        const bool haveDistance = FrameDistance(line, n, &distance);
        const char unit = line[29];
        const bool angles = FrameAngle(line, n, 12, unit, false, &zenith) && FrameAngle(line, n, 21, unit, false, &horizontal);
        if (angles)
            horizontal = SignedHorizontal(horizontal, line[20]);
        // Tracking alone needs a distance before anything is stored; with the track display on, a
        // frame without one still updates the angles.
        if (angles && ((m_trackingOn == 1 && haveDistance) || m_trackDisplay == 1)) {
            if (haveDistance)
                StoreTrackedTriple(horizontal, zenith, distance, 1);
            else
                StoreTrackedAngles(horizontal, zenith);
        }
        // C12064 ends here whether or not the angles could be read, and m_measureStatus is left as
        // it was.
        if (Is(p, "C12064\x03"))
            return 1;
        // On a streaming radio a pending "Angle" is served by the next frame with readable angles;
        // a damaged frame returns 0 and the wait goes on.
        if (Is(p, "Angle\x03") && angles) {
            m_horzAngle = horizontal;
            m_vertAngle = zenith;
            m_measureStatus = 1;
            return 1;
        }
        return 0;
    }

    // The same digit means different things by m_searching: "0" gives status 512 after more than
    // 2000 ms while it is 1, but status 1 at once while it is 0. A "1" counts only after 2000 ms,
    // so one arriving at 1500 ms is ignored and a later frame has to settle it.
    if (frame && n == 7 && Is(p, "C50070\x03")) {
        const uint64_t elapsed = TickCountMs() - m_searchStartTick;
        if (line[1] == '1' && elapsed > 2000) {
            m_measureStatus = 1;
            return 1;
        }
        if (line[1] == '0' && m_searching == 1 && elapsed > 2000) {
            m_measureStatus = 512;
            return 1;
        }
        if ((line[1] == '0' || line[1] == ';') && m_searching == 0) {
            m_measureStatus = line[1] == ';' ? 512 : 1;
            return 1;
        }
        return 0;
    }

    if (frame && n == 32 && ((Is(p, "C31065\x03") && !streaming) || (streaming && p[0] == '\0'))) {
        // Zenith is in columns 1-8, the sign in 9, the horizontal angle in 10-17. Both angles are
        // read into locals first, so a damaged frame sets status 256 but leaves the stored angles
        // and lock state alone.
        const char unit = line[24];
        double zenith = 0.0, horizontal = 0.0;
        if (!FrameAngle(line, n, 1, unit, false, &zenith) || !FrameAngle(line, n, 10, unit, false, &horizontal)) {
            m_measureStatus = 256;
            return 0;
        }
        horizontal = SignedHorizontal(horizontal, line[9]);
        m_lockState.store(line[26] == '1' ? 1 : (line[26] == '2' ? 2 : 0));
        m_vertAngle = zenith;
        m_horzAngle = horizontal;
        if (m_trackingOn == 1 || m_trackDisplay == 1)
            StoreTrackedAngles(horizontal, zenith);
        m_measureStatus = 1;
        // A streamed frame nobody asked for is stored all the same, but it must not end a wait,
        // hence 0.
        return Is(p, "C31065\x03") ? 1 : 0;
    }

    if (frame && n == 39 && ((Is(p, "C32066\x03") && !streaming) || (streaming && p[0] == '\0'))) {
        const char unit = line[30];
        double zenith = 0.0, horizontal = 0.0, first = 0.0, second = 0.0;
        if (!FrameAngle(line, n, 1, unit, false, &zenith) || !FrameAngle(line, n, 10, unit, false, &horizontal)) {
            m_measureStatus = 256;
            return 0;
        }
        m_vertAngle = zenith;
        m_horzAngle = SignedHorizontal(horizontal, line[9]);
        // The two tilts have their signs in columns 18 and 24. Each is read on its own, so one
        // damaged tilt neither blocks the other nor discards the angles.
        if (FrameTilt(line, n, 18, unit, &first))
            m_tiltLength = first;
        if (FrameTilt(line, n, 24, unit, &second))
            m_tiltCross = second;
        // A "?" in column 31 yields status 2048 and clears m_tiltOk, yet the angles above stay
        // stored and the command still ends.
        m_measureStatus = line[31] == '?' ? 2048 : 1;
        m_tiltOk = line[31] == '?' ? 0 : 1;
        return Is(p, "C32066\x03") ? 1 : 0;
    }

    if (frame && n == 66 && (Is(p, "C10066\x03") || Is(p, "F103116\x03"))) {
        double distance = 0.0;
        // A "*" in place of the distance or a damaged digit sets status 64 and leaves the previous
        // slope distance.
        if (!FrameDistance(line, n, &distance)) {
            m_measureStatus = 64;
            return 0;
        }
        m_slopeDist = distance;
        m_measureStatus = 1;
        return 1;
    }

    if (frame && n == 5 && Is(p, "C51071\x03")) {
        long long level = 0;
        // The level counts downwards in quarters: 0 is 100%, 1 is 75%, 3 is 25%. Levels from 4 up
        // are refused, as they would give zero or less.
        if (DigitsAt(line, n, 1, 1, &level) && level < 4) {
            m_infoBattery.Format(LoadFormatStr(65535, "Battery Power: %d%%"), static_cast<int>((4 - level) * 25));
            return 1;
        }
        return 0;
    }

    if (frame && n == 8 && Is(p, "C56064\x03")) {
        // Only a "1" in column 2 ends the wait; a "2" records lock state 2 and waits for another
        // frame.
        int result = 0;
        if (line[2] == '2')
            m_lockState.store(2);
        if (line[2] == '1') {
            m_lockState.store(1);
            result = 1;
        }
        // m_rcLockFlag remembers what the remote control was last told, so it is written to only
        // when column 1 changes and not for every repeated frame.
        if (line[1] == '1' && m_rcLockFlag == 0) {
            m_rcLockFlag = 1;
            if (m_rcPort->IsOpen())
                m_rcPort->Write("\x02I0172\x03", 0.0, 0.0, 7);
        } else if (line[1] == '2' && m_rcLockFlag == 1) {
            m_rcLockFlag = 0;
            if (m_rcPort->IsOpen())
                m_rcPort->Write("\x02I0071\x03", 0.0, 0.0, 7);
        }
        return result;
    }

    // These short acknowledgements end only the four remote-control commands that expect no data
    // back.
    if (std::strcmp(line, "06") == 0 || std::strcmp(line, kRcAck) == 0 || std::strcmp(line, "08") == 0)
        return Is(p, "\x02Kt93\x03") || Is(p, "\x02Kn87\x03") || Is(p, "\x02I0071\x03") || Is(p, "\x02I0172\x03")
            ? 1
            : 0;

    if (Is(p, "\x02O81\x03") && (line[0] == 'O' || (line[0] == kStx && line[1] == 'O'))) {
        const char* o = line[0] == kStx ? line + 1 : line;
        // Zero means no search reply has been timed yet, so the first reply starts the clock and
        // is measured as about 0 ms.
        if (m_rcSearchTick == 0)
            m_rcSearchTick = TickCountMs();
        // The acknowledgement goes out before the length check, so even a truncated reply is
        // confirmed to the sender.
        acknowledgeRc();
        if (std::strlen(o) < 3)
            return 0;
        const uint64_t since = TickCountMs() - m_rcSearchTick;
        if (o[2] == '2') {
            m_measureStatus = 1;
            return 1;
        }
        // A "0" gives status 512 when it comes under 1000 ms or over 3000 ms after the stored
        // tick. In between, say at 1500 ms, the wait goes on and the clock restarts, so the next
        // interval is counted from this reply.
        if (o[2] == '0' && (since > 3000 || since < 1000)) {
            m_measureStatus = 512;
            return 1;
        }
        m_rcSearchTick = TickCountMs();
        return 0;
    }

    if (Is(p, "ZRC000000075\x03") && StartsWith(line, "QR")) {
        m_measureStatus = std::strcmp(line, "QR00003") == 0 ? 1 : 512;
        return 1;
    }

    if (Is(p, "\x02Y91\x03") && (line[0] == 'Y' || (line[0] == kStx && line[1] == 'Y'))) {
        acknowledgeRc();
        std::string text(line[0] == kStx ? line + 1 : line);
        // Without a closing ETX the second-last character is turned into a separator, which cuts
        // the last two off field 2: "Y/AB/1.2345" becomes "Y/AB/1.23/5", and the version reads
        // 1.23. The size test keeps the index from going below zero.
        if (!text.empty() && text.back() == kEtx)
            text.pop_back();
        else if (text.size() >= 2)
            text[text.size() - 2] = '/';
        // Fields are counted from 0, so the part before the first "/" is skipped. Texts of 2000
        // characters or more are refused, so a field always fits with its terminator; a missing
        // field leaves the empty string.
        char name[2000] = "", version[2000] = "";
        GetField(text.c_str(), '/', 1, name);
        GetField(text.c_str(), '/', 2, version);
        // The label ends open on purpose of order: the T86 reply below appends its percentage to
        // this text, so Y91 has to be answered first.
        m_infoVersion.Format(LoadFormatStr(64900, "%s Power: "), name);
        m_infoVersion2.Format(LoadFormatStr(64901, "%s Firmware: %s"), name, version);
        return 1;
    }

    if (Is(p, "\x02I1072\x03") && ((line[0] == kStx && line[1] == 'I' && line[2] == '2') || StartsWith(line, "I2"))) {
        acknowledgeRc();
        const char* i = line[0] == kStx ? line + 1 : line;
        // Only an explicit "0" clears the flag; any other character, or a reply cut off before it,
        // sets it to 1.
        m_rcLockFlag = std::strlen(i) > 2 && i[2] == '0' ? 0 : 1;
        return 1;
    }

    if (Is(p, "\x02T86\x03") && (line[0] == 'T' || (line[0] == kStx && line[1] == 'T'))) {
        acknowledgeRc();
        const char* t = line[0] == kStx ? line + 1 : line;
        // Three hexadecimal digits, nothing else: a sign or a blank from a
        // noisy line would read as a huge count.
        unsigned value = 0;
        if (std::strlen(t) >= 4 && std::isxdigit(static_cast<unsigned char>(t[1]))
            && std::isxdigit(static_cast<unsigned char>(t[2])) && std::isxdigit(static_cast<unsigned char>(t[3]))
            && std::sscanf(t + 1, "%3x", &value) == 1) {
            // The count is scaled to 1023: 3FF shows 100% and 200, which is 512, shows 50%.
            // Unreadable digits add nothing, but the command still ends.
            CString percent;
            percent.Format("%.0f%%", value / 1023.0 * 100.0);
            m_infoVersion += percent;
        }
        return 1;
    }

    if (std::strcmp(line, "OK") == 0 && StartsWith(p, "SLC0"))
        return 1;
    return 0;
}

// Angles of the "'" (tenths of seconds) and "<" (whole seconds) replies:
// zenith first, then the horizontal angle's sign and the horizontal angle,
// then the unit letter the instrument is set to ("d", "g" or "m", as in
// the robotic frames; a reply that ends before it is sexagesimal). 1 read,
// 0 a damaged reply, -1 a unit letter no reading is known for.
int CT2Instrument::ParseTopconAngles(const char* line, int zenithStart, int signColumn, int secondsDigits,
    double* zenith, double* horizontal) const
{
    const int n = static_cast<int>(std::strlen(line));
    const bool whole = secondsDigits == 2;
    // The unit follows directly after the horizontal digits: sign column 9 with eight digits puts
    // it in column 18, sign column 8 with seven digits in column 16.
    const int unitColumn = signColumn + (whole ? 8 : 9);
    char unit = 'd';
    if (n > unitColumn) {
        unit = line[unitColumn];
        if (unit != 'd' && unit != 'g' && unit != 'm')
            return -1;
    }
    // The sign column is checked against the length before it is read, and a character other than
    // "+" or "-" there marks the reply as damaged. The zenith may already be written when this
    // fails, so callers pass locals and store them only on 1.
    if (!FrameAngle(line, n, zenithStart, unit, whole, zenith) || signColumn >= n
        || (line[signColumn] != '+' && line[signColumn] != '-')
        || !FrameAngle(line, n, signColumn + 1, unit, whole, horizontal))
        return 0;
    *horizontal = SignedHorizontal(*horizontal, line[signColumn]);
    return 1;
}

// Distances of the "(" (ten columns / 10000, unit column 11) and "?" (nine
// columns / 1000, unit column 10) replies.
static bool TopconDistance(const char* line, double* metres)
{
    const int n = static_cast<int>(std::strlen(line));
    const bool fine = line[0] == '(';
    const int last = fine ? 10 : 9;
    long long value = 0;
    // The second test makes sure the unit column exists before it is read.
    if (!DigitsAt(line, n, 1, last, &value) || last + 1 >= n)
        return false;
    const char unit = line[last + 1];
    if (unit != 'f' && unit != 'm')
        return false;
    // Examples: "(0001234567m" gives 123.4567 and "?000123456m" gives 123.456.
    double d = static_cast<double>(value) / (fine ? 10000.0 : 1000.0);
    *metres = unit == 'f' ? d * kFoot : d;
    return true;
}

// Turns a failed ParseTopconAngles into the parser's own result. An unknown unit letter sets
// status 256; a damaged reply leaves the status alone. Both return 0, so the wait stays open.
int CT2Instrument::RefusedAngles(int read)
{
    if (read < 0)
        m_measureStatus = 256;
    return 0;
}

// Works like the robotic parser, with 1 ending the wait, but every data reply it accepts is
// acknowledged on the instrument port. Refused data is returned on without an acknowledgement.
int CT2Instrument::ParseTopconReply(char* line, int length)
{
    (void)length;
    const char* p = m_lastCommand;
    auto acknowledge = [&] {
        if (m_instrumentPort->IsOpen())
            m_instrumentPort->Write(kTopconAck, 0.0, 0.0, 5);
    };
    if (std::strcmp(line, "006") == 0) {
        if (Is(p, "<060\x03") || Is(p, "(040\x03") || Is(p, "?063\x03") || Is(p, "Z12089\x03") || Is(p, "ZB0040\x03")
            || StartsWith(p, "J") || Is(p, "ZA0043\x03"))
            return 1;
        if (StartsWith(p, "TMP")) {
            m_model.Turn.length = -1;
            m_model.Turn.timeout = 30;
            return 1;
        }
        // Giving modes 2 and 3 their lengths makes them usable, and it also changes the commands
        // built for modes 0 and 1 below, so the order of these acknowledgements matters.
        if (Is(p, "ZB1041\x03")) {
            for (int i : { 2, 3 })
                m_model.EdmModes[i].length = static_cast<int>(std::strlen(m_model.EdmModes[i].command));
            return 1;
        }
        if (Is(p, "Z34093\x03") || Is(p, "Z32091\x03")) {
            const bool fine = Is(p, "Z34093\x03");
            T2EdmMode& mode = m_model.EdmModes[fine ? 0 : 1];
            const char* own = fine ? "Z34093\x03" : "Z32091\x03";
            char text[64];
            // Once mode 2 is usable, ZB0040 has to precede the mode's own command; otherwise model
            // 0x20004 gets the command twice and others get it once.
            if (m_model.EdmModes[2].length > 0)
                std::snprintf(text, sizeof text, "ZB0040\x03%s", own);
            else if (m_model.code == 0x20004)
                std::snprintf(text, sizeof text, "%s%s", own, own);
            else
                std::snprintf(text, sizeof text, "%s", own);
            std::snprintf(mode.command, sizeof mode.command, "%s", text);
            mode.length = static_cast<int>(std::strlen(text));
            return 1;
        }
        if (Is(p, "ZA1042\x03")) {
            m_model.GuideLightOff.length = static_cast<int>(std::strlen(m_model.GuideLightOff.text));
            m_model.GuideLightHigh.length = static_cast<int>(std::strlen(m_model.GuideLightHigh.text));
            return 1;
        }
        // An acknowledgement of C067 ends up here as well: the measurement is finished only by its
        // data reply.
        return 0;
    }
    if ((line[0] == '\'' || line[0] == '<') && Is(p, "C067\x03")) {
        double zenith = 0.0, horizontal = 0.0;
        const bool tenths = line[0] == '\'';
        // A "'" reply has eight-digit angles with the sign in column 9, a "<" reply seven-digit
        // ones with the sign in column 8.
        const int read = ParseTopconAngles(line, 1, tenths ? 9 : 8, tenths ? 3 : 2, &zenith, &horizontal);
        if (read != 1)
            return RefusedAngles(read);
        m_vertAngle = zenith;
        m_horzAngle = horizontal;
        m_measureStatus = 1;
        acknowledge();
        return 1;
    }
    if ((line[0] == '(' || line[0] == '?') && Is(p, "C067\x03")) {
        double distance = 0.0;
        if (!TopconDistance(line, &distance))
            return 0;
        m_slopeDist = distance;
        m_measureStatus = 1;
        acknowledge();
        return 1;
    }
    // Data that arrives with no command pending is acknowledged but not stored.
    if ((line[0] == '?' || line[0] == '<') && p[0] == '\0') {
        acknowledge();
        return 0;
    }
    if (StartsWith(line, "TMS") && StartsWith(p, "TFA")) {
        acknowledge();
        return 1;
    }
    return 0;
}

// Uses the same reply layouts as ParseTopconReply, but the pending commands carry CR LF after the
// ETX, and nothing is acknowledged.
int CT2Instrument::ParseSouthReply(char* line, int length)
{
    (void)length;
    const char* p = m_lastCommand;
    if (std::strcmp(line, "006") == 0)
        return Is(p, "Z10091\x03\r\n") || Is(p, "Z34093\x03\r\n") || Is(p, "Z32091\x03\r\n") ? 1 : 0;
    if ((line[0] == '\'' || line[0] == '<') && Is(p, "C067\x03\r\n")) {
        double zenith = 0.0, horizontal = 0.0;
        const bool tenths = line[0] == '\'';
        const int read = ParseTopconAngles(line, 1, tenths ? 9 : 8, tenths ? 3 : 2, &zenith, &horizontal);
        if (read != 1)
            return RefusedAngles(read);
        m_vertAngle = zenith;
        m_horzAngle = horizontal;
        m_measureStatus = 1;
        return 1;
    }
    if (line[0] == '?' && Is(p, "C067\x03\r\n")) {
        double distance = 0.0, zenith = 0.0, horizontal = 0.0;
        if (!TopconDistance(line, &distance))
            return 0;
        // This "?" reply also holds angles behind the distance: zenith in columns 11-17, sign in
        // 18, horizontal angle in 19-25, unit in 26.
        const int read = ParseTopconAngles(line, 11, 18, 2, &zenith, &horizontal);
        if (read != 1)
            return RefusedAngles(read);
        // Stored only after distance and angles were all read, so a damaged reply cannot mix new
        // values with old ones.
        m_slopeDist = distance;
        m_vertAngle = zenith;
        m_horzAngle = horizontal;
        m_measureStatus = 1;
        return 1;
    }
    if (line[0] == '(' && Is(p, "C067\x03\r\n")) {
        // Stored, but it ends no wait.
        double distance = 0.0;
        if (TopconDistance(line, &distance))
            m_slopeDist = distance;
    }
    return 0;
}
