// GeoCOM replies ("%R1P,<com code>,<transaction id>:<return code>,<parameters>").
// Every request goes out with a transaction id of its own (the transfer
// stamps it), and only the reply that carries the pending request's id
// answers it: a late answer to an earlier request of the same procedure is
// dropped whole. The reply does not name its procedure; the pending request
// does. Angles come in radians, distances in metres.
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

// The "id:code" field (the third) into two integers; the code is not read
// when `code` is null.
bool SplitTransaction(const ReplyFields& fields, int* id, int* code)
{
    const char* field = nullptr;
    size_t size = 0;
    // Field 2 holds both numbers because only commas separate fields: "%R1P,0,17:1284,5" splits
    // into "%R1P", "0", "17:1284" and "5". The first parameter of any reply is therefore field 3.
    if (!fields.Span(2, &field, &size))
        return false;
    const char* colon = Find(field, size, ':');
    if (colon == nullptr || colon == field)
        return false;
    const size_t left = static_cast<size_t>(colon - field);
    if (left >= 64)
        return false;
    double a = 0.0, b = 0.0;
    if (!StrictNumber(field, left, &a))
        return false;
    if (code != nullptr) {
        // For "17:1284" the field size is 7 and left is 2, so the code text is the 4 characters
        // after the colon. An empty code fails here, and neither output has been written by then.
        if (!StrictNumber(colon + 1, size - left - 1, &b))
            return false;
        *code = ToInt(b);
    }
    *id = ToInt(a);
    return true;
}

// The RPC number of a request ("%R1Q,<rpc>,<transaction id>:...") and
// its transaction id.
bool PendingRequest(const char* request, int* rpc, int* transaction)
{
    // A request is short and whole: its commas are found directly.
    const char* first = std::strchr(request, ',');
    const char* second = first != nullptr ? std::strchr(first + 1, ',') : nullptr;
    if (second == nullptr)
        return false;
    double value = 0.0;
    // In "%R1Q,2108,17:1" the commas sit at offsets 4 and 9, which leaves the 4 characters "2108".
    if (!StrictNumber(first + 1, static_cast<size_t>(second - first - 1), &value))
        return false;
    *rpc = ToInt(value);
    const char* field = second + 1;
    // The id ends at the colon, or at a comma if one comes first. An empty id fails, since a
    // strict number needs at least one digit. Only the first request in the text is looked at.
    if (!StrictNumber(field, std::strcspn(field, ",:"), &value))
        return false;
    *transaction = ToInt(value);
    return true;
}

} // namespace

// Returns 1 when the line was taken as the answer to the pending request and 0 when it was not.
// The return code sets the measurement status first, then the pending procedure number selects how
// the parameters are read. A 0 returned from inside the second switch therefore leaves the new
// status in place.
int CT2Instrument::ParseGeoComReply(char* line, int length)
{
    (void)length;
    // The fields point into the line, so it is cleaned before the split and must not change
    // afterwards. Blanks stay as they are, because turning them into commas would shift the field
    // numbers.
    const ReplyFields fields(line, static_cast<size_t>(CleanLine(line, false)), ',');
    int transaction = 0, code = 0;
    if (!SplitTransaction(fields, &transaction, &code))
        return 0;
    // Anything but the answer to the pending request changes nothing, not
    // even the measurement's status.
    int id = 0, pendingTransaction = 0;
    if (!PendingRequest(m_lastCommand, &id, &pendingTransaction) || pendingTransaction != transaction)
        return 0;

    // This status is provisional: the 2107 and 2108 cases below replace it when a good code comes
    // with unreadable values.
    switch (code) {
    case kGrcOk: m_measureStatus = 1; break;
    case kGrcDistError: m_measureStatus = 64; break;
    case kGrcNoFullCorrection: m_measureStatus = 256; break;
    case kGrcAccuracyGuarantee:
        // Counts as success on the tracking read; otherwise the compensator
        // is out of range.
        if (id == 2117) {
            m_measureStatus = 1;
            // Rewriting the code lets the 2117 case below pass its success test and store the
            // values.
            code = kGrcOk;
        } else {
            m_measureStatus = 2048;
        }
        break;
    case kGrcNoTarget:
    case kGrcDetectorError: m_measureStatus = 512; break;
    default: m_measureStatus = 2; break;
    }

    double p3 = 0.0, p4 = 0.0, p5 = 0.0;
    switch (id) {
    case 6021: {
        if (code != kGrcOk)
            break;
        int lock = 0;
        if (!fields.Int(3, &lock))
            return 0;
        m_lockState.store(lock);
        // Only the value 1 clears the two flags; any other lock value is stored and leaves them
        // alone.
        if (lock == 1) {
            m_guideLightOn = 0;
            m_atrEnabled = 0;
        }
        break;
    }
    case 2117:
        if (code != kGrcOk)
            break;
        // All three numbers must read before anything is stored, so a cut reply never mixes new
        // angles with an old distance.
        if (!fields.Number(3, &p3) || !fields.Number(4, &p4)
            || !fields.Number(5, &p5))
            return 0;
        StoreTrackedTriple(p3 * kRadiansToDegrees, p4 * kRadiansToDegrees, p5, 0);
        break;
    case 2113:
        if (code != kGrcOk)
            return 0;
        break;
    case 2107:
        // Readable values are stored whatever the return code was, and the status set above tells
        // how good they are. Only unreadable ones make the code matter.
        if (!fields.Number(3, &p3) || !fields.Number(4, &p4)) {
            // A good return code over cut or damaged values is an angle
            // failure the user is told of now, not a wait run out.
            if (code != kGrcOk)
                return 0;
            m_measureStatus = 256;
            break;
        }
        m_horzAngle = p3 * kRadiansToDegrees;
        m_vertAngle = p4 * kRadiansToDegrees;
        // The flag is 0 here, where just the angles were written, and 1 in the 2108 case, where
        // the slope distance was written too.
        StoreTrackedCopy(0);
        break;
    case 2108:
        if (!fields.Number(3, &p3) || !fields.Number(4, &p4)
            || !fields.Number(5, &p5)) {
            if (code != kGrcOk)
                return 0;
            // The failed test above does not tell which field was bad, so the angles are read
            // again. A good code with "1.2,1.4" and no distance gives 64, the same status as a
            // distance error; a bad angle gives 256. Nothing is stored either way.
            const bool anglesRead = fields.Number(3, &p3) && fields.Number(4, &p4);
            m_measureStatus = anglesRead ? 64 : 256;
            break;
        }
        m_horzAngle = p3 * kRadiansToDegrees;
        m_vertAngle = p4 * kRadiansToDegrees;
        m_slopeDist = p5;
        StoreTrackedCopy(1);
        break;
    case 2003: {
        double cross = 0.0, along = 0.0;
        // Both tilts are read before either member changes. They are the fifth and sixth
        // parameters, fields 7 and 8.
        if (!fields.Number(7, &cross) || !fields.Number(8, &along))
            return 0;
        m_tiltCross = cross * kRadiansToDegrees;
        m_tiltLength = along * kRadiansToDegrees;
        break;
    }
    case 5035: {
        int type = 0;
        if (!fields.Int(4, &type))
            return 0;
        // Each clear bit takes a feature away, and a set bit restores nothing. With type 0xA10 the
        // bits 0x800, 0x200 and 0x10 are set and 0x400 is clear, so only EDM modes 5 and 6 are
        // emptied.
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
        char field[kMaxReplyText];
        if (!fields.Copy(3, field))
            break;
        CString name;
        for (const char* p = field; *p != '\0'; ++p) {
            if (*p == '"')
                continue;
            // Quotes are dropped and a backslash becomes a quote, so "AB\C" in quotes is shown as
            // AB"C.
            name += *p == '\\' ? '"' : *p;
        }
        m_infoModel = LoadStr(65521, "Model: ") + name;
        // The digits are looked for anywhere in the raw field, not in the rewritten name.
        if (std::strstr(field, "1100") || std::strstr(field, "1500") || std::strstr(field, "1700")
            || std::strstr(field, "1800")) {
            // The older series' command set.
            SetCommandText(m_model.GuideLightOff, "%R1Q,1031,1031:0\r\n");
            // One text may hold several requests, each closed by its own CR LF. The third number
            // merely repeats the procedure number until a transaction id is stamped over it.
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
                // The length is taken from the literal, so it matches the stored command only
                // while the command array has room for all 18 characters and the zero byte.
                m_model.EdmModes[i].length = static_cast<int>(std::strlen(modes[i]));
            }
            T2EdmMode& tracking = m_model.EdmModes[3];
            std::snprintf(tracking.longName, sizeof tracking.longName, "%s", "IR Tracking");
            std::snprintf(tracking.shortName, sizeof tracking.shortName, "%s", "IR Trk");
            tracking.command[0] = '\0';
            // This mode has a name but no command. Its length of -1 keeps it distinct from the
            // emptied modes below, which have 0.
            tracking.length = -1;
            tracking.reflectorless = 0;
            for (int i = 4; i <= 6; ++i)
                m_model.EdmModes[i].length = 0;
        }
        break;
    }
    case 5003:
        // A count of 4 means exactly one parameter; a reply of any other shape leaves the old text
        // standing.
        if (fields.Count() == 4 && fields.Number(3, &p3))
            m_infoSerial.Format(LoadFormatStr(65522, "Serial Number: %d"), ToInt(p3));
        break;
    case 110:
    case 5034:
        // Three parameters are required though the third is not used. Values 3 and 5 print as
        // "3.05", since the second is padded to two digits.
        if (fields.Count() == 6 && fields.Number(3, &p3) && fields.Number(4, &p4)) {
            if (id == 110)
                m_infoVersion.Format(LoadFormatStr(65523, "GeoCOM Version: %d.%02d"), ToInt(p3),
                    ToInt(p4));
            else
                m_infoVersion2.Format(LoadFormatStr(65524, "Software Version: %d.%02d"), ToInt(p3),
                    ToInt(p4));
        }
        break;
    case 5039:
        if (fields.Count() == 6 && fields.Number(3, &p3))
            m_infoBattery.Format(LoadFormatStr(65525, "Battery Power: %d%%"), ToInt(p3));
        break;
    case 5009:
        if (fields.Count() == 6 && fields.Number(3, &p3))
            m_infoBattery.Format(LoadFormatStr(65526, "Battery Power: %.1fV"), p3);
        break;
    case 1059:
        // Only this return code removes the feature; other codes have no effect beyond the status.
        if (code == kGrcNotImplemented)
            RemoveGuideLight();
        break;
    case 1004:
        if (code == kGrcNotImplemented)
            RemoveLaserPointer();
        break;
    default: break;
    }
    // A procedure without a case above still counts as answered, with the status its return code
    // gave.
    return 1;
}

// Replaces the id of the first request in the buffer, in place. On false the buffer is unchanged;
// later requests in the same text move along with the tail and keep their own ids.
bool CT2Instrument::StampTransaction(char* request, size_t capacity, int transaction)
{
    if (request == nullptr || std::strncmp(request, "%R1Q,", 5) != 0)
        return false;
    const char* second = std::strchr(request + 5, ',');
    const char* colon = std::strchr(request + 5, ':');
    // A comma after the colon belongs to the parameters, so it cannot mark where the id starts.
    if (second == nullptr || colon == nullptr || second > colon)
        return false;
    char id[16];
    const int n = std::snprintf(id, sizeof id, "%d", transaction);
    const size_t head = static_cast<size_t>(second - request) + 1;
    const size_t tail = std::strlen(colon);
    // Stamping 17 into "%R1Q,2108,2108:1,1" with its CR LF gives a head of 10, an id of 2 and a
    // tail of 6, which needs 19 bytes with the zero byte.
    if (n <= 0 || head + static_cast<size_t>(n) + tail + 1 > capacity)
        return false;
    // The tail moves before the id is written, because a longer id would otherwise overwrite the
    // colon. The ranges may overlap, hence memmove, and the extra byte carries the zero.
    std::memmove(request + head + n, colon, tail + 1);
    std::memcpy(request + head, id, static_cast<size_t>(n));
    return true;
}

// Callers on several threads each get a number of their own until the count wraps from 32767 back
// to 1.
int CT2Instrument::NextTransaction()
{
    int current = m_transaction.load();
    int next = 0;
    // A failed exchange reloads the current value, so the next number is worked out afresh on
    // every pass.
    do {
        next = current >= 32767 ? 1 : current + 1;
    } while (!m_transaction.compare_exchange_weak(current, next));
    return next;
}
