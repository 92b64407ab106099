// The cut sheet report: a comma-separated text file with one heading line
// and one row per staked point, in the cut sheet format chosen.
#include "records/CRawFile.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_values.h"

#include <cstring>

namespace {

// Report kinds (cut sheet formats).
constexpr int kPointStake = 1;
constexpr int kOffsetStake = 2;
constexpr int kPointAndOffsetStake = 3;
constexpr int kSlopeStake = 12;

// The offset direction as a word; `firstId` is the resource id of
// "Center", followed by those of "Right" and "Left".
CString OffsetWord(int direction, UINT firstId)
{
    switch (direction) {
    case 0:
        return LoadStr(firstId, "Center");
    case 1:
        return LoadStr(firstId + 1, "Right");
    case 2:
        return LoadStr(firstId + 2, "Left");
    default:
        return CString();
    }
}

// The cut/fill word of a slope stake from the height to the hinge point;
// `firstId` is the resource id of "Fill", followed by "Cut" and "Grade".
CString CutFillWord(double hingeHeight, UINT firstId)
{
    if (hingeHeight < 0.0)
        return LoadStr(firstId, "Fill");
    if (hingeHeight > 0.0)
        return LoadStr(firstId + 1, "Cut");
    return LoadStr(firstId + 2, "Grade");
}

} // namespace

void CRawFile::WriteStakeReport(const cogo_job_rec* job)
{
    if (!m_outputOpen)
        return;
    CString line;
    if (job == nullptr) {
        switch (m_reportKind) {
        case kPointStake:
            line = LoadStr(25728,
                "Design Pt,As Built Pt,Cut(-)/Fill(+),Design N,Design E,Design El,Delta N,"
                "Delta E,Design Desc,As Built Desc");
            break;
        case kOffsetStake:
            line = LoadStr(25729, "Station,Offset,Offset Length,Cut(-)/Fill(+),Elevation,Grade,Description");
            break;
        case kPointAndOffsetStake:
            line = LoadStr(25731,
                "Station,Offset,Offset Length,Design Pt,As Built Pt,Design N,Design E,Design El,"
                "As Built El,Cut(-)/Fill(+),Delta N,Delta E,Design Desc,As Built Desc");
            break;
        case kSlopeStake:
            line = LoadStr(25730,
                "Station,Offset Direction,Cut/Fill,Design Slope,Offset Length,Pt Name,Actual El,"
                "Design El,Ahead On Station,HD to Hinge Pt,VD to Hinge Pt,HD to Center Line,"
                "VD to Center Line,Observed Slope,Description");
            break;
        default:
            return;
        }
        // Some resource texts of the headings end in a line feed already.
        if (line.IsEmpty() || line[line.GetLength() - 1] != '\n')
            line += '\n';
        ExportLine(line);
        return;
    }

    const cogo_stake_rec& s = job->stake;
    // A row's columns are separated by commas: a description ends at its
    // first one, so that the columns after it stay in place.
    auto forRow = [](const cogo_point_rec& point) {
        cogo_point_rec copy = point;
        if (char* comma = std::strchr(copy.code, ','))
            *comma = '\0';
        return copy;
    };
    // A value that rounds to zero is written 0.0000, never -0.0000.
    auto shown = [](double value) { return cogo_shown_value(value, 4); };
    const cogo_point_rec design = forRow(s.design_point);
    const cogo_point_rec built = forRow(s.as_built_point);
    int kind = s.block_kind;
    if (m_reportKind == kPointStake && kind == cogo_stake_point) {
        line.Format("%s,%s,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%s,%s\n", design.id, built.id, shown(s.cut_fill),
            shown(design.north), shown(design.east), shown(design.elevation), shown(s.delta_north),
            shown(s.delta_east), design.code, built.code);
    } else if (m_reportKind == kOffsetStake && kind == cogo_stake_offset) {
        line.Format("%.4f,%s,%.4f,%.4f,%.4f,%.4f,%s\n", shown(s.station),
            OffsetWord(s.offset_direction, 25732).c_str(), shown(s.offset_length), shown(s.cut_fill),
            shown(s.elevation), shown(s.grade), built.code);
    } else if (m_reportKind == kPointAndOffsetStake && kind == cogo_stake_point) {
        line.Format(",,,%s,%s,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%s,%s\n", design.id, built.id,
            shown(design.north), shown(design.east), shown(design.elevation), shown(s.elevation),
            shown(s.cut_fill), shown(s.delta_north), shown(s.delta_east), design.code, built.code);
    } else if (m_reportKind == kPointAndOffsetStake && kind == cogo_stake_offset) {
        line.Format("%.4f,%s,%.4f,%s,%s,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%s,%s\n", shown(s.station),
            OffsetWord(s.offset_direction, 25747).c_str(), shown(s.offset_length), design.id, built.id,
            shown(design.north), shown(design.east), shown(design.elevation), shown(s.elevation),
            shown(s.cut_fill), shown(s.delta_north), shown(s.delta_east), design.code, built.code);
    } else if (m_reportKind == kSlopeStake
        && (kind == cogo_stake_slope || kind == cogo_stake_slope_setback)) {
        bool setback = kind == cogo_stake_slope_setback;
        CString offsetLength("N/A");
        if (setback)
            offsetLength.Format("%.4f", shown(s.offset_length));
        line.Format("%.4f,%s,%s,%.2f:1,%s,%s,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.2f:1,%s\n",
            shown(s.station), OffsetWord(s.offset_direction, setback ? 25741 : 25735).c_str(),
            CutFillWord(s.hinge_height, setback ? 25744 : 25738).c_str(), s.design_slope,
            offsetLength.c_str(), built.id, shown(s.elevation), shown(s.grade), shown(s.ahead_on_station),
            shown(s.hinge_distance), shown(s.hinge_height), shown(s.centre_line_distance),
            shown(s.centre_line_height), s.observed_slope, built.code);
    }
    if (!line.IsEmpty())
        ExportLine(line);
}
