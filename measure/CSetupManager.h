// The setup manager: the one object through which the program knows where
// the total station stands and how it is oriented, the ID the next measured
// point gets, and through which every total-station observation becomes a
// stored point (automatically in "Sideshot (Auto Store)", through the
// store/edit point dialog otherwise). The measurement modes' step machines
// and their dialogs are reached through it as well.
#pragma once

#include "platform/base/CString.h"

#include <functional>
#include <memory>
#include <mutex>

class CAngleOffsetDlg;
class CCgPoint;
class CLineAngleOffsetDlg;
class CLineDistOffsetDlg;
class CLinePerpPointDlg;
class CMultiSetListDlg;
class CMultiSetObsDlg;
class COccupyRoomDlg;
class COrientSetupDlg;
class CTrilaterationDlg;
class CTwoLineIntersectDlg;
class CT2Setup;
class CTapeLayoutDlg;
class CTraverseDefDlg;
class CRawFile;
struct OrientationRecord;
struct cogo_obs_rec;
struct cogo_point_rec;

class CSetupManager {
public:
    CSetupManager();
    virtual ~CSetupManager();
    CSetupManager(const CSetupManager&) = delete;
    CSetupManager& operator=(const CSetupManager&) = delete;

    // The program-wide setup manager (the last constructed or reset one);
    // the point chooser callbacks, which are plain functions, find it here.
    static CSetupManager* GetProgramSetupManager();

    // The station setup in force; never none.
    CT2Setup* GetCurrentSetup() { return m_currentSetup.get(); }
    // The multi-set routine's reference setup; never none.
    CT2Setup* GetSecondSetup() { return m_secondSetup.get(); }
    // The traverse definition, made on first use.
    CTraverseDefDlg* GetTraverseDefinitionDlg();
    // Runs the traverse definition (the main menu's entry).
    void RunTraverseDefinition() { DefineTraverse(); }
    // The traverse definition, modally; a pick result opens the point
    // chooser for that control point, whose answer runs it again.
    void DefineTraverse();
    static void OnTraversePointPicked(int code, CCgPoint* point);

    // ---- point IDs ----
    // Makes the current point ID the first unused ID at or after `id` (at
    // most 32 characters; an ID the point-ID rule refuses, or an empty one,
    // falls back to the current ID, else to the start of the ID range). With
    // `quiet` 0 the coding bar shows the new ID at once; with 1 it only takes
    // the text. Safe from the GNSS thread: the ID is read and advanced under
    // one lock, and the coding bar is reached by a post from other threads.
    void SetNextPointId(const char* id, int quiet);
    // As SetNextPointId; `notify` 0 leaves the coding bar alone (the bar
    // itself calls it so), 1 shows the ID.
    void SetNextPointIdText(const CString& id, int notify = 1);
    void GetCurrentPointIdText(CString& id) const;
    // Copies the current point ID into a buffer of at least 33 characters.
    void GetCurrentPointId(char* buffer) const;
    // Forgets the current point ID and computes it again from the start ID.
    void ResetPointId();

    // ---- setup ----
    // 1 when total-station observations may be used (a GNSS instrument type,
    // or a complete setup); otherwise a message, and with `informOnly` 0 an
    // offer to set up now (the orientation starts; the answer is then the
    // completeness tested again).
    int CheckSetup(int informOnly);
    // Draws a station setup on the map (none: the current setup): the
    // occupied and backsight points' pictures, the dotted line between them,
    // or a dotted ray along the backsight azimuth when there is no backsight
    // point. The earlier drawing of a setup goes first.
    void DrawSetup(CT2Setup* setup = nullptr);
    // A change of the station setup made in place (the current setup, and
    // the instrument height in metres): processing rebuilds the setup from
    // its records, so the change stands only once `records` (those of the
    // setup in force) are on the disk, all or none. When they are refused
    // the setup and height taken before the change come back and the crew
    // is told. 1 when the change stands.
    int RecordSetupChange(const CString& caption, const CT2Setup& former, double formerHeightMetres,
        const std::function<void(CRawFile*)>& records);
    // The construction group of that drawing in the map's work area.
    enum { kSetupLineGroup = 97 };
    // Map pictures of the occupied and the backsight point.
    enum { kOccupiedPointBitmap = 2866, kBacksightPointBitmap = 2867 };
    // Makes the two pictures above loadable; every drawing that uses them
    // calls it first.
    static void RegisterSetupBitmaps();
    // The length of the ray drawn along the backsight azimuth, in the
    // project's distance unit: to the edge of the extents (north and east
    // minimum and maximum; `validExtents` 0 when there are none) that the ray
    // leaves through, never less than 20 metres.
    static double SetupRayLength(double north, double east, double azimuth, int validExtents, double minNorth,
        double maxNorth, double minEast, double maxEast);

    // Back to no setup and an empty project settings record (start-up, each
    // run of the project manager).
    void Reset();

    // The next station setup is started by the new-project assistant.
    void SetAssistantSetup() { m_assistantSetup = 1; }
    int IsAssistantSetup() const { return m_assistantSetup; }
    // The orientation step machine: 0 start, 1 start within a multi-set
    // routine, 2 setup accepted, 3 cancel, 4 backsight observed. A start
    // without a connected total station is refused with a message; the
    // orientation dialogs complete the steps with the measurement
    // subsystem.
    virtual void Orientation(int step, OrientationRecord* record, const cogo_obs_rec* observation,
        CCgPoint* occupied, CCgPoint* backsight);
    // Applies the working orientation: reciprocates the last traverse leg
    // when chosen, sets the plate, makes the setup current, writes the setup
    // records and notes. A failed plate setting changes neither the current
    // setup, the instrument's heights nor the raw file. 1 when applied.
    int ApplyOrientation();
    // Fills the record's check values and reciprocal observation.
    void ComputeBacksightCheck(OrientationRecord* record);
    // Re-records the last traverse leg with the record's reciprocal
    // observation and halves its elevation error. 0 when the raw file
    // refused the leg's records (the foresight is put back and the crew
    // told why), else 1.
    int ReciprocateTraverse(OrientationRecord* record);
    // Just before a measured backsight arrives: releases a prism lock and
    // remembers whether the instrument was tracking.
    void PrepareBacksightObservation();
    // The working orientation (the setup manager's own copy).
    OrientationRecord* GetWorkingOrientation() { return m_orientation.get(); }
    // The open orientation setup dialog, or none.
    COrientSetupDlg* GetOrientSetupDlg() { return m_orientSetupDlg.get(); }
    // Runs the orientation result dialog on a copy of the record: IDOK,
    // IDCANCEL or 100 ("Observe Again").
    virtual int RunOrientationResult(OrientationRecord* record);

    // 2 Sideshot, 1 Sideshot (Auto Store) (DefaultMeasureMode).
    int GetDefaultMeasureMode() const { return m_defaultMeasureMode; }
    void SetDefaultMeasureMode(int mode) { m_defaultMeasureMode = mode; }
    int GetQuickMeasureMode() const { return m_quickMeasureMode; }
    void SetQuickMeasureMode(int on) { m_quickMeasureMode = on; }
    int GetTraverseReciprocate() const { return m_traverseReciprocate; }
    void SetTraverseReciprocate(int on) { m_traverseReciprocate = on; }

    // Check backsight (mode 22 or its shortcut): refused with a message
    // without a complete setup; a robotic instrument may first turn to the
    // backsight and search for the prism; then the tool bar waits in mode 22.
    // 1 when it waits for the observation.
    virtual int CheckBacksight();
    // Check point (mode 23 or its shortcut): the point chooser asks for the
    // known point; a pick sets mode 23.
    virtual int PickCheckPoint();
    // The point chooser's answers (2382 a pick) for the benchmark and the
    // check point.
    static void OnBenchmarkPicked(int code, CCgPoint* point);
    static void OnCheckPointPicked(int code, CCgPoint* point);
    // The benchmark or check point of the running check; never none.
    cogo_point_rec* GetCheckPoint();
    // The instrument height the benchmark dialog works with (project unit).
    double GetBenchmarkInstrumentHeight();

    // ---- storing observations ----
    // "Sideshot (Auto Store)": the observed point is stored at once under
    // the current point ID (inside the user ID range when IDs are numeric),
    // joins the current line, and its SS record is written. 1 when stored.
    virtual int StoreSideshotAuto(cogo_obs_rec* observation);
    // Stores a point measured without the store page (an automatic side
    // shot, a GNSS point) as the page would: role Measured, DTM attribute
    // Ground or, for a feature code kept out of surfaces, Do not Include;
    // in a line mode the point joins the current line; with `moveId` the
    // current point ID moves past it. `records` writes the point's raw
    // records: they reach the raw file together, or the store is put back
    // whole (the point, its node, the line mode and the point ID) and the
    // crew told why. 1 stored, 0 refused by the point table (it said why),
    // -1 put back.
    static int StoreMeasuredPoint(
        cogo_point_rec* point, int replace, int moveId, const std::function<void(CRawFile*)>& records);
    // Every other storing mode: the store/edit point dialog takes the point
    // (ID `id`, empty for the current point ID) and stores it; then the raw
    // records of the kind are written, as a side shot or, after "Store TR",
    // as a traverse shot. Kinds: 120 plain, 2005 multi-set, 2006 and 2007
    // angle offsets, 2008 distance offset, 2009 vertical plane, 2015 manual
    // distance. The stored record and point are copied out when asked for.
    // 1 when stored, 0 when not (cancelled, no setup).
    virtual int StoreObservation(
        cogo_obs_rec* observation, int kind, const CString& id, cogo_point_rec* stored, CCgPoint** storedPoint);

    // ---- the measure modes' step machines ----
    // The first step of a mode: the mode's dialog is made on first use,
    // emptied and run; 0 when it was cancelled (the tool bar keeps its
    // previous mode), else 1. After a close to measure, QuickMeasureMode
    // posts the measure command.
    virtual int StartHorizontalAngleOffset();
    virtual int StartVerticalAngleOffset();
    virtual int StartTwoLineIntersection();
    virtual int StartLineAngleOffset();
    virtual int StartLineDistanceOffset();
    virtual int StartLinePerpendicularPoint();
    virtual void StartOccupyRoom();
    // Mode 21: the prompt, the tool bar in mode 21, an empty benchmark and
    // the instrument's height.
    virtual void StartBenchmark();
    // Shows the trilateration tool beside the map.
    virtual void StartTrilateration();
    // The vertical plane definition: measure mode 10 after OK with two
    // different points, otherwise the previous mode comes back; a pick
    // button opens the point chooser and the pick reopens the dialog.
    virtual void StartVerticalPlane();
    // An observation for the running mode's dialog; none reopens the dialog
    // as it was.
    virtual void ContinueHorizontalAngleOffset(cogo_obs_rec* observation);
    virtual void ContinueVerticalAngleOffset(cogo_obs_rec* observation);
    virtual void ContinueTwoLineIntersection(cogo_obs_rec* observation);
    virtual void ContinueLineAngleOffset(cogo_obs_rec* observation);
    virtual void ContinueLineDistanceOffset(cogo_obs_rec* observation);
    // The occupy room dialog runs once both observations are in.
    virtual void ContinueOccupyRoom(cogo_obs_rec* observation);
    virtual void ContinueLinePerpendicularPoint(cogo_obs_rec* observation, int);
    // The perpendicular point chosen on the map (or none) for mode 14.
    void ContinuePerpendicularWithPoint(cogo_obs_rec* observation, CCgPoint* point);
    // The point chooser's answers (2382 a pick) for mode 14 and the
    // vertical plane; each reruns the dialog that asked.
    static void OnPerpendicularPointPicked(int code, CCgPoint* point);
    static void OnVerticalPlanePointPicked(int code, CCgPoint* point);
    // The mode dialogs, made on first use (tests reach them here), and the
    // least-form dialogs that tests may replace.
    CAngleOffsetDlg* GetAngleOffsetDlg();
    CTwoLineIntersectDlg* GetTwoLineIntersectDlg();
    CLineAngleOffsetDlg* GetLineAngleOffsetDlg();
    CLineDistOffsetDlg* GetLineDistOffsetDlg();
    CLinePerpPointDlg* GetLinePerpPointDlg();
    COccupyRoomDlg* GetOccupyRoomDlg();
    CMultiSetListDlg* GetMultiSetListDlg();
    CTrilaterationDlg* GetTrilaterationDlg();
    // The Tape Layout dialog, made on first use and kept.
    CTapeLayoutDlg* StartTapeLayout();
    // The project is closing: Tape Layout and Trilateration, which hold its
    // points, go; the next use makes them anew.
    void ForgetProjectTools();
    void SetOccupyRoomDlg(std::unique_ptr<COccupyRoomDlg> dialog);
    void SetMultiSetListDlg(std::unique_ptr<CMultiSetListDlg> dialog);
    void SetTrilaterationDlg(std::unique_ptr<CTrilaterationDlg> dialog);
    // The benchmark, check point and check backsight observations: each
    // runs its dialog; none ends the procedure.
    virtual void ObserveBenchmark(cogo_obs_rec* observation);
    virtual void CheckShot(cogo_obs_rec* observation);
    // With 0: ends a check point step and gives the instrument tool bar its
    // display back.
    void CheckShot(int /*step*/) { }
    virtual void ReviewBacksightCheck(cogo_obs_rec* observation);
    // The multi-set routine. Steps: 0 start (mode 3 chosen), 1 the
    // multi-set orientation accepted, 2 an observation received, 3 the
    // point list (again).
    virtual void MultiSet(int step, cogo_obs_rec* observation);
    // The multi-set dialog whose store is running: it writes the raw
    // records of an observation of kind 2005.
    void SetMultiSetObsDlg(CMultiSetObsDlg* dialog) { m_multiSetObsDlg = dialog; }
    // Steps: 1 start, 0 end, 2 with the stored new station point (the
    // crew moves and reconnects the instrument, then the orientation starts
    // on that point with the old station as backsight).
    virtual void MoveInstrument(int step, CCgPoint* stored);
    // Before the backsight result: releases a prism lock.
    virtual void PrepareBacksightResult() { PrepareBacksightObservation(); }
    // Projects an angles-only observation onto the vertical plane of the
    // two plane points: its slope distance, zenith angle and target height
    // (0) are rewritten as if the plane had been measured. False, with the
    // observation unchanged, for a zenith of 0.1 degrees or less or a sight
    // parallel to the plane.
    virtual bool ProjectOnVerticalPlane(cogo_obs_rec* observation);

protected:
    // Posts the measure command to the instrument tool bar (QuickMeasureMode).
    virtual void PostMeasureCommand();

private:
    // A mode dialog's result: Cancel returns the tool bar to its remembered
    // mode (0); anything else may post the measure command (1).
    int ActOnModeResult(int result);
    // Runs the perpendicular point dialog; its pick button opens the chooser.
    int RunPerpendicularDialog(int fromStart);
    // The raw records after a stored point (SS, or TR and the traverse
    // block); a failure is reported once, naming the point.
    void WriteShotRecords(const cogo_point_rec* stored, const cogo_obs_rec* observation, int sideShot);
    // The observed point over the current setup; 0 (after the setup
    // check's message) without a complete setup.
    int ComputeShotPoint(const cogo_obs_rec* observation, cogo_point_rec* point);
    // With the instrument tool bar's tracking on, the map centres on it.
    void CentreOnIfTracking(const cogo_point_rec* point);
    // The coding bar gets the ID: `barMode` 0 nothing, 1 shown, 2 text only.
    void GiveIdToCodingBar(const CString& id, int barMode);
    void AdvancePointId(const char* id, int barMode);
    // The project's range check of an ID (numeric IDs only); 1 inside.
    int IsInsideIdRange(const char* id) const;

    std::unique_ptr<CT2Setup> m_currentSetup;
    std::unique_ptr<CT2Setup> m_secondSetup;
    CMultiSetObsDlg* m_multiSetObsDlg = nullptr;
    std::unique_ptr<CTraverseDefDlg> m_traverseDefinition;
    // The control point the traverse definition's pick asked for: 3 the
    // foresight's, 4 the occupied station's.
    int m_traversePointWanted = 0;
    std::unique_ptr<OrientationRecord> m_orientation;
    std::unique_ptr<COrientSetupDlg> m_orientSetupDlg;
    // A setup dialog whose own OK or Cancel ended it is freed at the next
    // step, never inside its handler.
    std::unique_ptr<COrientSetupDlg> m_retiredSetupDlg;
    // The measure modes' dialogs, kept for the program's life.
    struct ModeDialogs;
    struct ModeDialogsDeleter {
        void operator()(ModeDialogs* dialogs) const;
    };
    std::unique_ptr<ModeDialogs, ModeDialogsDeleter> m_modeDialogs;
    ModeDialogs& Modes();
    // The check flows' state: the check point or benchmark, the benchmark
    // instrument height and the kept benchmark observation.
    struct CheckFlows;
    struct CheckFlowsDeleter {
        void operator()(CheckFlows* flows) const;
    };
    std::unique_ptr<CheckFlows, CheckFlowsDeleter> m_checkFlows;
    CheckFlows& Checks();
    // The instrument was tracking as the backsight observation arrived.
    int m_trackingWasOn = 0;
    // Guards the current point ID, which the GNSS thread reads and advances.
    mutable std::mutex m_pointIdLock;
    CString m_currentPointId;
    int m_defaultMeasureMode = 2;
    int m_quickMeasureMode = 0;
    int m_traverseReciprocate = 0;
    int m_assistantSetup = 0;
};
