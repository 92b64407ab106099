/*
 * Opens the staking and road dialogs, creating each on first use and keeping it for later calls.
 * Staking a point or line first needs a connected instrument and a complete setup, while a road
 * has to pass its own check of centre line, profile and sections. The kind of staking last asked
 * for is noted before these checks, so it stands even when they refuse. Roads are held here and in
 * the dialogs as plain pointers, so the Forget methods have to run before a road, the design or
 * the project goes away.
 */
#include "stakeout/CStakeController.h"

#include "foundation/LoadStr.h"
#include "gnss/CGnssController.h"
#include "measure/CSetupManager.h"
#include "roads/CAlignment.h"
#include "roads/CoordGeomElements.h"
#include "roadui/CAlignEditorDlg.h"
#include "roadui/CAlignSettings.h"
#include "roadui/CAlignStakeDlg.h"
#include "roadui/CCurveEditorDlg.h"
#include "roadui/CCutSheetDlg.h"
#include "roadui/CRoadsManagerDlg.h"
#include "model/CLandXmlDocument.h"
#include "roads/CAlignments.h"
#include "shell/KestrelwickDoc.h"
#include "shell/MainFrame.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "stakeout/CLineStakeDlg.h"
#include "stakeout/CStakeBar.h"
#include "stakeout/CStkPntDlg.h"
#include "totalstation/CT2Instrument.h"

#include <new>

CStakeController::CStakeController() = default;

CStakeController::~CStakeController()
{
    // The staking dialogs go before the roads manager and the road editor, in a fixed order that
    // does not depend on how the members are declared.
    m_pointDialog.reset();
    m_lineDialog.reset();
    m_roadDialog.reset();
    m_roadsManager.reset();
    m_roadEditor.reset();
}

CRoadsManagerDlg* CStakeController::GetRoadsManager()
{
    // If memory runs out the pointer stays null and is returned as such, so callers test it; the
    // next call tries again.
    if (m_roadsManager == nullptr)
        m_roadsManager.reset(new (std::nothrow) CRoadsManagerDlg());
    return m_roadsManager.get();
}

CRoadsManagerDlg* CStakeController::ShowRoadsManager(CLandXmlElement* roadSet)
{
    CRoadsManagerDlg* manager = GetRoadsManager();
    if (manager == nullptr)
        return nullptr;
    // The window is shown first and filled afterwards, the order used for the other modeless
    // dialogs here too.
    manager->ShowModeless(1);
    manager->SetRoadSet(theLandXmlDocument.GetAlignmentCollection(), dynamic_cast<CAlignments*>(roadSet));
    return manager;
}

// Returns 1 once the road is in the editor and 2 when the editor could not be created.
int CStakeController::OpenRoadEditor(CLandXmlElement* road, const CString& fileName)
{
    CAlignSettings* editor = GetRoadEditor();
    if (editor == nullptr)
        return 2;
    m_roadFileName = fileName;
    // Without a given name the file is named after the project. The format adds no separator, so
    // the folder must already end in one: "C:\Jobs\" and "Site" give "C:\Jobs\Site.xml".
    if (m_roadFileName.IsEmpty()) {
        CKestrelwickApp* app = GetApp();
        CKestrelwickDoc* document = app != nullptr ? app->GetProjectDoc() : nullptr;
        if (app != nullptr && document != nullptr)
            m_roadFileName.Format("%s%s.xml", static_cast<const char*>(app->GetProjectFolder()),
                static_cast<const char*>(document->GetProjectName()));
    }
    editor->ShowModeless(1);
    editor->SetRoad(dynamic_cast<CAlignment*>(road));
    return 1;
}

void CStakeController::ShowRoadingOptions()
{
    if (CKestrelwickApp* app = GetApp())
        app->ShowOptions(2);
}

// Clears this one road from the members, the main frame, the stake bar and the dialogs that exist,
// which stay open. Call it while the road is still alive: the casts below read the object's type.
void CStakeController::ForgetRoad(CLandXmlElement* road)
{
    if (road == nullptr)
        return;
    if (m_currentAlignment == road)
        m_currentAlignment = nullptr;
    if (m_lastRoad == road)
        m_lastRoad = nullptr;
    if (CMainFrame* frame = GetAppMainFrame()) {
        if (frame->GetCurrentAlignment() == road)
            frame->SetCurrentAlignment(nullptr);
        if (CStakeBar* bar = frame->GetStakeBar())
            bar->ForgetRoad(road);
    }
    if (m_roadEditor != nullptr)
        m_roadEditor->ForgetRoad(dynamic_cast<CAlignment*>(road));
    if (m_roadsManager != nullptr)
        m_roadsManager->ForgetRoad(dynamic_cast<CAlignment*>(road));
    if (m_roadDialog != nullptr)
        m_roadDialog->ForgetRoad(dynamic_cast<CAlignment*>(road));
}

// For a whole design going away. Nothing is compared; the road pointers are cleared and the three
// road dialogs destroyed, so none can keep a pointer into it. The point and line dialogs stay.
void CStakeController::ForgetDesign()
{
    m_currentAlignment = nullptr;
    m_lastRoad = nullptr;
    if (m_lastReturn == ReturnRoad)
        m_lastReturn = ReturnNone;
    if (CMainFrame* frame = GetAppMainFrame())
        frame->SetCurrentAlignment(nullptr);
    // Unlike ForgetRoad, this drops the dialogs themselves; they are created anew when next
    // needed.
    m_roadDialog.reset();
    m_roadsManager.reset();
    m_roadEditor.reset();
}

void CStakeController::ForgetProject()
{
    m_pointDialog.reset();
    m_lineDialog.reset();
    ForgetDesign();
    m_lastReturn = ReturnNone;
    m_roadFileName.Empty();
}

CAlignSettings* CStakeController::GetRoadEditor()
{
    if (m_roadEditor == nullptr)
        m_roadEditor.reset(new (std::nothrow) CAlignSettings());
    return m_roadEditor.get();
}

// The calculator is the curve editor inside the road editor, so the road editor is created here if
// need be, though not shown.
void CStakeController::ShowCurveCalculator()
{
    CAlignSettings* road = GetRoadEditor();
    CAlignEditorDlg* alignEditor = road != nullptr ? road->GetAlignEditor() : nullptr;
    CCurveEditorDlg* curveEditor = alignEditor != nullptr ? alignEditor->GetCurveEditor() : nullptr;
    if (curveEditor == nullptr)
        return;
    // The editor works on its own copy; this curve only seeds it.
    CCurve curve;
    curve.CreatePoints();
    curveEditor->ShowModeless(1);
    curveEditor->Edit(&curve, nullptr);
}

// A given road that fails its check ends the call. With no road, or one that is not an alignment,
// the current alignment is tried silently, and if that will not do the roads manager opens so that
// one can be chosen.
void CStakeController::StakeRoad(CLandXmlElement* road, int fresh)
{
    m_lastReturn = ReturnRoad;
    m_lastRoad = road;
    auto* alignment = dynamic_cast<CAlignment*>(road);
    if (alignment == nullptr) {
        alignment = dynamic_cast<CAlignment*>(m_currentAlignment);
        if (alignment == nullptr || CheckRoad(alignment, 1) != 1) {
            ShowRoadsManager(nullptr);
            return;
        }
    } else if (CheckRoad(alignment) != 1) {
        return;
    }
    if (m_roadDialog == nullptr)
        m_roadDialog = std::make_unique<CAlignStakeDlg>();
    m_roadDialog->ShowModeless(1);
    m_roadDialog->SetRoad(alignment, fresh);
}

void CStakeController::ShowCutSheets()
{
    CCutSheetDlg dialog;
    dialog.DoModal();
}

// Either a total station or a GNSS receiver will do. Returns 1 when one is connected, otherwise 0
// after telling the crew.
int CStakeController::CheckInstrument()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return 0;
    CT2Instrument* instrument = app->GetInstrument();
    CGnssController* gnss = app->GetGnssController();
    if ((instrument != nullptr && instrument->IsConnected() == 1) || (gnss != nullptr && gnss->IsConnected() == 1))
        return 1;
    CMessageDlg box(LoadStr(0, "Staking"));
    box.ShowOk(LoadStr(0, "An instrument must be connected prior to continuing."));
    return 0;
}

// A failed check hands its own result back to the caller; past the checks the result is that of
// SetDesignPoint.
int CStakeController::StakePoint(const cogo_point_rec* design)
{
    m_lastReturn = ReturnPoint;
    const int connected = CheckInstrument();
    if (connected != 1)
        return connected;
    CKestrelwickApp* app = GetApp();
    // A GNSS instrument type passes; a total station needs a complete setup
    // (the check offers the orientation).
    const int ready = app->GetSetupManager()->CheckSetup(0);
    if (ready != 1)
        return ready;
    if (!m_pointDialog) {
        m_pointDialog.reset(new (std::nothrow) CStkPntDlg());
        if (!m_pointDialog)
            return 0;
    }
    m_pointDialog->ShowModeless(1);
    return m_pointDialog->SetDesignPoint(design);
}

int CStakeController::StakeLine(FigureRecord* line, int flag)
{
    m_lastReturn = ReturnLine;
    const int connected = CheckInstrument();
    if (connected != 1)
        return connected;
    // The application needs no null test here, because CheckInstrument returns 1 only when there
    // is one.
    const int ready = GetApp()->GetSetupManager()->CheckSetup(0);
    if (ready != 1)
        return ready;
    if (!m_lineDialog) {
        m_lineDialog.reset(new (std::nothrow) CLineStakeDlg());
        if (!m_lineDialog)
            return 0;
    }
    m_lineDialog->ShowModeless(1);
    return m_lineDialog->SetLine(line, flag);
}

// Returns 1 when the road can be staked. The first thing missing gives the reason, which is shown
// unless silent is set; an element that is not an alignment gives 0 without a message.
int CStakeController::CheckRoad(CLandXmlElement* road, int silent)
{
    auto* alignment = dynamic_cast<CAlignment*>(road);
    if (alignment == nullptr)
        return 0;
    const CAlignment::RoadSettings& settings = alignment->GetRoadSettings();
    // Cross-section mode uses the predefined sections; template mode a
    // template and a vertical profile.
    const bool crossSectionMode = settings.usePredefinedCrossSections != 0;
    const char* reason = nullptr;
    // Written as "not greater than zero" so that a length that is not a number is refused too.
    if (!(alignment->GetLength() > 0.0))
        reason = "The road cannot be staked because an alignment center line is missing";
    else if (!crossSectionMode && settings.profile == nullptr)
        reason = "The road cannot be staked because a vertical profile has yet to be defined/selected.";
    else if ((crossSectionMode && settings.surfaceLabel.IsEmpty())
        || (!crossSectionMode && settings.templateName.IsEmpty()))
        reason = "The road cannot be staked because a cross-section surface or template has yet to be "
                 "defined/selected.";
    if (reason == nullptr)
        return 1;
    if (silent == 0) {
        CMessageDlg box(LoadStr(0, "Stake Alignment"));
        box.ShowOk(LoadStr(0, reason));
    }
    return 0;
}
