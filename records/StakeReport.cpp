// The cut sheet report: a comma-separated text file with one heading line
// and one row per staked point, in the cut sheet format chosen.
#include "records/CRawFile.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_values.h"

#include <cstring>
#include <string>
#include <string_view>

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

// One row of the report, its columns joined by commas. A value the record
// holds as the no-value mark (older files wrote it into offsets and deltas)
// is an empty column, never a number. A text holding a comma or a double
// quote (a description, a point ID) is written in double quotes, a quote
// within doubled, so that a reader of comma-separated text gets it back
// whole and the columns after it stay in place.
struct RowText {
    CString line;
    bool first = true;

    RowText& Text(const CString& text)
    {
        if (!first)
            line += ',';
        first = false;
        const std::string_view value(text.c_str());
        if (value.find_first_of(",\"\r\n") == std::string_view::npos) {
            line += text;
            return *this;
        }
        std::string quoted = "\"";
        for (char ch : value) {
            if (ch == '"')
                quoted += '"';
            quoted += ch;
        }
        quoted += '"';
        line += CString(quoted.c_str());
        return *this;
    }
    RowText& Number(double value)
    {
        CString text;
        // A value that rounds to zero is written 0.0000, never -0.0000.
        if (cogo_is_valid(value))
            text.Format("%.4f", cogo_shown_value(value, 4));
        return Text(text);
    }
    // A slope as run over rise, "1.50:1".
    RowText& Slope(double value)
    {
        CString text;
        if (cogo_is_valid(value))
            text.Format("%.2f:1", cogo_shown_value(value, 2));
        return Text(text);
    }
};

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
    const cogo_point_rec& design = s.design_point;
    const cogo_point_rec& built = s.as_built_point;
    // A cut or fill stands only beside both heights it was taken from: a
    // record of an older file holds one taken from a missing height.
    const double pointCutFill = cogo_is_valid(design.elevation) ? s.cut_fill : cogo_no_value;
    const double lineCutFill = cogo_is_valid(s.grade) && cogo_is_valid(s.elevation) ? s.cut_fill : cogo_no_value;
    RowText row;
    int kind = s.block_kind;
    if (m_reportKind == kPointStake && kind == cogo_stake_point) {
        row.Text(design.id).Text(built.id).Number(pointCutFill).Number(design.north).Number(design.east);
        row.Number(design.elevation).Number(s.delta_north).Number(s.delta_east).Text(design.code).Text(built.code);
    } else if (m_reportKind == kOffsetStake && kind == cogo_stake_offset) {
        row.Number(s.station).Text(OffsetWord(s.offset_direction, 25732)).Number(s.offset_length);
        row.Number(lineCutFill).Number(s.elevation).Number(s.grade).Text(built.code);
    } else if (m_reportKind == kPointAndOffsetStake && kind == cogo_stake_point) {
        row.Text("").Text("").Text("").Text(design.id).Text(built.id).Number(design.north).Number(design.east);
        row.Number(design.elevation).Number(s.elevation).Number(pointCutFill).Number(s.delta_north);
        row.Number(s.delta_east).Text(design.code).Text(built.code);
    } else if (m_reportKind == kPointAndOffsetStake && kind == cogo_stake_offset) {
        row.Number(s.station).Text(OffsetWord(s.offset_direction, 25747)).Number(s.offset_length);
        row.Text(design.id).Text(built.id).Number(design.north).Number(design.east).Number(design.elevation);
        row.Number(s.elevation).Number(lineCutFill).Number(s.delta_north).Number(s.delta_east);
        row.Text(design.code).Text(built.code);
    } else if (m_reportKind == kSlopeStake
        && (kind == cogo_stake_slope || kind == cogo_stake_slope_setback)) {
        bool setback = kind == cogo_stake_slope_setback;
        row.Number(s.station).Text(OffsetWord(s.offset_direction, setback ? 25741 : 25735));
        row.Text(cogo_is_valid(s.hinge_height) ? CutFillWord(s.hinge_height, setback ? 25744 : 25738) : CString());
        row.Slope(s.design_slope);
        if (setback)
            row.Number(s.offset_length);
        else
            row.Text("N/A");
        row.Text(built.id).Number(s.elevation).Number(s.grade).Number(s.ahead_on_station).Number(s.hinge_distance);
        row.Number(s.hinge_height).Number(s.centre_line_distance).Number(s.centre_line_height);
        row.Slope(s.observed_slope).Text(built.code);
    }
    if (!row.line.IsEmpty())
        line = row.line + "\n";
    if (!line.IsEmpty())
        ExportLine(line);
}
