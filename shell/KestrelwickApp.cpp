#include "shell/KestrelwickApp.h"
#include "coordsys/CLTParamDlg.h"
#include "measure/CFindPointDlg.h"
#include "foundation/LoadStr.h"
#include "platform/win/WinApi.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_job.h"
#include "gnss/CGnssController.h"
#include "mapview/CNDCModel.h"
#include "mapview/CLayerManagerDlg.h"
#include "mapview/CNDCView.h"
#include "measure/CSetupManager.h"
#include "records/CPageProjJob.h"
#include "records/CDlgAutomapList.h"
#include "records/CRawFile.h"
#include "mapview/CNDCUpdateLock.h"
#include "shell/DbfContext.h"
#include "shell/KeyMap.h"
#include "shell/KestrelwickDoc.h"
#include "shell/MainFrame.h"
#include "shell/TopoToolbar1.h"
#include "foundation/cogo_fcf.h"
#include "records/CFigureDatabase.h"
#include "totalstation/CT2Instrument.h"
#include "coordsys/CLTPairsDlg.h"
#include "platform/scene/HDB.h"
#include "shell/MenuMain.h"
#include "shell/OptionsDlg.h"
#include "stakeout/CStakeController.h"
#include "stakeout/CStakingListDlg.h"
#include "ui/SkinFrameDlg.h"
#include "ui/WaitDlg.h"
#include "ui/XGDialog.h"
#include "ui/XGToolbar.h"
#include "cogotools/CCalculatorDlg.h"
#include "shell/KeyPadDlg.h"
#include "cogotools/CAreaCalcDlg.h"
#include "cogotools/CRotateTranslateScaleDlg.h"
#include "cogotools/CTriangleDlg.h"
#include "surfaces/CVolumeCalcDlg.h"
#include "surfaces/CSurfaceManagerDlg.h"
#include "shell/UnitSettingsDlg.h"
#include "platform/grid/GridCtrl.h"
#include "ui/GridCellEdit.h"

#include <cstring>
#include <string>

#include "platform/base/FileIo.h"
#include "platform/base/PathUtil.h"
#include "shell/DlgResults.h"
#include "shell/MessageDlg.h"

namespace {

CKestrelwickApp* g_app = nullptr;

// After the key pad filled `window`.
void MoveFocusOnFrom(CWnd* window)
{
    // A box that takes Enter itself (a tree's or grid's editor, a box whose
    // owner acts on Return in it) gets one, through the message loop as a
    // typed one comes, so the owner's own handling runs. Any other box moves
    // on as Enter does in its form (past a List or chooser button beside the
    // box, to the next box); the key pad only fills the box and moves on,
    // storing or measuring waits for the user's own press.
    MSG enter {};
    enter.hwnd = window->GetSafeHwnd();
    enter.message = WM_KEYDOWN;
    enter.wParam = VK_RETURN;
    const UINT code
        = static_cast<UINT>(window->SendMessage(WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)));
    if ((code & DLGC_WANTALLKEYS) != 0) {
        window->PostMessage(WM_KEYDOWN, VK_RETURN, 0);
        return;
    }
    CWnd* control = window;
    char parentClass[32] = "";
    if (CWnd* parent = window->GetParent();
        parent != nullptr && ::GetClassName(parent->GetSafeHwnd(), parentClass, sizeof parentClass) > 0
        && std::strcmp(parentClass, "ComboBox") == 0)
        control = parent;
    CWnd* container = control->GetParent();
    CWnd* next = nullptr;
    HWND enterTarget = nullptr;
    if (const auto* dialog = dynamic_cast<const CXGDialog*>(container))
        enterTarget = dialog->NextControlForEnterFrom(control->GetSafeHwnd());
    else if (const auto* bar = dynamic_cast<const CXGToolbar*>(container))
        enterTarget = bar->NextControlForEnterFrom(control->GetSafeHwnd());
    else if (container != nullptr)
        next = container->GetNextDlgTabItem(control);
    if (enterTarget != nullptr)
        next = CWnd::FromHandle(enterTarget);
    if (next == nullptr || next == control)
        return;
    next->SetFocus();
    // As Tab marks it: typing then replaces the next box's value instead of
    // going in before it.
    if ((next->SendMessage(WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0)
        next->SendMessage(EM_SETSEL, 0, -1);
}

} // namespace

CKestrelwickApp* GetApp()
{
    return g_app;
}

CMainFrame* GetAppMainFrame()
{
    return g_app != nullptr ? g_app->GetMainFrame() : nullptr;
}

CNDCView* GetAppMapView()
{
    return g_app != nullptr ? g_app->GetMapView() : nullptr;
}

CNDCModel* GetAppMapModel()
{
    return g_app != nullptr ? g_app->GetMapModel() : nullptr;
}

CUnitsSettings* GetAppUnitsSettings()
{
    return g_app != nullptr ? g_app->GetUnitsSettings() : nullptr;
}

CPointDatabase* GetAppPointDatabase()
{
    return g_app != nullptr ? g_app->GetPointDatabase() : nullptr;
}

CFigureDatabase* GetAppFigureDatabase()
{
    return g_app != nullptr ? g_app->GetFigureDatabase() : nullptr;
}

int GetAppInstrumentType()
{
    return g_app != nullptr ? g_app->GetInstrumentType() : 0;
}

void ShowSoftInputPanel(int)
{
}

int IsSoftInputPanelShown()
{
    return 0;
}

BEGIN_MESSAGE_MAP(CKestrelwickApp, CWinApp)
ON_COMMAND(CKestrelwickApp::kStartupContinue, OnStartupContinueCommand)
ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
ON_COMMAND(ID_FILE_OPEN, CWinApp::OnFileOpen)
END_MESSAGE_MAP()

CKestrelwickApp::CKestrelwickApp()
    : CWinApp(nullptr)
{
    g_app = this;
    // The default occupied point: "1" at 100, 100, 100; the backsight has
    // only an ID and a description.
    std::strcpy(m_defaultOccupied.id, "1");
    m_defaultOccupied.east = m_defaultOccupied.north = m_defaultOccupied.elevation = 100.0;
    m_defaultBacksight.east = m_defaultBacksight.north = m_defaultBacksight.elevation = -99999999.0;
}

void CKestrelwickApp::OnStartupContinueCommand()
{
    OnStartupContinue();
}

CKestrelwickApp::~CKestrelwickApp()
{
    if (m_automapListDlg && m_automapListDlg->GetSafeHwnd())
        m_automapListDlg->DestroyWindow();
    m_automapListDlg.reset();
    m_layerManager.reset();
    // The view includes the model's segment: it goes first.
    DestroyMapView();
    m_mapModel.reset();
    if (g_app == this)
        g_app = nullptr;
}

CUnitsSettings* CKestrelwickApp::GetUnitsSettings()
{
    if (!m_units)
        m_units = std::make_unique<CUnitsSettings>();
    return m_units.get();
}

cogo_job_rec* CKestrelwickApp::GetJobSettings()
{
    if (!m_jobSettings) {
        m_jobSettings = std::make_unique<cogo_job_rec>();
        cogo_job_settings_clear(m_jobSettings.get());
    }
    return m_jobSettings.get();
}

int CKestrelwickApp::EditJobInformation()
{
    CWnd* main = AfxGetMainWnd();
    CPageProjJob page(main != nullptr && main->GetSafeHwnd() != nullptr ? main : nullptr);
    page.LoadFrom(GetJobSettings());
    if (page.DoModal() != IDOK)
        return 0;
    page.StoreInto(GetJobSettings(), GetRawFile());
    return 1;
}

CRawFile* CKestrelwickApp::GetRawFile()
{
    if (!m_rawFile)
        m_rawFile = std::make_unique<CRawFile>();
    return m_rawFile.get();
}

CSetupManager* CKestrelwickApp::GetSetupManager()
{
    if (!m_setupManager)
        m_setupManager = std::make_unique<CSetupManager>();
    return m_setupManager.get();
}

void CKestrelwickApp::SetSetupManager(std::unique_ptr<CSetupManager> manager)
{
    m_setupManager = std::move(manager);
}

CT2Instrument* CKestrelwickApp::GetInstrument()
{
    if (!m_instrument)
        m_instrument = std::make_unique<CT2Instrument>();
    return m_instrument.get();
}

CGnssController* CKestrelwickApp::GetGnssController()
{
    if (!m_gnssController)
        m_gnssController = std::make_unique<CGnssController>();
    return m_gnssController.get();
}

CLTParamDlg* CKestrelwickApp::GetLTParamDlg()
{
    if (!m_ltParamDlg)
        m_ltParamDlg = std::make_unique<CLTParamDlg>();
    return m_ltParamDlg.get();
}

CKeyMap* CKestrelwickApp::GetKeyMap()
{
    if (!m_keyMap)
        m_keyMap = std::make_unique<CKeyMap>();
    return m_keyMap.get();
}

CFindPointDlg* CKestrelwickApp::GetFindPointDlg()
{
    if (!m_findPointDlg)
        m_findPointDlg = std::make_unique<CFindPointDlg>(
            IsLandscape() ? CFindPointDlg::IDD_LANDSCAPE : CFindPointDlg::IDD_PORTRAIT);
    return m_findPointDlg.get();
}

void CKestrelwickApp::PostToMainWindow(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (CWnd* main = m_pMainWnd)
        if (HWND hwnd = main->GetSafeHwnd())
            ::PostMessage(hwnd, message, wParam, lParam);
}

CMainFrame* CKestrelwickApp::GetMainFrame()
{
    // The template's frame once it is the main window; before that (and
    // for code run without windows) one frame object without a window.
    if (CMainFrame* frame = dynamic_cast<CMainFrame*>(m_pMainWnd))
        return frame;
    if (!m_mainFrame)
        m_mainFrame = std::make_unique<CMainFrame>();
    return m_mainFrame.get();
}

CDbfContext* CKestrelwickApp::GetDbfContext()
{
    if (!m_dbfContext)
        m_dbfContext = std::make_unique<CDbfContext>(true);
    return m_dbfContext.get();
}

CKestrelwickDoc* CKestrelwickApp::GetProjectDoc() const
{
    if (m_projectDoc != nullptr)
        return m_projectDoc;
    POSITION pos = GetFirstDocTemplatePosition();
    CDocTemplate* docTemplate = pos != nullptr ? GetNextDocTemplate(pos) : nullptr;
    if (docTemplate == nullptr)
        return nullptr;
    POSITION docPos = docTemplate->GetFirstDocPosition();
    return docPos != nullptr ? dynamic_cast<CKestrelwickDoc*>(docTemplate->GetNextDoc(docPos)) : nullptr;
}

CString CKestrelwickApp::GetPointRoleName(int code) const
{
    switch (code) {
    case 0:
        return LoadStr(22030, "Null");
    case 1:
        return LoadStr(22031, "Measured");
    case 2:
        return LoadStr(22032, "To Stake Out");
    case 3:
        return LoadStr(22033, "Staked Out");
    case 4:
        return LoadStr(22034, "Calculated");
    case 5:
        return LoadStr(22035, "Assistance Point");
    case 6:
        return LoadStr(22036, "User Entered Point");
    case 7:
        return LoadStr(22037, "Control Point");
    default:
        return CString();
    }
}

CString CKestrelwickApp::GetDtmAttributeName(int code) const
{
    switch (code) {
    case 0:
        return LoadStr(22040, "Null");
    case 1:
        return LoadStr(22038, "Determine By Feature");
    case 2:
        return LoadStr(22039, "Do not Include");
    case 12:
        return LoadStr(22041, "Ground");
    default:
        return CString();
    }
}

ColorScheme CKestrelwickApp::GetColorScheme() const
{
    if (m_hasColorScheme)
        return m_colorScheme;
    ColorScheme scheme {};
    const DWORD face = ::GetSysColor(COLOR_BTNFACE);
    const DWORD text = ::GetSysColor(COLOR_BTNTEXT);
    scheme.colors[0] = face;
    scheme.colors[1] = RGB(255, 255, 255);
    // Entry 2 is the title of a pressed, checked or hovered tool button,
    // drawn on entry 5: the highlight, so its text takes the highlight's
    // text colour (button text on the highlight cannot be read).
    scheme.colors[2] = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    scheme.colors[3] = scheme.colors[4] = text;
    scheme.colors[5] = ::GetSysColor(COLOR_HIGHLIGHT);
    scheme.colors[6] = scheme.colors[7] = face;
    scheme.colors[8] = ::GetSysColor(COLOR_BTNSHADOW);
    scheme.colors[9] = ::GetSysColor(COLOR_HIGHLIGHT);
    return scheme;
}

void CKestrelwickApp::SetColorScheme(const ColorScheme& scheme)
{
    m_colorScheme = scheme;
    m_hasColorScheme = true;
}

CString CKestrelwickApp::RunCalculator(const CString& start)
{
    if (!m_calculatorDlg)
        m_calculatorDlg = std::make_unique<CCalculatorDlg>();
    if (!start.IsEmpty())
        m_calculatorDlg->SetStartValue(start);
    m_calculatorDlg->SetReturnResult(1);
    CKestrelwickDoc* document = GetProjectDoc();
    m_calculatorDlg->SetStackFile(1, m_appDirectory, document != nullptr ? document->GetDataFolder() : CString());
    m_calculatorDlg->DoModal();
    return m_calculatorDlg->GetResultText();
}

void CKestrelwickApp::ShowKeyPad(CWnd* window, int numeric, int password)
{
    if (window == nullptr || window->GetSafeHwnd() == nullptr)
        return;
    if (!m_keyPadDlg)
        m_keyPadDlg = std::make_unique<CKeyPadDlg>();
    // The one key pad is running already (asked for from its own caption
    // or key): it cannot open over itself.
    if (m_keyPadDlg->GetSafeHwnd() != nullptr)
        return;
    char className[101] = "";
    char parentClass[101] = "";
    if (::GetClassName(window->GetSafeHwnd(), className, 100) > 0 && ::GetParent(window->GetSafeHwnd()) != nullptr)
        ::GetClassName(::GetParent(window->GetSafeHwnd()), parentClass, 100);
    // The key pad runs modally and takes the focus: a grid cell's editor
    // ends (and deletes itself) on losing it, and any window may close
    // meanwhile. So only handles are kept across it, and the windows are
    // looked up again afterwards.
    const HWND target = window->GetSafeHwnd();
    // A grid cell: the key pad edits the grid's focused cell.
    const bool parentIsGrid = std::strcmp(parentClass, GRIDCTRL_CLASSNAME) == 0;
    if (parentIsGrid || std::strcmp(className, GRIDCTRL_CLASSNAME) == 0) {
        CGridCtrl* grid = dynamic_cast<CGridCtrl*>(parentIsGrid ? window->GetParent() : window);
        if (grid == nullptr)
            return;
        const HWND gridHandle = grid->GetSafeHwnd();
        const CCellID cell = grid->GetFocusCell();
        if (!grid->IsValid(cell))
            return;
        if (m_keyPadDlg->Run(grid->GetItemText(cell.row, cell.col), numeric, 0, -1, password) != IDOK)
            return;
        grid = ::IsWindow(gridHandle) ? dynamic_cast<CGridCtrl*>(CWnd::FromHandlePermanent(gridHandle)) : nullptr;
        if (grid == nullptr || !grid->IsValid(cell))
            return;
        CGridCellEdit* editor = parentIsGrid && ::IsWindow(target)
            ? dynamic_cast<CGridCellEdit*>(CWnd::FromHandlePermanent(target))
            : nullptr;
        // An editor that ended while the key pad ran is opened again on its
        // cell, so that the text goes through the editor's end as typed
        // text does (the owner checks and formats it there).
        if (editor == nullptr && parentIsGrid && grid->EditCell(cell.row, cell.col, VK_LBUTTON)) {
            editor = dynamic_cast<CGridCellEdit*>(grid->GetEditWnd());
            if (editor == nullptr && grid->GetEditWnd() != nullptr) {
                // A plain editor: it reports its text as it ends.
                grid->GetEditWnd()->SetWindowText(m_keyPadDlg->GetText());
                grid->EndEditing();
                grid->SetFocus();
                return;
            }
        }
        if (editor != nullptr) {
            // The cell's editor takes the text and ends on the Enter key.
            editor->SetWindowText(m_keyPadDlg->GetText());
            editor->SetFocus();
            editor->SetKeyPadDone();
            editor->PostMessage(WM_KEYDOWN, VK_RETURN, 0);
        } else {
            grid->SetItemText(cell.row, cell.col, m_keyPadDlg->GetText());
            grid->Invalidate();
            grid->SetFocus();
        }
        return;
    }
    // Only edit boxes take typed text; a disabled or read-only one does not.
    if (std::strcmp(className, "Edit") != 0 && std::strcmp(className, "WCE_EDIT") != 0)
        return;
    if (!window->IsWindowEnabled() || (window->GetStyle() & ES_READONLY) != 0)
        return;
    CString text;
    window->GetWindowText(text);
    const int answer = m_keyPadDlg->Run(text, numeric, 0, -1, password);
    // The box may have closed with its dialog while the key pad ran.
    if (!::IsWindow(target))
        return;
    window = CWnd::FromHandle(target);
    if (answer == IDOK) {
        window->SetFocus();
        window->SetWindowText(m_keyPadDlg->GetText());
        window->SendMessage(EM_SETMODIFY, TRUE, 0);
        MoveFocusOnFrom(window);
    } else {
        window->SetFocus();
    }
}

// ---- administrator mode ----

int CKestrelwickApp::RequireAdministrator(int ask)
{
    if (m_administratorMode == 0 && ask == 1) {
        CMessageDlg box(LoadStr(21958, "Kestrelwick"));
        box.ShowOk("Administrator privileges are required to access the function.");
    }
    return m_administratorMode;
}

int CKestrelwickApp::UnlockAdministrator(const CString& text)
{
    if (!m_adminPassword.IsEmpty() && text.CompareNoCase(m_adminPassword) == 0)
        m_administratorMode = 1;
    return m_administratorMode;
}

// ---- COGO history ----

void CKestrelwickApp::ShowCogoHistory(const CString& title)
{
    CDlgResults viewer(nullptr, CDlgResults::IdFileTemplate);
    // Without a project there is no history: an empty one is shown and no
    // file is made (the bare name would land in the working directory).
    if (!GetProjectFolder().IsEmpty())
        viewer.SetFilePath(PathJoin(GetProjectFolder(), "CogoCalcs.txt"));
    viewer.SetCaption(title.IsEmpty() ? CString(LoadStr(22024, "COGO History")) : title);
    viewer.SetHelpTopic("COGO_History.htm");
    viewer.DoModal();
}

bool CKestrelwickApp::AppendCogoHistory(const CString& text)
{
    if (GetProjectFolder().IsEmpty())
        return true;
    return AppendFileDurable(PathJoin(GetProjectFolder(), "CogoCalcs.txt"), std::string(text));
}

// ---- coding tool bar, description and line mode ----

CTopoToolbar1* CKestrelwickApp::GetTopoToolbar1()
{
    if (!m_topoToolbar1)
        m_topoToolbar1 = std::make_unique<CTopoToolbar1>();
    return m_topoToolbar1.get();
}

int CKestrelwickApp::IsReady()
{
    CTopoToolbar1* bar = GetTopoToolbar1();
    if (GetMainFrame() == nullptr || bar == nullptr || bar->GetSafeHwnd() == nullptr)
        return 0;
    return m_ready;
}

CString CKestrelwickApp::GetCurrentDescription()
{
    return GetTopoToolbar1()->GetPointDescription();
}

void CKestrelwickApp::SetCurrentDescription(const CString& description)
{
    GetTopoToolbar1()->SetDescription(description);
}

fcf_feature_rec* CKestrelwickApp::GetCurrentFeatureCode()
{
    return cogo_fcf_find_or_first(GetCurrentDescription());
}

void CKestrelwickApp::SetLineMode(int mode)
{
    // The map is redrawn by whoever changed the line, not here.
    CNDCUpdateLock lock;
    lock.SuppressUpdate(1);
    const bool none = mode != 2332 && mode != 2333 && mode != 2334;
    m_lineMode = none ? 0 : mode;
    if (!none)
        return;
    if (m_figureDatabase != nullptr)
        m_figureDatabase->SelectCurrentFigure(nullptr);
    CMainFrame* frame = GetMainFrame();
    if (frame->GetToolbarMode() == 6)
        frame->ShowLineToolbar(0, nullptr);
}

void CKestrelwickApp::EndArcAfterItsPoint()
{
    SetLineMode(2332);
    if (CTopoToolbar1* bar = GetTopoToolbar1())
        bar->ShowStraightAfterArc();
}

int CKestrelwickApp::ChooseDescriptionCode(CString& description)
{
    if (!m_automapListDlg)
        m_automapListDlg = std::make_unique<CDlgAutomapList>();
    const int result = m_automapListDlg->Run(description);
    if (result == IDOK)
        description = m_automapListDlg->GetDescription();
    return result;
}

void CKestrelwickApp::ShowStakingList(CXGDialog* requester)
{
    if (!m_stakingListDlg)
        m_stakingListDlg = std::make_unique<CStakingListDlg>();
    m_stakingListDlg->ShowModeless(1);
    m_stakingListDlg->SetRequester(requester);
}

CNDCModel* CKestrelwickApp::GetMapModel()
{
    if (!m_mapModel) {
        m_mapModel = std::make_unique<CNDCModel>();
        m_mapModel->Reset();
    }
    return m_mapModel.get();
}

CLayerManagerDlg* CKestrelwickApp::GetLayerManager()
{
    if (!m_layerManager)
        m_layerManager = std::make_unique<CLayerManagerDlg>();
    return m_layerManager.get();
}

CNDCView* CKestrelwickApp::CreateMapView(void* window)
{
    if (m_mapView)
        return m_mapView.get();
    m_mapView = std::make_unique<CNDCView>(GetMapModel(), "?project", "msw", nullptr, window, nullptr);
    m_mapView->Init();
    return m_mapView.get();
}

void CKestrelwickApp::DestroyMapView()
{
    m_mapView.reset();
    m_mapSceneKey = -1;
}

void CKestrelwickApp::GetPointLabelOptions(int* ids, int* descriptions, int* elevations, int* limitDensity) const
{
    if (ids != nullptr)
        *ids = m_labelOptions[0];
    if (descriptions != nullptr)
        *descriptions = m_labelOptions[1];
    if (elevations != nullptr)
        *elevations = m_labelOptions[2];
    if (limitDensity != nullptr)
        *limitDensity = m_labelOptions[3];
}

void CKestrelwickApp::SetPointLabelOptions(int ids, int descriptions, int elevations, int limitDensity)
{
    m_labelOptions[0] = ids;
    m_labelOptions[1] = descriptions;
    m_labelOptions[2] = elevations;
    m_labelOptions[3] = limitDensity;
}

void CKestrelwickApp::GetPointLabelSettings(PointLabelSettings* settings) const
{
    if (settings != nullptr)
        GetPointLabelOptions(&settings->showId, &settings->showDescription, &settings->showElevation,
            &settings->levelOfDetail);
}

void CKestrelwickApp::SetCoordinatesOriented(double degrees)
{
    m_coordinatesOriented = degrees;
    if (m_mapView)
        m_mapView->Update(0);
}

double CKestrelwickApp::GetStakeTolerance()
{
    CUnitsSettings* units = GetUnitsSettings();
    return units->ConvertDistance(m_stakeTolerance, CUnitsSettings::kUnitMetre, units->GetLengthUnit(0));
}

void CKestrelwickApp::SetStakeTolerance(double tolerance)
{
    CUnitsSettings* units = GetUnitsSettings();
    m_stakeTolerance = units->ConvertDistance(tolerance, units->GetLengthUnit(0), CUnitsSettings::kUnitMetre);
}

CLTPairsDlg* CKestrelwickApp::GetLTPairsDlg()
{
    if (!m_ltPairsDlg)
        m_ltPairsDlg = std::make_unique<CLTPairsDlg>();
    return m_ltPairsDlg.get();
}

CStakeController* CKestrelwickApp::GetStakeController()
{
    if (!m_stakeController)
        m_stakeController = std::make_unique<CStakeController>();
    return m_stakeController.get();
}

CMenuMain* CKestrelwickApp::GetMainMenu()
{
    if (!m_mainMenu)
        m_mainMenu = std::make_unique<CMenuMain>();
    return m_mainMenu.get();
}

int CKestrelwickApp::ShowOptions(int category)
{
    m_optionsDlg.reset();
    m_optionsDlg = std::make_unique<COptionsDlg>();
    m_optionsDlg->SetCategory(category);
    return m_optionsDlg->ShowModeless(1);
}

int CKestrelwickApp::ShowUnitsAndScale(int mode)
{
    CUnitSettingsDlg dialog;
    const int result = dialog.RunModal(mode);
    if (result == IDOK) {
        // The code the COGO library reads directions by follows the
        // project's direction type, as the units object sets it.
        cogo_job_rec* job = GetJobSettings();
        switch (GetUnitsSettings()->GetDirectionFormat(0)) {
        case 0: job->direction_code = 2; break;
        case 2: job->direction_code = 1; break;
        default: job->direction_code = 3; break;
        }
        cogo_set_direction_input_mode(job->direction_code);
    }
    return result;
}

void CKestrelwickApp::Beep()
{
    ::MessageBeep(MB_ICONWARNING);
}
