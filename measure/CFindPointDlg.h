// "Find Point Records": selects project points by a point ID range, a
// coordinate window and a description text (all criteria combine). What
// happens to the matches depends on the target set before each run: the
// points database browser's grid gets the matching rows selected, the
// staking list gets every matching point not yet on it appended with
// consecutive stake orders.
//
// The application keeps one instance for the program's life, so the page,
// the criteria and the check boxes persist from one run to the next; from
// the second run on the user is asked whether to reset them.
#pragma once

#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

class CCgPoint;
class CGridCtrl;

class CFindPointDlg : public CXGDialog {
public:
    enum : UINT {
        IDD_LANDSCAPE = 2781,
        IDD_PORTRAIT = 2785,
        IDC_PAGE_ID = 2802,
        IDC_PAGE_COORDINATE = 2803,
        IDC_PAGE_DESCRIPTION = 2804,
        IDC_RANGE = 2808,
        IDC_FIRST_MIN = 752,
        IDC_FIRST_MAX = 772,
        IDC_SECOND_MIN = 746,
        IDC_SECOND_MAX = 1235,
        IDC_ELEVATION_MIN = 745,
        IDC_ELEVATION_MAX = 2810,
        IDC_FIRST_LABEL = 2661,
        IDC_SECOND_LABEL = 2662,
        IDC_ELEVATION_LABEL = 884,
        IDC_SEARCH = 2811,
        IDC_CASE_SENSITIVE = 1402,
        IDC_WHOLE_WORD = 1417,
        // The groups and fixed labels (no behaviour of their own).
        IDC_ID_GROUP = 2812,
        IDC_RANGE_LABEL,
        IDC_RANGE_HINT,
        IDC_COORDINATE_GROUP,
        IDC_MINIMUM_LABEL,
        IDC_MAXIMUM_LABEL,
        IDC_DESCRIPTION_GROUP,
        IDC_SEARCH_LABEL,
    };
    // Search targets.
    enum : int { FindTargetPointList = 1, FindTargetStakingList = 2 };
    // Pages.
    enum : int { PagePointId = 0, PageCoordinate = 1, PageDescription = 2 };

    explicit CFindPointDlg(UINT templateId = IDD_PORTRAIT, CWnd* parent = nullptr);
    ~CFindPointDlg() override;

    // Kind 1 with the browser's grid, or kind 2 with the staking list's next
    // stake order; set before every run.
    void SetSearchTarget(int kind, CGridCtrl* grid, int nextStakeOrder);
    int GetNextStakeOrder() const { return m_nextStakeOrder; }
    // Matches of the last search.
    int GetFoundCount() const { return m_found; }

    BOOL OnInitDialog() override;
    int GetPage() const { return m_page; }
    // Checks the current page's button and has the paint handler show the
    // page's criteria.
    void ShowPage();

    // Whether the point meets every criterion taken in by the last search.
    bool MatchPoint(const CCgPoint* point) const;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnPagePointId();
    afx_msg void OnPageCoordinate();
    afx_msg void OnPageDescription();
    afx_msg void OnEditKillFocus();
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    // False when a bound's text was refused (the distance service has said
    // so): the search waits for it to be mended.
    bool TakeBounds();
    int SearchGrid();
    int SearchProjectPoints();
    void ArrangeControls();

    int m_kind = 0;
    CGridCtrl* m_grid = nullptr;
    int m_nextStakeOrder = 0;
    int m_page = PagePointId;
    int m_hasRun = 0;
    int m_found = 0;

    CString m_range;
    CString m_firstMin, m_firstMax, m_secondMin, m_secondMax, m_elevationMin, m_elevationMax;
    CString m_search;
    BOOL m_caseSensitive = FALSE;
    BOOL m_wholeWord = FALSE;

    double m_northMin = 0.0, m_northMax = 0.0;
    double m_eastMin = 0.0, m_eastMax = 0.0;
    double m_elevMin = 0.0, m_elevMax = 0.0;

    CToolButton m_pageButtons[3];
    CPointIdEdit m_edits[8];
};
