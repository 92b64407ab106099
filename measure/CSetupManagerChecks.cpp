// The setup manager's check flows: observe a benchmark, check a known
// point, check the backsight, move the instrument to a point just stored.
#include "measure/CSetupManager.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_obs.h"
#include "foundation/cogo_point.h"
#include "mapview/CNDCView.h"
#include "measure/CDlgCheckBs.h"
#include "measure/CDlgCheckShot.h"
#include "measure/CDlgShootBm.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "totalstation/CT2DialogBar.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/CT2Setup.h"

namespace {

// The point chooser's answer for a pick.
constexpr int kChecksPickCode = 2382;

CT2DialogBar* ChecksToolbar()
{
    CMainFrame* frame = GetAppMainFrame();
    return frame != nullptr ? frame->GetInstrumentToolbar() : nullptr;
}

// Modes 21, 22 and 23 wait for a benchmark, a backsight and a check point. Their observation
// handlers restore the earlier mode before they look at the observation, so a null one still frees
// the tool bar. Mode 24, used by MoveInstrument, is given back by its step 0.
void SetChecksMode(int mode)
{
    if (CT2DialogBar* bar = ChecksToolbar())
        bar->SetMeasureMode(mode);
}

void RestoreChecksMode()
{
    if (CT2DialogBar* bar = ChecksToolbar())
        bar->RestoreMeasureMode();
}

void SetChecksPrompt(const CString& text)
{
    if (CNDCView* view = GetAppMapView())
        view->SetHudText(text, 0);
}

// The answer comes back through the callback. Both callbacks in use here close the chooser
// themselves before they look at the answer, so a cancelled pick closes it as well.
void OpenChecksChooser(const CString& prompt, CMainFrame::PointChosenCallback callback)
{
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowPointChooser(1, prompt, CString(), callback, 0, nullptr);
}

void CloseChecksChooser()
{
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowPointChooser(0, CString(), CString(), nullptr, 0, nullptr);
}

void RefreshChecksPlacement()
{
    if (CMainFrame* frame = GetAppMainFrame())
        frame->RefreshWindowPlacement();
}

// Continue (1) or Cancel (0) under "Move Instrument".
int AskMoveStep(const CString& message)
{
    CMessageDlg box(LoadStr(26000, "Move Instrument"));
    box.SetHelpTopic("Move_Instrument.htm");
    return box.AskContinue(message);
}

} // namespace

// A check runs over several calls, with a measurement or a pick in between, so what it has
// gathered cannot live in local variables. The benchmark and check point flows share checkPoint:
// starting one overwrites what the other picked.
struct CSetupManager::CheckFlows {
    cogo_point_rec checkPoint {};
    double benchmarkInstrumentHeight = 0.0;
    cogo_obs_rec benchmarkObservation {};
};

// The header only declares CheckFlows. Deleting it here, where the type is complete, lets code
// that sees only the header hold the owning pointer.
void CSetupManager::CheckFlowsDeleter::operator()(CheckFlows* flows) const
{
    delete flows;
}

// Made on first use, with the check point already put through cogo_point_init, so a reader that
// comes before any pick finds an initialised record.
CSetupManager::CheckFlows& CSetupManager::Checks()
{
    if (!m_checkFlows) {
        m_checkFlows.reset(new CheckFlows);
        cogo_point_init(&m_checkFlows->checkPoint);
    }
    return *m_checkFlows;
}

// The pointer stays the same while the flows exist, but the record behind it changes with the next
// pick or StartBenchmark.
cogo_point_rec* CSetupManager::GetCheckPoint()
{
    return &Checks().checkPoint;
}

// Gives 0.0 until StartBenchmark has read a height.
double CSetupManager::GetBenchmarkInstrumentHeight()
{
    return Checks().benchmarkInstrumentHeight;
}

// ---------------------------------------------------------------- benchmark

void CSetupManager::StartBenchmark()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    SetChecksPrompt(LoadStr(25993, "Measure Benchmark"));
    SetChecksMode(21);
    // Clears a point left by an earlier benchmark or check, which the dialog would otherwise be
    // given as this benchmark.
    cogo_point_init(&Checks().checkPoint);
    // Observation value 4 is the instrument height in metres, converted here to the project unit.
    // It is read once per start: the dialog gets the address of this stored value, so it carries
    // over when a pick closes and reopens the dialog.
    Checks().benchmarkInstrumentHeight = app->GetUnitsSettings()->ConvertDistance(
        app->GetInstrument()->GetObservation(4), CUnitsSettings::kUnitMetre, 0);
}

// Reached in two ways: with a fresh observation from the instrument, and from OnBenchmarkPicked
// with the kept one, to show the dialog again after the chooser.
void CSetupManager::ObserveBenchmark(cogo_obs_rec* observation)
{
    SetChecksPrompt(CString());
    RestoreChecksMode();
    if (observation == nullptr)
        return;
    CheckFlows& flows = Checks();
    // The dialog edits the target height of its own copy; the kept one is
    // what a reopened dialog starts from.
    if (observation != &flows.benchmarkObservation)
        flows.benchmarkObservation = *observation;
    // The dialog works on this copy, so whatever it does to the other fields of the observation is
    // dropped when it closes.
    cogo_obs_rec working = flows.benchmarkObservation;
    CDlgShootBm dialog;
    dialog.SetBenchmark(&flows.checkPoint, &working, &flows.benchmarkInstrumentHeight);
    if (dialog.DoModal() == CDlgShootBm::kResultPickPoint) {
        // Only the target height is carried over a pick. If the crew types 1.55 and then presses
        // the pick button, the reopened dialog starts with 1.55 and the readings as they were
        // measured.
        flows.benchmarkObservation.target_height = working.target_height;
        OpenChecksChooser(LoadStr(25994, "Enter/Pick BenchMark"), &CSetupManager::OnBenchmarkPicked);
    }
}

void CSetupManager::OnBenchmarkPicked(int code, CCgPoint* point)
{
    CSetupManager* manager = GetProgramSetupManager();
    CloseChecksChooser();
    if (manager == nullptr)
        return;
    // Any other answer skips the assignment, and the dialog comes back with the benchmark it had
    // before.
    if (code == kChecksPickCode && point != nullptr) {
        cogo_point_rec& record = manager->Checks().checkPoint;
        cogo_point_init(&record);
        point->ToCogoPoint(&record);
    }
    // Passes the kept observation itself; ObserveBenchmark recognises its address and does not
    // copy it onto itself.
    manager->ObserveBenchmark(&manager->Checks().benchmarkObservation);
}

// ---------------------------------------------------------------- check point

int CSetupManager::PickCheckPoint()
{
    OpenChecksChooser(LoadStr(25995, "Enter/Pick Check Point"), &CSetupManager::OnCheckPointPicked);
    // Says only that the chooser was asked for. Mode 23 is not set until OnCheckPointPicked gets a
    // real pick.
    return 1;
}

void CSetupManager::OnCheckPointPicked(int code, CCgPoint* point)
{
    CSetupManager* manager = GetProgramSetupManager();
    CloseChecksChooser();
    // Unlike the benchmark pick, a cancelled one ends the flow here: no dialog is waiting, and the
    // measure mode and the earlier check point stay as they were.
    if (manager == nullptr || code != kChecksPickCode || point == nullptr)
        return;
    cogo_point_rec& record = manager->Checks().checkPoint;
    // Starts from an initialised record, so nothing of the earlier check point can remain in a
    // field the conversion does not write.
    cogo_point_init(&record);
    point->ToCogoPoint(&record);
    CString prompt;
    prompt.Format(LoadFormatStr(25996, "Measure Point %s"), record.id);
    SetChecksPrompt(prompt);
    SetChecksMode(23);
}

void CSetupManager::CheckShot(cogo_obs_rec* observation)
{
    SetChecksPrompt(CString());
    RestoreChecksMode();
    if (observation == nullptr)
        return;
    CDlgCheckShot dialog(this);
    // OK stores the shot as a plain observation (kind 120); the empty ID stands for the current
    // point ID. Any other result ends the check without storing.
    if (dialog.RunCheck(&Checks().checkPoint, observation, nullptr) == IDOK)
        StoreObservation(observation, 120, CString(), nullptr, nullptr);
}

// ---------------------------------------------------------------- check backsight

int CSetupManager::CheckBacksight()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return 0;
    CT2Instrument* instrument = app->GetInstrument();
    const CString title = LoadStr(25997, "Check Backsight");
    if (instrument->IsSetupComplete() == 0) {
        CMessageDlg(title).ShowContinue(
            LoadStr(25998, "Unable to check backsight because the instrument does not occupy a point."));
        return 0;
    }
    // The search is offered only when the instrument can do both, since it has to be turned
    // towards the backsight before it can look for the prism there.
    if (instrument->CanTurn() == 1 && instrument->CanSearch() == 1) {
        CMessageDlg ask(title);
        if (ask.AskYesNo(LoadStr(28007,
                "This instrument has the ability search for the backsight prism. Search for the prism?"))
            == 1) {
            // The setup's reference readings are the circle values of its backsight, so turning to
            // them points the telescope there. The search is skipped when the turn does not
            // succeed.
            const cogo_obs_rec backsight = GetCurrentSetup()->GetReferences();
            if (instrument->TurnTo(backsight.horizontal_angle, backsight.zenith_angle, 0) == 1) {
                // A failed search is no stop: the crew aims by hand.
                const T2SearchSettings saved = instrument->GetSearchSettings();
                // Works on a copy with only the search mode changed. The saved settings go back
                // after the search, whatever its outcome, so this check leaves no trace in later
                // searches.
                T2SearchSettings search = saved;
                search.SearchMode = 32;
                instrument->SetSearchSettings(search);
                int cancelled = 0;
                instrument->Search(1, &cancelled);
                instrument->SetSearchSettings(saved);
            }
        }
    }
    // Reached with or without a search: a declined offer, a failed turn and a failed search all
    // end in the same wait for the observation.
    SetChecksPrompt(LoadStr(25999, "Measure Backsight"));
    SetChecksMode(22);
    RefreshChecksPlacement();
    return 1;
}

void CSetupManager::ReviewBacksightCheck(cogo_obs_rec* observation)
{
    SetChecksPrompt(CString());
    RestoreChecksMode();
    // Without an observation the check simply ends, but the window placement is still refreshed,
    // as it was when the wait began.
    if (observation != nullptr) {
        CDlgCheckBs dialog;
        dialog.SetObservation(observation);
        dialog.DoModal();
    }
    RefreshChecksPlacement();
}

// ---------------------------------------------------------------- move instrument

void CSetupManager::MoveInstrument(int step, CCgPoint* stored)
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    switch (step) {
    case 0:
        RestoreChecksMode();
        SetChecksPrompt(CString());
        return;
    case 1:
        SetChecksPrompt(CString());
        // Cancel leaves the measure mode alone, because mode 24 is set only after Continue.
        if (AskMoveStep(LoadStr(26001, "Step 1\n\nObserve and store the point you wish to occupy with the instrument."))
            == 1) {
            SetChecksMode(24);
            SetChecksPrompt(LoadStr(26002, "Measure Point"));
        }
        return;
    case 2: {
        SetChecksPrompt(CString());
        // The stored point's ID: the point is looked up again after the
        // messages, as the crew may take a while.
        const CString storedId = stored != nullptr ? stored->GetName() : CString();
        // A Cancel at any of the following messages ends the routine. The point stored in step 1
        // remains, and the current setup is not changed here.
        if (AskMoveStep(LoadStr(26003,
                "Step 2\n\nPower off the instrument and the data collector. Move the instrument to new location. "
                "Power on the data collector."))
            != 1)
            return;
        if (AskMoveStep(LoadStr(26004,
                "Step 3\n\nLevel the instrument and connect the data cable between the data collector and the "
                "instrument. Power on the instrument."))
            != 1)
            return;
        CT2Instrument* instrument = app->GetInstrument();
        // Every attempt disconnects first, so Connect does not run on top of the link from the old
        // location. The loop ends with a connection or with the crew's No.
        for (;;) {
            instrument->Disconnect();
            if (instrument->Connect() == 1)
                break;
            CMessageDlg ask(LoadStr(26000, "Move Instrument"));
            ask.SetHelpTopic("Move_Instrument.htm");
            if (ask.AskYesNo(LoadStr(26005,
                    "Continue with attemping a connection to the instrument? A response of 'No' will cancel the "
                    "Move Instrument process."))
                != 1)
                return;
        }
        if (AskMoveStep(LoadStr(26006,
                "Step 4\n\nThe occupy point routine will next review the occupy point, backsight point and "
                "instrument height. The following step will proceed to reference the instrument to the previous "
                "instrument location."))
            != 1)
            return;
        // Tested only now, so without a stored point the crew still gets the instrument connected,
        // but no orientation starts.
        if (storedId.IsEmpty())
            return;
        CPointDatabase* database = GetAppPointDatabase();
        // Looked up by ID because the point may have gone from the database during the messages;
        // the routine then ends quietly.
        CCgPoint* occupied = database != nullptr ? database->FindPoint(storedId.c_str()) : nullptr;
        if (occupied == nullptr)
            return;
        // No new setup has been made yet, so the current one still names the old station. With the
        // instrument moved from point 1 to stored point 5, the orientation occupies 5 and takes 1
        // as its backsight.
        Orientation(0, nullptr, nullptr, occupied, GetCurrentSetup()->GetStationPoint());
        return;
    }
    default: return;
    }
}
