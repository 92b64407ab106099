// GeoCOM replies ("%R1P,<com code>,<transaction id>:<return code>,<parameters>").
// Every request uses its RPC number as transaction id, so a reply names the
// RPC it answers and is paired with the pending request through it. Angles
// come in radians, distances in metres.
#include "totalstation/CT2Instrument.h"

#include "foundation/LoadStr.h"
#include "totalstation/T2ReplyCommon.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace t2reply;

namespace {

// Return codes (GeoCOM's GRC values).
constexpr int kGrcOk = 0;
constexpr int kGrcNoFullCorrection = 1283;
constexpr int kGrcAccuracyGuarantee = 1284;
constexpr int kGrcDistError = 1292;
constexpr int kGrcNoTarget = 8710;
constexpr int kGrcDetectorError = 8713;
constexpr int kGrcNotImplemented = 778;

// "id:code" into two integers.
bool SplitTransaction(const char* field, int* id, int* code)
{
    const char* colon = std::strchr(field, ':');
    if (colon == nullptr || colon == field)
        return false;
    char left[64];
    size_t n = static_cast<size_t>(colon - field);
    if (n >= sizeof left)
        return false;
    std::memcpy(left, field, n);
    left[n] = '\0';
    double a = 0.0, b = 0.0;
    if (CT2Instrument::GetFieldDouble(left, ',', 0, &a) != 1)
        return false;
    if (code != nullptr) {
        if (CT2Instrument::GetFieldDouble(colon + 1, ',', 0, &b) != 1)
            return false;
        *code = ToInt(b);
    }
    *id = ToInt(a);
    return true;
}

} // namespace

int CT2Instrument::ParseGeoComReply(char* line, int length)
{
    (void)length;
    CleanLine(line, false);
    char field[2000];
    int id = 0, code = 0;
    if (GetField(line, ',', 2, field) != 1 || !SplitTransaction(field, &id, &code))
        return 0;

    switch (code) {
    case kGrcOk: m_measureStatus = 1; break;
    case kGrcDistError: m_measureStatus = 64; break;
    case kGrcNoFullCorrection: m_measureStatus = 256; break;
    case kGrcAccuracyGuarantee:
        // Counts as success on the tracking read; otherwise the compensator
        // is out of range.
        if (id == 2117) {
            m_measureStatus = 1;
            code = kGrcOk;
        } else {
            m_measureStatus = 2048;
        }
        break;
    case kGrcNoTarget:
    case kGrcDetectorError: m_measureStatus = 512; break;
    default: m_measureStatus = 2; break;
    }

    char pending[2000];
    int pendingId = 0;
    if (GetField(m_lastCommand, ',', 2, pending) != 1)
        return 0;
    pending[std::strcspn(pending, ":")] = '\0';
    double value = 0.0;
    if (GetFieldDouble(pending, ',', 0, &value) != 1)
        return 0;
    pendingId = ToInt(value);
    if (pendingId != id)
        return 0;

    const int fields = CountFields(line, ',');
    double p3 = 0.0, p4 = 0.0, p5 = 0.0;
    switch (id) {
    case 6021: {
        if (code != kGrcOk)
            break;
        int lock = 0;
        if (GetFieldInt(line, ',', 3, &lock) != 1)
            return 0;
        m_lockState.store(lock);
        if (lock == 1) {
            m_guideLightOn = 0;
            m_atrEnabled = 0;
        }
        break;
    }
    case 2117:
        if (code != kGrcOk)
            break;
        if (GetFieldDouble(line, ',', 3, &p3) != 1 || GetFieldDouble(line, ',', 4, &p4) != 1
            || GetFieldDouble(line, ',', 5, &p5) != 1)
            return 0;
        StoreTrackedTriple(p3 * kRadiansToDegrees, p4 * kRadiansToDegrees, p5, 0);
        break;
    case 2113:
        if (code != kGrcOk)
            return 0;
        break;
    case 2107:
        if (GetFieldDouble(line, ',', 3, &p3) != 1 || GetFieldDouble(line, ',', 4, &p4) != 1)
            return 0;
        m_horzAngle = p3 * kRadiansToDegrees;
        m_vertAngle = p4 * kRadiansToDegrees;
        StoreTrackedCopy(0);
        break;
    case 2108:
        if (GetFieldDouble(line, ',', 3, &p3) != 1 || GetFieldDouble(line, ',', 4, &p4) != 1
            || GetFieldDouble(line, ',', 5, &p5) != 1)
            return 0;
        m_horzAngle = p3 * kRadiansToDegrees;
        m_vertAngle = p4 * kRadiansToDegrees;
        m_slopeDist = p5;
        StoreTrackedCopy(1);
        break;
    case 2003: {
        double cross = 0.0, along = 0.0;
        if (GetFieldDouble(line, ',', 7, &cross) != 1 || GetFieldDouble(line, ',', 8, &along) != 1)
            return 0;
        m_tiltCross = cross * kRadiansToDegrees;
        m_tiltLength = along * kRadiansToDegrees;
        break;
    }
    case 5035: {
        int type = 0;
        if (GetFieldInt(line, ',', 4, &type) != 1)
            return 0;
        if ((type & 0x800) == 0) {
            m_model.RcSearchFinish.searchModes = 32;
            m_currentProfile.Search.SearchMode = 32;
        }
        if ((type & 0x400) == 0) {
            m_model.EdmModes[5].length = 0;
            m_model.EdmModes[6].length = 0;
        }
        if ((type & 0x10) == 0)
            RemoveGuideLight();
        if ((type & 0x200) == 0)
            RemoveLaserPointer();
        break;
    }
    case 5004: {
        if (GetField(line, ',', 3, field) != 1)
            break;
        CString name;
        for (const char* p = field; *p != '\0'; ++p) {
            if (*p == '"')
                continue;
            name += *p == '\\' ? '"' : *p;
        }
        m_infoModel = LoadStr(65521, "Model: ") + name;
        if (std::strstr(field, "1100") || std::strstr(field, "1500") || std::strstr(field, "1700")
            || std::strstr(field, "1800")) {
            // The older series' command set.
            SetCommandText(m_model.GuideLightOff, "%R1Q,1031,1031:0\r\n");
            SetCommandText(m_model.GuideLightLow, "%R1Q,1031,1031:1\r\n%R1Q,1032,1032:0\r\n");
            SetCommandText(m_model.GuideLightMedium, "%R1Q,1031,1031:1\r\n%R1Q,1032,1032:1\r\n");
            SetCommandText(m_model.GuideLightHigh, "%R1Q,1031,1031:1\r\n%R1Q,1032,1032:2\r\n");
            SetCommandText(m_model.InstrumentInfo,
                "%R1Q,5004,5004:\r\n%R1Q,5003,5003:\r\n%R1Q,110,110:\r\n%R1Q,5034,5034:\r\n%R1Q,5009,5009:\r\n");
            SetCommandText(m_model.LockOff, "%R1Q,9020,9020:0\r\n");
            SetCommandText(m_model.LockOn, "%R1Q,9020,9020:1\r\n%R1Q,9013,9013:\r\n");
            SetCommandText(m_model.AtrOff, "%R1Q,9018,9018:0\r\n");
            SetCommandText(m_model.AtrOn, "%R1Q,9018,9018:1\r\n");
            SetCommandText(m_model.AtrQuery, "%R1Q,9019,9019:\r\n");
            SetCommandText(m_model.PrismConstantZero, "%R1Q,2024,2024:0\r\n");
            const char* modes[3] = { "%R1Q,2020,2020:0\r\n", "%R1Q,2020,2020:1\r\n", "%R1Q,2020,2020:2\r\n" };
            for (int i = 0; i < 3; ++i) {
                std::snprintf(m_model.EdmModes[i].command, sizeof m_model.EdmModes[i].command, "%s", modes[i]);
                m_model.EdmModes[i].length = static_cast<int>(std::strlen(modes[i]));
            }
            T2EdmMode& tracking = m_model.EdmModes[3];
            std::snprintf(tracking.longName, sizeof tracking.longName, "%s", "IR Tracking");
            std::snprintf(tracking.shortName, sizeof tracking.shortName, "%s", "IR Trk");
            tracking.command[0] = '\0';
            tracking.length = -1;
            tracking.reflectorless = 0;
            for (int i = 4; i <= 6; ++i)
                m_model.EdmModes[i].length = 0;
        }
        break;
    }
    case 5003:
        if (fields == 4 && GetFieldDouble(line, ',', 3, &p3) == 1)
            m_infoSerial.Format(LoadStr(65522, "Serial Number: %d"), ToInt(p3));
        break;
    case 110:
    case 5034:
        if (fields == 6 && GetFieldDouble(line, ',', 3, &p3) == 1 && GetFieldDouble(line, ',', 4, &p4) == 1) {
            if (id == 110)
                m_infoVersion.Format(LoadStr(65523, "GeoCOM Version: %d.%02d"), ToInt(p3),
                    ToInt(p4));
            else
                m_infoVersion2.Format(LoadStr(65524, "Software Version: %d.%02d"), ToInt(p3),
                    ToInt(p4));
        }
        break;
    case 5039:
        if (fields == 6 && GetFieldDouble(line, ',', 3, &p3) == 1)
            m_infoBattery.Format(LoadStr(65525, "Battery Power: %d%%"), ToInt(p3));
        break;
    case 5009:
        if (fields == 6 && GetFieldDouble(line, ',', 3, &p3) == 1)
            m_infoBattery.Format(LoadStr(65526, "Battery Power: %.1fV"), p3);
        break;
    case 1059:
        if (code == kGrcNotImplemented)
            RemoveGuideLight();
        break;
    case 1004:
        if (code == kGrcNotImplemented)
            RemoveLaserPointer();
        break;
    default: break;
    }
    return 1;
}
