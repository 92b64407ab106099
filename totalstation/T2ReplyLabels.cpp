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
using namespace std::string_view_literals;

namespace {

// "label=value" with exactly two '='-fields: the label's number and where
// the value stands.
bool LabelValue(const char* text, size_t size, int* label, const char** value, size_t* valueSize)
{
    // Only the label must be a strict number here. An empty value, as in "7=", still passes with a
    // size of 0 and is left for the caller's number read to judge.
    const char* equals = Find(text, size, '=');
    if (equals == nullptr || size >= kMaxReplyText)
        return false;
    const char* after = equals + 1;
    const size_t rest = size - static_cast<size_t>(after - text);
    double number = 0.0;
    if (Find(after, rest, '=') != nullptr || !StrictNumber(text, static_cast<size_t>(equals - text), &number))
        return false;
    *label = ToInt(number);
    *value = after;
    *valueSize = rest;
    return true;
}

// The strict number before the first comma of a text.
bool Number(const char* text, size_t size, double* value)
{
    const char* comma = Find(text, size, ',');
    // The length limit covers the whole text, including what follows the comma, and not just the
    // part that is read.
    return size < kMaxReplyText && StrictNumber(text, comma != nullptr ? static_cast<size_t>(comma - text) : size, value);
}

// A label's value: the angles of labels 7 and 8 packed DDD.MMSS, in
// degrees (read from their text where it is plain: such a text is a strict
// number too, so one read serves), any other label's number as it stands.
bool LabelNumber(int label, const char* text, size_t size, double* value)
{
    if (label != 7 && label != 8)
        return Number(text, size, value);
    // "123.4530" is 123 degrees 45 minutes 30 seconds, so 123 + 45/60 + 30/3600 = 123.7583. A text
    // this reader turns down gets a second chance below as a plain number.
    if (PackedTextToDegrees(text, size, value))
        return true;
    double number = 0.0;
    if (!Number(text, size, &number))
        return false;
    // The conversion reports a bad packed value by returning kUnset. It must not reach *value,
    // since callers store what they get as a real angle.
    const double degrees = cogo_packed_dms_to_degrees(number);
    if (degrees == kUnset)
        return false;
    *value = degrees;
    return true;
}

} // namespace

// Returns 1 when the line answers the pending command and 0 otherwise. Write commands are settled
// by their EOT or '>', single-label reads by one value, and a whole read by walking its labels.
int CT2Instrument::ParseGeodimeterReply(char* line, int length)
{
    (void)length;
    int result = 0;
    size_t n = std::strlen(line);
    // Tested before the trimming below, which can remove the very EOT or '>' that serves as the
    // acknowledgement. The result is kept until the end because no read branch matches these
    // commands.
    if ((line[0] == kEot || line[0] == '>')
        && (PendingStarts("WG,21") || PendingStarts("WG,27") || PendingStarts("WG,26") || PendingStarts("WS=P")
            || PendingStarts("TG")))
        result = 1;
    // A '>' in front also costs the line its last character, so a lone '>' becomes an empty line.
    if (n > 0 && (line[n - 1] == kEot || line[0] == '>'))
        line[--n] = '\0';
    // Drop what the line framing left before the reply.
    while (line[0] == '\r' || line[0] == '\n') {
        // Moving n bytes from the second character on takes the terminating zero along, so the
        // line stays terminated and the loop ends on an empty one.
        std::memmove(line, line + 1, n);
        --n;
    }
    // Each CR LF pair becomes " ,", so labels sent on separate lines turn into comma-separated
    // fields with one blank at their end. The length does not change and n still holds. Leading
    // line ends have to be gone by now, or the tests for "7=" would meet a comma.
    ReplaceBytes(line, n, '\r', ' ', '\n', ',');
    const char* value = nullptr;
    size_t valueSize = 0;
    int label = 0;
    double number = 0.0;
    if ((PendingStarts("RG,7") && StartsWith(line, "7=")) || (PendingStarts("RG,8") && StartsWith(line, "8="))
        || (PendingStarts("RG,9") && StartsWith(line, "9="))) {
        // The reply of a single label holds only that label: more labels
        // are the late answer of a whole read ("RG") at the target before.
        if (std::strchr(line, '=') != std::strrchr(line, '='))
            return result;
        // Cuts at the first comma or blank, which also drops the " ," made from the line end:
        // "7=123.4530 ," is read as "7=123.4530".
        n = std::strcspn(line, ", ");
        line[n] = '\0';
        if (!LabelValue(line, n, &label, &value, &valueSize) || !LabelNumber(label, value, valueSize, &number))
            return result;
        if (label == 7) {
            m_horzAngle = number;
        } else if (label == 8) {
            m_vertAngle = number;
            // The vertical angle completes an angle measurement. Label 7 sets no status, so a
            // caller waiting on m_measureStatus depends on label 8 being read as well.
            m_measureStatus = 1;
        } else {
            m_slopeDist = ProjectToMetres(number);
            StoreTrackedCopy(0);
            m_measureStatus = 1;
        }
        return 1;
    }
    if (PendingStarts("RG")) {
        // Once a label's value cannot be read, later labels are still stored but no longer report
        // success. With "7=x,8=90.0000" the vertical angle is set, while the status stays as it
        // was and the result is 0.
        bool failed = false;
        const ReplyFields fields(line, n, ',');
        for (int i = 0; i < fields.Count(); ++i) {
            const char* field = nullptr;
            size_t size = 0;
            if (!fields.Span(i, &field, &size))
                break;
            // This blank is what is left of the CR in front of the LF.
            if (size > 0 && field[size - 1] == ' ')
                --size;
            // Fields that are not "label=value", such as the empty one after the last comma, are
            // skipped and do not count as failures.
            if (!LabelValue(field, size, &label, &value, &valueSize))
                continue;
            bool read = LabelNumber(label, value, valueSize, &number);
            if (!read)
                failed = true;
            if (label == 7 && read) {
                m_horzAngle = number;
            } else if (label == 8 && read) {
                m_vertAngle = number;
                // Status 64 is the distance error. Good angles must not hide it, so in this loop
                // it gives way only to a distance that was read, under label 9.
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

// Takes one label per line, since LabelValue refuses a second '='. Angles are packed DDD.MMSS, as
// in ParseGeodimeterReply.
int CT2Instrument::Parse5600Reply(char* line, int length)
{
    (void)length;
    const size_t n = static_cast<size_t>(CleanLine(line, false));
    if (PendingStarts("TG") && line[0] == '>')
        return 1;
    if ((PendingStarts("WG,27") || PendingStarts("WG,26") || PendingStarts("WS=P") || PendingStarts("WG,21"))
        && line[0] == '>')
        return 1;
    const char* value = nullptr;
    size_t valueSize = 0;
    int label = 0;
    double number = 0.0;
    if (!PendingStarts("RG") || !LabelValue(line, n, &label, &value, &valueSize)
        || !LabelNumber(label, value, valueSize, &number))
        return 0;
    // The full command is compared, not just "RG": during a whole read the lines with labels 7 and
    // 8 store nothing and return 0, and the line with label 9 is the one that counts.
    if (label == 7 && PendingStarts("RG,7")) {
        m_horzAngle = number;
        return 1;
    }
    if (label == 8 && PendingStarts("RG,8")) {
        m_vertAngle = number;
        m_measureStatus = 1;
        return 1;
    }
    // The distance answers the whole read, never a single angle's.
    if (label == 9 && !PendingStarts("RG,7") && !PendingStarts("RG,8")) {
        m_slopeDist = ProjectToMetres(number);
        StoreTrackedCopy(0);
        m_measureStatus = 1;
        return 1;
    }
    return 0;
}

// Sorts replies by the pending command: connection queries, "A," and "D," records, label reads
// ("RG"), then the numeric answers to writes. Angles arrive in gon here, not packed as in the two
// parsers above, and distances are stored without ProjectToMetres.
int CT2Instrument::Parse5600RobotReply(char* line, int length)
{
    (void)length;
    const size_t n = static_cast<size_t>(CleanLine(line, false));
    // The pending command without its EOT, read in place.
    std::string_view pending(m_lastCommand);
    if (!pending.empty() && pending.back() == kEot)
        pending.remove_suffix(1);

    const int connection = m_currentProfile.Radio.RadioConnection;
    // With RadioConnection 2 any line answers the query. With 1 it has to contain a '>'.
    if (pending.starts_with('?')) {
        if (connection == 2)
            return 1;
        if (connection == 1)
            return std::strchr(line, '>') != nullptr ? 1 : 0;
    }

    double number = 0.0;
    if ((pending.empty() || pending == "Angle"sv || pending == "Distance"sv || pending == "RD,8"sv || pending == "WA,157=3"sv)
        && (StartsWith(line, "A,") || StartsWith(line, "D,"))) {
        // Flattens the record so that one comma split serves: "A,165=100.5,8=1" becomes
        // "0,165,100.5,8,1". Labels then stand at odd positions with their values right after
        // them, which is why the loops start at 1 and step by 2.
        for (char* p = line; *p != '\0'; ++p) {
            if (*p == '=')
                *p = ',';
            else if (*p == 'A' || *p == 'D')
                *p = '0';
        }
        const ReplyFields fields(line, n, ',');
        // The angles request is never answered by a record holding a
        // distance (label 9): that is the late record of a distance shot.
        if (pending == "Angle"sv)
            for (int i = 1; i + 1 < fields.Count(); i += 2)
                if (fields.IntOrZero(i) == 9)
                    return 0;
        for (int i = 1; i + 1 < fields.Count(); i += 2) {
            double label = 0.0;
            // An unreadable pair ends the record with 0, but values stored from earlier pairs
            // stay.
            if (!fields.Number(i, &label) || !fields.Number(i + 1, &number))
                return 0;
            switch (ToInt(label)) {
            case 8:
                // m_vertAngle is the angle held at this moment. A label 166 further on in the same
                // record does not affect this test.
                m_lockState.store(number == 1.0 && (m_lockRequested == 1 || m_vertAngle > 180.0) ? 1 : 0);
                if (pending == "RD,8"sv)
                    return 1;
                break;
            case 9:
                m_slopeDist = number;
                // Returns at once, so pairs after the distance are not read for this command.
                if (pending == "Distance"sv) {
                    m_measureStatus = 1;
                    return 1;
                }
                // With no command pending, the record was sent unasked and is tracked only while
                // the lock state is 1. That state may have been set by a label 8 earlier in the
                // same record.
                if (pending.empty() && m_trackingOn == 1 && m_lockState.load() == 1)
                    StoreTrackedCopy(0);
                break;
            case 139: m_tiltLength = number * kGonToDegrees; break;
            case 140: m_tiltCross = number * kGonToDegrees; break;
            case 165:
                m_horzAngle = number * kGonToDegrees;
                // The horizontal angle ends the "Angle" request, so a vertical angle counts only
                // if it stands before it in the record.
                if (pending == "Angle"sv) {
                    m_measureStatus = 1;
                    return 1;
                }
                break;
            case 166: m_vertAngle = number * kGonToDegrees; break;
            default: break;
            }
        }
        // The values are kept, but the record answered no command.
        return 0;
    }
    if (pending.starts_with("AT") && (std::strcmp(line, "0.6") == 0 || std::strcmp(line, "1.6") == 0))
        return 1;

    // The request's verb and the label it names (up to an "=").
    const ReplyFields request(pending.data(), pending.size(), ',');
    const char* target = nullptr;
    size_t targetSize = 0;
    const bool hasLabel = request.Span(1, &target, &targetSize);
    // For "WA,157=3" this leaves "157", the label without the value written.
    if (hasLabel)
        if (const char* equals = Find(target, targetSize, '='))
            targetSize = static_cast<size_t>(equals - target);
    const ReplyFields reply(line, n, '=');
    if (request.Is(0, "RG")) {
        if (!hasLabel) {
            // The plain read answers with the distance, label 9.
            if (line[0] == kEtx || !reply.Number(3, &number) || number == 0.0)
                return 0;
            m_slopeDist = number;
            if (m_trackingOn == 1)
                StoreTrackedCopy(0);
            m_measureStatus = 1;
            return 1;
        }
        // Turns "G,7=" into "007=", which reads as label 7. Overwriting in place keeps every '='
        // where the split above found it.
        if (StartsWith(line, "G,")) {
            line[0] = '0';
            line[1] = '0';
        }
        const char* labelText = nullptr;
        const char* value = nullptr;
        size_t labelSize = 0, valueSize = 0;
        double replyLabel = 0.0, askedLabel = 0.0;
        // A reply for another label than the one asked for is refused, so a late answer cannot
        // land in the wrong field.
        if (!reply.Span(0, &labelText, &labelSize) || !Number(labelText, labelSize, &replyLabel)
            || !StrictNumber(target, targetSize, &askedLabel) || replyLabel != askedLabel)
            return 0;
        if (!reply.Span(1, &value, &valueSize))
            return 0;
        CString text;
        for (size_t i = 0; i < valueSize; ++i)
            if (value[i] != '"')
                text += value[i];
        // A failed number is not yet an error, because labels 157 and 201 carry text. Each numeric
        // case checks it before storing.
        const bool numeric = Number(value, valueSize, &number);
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
            // Only label 8 concludes the angles, and it reports 2048 unless m_robotLevel is 1.
            // That flag comes from an earlier label 32 read or label 20 write.
            if (ToInt(replyLabel) == 8)
                m_measureStatus = m_robotLevel == 1 ? 1 : 2048;
            break;
        case 9:
        case 127:
            // Zero means failure for label 9 only. Label 127 may be zero, and it changes neither
            // the status nor the tracked copy.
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
            // The reading is scaled by 20, so 5 shows as 100%.
            m_infoBattery.Format(LoadFormatStr(65531, "Battery Power: %d%%"), ToInt(number * 20.0));
            break;
        case 32: {
            if (!numeric)
                return 0;
            int code = ToInt(number);
            // Codes 12 and 13 give the same lock states as 4 and 5, but being 8 or more they clear
            // m_robotLevel. After code 13 the lock state is 1, yet the next label 8 read reports
            // 2048.
            m_lockState.store(code == 5 || code == 13 ? 1 : (code == 4 || code == 12 ? 2 : 0));
            m_robotLevel = code < 8 ? 1 : 0;
            break;
        }
        case 55:
            if (!numeric)
                return 0;
            m_infoSerial.Format(LoadFormatStr(65532, "Serial Number: %d"), ToInt(number));
            break;
        case 157: m_infoModel = LoadStr(65533, "Model: ") + text; break;
        case 201: m_infoVersion = LoadStr(65534, "SW Version: ") + text; break;
        default: return 0;
        }
        return 1;
    }
    if (request.Is(0, "PV") || request.Is(0, "WX") || request.Is(0, "WG") || request.Is(0, "WA")) {
        double answer = 0.0;
        if (!Number(line, n, &answer))
            return 0;
        double written = 0.0;
        if (!StrictNumber(target, targetSize, &written))
            return 0;
        // The tolerance is far finer than the four decimals of the codes, so neighbouring codes
        // stay distinct.
        auto is = [&](double a) { return std::fabs(answer - a) < 1e-9; };
        switch (ToInt(written)) {
        case 0:
        case 3:
        case 4:
        case 7:
        case 8:
        case 16: return is(240) || is(240.8) ? 1 : 0;
        case 13:
            if (is(158240) || is(158.1224)) {
                // Returning 1 only says that the reply was recognised. The failure itself travels
                // in m_measureStatus, here and for label 20 below.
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
                // Kept beyond this reply: later label 8 reads take their status from it.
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

// Handles the replies to "e" (angles) and "a" (distance) by turning the line into comma-separated
// fields and checking their exact number before using any position.
int CT2Instrument::ParsePentaxReply(char* line, int length)
{
    (void)length;
    if (!(PendingStarts("a") || PendingStarts("e")))
        return 0;
    const size_t n = static_cast<size_t>(CleanLine(line, false));
    if (n > 1998)
        return 0;
    // Only the first H, V and S are replaced, so a later H survives, as in the "HD" tested below.
    // Each swap is one character for one, which keeps n valid.
    for (const char* letter : { "H", "V", "S" })
        if (char* at = std::strchr(line, letter[0]))
            *at = ',';
    for (char* p = line; *p != '\0'; ++p)
        if (*p == ' ')
            *p = ',';
    const ReplyFields fields(line, n, ',');
    if (PendingStarts("e")) {
        // A damaged angle reply is an angle error.
        if (fields.Count() != 5) {
            m_measureStatus = 256;
            return 1;
        }
        if (!fields.Is(1, "HD"))
            return 0;
        double dms[2][3];
        for (int k = 0; k < 2; ++k) {
            const char* angle = nullptr;
            size_t size = 0;
            // Fields 2 and 4 exist because the count was checked to be 5. Each holds degrees,
            // minutes and seconds split by dots: "123.45.30" is 123.7583 degrees.
            fields.Span(k == 0 ? 2 : 4, &angle, &size);
            const ReplyFields parts(angle, size, '.');
            for (int j = 0; j < 3; ++j)
                if (!parts.Number(j, &dms[k][j])) {
                    m_measureStatus = 256;
                    return 1;
                }
        }
        double horizontal = 0.0, zenith = 0.0;
        // Both angles are converted into locals first, so a bad second angle does not leave a new
        // horizontal angle beside an old vertical one.
        if (!DmsDegrees(dms[0][0], dms[0][1], dms[0][2], &horizontal)
            || !DmsDegrees(dms[1][0], dms[1][1], dms[1][2], &zenith)) {
            m_measureStatus = 256;
            return 1;
        }
        m_horzAngle = horizontal;
        m_vertAngle = zenith;
        m_measureStatus = 1;
        return 1;
    }
    // Unlike a damaged angle reply, a distance reply with the wrong number of fields returns 0 and
    // sets no error status.
    if (fields.Count() != 7)
        return 0;
    double distance = 0.0;
    if (!fields.Number(6, &distance))
        return 0;
    // "LF" in the field before the distance marks feet. With any other unit text the number is
    // stored as it stands.
    m_slopeDist = fields.Is(5, "LF") ? distance * kFoot : distance;
    m_measureStatus = 1;
    StoreTrackedCopy(0);
    return 1;
}
