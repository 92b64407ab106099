/*
 * Shows how far a traverse misses its control and, on request, spreads that error over its legs.
 * ComputeClosure picks the control and the measured point, rebuilds the closing nodes in the
 * definition dialog's list and fills the texts that are shown and written as notes. The balance
 * handlers work from its results, so it must have run before them, and RecordBalance runs it again
 * afterwards. A balance does not move stored points itself: it writes adjusted points to the raw
 * file, whose processing moves them. SetNodeList has to be called before the dialog opens, and the
 * list must outlive it.
 */
#include "measure/CTraverseReportDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "measure/CSetupManager.h"
#include "model/CPointDatabase.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"

#include <cmath>

namespace {

// An angular misclosure below 0.75 seconds of arc is reading noise: it is
// shown and balanced as none.
constexpr double kTraverseAngularNoise = 0.00020833333333333335;

DialogTemplate MakeTraverseReportTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CTraverseReportDlg::IDD);
    t.cx = 163;
    t.cy = 154;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    // Labels and frames that the code never addresses share the ID -1; the empty statics beside
    // them are filled through DoDataExchange.
    const UINT none = static_cast<UINT>(-1);
    // Compact rows: the whole body stays above the bottom button bar on the
    // smallest screens.
    t.AddItem("Static", "Total Length:", none, 6, 14, 56, 8, SS_LEFT);
    t.AddItem("Static", "", CTraverseReportDlg::IdTotalLength, 62, 14, 96, 8, SS_LEFT);
    t.AddItem("Static", "Segments:", none, 6, 23, 56, 8, SS_LEFT);
    t.AddItem("Static", "", CTraverseReportDlg::IdSegments, 62, 23, 96, 8, SS_LEFT);
    t.AddItem("Button", "Horizontal Error", none, 3, 32, 157, 46, BS_GROUPBOX);
    t.AddItem("Static", "Distance:", none, 8, 41, 40, 8, SS_LEFT);
    t.AddItem("Static", "", CTraverseReportDlg::IdHorizontalError, 48, 41, 110, 8, SS_LEFT);
    t.AddItem("Static", "", CTraverseReportDlg::IdDifferences, 48, 50, 110, 8, SS_LEFT);
    t.AddItem("Static", "Angular:", none, 8, 59, 40, 8, SS_LEFT);
    t.AddItem("Static", "", CTraverseReportDlg::IdAngularError, 48, 59, 110, 8, SS_LEFT);
    t.AddItem("Static", "Precision:", none, 8, 68, 40, 8, SS_LEFT);
    t.AddItem("Static", "", CTraverseReportDlg::IdHorizontalPrecision, 48, 68, 110, 8, SS_LEFT);
    t.AddItem("Button", "Vertical Error", none, 3, 79, 157, 28, BS_GROUPBOX);
    t.AddItem("Static", "Distance:", none, 8, 88, 40, 8, SS_LEFT);
    t.AddItem("Static", "", CTraverseReportDlg::IdVerticalError, 48, 88, 110, 8, SS_LEFT);
    t.AddItem("Static", "Precision:", none, 8, 97, 40, 8, SS_LEFT);
    t.AddItem("Static", "", CTraverseReportDlg::IdVerticalPrecision, 48, 97, 110, 8, SS_LEFT);
    // OnInitDialog replaces the captions of these three buttons, so the texts here are not the
    // ones the crew sees.
    t.AddItem("Button", "Adj Bear", CTraverseReportDlg::IdAngleBalance, 3, 109, 51, 14, BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Button", "Adj Vert", CTraverseReportDlg::IdVerticalBalance, 56, 109, 51, 14, BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Button", "Adj Dist", CTraverseReportDlg::IdCompassBalance, 109, 109, 51, 14, BS_PUSHBUTTON | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeTraverseReportTemplate);

// Falls back to a default settings object when the program has none, so that callers can format
// without a null check. The fallback is static because a reference to it is returned.
CUnitsSettings& TraverseReportUnits()
{
    static CUnitsSettings fallback;
    CUnitsSettings* units = GetAppUnitsSettings();
    return units != nullptr ? *units : fallback;
}

CString TraverseDistanceText(double value)
{
    return TraverseReportUnits().FormatDistance(value, 0, 0, 0, -1);
}

// The control's coordinates were copied when it was chosen; a control point
// deleted since then no longer stands for anything to close on.
bool TraverseControlStands(const cogo_point_rec& control, CWnd* owner)
{
    // Only the existence of the ID is checked; the balance goes on with the coordinates already
    // copied. Without a database the control counts as gone.
    CPointDatabase* database = GetAppPointDatabase();
    if (database != nullptr && database->FindPoint(control.id) != nullptr)
        return true;
    CMessageDlg box(LoadStr(25880, "Traverse Balance"), owner);
    CString message;
    message.Format("Control point %s is no longer in the project: the traverse is not balanced.", control.id);
    box.ShowOk(message);
    return false;
}

} // namespace

BEGIN_MESSAGE_MAP(CTraverseReportDlg, CXGDialog)
ON_BN_CLICKED(CTraverseReportDlg::IdCompassBalance, OnCompassBalance)
ON_BN_CLICKED(CTraverseReportDlg::IdAngleBalance, OnAngleBalance)
ON_BN_CLICKED(CTraverseReportDlg::IdVerticalBalance, OnVerticalBalance)
END_MESSAGE_MAP()

CTraverseReportDlg::CTraverseReportDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

CTraverseReportDlg::~CTraverseReportDlg() = default;

// The texts only travel to the screen: UpdateControls calls UpdateData with FALSE, and nothing
// here reads the controls back.
void CTraverseReportDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Text(dx, IdTotalLength, m_totalLengthText);
    DDX_Text(dx, IdSegments, m_segmentsText);
    DDX_Text(dx, IdHorizontalError, m_horizontalErrorText);
    DDX_Text(dx, IdDifferences, m_differencesText);
    DDX_Text(dx, IdAngularError, m_angularText);
    DDX_Text(dx, IdVerticalPrecision, m_verticalPrecisionText);
    DDX_Text(dx, IdHorizontalPrecision, m_horizontalPrecisionText);
    DDX_Text(dx, IdVerticalError, m_verticalErrorText);
}

BOOL CTraverseReportDlg::OnInitDialog()
{
    SetCaption(LoadStr(25852, "Traverse Report"));
    SetButtonLayout(2);
    SetHelpTopic("traverse_report.htm");
    CXGDialog::OnInitDialog();
    struct ButtonText {
        CToolButton* button;
        UINT id;
        CString text;
        CString tooltip;
    };
    const ButtonText buttons[] = {
        { &m_compassButton, IdCompassBalance, LoadStr(25855, "Comp Bal"),
            LoadStr(25854, "Close Traverse by Adjusting Distances") },
        { &m_verticalButton, IdVerticalBalance, LoadStr(25857, "Vert Bal"),
            LoadStr(25856, "Close Traverse in Vertical Component") },
        { &m_angleButton, IdAngleBalance, LoadStr(25859, "Ang Bal"),
            LoadStr(25858, "Close Traverse by Adjusting Angles") },
    };
    for (const ButtonText& b : buttons) {
        b.button->SubclassDlgItem(b.id, this);
        b.button->Configure(this, 0, 0, b.tooltip, FALSE, FALSE, 0, FALSE);
        b.button->SetWindowText(b.text);
    }
    m_block = CTraverseDefDlg::GetTraverseBlock();
    m_closable = 0;
    m_angleClosable = 0;
    if (m_block != nullptr) {
        // One control of either kind is enough for the distance and height closure. The angle
        // needs the occupy control, so without it the angle button stays off even when a foresight
        // control is set.
        m_closable = CTraverseDefDlg::IsEmptyRecord(m_block->occupy_control_point)
                && CTraverseDefDlg::IsEmptyRecord(m_block->foresight_control_point)
            ? 0
            : 1;
        m_angleClosable = CTraverseDefDlg::IsEmptyRecord(m_block->occupy_control_point) ? 0 : 1;
    }
    if (m_closable == 0) {
        m_compassButton.EnableWindow(FALSE);
        m_verticalButton.EnableWindow(FALSE);
    }
    if (m_closable == 0 || m_angleClosable == 0)
        m_angleButton.EnableWindow(FALSE);
    // Comes last because it reads m_closable and m_angleClosable and writes to the controls.
    ComputeClosure();
    return TRUE;
}

// Calls visit with the indexes of the two ends of each leg whose far node has a listed type.
// Walking starts at the type 1 node, so a start backsight is never an end. An unlisted node is
// passed over and does not become the start of the next leg. For node types 0, 1, 2, 3, 4 the list
// { 2, 3, 5 } gives the legs 1-2 and 2-3, and adding 4 gives 3-4 as well. The visitor may change
// nodes, as the angle balance does, but should not add or remove any.
void CTraverseReportDlg::ForEachLeg(const std::vector<int>& legTypes, const std::function<void(int, int)>& visit) const
{
    if (m_nodes == nullptr)
        return;
    int previous = -1;
    for (int i = 0; i < static_cast<int>(m_nodes->size()); ++i) {
        const int type = (*m_nodes)[i].type;
        if (type == 1) {
            previous = i;
            continue;
        }
        bool isLeg = false;
        for (int legType : legTypes)
            isLeg = isLeg || legType == type;
        if (!isLeg)
            continue;
        if (previous >= 0)
            visit(previous, i);
        previous = i;
    }
}

// Can be run any number of times on the same list, because it first takes back the closing node of
// the previous run. Without a block or a list it returns and leaves the earlier texts as they are.
void CTraverseReportDlg::ComputeClosure()
{
    if (m_block == nullptr)
        m_block = CTraverseDefDlg::GetTraverseBlock();
    if (m_block == nullptr || m_nodes == nullptr)
        return;
    cogo_traverse_block& block = *m_block;
    CUnitsSettings& units = TraverseReportUnits();

    m_control = &block.occupy_control_point;
    m_measured = &block.last_occupied;
    // The occupied station is compared with its control unless the foresight point is to close or
    // there is no occupy control. Both pointers lead into the block, so their contents change when
    // processing rewrites it.
    if (CTraverseDefDlg::IsEmptyRecord(block.occupy_control_point) || block.closing_method == 5) {
        m_control = &block.foresight_control_point;
        m_measured = &block.last_foresight;
    }

    // The closing nodes of an earlier computation give way to new ones.
    std::vector<TraverseNode>& nodes = *m_nodes;
    if (nodes.size() > 1 && (nodes.back().type == 3 || nodes.back().type == 4 || nodes.back().type == 5)) {
        nodes.pop_back();
        // The node uncovered is the last station, which may have been marked 3 as the closing one.
        // Back at type 2 it meets the condition below, so just one closing node is added again and
        // repeated runs do not lengthen the list.
        nodes.back().type = 2;
    }
    // (A traverse without a foresight shot has no closing point to add.)
    if (!nodes.empty() && nodes.back().type == 2 && cogo_point_has_position(&block.last_foresight)) {
        TraverseNode closing {};
        closing.point = block.last_foresight;
        closing.observation = { cogo_no_value, cogo_no_value, cogo_no_value, cogo_no_value };
        // Stations 1, 2, 2 become 1, 2, 3, 4 when the occupy point or a direction closes, and 1,
        // 2, 3, 5 when the foresight point closes. Without an occupy control the foresight itself
        // is the closing node, giving 1, 2, 2, 3.
        if (!CTraverseDefDlg::IsEmptyRecord(block.occupy_control_point)) {
            nodes.back().type = 3;
            closing.type = block.closing_method == 4 ? 4 : 5;
        } else {
            closing.type = 3;
        }
        nodes.push_back(closing);
    }

    m_totalLength = 0.0;
    int segments = 0;
    // Type 4 is left out: a foresight that only gives the closing direction is not part of the
    // length walked. The compass and vertical balances must use the same types, since they divide
    // by this total.
    ForEachLeg({ 2, 3, 5 }, [&](int from, int to) {
        m_totalLength += cogo_distance(&nodes[from].point, &nodes[to].point);
        ++segments;
    });
    m_totalLengthText = TraverseDistanceText(m_totalLength);
    m_segmentsText.Format("%d", segments);

    // Without a measured position (no traverse shot yet) there is nothing
    // to compare the control with.
    if (m_closable && cogo_point_has_position(m_control) && cogo_point_has_position(m_measured)) {
        const double distance = cogo_distance(m_control, m_measured);
        // The direction runs from the control to the measured point, and the differences below are
        // measured minus control. With the control at north 100.00 and the measured point at
        // 100.03, dN is 0.03. The vertical error further down has the opposite sign, control minus
        // measured.
        m_horizontalErrorText.Format("%s %s", static_cast<const char*>(TraverseDistanceText(distance)),
            static_cast<const char*>(units.FormatDirection(cogo_azimuth(m_control, m_measured))));
        m_differencesText.Format(LoadFormatStr(25863, "dN=%s dE=%s"),
            static_cast<const char*>(TraverseDistanceText(m_measured->north - m_control->north)),
            static_cast<const char*>(TraverseDistanceText(m_measured->east - m_control->east)));
        if (m_angleClosable) {
            // Compares the control bearing with the direction actually measured from the last
            // station to the last foresight.
            m_angularError = cogo_angle_difference(
                block.control_bearing, cogo_azimuth(&block.last_occupied, &block.last_foresight));
            // An invalid difference becomes zero too, so the angle balance then has nothing to
            // spread.
            if (!cogo_is_valid(m_angularError) || std::fabs(m_angularError) < kTraverseAngularNoise)
                m_angularError = 0.0;
            m_angularText = units.FormatAngle(m_angularError, 0, 0, 0, -1);
        } else {
            m_angularText = LoadStr(25864, "No Comparison");
        }
        // An error that shows as zero is none: a computed position's
        // rounding residue would otherwise read as a precision of 1:10^14.
        const CString zero = TraverseDistanceText(0.0);
        // The precision is the length walked for one unit of error: 500 of length with an error of
        // 0.05 reads 1:10000. The test against zero comes first because it guards the division.
        if (distance != 0.0 && TraverseDistanceText(distance) != zero)
            m_horizontalPrecisionText.Format("1:%.0f", m_totalLength / distance);
        else
            m_horizontalPrecisionText = LoadStr(25865, "No Error");

        // A control or closing point without an elevation has no vertical
        // error to show.
        const bool heights = cogo_is_valid(m_control->elevation) && cogo_is_valid(m_measured->elevation);
        const double vertical = heights ? m_control->elevation - m_measured->elevation : 0.0;
        m_verticalErrorText = heights ? TraverseDistanceText(vertical) : LoadStr(25864, "No Comparison");
        if (!heights)
            m_verticalPrecisionText = LoadStr(25864, "No Comparison");
        else if (vertical != 0.0 && TraverseDistanceText(std::fabs(vertical)) != zero)
            m_verticalPrecisionText.Format("1:%.0f", m_totalLength / std::fabs(vertical));
        else
            m_verticalPrecisionText = LoadStr(25868, "No Error");
    } else {
        m_horizontalPrecisionText = LoadStr(25860, "Not Closed");
        m_horizontalErrorText = LoadStr(25861, "Not Closed");
        m_differencesText.Empty();
        m_angularText = LoadStr(25862, "Not Closed");
        m_verticalErrorText = LoadStr(25866, "Not Closed");
        m_verticalPrecisionText = LoadStr(25867, "Not Closed");
    }
    UpdateControls();
}

// ComputeClosure may fill the texts while there is no window; they are then kept in the members,
// and UpdateData is not called without its controls.
void CTraverseReportDlg::UpdateControls()
{
    if (GetSafeHwnd() != nullptr)
        UpdateData(FALSE);
}

// Writes the texts of the last ComputeClosure instead of computing anew, so the notes agree with
// what the screen showed.
void CTraverseReportDlg::WriteReport()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || m_block == nullptr)
        return;
    CRawFile* raw = app->GetRawFile();
    const cogo_traverse_block& block = *m_block;
    raw->WriteNote(LoadStr(25869, "Traverse Report"));
    raw->WriteNote(LoadStr(25870, "  Total Length:              ") + m_totalLengthText);
    raw->WriteNote(LoadStr(25871, "  Segments:                  ") + m_segmentsText);
    const bool occupySet = !CTraverseDefDlg::IsEmptyRecord(block.occupy_control_point);
    const bool foresightSet = !CTraverseDefDlg::IsEmptyRecord(block.foresight_control_point);
    if (occupySet || foresightSet) {
        CString line;
        // Without a foresight control point the closing direction came from the bearing, so the
        // bearing is noted in its place. Both lines are skipped when no control is set.
        if (foresightSet)
            line.Format(LoadFormatStr(25872, "  Foresight control point:   %s"), block.foresight_control_point.id);
        else
            line.Format(LoadFormatStr(25873, "  Foresight control bearing: %s"),
                static_cast<const char*>(TraverseReportUnits().FormatDirection(block.control_bearing)));
        raw->WriteNote(line);
        if (occupySet) {
            line.Format(LoadFormatStr(25874, "  Occupy control point:      %s"), block.occupy_control_point.id);
            raw->WriteNote(line);
        }
    }
    raw->WriteNote(LoadStr(25875, "  Horizontal Distance Error: ") + m_horizontalErrorText);
    raw->WriteNote(CString("                             ") + m_differencesText);
    raw->WriteNote(LoadStr(25876, "  Horizontal Angular Error:  ") + m_angularText);
    raw->WriteNote(LoadStr(25877, "  Horizontal Precision:      ") + m_horizontalPrecisionText);
    raw->WriteNote(LoadStr(25878, "  Vertical Distance Error:   ") + m_verticalErrorText);
    raw->WriteNote(LoadStr(25879, "  Vertical Precision:        ") + m_verticalPrecisionText);
}

// Closing the dialog is what puts the final report into the raw file. After a balance this adds
// the closure reached, next to the one RecordBalance wrote before it.
void CTraverseReportDlg::OnCancel()
{
    WriteReport();
    CXGDialog::OnCancel();
}

// Holds what the compass and vertical balances rely on: after true, the control and measured
// pointers are set, both points have positions, the control is still stored and m_totalLength can
// be divided by. Apart from the null case, each refusal is explained to the crew.
bool CTraverseReportDlg::CanBalanceByLength()
{
    CMessageDlg box(LoadStr(25880, "Traverse Balance"), this);
    if (m_nodes == nullptr || m_block == nullptr || m_control == nullptr || m_measured == nullptr)
        return false;
    if (!TraverseControlStands(*m_control, this))
        return false;
    if (!cogo_point_has_position(m_control) || !cogo_point_has_position(m_measured)) {
        box.ShowOk("The traverse has no closing point to compare with its control: it is not balanced.");
        return false;
    }
    // A traverse without length has no proportion to distribute by.
    if (!(m_totalLength > 0.0)) {
        box.ShowOk("The traverse has no length: it is not balanced.");
        return false;
    }
    return true;
}

// Asks, records and processes one balance, while the caller's adjust function writes the points.
// It returns false both when the crew declines and when writing fails, so a caller that changed
// its own data must undo that on false. Adjust runs inside the grouped write, after the title
// note, and should write only to the file it is handed.
bool CTraverseReportDlg::RecordBalance(UINT titleId, const char* title, UINT questionId, const char* question,
    UINT noteId, const char* note, const std::function<void(CRawFile*)>& adjust)
{
    CKestrelwickApp* app = GetApp();
    CMessageDlg box(LoadStr(titleId, title), this);
    box.SetHelpTopic("traverse_adjustment.htm");
    // A balance moves the traverse's stored points: the question opens on No.
    if (m_block == nullptr || box.AskBeforeLosing(LoadStr(questionId, question)) != 1 || app == nullptr)
        return false;
    // The report goes in ahead of the balance, because the closure before adjustment can no longer
    // be computed once the points have moved.
    WriteReport();
    CRawFile* raw = app->GetRawFile();
    // Processing rebuilds the traverse block from the raw file; the crew's
    // choice of controls survives it.
    const cogo_point_rec occupy = m_block->occupy_control_point;
    const cogo_point_rec foresight = m_block->foresight_control_point;
    const double bearing = m_block->control_bearing;
    // The balance's adjusted points are one change: a disk that fills part
    // way through must not leave a traverse balanced in part in the raw
    // file, which every rebuild would replay; and the records and the
    // processing that moves the points are one action, which the next open
    // completes when it was cut between.
    const int written = raw->RecordThenProcess(
        [&](CRawFile* records) {
            return records->WriteTogether(
                [&](CRawFile* together) {
                    together->WriteNote(LoadStr(noteId, note));
                    adjust(together);
                },
                true);
        },
        0);
    if (written != 1) {
        CMessageDlg refused(LoadStr(titleId, title), this);
        refused.ShowOk("The traverse is not balanced: " + raw->DescribeWriteFailure()
            + ". Nothing of the balance was recorded; the project is as it was.");
        return false;
    }
    // The controls have to be back in the block before ComputeClosure, which picks its control and
    // compares the bearing from them.
    m_block->occupy_control_point = occupy;
    m_block->foresight_control_point = foresight;
    m_block->control_bearing = bearing;
    ComputeClosure();
    return true;
}

// Shifts each point by the misclosure in proportion to the length walked so far. With the measured
// point 0.10 too far north and legs of 50, 30 and 20, the shifts in north are -0.05, -0.08 and
// -0.10.
void CTraverseReportDlg::OnCompassBalance()
{
    if (!CanBalanceByLength())
        return;
    // Copies, because m_control and m_measured point into the block, which processing rewrites.
    const cogo_point_rec control = *m_control;
    const cogo_point_rec measured = *m_measured;
    const int method = m_block->closing_method;
    RecordBalance(25880, "Traverse Balance", 25881, "Perform a compass balance to the traverse?", 25882,
        "Traverse Compass Balance", [&](CRawFile* raw) {
            double cN = 0.0;
            double cE = 0.0;
            ForEachLeg({ 2, 3, 5 }, [&](int from, int to) {
                // The nodes are only read and the shifted point goes into a copy, so each distance
                // comes from the unadjusted traverse and the shares add up to the whole
                // misclosure.
                const TraverseNode& node = (*m_nodes)[to];
                const double d = cogo_distance(&(*m_nodes)[from].point, &node.point);
                cN += d / m_totalLength * (control.north - measured.north);
                cE += d / m_totalLength * (control.east - measured.east);
                cogo_point_rec adjusted = node.point;
                // Stations in between take the running shift. With method 5 so does a type 3 node,
                // being the last station before the closing foresight. The node that closes is set
                // to the control's coordinates directly, which leaves no rounding residue.
                if (node.type == 2 || (node.type == 3 && method == 5)) {
                    adjusted.north = node.point.north + cN;
                    adjusted.east = node.point.east + cE;
                } else {
                    adjusted.north = control.north;
                    adjusted.east = control.east;
                }
                raw->WriteAdjustedPoint(&adjusted);
            });
        });
}

// Turns the legs instead of shifting the points, keeping each leg's length. The first pass notes
// the azimuth and distance of every leg; the second lays the legs out again from the start
// station. They cannot be merged, because the second moves the point from which the next leg is
// measured.
void CTraverseReportDlg::OnAngleBalance()
{
    if (m_nodes == nullptr || m_block == nullptr || m_angleClosable == 0)
        return;
    if (!TraverseControlStands(m_block->occupy_control_point, this))
        return;
    std::vector<TraverseNode>& nodes = *m_nodes;
    // The nodes take the balance; they are as they were when it could not
    // be recorded.
    const std::vector<TraverseNode> unbalanced = nodes;
    // Type 4 is included here, unlike in the other balances: the closing direction is a leg to be
    // turned even though it adds no length.
    const std::vector<int> legTypes = { 2, 3, 4, 5 };
    const bool recorded = RecordBalance(25883, "Traverse Balance", 25884,
        "Perform an angle balance to the traverse?", 25885, "Traverse Angle Balance", [&](CRawFile* raw) {
            int legs = 0;
            ForEachLeg(legTypes, [&](int from, int to) {
                TraverseNode& node = nodes[to];
                node.observation.horizontal_angle = cogo_azimuth(&nodes[from].point, &node.point);
                node.observation.slope_distance = cogo_distance(&nodes[from].point, &node.point);
                node.observation.zenith_angle = cogo_no_value;
                ++legs;
            });
            // The misclosure is spread over the legs walked, so that it is removed
            // whole whether or not the traverse began with a backsight point.
            const double share = legs > 0 ? m_angularError / legs : 0.0;
            double t = 0.0;
            ForEachLeg(legTypes, [&](int from, int to) {
                TraverseNode& node = nodes[to];
                t -= share;
                const double elevation = node.point.elevation;
                // A closing foresight of type 4 or 5 is laid out on the control bearing itself, so
                // the traverse ends exactly in the required direction.
                const double azimuth = (node.type == 2 || node.type == 3)
                    ? node.observation.horizontal_angle + t
                    : m_block->control_bearing;
                // The start of the leg is the point as already moved by the previous step, and the
                // result overwrites this node for the next one. The elevation is put back
                // afterwards, so this balance changes the position in plan only.
                cogo_point_by_bearing(
                    &nodes[from].point, azimuth, node.observation.slope_distance, &node.point);
                node.point.elevation = elevation;
                raw->WriteAdjustedPoint(&node.point);
            });
        });
    // Covers a declined question and a failed write alike; otherwise the list could show a balance
    // that the raw file does not hold.
    if (!recorded)
        nodes = unbalanced;
}

// Spreads the height error by length walked and leaves north and east alone. With the control at
// 50.00, the measured point at 50.06 and legs of 40 and 60, the corrections are -0.024 and -0.06.
void CTraverseReportDlg::OnVerticalBalance()
{
    if (!CanBalanceByLength())
        return;
    // Has to follow CanBalanceByLength, which rules out null pointers. A position in plan does not
    // imply an elevation, and an unset one would be spread over every point.
    if (!cogo_is_valid(m_control->elevation) || !cogo_is_valid(m_measured->elevation)) {
        CMessageDlg box(LoadStr(25886, "Traverse Balance"), this);
        box.ShowOk("The control point or the closing point has no elevation: the traverse is not balanced vertically.");
        return;
    }
    const cogo_point_rec control = *m_control;
    const cogo_point_rec measured = *m_measured;
    const int method = m_block->closing_method;
    RecordBalance(25886, "Traverse Balance", 25887, "Perform a vertical balance to the traverse?", 25888,
        "Traverse Vertical Balance", [&](CRawFile* raw) {
            double cZ = 0.0;
            ForEachLeg({ 2, 3, 5 }, [&](int from, int to) {
                const TraverseNode& node = (*m_nodes)[to];
                const double d = cogo_distance(&(*m_nodes)[from].point, &node.point);
                cZ += d / m_totalLength * (control.elevation - measured.elevation);
                cogo_point_rec adjusted = node.point;
                // The same division as in the compass balance: points on the way take the running
                // correction, the closing one takes the control's elevation as it is.
                if (node.type == 2 || (node.type == 3 && method == 5))
                    adjusted.elevation = node.point.elevation + cZ;
                else
                    adjusted.elevation = control.elevation;
                raw->WriteAdjustedPoint(&adjusted);
            });
        });
}
