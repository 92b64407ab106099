/*
 * Runs the program's main menu and the pages below it, and starts what the user picks. RunMainPage
 * loops: it builds the page afresh, waits for an answer and acts on it, either directly or through
 * one of the sub-page methods. Those answer Back to have the main page shown again or Leave to end
 * the menu. Entries are known by their place in a table, so the order of a table and the case
 * numbers below it belong together. m_reopen is cleared on opening and set by certain choices that
 * leave the menu for another tool.
 */
#include "shell/MenuMain.h"

#include "cogotools/CAreaCalcDlg.h"
#include "cogotools/CRotateTranslateScaleDlg.h"
#include "cogotools/CTriangleDlg.h"
#include "coordsys/CCoordSysSettingsDlg.h"
#include "coordsys/CGeodeticCalcDlg.h"
#include "coordsys/CLTParamDlg.h"
#include "foundation/LoadStr.h"
#include "mapview/CLayerManagerDlg.h"
#include "mapview/CNDCUpdateLock.h"
#include "measure/CDlgEditPnts.h"
#include "measure/CInstrumentSelectDlg.h"
#include "measure/CSetupManager.h"
#include "model/CPointDatabase.h"
#include "platform/base/PathUtil.h"
#include "platform/win/SystemCalls.h"
#include "shell/KestrelwickApp.h"
#include "shell/KestrelwickDoc.h"
#include "shell/KeyMap.h"
#include "shell/MainFrame.h"
#include "shell/MenuDlg.h"
#include "shell/MessageDlg.h"
#include "stakeout/CStakeController.h"
#include "stakeout/CTapeLayoutDlg.h"
#include "surfaces/CSelectSurfaceDlg.h"
#include "surfaces/CSurfaceManagerDlg.h"
#include "totalstation/CT2DialogBar.h"

#include <string>

namespace {

// Icons of the main page's entries and bottom buttons.
enum : int {
    IconProjectManager = 696,
    IconSettings = 589,
    IconSurveyMethods = 2887,
    IconSurveyTools = 2814,
    IconCalculations = 654,
    IconStaking = 637,
    IconRoads = 1971,
    IconDataManager = 2815,
    IconImportExport = 700,
    IconMapView = 2712,
    IconExit = 595,
    IconBack = 2744,
};

// The answers of a sub-page's action.
enum : int { Leave = 0, Back = 1 };
// RunSubPage's answer for the back button.
constexpr int kBackButton = -2;

} // namespace

CMenuMain::CMenuMain() = default;

CMenuMain::~CMenuMain() = default;

void CMenuMain::Open(int)
{
    // Must come before the page runs, because the choices made there set it to 1.
    m_reopen = 0;
    RunMainPage();
}

// Gives the main page and the sub-pages the same behaviour: two columns when one does not fit, and
// number keys if the program's setting asks for them. Without an application object the keys stay
// off.
void CMenuMain::PreparePage(CMenuDlg& page, const char* caption, const char* help)
{
    CKestrelwickApp* app = GetApp();
    page.SetCaption(caption);
    page.SetHelpTopic(help);
    page.SetTwoColumns(1);
    page.SetNumberedShortcuts(app != nullptr ? app->GetMenuShortcuts() : 0);
}

// Answers the place of the picked entry in the table, -2 for the back button or Escape, and -1 for
// anything else, such as a page that could not be run. The count must not be greater than the
// table's length.
int CMenuMain::RunSubPage(const CString& caption, const char* help, const Entry* entries, int count)
{
    // Held until the method returns, so it covers the whole time the page is open but not the
    // action the caller then starts.
    CNDCUpdateLock lock;
    CMenuDlg page(nullptr);
    PreparePage(page, caption, help);
    for (int i = 0; i < count; ++i)
        page.AddEntry(LoadStr(entries[i].id, entries[i].text), i, 0);
    page.SetButtonLayout(2);
    page.SetButton2(CString(), IconBack);
    const int answer = page.Run(1);
    if (answer == IDCANCEL)
        return kBackButton;
    return answer == CMenuDlg::Picked ? page.GetPickedIndex() : -1;
}

// Returns when the map or another tool takes over, when the program is shut down, when there is no
// project document or when the page cannot be run. Other outcomes go round the loop and show the
// page again.
void CMenuMain::RunMainPage()
{
    for (;;) {
        CKestrelwickApp* app = GetApp();
        // Fetched anew on every turn, as an action such as the project manager may have changed
        // the document, and the caption shows its name.
        CKestrelwickDoc* document = app != nullptr ? app->GetProjectDoc() : nullptr;
        if (document == nullptr)
            return;
        int answer;
        int picked = -1;
        {
            // The lock and the page live in this block only. Both are gone before the picked
            // action runs, so its dialogs do not open on top of a menu page.
            CNDCUpdateLock lock;
            CMenuDlg page(nullptr);
            PreparePage(
                page, LoadStr(20332, "Project: ") + document->GetProjectName(), "Main_Menu_Button.htm");
            page.SetButtonLayout(1);
            page.SetButton1(LoadStr(20330, "Map View"), IconMapView);
            page.SetButton2(LoadStr(20333, "Exit"), IconExit);
            static const struct {
                UINT id;
                const char* text;
                int icon;
            } kEntries[] = {
                { 20335, "Project Manager", IconProjectManager },
                { 20337, "Settings", IconSettings },
                { 20340, "Survey Methods", IconSurveyMethods },
                { 20352, "Survey Tools", IconSurveyTools },
                { 20342, "Calculations", IconCalculations },
                { 20344, "Staking", IconStaking },
                { 20346, "Roads Manager", IconRoads },
                { 20348, "Data Manager", IconDataManager },
                { 20350, "Import / Export", IconImportExport },
            };
            // The running number becomes the caller's index and so the case number in the second
            // switch: Project Manager is 0 and Import / Export is 8. A new entry in the middle of
            // the table moves the cases after it.
            int index = 0;
            for (const auto& e : kEntries)
                page.AddEntry(LoadStr(e.id, e.text), index++, e.icon);
            // After the loop index is 9, so this entry is handled by case 9. With number keys on,
            // it is the one that A picks.
            if (app->IsDesktopLayout())
                page.AddEntry(LoadStr(20354, "Quorrin"), index, 0);
            // The 1 keeps the two bottom buttons set up above; with 0 the page would switch to
            // layout 2 when it opens.
            answer = page.Run(1);
            if (answer == CMenuDlg::Picked)
                picked = page.GetPickedIndex();
        }
        switch (answer) {
        // The Map View button: the menu ends and nothing else is started.
        case IDOK:
            return;
        case IDCANCEL:
            // Reached by the Exit button and by Escape. If the user declines, the page is shown
            // again.
            if (ConfirmExit() == 1)
                return;
            continue;
        case CMenuDlg::Picked:
            break;
        case -1:
            // The page could not be run at all: showing it again would only
            // fail again.
            return;
        default:
            continue;
        }
        // Here break means going round the loop to show the main page again, and return means
        // leaving the menu.
        switch (picked) {
        case 0: {
            const int result = app->RunProjectManager(0);
            // A new project ends the menu at once, before the test for an empty project below.
            if (result == ID_FILE_NEW)
                return;
            // Left without a project: the menu never goes on over an empty
            // document.
            CKestrelwickDoc* now = app->GetProjectDoc();
            if (result != ID_FILE_OPEN && (now == nullptr || now->GetProjectName().IsEmpty())) {
                app->ShutDown();
                return;
            }
            break;
        }
        case 1:
            if (RunSettingsPage() == Leave)
                return;
            break;
        case 2:
            // An answer of 1 leaves the menu with m_reopen still 0; any other answer brings the
            // main page back.
            if (app->GetMainFrame()->GetInstrumentBar()->SelectMeasureMode() == 1)
                return;
            break;
        case 3:
            if (RunSurveyToolsPage() == Leave)
                return;
            break;
        case 4:
            if (RunCalculationsPage() == Leave)
                return;
            break;
        case 5:
            if (RunStakingPage() == Leave)
                return;
            break;
        case 6:
            // SendMessage returns once the frame has handled the command, so m_reopen is set after
            // that.
            app->GetMainFrame()->SendMessage(WM_COMMAND, CMainFrame::CmdRoadsManager, 0);
            m_reopen = 1;
            return;
        case 7:
            if (RunDataManagerPage() == Leave)
                return;
            break;
        case 8:
            if (RunImportExportPage() == Leave)
                return;
            break;
        case 9:
            // The other program runs beside this one, so the menu stays, whether or not the start
            // succeeded.
            StartFeatureListProgram();
            break;
        default:
            break;
        }
    }
}

// Answers 1 only after the user has agreed, and by then ShutDown has already been called; the
// caller has just to leave. With no document the box merely gets an empty caption.
int CMenuMain::ConfirmExit()
{
    CKestrelwickApp* app = GetApp();
    CKestrelwickDoc* document = app != nullptr ? app->GetProjectDoc() : nullptr;
    CMessageDlg box(document != nullptr ? document->GetProjectName() : CString());
    CString text;
    // The program's name is passed with c_str() because Format takes a variable argument list,
    // where %s needs a plain character pointer.
    text.Format(LoadFormatStr(19041, "Exit %s?"), LoadStr(21958, "Kestrelwick").c_str());
    if (box.AskBeforeLosing(text) != 1)
        return 0;
    if (app != nullptr)
        app->ShutDown();
    return 1;
}

// Answers 1 when the process was started and 0 after telling the user that it was not. It does not
// wait for the program to end.
int CMenuMain::StartFeatureListProgram()
{
    CKestrelwickApp* app = GetApp();
    const CString folder = app != nullptr ? app->GetAppDirectory() : CString();
    // The quotes keep a folder name with spaces in one piece, since the program's path is taken
    // from the command line. A std::string is used because CreateProcess wants a buffer it may
    // write to.
    std::string commandLine = "\"" + std::string(PathJoin(folder, "quorrin").c_str()) + "\"";
    STARTUPINFO startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    if (!::CreateProcess(
            nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        CMessageDlg box(LoadStr(20479, "Error Starting Program"));
        box.ShowOk("Unable to start Quorrin.exe");
        return 0;
    }
    return 1;
}

// ---- the sub-pages -----------------------------------------------------------------------

int CMenuMain::RunSettingsPage()
{
    // The place in this table is the case number below, and the 6 passed to RunSubPage is its
    // length. A new entry needs all three changed together.
    static const CMenuMain::Entry kEntries[] = {
        { 20404, "Options" },
        { 20402, "Units and Scale" },
        { 20400, "Instrument Selection" },
        { 20483, "Coordinate System" },
        { 20414, "Keyboard Shortcuts" },
        { 20406, "Project Information" },
    };
    // Used without a test for null: RunMainPage, which leads here, has already returned if there
    // is no application object.
    CKestrelwickApp* app = GetApp();
    const int picked = RunSubPage(LoadStr(20337, "Settings"), "settings_menu.htm", kEntries, 6);
    // Tested before the switch so that going back is not taken for the -1 of a failed page, which
    // the default case handles.
    if (picked == kBackButton)
        return Back;
    switch (picked) {
    // Options is the one choice here that leaves the menu and sets m_reopen. The others finish
    // their work within the call and return to the main page.
    case 0:
        app->ShowOptions(0);
        m_reopen = 1;
        return Leave;
    case 1:
        app->ShowUnitsAndScale(0);
        return Back;
    case 2: {
        CInstrumentSelectDlg dialog;
        dialog.DoModal();
        return Back;
    }
    case 3: {
        CCoordSysSettingsDlg dialog;
        dialog.RunModal(0);
        return Back;
    }
    case 4:
        app->GetKeyMap()->DoModal();
        return Back;
    case 5:
        app->ShowProjectInformation();
        return Back;
    // Comes into play for -1. Leaving avoids a loop in which a page that cannot be run is tried
    // again and again.
    default:
        return Leave;
    }
}

int CMenuMain::RunSurveyToolsPage()
{
    static const CMenuMain::Entry kEntries[] = {
        { 20394, "Store Points" },
        { 20411, "Drawing Tool" },
        { 20396, "Delete Last Saved Point" },
        { 20441, "Raw File Viewer" },
        { 20443, "COGO History Viewer" },
        { 20392, "Traverse Report" },
        { 20412, "GPS Local Transformation" },
        { 20413, "Bolt Pattern" },
    };
    CKestrelwickApp* app = GetApp();
    const int picked = RunSubPage(LoadStr(20352, "Survey Tools"), "survey_traverse_menu.htm", kEntries, 8);
    if (picked == kBackButton)
        return Back;
    // Toolbars and modeless windows need the menu out of the way, so those cases answer Leave and
    // set m_reopen. Work that is finished when its call returns answers Back.
    switch (picked) {
    case 0: {
        CDlgEditPnts dialog(nullptr);
        dialog.EnterPoints();
        return Back;
    }
    case 1:
        app->GetMainFrame()->ShowDrawToolbar(1, nullptr, nullptr);
        m_reopen = 1;
        return Leave;
    case 2:
        // Without a point database nothing is undone, and the main page comes back all the same.
        if (CPointDatabase* database = app->GetPointDatabase())
            database->UndoLastPoint();
        return Back;
    case 3:
        app->ShowRawFileViewer();
        m_reopen = 1;
        return Leave;
    case 4:
        app->ShowCogoHistory(CString());
        return Back;
    case 5:
        app->GetSetupManager()->RunTraverseDefinition();
        m_reopen = 1;
        return Leave;
    case 6: {
        CLTParamDlg* dialog = app->GetLTParamDlg();
        // The dialog is modeless: ShowModeless returns while it is still open, so the menu has to
        // leave for the user to reach it.
        dialog->ShowModeless(1);
        dialog->Refresh();
        m_reopen = 1;
        return Leave;
    }
    case 7:
        app->GetMainFrame()->ShowPatternToolbar(1, CString());
        m_reopen = 1;
        return Leave;
    default:
        return Leave;
    }
}

int CMenuMain::RunCalculationsPage()
{
    static const CMenuMain::Entry kEntries[] = {
        { 20456, "Inverse" },
        { 20454, "Traverse/Intersection" },
        { 20458, "Offset Intersection" },
        { 20460, "Station/Offset" },
        { 20462, "Rotate/Translate/Scale" },
        { 20464, "Curve Calculator" },
        { 20466, "Area Calculator" },
        { 20468, "Triangle Calculator" },
        { 20470, "Coordinate Calculator" },
        { 20472, "Scientific Calculator" },
        { 20474, "Tape Layout" },
    };
    CKestrelwickApp* app = GetApp();
    CMainFrame* frame = app->GetMainFrame();
    const int picked = RunSubPage(LoadStr(20342, "Calculations"), "calculations_menu.htm", kEntries, 11);
    if (picked == kBackButton)
        return Back;
    // A case that ends in break leaves the menu through the two lines after the switch, which set
    // m_reopen. The cases that return on their own must not reach them.
    switch (picked) {
    case 0:
        frame->ShowInverseToolbar(1, nullptr, nullptr, 0);
        break;
    case 1:
        frame->ShowTraverseToolbar(1);
        break;
    case 2:
        frame->ShowOffsetIntersectToolbar(1);
        break;
    case 3:
        frame->ShowStationOffsetToolbar(1, nullptr, 1, nullptr, 1);
        break;
    case 4: {
        // The dialog belongs to the application and outlives this call, as a modeless window must.
        // A local object would be destroyed on return.
        CRotateTranslateScaleDlg* dialog = app->GetRotateTranslateScaleDlg();
        dialog->Begin(nullptr);
        dialog->ShowModeless(1);
        break;
    }
    case 5:
        app->GetStakeController()->ShowCurveCalculator();
        break;
    case 6:
        app->GetAreaCalcDlg()->ShowModeless(1);
        break;
    case 7:
        app->GetTriangleDlg()->ShowModeless(1);
        break;
    // This calculator is modal and a local object will do: it is closed by the time DoModal
    // returns, so the main page can follow.
    case 8: {
        CGeodeticCalcDlg dialog(nullptr);
        dialog.DoModal();
        return Back;
    }
    case 9:
        app->RunCalculator(CString());
        return Back;
    case 10:
        app->GetSetupManager()->StartTapeLayout()->Show();
        break;
    default:
        return Leave;
    }
    // Shared by the toolbars and modeless windows above. The default case returns earlier and
    // leaves m_reopen at 0.
    m_reopen = 1;
    return Leave;
}

int CMenuMain::RunStakingPage()
{
    static const CMenuMain::Entry kEntries[] = {
        { 20361, "Stake Points" },
        { 20363, "Stake Line" },
        { 20365, "Stake Surface" },
        { 20367, "Staking List" },
        { 20371, "Stake Alignment" },
        { 20373, "Cut Sheet Reports" },
    };
    CKestrelwickApp* app = GetApp();
    CStakeController* staking = app->GetStakeController();
    const int picked = RunSubPage(LoadStr(20344, "Staking"), "staking_menu.htm", kEntries, 6);
    if (picked == kBackButton)
        return Back;
    // The ways out differ: points, line and list set m_reopen, while surface and alignment leave
    // the menu with it still 0. Reports go back to the main page.
    switch (picked) {
    case 0:
        staking->StakePoint(nullptr);
        m_reopen = 1;
        return Leave;
    case 1:
        staking->StakeLine(nullptr, 1);
        m_reopen = 1;
        return Leave;
    case 2: {
        CSelectSurfaceDlg dialog(nullptr);
        // Staking starts only once a surface was confirmed; cancelling the choice returns to the
        // main page instead of leaving the menu.
        if (dialog.DoModal() != IDOK)
            return Back;
        app->GetMainFrame()->ShowSurfaceStakeBar(1);
        return Leave;
    }
    case 3:
        app->ShowStakingList(nullptr);
        m_reopen = 1;
        return Leave;
    case 4:
        staking->StakeRoad(nullptr, 0);
        return Leave;
    case 5:
        staking->ShowCutSheets();
        return Back;
    default:
        return Leave;
    }
}

int CMenuMain::RunDataManagerPage()
{
    static const CMenuMain::Entry kEntries[] = {
        { 20439, "Point Database" },
        { 20484, "Map Data Layers" },
        { 20447, "Surfaces" },
        { 20449, "Parcels (XML)" },
    };
    CKestrelwickApp* app = GetApp();
    const int picked = RunSubPage(LoadStr(20348, "Data Manager"), "data_management_menu.htm", kEntries, 4);
    if (picked == kBackButton)
        return Back;
    switch (picked) {
    case 0:
        // Sent as a command to the main frame, so the menu uses the frame's own handler and needs
        // no access to the window it opens.
        app->GetMainFrame()->SendMessage(WM_COMMAND, CMainFrame::CmdPointDatabase, 0);
        m_reopen = 1;
        return Leave;
    case 1:
        // The second argument is 0 here, while the import page passes 1 to the same call.
        app->GetLayerManager()->Show(1, 0);
        m_reopen = 1;
        return Leave;
    case 2: {
        CSurfaceManagerDlg* dialog = app->GetSurfaceManagerDlg();
        // Shown first and refreshed after, in the same order as the local transformation dialog on
        // the survey tools page.
        dialog->ShowModeless(1);
        dialog->Refresh();
        m_reopen = 1;
        return Leave;
    }
    case 3:
        // Goes through the frame as the point database does, but leaves m_reopen at 0.
        app->GetMainFrame()->SendMessage(WM_COMMAND, CMainFrame::CmdParcels, 0);
        return Leave;
    default:
        return Leave;
    }
}

int CMenuMain::RunImportExportPage()
{
    static const CMenuMain::Entry kEntries[] = {
        { 20428, "ASCII Coordinate File Import" },
        { 20417, "ASCII Coordinate File Export" },
        { 20420, "DXF File Import" },
        { 20421, "DXF File Export" },
        { 20418, "LandXML Import" },
        { 20419, "LandXML Export (Points and Chains)" },
        { 20416, "Import Template" },
        { 20422, "Export Template" },
        { 20423, "Fieldbook File Export" },
        { 20486, "SDR File Export" },
        { 20425, "Shapefile Export" },
    };
    CKestrelwickApp* app = GetApp();
    CMainFrame* frame = app->GetMainFrame();
    const int picked = RunSubPage(LoadStr(20350, "Import / Export"), "Import_Export_Menu.htm", kEntries, 11);
    if (picked == kBackButton)
        return Back;
    // The exports, and the ASCII import, are done when their calls return and lead back to the
    // main page. The layer manager and the two template toolbars stay open, so they end the menu.
    switch (picked) {
    case 0:
        app->ImportAsciiCoordinates();
        return Back;
    case 1:
        app->ExportAsciiCoordinates();
        return Back;
    // DXF and LandXML import share one path: both open the layer manager, which is not told here
    // which of the two was picked.
    case 2:
    case 4:
        app->GetLayerManager()->Show(1, 1);
        m_reopen = 1;
        return Leave;
    case 3:
        app->ExportDxf();
        return Back;
    case 5:
        app->ExportLandXml();
        return Back;
    case 6:
        frame->ShowTemplateImportToolbar(1);
        m_reopen = 1;
        return Leave;
    case 7:
        frame->ShowTemplateExportToolbar(1);
        m_reopen = 1;
        return Leave;
    case 8:
        app->ExportFieldbook();
        return Back;
    case 9:
        app->ExportSdr();
        return Back;
    case 10:
        app->ExportShapefile();
        return Back;
    // As on the other sub-pages, a page that could not be run ends the menu, and m_reopen stays 0.
    default:
        return Leave;
    }
}
