// GSI words (the Leica TPS online commands and the Wild GSI-8 stream) and
// the two laser range finders: the Disto, which sends GSI words, and the
// Impulse, which sends NMEA-style sentences.
//
// A GSI-8 word: index in columns 0-1, unit code in column 5, sign in column
// 6, eight data digits in 7-14 (15 characters). A GSI-16 word is 23
// characters with sixteen data digits in 7-22; only the first word of a
// GSI-16 block carries a leading "*" (24 characters, every column one to
// the right). The width is therefore taken from the word's length, and a
// word of any other length (cut, or with digits to spare) is refused.
#include "totalstation/CT2Instrument.h"

#include "foundation/LoadStr.h"
#include "gnss/CGPSSerial.h"
#include "gnss/NmeaFields.h"
#include "totalstation/T2ReplyCommon.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

using namespace t2reply;
using namespace std::string_view_literals;

namespace {

struct GsiWord {
    int index = -1;
    char unit = '\0';
    char sign = '+';
    // The data columns (8 or 16 characters) in the reply's own text.
    std::string_view data;
};

// Reads the word at the start of `text` (up to its first blank).
bool ReadGsiWord(const char* text, GsiWord* word)
{
    size_t n = 0;
    while (text[n] != '\0' && text[n] != ' ')
        ++n;
    const int offset = text[0] == '*' ? 1 : 0;
    size_t digits = 0;
    if (n == 15 && offset == 0)
        digits = 8;
    else if (n == 23 + static_cast<size_t>(offset))
        digits = 16;
    else
        return false;
    long long index = 0;
    if (!DigitsAt(text, static_cast<int>(n), offset, offset + 1, &index))
        return false;
    const char sign = text[6 + offset];
    if (sign != '+' && sign != '-')
        return false;
    word->index = static_cast<int>(index);
    word->unit = text[5 + offset];
    word->sign = sign;
    word->data = std::string_view(text + 7 + offset, digits);
    return true;
}

bool AllDigits(std::string_view s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The value of digits already checked to be digits (at most 16, so
// exact before the one rounding to double).
double DigitsValue(std::string_view digits)
{
    long long value = 0;
    for (char c : digits)
        value = value * 10 + (c - '0');
    return static_cast<double>(value);
}

// The value of `size` characters that must all be digits (at most 18).
bool DigitRun(const char* text, size_t size, long long* value)
{
    long long v = 0;
    for (size_t i = 0; i < size; ++i) {
        const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(text[i])) - '0';
        if (d > 9)
            return false;
        v = v * 10 + d;
    }
    *value = v;
    return true;
}

// Eight characters that must all be digits, as their value: read as one
// 64-bit word where the byte order allows (the first character the lowest
// byte), which is several times quicker than a digit at a time.
bool EightDigits(const char* text, long long* value)
{
    if constexpr (std::endian::native == std::endian::little) {
        uint64_t word = 0;
        std::memcpy(&word, text, sizeof word);
        // Every byte 0x30-0x39: its high half 3, and adding 6 keeps it so.
        if (((word & 0xF0F0F0F0F0F0F0F0ULL) | (((word + 0x0606060606060606ULL) & 0xF0F0F0F0F0F0F0F0ULL) >> 4))
            != 0x3333333333333333ULL)
            return false;
        // Pairs, then fours, then all eight: each step multiplies the
        // earlier digits up and adds the later ones.
        word = (word & 0x0F0F0F0F0F0F0F0FULL) * 2561 >> 8;
        word = (word & 0x00FF00FF00FF00FFULL) * 6553601 >> 16;
        *value = static_cast<long long>(static_cast<uint32_t>((word & 0x0000FFFF0000FFFFULL) * 42949672960001ULL >> 32));
        return true;
    }
    return DigitRun(text, 8, value);
}

// The value of a run of digits (at most 16) read and checked in one pass;
// false when it is empty or holds anything but digits.
bool ReadDigits(std::string_view digits, long long* value)
{
    if (digits.size() == 8)
        return EightDigits(digits.data(), value);
    if (digits.size() == 16) {
        long long high = 0, low = 0;
        if (!EightDigits(digits.data(), &high) || !EightDigits(digits.data() + 8, &low))
            return false;
        *value = high * 100000000LL + low;
        return true;
    }
    return !digits.empty() && DigitRun(digits.data(), digits.size(), value);
}

// DDDMMSSs of the last eight data digits, in degrees; false for minutes
// or seconds of 60 or more.
bool SexagesimalDegrees(std::string_view data, double* degrees)
{
    if (data.size() < 8)
        return false;
    long long packed = 0;
    if (!ReadDigits(data.substr(data.size() - 8), &packed))
        return false;
    const double d = static_cast<double>(packed / 100000);
    const double m = static_cast<double>(packed / 1000 % 100);
    const double tenths = static_cast<double>(packed % 1000);
    return DmsDegrees(d, m, tenths / 10.0, degrees);
}

// A distance word's value in metres; false for an unknown unit code.
bool GsiDistance(const GsiWord& word, double* metres)
{
    long long digits = 0;
    if (!ReadDigits(word.data, &digits))
        return false;
    const double value = static_cast<double>(digits);
    double factor = 0.0;
    switch (word.unit) {
    case '0': factor = 0.001; break;
    case '1': factor = 0.0003048; break;
    case '6': factor = 0.0001; break;
    case '7': factor = 0.00003048; break;
    case '8': factor = 0.00001; break;
    default: return false;
    }
    *metres = value * factor * (word.sign == '-' ? -1.0 : 1.0);
    return true;
}

} // namespace

int CT2Instrument::ParseGsiReply(char* line, int length)
{
    (void)length;
    const size_t lineLength = static_cast<size_t>(CleanLine(line, false));
    // The pending command without its line end, read in place.
    const std::string_view pending(m_lastCommand, std::strcspn(m_lastCommand, "\r\n"));
    const ReplyFields request(pending.data(), pending.size(), '/');

    if (line[0] == '@') {
        const char* digits = line + 1;
        if (*digits != '\0')
            ++digits; // the letter
        double number = 0.0;
        if (*digits != '\0' && ReplyFields(digits, ',').Number(0, &number)) {
            switch (ToInt(number)) {
            case 127:
                if (pending == "PASSWORD"sv) {
                    m_model.Init.text[0] = ' ';
                } else if ((pending == "GSI/EXTEND"sv && m_model.Init.text[0] == ' ')
                    || pending == "CONF/151"sv) {
                    m_model.Search.length = 0;
                    m_model.Turn.length = 0;
                    RemoveAtr();
                    m_model.motorised = 0;
                } else if (pending == "SET/80/0"sv) {
                    m_model.GuideLightOff.text[0] = ' ';
                } else if (pending == "SET/35/0"sv && m_model.GuideLightOff.text[0] == ' ') {
                    RemoveGuideLight();
                } else if (pending == "SET/36/0"sv) {
                    RemoveLaserPointer();
                } else if (pending == "SET/158/0"sv) {
                    RemoveAtr();
                } else if (pending == "GET/I/WI13"sv) {
                    for (int i = 0; i <= 4; ++i)
                        m_model.EdmModes[i].length = 0;
                } else if (pending == "GET/M/WI61"sv || pending == "GET/I/WI61"sv) {
                    m_model.TiltRead.length = 0;
                } else if (pending.starts_with("POSIT/S/")) {
                    m_measureStatus = 512;
                } else if (pending.starts_with("SET/160/0")) {
                    m_gsiEdmRefused = 1;
                }
                break;
            case 139: m_measureStatus = 64; break;
            case 158: m_measureStatus = 2048; break;
            default: m_measureStatus = 2; break;
            }
            return 1;
        }
    } else {
        if (request.Is(0, "CONF")) {
            const ReplyFields reply(line, lineLength, '/');
            double asked = 0.0, answered = 0.0, value = 0.0;
            if (request.Number(1, &asked) && reply.Number(0, &answered) && asked == answered) {
                if (reply.Number(1, &value)) {
                    if (ToInt(asked) == 90)
                        m_infoBattery.Format(LoadFormatStr(65527, "Battery Power: %.0f%%"), value / 9.0 * 100.0);
                    else if (ToInt(asked) == 182)
                        m_infoVersion.Format(LoadFormatStr(65528, "Firmware Version: %.2f"), value / 100.0);
                }
                return 1;
            }
        } else if (request.Is(0, "GET")) {
            GsiWord word;
            // The word index asked for: what follows the "I" of the item
            // ("WI21"), up to a comma.
            const char* item = nullptr;
            size_t itemSize = 0;
            const char* after = nullptr;
            if (request.Span(2, &item, &itemSize))
                after = Find(item, itemSize, 'I');
            double asked = 0.0;
            if (after != nullptr
                && ReplyFields(after + 1, static_cast<size_t>(item + itemSize - after - 1), ',').Number(0, &asked)
                && ReadGsiWord(line, &word) && word.index == ToInt(asked)) {
                double value = 0.0;
                switch (word.index) {
                case 12:
                    m_infoSerial.Format(LoadFormatStr(65529, "Serial Number: %d"), LeadingInt(word.data.data(), word.data.size()));
                    break;
                case 13: {
                    size_t first = word.data.find_first_not_of('0');
                    std::string name = first == std::string_view::npos ? std::string() : std::string(word.data.substr(first));
                    m_infoModel = LoadStr(65530, "Model: ") + CString(name.c_str());
                    std::string shown(static_cast<const char*>(m_infoModel));
                    std::string tail = shown.size() > 7 ? shown.substr(7) : std::string();
                    if (tail.find('R') == std::string::npos) {
                        m_model.EdmModes[2].length = 0;
                        m_model.EdmModes[3].length = 0;
                    }
                    if (tail.find("au") == std::string::npos && tail.find('u') == std::string::npos
                        && tail.find('p') == std::string::npos) {
                        m_model.Search.length = 0;
                        RemoveAtr();
                        m_model.motorised = 0;
                    }
                    break;
                }
                case 21:
                    if (word.unit != '4' || !SexagesimalDegrees(word.data, &value))
                        return 0;
                    m_horzAngle = value;
                    break;
                case 22:
                    if (word.unit != '4' || !SexagesimalDegrees(word.data, &value))
                        return 0;
                    m_vertAngle = value;
                    if (m_horzAngle != kUnset) {
                        m_measureStatus = m_gsiEdmRefused == 1 ? 2 : 1;
                        StoreTrackedAngles(m_horzAngle, m_vertAngle);
                    }
                    break;
                case 31:
                    if (!GsiDistance(word, &value))
                        return 0;
                    m_slopeDist = value;
                    m_measureStatus = m_gsiEdmRefused == 1 ? 2 : 1;
                    // Beside the tracked angles of the word 22 before it.
                    StoreTrackedSlope(value);
                    break;
                case 61:
                case 62:
                    if (word.unit != '4' || !SexagesimalDegrees(word.data, &value))
                        return 0;
                    if (word.sign == '-')
                        value = -value;
                    (word.index == 61 ? m_tiltLength : m_tiltCross) = value;
                    m_measureStatus = 1;
                    break;
                default: break;
                }
                return 1;
            }
        } else if (request.Is(0, "SET")) {
            if (pending.starts_with("SET/160/0"))
                m_gsiEdmRefused = 0;
            return 1;
        } else if (request.Is(0, "PUT")) {
            return 1;
        } else if (request.Is(0, "POSIT")) {
            m_measureStatus = 1;
            return 1;
        }
    }
    // "PASSWORD" is a protocol word of the GSI online commands.
    return pending == "a"sv || pending == "c"sv || pending == "PASSWORD"sv
            || pending == "GSI/EXTEND"sv
        ? 1
        : 0;
}

int CT2Instrument::ParseGsi8Reply(char* line, int length)
{
    (void)length;
    CleanLine(line, false);
    if (line[0] == '?')
        return 0;
    if (StartsWith(line, "@E158")) {
        m_measureStatus = 2048;
        return 1;
    }
    if (StartsWith(line, "@E127") && PendingIs("u\r\n")) {
        SetCommandText(m_model.Distance, "B\r\n");
        return 1;
    }
    double horizontal = kUnset, zenith = kUnset, distance = kUnset;
    // A distance word present but cut or damaged: the measurement fails
    // with the distance error, never as a success without its distance.
    bool distanceDamaged = false;
    // Any distance word, read or not: the angles request ("p") is never
    // answered by one, which can only be the late answer of a distance
    // shot at the target before.
    bool distanceWord = false;
    for (const char* p = line; *p != '\0';) {
        while (*p == ' ')
            ++p;
        if (*p == '\0')
            break;
        GsiWord word;
        const bool read = ReadGsiWord(p, &word);
        distanceWord = distanceWord || StartsWith(p[0] == '*' ? p + 1 : p, "31");
        if (!read || (word.index == 31 && !AllDigits(word.data))) {
            distanceDamaged = distanceDamaged || StartsWith(p[0] == '*' ? p + 1 : p, "31");
        } else if (word.index == 21 || word.index == 22 || word.index == 31) {
            if (word.index == 31) {
                if (!GsiDistance(word, &distance))
                    return 0;
            } else if (AllDigits(word.data)) {
                double raw = DigitsValue(word.data);
                double value = kUnset;
                switch (word.unit) {
                case '2': value = raw * kGonToDegrees / 100000.0; break;
                case '3': value = raw / 100000.0; break;
                case '4': SexagesimalDegrees(word.data, &value); break;
                default: break; // an unknown angle unit skips the word
                }
                if (value != kUnset)
                    (word.index == 21 ? horizontal : zenith) = value;
            }
        }
        p += std::strcspn(p, " ");
    }
    const bool angles = horizontal != kUnset && zenith != kUnset;
    if (PendingIs("p\r\n") && angles && !distanceWord) {
        m_horzAngle = horizontal;
        m_vertAngle = zenith;
        m_measureStatus = 1;
        return 1;
    }
    if (PendingIs("u\r\n") || PendingIs("B\r\n")) {
        if (!angles)
            return 0;
        if (distanceDamaged) {
            m_measureStatus = 64;
            return 1;
        }
        m_horzAngle = horizontal;
        m_vertAngle = zenith;
        m_slopeDist = distance;
        m_measureStatus = 1;
        StoreTrackedCopy(0);
        return 1;
    }
    return 0;
}

int CT2Instrument::ParseDistoReply(char* line, int length)
{
    (void)length;
    CleanLine(line, false);
    if (line[0] == '?') {
        T2LaserReading reading = GetLaserReading();
        reading.name = "Disto";
        std::lock_guard<std::mutex> lock(m_laserLock);
        m_laserReading = reading;
        return 1;
    }
    for (const char* p = line; *p != '\0';) {
        while (*p == ' ')
            ++p;
        if (*p == '\0')
            break;
        const int n = static_cast<int>(std::strcspn(p, " "));
        // Read as every GSI word is (GSI-8 or GSI-16, sign included), so a
        // word of another length or with a damaged digit is ignored.
        GsiWord word;
        long long digits = 0;
        const bool read = ReadGsiWord(p, &word) && ReadDigits(word.data, &digits);
        if (read && word.index == 31 && word.unit >= '0' && word.unit <= '9') {
            const double value = static_cast<double>(digits);
            // The last columns of the data, by count from its end (inches
            // and 32nds are the last four digits in either width).
            const std::string_view data = word.data;
            const size_t size = data.size();
            long long a = 0, b = 0, c = 0;
            double metres = 0.0;
            switch (word.unit) {
            case '1': metres = value / 100.0 * kFoot; break;
            case '2': metres = value / 10.0 / 12.0 * kFoot; break;
            case '3':
                ReadDigits(data.substr(0, size - 2), &a);
                ReadDigits(data.substr(size - 2), &b);
                metres = (static_cast<double>(b) / 32.0 + static_cast<double>(a)) / 12.0 * kFoot;
                break;
            case '5': metres = value / 100.0; break;
            case '6': metres = value / 10000.0; break;
            case '7': metres = value / 10000.0 * kFoot; break;
            case '8': metres = value / 100000.0; break;
            case '9':
                ReadDigits(data.substr(0, size - 4), &a);
                ReadDigits(data.substr(size - 4, 2), &b);
                ReadDigits(data.substr(size - 2), &c);
                metres = (static_cast<double>(a)
                             + (static_cast<double>(b) + static_cast<double>(c) / 32.0) / 12.0)
                    * kFoot;
                break;
            default: metres = value / 1000.0; break;
            }
            if (word.sign == '-')
                metres = -metres;
            T2LaserReading reading = GetLaserReading();
            reading.distance = MetresToProject(metres);
            if (GetDistanceListener() != nullptr && m_instrumentPort->IsOpen())
                m_instrumentPort->Write("cfm\r\n", 0.0, 0.0, 5);
            StoreLaserReading(reading, 0);
        } else if (read && word.index == 50) {
            static const struct {
                int key;
                double direction;
                int index;
            } keys[] = { { 2, 0, 1 }, { 8, 45, 2 }, { 6, 90, 3 }, { 15, 135, 4 }, { 1, 180, 5 }, { 10, 225, 6 },
                { 3, 270, 7 }, { 4, 315, 8 } };
            for (const auto& k : keys) {
                if (k.key != digits)
                    continue;
                T2LaserReading reading = GetLaserReading();
                reading.direction = k.direction;
                reading.code = k.index;
                if (GetDistanceListener() != nullptr && m_instrumentPort->IsOpen())
                    m_instrumentPort->Write("cfm\r\n", 0.0, 0.0, 5);
                StoreLaserReading(reading, 1);
                break;
            }
        }
        p += n;
    }
    return 0;
}

int CT2Instrument::ParseImpulseReply(char* line, int length)
{
    (void)length;
    CleanLine(line, false);
    for (char* p = line; *p != '\0'; ++p)
        if (*p == '*')
            *p = ',';
    if (!StartsWith(line, "$PLTIT,HV,"))
        return 0;
    if (m_lastCommand[0] != '\0' && std::strncmp(m_lastCommand, m_model.CommTest.text, 12) == 0) {
        T2LaserReading reading = GetLaserReading();
        reading.name = "Impulse";
        std::lock_guard<std::mutex> lock(m_laserLock);
        m_laserReading = reading;
        return 1;
    }
    const ReplyFields fields(line, ',');
    double value = 0.0;
    const char* unit = nullptr;
    size_t unitSize = 0;
    if (!fields.Number(2, &value) || !fields.Span(3, &unit, &unitSize))
        return 0;
    T2LaserReading reading = GetLaserReading();
    reading.distance = MetresToProject(unitSize > 0 && unit[0] == 'F' ? value * kFoot : value);
    StoreLaserReading(reading, 0);
    return 0;
}
