// The trilateration tool: new points located from two horizontal distances
// measured (or typed) from the two known points of a baseline. Each new
// point is an observation record of the list; once both distances are in,
// it is computed on the chosen side of the baseline and stored with a note
// and a store-point record in the raw file. The instrument tool bar's
// Trilateration method (mode 15) opens it.
#pragma once

#include "foundation/cogo_point.h"
#include "platform/grid/GridCtrl.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

#include <memory>
#include <vector>

class CCgPoint;

struct TrilatObservation {
    cogo_point_rec point;
    double distanceFrom1; // current distance unit; the no-value mark until measured
    double distanceFrom2;
    int side;  // 0 left, 1 right of the baseline looking from point 1 to point 2
    int saved; // 1 once the point was stored
};

// Edits one observation record before it joins the list: its ID, its
// description and its side of the baseline.
class CTrilatPointDlg : public CXGDialog {
public:
    enum : UINT { IDD = 2804, IdPointId = 1282, IdDescription = 1158, IdLeft = 1200, IdRight = 1207 };

    explicit CTrilatPointDlg(CWnd* parent = nullptr);
    ~CTrilatPointDlg() override;

    void SetObservation(TrilatObservation* observation) { m_observation = observation; }
    BOOL OnInitDialog() override;
    void ShowObservation();

    CPointIdEdit& GetIdBox() { return m_idBox; }
    CToolButton& GetDescriptionButton() { return m_description; }

    afx_msg void OnKillFocusPointId();
    afx_msg void OnDescription();
    afx_msg void OnLeft();
    afx_msg void OnRight();

protected:
    void OnOK() override;
    DECLARE_MESSAGE_MAP()

private:
    TrilatObservation* m_observation = nullptr;
    CPointIdEdit m_idBox;
    CToolButton m_description;
};

class CTrilaterationDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 2803,
        IddLandscape = 2805,
        IdPoint1 = 2753,
        IdPoint2 = 2754,
        IdAddPoint = 1190,
        IdSavePoint = 1263,
        IdMapView = 1157,
        IdSwitchSide = 1151,
        IdGrid = 1150,
    };

    explicit CTrilaterationDlg(CWnd* parent = nullptr);
    ~CTrilaterationDlg() override;

    BOOL OnInitDialog() override;
    // Every opening: offers to reset the records of an earlier opening,
    // then shows the list.
    virtual void Start();

    // Computes the record's point from the baseline and its two distances,
    // writing east, north and point 1's elevation into `out`; 0 when the
    // baseline or a distance is missing or the circles do not meet.
    int ComputePoint(const TrilatObservation& observation, cogo_point_rec* out) const;
    // Why the record gives no point: a baseline point or a distance
    // missing, or by how much the two distances miss each other.
    CString NoPointText(const TrilatObservation& observation) const;
    // The baseline points as COGO records (reset where a point is missing).
    void BaselineRecords(cogo_point_rec* p1, cogo_point_rec* p2) const;
    CString NextPointId() const;
    void SetMeasuredDistance(double distance);
    void FillGrid();
    void DeleteAllObservations();

    int GetObservationCount() const { return static_cast<int>(m_observations.size()); }
    TrilatObservation& GetObservation(int index) { return *m_observations[static_cast<size_t>(index)]; }
    CCgPoint* GetPoint1() const { return m_point1; }
    CCgPoint* GetPoint2() const { return m_point2; }
    CPointIdEdit& GetPoint1Box() { return m_point1Box; }
    CPointIdEdit& GetPoint2Box() { return m_point2Box; }
    CGridCtrl& GetGrid() { return m_grid; }
    int GetDefaultSide() const { return m_defaultSide; }

    afx_msg void OnKillFocusPoint1();
    afx_msg void OnKillFocusPoint2();
    afx_msg void OnAddPoint();
    afx_msg void OnSavePoint();
    afx_msg void OnSwitchSide();
    afx_msg void OnMapView();
    afx_msg void OnMeasureFromPnt2();
    afx_msg void OnPaint();

protected:
    void OnOK() override;
    void OnCancel() override;
    DECLARE_MESSAGE_MAP()

private:
    void ChooseBaselinePoint(CPointIdEdit& box, CCgPoint*& point);
    // The record of the selected grid row, or null.
    TrilatObservation* SelectedObservation() const;
    void Measure(int index);
    void DrawMap(int clearOnly);

    CPointIdEdit m_point1Box;
    CPointIdEdit m_point2Box;
    CToolButton m_addButton;
    CToolButton m_saveButton;
    CToolButton m_mapButton;
    CToolButton m_switchButton;
    CGridCtrl m_grid;
    std::vector<std::unique_ptr<TrilatObservation>> m_observations;
    CCgPoint* m_point1 = nullptr;
    CCgPoint* m_point2 = nullptr;
    TrilatObservation* m_current = nullptr;
    int m_distanceIndex = -1;
    int m_defaultSide = 1;
    int m_firstPaint = 1;
};
