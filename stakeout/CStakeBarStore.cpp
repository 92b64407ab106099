// Storing a staked point with its stake records, and the two staking
// reports.
#include "stakeout/CStakeBar.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_slope_stake.h"
#include "foundation/cogo_values.h"
#include "measure/CDlgEditPnts.h"
#include "measure/CSetupManager.h"
#include "measure/PointStoreAction.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CPointDatabase.h"
#include "model/CStakingList.h"
#include "platform/base/NumberText.h"
#include "platform/base/ResourceText.h"
#include "records/CRawFile.h"
#include "roads/CAlignment.h"
#include "shell/DbfContext.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "shell/ReportViewerDlg.h"
#include "totalstation/CT2Setup.h"
#include "totalstation/SightReduction.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace {

// Nonzero while StoreStakedPoint runs. Its dialogs can let a second store command in, and that
// call then returns at once. Each exit taken after the flag is set has to clear it, or no stake
// could be stored again.
int g_stakeStoreBusy = 0;

// A leading signed 32-bit integer: blanks and a sign allowed, reading stops
// at the first non-digit; no digits give 0.
long LeadingId(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    long long sign = 1;
    if (*text == '+' || *text == '-') {
        sign = *text == '-' ? -1 : 1;
        ++text;
    }
    long long value = 0;
    while (*text >= '0' && *text <= '9') {
        // Once the value reaches 2^32 further digits are read but no longer added, so a long digit
        // string cannot overflow the 64-bit value. "99999999999" stops growing at 9999999999 and
        // is then cut to 2147483647.
        if (value < 4294967296LL)
            value = value * 10 + (*text - '0');
        ++text;
    }
    // The sign goes on before the limits are applied, because the negative range reaches one
    // further: "-2147483648" is kept as it is.
    value *= sign;
    if (value > 2147483647LL)
        value = 2147483647LL;
    if (value < -2147483648LL)
        value = -2147483648LL;
    return static_cast<long>(value);
}

// The results viewer: its third button, "Save Raw Data", ends it.
class CStakeResultsViewer : public CReportViewerDlg {
public:
    // Storing the shot is what the page is for: Enter stores it, and the
    // shot is dropped only by a deliberate Cancel.
    BOOL OnInitDialog() override
    {
        CReportViewerDlg::OnInitDialog();
        if (CWnd* store = GetButton1(); store != nullptr && store->GetSafeHwnd() != nullptr)
            store->SetFocus();
        // FALSE tells the dialog framework that the focus has been placed here. TRUE would let it
        // move the focus to the first control.
        return FALSE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The page closes with the button's own id, which is neither IDOK nor IDCANCEL.
        // ShowStakingResults turns exactly that into its answer 1, raw data only.
        if (LOWORD(wParam) == CXGDialog::IdButton3) {
            EndDialog(CXGDialog::IdButton3);
            return TRUE;
        }
        return CReportViewerDlg::OnCommand(wParam, lParam);
    }
};

void CopyText(char* buffer, size_t size, const CString& text)
{
    CUnitsSettings::StringToBuffer(text, buffer, size);
}

} // namespace

void CStakeBar::OnStorePoint()
{
    StoreStakedPoint(m_ptCurrent);
}

// The point comes by value, so the shot shown, stored and recorded stays the same even if
// m_ptCurrent changes while a dialog is open. The results page decides what follows: 0 stores the
// point with its records, 1 writes records only, 2 leaves both out.
void CStakeBar::StoreStakedPoint(cogo_point_rec point)
{
    CKestrelwickApp* app = GetApp();
    if (g_stakeStoreBusy || app == nullptr || m_nKind == StakingNone)
        return;
    // A shot without a position is dropped without a word; the refusals in CanStoreStake each show
    // a message.
    if (!cogo_point_has_position(&point))
        return;
    if (!CanStoreStake(point))
        return;
    g_stakeStoreBusy = 1;
    // A stake shot names its occupied point: without a complete setup
    // nothing is stored or written.
    if (!IsGnssInstrument() && app->GetSetupManager()->CheckSetup(1) != 1) {
        g_stakeStoreBusy = 0;
        return;
    }
    // Both ready flags stay down while the results page, the store and the follow-up questions
    // run. They are set again only at the end, after the follow-up has settled which staking is
    // active.
    m_bReady = 0;
    app->SetReady(0);
    const int choice = ShowStakingResults(&point);
    cogo_job_rec* job = app->GetJobSettings();
    CT2Setup* setup = app->GetSetupManager()->GetCurrentSetup();
    const cogo_point_rec* occupied = setup->GetStationCoords();
    bool written = false;
    if (choice == 0) {
        // Must come before StorePoint: the shot gets the id and code it is stored under here, in
        // the local copy.
        PrepareStakedPoint(&point);
        CDlgEditPnts dialog;
        // The stake records go with the store, or the store is put back
        // (and the crew told why) and the point is not staked.
        if (dialog.StorePoint(&point, 2065, &job->latest_observation, nullptr, CString()) == IDOK
            && dialog.WriteStoreRecords([&](CRawFile* raw) {
                   // The results page already filled the stake block, but from the point before it
                   // had its id and code. It is filled again here so that the written record
                   // carries them, and the stake records go ahead of the stake shot.
                   RecordStakedPoint(&point, 1);
                   raw->WriteStakeShot(occupied, &point, &job->latest_observation);
               }) == 1)
            written = true;
    } else if (choice == 1) {
        RecordStakedPoint(&point, 1);
        // No point is passed, since on this path the shot was not stored and has not been given an
        // id by PrepareStakedPoint.
        app->GetRawFile()->WriteStakeShot(occupied, nullptr, &job->latest_observation);
        written = true;
    }
    // Worked out from the kind of staking instead of restoring an old value. It is set before
    // StakeCatchPointSetback because that call can close this staking and start another, after
    // which it is worked out again.
    m_bReady = m_nKind != StakingNone ? 1 : 0;
    if (written)
        StakeCatchPointSetback();
    // A store that closed the bar leaves it closed.
    m_bReady = m_nKind != StakingNone ? 1 : 0;
    app->SetReady(1);
    g_stakeStoreBusy = 0;
}

// Gives the alignment a shot must have a station on, or null when the staking needs none. The
// default case tests the alignment before the setback road, the same order as RecordStakedPoint;
// the two must stay in step, or a shot would be checked against one line and recorded against
// another.
CAlignment* CStakeBar::StationedAgainst() const
{
    switch (m_nKind) {
    case StakingLine:
        return m_pLine;
    case StakingSurface:
    case StakingElevation:
    case StakingNone:
        return nullptr;
    default:
        if (m_bHasAlignment && m_pLine != nullptr)
            return m_pLine;
        return m_bSetbackStaking && m_pRoad != nullptr ? m_pRoad : nullptr;
    }
}

// The checks run in order and the first that fails shows its message and ends the store. This
// happens before the busy flag is set, so a refusal has nothing to undo.
bool CStakeBar::CanStoreStake(const cogo_point_rec& point) const
{
    // Records and results of a shot no element covers would carry the
    // no-value mark for its station and offset: nothing is stored.
    if (!ShotHasStation(point)) {
        CMessageDlg(LoadStr(0, "Staking"))
            .ShowOk(LoadStr(0, "No element of the alignment covers the shot: it has no station or offset, and "
                               "nothing is stored."));
        return false;
    }
    // A slope stake record without its catch point would carry the
    // no-value mark for the design elevation it stakes.
    if (SlopeMissesGround()) {
        CMessageDlg(LoadStr(0, "Slope Staking"))
            .ShowOk(LoadStr(0, "The slope does not meet the ground: there is no catch point, and nothing is "
                               "stored."));
        return false;
    }
    // Surface and height staking stake a design elevation: a shot with no
    // ground under it (or no elevation of its own) has no cut or fill.
    if ((m_nKind == StakingSurface || m_nKind == StakingElevation) && !cogo_is_valid(m_dCutFill)) {
        CMessageDlg(LoadStr(0, "Staking"))
            .ShowOk(LoadStr(0, "The shot has no cut or fill (no design elevation under it, or no elevation of "
                               "its own), and nothing is stored."));
        return false;
    }
    return true;
}

bool CStakeBar::ShotHasStation(const cogo_point_rec& point) const
{
    const CAlignment* line = StationedAgainst();
    double station = cogo_no_value, offset = cogo_no_value;
    // With no alignment to station against, the shot passes. Otherwise only a return of 1 counts,
    // and the station and offset found are dropped; RecordStakedPoint works them out again.
    return line == nullptr || line->StationOffsetAtPoint(&station, &offset, &point, 0) == 1;
}

void CStakeBar::PrepareStakedPoint(cogo_point_rec* point)
{
    CKestrelwickApp* app = GetApp();
    if (point == nullptr || app == nullptr)
        return;
    point->link = 0;
    const CString addTo = app->GetStakeAddToId();
    // The new id is the sum of the leading numbers of the design id and the add-to text: design
    // "101" with add-to "1000" gives "1101". Anything after the digits is lost, so "101A" gives
    // "1101" as well.
    if (m_ptDesign.link != 0 && !addTo.IsEmpty()) {
        CString id;
        id.Format("%ld", LeadingId(m_ptDesign.id) + LeadingId(addTo.c_str()));
        CopyText(point->id, sizeof point->id, id);
    } else {
        // Without a linked design point or an add-to value, the setup manager's current point id
        // is used.
        app->GetSetupManager()->GetCurrentPointId(point->id);
    }
    CopyText(point->code, sizeof point->code, app->GetCurrentDescription());
}

// Fills the job's stake block from the shot and the bar's design values. With write 0 it stops
// there, which lets the results page be shown before the crew decides; with write 1 the block also
// goes to the raw file. The observation_kind chosen here is what BuildStakingResults later uses to
// pick its report.
void CStakeBar::RecordStakedPoint(const cogo_point_rec* point, int write)
{
    CKestrelwickApp* app = GetApp();
    if (point == nullptr || app == nullptr)
        return;
    cogo_job_rec* job = app->GetJobSettings();
    // The block belongs to the job and outlives this call. A branch sets just its own fields and
    // the others keep their earlier values, so a reader must go by observation_kind.
    cogo_stake_rec& stake = job->stake;
    stake.as_built_point = *point;
    switch (m_nKind) {
    case StakingLine:
        job->observation_kind = 2012;
        if (m_bSlopeStaking && m_pLine != nullptr) {
            job->observation_kind = 2014;
            double station = cogo_no_value, offset = cogo_no_value;
            m_pLine->StationOffsetAtPoint(&station, &offset, point, 0);
            const bool known = cogo_is_valid(offset) != 0;
            const double elevation = point->elevation;
            // Height of the shot above another elevation, positive when the shot is higher: a shot
            // at 101.5 against 100.0 gives 1.5. If either is missing the result is the no-value
            // mark, not a difference taken from it.
            auto below = [elevation](double other) {
                return cogo_is_valid(elevation) && cogo_is_valid(other) ? elevation - other : cogo_no_value;
            };
            const CAlignment::RoadSettings& road = m_pLine->GetRoadSettings();
            stake.design_point = m_ptDesign;
            stake.station = m_dDesignStation;
            // 1 is right of the line and 2 left. StakeCatchPointSetback reads this to give its
            // unsigned distance a side again. An offset of zero or none falls to 2.
            stake.offset_direction = known && offset > 0.0 ? 1 : 2;
            stake.elevation = elevation;
            // Despite its name this field takes the design point's elevation here, not a slope.
            stake.grade = m_ptDesign.elevation;
            // Kept as a difference from the design station, so a report adds the two to get the
            // observed one: design 100.0 and shot 102.5 store 2.5.
            stake.ahead_on_station = cogo_is_valid(station) ? station - m_dDesignStation : cogo_no_value;
            // The hinge distance and height are both measured from m_ptCatch to the shot.
            stake.hinge_distance = cogo_distance(point, &m_ptCatch);
            stake.hinge_height = below(m_ptCatch.elevation);
            // The record holds what the crew reads: lengths on the ground.
            stake.centre_line_distance = known ? GroundLength(std::fabs(offset)) : cogo_no_value;
            stake.centre_line_height = below(road.centreLineElevation);
            // The slope staked, as X of X:1.
            double cut = 0.0, fill = 0.0;
            StakingGradients(&cut, &fill);
            // The call takes no argument, so it answers from what the slope calculation last left
            // behind. Its answer also picks which of the two gradients is recorded. The flag is 0
            // for cut and 1 for fill, and the fill ratio is stored without its sign.
            if (cogo_slope_stake_is_cut() == 1) {
                stake.cut_fill_flag = 0;
                stake.design_slope = cogo_slope_ratio_from_gradient(cut);
            } else {
                stake.cut_fill_flag = 1;
                stake.design_slope = std::fabs(cogo_slope_ratio_from_gradient(fill));
            }
            // A level shot from the hinge has no slope to show.
            stake.observed_slope = cogo_is_valid(stake.hinge_distance) && cogo_is_valid(stake.hinge_height)
                    && stake.hinge_height != 0.0
                ? std::fabs(stake.hinge_distance / stake.hinge_height)
                : cogo_no_value;
            // In slope staking this field holds the road's setback, and StakeCatchPointSetback
            // offers the setback only when it is above zero. In the offset staking branch below
            // the same field holds the shot's own offset.
            stake.offset_length = GroundLength(road.setback);
        }
        break;
    case StakingSurface:
    case StakingElevation: {
        job->observation_kind = 2011;
        stake.design_point = m_ptDesign;
        // The design elevation is worked back from the shot: at 102.0 with m_dCutFill 0.5 it is
        // 101.5. A positive m_dCutFill therefore means the shot lies above the design. Without
        // both values the design point's own elevation stands.
        stake.design_point.elevation = cogo_is_valid(point->elevation) && cogo_is_valid(m_dCutFill)
            ? point->elevation - m_dCutFill
            : m_ptDesign.elevation;
        const CString note
            = (m_nKind == StakingSurface ? CString("Surface: ") : CString("Constant Height: ")) + m_strTarget;
        // What was staked against goes in the design point's code, which the point staking report
        // prints on its Design Point line.
        CopyText(stake.design_point.code, sizeof stake.design_point.code, note);
        break;
    }
    default:
        stake.design_point = m_ptDesign;
        if (m_bHasAlignment && m_pLine != nullptr) {
            job->observation_kind = 2013;
            double station = cogo_no_value, offset = cogo_no_value;
            m_pLine->StationOffsetAtPoint(&station, &offset, point, 0);
            // The side of the offset the record writes, at its three decimals.
            const int side
                = cogo_is_valid(offset) ? SignAsShown(FixedText(GroundLength(offset), 3).c_str()) : 0;
            stake.offset_direction = side > 0 ? 1 : side < 0 ? 2 : 0;
            stake.station = std::fabs(m_dDesignStation);
            stake.ahead_on_station = cogo_is_valid(station) ? station - m_dDesignStation : cogo_no_value;
            // Offsets as the crew reads them, on the ground; the station
            // difference in the line's own stations.
            stake.offset_length = cogo_is_valid(offset) ? GroundLength(std::fabs(offset)) : cogo_no_value;
            // Holds a difference of offsets, not a height: observed less design, both without
            // sign. With 5.2 observed and 5.0 designed it is 0.2, and the report regains the
            // design offset as 5.2 - 0.2.
            stake.offset_elevation = cogo_is_valid(offset)
                ? GroundLength(std::fabs(offset)) - GroundLength(std::fabs(m_dDesignOffset))
                : cogo_no_value;
        } else if (m_bSetbackStaking && m_pRoad != nullptr) {
            // StakeCatchPointSetback put this name aside, with "REF " in front, before it closed
            // the slope staking. It becomes the target name again here.
            m_strTarget = m_strSetbackTarget;
            // The setback shares its kind, and so its report, with slope staking. Its distances
            // are measured from the catch point and from m_pRoad, the line the slope was staked
            // on.
            job->observation_kind = 2014;
            double station = cogo_no_value, offset = cogo_no_value;
            m_pRoad->StationOffsetAtPoint(&station, &offset, point, 0);
            stake.elevation = point->elevation;
            stake.hinge_distance = cogo_distance(point, &m_ptCatch);
            stake.centre_line_distance
                = cogo_is_valid(offset) ? GroundLength(std::fabs(offset)) : cogo_no_value;
        } else {
            job->observation_kind = 2011;
        }
        break;
    }
    if (write == 1)
        app->GetRawFile()->WriteStakeRecords(job);
}

// Decides what happens to the staking after a stake has been written. It either goes on to the
// setback of the catch point, or marks the design point where needed and then closes the staking
// or leaves it open. It reads the stake block, so RecordStakedPoint must have filled it for this
// same shot.
void CStakeBar::StakeCatchPointSetback()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    cogo_stake_rec& stake = app->GetJobSettings()->stake;
    if (m_nKind == StakingLine && m_bSlopeStaking && m_pLine != nullptr && stake.offset_length > 0.0) {
        CMessageDlg ask(LoadStr(0, "Slope Staking"));
        if (ask.AskYesNo(LoadStr(0, "Continue with staking the catch point setback?")) == 1) {
            m_strSetbackTarget = "REF " + m_strTarget;
            // The record's centre-line distance is on the ground, the
            // road's setback and offsets on the grid.
            double offset = GridLength(stake.centre_line_distance) + m_pLine->GetRoadSettings().setback;
            if (stake.offset_direction == 2)
                offset = -offset;
            cogo_point_init(&m_ptSetback);
            m_pLine->PointAtStation(&m_ptSetback, stake.station, offset, 0);
            // Set after PointAtStation has placed the point, so that the elevation is that of the
            // staked shot.
            m_ptSetback.elevation = stake.elevation;
            CopyText(m_ptSetback.id, sizeof m_ptSetback.id, CString("CP Setback"));
            m_bSetbackStaking = 1;
            m_bNoReturn = 1;
            // The target name, the setback point and both flags are ready before the slope staking
            // is closed. m_pRoad is set only afterwards, so closing cannot disturb it, and later
            // stores find their station through it.
            CloseStaking();
            m_pRoad = m_pLine;
            // A copy of its own, so the new staking can reset the bar's members without changing
            // the point it was given.
            const cogo_point_rec setback = m_ptSetback;
            StartPointStaking(&setback, nullptr, 0, 0, 0.0, 0.0);
            return;
        }
    }
    // Reached when no setback follows. Only a staking begun from the point dialog has a design
    // point to mark.
    if (m_bFromPointDlg)
        MarkDesignStaked();
    // Slope staking stays on the road for the next catch point, whether it
    // came from road staking or from a line.
    if (m_nKind == StakingLine && m_bSlopeStaking)
        return;
    // Plain point, surface and height staking that match none of these flags stay open for the
    // next shot.
    if (m_bHasAlignment || m_bSetbackStaking || m_bFromPointDlg)
        CloseStaking();
}

// Marks the design point staked in up to two places: first the staking list, if one is in use,
// then the point's role in the database. If the list refuses, the role is left alone. The raw file
// record is written only when the role really changed, and a failure is told to the crew at the
// end.
void CStakeBar::MarkDesignStaked()
{
    CKestrelwickApp* app = GetApp();
    CPointDatabase* database = app != nullptr ? app->GetPointDatabase() : nullptr;
    CCgPoint* design
        = database != nullptr && m_ptDesign.id[0] != '\0' ? database->FindPoint(m_ptDesign.id) : nullptr;
    // The design point's new role is recorded as the crew's edit of the
    // point, as every change of a stored point is, so that a project rebuilt
    // from its raw file has it staked out too; the role and its record go
    // together or not at all.
    CPointStoreAction action;
    // Kept now because the point is changed and looked up again below; comparing the two roles
    // shows whether the store took effect.
    const int formerRole = design != nullptr ? design->GetRole() : 0;
    if (design != nullptr) {
        // Taken before anything is changed, so the action holds the point as it was.
        action.TakePoint(*design);
        action.SetSubject("Point " + design->GetName() + " is not marked staked out");
    }
    // A write the point table refuses is said once, below, with what it
    // means for the design point; the engine keeps its own message to
    // itself meanwhile.
    CDbfContext* context = app != nullptr ? app->GetDbfContext() : nullptr;
    // The silence lasts from emplace to reset, and the optional ends it too if the method is left
    // early. It must be over before the message box at the end.
    std::optional<Code4Silence> quiet;
    if (context != nullptr)
        quiet.emplace(context->GetCode4());
    // Starts as true, so having no list in use and no point waiting to be staked counts as success
    // and shows no message.
    bool marked = true;
    if (CStakingList* list = theLandXmlDocument.GetStakingList(); list != nullptr && list->GetUseList() == 1)
        marked = list->MarkStaked(&m_ptDesign) == 1;
    if (marked && design != nullptr && design->GetRole() == CStakingList::kRoleToStakeOut) {
        cogo_point_rec record;
        cogo_point_init(&record);
        design->ToCogoPoint(&record);
        m_ptDesign = record;
        // The point's present attributes are handed back unchanged, so that the role is the one
        // thing the store alters.
        marked = database->StorePoint(&record, 1, 1, CStakingList::kRoleStakedOut, design->GetDTMAttribute(),
                     design->GetPntSurv(), design->GetPointGeometry(), design->GetZoneNumber(), 0, 0)
            == 1;
    }
    quiet.reset();
    // Looked up afresh after the store, so that the role compared and the record written come from
    // the point as the database now has it.
    design = database != nullptr && m_ptDesign.id[0] != '\0' ? database->FindPoint(m_ptDesign.id) : nullptr;
    if (design != nullptr && design->GetRole() != formerRole)
        action.WriteRecords([design](CRawFile* raw) { raw->WriteEditedPoint(design); });
    else
        action.Forget();
    if (marked)
        return;
    CString text
        = "Point " + CString(m_ptDesign.id) + " was staked, but the point table could not mark it staked out";
    // The table's own reason, if it has one, goes in brackets into the message, as its direct
    // report was silenced above.
    const CString reason = database != nullptr && database->GetCollection() != nullptr
        ? database->GetCollection()->GetPointTable().GetWriteProblem()
        : CString();
    if (!reason.IsEmpty())
        text += " (" + reason + ")";
    text += ". It is still to be staked out.";
    CMessageDlg box(LoadStr(0, "Staking"));
    box.ShowOk(text);
}

// Fills the stake block without writing it, shows the report and turns the button into the
// caller's choice: 0 for point and raw data, 1 for raw data only, 2 for Cancel. A null point gives
// 2 as well, so nothing is stored for it.
int CStakeBar::ShowStakingResults(const cogo_point_rec* point)
{
    if (point == nullptr)
        return 2;
    RecordStakedPoint(point, 0);
    CString title;
    const CString text = BuildStakingResults(&title);
    CStakeResultsViewer viewer;
    viewer.SetButtonLayout(3);
    viewer.SetButton1(LoadStr(0, "Save Point and Raw Data"));
    viewer.SetButton3(LoadStr(0, "Save Raw Data"));
    const int answer = viewer.Run(title, text, 1);
    return answer == IDOK ? 0 : answer == IDCANCEL ? 2 : 1;
}

// Formats the block RecordStakedPoint has just filled, which therefore has to run first. The line
// staking report is the exception: its station, offset and cut come from the bar's own members, as
// that branch records none of them. An unknown kind gives an empty title and text.
CString CStakeBar::BuildStakingResults(CString* title)
{
    CKestrelwickApp* app = GetApp();
    const cogo_job_rec* job = app->GetJobSettings();
    const cogo_stake_rec& stake = job->stake;
    CString text;
    CString line;
    title->Empty();
    const double staked = stake.as_built_point.elevation;
    // A sum or difference of the block's values: none when either has none
    // (a shot beyond the line, or an older file's no-value mark).
    auto combined = [](double a, double b) { return cogo_is_valid(a) && cogo_is_valid(b) ? a + b : cogo_no_value; };
    const double observedStation = combined(stake.station, stake.ahead_on_station);
    auto size = [](double value) { return cogo_is_valid(value) ? std::fabs(value) : cogo_no_value; };
    switch (job->observation_kind) {
    case 2011:
        *title = LoadStr(0, "Point Staking Results");
        line.Format(LoadFormatStr(0, "Design Point:   %s %s\r\n"), stake.design_point.id, stake.design_point.code);
        text += line;
        // Design less staked, so a shot above the design comes out negative: 101.5 - 102.0 is a
        // cut of -0.5.
        line.Format(LoadFormatStr(0, "Cut(-)/Fill(+): %s\r\n"),
            Distance(cogo_is_valid(stake.design_point.elevation) && cogo_is_valid(staked)
                    ? stake.design_point.elevation - staked
                    : cogo_no_value)
                .c_str());
        text += line;
        text += LoadStr(0, "Elevation\r\n");
        line.Format(LoadFormatStr(0, "  Design:       %s\r\n"), Distance(stake.design_point.elevation).c_str());
        text += line;
        line.Format(LoadFormatStr(0, "  Observed:     %s\r\n"), Distance(staked).c_str());
        text += line;
        if (cogo_point_has_position(&stake.design_point)) {
            line.Format(LoadFormatStr(0, "Delta N:        %s\r\n"),
                Distance(stake.design_point.north - stake.as_built_point.north).c_str());
            text += line;
            line.Format(LoadFormatStr(0, "Delta E:        %s\r\n"),
                Distance(stake.design_point.east - stake.as_built_point.east).c_str());
            text += line;
        }
        break;
    case 2012:
        *title = LoadStr(0, "Line Staking Results");
        line.Format(LoadFormatStr(0, "Station:        %s\r\n"), Station(m_dAlong).c_str());
        text += line;
        line.Format(LoadFormatStr(0, "Offset:         %s\r\n"),
            Distance(cogo_is_valid(m_dOffset) ? GroundLength(std::fabs(m_dOffset)) : cogo_no_value).c_str());
        text += line;
        // m_dCutFill is positive for a shot above the design, the reverse of the sign in this
        // label, hence the minus.
        line.Format(LoadFormatStr(0, "Cut(-)/Fill(+): %s\r\n"),
            Distance(cogo_is_valid(m_dCutFill) ? -m_dCutFill : cogo_no_value).c_str());
        text += line;
        break;
    case 2013: {
        *title = LoadStr(0, "Offset Staking Results");
        text += LoadStr(0, "Station\r\n");
        text += LoadStr(0, "  Design      ") + Station(stake.station) + "\r\n";
        text += LoadStr(0, "  Observed    ") + Station(observedStation) + "\r\n";
        text += LoadStr(0, "Offset\r\n");
        text += LoadStr(0, "  Design      ")
            + Distance(combined(stake.offset_length, cogo_is_valid(stake.offset_elevation) ? -stake.offset_elevation
                                                                                          : cogo_no_value))
            + "\r\n";
        text += LoadStr(0, "  Observed    ") + Distance(stake.offset_length) + "\r\n";
        const char* side = stake.offset_direction == 1 ? "Right" : stake.offset_direction == 2 ? "Left" : "Center";
        text += LoadStr(0, "  Direction   ") + LoadStr(0, side) + "\r\n";
        const double g = cogo_is_valid(m_ptDesign.elevation) && cogo_is_valid(staked)
            ? m_ptDesign.elevation - staked
            : cogo_no_value;
        // The word follows the sign of the figure as printed, so a difference that shows as zero
        // reads Fill. The figure itself is then printed without a sign.
        text += (cogo_is_valid(g) && SignAsShown(Distance(g)) >= 0 ? LoadStr(0, "  Fill        ")
                                                                   : LoadStr(0, "  Cut         "))
            + Distance(size(g)) + "\r\n";
        break;
    }
    case 2014: {
        *title = LoadStr(0, "Slope Staking Results");
        const CString w = stake.cut_fill_flag != 0 ? LoadStr(0, "Fill") : LoadStr(0, "Cut");
        text += w + LoadStr(0, " Slope\r\n");
        // A slope never found stays empty.
        auto slope = [](double value) {
            CString shown;
            if (cogo_is_valid(value))
                shown.Format("%.4f", cogo_shown_value(value, 4));
            return shown;
        };
        text += LoadStr(0, "  Design      ") + slope(stake.design_slope) + "\r\n";
        text += LoadStr(0, "  Observed    ") + slope(stake.observed_slope) + "\r\n";
        text += LoadStr(0, "Station\r\n");
        text += LoadStr(0, "  Design      ") + Station(stake.station) + "\r\n";
        text += LoadStr(0, "  Observed    ") + Station(observedStation) + "\r\n";
        text += LoadStr(0, "Hinge Point\r\n");
        text += LoadStr(0, "  HD          ") + Distance(stake.hinge_distance) + "\r\n";
        text += "  " + w + "        " + Distance(size(stake.hinge_height)) + "\r\n";
        text += LoadStr(0, "Center Line\r\n");
        text += LoadStr(0, "  HD          ") + Distance(stake.centre_line_distance) + "\r\n";
        text += "  " + w + "        " + Distance(size(stake.centre_line_height)) + "\r\n";
        break;
    }
    default:
        break;
    }
    return text;
}

// Describes the staking as it stands now, from the bar's members and not from the stake block, so
// it can be shown before any shot is recorded. The parts are the move along and across the
// alignment, the design point, and the angles and distances to turn to.
CString CStakeBar::BuildStakingInformation()
{
    CKestrelwickApp* app = GetApp();
    CUnitsSettings* units = app->GetUnitsSettings();
    const char* end = "\r\r\n";
    CString text;
    if (m_bHasAlignment) {
        text += LoadStr(0, "Design: ") + m_strTarget + end;
        if (cogo_point_has_position(&m_ptCurrent) && cogo_point_has_position(&m_ptDesign) && m_pLine != nullptr) {
            double station = cogo_no_value, offset = cogo_no_value;
            m_pLine->StationOffsetAtPoint(&station, &offset, &m_ptCurrent, 0);
            if (!cogo_is_valid(station) || !cogo_is_valid(offset)) {
                text += LoadStr(0, "Off Alignment") + end;
            } else {
                const char* side = SideOf(FixedText(GroundLength(offset), 3).c_str());
                CString line;
                line.Format(LoadFormatStr(0, "Actual: %s %s %.3f"), Station(station).c_str(), side,
                    std::fabs(GroundLength(offset)));
                text += line + end;
                // Positive when the design station lies ahead of the shot: design 100.0 and shot
                // 97.5 tell the crew to go 2.5 forward.
                const double along = GroundStationGap(m_dDesignStation - station);
                text += LoadStr(0, "Move:   ");
                const int alongSign = SignAsShown(Distance(along));
                if (alongSign == 0)
                    text += LoadStr(0, "On Station");
                else
                    text += (alongSign > 0 ? LoadStr(0, "Fwd Sta ") : LoadStr(0, "Back Sta "))
                        + Distance(std::fabs(along));
                text += end;
                if (offset != 0.0) {
                    // Turned so that positive means away from the centre line on either side.
                    // Design 5.0 and shot 3.0 give 2.0, and so do design -5.0 and shot -3.0.
                    const double across = GroundLength(
                        m_dDesignOffset >= 0.0 ? m_dDesignOffset - offset : offset - m_dDesignOffset);
                    text += "        ";
                    const int acrossSign = SignAsShown(Distance(across));
                    if (acrossSign == 0)
                        text += LoadStr(0, "On Offset");
                    else if (acrossSign > 0 && std::fabs(m_dDesignOffset) > 0.05)
                        text += LoadStr(0, "Out CL ") + Distance(std::fabs(across));
                    else
                        text += LoadStr(0, "In CL ") + Distance(std::fabs(across));
                    text += end;
                }
            }
        }
        text += end;
    }
    if (!m_bSlopeStaking) {
        text += LoadStr(0, "Design Point:") + end;
        if (m_ptDesign.id[0] != '\0') {
            text += LoadStr(0, "  Identifier  ") + m_ptDesign.id + end;
            text += LoadStr(0, "  Description ") + m_ptDesign.code + end;
        }
        // The formatting calls below take only an axis number, so the design point has to be
        // loaded into the units object first.
        units->SetCoordinateFromRecord(&m_ptDesign);
        for (int axis = 0; axis < 3; ++axis)
            text += "  " + units->GetAxisLabel(axis, 0, 0, 12) + units->FormatCoordinate(axis, 0, 0, -1) + end;
        text += end;
    }
    if (!IsGnssInstrument() && !(m_nKind == StakingLine && m_bHasAlignment)) {
        // The vertical angle means nothing without a design elevation to aim at, so N/A is shown
        // instead.
        const CString zenith = cogo_is_valid(m_ptDesign.elevation) ? Angle(m_turn.zenith_angle) : CString("N/A");
        text += LoadStr(0, "Rotate Instrument:") + end;
        text += LoadStr(0, "  HA ") + Angle(m_turn.horizontal_angle) + end;
        text += LoadStr(0, "  VA ") + zenith + end;
        text += LoadStr(0, "  SD ") + Distance(m_turn.slope_distance) + end;
        // The turn values are worked back from coordinates by plane
        // trigonometry, not read: their plane reduction gives back the
        // distance they were made from.
        text += LoadStr(0, "  HD ") + Distance(SightHorizontalDistance(m_turn)) + end;
    }
    return text;
}

void CStakeBar::OnStakingInformation()
{
    const CString text = BuildStakingInformation();
    CReportViewerDlg viewer;
    viewer.Run(LoadStr(0, "Staking Information"), text, 0);
}
