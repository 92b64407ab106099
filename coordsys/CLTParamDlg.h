// The local transformation: the nine parameters in the project settings
// record, the control pairs from which they are solved, the solver, and the
// transformation of a grid coordinate. The same object is the modeless
// dialog in which the user sees and edits the parameters, sets the scale
// from the current GNSS position, opens the control pairs and re-processes
// the GNSS positions with the parameters (the window side lives in
// CLTParamDlgWindow.cpp).
//
// Transform runs on the GNSS thread while the main thread may rewrite the
// parameters: it reads one consistent copy taken under the engine's lock,
// and every writer of the block holds that lock (LockParameters for writers
// outside the engine).
#pragma once

#include "foundation/cogo_job.h"
#include "foundation/cogo_point.h"
#include "platform/base/CString.h"
#include "ui/XGDialog.h"

#include <memory>
#include <mutex>
#include <vector>

class CGridCtrl;
class CToolButton;

// One control pair.
struct LTControlPair {
    cogo_point_rec control_point; // its point ID is the pair's key
    double source_north; // the measured grid position, before transformation
    double source_east;
    double source_elevation;
    double horizontal_residual;
    double vertical_residual;
    int use; // 1 not used, 2 vertical only, 3 horizontal only, 4 both
    int valid;
};

class CLTParamDlg : public CXGDialog {
    DECLARE_DYNAMIC(CLTParamDlg)
public:
    enum : UINT { IDD = 676, IdCalcScale = 1808, IdAdjustPoints = 2577, IdModifyPoints = 1184, IdGrid = 1150 };
    // The main frame's command that reopens the main menu.
    enum : UINT { kMainMenuCommand = 2589 };

    CLTParamDlg();
    ~CLTParamDlg() override;
    CLTParamDlg(const CLTParamDlg&) = delete;
    CLTParamDlg& operator=(const CLTParamDlg&) = delete;

    // Deletes every pair, binds to the parameter block of the current
    // project settings record and sets it to the identity (translations,
    // rotation and vertical terms 0, scale 1); the origin stays 0 too.
    void Reset();
    // Every pair of that ID gets the use code; without one a new pair is
    // appended (coordinates unset, not valid).
    void SetPairUse(const char* pointId, int use);
    // Every pair of that ID gets the source coordinates; without one a new
    // pair with use code 4 is appended.
    void SetPairSource(const char* pointId, double north, double east, double elevation);
    const std::vector<std::unique_ptr<LTControlPair>>& GetPairs() const { return m_pairs; }
    // Adds a pair the pairs dialog made; the engine owns it from now on.
    void AddPair(LTControlPair* pair) { m_pairs.emplace_back(pair); }

    // Transforms east, north and elevation (project length unit): into the
    // three outputs when all are given, else in place. An unset elevation
    // stays unset. Without a bound parameter block nothing changes.
    // Allocates nothing.
    void Transform(double* east, double* north, double* elevation, double* outEast, double* outNorth,
        double* outElevation) const;
    // 1 when any parameter differs from the identity.
    int IsActive() const;

    // Solves the nine parameters from the valid pairs (`noScale` 1 holds the
    // scale at 1, `noSlopes` 1 fits the vertical constant only), stores them
    // and marks them changed. When the horizontal fit cannot be solved
    // (positions that coincide) the previous parameters stay and
    // GetSolveMessage says why. Residuals are not refreshed.
    CLTParamDlg* SolveParameters(int noScale, int noSlopes);
    // Empty after a solution, else why the last solve kept the parameters.
    const CString& GetSolveMessage() const { return m_solveMessage; }
    // Refreshes every pair's control point, valid flag and residuals.
    void RecomputeResiduals();
    // Sets the scale to the product of the elevation and map projection
    // scale factors at a WGS84 position and returns the text of both; when
    // a factor cannot be had nothing is stored, the text says why and
    // `computed` (when given) is false.
    CString ComputeScaleFactors(double latitude, double longitude, double height, bool* computed = nullptr);
    // The project point nearest to `query` (another ID, within maxDistance),
    // or an initialised empty record.
    cogo_point_rec* FindNearestPoint(cogo_point_rec* result, const cogo_point_rec* query, double maxDistance);

    // 1 when the parameters changed and are not yet in the raw file.
    int IsChanged() const { return m_changed; }
    void SetChanged(int changed) { m_changed = changed; }
    // Writes the HA and VA records of the parameters in force (after the
    // scale-factor note waiting for them), all or none. Processing rebuilds
    // the transformation from those records, so parameters the raw file
    // cannot take do not stay in force: the ones it last took (those in
    // force before the first unrecorded change) come back and the crew is
    // told. 1 when recorded, 0 when refused; the changed flag clears
    // either way.
    int RecordParameters();

    // The bound parameter block (binding to the current project's on first
    // use), or null without an application.
    LTParameters* GetParameters();
    // Held by any writer of the parameter block outside the engine.
    std::unique_lock<std::mutex> LockParameters() const { return std::unique_lock(m_lock); }

    // ---- the dialog ----
    // Binds to the current project's parameters, enables "Calc Scale (GPS)"
    // only with a receiver, fills the grid.
    void Refresh();
    // Writes the nine values into the grid.
    void FillList();
    void OnCalcScale();
    void OnAdjustPoints();
    void OnModifyPoints();
    // The scale-factor text waiting to go into the raw file with the next
    // parameter records.
    const CString& GetPendingNote() const { return m_pendingNote; }
    void SetPendingNote(const CString& note) { m_pendingNote = note; }
    CGridCtrl* GetGrid() const { return m_grid.get(); }
    CToolButton* GetToolButton(UINT id) const;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnEndEdit(NMHDR* header, LRESULT* result);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void StoreParameters(const LTParameters& values);
    // Before a change of the parameters: the first change since they were
    // last recorded keeps the recorded ones, and marks them changed.
    void BeginChange();
    void LayOut();

    std::unique_ptr<CGridCtrl> m_grid;
    std::unique_ptr<CToolButton> m_calcScale;
    std::unique_ptr<CToolButton> m_adjustPoints;
    std::unique_ptr<CToolButton> m_modifyPoints;
    CString m_pendingNote;

    LTParameters* m_parameters = nullptr;
    std::vector<std::unique_ptr<LTControlPair>> m_pairs;
    int m_changed = 0;
    // The parameters the raw file holds while m_changed is 1.
    LTParameters m_recorded {};
    CString m_solveMessage;
    mutable std::mutex m_lock;
};
