// The setup manager: the current total-station setup, the traverse
// definition and the point ID the next stored point gets. This is the share
// that the raw file and its processing reach today; setting up, storing
// observations and the setup screens complete it with the measurement
// subsystem.
#pragma once

#include "platform/base/CString.h"

#include <memory>

class CCgPoint;
class CT2Setup;
class CTraverseDefDlg;
struct OrientationRecord;
struct cogo_obs_rec;

class CSetupManager {
public:
    CSetupManager();
    virtual ~CSetupManager();
    CSetupManager(const CSetupManager&) = delete;
    CSetupManager& operator=(const CSetupManager&) = delete;

    // The current station setup; never none.
    CT2Setup* GetCurrentSetup() { return m_currentSetup.get(); }
    // The traverse definition, made on first use.
    CTraverseDefDlg* GetTraverseDefinitionDlg();
    // Runs the traverse definition (comes with the traverse work; until
    // then nothing shows).
    void RunTraverseDefinition() { }

    // Makes the current point ID the first ID at or after `id` that names
    // no stored point (the point database's next free ID). At most 32
    // characters are kept; an empty ID, or one the point-ID rule refuses,
    // keeps the current one (the lowest of the ID range when there is
    // none). With `notify` the coding bar shows the new ID.
    void SetNextPointIdText(const CString& id, int notify = 1);
    void GetCurrentPointIdText(CString& id) const { id = m_currentPointId; }
    // Copies the current point ID into a buffer of at least 33 characters.
    void GetCurrentPointId(char* buffer) const;

    // Draws a station setup on the map (none: the current setup): the line
    // from the occupied point to the backsight point, or a ray along the
    // backsight azimuth when there is no backsight point. The earlier
    // drawing of a setup goes first.
    void DrawSetup(CT2Setup* setup = nullptr);
    // The construction-line group of that drawing in the map's work area.
    enum { kSetupLineGroup = 97 };

    // Back to no setup (start-up, a new project).
    void Reset();
    // The next point ID starts again (a new project).
    void ResetPointId() { m_currentPointId.Empty(); }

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

    // 2 Sideshot, 1 Sideshot (Auto) (DefaultMeasureMode).
    int GetDefaultMeasureMode() const { return m_defaultMeasureMode; }
    void SetDefaultMeasureMode(int mode) { m_defaultMeasureMode = mode; }
    int GetQuickMeasureMode() const { return m_quickMeasureMode; }
    void SetQuickMeasureMode(int on) { m_quickMeasureMode = on; }
    int GetTraverseReciprocate() const { return m_traverseReciprocate; }
    void SetTraverseReciprocate(int on) { m_traverseReciprocate = on; }

    // The setup screens started by keyboard shortcuts: check backsight,
    // check point. The measurement subsystem completes them; until then
    // they show nothing and answer 0.
    virtual int CheckBacksight() { return 0; }
    virtual int PickCheckPoint() { return 0; }

    // ---- what the instrument tool bar hands on ----
    // Kinds of StoreObservation: 120 side shot, 2008 distance offset, 2009
    // vertical plane, 2015 manual distance. Storing goes through the store
    // point dialog; 1 when a point was stored (then copied into `stored`
    // when one is given). The store point dialog completes these; until
    // then nothing is stored and they answer 0.
    virtual int StoreObservation(cogo_obs_rec* observation, int kind, const char* note, CCgPoint* stored, int flag);
    // Stores a side shot without a dialog; 0 when nothing was stored.
    virtual int StoreSideshotAuto(cogo_obs_rec* observation);
    // The modes' first steps: non-zero when the mode may start.
    virtual int StartHorizontalAngleOffset() { return 0; }
    virtual int StartVerticalAngleOffset() { return 0; }
    virtual int StartTwoLineIntersection() { return 0; }
    virtual int StartLineAngleOffset() { return 0; }
    virtual int StartLineDistanceOffset() { return 0; }
    virtual int StartLinePerpendicularPoint() { return 0; }
    virtual void StartOccupyRoom() { }
    virtual void StartBenchmark() { }
    virtual void StartTrilateration() { }
    // The vertical plane set-up: measure mode 10 after OK with two
    // different points, otherwise the previous mode comes back.
    virtual void StartVerticalPlane() { }
    // An observation for the running mode's dialog (none reruns it).
    virtual void ContinueHorizontalAngleOffset(cogo_obs_rec*) { }
    virtual void ContinueVerticalAngleOffset(cogo_obs_rec*) { }
    virtual void ContinueTwoLineIntersection(cogo_obs_rec*) { }
    virtual void ContinueLineAngleOffset(cogo_obs_rec*) { }
    virtual void ContinueLineDistanceOffset(cogo_obs_rec*) { }
    virtual void ContinueOccupyRoom(cogo_obs_rec*) { }
    virtual void ContinueLinePerpendicularPoint(cogo_obs_rec*, int) { }
    // None ends the procedure.
    virtual void ObserveBenchmark(cogo_obs_rec*) { }
    virtual void CheckShot(cogo_obs_rec*) { }
    // With 0: ends a check point step and gives the instrument tool bar its
    // display back.
    void CheckShot(int /*step*/) { }
    virtual void ReviewBacksightCheck(cogo_obs_rec*) { }
    // Steps: 0 start, 2 observation received, 3 back to the list.
    virtual void MultiSet(int, cogo_obs_rec*) { }
    // Steps: 1 start, 0 end, 2 with the stored new station point.
    virtual void MoveInstrument(int, CCgPoint*) { }
    // Before the backsight result: releases a prism lock.
    virtual void PrepareBacksightResult() { }
    // Fills the slope distance of an angles-only observation from the
    // vertical plane of the two defined points; false without a plane.
    virtual bool ProjectOnVerticalPlane(cogo_obs_rec*) { return false; }

private:
    std::unique_ptr<CT2Setup> m_currentSetup;
    std::unique_ptr<CTraverseDefDlg> m_traverseDefinition;
    CString m_currentPointId;
    int m_defaultMeasureMode = 2;
    int m_quickMeasureMode = 0;
    int m_traverseReciprocate = 0;
    int m_assistantSetup = 0;
};
