/*
 * Divides one figure segment into pieces, by number of parts, by distance or, on an arc, by angle.
 * A change of segment, method or value runs through ShowValue or DrawPreview, which recomputes the
 * stations, marks them on the map and sets the flag that Partition and its button depend on.
 * Partition computes the same stations again, stores a point at each and writes their raw records,
 * and only then builds a new figure and deletes the old one. SetSegment must come first: until it
 * has set up the controls, text from the value box is ignored.
 */
#include "records/CLinePartitionToolbar.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_point.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCUpdateLock.h"
#include "mapview/CNDCView.h"
#include "measure/CSetupManager.h"
#include "measure/PointStoreAction.h"
#include "model/CPointDatabase.h"
#include "records/CFigureDatabase.h"
#include "records/CRawFile.h"
#include "records/FigureToolIcons.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"

#include <cmath>
#include <cstring>
#include <optional>

IMPLEMENT_DYNCREATE(CLinePartitionToolbar, CXGToolbar)

namespace {

// The circumference factor the partition has always used (not full-
// precision 2 pi), so that angle intervals give the stations they gave.
constexpr double kTwoPi = 6.2831853071796;
// Compared with the central angle of a piece in radians, to tell whether that piece is longer than
// half a circle. Interval lengths use kTwoPi instead.
constexpr double kPi = 3.14159265358979323846;
constexpr int kRoleUserEntered = 6;
// The preview is cleared and rebuilt under this one name, so a new preview replaces the last one
// instead of adding to it.
constexpr const char* kLinePartitionSketch = "linepartition";

// The two buttons are owner-drawn and have no caption here; SetSegment attaches the button objects
// and gives them their icons.
DialogTemplate MakePartitionTemplate()
{
    DialogTemplate t;
    t.id = CLinePartitionToolbar::IDD;
    t.cx = 200;
    t.cy = 40;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.AddItem("Static", "Method", CLinePartitionToolbar::IDC_METHOD_LABEL, 3, 4, 45, 10, SS_LEFT);
    t.AddItem("Static", "Partition", CLinePartitionToolbar::IDC_PARTITION_LABEL, 3, 24, 45, 10, SS_LEFT);
    t.AddItem("ComboBox", "", CLinePartitionToolbar::IDC_METHOD, 50, 2, 90, 60,
        CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    t.AddItem("Edit", "", CLinePartitionToolbar::IDC_VALUE, 50, 22, 90, 14, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Button", "", CLinePartitionToolbar::IDC_PARTITION, 142, 1, 56, 18, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "", CLinePartitionToolbar::IDC_CANCEL, 142, 21, 56, 18, BS_OWNERDRAW | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakePartitionTemplate);

CKestrelwickApp* App()
{
    return GetApp();
}

// Turns the type of an existing node back into the command that adds such a node to a figure. The
// major flag is set for the long-way arc centre alone, so FigureNodeArcCentreMajor gives
// LineCommandArcByCentre with 1. A type that is not listed becomes a straight line.
int LineCommandForNode(int type, int* major)
{
    *major = 0;
    switch (type) {
    case FigureNodeArcCentre: return LineCommandArcByCentre;
    case FigureNodeArcCentreMajor: *major = 1; return LineCommandArcByCentre;
    case FigureNodeOnArc: return LineCommandArcThroughPoint;
    case FigureNodeSpline: return LineCommandSpline;
    default: return LineCommandStraight;
    }
}

// Gives the record a free point ID: the current point ID, moved on past
// IDs already in use (a stale current ID must not make the node refer to
// another point). False when no free ID can be had.
bool TakeFreePointId(CSetupManager* setup, CPointDatabase* points, cogo_point_rec* record)
{
    // Sized like the record's ID field, because the whole buffer is copied into that field at the
    // end.
    char id[sizeof record->id] = "";
    setup->GetCurrentPointId(id);
    if (id[0] != '\0' && points->FindPoint(id) != nullptr) {
        setup->SetNextPointIdText(CString(id));
        setup->GetCurrentPointId(id);
    }
    // Checked again because the ID obtained after moving on may itself be empty or in use. The
    // record is left untouched on failure.
    if (id[0] == '\0' || points->FindPoint(id) != nullptr)
        return false;
    std::memcpy(record->id, id, sizeof record->id);
    return true;
}

} // namespace

BEGIN_MESSAGE_MAP(CLinePartitionToolbar, CXGToolbar)
ON_WM_PAINT()
ON_UPDATE_COMMAND_UI(CLinePartitionToolbar::IDC_PARTITION, OnUpdateOwnState)
ON_UPDATE_COMMAND_UI(CLinePartitionToolbar::IDC_CANCEL, OnUpdateOwnState)
END_MESSAGE_MAP()

CLinePartitionToolbar::CLinePartitionToolbar()
    : CLandXmlElement(nullptr)
{
    RegisterFigureToolIcons();
}

CLinePartitionToolbar::~CLinePartitionToolbar() = default;

// Runs through the UpdateData call in the first SetSegment. The two command buttons are not
// attached here; SetSegment subclasses them itself.
void CLinePartitionToolbar::DoDataExchange(CDataExchange* dx)
{
    CXGToolbar::DoDataExchange(dx);
    DDX_Control(dx, IDC_METHOD_LABEL, m_methodLabel);
    DDX_Control(dx, IDC_PARTITION_LABEL, m_partitionLabel);
    DDX_Control(dx, IDC_METHOD, m_methodList);
    DDX_Control(dx, IDC_VALUE, m_valueBox);
    DDX_Text(dx, IDC_VALUE, m_valueText);
}

// ------------------------------------------------------------- stations

std::vector<double> CLinePartitionToolbar::ComputeStations(
    const FigureNode* node, int method, double value, bool* canPartition)
{
    // Gives the distances from the segment's start at which it is to be divided, without the start
    // or the end. The result is empty and the flag false for a null node, a node with no
    // successor, a value that is not finite or one out of range for the method. Only the arguments
    // are used, so the preview and Partition get the same stations from the same input.
    std::vector<double> stations;
    bool can = false;
    if (node != nullptr && node->next != nullptr && std::isfinite(value)) {
        const double length = CFigureDatabase::GetSegmentLength(node, true);
        switch (method) {
        case MethodEqual:
            // At least two parts are needed. A length of 100 in 4 parts gives a step of 25 and the
            // stations 25, 50 and 75. The step divides by the value itself, so the parts are equal
            // only for a whole number, which OnValueText ensures by rounding down.
            if (value >= 2.0) {
                can = true;
                const double step = length / value;
                const int parts = static_cast<int>(std::floor(value));
                for (int i = 1; i <= parts - 1; ++i)
                    stations.push_back(i * step);
            }
            break;
        case MethodDistance:
            // The pieces are measured from the start, and the last one takes what is left: a
            // length of 100 at intervals of 30 gives 30, 60 and 90, with a last piece of 10. An
            // interval as long as the segment would divide nothing and is refused.
            if (value > 0.0 && value < length) {
                can = true;
                for (int i = 1; i * value < length; ++i)
                    stations.push_back(i * value);
            }
            break;
        case MethodAngle: {
            double radius = 0.0;
            // A segment without a usable radius has no central angle, so the flag stays false; the
            // test also keeps zero out of the division below.
            if (!CFigureDatabase::GetSegmentRadius(node, &radius) || !(radius > 0.0))
                break;
            // The angle, in degrees, is turned into a length along the arc. With radius 100 and an
            // arc of 157.08, the circumference is 628.32 and the central angle 90; an interval of
            // 40 gives a step of 69.81 and the stations 69.81 and 139.63.
            const double circumference = radius * kTwoPi;
            const double centralAngle = length / circumference * 360.0;
            if (value > 0.0 && value < centralAngle) {
                can = true;
                const double step = value / 360.0 * circumference;
                for (int i = 1; i * step < length; ++i)
                    stations.push_back(i * step);
            }
            break;
        }
        default:
            break;
        }
    }
    if (canPartition != nullptr)
        *canPartition = can;
    return stations;
}

// ----------------------------------------------------------- the segment

void CLinePartitionToolbar::SetSegment(FigureNode* node)
{
    // Set before anything else, because the preview drawn further down reads the segment from this
    // field.
    m_selectedNode = node;
    // One-time setup, done at the first call with a window. The flag is raised last, so changes
    // the setup itself makes to the value box are not taken for typing.
    if (m_keyboardHandling == 0 && GetSafeHwnd()) {
        UpdateData(FALSE);
        m_partitionButton.SubclassDlgItem(IDC_PARTITION, this);
        m_cancelButton.SubclassDlgItem(IDC_CANCEL, this);
        m_partitionButton.Configure(this, IDC_PARTITION, 559, "", FALSE, FALSE, 0, FALSE);
        m_partitionButton.SetIconId(559);
        m_cancelButton.Configure(this, IDC_CANCEL, 593, "", FALSE, FALSE, 0, FALSE);
        m_cancelButton.SetIconId(593);
        // Escape cancels as the Cancel button does.
        m_escapeCommand = IDC_CANCEL;
        m_keyboardHandling = 1;
    }
    const int type = CFigureDatabase::GetSegmentType(node);
    if (m_methodList.GetSafeHwnd()) {
        // The list is refilled for each segment because the angle method is offered on arcs only.
        // The method used last is selected again where the list still has it.
        m_methodList.ResetContent();
        m_methodList.AddItem(LoadStr(25830, "Equal Partitions"), MethodEqual);
        m_methodList.AddItem(LoadStr(25831, "By Distance"), MethodDistance);
        if (type == FigureNodeArcCentre || type == FigureNodeArcCentreMajor || type == FigureNodeOnArc)
            m_methodList.AddItem(LoadStr(25832, "By Angle"), MethodAngle);
        m_methodList.SelectValue(m_method, 0);
    } else if (m_method == MethodAngle && type != FigureNodeArcCentre && type != FigureNodeArcCentreMajor) {
        m_method = MethodDistance;
    }
    OnMethodChange();
    // Splines, arcs through a point and negative types are not partitioned here: Cancel goes
    // straight back to the line tool with the same node.
    if (type == FigureNodeSpline || type == FigureNodeOnArc || type < 0)
        Cancel();
    else
        ShowValue();
    // The controls are not moved now; the next paint sees this flag and calls Layout.
    m_rearrange = 1;
}

void CLinePartitionToolbar::OnMethodChange()
{
    if (m_methodList.GetSafeHwnd()) {
        const int selected = m_methodList.GetSelectedValue();
        if (selected >= 0)
            m_method = selected;
    }
    // Each change of method, and so each new segment, starts again from 2, since a number of parts
    // means nothing as a distance or an angle.
    m_value = 2.0;
    // Indexed by the method, so the order must follow the method values, and a new method needs an
    // entry here.
    static const int kActions[] = { 256, 260, 258 };
    if (m_valueBox.GetSafeHwnd())
        m_valueBox.SetActions(kActions[m_method], nullptr);
    ShowValue();
}

// Called for each change of the text and once more when the box loses the focus. While typing,
// only the preview follows, so the text under the cursor is not rewritten; on leaving, ShowValue
// puts the formatted value in the box.
void CLinePartitionToolbar::OnValueText(bool leaving)
{
    if (m_keyboardHandling == 0)
        return;
    // The box shows the value rounded: left without typing, the value keeps
    // its digits.
    if (leaving && !m_valueBox.IsEditedFrom(m_shownValueText))
        return;
    CString text;
    if (m_valueBox.GetSafeHwnd())
        m_valueBox.GetTextWithoutHint(text);
    m_valueText = text;
    CUnitsSettings* units = GetAppUnitsSettings();
    // While typing, a text that is no value yet ("-") says nothing until the
    // box is left.
    std::optional<CUnitsSettings::TypingScope> typing;
    if (!leaving && units != nullptr)
        typing.emplace(*units);
    switch (m_method) {
    case MethodEqual:
        // A part count is rounded down, so 3.7 becomes 3. Text that yields less than 2 makes the
        // preview turn the Partition button off.
        m_value = std::floor(CUnitsSettings::ParseLeadingNumber(text));
        break;
    case MethodDistance:
        m_value = units != nullptr ? units->ParseDistance(text, 0, 0) : CUnitsSettings::ParseLeadingNumber(text);
        break;
    default:
        m_value = units != nullptr ? units->ParseAngle(text, 0, 0) : CUnitsSettings::ParseLeadingNumber(text);
        break;
    }
    if (leaving)
        ShowValue();
    else
        DrawPreview(0);
}

void CLinePartitionToolbar::ShowValue()
{
    CUnitsSettings* units = GetAppUnitsSettings();
    // Zero is shown as an empty box. The text is also kept in m_shownValueText, against which
    // OnValueText checks whether the user has typed anything.
    if (m_value == 0.0)
        m_valueText.Empty();
    else if (m_method == MethodEqual)
        m_valueText.Format("%.0f", m_value);
    else if (units == nullptr)
        m_valueText.Format("%g", m_value);
    else if (m_method == MethodDistance)
        m_valueText = units->FormatDistance(m_value, 0, 0, 0, -1);
    else
        m_valueText = units->FormatAngle(m_value, 0, 0, 0, -1);
    m_shownValueText = m_valueText;
    if (m_valueBox.GetSafeHwnd()) {
        // Writing the box must not read the rounded text back as the value.
        const int keyboard = m_keyboardHandling;
        m_keyboardHandling = 0;
        m_valueBox.SetWindowText(m_valueText);
        m_keyboardHandling = keyboard;
    }
    DrawPreview(0);
}

// Starts by dropping the flag, the stations and the old marks, so every path that shows nothing
// also leaves Partition disabled. A nonzero argument only clears.
void CLinePartitionToolbar::DrawPreview(int clear)
{
    m_canPartition = 0;
    m_previewStations.clear();
    CKestrelwickApp* app = App();
    CNDCView* view = app != nullptr ? app->GetMapView() : nullptr;
    CNDCModel* model = view != nullptr ? app->GetMapModel() : nullptr;
    if (model != nullptr)
        model->ClearSketch(kLinePartitionSketch);
    const bool show = clear == 0 && m_selectedNode != nullptr && app != nullptr
        && app->GetMainFrame()->GetToolbarMode() == 27;
    if (show) {
        SceneKey sketch = kSceneNoKey;
        if (model != nullptr) {
            sketch = model->ResetSketch(kLinePartitionSketch);
            const SceneKey styled = model->CreateStyledSubsegment(sketch, 1, "----", 2);
            if (CFigureDatabase* figures = GetAppFigureDatabase())
                figures->DrawSegment(m_selectedNode, styled, true);
        }
        const int type = CFigureDatabase::GetSegmentType(m_selectedNode);
        // Only straight segments and arcs given by their centre get stations; for other types the
        // flag stays 0 and Partition returns at once. The stations are computed even without a map
        // model, since the flag does not depend on drawing.
        if (type == FigureNodeStraight || type == FigureNodeArcCentre || type == FigureNodeArcCentreMajor) {
            bool can = false;
            m_previewStations = ComputeStations(m_selectedNode, m_method, m_value, &can);
            m_canPartition = can ? 1 : 0;
            for (double station : m_previewStations) {
                cogo_point_rec point;
                cogo_point_init(&point);
                if (model != nullptr && sketch != kSceneNoKey
                    && CFigureDatabase::PointAtStationOnSegment(m_selectedNode, station, 0.0, &point))
                    model->InsertSketchMarker(sketch, &point, 5, "(*)", 4, 1, 3);
            }
        }
    }
    if (view != nullptr)
        view->Update(0);
    UpdateButtons();
}

void CLinePartitionToolbar::UpdateButtons()
{
    if (m_partitionButton.GetSafeHwnd())
        m_partitionButton.EnableWindow(m_canPartition != 0 ? TRUE : FALSE);
}

// -------------------------------------------------------------- commands

void CLinePartitionToolbar::Cancel()
{
    // Copied before the toolbar is closed, so the line tool gets the same segment whatever closing
    // does to the field.
    FigureNode* node = m_selectedNode;
    CKestrelwickApp* app = App();
    if (app == nullptr)
        return;
    app->GetMainFrame()->ShowLinePartitionToolbar(0, nullptr);
    app->GetMainFrame()->ShowLineToolbar(1, node);
}

void CLinePartitionToolbar::Partition()
{
    // The flag comes from the last preview. It also guarantees that the segment has a following
    // node, which the rebuilding below relies on.
    if (m_canPartition == 0 || m_selectedNode == nullptr || m_selectedNode->figure == nullptr)
        return;
    CKestrelwickApp* app = App();
    CFigureDatabase* figures = GetAppFigureDatabase();
    CPointDatabase* points = app != nullptr ? app->GetPointDatabase() : nullptr;
    if (figures == nullptr || points == nullptr)
        return;
    CNDCUpdateLock redrawLater;
    CWaitCursor wait;
    if (m_cancelButton.GetSafeHwnd())
        m_cancelButton.EnableWindow(FALSE);

    FigureNode* start = m_selectedNode;
    FigureRecord* old = start->figure;
    FigureNode* follower = start->next;
    const int segmentType = CFigureDatabase::GetSegmentType(start);
    const bool arc = segmentType == FigureNodeArcCentre || segmentType == FigureNodeArcCentreMajor;
    double radius = 0.0;
    if (arc)
        CFigureDatabase::GetSegmentRadius(start, &radius);
    const double length = CFigureDatabase::GetSegmentLength(start, true);
    // Computed from the same segment, method and value as the preview, so the points fall where
    // the marks were shown.
    const std::vector<double> stations = ComputeStations(start, m_method, m_value, nullptr);

    // Every dividing point is stored, and its raw record written, before the
    // figure is touched; the points are stored all or none: a point that
    // cannot be stored, or records that cannot be written, leave the
    // project and the line as they were.
    CSetupManager* setup = app->GetSetupManager();
    CPointStoreAction action;
    action.Begin();
    std::vector<cogo_point_rec> dividers;
    // Shared way out for failures before the figure is touched: it abandons the points taken so
    // far and turns the Cancel button back on.
    auto refuse = [&] {
        action.Abandon();
        if (m_cancelButton.GetSafeHwnd())
            m_cancelButton.EnableWindow(TRUE);
    };
    for (double station : stations) {
        cogo_point_rec point;
        cogo_point_init(&point);
        if (!CFigureDatabase::PointAtStationOnSegment(start, station, 0.0, &point))
            continue;
        point.link = 0;
        bool stored = TakeFreePointId(setup, points, &point);
        if (stored) {
            // The point is announced to the action before it is stored, so a failed store has to
            // be taken back with ForgetLastPoint before the whole action is abandoned.
            action.TakePoint(*points, point.id);
            stored = points->StorePoint(&point, 0, 1, kRoleUserEntered, 0, 0, 1, 0, 0, 1) == 1;
            if (!stored)
                action.ForgetLastPoint();
        }
        if (!stored) {
            refuse();
            CMessageDlg box(LoadStr(22751, "Partition Line"));
            box.ShowOk(CString("A partition point could not be stored. The line was not changed."));
            return;
        }
        // Moves the current ID on from the one just used, so the next divider starts its search
        // after it.
        setup->SetNextPointIdText(CString(point.id));
        dividers.push_back(point);
    }
    action.SetCaption(LoadStr(22751, "Partition Line"));
    if (action.WriteRecords([&dividers](CRawFile* raw) {
            for (const cogo_point_rec& point : dividers)
                raw->WriteStorePoint(&point);
        })
        != 1) {
        refuse();
        return;
    }

    // The rebuilt figure is a new one: the next free number, the coding
    // bar's current code and that code's next sequence, active.
    fcf_feature_rec* code = app->GetCurrentFeatureCode();
    FigureRecord* rebuilt = nullptr;
    // A node the figures table refuses (a full disk) ends the rebuilding:
    // a rebuilt figure that misses nodes must not take the line's place.
    bool refused = false;
    // Adds one node to the new figure. The first call passes a null figure and keeps the one
    // returned; later calls extend it. After one refusal the remaining calls do nothing, so the
    // loop below needs no checks of its own.
    auto append = [&](const cogo_point_rec& point, int command, int major) {
        if (refused)
            return;
        FigureRecord* result = figures->AddPointToFigure(&point, command, code, rebuilt, 0, major);
        if (result == nullptr)
            refused = true;
        else if (rebuilt == nullptr)
            rebuilt = result;
    };
    double previous = 0.0;
    // Copies the old nodes in order and puts the dividers in just before the follower. A straight
    // segment A, B with two dividers becomes A, D1, D2, B.
    for (FigureNode* node = old->first_node; node != nullptr; node = node->next) {
        if (node == follower) {
            for (size_t i = 0; i < dividers.size(); ++i) {
                // On an arc the follower is the centre node, and each piece needs its own centre
                // before its end point. Start S, centre C and end E with one divider D become S,
                // C, D, C, E; the second C is the follower itself, appended after this loop.
                if (arc) {
                    // Each piece is an arc about the segment's centre; one
                    // longer than half a circle goes the long way.
                    const bool major = (stations[i] - previous) / radius > kPi;
                    append(follower->point, LineCommandArcByCentre, major ? 1 : 0);
                }
                append(dividers[i], LineCommandStraight, 0);
                previous = stations[i];
            }
        }
        int major = 0;
        int command = LineCommandForNode(node->node_type, &major);
        // The last piece runs from the last divider to the end and is shorter than the whole arc,
        // so the old node's long-way flag may no longer fit. An arc of 400 on radius 100 goes the
        // long way, but after a divider at 200 the remaining 200 is only 2 radians.
        if (arc && node == follower && !dividers.empty())
            major = (length - previous) / radius > kPi ? 1 : 0;
        append(node->point, command, major);
    }
    // Exactly one of the two figures is kept. The old one is deleted only after every node has
    // been accepted, since the loop above reads its nodes until the end.
    if (refused && rebuilt != nullptr)
        figures->DeleteFigure(rebuilt, true);
    else if (rebuilt != nullptr)
        figures->DeleteFigure(old, true);
    // The selected node belongs to the old figure, which may just have been deleted, so the
    // pointer is dropped before anything is redrawn or the toolbar is closed.
    m_selectedNode = nullptr;
    figures->DrawAllFigures();
    if (m_cancelButton.GetSafeHwnd())
        m_cancelButton.EnableWindow(TRUE);
    app->GetMainFrame()->ShowLinePartitionToolbar(0, nullptr);
}

BOOL CLinePartitionToolbar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == IDC_PARTITION && code == BN_CLICKED) {
        Partition();
        return TRUE;
    }
    if (id == IDC_CANCEL && code == BN_CLICKED) {
        Cancel();
        return TRUE;
    }
    if (id == IDC_METHOD && code == CBN_SELCHANGE) {
        OnMethodChange();
        return TRUE;
    }
    // Both notifications lead to the same method; losing the focus is what marks the entry as
    // finished.
    if (id == IDC_VALUE && (code == EN_CHANGE || code == EN_KILLFOCUS)) {
        OnValueText(code == EN_KILLFOCUS);
        return TRUE;
    }
    return CXGToolbar::OnCommand(wParam, lParam);
}

// ---------------------------------------------------------------- layout

void CLinePartitionToolbar::OnPaint()
{
    // Layout waits until SetSegment has attached the controls, and then runs once for each
    // request.
    if (m_rearrange != 0 && m_keyboardHandling != 0 && m_partitionButton.GetSafeHwnd() != nullptr)
        Layout();
    Default();
}

void CLinePartitionToolbar::Layout()
{
    CRect client;
    GetClientRect(&client);
    // Wide bars use only the first 400 pixels. At that width the labels' column takes 100, the
    // list and value box 180, and the buttons start at 281 and get the remaining 119.
    if (client.Width() > 400)
        client.right = client.left + 400;
    const int width = client.Width();
    const int first = width / 4;
    const int second = static_cast<int>(width * 0.45);
    const int listHeight = std::min(m_methodList.GetFullHeight() > 0 ? 22 : 22, client.Height() / 2);
    const int x1 = client.left;
    const int x2 = x1 + first;
    const int x3 = x2 + second + 1;
    const int lower = client.top + listHeight + 1;
    m_methodLabel.MoveWindow(x1 + 3, client.top + 3, first - 3, listHeight - 3, TRUE);
    m_partitionLabel.MoveWindow(x1 + 3, lower + 3, first - 3, client.bottom - lower - 3, TRUE);
    m_methodList.MoveWindowFullHeight(x2, client.top, second, listHeight, TRUE);
    m_valueBox.MoveWindow(x2, lower, second, client.bottom - 1 - lower, TRUE);
    m_partitionButton.MoveWindow(x3, client.top, client.right - x3, listHeight, TRUE);
    m_cancelButton.MoveWindow(x3, lower, client.right - x3, client.bottom - lower, TRUE);
    m_rearrange = 0;
}
