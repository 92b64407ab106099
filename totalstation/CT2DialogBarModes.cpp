// The measure modes of the instrument tool bar: the mode labels, the
// "Select Measure Mode" menu, starting a mode, and the option menu the
// measure-mode button shows while a multi-step mode runs.
#include "totalstation/CT2DialogBar.h"

#include "foundation/LoadStr.h"
#include "mapview/CNDCUpdateLock.h"
#include "mapview/CNDCView.h"
#include "measure/CRefLineDlg.h"
#include "measure/CSetupManager.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MenuDlg.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/CT2PointScanDlg.h"
#include "totalstation/T2BarIcons.h"
#include "ui/LabelText.h"

#include <utility>
#include <vector>

namespace {

bool IsSingleShotMode(int mode)
{
    return mode == 0 || mode == 1 || mode == 2 || mode == 7 || mode == 8 || mode == 9 || mode == 31;
}

// Any value other than MethodAnglesOnly reads as angle and distance, so these labels always get a
// suffix; BacksightSuffix leaves an unknown value blank instead.
CString MethodSuffix(int method)
{
    return method == CT2DialogBar::MethodAnglesOnly ? LoadStr(28324, "(Angle)") : LoadStr(28323, "(Ang/Dist)");
}

// Backsight modes name a method only for the two known values.
CString BacksightSuffix(int method)
{
    if (method == CT2DialogBar::MethodAnglesOnly)
        return LoadStr(28324, "(Angle)");
    if (method == CT2DialogBar::MethodAngleDistance)
        return LoadStr(28323, "(Ang/Dist)");
    return CString();
}

} // namespace

// Makes `mode` current without checking it or starting anything. The remembered mode follows only
// for the modes of IsSingleShotMode: going from 2 to 4 sets m_measureMode to 4 and leaves
// m_rememberedMode at 2, so the earlier shot mode stays on record while a multi-step mode runs.
void CT2DialogBar::SetMeasureMode(int mode)
{
    m_measureMode = mode;
    if (IsSingleShotMode(mode))
        m_rememberedMode = mode;
}

// This list is kept apart from the menus of RunModeOptionMenu: mode 28 has an option menu but
// gives 0 here, so a new mode needs a decision in both places.
int CT2DialogBar::IsMultiStepMode(int mode)
{
    switch (mode) {
    case 3: case 4: case 5: case 6: case 11: case 12: case 13: case 14: case 15: case 17: case 18: case 19:
    case 21: case 22: case 23: case 24:
        return 1;
    default:
        return 0;
    }
}

// The label depends on the method members as well as the mode, so it changes when
// OnMeasureModeButton switches a method: mode 4 with MethodAnglesOnly gives "Resect (Angle)" from
// the texts here. A mode without a case gives an empty string.
CString CT2DialogBar::GetModeLabel(int mode) const
{
    switch (mode) {
    case 0: return LoadStr(28337, "Temp");
    case 1: return LoadStr(28335, "Sideshot (Auto)");
    case 2: return LoadStr(28333, "SideShot");
    case 3: return LoadStr(28328, "Multi ") + MethodSuffix(m_multiSetMethod);
    case 4: return LoadStr(28326, "Resect ") + MethodSuffix(m_resectionMethod);
    case 5: return LoadStr(28340, "Horz Off");
    case 6: return LoadStr(28339, "Vert Off");
    case 7: return LoadStr(28341, "Dist Off");
    case 8: return LoadStr(28346, "Man Dist");
    case 9: return LoadStr(28342, "Manual");
    case 10: return LoadStr(28343, "Vertical Plane");
    case 11: return LoadStr(28347, "Line Int");
    case 12: return LoadStr(28349, "Line Ang");
    case 13: return LoadStr(28348, "Line Dist");
    case 14: return LoadStr(28350, "Line Perp");
    case 17: return LoadStr(28345, "Stk Shot");
    case 18: return LoadStr(28322, "BS ") + BacksightSuffix(m_backsightMethod);
    case 19: return LoadStr(28325, "Occupy Room");
    case 21: return LoadStr(28330, "BenchMark");
    // Modes 18 and 22 read the same m_backsightMethod, so a method picked in one also shows in the
    // other.
    case 22: return LoadStr(28331, "Check BS ") + BacksightSuffix(m_backsightMethod);
    case 23: return LoadStr(28332, "Check Pnt");
    case 24: return LoadStr(28351, "Map Inst");
    case 28: return LoadStr(28316, "Ref Line");
    case 31: return LoadStr(28429, "Select Mode");
    default: return CString();
    }
}

// Offers the modes that the instrument type and the setup state allow and hands the pick to
// StartMeasureMode. Returns 1 once a pick was handed on, even if that mode's own dialog then
// declines, and 0 when the menu was left or the application or instrument is missing.
int CT2DialogBar::SelectMeasureMode()
{
    CKestrelwickApp* app = GetApp();
    CT2Instrument* instrument = Instrument();
    if (app == nullptr || instrument == nullptr)
        return 0;
    RegisterInstrumentBarIcons();
    const int type = app->GetInstrumentType();
    // Compared as whole values, not as bits. With one of these types just four entries are left:
    // Check Point, Trilateration, Add Invert and Baseline Offset.
    const bool gnss = type == 4 || type == 16 || type == 32;
    // Until the setup is complete, the other instrument types still get Temporary, Occupy Point,
    // Multi-Set, Resection, Occupy Room and Reference Line, besides the three entries whose
    // `shown` is plain true.
    const bool complete = instrument->IsSetupComplete() == 1;
    const bool canTurn = instrument->CanTurn() == 1;
    struct Entry {
        UINT textId;
        const char* text;
        int mode;
        int icon;
        bool shown;
    };
    // The rows stand in menu order, which is independent of the mode numbers. Each `mode` needs a
    // case in StartMeasureMode, because a number without one is ignored there.
    const Entry entries[] = {
        { 28405, "Temporary (No Store)", 0, 2819, !gnss },
        { 28455, "Occupy Point", 18, 2820, !gnss },
        { 28408, "Sideshot", 2, 2823, !gnss && complete },
        { 28406, "Sideshot (Auto Store)", 1, 2824, !gnss && complete },
        { 28410, "Multi-Set", 3, 2825, !gnss },
        { 28411, "Resection", 4, 2818, !gnss },
        // The two setups in a frame of the crew's own (a room, a building's
        // stake line): started from here like the other setups, as nothing
        // else starts them.
        { 28386, "Occupy Room", 19, 2821, !gnss },
        { 28428, "Reference Line", 28, 2822, !gnss },
        { 28459, "Check Point", 23, 2817, gnss || complete },
        { 28460, "Check Backsight", 22, 2816, !gnss && complete },
        { 28412, "Horizontal Angle Offset", 5, 2826, !gnss && complete },
        { 28413, "Vertical Angle Offset", 6, 2827, !gnss && complete },
        { 28414, "Distance Offset", 7, 2828, !gnss && complete },
        { 28415, "Manual Distance", 8, 2829, !gnss && complete },
        { 28416, "Manual Entry", 9, 2830, !gnss && complete },
        { 28422, "Two Line Intersection", 11, 2831, !gnss && complete },
        { 28423, "Line - Angle Offset", 12, 2832, !gnss && complete },
        { 28424, "Line - Distance Offset", 13, 2833, !gnss && complete },
        { 28425, "Line - Perpendicular Point", 14, 2834, !gnss && complete },
        { 28454, "Trilateration", 15, 2835, true },
        { 28461, "Observe Benchmark", 21, 2836, !gnss && complete },
        { 28462, "Add Invert", 26, 2837, true },
        // The baseline offset tool works from stored points; the instrument
        // only helps with its distance and offset.
        { 28463, "Baseline Offset", 27, 2839, true },
        { 28421, "Vertical Plane Projection", 10, 2838, !gnss && complete },
        { 28464, "Point Scanning", 25, 2840, !gnss && complete && canTurn },
    };
    CMenuDlg menu(this);
    menu.SetCaption(LoadStr(28404, "Select Measure Mode"));
    menu.SetHelpTopic("measurement_modes.htm");
    for (const Entry& e : entries)
        if (e.shown)
            menu.AddEntry(LoadStr(e.textId, e.text), e.mode, e.icon);
    if (menu.Run(0) != CMenuDlg::Picked)
        return 0;
    // The pick is used as the mode number given to AddEntry, not as a position in the list, since
    // hidden rows shift the positions: without a complete setup Multi-Set stands at position 2
    // while its mode is 3.
    StartMeasureMode(menu.GetPickedIndex());
    return 1;
}

// Starts a mode in one of three ways: by setting it at once, by setting it only if its dialog
// agreed, or by handing over to the setup manager, the frame or a dialog without setting a mode
// here. The manager and the frame have to exist before a mode that uses them is started.
void CT2DialogBar::StartMeasureMode(int mode)
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    CSetupManager* setup = app->GetSetupManager();
    CMainFrame* frame = app->GetMainFrame();
    // The modes whose dialog decides whether they start.
    auto startIf = [this, mode](int started) { SetMeasureMode(started != 0 ? mode : m_measureMode); };
    switch (mode) {
    case 0: case 1: case 2: case 7: case 8: case 9: SetMeasureMode(mode); break;
    case 3: setup->MultiSet(0, nullptr); break;
    case 4:
        frame->ShowResectionToolbar(1);
        SetMeasureMode(4);
        break;
    // The start runs first, as the argument of startIf. If it returns 0, the mode current at that
    // moment is applied again, so declining the dialog does not make mode 5 current.
    case 5: startIf(setup->StartHorizontalAngleOffset()); break;
    case 6: startIf(setup->StartVerticalAngleOffset()); break;
    // Mode 10 does not become current here: the tool is started and whatever mode is current
    // afterwards is applied again.
    case 10:
        setup->StartVerticalPlane();
        SetMeasureMode(m_measureMode);
        break;
    case 11: startIf(setup->StartTwoLineIntersection()); break;
    case 12: startIf(setup->StartLineAngleOffset()); break;
    case 13: startIf(setup->StartLineDistanceOffset()); break;
    case 14: startIf(setup->StartLinePerpendicularPoint()); break;
    case 15: setup->StartTrilateration(); break;
    case 18: setup->Orientation(0, nullptr, nullptr, nullptr, nullptr); break;
    case 19: setup->StartOccupyRoom(); break;
    case 21: setup->StartBenchmark(); break;
    case 22: setup->CheckBacksight(); break;
    case 23: setup->PickCheckPoint(); break;
    case 24: setup->MoveInstrument(1, nullptr); break;
    case 25: {
        CT2PointScanDlg scan(this);
        scan.DoModal();
        break;
    }
    case 26: frame->ShowInvertTool(1); break;
    case 27: frame->ShowBaselineToolbar(1); break;
    case 28:
        // The dialog is modeless and has to outlive this call, so it is a member, made on the
        // first start and used again later. Reset runs on every start and so also covers a dialog
        // kept from an earlier one.
        if (!m_refLineDlg)
            m_refLineDlg = std::make_unique<CRefLineDlg>();
        m_refLineDlg->ShowModeless(1);
        m_refLineDlg->Reset();
        SetMeasureMode(28);
        break;
    default: break;
    }
}

// The option menu of a running multi-step mode; -1 when the mode has none.
int CT2DialogBar::RunModeOptionMenu()
{
    struct Option {
        UINT captionId;
        const char* caption;
        const char* help;
        std::vector<std::pair<UINT, const char*>> entries;
    };
    // The method of a running offset is shown here, not chosen: one entry names the method in use,
    // and the number in the variable is the mode it serves. Either text takes position 0, so the
    // return entry stays at position 1. Modes 5 and 6 share m_angleOffsetMethod.
    const std::pair<UINT, const char*> angleDistance5 = m_angleOffsetMethod == MethodAnglesOnly
        ? std::pair<UINT, const char*> { 28375, "Angle Only" }
        : std::pair<UINT, const char*> { 28376, "Angle && Distance" };
    const std::pair<UINT, const char*> angleDistance6 = m_angleOffsetMethod == MethodAnglesOnly
        ? std::pair<UINT, const char*> { 28379, "Angle Only" }
        : std::pair<UINT, const char*> { 28380, "Angle && Distance" };
    const std::pair<UINT, const char*> angleDistance12 = m_lineAngleOffsetMethod == MethodAnglesOnly
        ? std::pair<UINT, const char*> { 28368, "Angle Only" }
        : std::pair<UINT, const char*> { 28369, "Angle && Distance" };
    // The caption id and the two pointers start without a value. Each case fills the whole struct
    // or returns, and a new case must do the same, because the code after the switch reads them.
    Option option;
    // The order of the entries is a contract with OnMeasureModeButton, which acts on the position
    // alone. In mode 4 position 0 is angle and distance, 1 angles only and 2 the cancel; swapping
    // two entries here alone would swap what they do.
    switch (m_measureMode) {
    case 3:
        option = { 28357, "MultiSet Modes", "measurement_mode_muti_set.htm",
            { { 28358, "Angle && Distance" }, { 28359, "Angles Only" }, { 28360, "Return to MultiSet List" } } };
        break;
    case 4:
        option = { 28353, "Resection Modes", "measurement_mode_resection.htm",
            { { 28354, "Angle && Distance" }, { 28355, "Angles Only" }, { 28356, "Cancel Resection" } } };
        break;
    case 5:
        option = { 28374, "Horizontal Angle Offset", nullptr,
            { angleDistance5, { 28377, "Return to Observation Dialog" } } };
        break;
    case 6:
        option = { 28378, "Vertical Angle Offset", nullptr,
            { angleDistance6, { 28381, "Return to Observation Dialog" } } };
        break;
    case 11:
        option = { 28361, "Two Line Intersection", nullptr,
            { { 28362, "Angle && Distance" }, { 28363, "Return to Observation Dialog" } } };
        break;
    case 12:
        option = { 28367, "Line - Angle Offset", nullptr,
            { angleDistance12, { 28370, "Return to Observation Dialog" } } };
        break;
    case 13:
        option = { 28364, "Line - Distance Offset", nullptr,
            { { 28365, "Angle && Distance" }, { 28366, "Return to Observation Dialog" } } };
        break;
    case 14:
        option = { 28371, "Line - Perpendicular Point", nullptr,
            { { 28372, "Angle && Distance" }, { 28373, "Return to Observation Dialog" } } };
        break;
    case 17: option = { 28402, "Staking", nullptr, { { 28403, "Cancel Staking" } } }; break;
    case 18:
        option = { 28382, "Backsight Measure Mode", nullptr,
            { { 28383, "Angle && Distance" }, { 28384, "Angle Only" }, { 28385, "Cancel Backsight" } } };
        break;
    case 19:
        option = { 28386, "Occupy Room", nullptr,
            { { 28387, "Angle && Distance" }, { 28388, "Return to Occupy Room Dialog" } } };
        break;
    case 21:
        option = { 28389, "Benchmark Measure Mode", nullptr,
            { { 28390, "Angle && Distance" }, { 28391, "Cancel Benchmark" } } };
        break;
    case 22:
        option = { 28392, "Check Backsight Measure Mode", nullptr,
            { { 28393, "Angle && Distance" }, { 28394, "Angle Only" }, { 28395, "Cancel Check Backsight" } } };
        break;
    case 23:
        option = { 28396, "Check Point Measure Mode", nullptr,
            { { 28397, "Angle && Distance" }, { 28398, "Cancel Check Point" } } };
        break;
    case 24:
        option = { 28399, "Move Instrument", nullptr,
            { { 28400, "Map Instrument Point" }, { 28401, "Cancel Move Instrument" } } };
        break;
    case 28: option = { 28428, "Reference Line", nullptr, { { 28329, "Cancel Reference Line" } } }; break;
    default: return -1;
    }
    CMenuDlg menu(this);
    menu.SetCaption(LoadStr(option.captionId, option.caption));
    if (option.help != nullptr)
        menu.SetHelpTopic(option.help);
    // All entries carry the same value 0, so only the position can tell them apart; that is why
    // the list index is returned below.
    for (const auto& entry : option.entries)
        menu.AddEntry(TextAsWritten(LoadStr(entry.first, entry.second)), 0, 0);
    // -2 keeps a menu that was left apart from a mode that has none (-1); with one value for both,
    // leaving the menu would open the mode selection.
    if (menu.Run(0) != CMenuDlg::Picked)
        return -2;
    return menu.GetPickedListIndex();
}

// Shows the option menu of the current mode, or the mode selection if it has none. The picked
// position is then interpreted by m_measureMode, in the order RunModeOptionMenu listed the
// entries. Method entries only change a member and leave the mode running, while return and cancel
// entries call the setup manager, the frame or RestoreMeasureMode.
void CT2DialogBar::OnMeasureModeButton()
{
    CNDCUpdateLock redrawLock;
    const int picked = RunModeOptionMenu();
    if (picked == -1) {
        SelectMeasureMode();
        return;
    }
    CKestrelwickApp* app = GetApp();
    if (picked < 0 || app == nullptr)
        return;
    CSetupManager* setup = app->GetSetupManager();
    CMainFrame* frame = app->GetMainFrame();
    switch (m_measureMode) {
    case 3:
        if (picked == 0)
            m_multiSetMethod = MethodAngleDistance;
        else if (picked == 1)
            m_multiSetMethod = MethodAnglesOnly;
        else
            setup->MultiSet(3, nullptr);
        break;
    // The cancel entry undoes both steps of the start in StartMeasureMode: the toolbar is hidden
    // and mode 4 is given up.
    case 4:
        if (picked == 0) {
            m_resectionMethod = MethodAngleDistance;
        } else if (picked == 1) {
            m_resectionMethod = MethodAnglesOnly;
        } else {
            frame->ShowResectionToolbar(0);
            RestoreMeasureMode();
        }
        break;
    case 5:
        // Position 0 only names the method in use, so picking it changes nothing. The same holds
        // for modes 6 and 11 to 14.
        if (picked == 1)
            setup->ContinueHorizontalAngleOffset(nullptr);
        break;
    case 6:
        if (picked == 1)
            setup->ContinueVerticalAngleOffset(nullptr);
        break;
    case 11:
        if (picked == 1)
            setup->ContinueTwoLineIntersection(nullptr);
        break;
    case 12:
        if (picked == 1)
            setup->ContinueLineAngleOffset(nullptr);
        break;
    case 13:
        if (picked == 1)
            setup->ContinueLineDistanceOffset(nullptr);
        break;
    case 14:
        if (picked == 1)
            setup->ContinueLinePerpendicularPoint(nullptr, 0);
        break;
    case 17:
        RestoreMeasureMode();
        frame->ShowStakeBar(0, nullptr, nullptr, 0, 0, 0.0, 0.0);
        break;
    // A method entry keeps mode 18 running; only the last entry ends it, calling the manager first
    // and restoring the mode after that.
    case 18:
        if (picked == 0) {
            m_backsightMethod = MethodAngleDistance;
        } else if (picked == 1) {
            m_backsightMethod = MethodAnglesOnly;
        } else {
            setup->Orientation(3, nullptr, nullptr, nullptr, nullptr);
            RestoreMeasureMode();
        }
        break;
    case 19:
        if (picked == 1)
            setup->ContinueOccupyRoom(nullptr);
        break;
    case 21:
        if (picked == 1) {
            setup->ObserveBenchmark(nullptr);
            RestoreMeasureMode();
        }
        break;
    case 22:
        if (picked == 0) {
            m_backsightMethod = MethodAngleDistance;
        } else if (picked == 1) {
            m_backsightMethod = MethodAnglesOnly;
        } else {
            setup->ReviewBacksightCheck(nullptr);
            RestoreMeasureMode();
        }
        break;
    case 23:
        if (picked == 1) {
            setup->CheckShot(nullptr);
            RestoreMeasureMode();
        }
        break;
    case 24:
        if (picked == 1)
            setup->MoveInstrument(0, nullptr);
        break;
    // The menu has a single entry, so any pick cancels. Without a map view just the text is left
    // alone; the topo toolbar is shown either way.
    case 28:
        RestoreMeasureMode();
        if (CNDCView* view = app->GetMapView())
            view->SetHudText("", 0);
        frame->ShowTopoToolbar(1);
        break;
    default: break;
    }
}
