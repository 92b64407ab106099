// The Sokkia command set's replies: comma- or blank-separated texts such as
// "Ea" (measure all), "Ee" (angles and tilt), "A" (information), "B"
// (parameters), the SRX status "*ST" and the angle stream of the basic
// models; the FOIF RTS/OTS speaks the same plus its "D" parameter replies.
// Angles come packed DDD.MMSS, distances in metres unless a flag says feet.
#include "totalstation/CT2Instrument.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_point.h"
#include "platform/win/WinLayer.h"
#include "shell/KestrelwickApp.h"
#include "totalstation/T2ReplyCommon.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace t2reply;

namespace {

// A pending text that begins with this character lets the parsers of the SET and basic models take
// unlabelled angle-stream lines, as an empty pending text does.
constexpr char kDc1 = 0x11;
constexpr int kMeasureCommandId = 2587;

// A packed DDD.MMSS value in degrees; false for minutes or seconds of 60
// or more.
bool PackedValue(double value, double* degrees)
{
    // kUnset is the converter's refusal; the caller's value is then left alone.
    const double read = cogo_packed_dms_to_degrees(value);
    if (read == kUnset)
        return false;
    *degrees = read;
    return true;
}

// Field n as packed DDD.MMSS: read from its text when the reply writes the
// point (divisor 1), else a whole number of `divisor` parts.
bool PackedField(const ReplyFields& fields, int n, double divisor, double* degrees)
{
    // Reading the text keeps the written digits of minutes and seconds, where a detour through a
    // double could round them.
    if (divisor == 1.0)
        return fields.Packed(n, degrees);
    double value = 0.0;
    if (!fields.Number(n, &value))
        return false;
    // With a divisor of 10000 the whole number 1234505 becomes 123.4505, that is 123 degrees, 45
    // minutes and 5 seconds.
    return PackedValue(value / divisor, degrees);
}

// An angle-stream line: a number in field 0 (the distance), so a reply of
// the command set ("Ea", "Ee", "A", "B", "C", "D...") arriving late, after
// its wait ran out, is never read as the angles of the next request.
bool IsStreamLine(const ReplyFields& fields)
{
    // Labels such as "Ea" fail the number test on field 0, and at least three fields are needed
    // because the callers read the angles from fields 1 and 2.
    double distance = 0.0;
    return fields.Count() >= 3 && fields.Number(0, &distance);
}

CString FieldText(const ReplyFields& fields, int n)
{
    // Copies the field into a string of its own; a field that is not there gives an empty string.
    const char* begin = nullptr;
    size_t size = 0;
    if (!fields.Span(n, &begin, &size))
        return CString();
    return CString(begin, static_cast<int>(size));
}

// "Ea": the distance (feet when field 1 begins "1") and both angles. A
// damaged angle field is an angle error, not a tilt report.
void ReadMeasureAll(
    const ReplyFields& fields, double* horizontal, double* zenith, double* slope, std::atomic<int>* status)
{
    double distance = 0.0;
    const char* unit = nullptr;
    size_t unitSize = 0;
    // Only the first character of the unit field is looked at, and a missing or empty field means
    // metres.
    const bool feet = fields.Span(1, &unit, &unitSize) && unitSize > 0 && unit[0] == '1';
    // The status starts from the distance: 1 when it was read, 64 when it was not. The angle test
    // below may still replace either.
    if (fields.Number(5, &distance)) {
        *slope = feet ? distance * kFoot : distance;
        *status = 1;
    } else {
        *slope = kUnset;
        *status = 64;
    }
    double v = 0.0, h = 0.0;
    // Field 6 is the zenith angle and field 7 the horizontal one. They are kept or dropped as a
    // pair, so one damaged field unsets both, and 256 then overrides the distance's status even
    // when the distance was good.
    if (fields.Packed(6, &v) && fields.Packed(7, &h)) {
        *zenith = v;
        *horizontal = h;
    } else {
        *zenith = kUnset;
        *horizontal = kUnset;
        *status = 256;
    }
}

} // namespace

// Returns 1 when the line settles the pending command and 0 when the wait should go on. A 0 does
// not mean that nothing happened: an unasked status line or the remote key has its effect and
// still returns 0.
int CT2Instrument::ParseSrxReply(char* line, int length)
{
    (void)length;
    // CleanLine runs while the argument is evaluated, so the fields and every test on line[0]
    // below see the cleaned text.
    const ReplyFields fields(line, static_cast<size_t>(CleanLine(line, true)), ',');
    // For these four commands the ACK is only the first part of the answer. Returning 0 keeps the
    // wait open for the "B" parameters or for the "OK" or error text that the branches below read.
    if (line[0] == kAck) {
        if (PendingStarts("B\r\n") || PendingStarts("*DHA") || PendingStarts("*SJ") || PendingStarts("*TBON"))
            return 0;
        return 1;
    }
    // A refused "*GLOFF" shows that there is no guide light, so its commands are emptied. A NAK
    // settles the wait only for "*ST0" and "*ST1".
    if (line[0] == kNak) {
        if (PendingIs("*GLOFF\r\n"))
            RemoveGuideLight();
        return PendingIs("*ST0\r\n") || PendingIs("*ST1\r\n") ? 1 : 0;
    }
    if ((PendingStarts("T1 ") && StartsWith(line, "T1")) || (PendingStarts("T2 ") && StartsWith(line, "T2"))
        || (PendingStarts("Ts ") && StartsWith(line, "Ts")))
        return 1;
    // Eight fields are required because ReadMeasureAll reads up to field 7. The tracked copy is
    // marked updated even when the reading failed, so its values may be kUnset.
    if (PendingIs("Ea\r\n") && StartsWith(line, "Ea") && fields.Count() >= 8) {
        ReadMeasureAll(fields, &m_horzAngle, &m_vertAngle, &m_slopeDist, &m_measureStatus);
        StoreTrackedCopy(1);
        return 1;
    }
    if (PendingIs("Ee\r\n") && StartsWith(line, "Ee") && fields.Count() >= 9) {
        double v = 0.0, h = 0.0;
        if (PackedField(fields, 5, 1.0, &v) && PackedField(fields, 6, 1.0, &h)) {
            m_vertAngle = v;
            m_horzAngle = h;
            m_measureStatus = 1;
        } else {
            // One unreadable angle clears both, so a new angle is never paired with an old one.
            m_vertAngle = m_horzAngle = kUnset;
            m_measureStatus = 256;
        }
        double t = 0.0;
        // Each tilt axis is read on its own: a damaged field keeps that axis's earlier value and
        // does not change the status set by the angles.
        if (PackedField(fields, 7, 1.0, &t))
            m_tiltLength = CUnitsSettings::NormalizeAngleSigned(-t, CUnitsSettings::kUnitDegrees);
        if (PackedField(fields, 8, 1.0, &t))
            m_tiltCross = CUnitsSettings::NormalizeAngleSigned(-t, CUnitsSettings::kUnitDegrees);
        return 1;
    }
    if (PendingStarts("*DHA") && std::strcmp(line, "OK") == 0)
        return 1;
    // Only these two texts settle the command, "OK" with status 1 and "E575" with 512. Any other
    // line falls through and the wait goes on.
    if (PendingStarts("*SJ") || PendingStarts("*TBON")) {
        if (std::strcmp(line, "OK") == 0) {
            m_measureStatus = 1;
            return 1;
        }
        if (std::strcmp(line, "E575") == 0) {
            m_measureStatus = 512;
            return 1;
        }
    }
    // Status lines are taken while "*ST1" or "*ST3" is pending and also when nothing is, since the
    // instrument keeps sending them. Field 5 is the last one read, hence at least six fields.
    if ((PendingIs("*ST1\r\n") || PendingIs("*ST3\r\n") || m_lastCommand[0] == '\0') && StartsWith(line, "*ST")
        && fields.Count() >= 6) {
        m_lockState.store(fields.IntOrZero(1) == 5 ? 1 : 0);
        // Written without the formatter: the status arrives twice a second.
        char battery[32] = "Battery: ";
        // The digits go in behind the nine characters of "Battery: ", and the end given to
        // to_chars leaves one byte for the percent sign. No terminator is needed because the
        // length is passed to CString.
        char* end = std::to_chars(battery + 9, battery + sizeof battery - 1, fields.IntOrZero(2)).ptr;
        *end++ = '%';
        m_srxBattery = CString(battery, static_cast<int>(end - battery));
        // The readings stay in locals and reach only the tracked copy; the angles and slope of the
        // last real measurement are not overwritten by the stream.
        double h = 0.0, v = 0.0, s = 0.0;
        bool angles = PackedField(fields, 3, 1.0, &h) && PackedField(fields, 4, 1.0, &v);
        if (!angles)
            h = v = kUnset;
        m_measureStatus = angles ? 1 : 256;
        // The unit comes from the last "B" reply, 2 meaning feet. An unreadable distance unsets
        // only the slope, so the status can be 1 while the tracked slope is kUnset.
        if (fields.Number(5, &s))
            s = m_srxDistanceUnit == 2 ? s * kFoot : s;
        else
            s = kUnset;
        StoreTrackedTriple(h, v, s, 0);
        // An unasked status line has updated the tracked copy but answers no command.
        return m_lastCommand[0] == '\0' ? 0 : 1;
    }
    if (PendingIs("A\r\n") && StartsWith(line, "A") && fields.Count() >= 5) {
        m_infoModel = LoadStr(65517, "Model: ") + FieldText(fields, 1);
        m_infoSerial.Format(LoadFormatStr(65518, "Serial Number: %d"), fields.IntOrZero(2));
        m_infoVersion.Format(LoadFormatStr(65519, "SET Version: %d"), fields.IntOrZero(3));
        m_infoVersion2.Format(LoadFormatStr(65520, "EDM Version: %d"), fields.IntOrZero(4));
        // The battery text is the one built from the latest "*ST" line.
        m_infoBattery = m_srxBattery;
        return 1;
    }
    if (PendingIs("B\r\n") && StartsWith(line, "B")) {
        if (m_currentProfile.PrismOffsetApply == 1) {
            char text[152];
            // Sends the instrument's own settings back with fields 4 to 7 set to zero. Settings
            // 0,1,2 in fields 1 to 3 and 5,6,7,8 in fields 8 to 11 give "/B
            // 0,1,2,0,0,0,0,5,6,7,8,0". Seven integers of at most 11 characters fit the buffer
            // with room to spare.
            std::snprintf(text, sizeof text, "*ST0\r\n/B %d,%d,%d,0,0,0,0,%d,%d,%d,%d,0\r\n", fields.IntOrZero(1),
                fields.IntOrZero(2), fields.IntOrZero(3), fields.IntOrZero(8), fields.IntOrZero(9), fields.IntOrZero(10),
                fields.IntOrZero(11));
            SetCommandText(m_model.PrismConstantZero, text);
        }
        // Field 1 equal to 1 means feet and is kept as 2, the value the "*ST" branch tests. It is
        // updated whether or not the profile applies a prism offset.
        m_srxDistanceUnit = fields.IntOrZero(1) == 1 ? 2 : 1;
        return 1;
    }
    if (StartsWith(line, "*RCA")) {
        // The remote key measures only as a press of the measure button
        // would: while connected and with no measurement running.
        if (m_connected.load() == 1 && m_measureBusy.load() == 0)
            if (CKestrelwickApp* app = GetApp())
                app->PostToMainWindow(WM_COMMAND, kMeasureCommandId, 0);
        // A key press answers nothing, so a command still waiting goes on waiting.
        return 0;
    }
    return 0;
}

int CT2Instrument::ParseSetReply(char* line, int length)
{
    (void)length;
    const ReplyFields fields(line, static_cast<size_t>(CleanLine(line, true)), ',');
    // Unlike in the SRX parser, an ACK settles whatever command is pending.
    if (line[0] == kAck)
        return 1;
    if (line[0] == kNak) {
        if (PendingIs("*GLOFF\r\n"))
            RemoveGuideLight();
        return 0;
    }
    // Fields 1 and 2 are the zenith and horizontal angles in whole ten-thousandths. The distance
    // in field 0 only identifies the line; it is not stored, and the tracked copy is left alone.
    if ((m_lastCommand[0] == '\0' || m_lastCommand[0] == kDc1) && IsStreamLine(fields)) {
        double v = 0.0, h = 0.0;
        if (!PackedField(fields, 1, 10000.0, &v) || !PackedField(fields, 2, 10000.0, &h))
            return 0;
        m_vertAngle = v;
        m_horzAngle = h;
        m_measureStatus = 1;
        return 1;
    }
    if (PendingIs("Ea\r\n") && StartsWith(line, "Ea") && fields.Count() >= 8) {
        ReadMeasureAll(fields, &m_horzAngle, &m_vertAngle, &m_slopeDist, &m_measureStatus);
        StoreTrackedCopy(1);
        return 1;
    }
    if (PendingIs("A\r\n") && StartsWith(line, "A") && fields.Count() >= 5) {
        m_infoModel = LoadStr(65517, "Model: ") + FieldText(fields, 1);
        m_infoSerial.Format(LoadFormatStr(65518, "Serial Number: %d"), fields.IntOrZero(2));
        m_infoVersion.Format(LoadFormatStr(65519, "SET Version: %d"), fields.IntOrZero(3));
        m_infoVersion2.Format(LoadFormatStr(65520, "EDM Version: %d"), fields.IntOrZero(4));
        return 1;
    }
    // More than twelve fields are required here, so each setting copied into the command below is
    // present in the reply.
    if (PendingIs("B\r\n") && StartsWith(line, "B") && fields.Count() > 12) {
        if (m_currentProfile.PrismOffsetApply == 1) {
            char text[152];
            std::snprintf(text, sizeof text, "/B %d,%d,%d,0,0,0,0,%d,%d,%d,%d,0\r\n", fields.IntOrZero(1),
                fields.IntOrZero(2), fields.IntOrZero(3), fields.IntOrZero(8), fields.IntOrZero(9), fields.IntOrZero(10),
                fields.IntOrZero(11));
            SetCommandText(m_model.PrismConstantZero, text);
        }
        return 1;
    }
    if (PendingIs("C\r\n") && StartsWith(line, "C,")) {
        // The instrument has a selectable target: the reflectorless and
        // sheet modes (whose texts already begin "/C 2" or "/C 1") open.
        std::snprintf(m_model.EdmModes[0].command, sizeof m_model.EdmModes[0].command, "%s", "/C 0\r\nXa\r\n");
        std::snprintf(m_model.EdmModes[1].command, sizeof m_model.EdmModes[1].command, "%s", "/C 0\r\nXc\r\n");
        // Each of these texts is ten bytes: "/C 0", CR, LF, two letters, CR, LF. Modes 2 to 5 keep
        // their texts; giving them a length is what opens them.
        for (int i = 0; i <= 5; ++i)
            m_model.EdmModes[i].length = 10;
        return 1;
    }
    return 0;
}

int CT2Instrument::ParseAngleStream(char* line, int length)
{
    (void)length;
    // Stream lines carry no label to pair by, so they are refused while any command other than DC1
    // is pending.
    if (!(m_lastCommand[0] == '\0' || m_lastCommand[0] == kDc1))
        return 0;
    CleanLine(line, false);
    // Blank-separated: runs of blanks count as one separator. A value is
    // what stands before a comma in its word.
    double values[3];
    // Reading stops after the third word, and further words are ignored.
    int count = 0;
    for (const char* p = line; *p != '\0' && count < 3;) {
        while (*p == ' ')
            ++p;
        if (*p == '\0')
            break;
        size_t n = std::strcspn(p, " ");
        if (n >= 64)
            return 0;
        // In a word such as "12345,7" only 12345 is read; a word without a comma must be a number
        // as a whole.
        const char* comma = Find(p, n, ',');
        if (!StrictNumber(p, comma != nullptr ? static_cast<size_t>(comma - p) : n, &values[count]))
            return 0;
        ++count;
        p += n;
    }
    if (count < 3)
        return 0;
    const double s = values[0];
    double v = 0.0, h = 0.0;
    // Both angles are converted before any member is written, so a line with a bad angle changes
    // nothing.
    if (!PackedValue(values[1] / 10000.0, &v) || !PackedValue(values[2] / 10000.0, &h))
        return 0;
    // The distance counts thousandths of the project unit: 12345 is 12.345 units, converted to
    // metres for storage.
    m_slopeDist = ProjectToMetres(s / 1000.0);
    m_vertAngle = v;
    m_horzAngle = h;
    m_measureStatus = 1;
    StoreTrackedCopy(0);
    return 1;
}

int CT2Instrument::ParseFoifReply(char* line, int length)
{
    (void)length;
    const ReplyFields fields(line, static_cast<size_t>(CleanLine(line, true)), ',');
    if (line[0] == kAck)
        return 1;
    if (line[0] == kNak)
        return 0;
    // Here only an empty pending text admits stream lines; a pending DC1 does not.
    if (m_lastCommand[0] == '\0' && IsStreamLine(fields)) {
        double v = 0.0, h = 0.0;
        if (!PackedField(fields, 1, 10000.0, &v) || !PackedField(fields, 2, 10000.0, &h))
            return 0;
        m_vertAngle = v;
        m_horzAngle = h;
        m_measureStatus = 1;
        StoreTrackedCopy(0);
        return 1;
    }
    if (PendingIs("Ea\r\n") && StartsWith(line, "Ea") && fields.Count() >= 8) {
        // The status set here is replaced by 2048 when the level flag is up, whatever it was,
        // while the angles and slope remain stored.
        ReadMeasureAll(fields, &m_horzAngle, &m_vertAngle, &m_slopeDist, &m_measureStatus);
        // The compensator reported out of range by the last "Ee".
        if (m_foifNotLevel == 1)
            m_measureStatus = 2048;
        StoreTrackedCopy(1);
        return 1;
    }
    if (PendingIs("Ee\r\n") && StartsWith(line, "Ee") && fields.Count() >= 9) {
        double v = 0.0, h = 0.0;
        if (PackedField(fields, 5, 1.0, &v) && PackedField(fields, 6, 1.0, &h)) {
            m_vertAngle = v;
            m_horzAngle = h;
            m_measureStatus = 1;
        } else {
            m_vertAngle = m_horzAngle = kUnset;
            m_measureStatus = 256;
        }
        double first = 0.0, second = 0.0;
        // Both tilts are needed for the combined test below, so one bad field leaves both tilts
        // and the level flag at their former values. Only the cross tilt is negated here, whereas
        // the SRX parser negates both.
        if (PackedField(fields, 7, 1.0, &first) && PackedField(fields, 8, 1.0, &second)) {
            m_tiltLength = CUnitsSettings::NormalizeAngleSigned(first, CUnitsSettings::kUnitDegrees);
            m_tiltCross = CUnitsSettings::NormalizeAngleSigned(-second, CUnitsSettings::kUnitDegrees);
            // The limit applies to the combined tilt, 0.05 degrees or 3 minutes: 0.04 on both axes
            // gives about 0.057 and raises the flag although each axis alone is below it. The flag
            // then affects every "Ea" until another readable "Ee" clears it.
            m_foifNotLevel = std::sqrt(m_tiltLength * m_tiltLength + m_tiltCross * m_tiltCross) > 0.05 ? 1 : 0;
        }
        return 1;
    }
    if (PendingIs("A\r\n") && StartsWith(line, "A") && fields.Count() >= 2) {
        m_infoSerial.Format(LoadFormatStr(65008, "Serial Number: %s"), static_cast<const char*>(FieldText(fields, 1)));
        return 1;
    }
    if (PendingIs("Dq\r\n") && StartsWith(line, "Dq")) {
        // A 0 in field 1 closes EDM modes 3 to 8 by emptying their lengths, the same way features
        // are removed elsewhere.
        if (fields.IntOrZero(1) == 0)
            for (int i = 3; i <= 8; ++i)
                m_model.EdmModes[i].length = 0;
        // A 1 in field 2 withdraws the level commands and clears m_laserPlummet; any other value
        // sets it and leaves the commands as they are.
        if (fields.IntOrZero(2) == 1) {
            m_model.LevelStart.length = 0;
            m_model.LevelStop.length = 0;
            m_laserPlummet = 0;
        } else {
            m_laserPlummet = 1;
        }
        if (fields.IntOrZero(3) == 1)
            RemoveGuideLight();
        return 1;
    }
    if (PendingIs("De\r\n") && StartsWith(line, "De")) {
        double value = 0.0;
        // The three values are read independently, so an unreadable one keeps its former value and
        // the reply still counts as answered.
        if (fields.Number(3, &value))
            m_foif.temperature = value;
        if (fields.Number(4, &value))
            m_foif.pressure = value;
        if (fields.Number(5, &value))
            m_foif.third = value;
        return 1;
    }
    if (PendingStarts("/Dm ") && StartsWith(line, "Dm")) {
        // Kinds 0, 1, 3 and 4 are the integers the "/Dn" writes set: P1,
        // P3, P2 and P4.
        int value = fields.IntOrZero(4);
        // The kinds do not follow the array order: kind 1 goes to p[2] and kind 3 to p[1]. An
        // unknown kind stores nothing but still settles the command.
        switch (fields.IntOrZero(1)) {
        case 0: m_foif.p[0] = value; break;
        case 1: m_foif.p[2] = value; break;
        case 3: m_foif.p[1] = value; break;
        case 4: m_foif.p[3] = value; break;
        default: break;
        }
        return 1;
    }
    if (PendingStarts("/Dp ") && StartsWith(line, "Dp")) {
        double value = 0.0;
        int parameter = fields.IntOrZero(1);
        // Field 1 names the parameter and field 2 holds its value. Parameter 9 counts in tenths,
        // so 23 is shown as version 2.3. An unreadable value or another parameter changes nothing,
        // yet the wait ends.
        if (fields.Number(2, &value)) {
            if (parameter == 3)
                m_foif.p[4] = ToInt(value);
            else if (parameter == 8)
                m_infoBattery.Format(LoadFormatStr(65009, "Battery Level: %.0f%%"), value);
            else if (parameter == 9)
                m_infoVersion.Format(LoadFormatStr(65010, "Firmware Version: %.1f"), value / 10.0);
        }
        return 1;
    }
    return 0;
}
