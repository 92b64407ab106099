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

using namespace t2reply;

namespace {

// The text of a framed command (between STX and ETX), or the pending text
// itself when it is not framed ("DISTANCE").
std::string FrameText(const char* pending)
{
    const char* stx = std::strchr(pending, kStx);
    if (stx == nullptr)
        return pending;
    const char* etx = std::strchr(stx + 1, kEtx);
    return etx == nullptr ? std::string(stx + 1) : std::string(stx + 1, etx);
}

// "label:value" (or "label#value" when there is no ':').
bool LabelledField(const char* text, int n, std::string* label, std::string* value)
{
    char field[2000];
    if (CT2Instrument::GetField(text, ' ', n, field) != 1)
        return false;
    char separator = std::strchr(field, ':') != nullptr ? ':' : '#';
    char a[2000], b[2000];
    if (CT2Instrument::GetField(field, separator, 0, a) != 1 || CT2Instrument::GetField(field, separator, 1, b) != 1)
        return false;
    *label = a;
    *value = b;
    return true;
}

// DDDDMMSSs into degrees.
bool NikonAngle(const std::string& digits, double* degrees)
{
    long long d = 0, m = 0, t = 0;
    const char* s = digits.c_str();
    const int n = static_cast<int>(digits.size());
    if (n != 9 || !DigitsAt(s, n, 0, 3, &d) || !DigitsAt(s, n, 4, 5, &m) || !DigitsAt(s, n, 6, 8, &t))
        return false;
    *degrees = static_cast<double>(d) + static_cast<double>(m) / 60.0 + (static_cast<double>(t) / 10.0) / 3600.0;
    return true;
}

} // namespace

int CT2Instrument::ParseNikonReply(char* line, int length)
{
    (void)length;
    CleanLine(line, false);
    size_t n = std::strlen(line);
    char removed = '\0';
    if (n > 0) {
        removed = line[n - 1];
        line[--n] = '\0';
    }
    const std::string command = FrameText(m_lastCommand);
    const bool tc = std::strcmp(line, "TC") == 0;
    if (tc
        && (command == std::string(1, kAck) || command == "$MSR" || command == "$TRK" || command == "!TGTP"
            || command.rfind("!HAN", 0) == 0 || command == "$DNX"))
        return 1;
    if (tc && removed == '=' && (command == "!TGTN" || command == "!TGTR")) {
        // The instrument selects targets: each mode selects its own.
        static const char* const lists[4][4] = { { "!TGTP", "$DNX", "$MSR", nullptr },
            { "!TGTP", "$DNX", "$TRK", nullptr }, { "!TGTR", "!TGTN", "$DNX", "$MSR" },
            { "!TGTR", "!TGTN", "$DNX", "$TRK" } };
        for (int mode = 0; mode < 4; ++mode) {
            std::string text;
            for (const char* frame : lists[mode]) {
                if (frame == nullptr)
                    break;
                std::string body = std::string("CT") + kStx + frame + kEtx;
                int sum = 0;
                for (char c : body)
                    sum += static_cast<unsigned char>(c);
                text += std::string(1, '\x01') + body + static_cast<char>(sum % 64 + 32) + kEot + "\r\n";
            }
            T2EdmMode& edm = m_model.EdmModes[mode];
            std::snprintf(edm.command, sizeof edm.command, "%s", text.c_str());
            edm.length = static_cast<int>(std::strlen(edm.command));
        }
        return 1;
    }
    std::string label, value;
    if (command == "?CND" && StartsWith(line, "TCCND")) {
        char head[2000], body[2000];
        if (GetField(line, ':', 0, head) != 1 || std::strcmp(head, "TCCND") != 0 || GetField(line, ':', 1, body) != 1)
            return 0;
        size_t len = std::strlen(body);
        char c = len > 9 ? body[9] : '\0';
        if (c >= '0' && c <= '5')
            c = len > 10 ? body[10] : '\0';
        m_nikonDistanceUnit = c == 'F' ? 1 : (c == 'I' || c == 'N' ? 2 : 3);
        return 1;
    }
    if ((command == "?HAN" || command == "?VAN") && CountFields(line, ' ') == 2) {
        double angle = 0.0;
        const bool horizontal = command == "?HAN";
        if (!LabelledField(line, 1, &label, &value) || label != (horizontal ? "HA" : "VA") || !NikonAngle(value, &angle))
            return 0;
        if (horizontal) {
            m_horzAngle = angle;
        } else {
            m_vertAngle = angle;
            m_measureStatus = 1;
        }
        return 1;
    }
    if (command == "DISTANCE" && CountFields(line, ' ') == 4) {
        double number = 0.0;
        if (!LabelledField(line, 1, &label, &value) || label != "SD"
            || GetFieldDouble(value.c_str(), ',', 0, &number) != 1)
            return 0;
        switch (m_nikonDistanceUnit) {
        case 1: m_slopeDist = number / 1000.0 * kUsFoot; break;
        case 2: m_slopeDist = number / 1000.0 * kFoot; break;
        case 3: m_slopeDist = number / 10000.0; break;
        default: m_slopeDist = ProjectToMetres(number / 1000.0); break;
        }
        StoreTrackedCopy(0);
        m_measureStatus = 1;
        return 1;
    }
    if ((command == "?BAT" && StartsWith(line, "TCBAT")) || (command == "?SER" && StartsWith(line, "TCSER"))) {
        char head[2000];
        double number = 0.0;
        const bool battery = command == "?BAT";
        if (GetField(line, ':', 0, head) != 1 || std::strcmp(head, battery ? "TCBAT" : "TCSER") != 0
            || GetFieldDouble(line, ':', 1, &number) != 1)
            return 0;
        if (battery)
            m_infoBattery.Format(LoadStr(64902, "Battery Power: %.0f%%"), number / 5.0 * 100.0);
        else
            m_infoSerial.Format(LoadStr(64903, "Serial Number: %d"), ToInt(number));
        return 1;
    }
    return 0;
}

int CT2Instrument::ParseEltaReply(char* line, int length)
{
    (void)length;
    CleanLine(line, false);
    const bool all = PendingStarts("FMS");
    if (all || PendingStarts("FMW")) {
        for (char* p = line; *p != '\0'; ++p)
            if (*p == '|')
                *p = ' ';
        double slope = kUnset, horizontal = kUnset, zenith = kUnset;
        std::string horizontalToken, zenithToken;
        int distanceUnit = 0; // 0 the project unit, 1 metres, 2 feet
        std::string angleUnit = "DMS";
        std::string previous;
        for (const char* p = line; *p != '\0';) {
            while (*p == ' ')
                ++p;
            if (*p == '\0')
                break;
            size_t len = std::strcspn(p, " ");
            std::string token(p, len);
            p += len;
            double number = 0.0;
            const bool plain = GetFieldDouble(token.c_str(), ' ', 0, &number) == 1;
            if (plain && previous == "SD")
                slope = number;
            else if (plain && previous == "Hz") {
                horizontal = number;
                horizontalToken = token;
            } else if (plain && previous == "V1") {
                zenith = number;
                zenithToken = token;
            }
            if (token == "m")
                distanceUnit = 1;
            else if (token == "ft")
                distanceUnit = 2;
            else if (token == "DMS" || token == "deg" || token == "grd" || token == "mil")
                angleUnit = token;
            previous = token;
        }
        if (slope != kUnset)
            slope = distanceUnit == 1 ? slope : (distanceUnit == 2 ? slope * kFoot : ProjectToMetres(slope));
        auto convert = [&](double value, const std::string& token) {
            if (value == kUnset)
                return value;
            if (angleUnit == "deg")
                return value;
            if (angleUnit == "grd")
                return value * kGonToDegrees;
            if (angleUnit == "mil")
                return value * kMilToDegrees;
            // DMS: whole degrees, minutes from the last four to last three
            // characters, seconds from the last two.
            double degrees = std::trunc(value);
            double minutes = 0.0, seconds = 0.0;
            if (token.size() >= 4) {
                GetFieldDouble(token.substr(token.size() - 4, 2).c_str(), ' ', 0, &minutes);
                GetFieldDouble(token.substr(token.size() - 2).c_str(), ' ', 0, &seconds);
            }
            return degrees + minutes / 60.0 + seconds / 3600.0;
        };
        horizontal = convert(horizontal, horizontalToken);
        zenith = convert(zenith, zenithToken);
        if (horizontal == kUnset || zenith == kUnset || (all && slope == kUnset))
            return 0;
        m_horzAngle = horizontal;
        m_vertAngle = zenith;
        if (all)
            m_slopeDist = slope;
        m_measureStatus = 1;
        StoreTrackedCopy(0);
        return 1;
    }
    if (PendingStarts("?K00a") && StartsWith(line, "!K00a")) {
        double number = 0.0;
        GetFieldDouble(line, '|', 1, &number);
        m_infoSerial.Format(LoadStr(64904, "Serial Number: %d"), ToInt(number));
        return 1;
    }
    if (PendingStarts("?K00A") && StartsWith(line, "!K00A")) {
        char field[2000] = "";
        GetField(line, '|', 1, field);
        const char* text = field;
        while (*text == ' ')
            ++text;
        m_infoVersion.Format(LoadStr(64905, "Instrument ID: %s"), text);
        return 1;
    }
    if ((PendingStarts("!KHz") || PendingStarts("!KA ")) && line[0] == 'Q')
        return 1;
    return 0;
}
