// The area calculations: one closed figure of points, lines and arcs with
// its area and perimeter, and the search for a new corner that makes it
// enclose a wanted area, by swinging the closing side about a hinge (hinge
// method) or sliding a closing side of a given direction along the first
// and last sides (parallel method). The figure is picked with the area
// define tool bar; solution points are stored as calculated points.
#pragma once

#include "foundation/cogo_point.h"
#include "platform/scene/SceneTypes.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/ValueCombo.h"
#include "ui/XGDialog.h"

#include <cstddef>
#include <memory>
#include <vector>

class CNDCModel;

// One element of the figure: a corner, or the arc node of the side from
// the node before it to the node after it.
struct AreaNode {
    enum : int { Corner = 0, CentreShort = 1, CentreLong = 2, OnArc = 3 };
    cogo_point_rec point;
    int kind = Corner;
    // An arc by centre: the middle of the arc as it was defined (from its
    // start to its end in the order it was drawn or picked), kept because a
    // half circle's centre and ends do not say which side it lies on.
    cogo_point_rec middle {};
    bool hasMiddle = false;
};

class CAreaCalcDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 2441,
        IDD_PORTRAIT = 2442,
        IdPageCalculate = 2460,
        IdPageDetermine = 2461,
        IdCalculateGroup = 2462,
        IdAreaLabel = 2463,
        IdArea1 = 2464,
        IdArea2 = 2465,
        IdPerimeterLabel = 2466,
        IdPerimeter = 2467,
        IdDetermineGroup = 2468,
        IdHingeMethod = 2469,
        IdParallelMethod = 2470,
        IdWantedLabel = 2471,
        IdWanted = 2472,
        IdUnit = 2473,
        IdHingeLabel = 2474,
        IdHinge = 2475,
        IdDirectionLabel = 2476,
        IdDirection = 2477,
        IdCalculate = 2478,
        IdSavePoint = 2479,
        IdSavePointA = 2480,
        IdSavePointB = 2481,
    };
    enum : int { PageCalculate = 0, PageDetermine = 1, MethodHinge = 0, MethodParallel = 1 };

    explicit CAreaCalcDlg(CWnd* parent = nullptr);
    ~CAreaCalcDlg() override;
    CAreaCalcDlg(const CAreaCalcDlg&) = delete;
    CAreaCalcDlg& operator=(const CAreaCalcDlg&) = delete;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    // The figure, as the area define tool bar builds it.
    void AddSelection(const cogo_point_rec* first, const cogo_point_rec* second, const cogo_point_rec* onArc, int kind);
    void RemoveLastSelection();
    void SwitchDirection();
    int GetNodeCount() const { return static_cast<int>(m_nodes.size()); }
    const AreaNode& GetNode(int index) const { return *m_nodes[index]; }
    // The area (a trial returns it and changes nothing else; 0 with fewer
    // than two nodes, the no-value mark for a figure that cannot be summed).
    double ComputeArea(bool trial);
    void DrawArea(bool clearOnly);

    // Runs the current method's search for the wanted area (converted from
    // the chosen unit); reports the outcome. 1 with a solution.
    int Calculate();
    void SavePoint(int which);

    int IsDefined() const { return m_defined; }
    int HasSolution() const { return m_solution; }
    double GetArea() const { return m_area; }
    double GetPerimeter() const { return m_perimeter; }
    const cogo_point_rec& GetSolutionA() const { return m_solutionA; }
    const cogo_point_rec& GetSolutionB() const { return m_solutionB; }
    int GetPage() const { return m_page; }
    int GetMethod() const { return m_method; }
    double GetWantedArea() const { return m_wantedArea; }
    // The parallel cut's direction as typed (decimal degrees).
    double GetCutDirection() const { return m_direction; }
    const CString& GetAreaText(int line) const { return line == 0 ? m_area1Text : m_area2Text; }
    const CString& GetPerimeterText() const { return m_perimeterText; }
    // Trials the last search made (its bounds are checked by tests).
    long GetLastTrialCount() const { return m_trials; }

    CPointIdEdit& GetWantedBox() { return m_wantedBox; }
    CPointIdEdit& GetDirectionBox() { return m_directionBox; }
    CValueCombo& GetUnitList() { return m_unitList; }
    CValueCombo& GetHingeList() { return m_hingeList; }
    CToolButton& GetToolButton(UINT id);

    afx_msg void OnPageCalculate();
    afx_msg void OnPageDetermine();
    afx_msg void OnHingeMethod();
    afx_msg void OnParallelMethod();
    afx_msg void OnUnitChanged();
    afx_msg void OnHingeChanged();
    afx_msg void OnWantedLeave();
    afx_msg void OnDirectionLeave();
    afx_msg void OnCalculate();
    afx_msg void OnSavePoint();
    afx_msg void OnSavePointA();
    afx_msg void OnSavePointB();
    afx_msg void OnMapView();
    afx_msg void OnPaint();

protected:
    void OnOK() override;
    void OnCancel() override;
    DECLARE_MESSAGE_MAP()

private:
    // The side a moving end node slides along: from its fixed end, straight
    // or about or through an arc node, to the node's starting place.
    struct MovingSide {
        int node = 0;
        cogo_point_rec fixed {};
        cogo_point_rec arcNode {};
        cogo_point_rec start {};
        int type = 0;
        int longWay = 0;
        bool isArc = false;
    };
    MovingSide SideOf(int node, int toward) const;
    bool Place(const MovingSide& side, double station);
    // The step search along one side; `evaluate` gives the error of the
    // current placing, `keep` is told of every new best. Ends at station
    // 1,000,000 and after a bounded number of trials; the best error.
    template <class Evaluate, class Keep>
    double StepSearch(const MovingSide& side, bool strict, bool holdAtLength, Evaluate evaluate, Keep keep,
        bool* reachedLimit);
    int SearchHinge(double target);
    int SearchParallel(double target);
    void Refresh();
    void FillHingeList();
    void ArrangeControls();
    void ClearSolution();
    // The figure's sides from node `from` on; `arcStart` is the corner an
    // arc that is not yet ended starts from, carried from side to side.
    void DrawSides(CNDCModel* model, size_t from, const cogo_point_rec*& arcStart);
    // The closing side and the Start and End markers.
    void DrawFigureEnds(CNDCModel* model);
    // Draws what the nodes added since the last drawing add (their sides,
    // the closing side and the end markers moved): adding nodes one by one
    // costs what each adds, not the whole figure again.
    void DrawAddedNodes();

    std::vector<std::unique_ptr<AreaNode>> m_nodes;
    // What the map shows of the figure: the sides of its first
    // m_drawnNodes nodes, the closing side (m_closingKey) and the end
    // markers, with no solution drawn. 0 when the map shows something else
    // (nothing, or a solution) and the next change redraws it all.
    size_t m_drawnNodes = 0;
    const cogo_point_rec* m_drawnArcStart = nullptr;
    SceneKey m_closingKey = kSceneNoKey;
    SceneKey m_closingOwner = kSceneNoKey;
    int m_page = PageCalculate;
    int m_method = MethodHinge;
    int m_defined = 0;
    int m_solution = 0;
    double m_area = 0.0;
    double m_perimeter = 0.0;
    double m_wantedArea = 0.0;
    double m_direction = 0.0;
    cogo_point_rec m_solutionA {};
    cogo_point_rec m_solutionB {};
    long m_trials = 0;
    int m_hingeIndex = 0;

    CString m_wantedText, m_area1Text, m_area2Text, m_perimeterText, m_directionText;
    CToolButton m_pageCalculate, m_pageDetermine, m_calculate, m_savePoint, m_savePointA, m_savePointB;
    CPointIdEdit m_wantedBox, m_directionBox;
    CValueCombo m_unitList, m_hingeList;
};
