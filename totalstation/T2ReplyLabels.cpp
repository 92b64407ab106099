// The label protocol of Geodimeter and Trimble 5600 instruments ("RG,7"
// asks for label 7, the answer is "7=" and the value; "WG", "WS", "WA", "WX"
// and "PV" write) and the Pentax replies.
#include "totalstation/CT2Instrument.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_point.h"
#include "totalstation/T2ReplyCommon.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace t2reply;

namespace {

// "label=value" with exactly two '='-fields.
bool LabelValue(const char* text, int* label, char* value)
{
    if (CT2Instrument::CountFields(text, '=') != 2)
        return false;
    double number = 0.0;
    if (CT2Instrument::GetFieldDouble(text, '=', 0, &number) != 1)
        return false;
    *label = ToInt(number);
    return CT2Instrument::GetField(text, '=', 1, value) == 1;
}

bool Number(const char* text, double* value) { return CT2Instrument::GetFieldDouble(text, ',', 0, value) == 1; }

// A packed DDD.MMSS label value (its text, already read as `number`).
double Packed(const char* text, double number)
{
    double degrees = 0.0;
    return PackedTextToDegrees(text, &degrees) ? degrees : cogo_packed_dms_to_degrees(number);
}

} // namespace

int CT2Instrument::ParseGeodimeterReply(char* line, int length)
{
    (void)length;
    int result = 0;
    size_t n = std::strlen(line);
    if ((line[0] == kEot || line[0] == '>')
        && (PendingStarts("WG,21") || PendingStarts("WG,27") || PendingStarts("WG,26") || PendingStarts("WS=P")
            || PendingStarts("TG")))
        result = 1;
    if (n > 0 && (line[n - 1] == kEot || line[0] == '>'))
        line[--n] = '\0';
    // Drop what the line framing left before the reply.
    while (line[0] == '\r' || line[0] == '\n') {
        std::memmove(line, line + 1, n);
        --n;
    }
    for (size_t i = 0; i < n; ++i) {
        if (line[i] == '\r')
            line[i] = ' ';
        else if (line[i] == '\n')
            line[i] = ',';
    }
    char value[2000];
    int label = 0;
    double number = 0.0;
    if ((PendingStarts("RG,7") && StartsWith(line, "7=")) || (PendingStarts("RG,8") && StartsWith(line, "8="))
        || (PendingStarts("RG,9") && StartsWith(line, "9="))) {
        line[std::strcspn(line, ", ")] = '\0';
        if (!LabelValue(line, &label, value) || !Number(value, &number))
            return result;
        if (label == 7) {
            m_horzAngle = Packed(value, number);
        } else if (label == 8) {
            m_vertAngle = Packed(value, number);
            m_measureStatus = 1;
        } else {
            m_slopeDist = ProjectToMetres(number);
            StoreTrackedCopy(0);
            m_measureStatus = 1;
        }
        return 1;
    }
    if (PendingStarts("RG")) {
        bool failed = false;
        const int fields = CountFields(line, ',');
        char field[2000];
        for (int i = 0; i < fields; ++i) {
            if (GetField(line, ',', i, field) != 1)
                break;
            size_t len = std::strlen(field);
            if (len > 0 && field[len - 1] == ' ')
                field[len - 1] = '\0';
            if (!LabelValue(field, &label, value))
                continue;
            bool read = Number(value, &number);
            if (!read)
                failed = true;
            if (label == 7 && read) {
                m_horzAngle = Packed(value, number);
            } else if (label == 8 && read) {
                m_vertAngle = Packed(value, number);
                if (!failed && m_measureStatus != 64) {
                    m_measureStatus = 1;
                    result = 1;
                }
            } else if (label == 9 && read) {
                m_slopeDist = ProjectToMetres(number);
                if (!failed) {
                    StoreTrackedCopy(0);
                    m_measureStatus = 1;
                    result = 1;
                }
            }
        }
    }
    return result;
}

int CT2Instrument::Parse5600Reply(char* line, int length)
{
    (void)length;
    CleanLine(line, false);
    if (PendingStarts("TG") && line[0] == '>')
        return 1;
    if ((PendingStarts("WG,27") || PendingStarts("WG,26") || PendingStarts("WS=P") || PendingStarts("WG,21"))
        && line[0] == '>')
        return 1;
    char value[2000];
    int label = 0;
    double number = 0.0;
    if (!PendingStarts("RG") || !LabelValue(line, &label, value) || !Number(value, &number))
        return 0;
    if (label == 7 && PendingStarts("RG,7")) {
        m_horzAngle = Packed(value, number);
        return 1;
    }
    if (label == 8 && PendingStarts("RG,8")) {
        m_vertAngle = Packed(value, number);
        m_measureStatus = 1;
        return 1;
    }
    if (label == 9) {
        m_slopeDist = ProjectToMetres(number);
        StoreTrackedCopy(0);
        m_measureStatus = 1;
        return 1;
    }
    return 0;
}

int CT2Instrument::Parse5600RobotReply(char* line, int length)
{
    (void)length;
    CleanLine(line, false);
    char pending[2000];
    std::snprintf(pending, sizeof pending, "%s", m_lastCommand);
    size_t pn = std::strlen(pending);
    if (pn > 0 && pending[pn - 1] == kEot)
        pending[--pn] = '\0';

    const int connection = m_currentProfile.Radio.RadioConnection;
    if (pending[0] == '?') {
        if (connection == 2)
            return 1;
        if (connection == 1)
            return std::strchr(line, '>') != nullptr ? 1 : 0;
    }

    char value[2000];
    double number = 0.0;
    if ((pending[0] == '\0' || std::strcmp(pending, "Angle") == 0 || std::strcmp(pending, "Distance") == 0
            || std::strcmp(pending, "RD,8") == 0 || std::strcmp(pending, "WA,157=3") == 0)
        && (StartsWith(line, "A,") || StartsWith(line, "D,"))) {
        for (char* p = line; *p != '\0'; ++p) {
            if (*p == '=')
                *p = ',';
            else if (*p == 'A' || *p == 'D')
                *p = '0';
        }
        const int fields = CountFields(line, ',');
        for (int i = 1; i + 1 < fields; i += 2) {
            double label = 0.0;
            if (GetFieldDouble(line, ',', i, &label) != 1 || GetFieldDouble(line, ',', i + 1, &number) != 1)
                return 0;
            switch (ToInt(label)) {
            case 8:
                m_lockState.store(number == 1.0 && (m_lockRequested == 1 || m_vertAngle > 180.0) ? 1 : 0);
                if (std::strcmp(pending, "RD,8") == 0)
                    return 1;
                break;
            case 9:
                m_slopeDist = number;
                if (std::strcmp(pending, "Distance") == 0) {
                    m_measureStatus = 1;
                    return 1;
                }
                if (pending[0] == '\0' && m_trackingOn == 1 && m_lockState.load() == 1)
                    StoreTrackedCopy(0);
                break;
            case 139: m_tiltLength = number * kGonToDegrees; break;
            case 140: m_tiltCross = number * kGonToDegrees; break;
            case 165:
                m_horzAngle = number * kGonToDegrees;
                if (std::strcmp(pending, "Angle") == 0) {
                    m_measureStatus = 1;
                    return 1;
                }
                break;
            case 166: m_vertAngle = number * kGonToDegrees; break;
            default: break;
            }
        }
        return 0;
    }
    if (StartsWith(pending, "AT") && (std::strcmp(line, "0.6") == 0 || std::strcmp(line, "1.6") == 0))
        return 1;

    char verb[2000] = "", target[2000] = "";
    GetField(pending, ',', 0, verb);
    bool hasLabel = GetField(pending, ',', 1, target) == 1;
    target[std::strcspn(target, "=")] = '\0';
    if (std::strcmp(verb, "RG") == 0) {
        if (!hasLabel) {
            // The plain read answers with the distance, label 9.
            if (line[0] == kEtx || GetFieldDouble(line, '=', 3, &number) != 1 || number == 0.0)
                return 0;
            m_slopeDist = number;
            if (m_trackingOn == 1)
                StoreTrackedCopy(0);
            m_measureStatus = 1;
            return 1;
        }
        if (StartsWith(line, "G,")) {
            line[0] = '0';
            line[1] = '0';
        }
        char labelText[2000] = "";
        GetField(line, '=', 0, labelText);
        double replyLabel = 0.0, askedLabel = 0.0;
        if (GetFieldDouble(labelText, ',', 0, &replyLabel) != 1 || GetFieldDouble(target, ',', 0, &askedLabel) != 1
            || replyLabel != askedLabel)
            return 0;
        if (GetField(line, '=', 1, value) != 1)
            return 0;
        CString text;
        for (const char* p = value; *p != '\0'; ++p)
            if (*p != '"')
                text += *p;
        const bool numeric = Number(value, &number);
        switch (ToInt(replyLabel)) {
        case 7:
        case 102:
        case 165:
            if (!numeric)
                return 0;
            m_horzAngle = number * kGonToDegrees;
            break;
        case 8:
        case 166:
            if (!numeric)
                return 0;
            m_vertAngle = number * kGonToDegrees;
            if (ToInt(replyLabel) == 8)
                m_measureStatus = m_robotLevel == 1 ? 1 : 2048;
            break;
        case 9:
        case 127:
            if (!numeric || (ToInt(replyLabel) == 9 && number == 0.0))
                return 0;
            m_slopeDist = number;
            if (ToInt(replyLabel) == 9) {
                if (m_trackingOn == 1)
                    StoreTrackedCopy(0);
                m_measureStatus = 1;
            }
            break;
        case 139:
        case 140:
            if (!numeric)
                return 0;
            (ToInt(replyLabel) == 139 ? m_tiltLength : m_tiltCross) = number * kGonToDegrees;
            break;
        case 13:
            if (!numeric)
                return 0;
            m_infoBattery.Format(LoadStr(65531, "Battery Power: %d%%"), ToInt(number * 20.0));
            break;
        case 32: {
            if (!numeric)
                return 0;
            int code = ToInt(number);
            m_lockState.store(code == 5 || code == 13 ? 1 : (code == 4 || code == 12 ? 2 : 0));
            m_robotLevel = code < 8 ? 1 : 0;
            break;
        }
        case 55:
            if (!numeric)
                return 0;
            m_infoSerial.Format(LoadStr(65532, "Serial Number: %d"), ToInt(number));
            break;
        case 157: m_infoModel = LoadStr(65533, "Model: ") + text; break;
        case 201: m_infoVersion = LoadStr(65534, "SW Version: ") + text; break;
        default: return 0;
        }
        return 1;
    }
    if (std::strcmp(verb, "PV") == 0 || std::strcmp(verb, "WX") == 0 || std::strcmp(verb, "WG") == 0
        || std::strcmp(verb, "WA") == 0) {
        double reply = 0.0;
        if (!Number(line, &reply))
            return 0;
        double written = 0.0;
        if (GetFieldDouble(target, ',', 0, &written) != 1)
            return 0;
        auto is = [&](double a) { return std::fabs(reply - a) < 1e-9; };
        switch (ToInt(written)) {
        case 0:
        case 3:
        case 4:
        case 7:
        case 8:
        case 16: return is(240) || is(240.8) ? 1 : 0;
        case 13:
            if (is(158240) || is(158.1224)) {
                m_measureStatus = 512;
                return 1;
            }
            if (is(159240) || is(159.1224)) {
                m_measureStatus = 1;
                return 1;
            }
            return 0;
        case 15: return is(158240) || is(159240) || is(240) || is(240.8) ? 1 : 0;
        case 17: return is(240) ? 1 : 0;
        case 20:
            if (is(233240) || is(233.1524)) {
                m_robotLevel = 0;
                m_measureStatus = 2048;
                return 1;
            }
            if (is(240) || is(240.8)) {
                m_robotLevel = 1;
                m_measureStatus = 1;
                return 1;
            }
            return 0;
        case 51:
        case 52:
        case 67: return is(240) || is(0.6) ? 1 : 0;
        case 102: return is(240) || is(0) || is(0.6) ? 1 : 0;
        case 127: return is(240) || is(0) ? 1 : 0;
        case 157: return is(40) || is(0.15) ? 1 : 0;
        default: return 0;
        }
    }
    return 0;
}

int CT2Instrument::ParsePentaxReply(char* line, int length)
{
    (void)length;
    if (!(PendingStarts("a") || PendingStarts("e")))
        return 0;
    CleanLine(line, false);
    if (std::strlen(line) > 1998)
        return 0;
    for (const char* letter : { "H", "V", "S" })
        if (char* at = std::strchr(line, letter[0]))
            *at = ',';
    for (char* p = line; *p != '\0'; ++p)
        if (*p == ' ')
            *p = ',';
    const int fields = CountFields(line, ',');
    if (PendingStarts("e")) {
        // A damaged angle reply is an angle error.
        if (fields != 5) {
            m_measureStatus = 256;
            return 1;
        }
        char field[2000];
        GetField(line, ',', 1, field);
        if (std::strcmp(field, "HD") != 0)
            return 0;
        double dms[2][3];
        for (int k = 0; k < 2; ++k) {
            char angle[2000];
            GetField(line, ',', k == 0 ? 2 : 4, angle);
            for (int j = 0; j < 3; ++j)
                if (GetFieldDouble(angle, '.', j, &dms[k][j]) != 1) {
                    m_measureStatus = 256;
                    return 1;
                }
        }
        m_horzAngle = dms[0][0] + dms[0][1] / 60.0 + dms[0][2] / 3600.0;
        m_vertAngle = dms[1][0] + dms[1][1] / 60.0 + dms[1][2] / 3600.0;
        m_measureStatus = 1;
        return 1;
    }
    if (fields != 7)
        return 0;
    double distance = 0.0;
    char unit[2000];
    if (GetFieldDouble(line, ',', 6, &distance) != 1 || GetField(line, ',', 5, unit) != 1)
        return 0;
    m_slopeDist = std::strcmp(unit, "LF") == 0 ? distance * kFoot : distance;
    m_measureStatus = 1;
    StoreTrackedCopy(0);
    return 1;
}
