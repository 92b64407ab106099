// The SDR33 export: each raw record gives at most one fixed-width record of
// the SDR33 field-book format, with the two heading records first.
//
// Fields have their printf widths: a text longer than its field is written
// whole (cutting IDs would merge distinct points in the receiving file) and
// a value that is not set is written as it stands, the no-value mark.
// Angles are written in decimal degrees (angle unit 1 in the heading)
// whatever the project's angle unit.
#include "records/CRawFile.h"

#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "platform/base/DateTime.h"
#include "records/PointDescriptionField.h"
#include "shell/KestrelwickApp.h"
#include "shell/KestrelwickDoc.h"

#include <cmath>
#include <cstring>

namespace {

// A text in a 16-character field, right-aligned ("%16s") or left-aligned
// ("%-16s"); a longer text makes the line longer.
CString TextField(const CString& text, bool left)
{
    CString field;
    field.Format(left ? "%-16s" : "%16s", text.c_str());
    return field;
}

// A number by its field's format.
CString NumberField(double value, const char* format)
{
    CString field;
    field.Format(format, value);
    // A value that shows as zero is written as zero, without a sign, in the
    // field's full width.
    CString shown = field;
    cogo_drop_sign_of_zero(shown.GetBuffer());
    shown.ReleaseBuffer();
    if (shown != field)
        field.Format(format, 0.0);
    return field;
}

const char* const kMonths[]
    = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

// The SDR33 positioning mode of a raw solution code.
int GnssMode(int code)
{
    switch (code) {
    case 1:
        return 2;
    case 2:
        return 3;
    case 3:
        return 5;
    case 4:
        return 6;
    case 6:
    case 7:
        return 4;
    default:
        return code;
    }
}

// The quality class of a 3D precision in metres. The classes are given in
// millimetre steps; a precision between two steps belongs to the better
// class of the step it does not exceed.
int QualityClass(double precision)
{
    if (precision <= 0.025)
        return 1;
    if (precision <= 0.05)
        return 2;
    if (precision <= 0.1)
        return 3;
    if (precision <= 0.25)
        return 4;
    return 5;
}

} // namespace

int CRawFile::ExportSdr33(char* record)
{
    if (record == nullptr)
        return 1;
    size_t length = std::strlen(record);
    while (length > 0 && (record[length - 1] == '\n' || record[length - 1] == '\r'))
        record[--length] = '\0';
    if (!m_outputOpen)
        return 1;
    CKestrelwickApp* app = GetApp();
    CUnitsSettings* units = app->GetUnitsSettings();

    if (!m_sdrHeaderWritten) {
        SYSTEMTIME now;
        GetLocalTime(&now);
        CString date;
        date.Format("%02d-%s-%02d %02d:%02d", now.wDay, kMonths[(now.wMonth + 11) % 12], now.wYear % 100,
            now.wHour, now.wMinute);
        int base = CUnitsSettings::GetBaseDistanceUnit(units->GetLengthUnit(0));
        int distanceDigit = base == CUnitsSettings::kUnitFoot || base == CUnitsSettings::kUnitUsFoot ? 2 : 1;
        CString line;
        line.Format("00NM%-16s%-4s%-16s%1d%1d1111\n", "SDR33  V04-04.00", "", date.c_str(), 1, distanceDigit);
        ExportLine(line);
        CString name;
        if (app->GetProjectDoc() != nullptr)
            name = app->GetProjectDoc()->GetProjectName();
        line.Format("10NM%s021111\n", TextField(name, true).c_str());
        ExportLine(line);
        m_sdrHeaderWritten = true;
    }

    CString type;
    GetField(record, 0, nullptr, type, 0);
    CString a, b, description;
    double x = 0.0, y = 0.0, z = 0.0;
    int n = 0;
    CString line;

    if (type == "--") {
        GetField(record, 1, nullptr, a, 0);
        line.Format("13NM%s\n", a.c_str());
    } else if (type == "AH") {
        if (GetIntField(record, 1, "DC", n, 1) & GetDoubleField(record, 4, "RA", x, 1))
            line.Format("57RK%s\n", NumberField(x, "%16.4f").c_str());
    } else if (type == "BK") {
        int ok = GetField(record, 1, "OP", a, 1) & GetField(record, 2, "BP", b, 1);
        // An export only reads the records: the station setup the crew
        // measures from stays as it is.
        int azimuth = GetDoubleField(record, 3, "BS", x, 1);
        if (azimuth)
            x = AngleToDegrees(x);
        if (ok & azimuth & GetDoubleField(record, 4, "BC", y, 1))
            line.Format("07NM%s%s%s%s\n", TextField(a, false).c_str(), TextField(b, false).c_str(),
                NumberField(x, "%16.7f").c_str(), NumberField(AngleToDegrees(y), "%16.7f").c_str());
    } else if (type == "EP") {
        double rn = 0.0, re = 0.0, rv = 0.0, precision = 0.0;
        int mode = 0;
        bool ok;
        if (GetDoubleField(record, 5, "RH", rn, 1) && GetDoubleField(record, 6, "RV", rv, 1)) {
            re = rn;
            ok = GetIntField(record, 9, "GM", mode, 1) == 1;
            precision = std::sqrt(rn * rn + rv * rv);
        } else {
            ok = GetDoubleField(record, 5, "RN", rn, 1) && GetDoubleField(record, 6, "RE", re, 1)
                && GetDoubleField(record, 7, "RV", rv, 1) && GetIntField(record, 10, "GM", mode, 1);
            precision = std::sqrt(rn * rn + re * re + rv * rv);
        }
        if (ok) {
            m_sdrSigma[0] = rn;
            m_sdrSigma[1] = re;
            m_sdrSigma[2] = rv;
            m_sdrQualityClass
                = QualityClass(units->ConvertDistance(precision, 0, CUnitsSettings::kUnitMetre));
            m_sdrGnssMode = GnssMode(mode);
        }
    } else if (type == "LS") {
        int instrument = GetDoubleField(record, 1, "HI", x, 1);
        if (instrument)
            m_sdrInstrumentHeight = x;
        int target = GetDoubleField(record, 2, "HR", y, 1);
        if (target)
            m_sdrTargetHeight = y;
        if (instrument && target)
            line.Format("03NM%s\n", NumberField(y, "%16.4f").c_str());
    } else if (type == "GS" || type == "GK" || type == "SP" || type == "AP" || type == "OC") {
        const char* key = type == "OC" ? "OP" : nullptr;
        // A crew's edit (RL) and the other records that store a point (RO)
        // carry the point's role and survey type before the description.
        int role = 0;
        const bool edit = (type == "SP" || type == "AP") && GetIntField(record, 5, "RL", role, 1);
        const bool stored = GetIntField(record, 5, "RO", role, 1) == 1;
        const int descriptionField = edit || stored ? 7 : 5;
        if (GetField(record, 1, key, a, 1) & GetDoubleField(record, 2, "N ", x, 1)
            & GetDoubleField(record, 3, "E ", y, 1) & GetDoubleField(record, 4, "EL", z, 1)
            & GetField(record, descriptionField, "--", description, 1)) {
            // An older record's description is the code alone, whole.
            if ((edit || stored) && type != "OC")
                description = CString(PointDescriptionText(description.str()));
            CString coordinates
                = NumberField(x, "%-16.4f") + NumberField(y, "%-16.4f") + NumberField(z, "%-16.4f");
            if (type == "OC")
                line.Format("02NM%s%s%s%s\n", TextField(a, false).c_str(), coordinates.c_str(),
                    NumberField(m_sdrInstrumentHeight, "%16.4f").c_str(),
                    TextField(description, true).c_str());
            else if (type == "SP" || type == "AP")
                line.Format("08NM%s%s%s\n", TextField(a, false).c_str(), coordinates.c_str(),
                    TextField(description, true).c_str());
            else
                line.Format("18RK%s%s%s%1d%1d\n", TextField(a, false).c_str(), coordinates.c_str(),
                    TextField(description, true).c_str(), m_sdrQualityClass, m_sdrGnssMode);
        }
    } else if (type == "MO") {
        if (GetDoubleField(record, 3, "SF", x, 1))
            line.Format("06NM%s\n", NumberField(x, "%16.10f").c_str());
    } else if (type == "OB" || type == "SK" || type == "SS" || type == "TR") {
        const char* angleKey = type == "OB" ? "AZ" : "AR";
        double slope = 0.0;
        // A point with a note or a role of its own carries the role before
        // its description, which then holds the code, ':' and the note.
        int role = 0;
        const bool withRole = GetIntField(record, 6, "RO", role, 1) == 1;
        if (GetField(record, 1, "OP", a, 1) & GetField(record, 2, "FP", b, 1)
            & GetDoubleField(record, 3, angleKey, x, 1) & GetDoubleField(record, 4, "ZE", z, 1)
            & GetDoubleField(record, 5, "SD", slope, 1)
            & GetField(record, withRole ? 7 : 6, "--", description, 1)) {
            if (withRole)
                description = CString(PointDescriptionText(description.str()));
            double zenith = AngleToDegrees(z);
            const char* derivation = type == "OB" ? "MC"
                : type == "SK"                    ? "SO"
                : zenith >= 180.0                 ? "F2"
                                                  : "F1";
            line.Format("09%s%s%s%s%s%s%s\n", derivation, TextField(a, false).c_str(),
                TextField(b, false).c_str(), NumberField(slope, "%16.4f").c_str(),
                NumberField(zenith, "%16.7f").c_str(), NumberField(AngleToDegrees(x), "%16.7f").c_str(),
                TextField(description, true).c_str());
        }
    }
    if (!line.IsEmpty())
        ExportLine(line);
    return 1;
}
