// "Reference Line": a setup in a building frame from a building line and
// two stakes on its extension. The crew enters the line's length and
// direction, the stakes' offsets beyond its ends and the instrument height,
// observes the first and then the second stake, and gets the instrument's
// position in a frame where the first stake is E 5000, N 5000, EL 100 and
// the stake line runs in the entered direction. "Complete Setup" stores the
// instrument, the stakes and the corners as calculated points, each under
// the next free ID, and makes the result the current setup. Modeless, kept
// by the instrument tool bar.
#pragma once

#include "foundation/cogo_obs.h"
#include "foundation/cogo_point.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

class CRefLineDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 2987, // wider than tall
        IddPortrait = 2988,
        IdFirstStake = 1157,
        IdSecondStake = 1158,
        IdSecondOffset = 746,
        IdFirstOffset = 772,
        IdLength = 2999,
        IdInstrumentHeight = 2657,
        IdDirection = 1887,
        IdError = 1553,
    };
    // The computed points, in the order they are stored.
    enum Point { Instrument, FirstStake, FirstCorner, SecondCorner, SecondStake, PointCount };

    // The entered values (project unit; direction an azimuth in degrees)
    // and the stake observations.
    struct Input {
        double instrumentHeight;
        double length;
        double direction;
        double firstOffset;
        double secondOffset;
        cogo_obs_rec stakes[2];
        int observed[2];
    };
    // What the entered values and observations give.
    struct Solution {
        int lineReady = 0;
        int solved = 0;
        double error = 0.0;
        cogo_point_rec points[PointCount] {};
    };
    // The line from the entered values; with both stakes and the instrument
    // height also the instrument. The instrument stands on the side of the
    // stake line the turn from the first stake to the second says
    // (clockwise: right, looking from the first stake to the second).
    static Solution Solve(const Input& input);

    explicit CRefLineDlg(CWnd* parent = nullptr);
    ~CRefLineDlg() override;

    // Clears the entered values, the solution and which stakes were
    // observed (the stake observations themselves stay); no stake is chosen.
    void Reset();
    // The stake chosen with "Observe Stake" takes the observation; without
    // a chosen stake it is ignored and the prompt asks for one. Shows the
    // dialog again.
    void SetObservation(cogo_obs_rec observation);
    // "Observe Stake" of stake 0 or 1.
    void ObserveStake(int index);
    int IsStakeObserved(int index) const { return m_input.observed[index == 0 ? 0 : 1]; }
    const cogo_obs_rec& GetStakeObservation(int index) const { return m_input.stakes[index == 0 ? 0 : 1]; }
    const Solution& GetSolution() const { return m_solution; }
    void Refresh();
    // Removes (1) or draws (0) the sketch on the map.
    void DrawSketch(int remove);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnFirstStake();
    afx_msg void OnSecondStake();
    afx_msg void OnMapView();
    afx_msg void OnBoxChanged();
    DECLARE_MESSAGE_MAP()

private:
    // Stores a point with its raw record under the next free ID at or after
    // the current point ID and advances the current ID past it; 1 when
    // stored, 0 when the table refused it, -1 when the raw file refused its
    // record (the point was put back and the crew told why).
    int StoreNextPoint(cogo_point_rec* point);

    CToolButton m_firstStakeButton;
    CToolButton m_secondStakeButton;
    CPointIdEdit m_secondOffsetBox;
    CPointIdEdit m_firstOffsetBox;
    CPointIdEdit m_lengthBox;
    CPointIdEdit m_instrumentHeightBox;
    CPointIdEdit m_directionBox;
    CString m_directionText;
    CString m_instrumentHeightText;
    CString m_lengthText;
    CString m_firstOffsetText;
    CString m_secondOffsetText;
    CString m_errorText;
    // -1 until an "Observe Stake" button chose a stake.
    int m_stakeIndex = -1;
    Input m_input {};
    Solution m_solution;
};
