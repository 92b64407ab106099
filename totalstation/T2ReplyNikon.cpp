// Nikon replies (commands framed SOH "CT" STX text ETX check EOT CR LF; the
// instrument answers "TC" and data texts with a check character last) and
// the "|"-separated tokens of the Zeiss Elta.
#include "totalstation/CT2Instrument.h"

#include "foundation/LoadStr.h"
#include "totalstation/T2ReplyCommon.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

using namespace t2reply;
using namespace std::string_view_literals;

namespace {

// The text of a framed command (between STX and ETX), or the pending text
// itself when it is not framed ("DISTANCE").
std::string_view FrameText(const char* pending)
{
    // Without an STX this walk ends at the terminator, so the difference p - pending below is the
    // full length of the pending text.
    const char* p = pending;
    while (*p != '\0' && *p != kStx)
        ++p;
    if (*p == '\0')
        return std::string_view(pending, static_cast<size_t>(p - pending));
    const char* text = ++p;
    while (*p != '\0' && *p != kEtx)
        ++p;
    // A frame that lacks its ETX yields everything up to the terminator. The view points into the
    // caller's buffer, so it holds only while that buffer keeps its text.
    return std::string_view(text, static_cast<size_t>(p - text));
}

// Word n as "label:value" (or "label#value" when there is no ':').
bool LabelledField(const ReplyFields& words, int n, std::string_view* label, std::string_view* value)
{
    const char* field = nullptr;
    size_t size = 0;
    if (!words.Span(n, &field, &size))
        return false;
    // The colon wins when both characters occur, so a '#' inside a "label:value" word stays part
    // of its text.
    const char separator = Find(field, size, ':') != nullptr ? ':' : '#';
    const ReplyFields parts(field, size, separator);
    const char *a = nullptr, *b = nullptr;
    size_t aSize = 0, bSize = 0;
    // Both parts must exist before either output is written, so a caller's views stay as they were
    // on false.
    if (!parts.Span(0, &a, &aSize) || !parts.Span(1, &b, &bSize))
        return false;
    *label = std::string_view(a, aSize);
    *value = std::string_view(b, bSize);
    return true;
}

// DDDDMMSSs into degrees.
bool NikonAngle(std::string_view digits, double* degrees)
{
    long long d = 0, m = 0, t = 0;
    const char* s = digits.data();
    const int n = static_cast<int>(digits.size());
    // Exactly nine digits are accepted, split 4, 2 and 3: "012345305" gives 123 degrees, 45
    // minutes and 305 tenths of a second, which is 30.5 seconds. The length test comes first, so
    // the digit ranges stay inside the view.
    if (n != 9 || !DigitsAt(s, n, 0, 3, &d) || !DigitsAt(s, n, 4, 5, &m) || !DigitsAt(s, n, 6, 8, &t))
        return false;
    return DmsDegrees(static_cast<double>(d), static_cast<double>(m), static_cast<double>(t) / 10.0, degrees);
}

} // namespace

// Returns 1 when the line answers the pending command and 0 when it does not pair with it or
// cannot be read. Each branch checks its fields before it stores anything, so a 0 leaves the
// readings and infos as they were. The line is changed in place.
int CT2Instrument::ParseNikonReply(char* line, int length)
{
    (void)length;
    size_t n = static_cast<size_t>(CleanLine(line, false));
    char removed = '\0';
    // The check character is cut off so that "TC" and the last data field compare clean, and it is
    // kept because the target commands below depend on it. n shrinks with the line, since the
    // field readers further down are given n as the length.
    if (n > 0) {
        removed = line[n - 1];
        line[--n] = '\0';
    }
    const std::string_view command = FrameText(m_lastCommand);
    const bool tc = std::strcmp(line, "TC") == 0;
    // For these commands a bare "TC" is the whole answer. It stores no reading: after "$MSR" or
    // "$TRK" the distance is read only by the "DISTANCE" branch. "!HAN" is matched as a prefix, so
    // whatever follows it in the command does not matter.
    if (tc
        && (command == std::string_view(&kAck, 1) || command == "$MSR"sv || command == "$TRK"sv || command == "!TGTP"sv
            || command.starts_with("!HAN") || command == "$DNX"sv))
        return 1;
    // Only the check character '=' leads here. A "TC" with another one matches no later branch and
    // ends in 0.
    if (tc && removed == '=' && (command == "!TGTN"sv || command == "!TGTR"sv)) {
        // The instrument selects targets: each mode selects its own.
        static const char* const lists[4][4] = { { "!TGTP", "$DNX", "$MSR", nullptr },
            { "!TGTP", "$DNX", "$TRK", nullptr }, { "!TGTR", "!TGTN", "$DNX", "$MSR" },
            { "!TGTR", "!TGTN", "$DNX", "$TRK" } };
        // The row number is also the index into EdmModes. Modes 0 and 1 send three frames and stop
        // at the nullptr, while modes 2 and 3 fill all four places; the frames of one mode are
        // joined into a single command text.
        for (int mode = 0; mode < 4; ++mode) {
            std::string text;
            for (const char* frame : lists[mode]) {
                if (frame == nullptr)
                    break;
                // SOH is left out of the body because the check sum runs from "CT" through ETX.
                // For "$DNX" the bytes add up to 426; 426 % 64 is 42, and 42 + 32 is 74, the
                // character 'J'. Adding 32 keeps the check character within 32 to 95, clear of the
                // control characters that frame the text.
                std::string body = std::string("CT") + kStx + frame + kEtx;
                int sum = 0;
                for (char c : body)
                    sum += static_cast<unsigned char>(c);
                text += std::string(1, '\x01') + body + static_cast<char>(sum % 64 + 32) + kEot + "\r\n";
            }
            T2EdmMode& edm = m_model.EdmModes[mode];
            std::snprintf(edm.command, sizeof edm.command, "%s", text.c_str());
            // Measured on the stored text, so the length counts exactly the bytes that edm.command
            // holds.
            edm.length = static_cast<int>(std::strlen(edm.command));
        }
        return 1;
    }
    std::string_view label, value;
    if (command == "?CND"sv && StartsWith(line, "TCCND")) {
        const ReplyFields parts(line, n, ':');
        const char* body = nullptr;
        size_t len = 0;
        if (!parts.Is(0, "TCCND") || !parts.Span(1, &body, &len))
            return 0;
        // The unit letter stands at index 9, or one place later when index 9 holds a digit from 0
        // to 5. A body too short for either gives a zero byte, which selects unit 3 below.
        char c = len > 9 ? body[9] : '\0';
        if (c >= '0' && c <= '5')
            c = len > 10 ? body[10] : '\0';
        // 1 is US feet, 2 is feet, and any other letter counts as metres. The "DISTANCE" branch
        // scales by this value, so a "?CND" reply has to be read before a distance for its unit to
        // take effect.
        m_nikonDistanceUnit = c == 'F' ? 1 : (c == 'I' || c == 'N' ? 2 : 3);
        return 1;
    }
    const ReplyFields words(line, n, ' ');
    if ((command == "?HAN"sv || command == "?VAN"sv) && words.Count() == 2) {
        double angle = 0.0;
        const bool horizontal = command == "?HAN"sv;
        if (!LabelledField(words, 1, &label, &value) || label != (horizontal ? "HA"sv : "VA"sv) || !NikonAngle(value, &angle))
            return 0;
        // Only the vertical angle raises the status, so a caller waiting on it has a fresh pair
        // only if "?HAN" was answered before "?VAN".
        if (horizontal) {
            m_horzAngle = angle;
        } else {
            m_vertAngle = angle;
            m_measureStatus = 1;
        }
        return 1;
    }
    if (command == "DISTANCE"sv && words.Count() == 4) {
        double number = 0.0;
        // The value may carry more parts after a comma; only the first one is the distance.
        if (!LabelledField(words, 1, &label, &value) || label != "SD"sv
            || !ReplyFields(value.data(), value.size(), ',').Number(0, &number))
            return 0;
        // Feet come in thousandths and metres in ten-thousandths: 1234567 is 1234.567 feet under
        // units 1 and 2 but 123.4567 metres under unit 3. Any other value of the unit falls back
        // to thousandths of the project unit.
        switch (m_nikonDistanceUnit) {
        case 1: m_slopeDist = number / 1000.0 * kUsFoot; break;
        case 2: m_slopeDist = number / 1000.0 * kFoot; break;
        case 3: m_slopeDist = number / 10000.0; break;
        default: m_slopeDist = ProjectToMetres(number / 1000.0); break;
        }
        // Copies the angles of the earlier replies along with the new slope, so it must follow the
        // switch. The 0 leaves m_trackUpdated unchanged.
        StoreTrackedCopy(0);
        m_measureStatus = 1;
        return 1;
    }
    if ((command == "?BAT"sv && StartsWith(line, "TCBAT")) || (command == "?SER"sv && StartsWith(line, "TCSER"))) {
        const ReplyFields parts(line, n, ':');
        double number = 0.0;
        const bool battery = command == "?BAT"sv;
        if (!parts.Is(0, battery ? "TCBAT" : "TCSER") || !parts.Number(1, &number))
            return 0;
        // The battery level counts in fifths, so a 4 shows as 80%.
        if (battery)
            m_infoBattery.Format(LoadFormatStr(64902, "Battery Power: %.0f%%"), number / 5.0 * 100.0);
        else
            m_infoSerial.Format(LoadFormatStr(64903, "Serial Number: %d"), ToInt(number));
        return 1;
    }
    return 0;
}

// Pairs the line with the pending command as the Nikon parser does, returning 1 for an answer and
// 0 otherwise. Angle and distance tokens are first gathered into locals, and members change only
// once the whole reply has proved complete.
int CT2Instrument::ParseEltaReply(char* line, int length)
{
    (void)length;
    CleanLine(line, false);
    const bool all = PendingStarts("FMS");
    if (all || PendingStarts("FMW")) {
        // With the bars turned into blanks one blank-separated walk serves both layouts, and empty
        // fields vanish as runs of blanks.
        for (char* p = line; *p != '\0'; ++p)
            if (*p == '|')
                *p = ' ';
        double slope = kUnset, horizontal = kUnset, zenith = kUnset;
        std::string_view horizontalToken, zenithToken;
        int distanceUnit = 0; // 0 the project unit, 1 metres, 2 feet
        std::string_view angleUnit = "DMS";
        std::string_view previous;
        // The angles request ("FMW") is never answered with a distance: a
        // reply holding "SD" is the late answer of a measure-all.
        bool distanceToken = false;
        for (const char* p = line; *p != '\0';) {
            while (*p == ' ')
                ++p;
            if (*p == '\0')
                break;
            size_t len = std::strcspn(p, " ");
            const std::string_view token(p, len);
            p += len;
            double number = 0.0;
            // A number counts only by the label right before it: in "SD 12.345 m" the 12.345
            // becomes the slope because previous is "SD". If a label comes twice, the later number
            // stands.
            const bool plain = ReplyFields(token.data(), token.size(), ' ').Number(0, &number);
            if (plain && previous == "SD"sv)
                slope = number;
            else if (plain && previous == "Hz"sv) {
                horizontal = number;
                horizontalToken = token;
            } else if (plain && previous == "V1"sv) {
                zenith = number;
                zenithToken = token;
            }
            if (token == "SD"sv)
                distanceToken = true;
            if (token == "m"sv)
                distanceUnit = 1;
            else if (token == "ft"sv)
                distanceUnit = 2;
            else if (token == "DMS"sv || token == "deg"sv || token == "grd"sv || token == "mil"sv)
                angleUnit = token;
            previous = token;
        }
        // Converted only after the walk, because the unit token may stand behind its number.
        if (slope != kUnset)
            slope = distanceUnit == 1 ? slope : (distanceUnit == 2 ? slope * kFoot : ProjectToMetres(slope));
        auto convert = [&](double value, std::string_view token) {
            // An unset value must pass through unscaled, or the comparison with kUnset below would
            // no longer recognise it.
            if (value == kUnset)
                return value;
            if (angleUnit == "deg"sv)
                return value;
            if (angleUnit == "grd"sv)
                return value * kGonToDegrees;
            if (angleUnit == "mil"sv)
                return value * kMilToDegrees;
            // DMS: packed DDD.MMSS, two digits of minutes and two of
            // seconds after the point, further digits the seconds'
            // decimals (123.45305 is 45 minutes 30.5 seconds); minutes or
            // seconds of 60 or more leave the angle unread.
            double degrees = kUnset;
            if (!PackedTextToDegrees(token.data(), token.size(), &degrees))
                return kUnset;
            return degrees;
        };
        horizontal = convert(horizontal, horizontalToken);
        zenith = convert(zenith, zenithToken);
        // A measure-all needs both angles and the slope; an angles request needs both angles and
        // no "SD" at all.
        if (horizontal == kUnset || zenith == kUnset || (all && slope == kUnset) || (!all && distanceToken))
            return 0;
        m_horzAngle = horizontal;
        m_vertAngle = zenith;
        if (all)
            m_slopeDist = slope;
        m_measureStatus = 1;
        // Runs after the members are set, since it copies from them. For "FMW" the slope it copies
        // is the one of an earlier measurement.
        StoreTrackedCopy(0);
        return 1;
    }
    if (PendingStarts("?K00a") && StartsWith(line, "!K00a")) {
        double number = 0.0;
        ReplyFields(line, '|').Number(1, &number);
        m_infoSerial.Format(LoadFormatStr(64904, "Serial Number: %d"), ToInt(number));
        return 1;
    }
    if (PendingStarts("?K00A") && StartsWith(line, "!K00A")) {
        const char* field = nullptr;
        size_t size = 0;
        if (!ReplyFields(line, '|').Span(1, &field, &size))
            size = 0;
        // With size 0 after a failed Span the loop never reads through field.
        while (size > 0 && *field == ' ') {
            ++field;
            --size;
        }
        const CString text(field, static_cast<int>(size));
        m_infoVersion.Format(LoadFormatStr(64905, "Instrument ID: %s"), static_cast<const char*>(text));
        return 1;
    }
    if ((PendingStarts("!KHz") || PendingStarts("!KA ")) && line[0] == 'Q')
        return 1;
    return 0;
}
