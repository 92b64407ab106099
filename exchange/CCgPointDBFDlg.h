// "Point Database": the project's point table in a grid, and the place to
// work on a selection of points: edit one, delete several, add new ones,
// select by criteria, mark them on the map, hand them to rotate/translate/
// scale or to the local transformation, and view the point statistics.
//
// It has two uses. The main frame keeps one browser in manage mode, shown
// modeless and hidden while the map or another tool is in front. In pick
// mode another part of the program runs a browser of its own modally and
// receives the point of the row the user selects.
#pragma once

#include "platform/grid/GridCtrl.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

class CCgPoint;
class CCgPoints;

class CCgPointDBFDlg : public CXGDialog {
    DECLARE_DYNCREATE(CCgPointDBFDlg)
public:
    enum : UINT {
        IDD = 2140,
        IDD_DESKTOP = 2637,
        IdGrid = 1150,
        // Page 0.
        IdNext = 1739,
        IdEdit = 1184,
        IdDelete = 1188,
        IdAdd = 1190,
        IdFind = 1157,
        // Page 1.
        IdPrev = 1727,
        IdRts = 2801,
        IdLocalTransform = 2800,
        IdStatistics = 1158,
        IdMapView = 1186,
        // In the template, never shown.
        IdStake = 1995,
        IdOffset = 2684,
    };
    enum : int { ModeManage = 0, ModePick = 1 };
    static constexpr int kToolButtonCount = 12;

    explicit CCgPointDBFDlg(CWnd* parent = nullptr);
    ~CCgPointDBFDlg() override;

    // Runs the browser modally in the mode (pick: 1) with no point chosen
    // yet; IDOK or IDCANCEL.
    virtual int DoModalWithMode(int mode);

    // Fills the grid for the mode and shows the mode's buttons. Before the
    // window exists the mode is only kept for its initialisation.
    void SetMode(int mode);
    int GetMode() const { return m_mode; }
    // Edit and Select want exactly one selected row; Delete, RTS and Local
    // Transform at least one.
    void UpdateButtons();
    // Manage mode: page 0 shows Next, Edit, Delete, Add and Find, page 1
    // Prev, RTS, Local Transform, Statistics and Map View.
    void ShowButtonPage(int page);
    int GetButtonPage() const { return m_page; }
    // Takes the point markers off the map and gives the project data its
    // colours back; a modal browser ends with Cancel, a modeless one hides
    // (and brings the main menu back when asked).
    void CloseBrowser(int reopenMenu);

    // The point of the row chosen with OK (null before).
    CCgPoint* GetSelectedPoint() const { return m_selectedPoint; }
    CGridCtrl& GetGrid() { return m_grid; }
    CToolButton* GetToolButton(UINT id);
    // The number of rows of the grid's selected range (0 without one).
    int GetSelectedRowCount() const;

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    void DoDataExchange(CDataExchange* dx) override;

    afx_msg void OnNext();
    afx_msg void OnPrev();
    afx_msg void OnEdit();
    afx_msg void OnDelete();
    afx_msg void OnAdd();
    afx_msg void OnFind();
    afx_msg void OnStatistics();
    afx_msg void OnRotateTranslateScale();
    afx_msg void OnLocalTransform();
    afx_msg void OnMapView();

protected:
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnGridClick(NMHDR* notify, LRESULT* result);
    afx_msg void OnGridDoubleClick(NMHDR* notify, LRESULT* result);
    afx_msg void OnShowWindow(BOOL show, UINT status);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    // The project's points, none without a project.
    static CCgPoints* Points();
    // The grid may have been taken over by another browser (a picker run
    // from the edit dialog or from a map tool): it is filled again, and
    // its selection, which named rows of the list as it was, is dropped.
    void ReclaimGrid();
    // False (after reclaiming the grid) when the grid's rows are no longer
    // those it shows: a command on its selection must not go on.
    bool IsGridCurrent();
    void ArrangeControls();

    CGridCtrl m_grid;
    CToolButton m_buttons[kToolButtonCount];
    int m_mode = ModeManage;
    int m_page = 0;
    CCgPoint* m_selectedPoint = nullptr;
};
