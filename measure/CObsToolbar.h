// The observation status bar under the map: three rows of a label and a
// value, paged by a "Page" button, with "+" and "-" for the text size. The
// pages a layout has (total station, GNSS, and a staking variant of each
// with one page the stake bar fills) are tables the producers write: the
// total-station status thread and measure command, the GNSS controller
// thread and the stake bar. A producer only computes texts into the tables
// and posts "ObsToolbarUpdate_Message"; the bar's window thread then copies
// the current page into its controls. A GNSS solution (20 a second) is only
// kept: a GNSS page is formatted from the latest solution when it is shown
// or read, so a solution that no one sees costs no text and no grid
// conversion.
//
// Threads: the page tables, the layout, the page and the staking state are
// held under the bar's lock. A producer on another thread formats with the
// bar's own copy of the units settings and of the current station setup,
// which the user-interface thread refreshes each time it shows an update
// (and whenever a producer runs on it), so the shared units object's
// coordinate and the setup manager's setup are never read from there.
#pragma once

#include "foundation/UnitsSettings.h"
#include "gnss/CGnssData.h"
#include "model/CLandXmlElement.h"
#include "platform/base/CString.h"
#include "totalstation/CT2Setup.h"
#include "ui/ColorStatic.h"
#include "ui/ToolButton.h"
#include "ui/XGToolbar.h"

#include <atomic>
#include <mutex>

class CGnssController;

class CObsToolbar : public CXGToolbar, public CLandXmlElement {
    DECLARE_DYNCREATE(CObsToolbar)
public:
    enum : UINT {
        IDD = 2992,
        IdLabel1 = 1988,
        IdLabel2 = 1989,
        IdLabel3 = 1991,
        IdValue1 = 2755,
        IdValue2 = 2756,
        IdValue3 = 2786,
        IdPage = 1151,
        IdLarger = 1157,
        IdSmaller = 1158
    };
    // ObsBarLayout: which pages the bar has.
    enum : int {
        ObsLayoutNone = 0,
        ObsLayoutTotalStation = 1,
        ObsLayoutTotalStationStake = 2,
        ObsLayoutGnss = 3,
        ObsLayoutGnssStake = 4
    };
    enum : int { kMaxPages = 6, kRows = 3, kSmallestFont = 9, kLargestFont = 18 };

    CObsToolbar();
    ~CObsToolbar() override;
    CObsToolbar(const CObsToolbar&) = delete;
    CObsToolbar& operator=(const CObsToolbar&) = delete;

    // The registered "ObsToolbarUpdate_Message".
    static UINT UpdateMessage();

    // Layout 1 to 4 with its page labels; others are ignored. Posts nothing.
    void SetLayout(int layout);
    int GetLayout() const;

    // Staking begins (1: the bar is switched on and shows the staking page)
    // or ends (0: the previous layout, page 0 and on/off state return).
    void SetStakeMode(int on);
    bool IsStaking() const;

    // The current observation's horizontal angle, zenith angle, slope
    // distance and target height, then the last observation that carried a
    // distance. Angles in decimal degrees, distances in the display unit,
    // -99999999.0 where a value is missing. Any thread.
    void ShowObservation(double horizontal, double zenith, double slope, double targetHeight,
        double distanceHorizontal, double distanceZenith, double distanceSlope, double distanceTargetHeight);
    // Makes the solution snapshot the GNSS pages' values, converted to the
    // grid by the controller that received it (none: the application's)
    // when the grid page is shown or read. Any thread.
    void ShowGnssSolution(const CGnssData* data, CGnssController* controller = nullptr);
    // Why the receiver gives no position though its data arrives (empty
    // once positions come again): the GNSS pages say "Invalid Position"
    // and why. Any thread.
    void ShowGnssNoPosition(const CString& why);
    // Staking hands each new staking result to the staking page (index 0,
    // three labels, three values with their colours; post 1 asks for a
    // refresh). Outside a staking layout nothing happens.
    void SetStakePage(int index, const CString& label1, const CString& label2,
        const CString& label3, const CString& value1, const CString& value2,
        const CString& value3, COLORREF colour1, COLORREF colour2, COLORREF colour3,
        int post);

    // Each time the frame switches the bar on (user-interface thread).
    void Init();
    // Adds the step (+1, -1 or 0) to the text size, held between 9 and 18,
    // stores and saves it and resizes the bar.
    void ChangeFontSize(int step);
    // Copies the page's texts into the controls; a page outside the layout
    // does nothing. User-interface thread.
    void ShowPage(int page);
    void SetPageLabels(int page, const CString& label1, const CString& label2, const CString& label3);
    void SetPageValues(int page, const CString& value1, const CString& value2, const CString& value3,
        COLORREF colour1, COLORREF colour2, COLORREF colour3);
    // Posts "ObsToolbarUpdate_Message" (wParam and lParam 0) to the bar; a
    // post not yet handled already covers this one.
    void PostUpdate();

    // What the bar holds, read under its lock.
    int GetCurrentPage() const;
    int GetPageCount() const;
    int GetFontSize() const { return m_fontSize; }
    CString GetPageLabel(int page, int row) const;
    CString GetPageValue(int page, int row) const;
    COLORREF GetPageColour(int page, int row) const;
    // The texts the controls were last given (rows 0 to 2).
    const CString& GetShownLabel(int row) const;
    const CString& GetShownValue(int row) const;
    // Observations and GNSS solutions taken, updates asked for and shown.
    int GetShownCount() const { return m_observations.load(); }
    int GetGnssShowCount() const { return m_solutions.load(); }
    int GetPostCount() const { return m_posts.load(); }
    int GetUpdatesShown() const { return m_updatesShown.load(); }
    CColorStatic* GetValueControl(int row);
    CColorStatic* GetLabelControl(int row);
    CToolButton* GetButton(UINT id);

    // The handlers of the bar's buttons.
    afx_msg void OnNextPage();
    afx_msg void OnLarger() { ChangeFontSize(1); }
    afx_msg void OnSmaller() { ChangeFontSize(-1); }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg void OnPaint();
    afx_msg void OnUpdatePage(CCmdUI* ui);
    afx_msg void OnUpdateLarger(CCmdUI* ui);
    afx_msg void OnUpdateSmaller(CCmdUI* ui);
    afx_msg LRESULT OnObsToolbarUpdate(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    // What a producer formats with: the units and, for the total station,
    // the current setup with the instrument height and the target height
    // in use (metres).
    struct Context {
        CUnitsSettings units;
        CT2Setup setup;
        int setupComplete = 0;
        double targetHeightMetres = 0.0;
        // The earth radius of the curvature and refraction correction in
        // the project unit, 0 when it is off (SightCurvatureRadius).
        double curvatureRadius = 0.0;
    };

    bool OnUiThread() const;
    // The thread that made the bar: the user-interface thread when neither
    // a window nor the application names one. A receiver's thread is never
    // taken for it, so it never reads the station setup or the points,
    // which that thread changes.
    const DWORD m_madeOnThread;
    // User-interface thread: takes a fresh copy of the units and the setup.
    void RefreshContext();
    Context CopyContext() const;
    void SetLayoutLocked(int layout);
    void SetPageLabelsLocked(int page, const CString& l1, const CString& l2, const CString& l3);
    // Formats the page from the latest GNSS solution if it has not been
    // since that solution came (outside the lock; the texts are kept only
    // if no newer solution came meanwhile).
    void FormatGnssPage(int page) const;
    void SetPageValuesLocked(int page, const CString& v1, const CString& v2, const CString& v3, COLORREF c1,
        COLORREF c2, COLORREF c3);
    void ArrangeControls();
    void ApplyFont();

    CColorStatic m_value3, m_value2, m_value1;
    CColorStatic m_label3, m_label2, m_label1;
    CToolButton m_pageButton;
    CToolButton m_largerButton;
    CToolButton m_smallerButton;
    CString m_label1Text, m_label2Text, m_label3Text;
    CString m_value1Text, m_value2Text, m_value3Text;
    int m_fontSize = 11;
    int m_prepared = 0;

    mutable std::mutex m_lock;
    int m_currentPage = 0;
    int m_pageCount = 0;
    int m_layout = ObsLayoutNone;
    int m_staking = 0;
    int m_shownBeforeStaking = 0;
    CString m_pageLabels[kMaxPages][kRows];
    // A GNSS page's values are written when it is first shown or read
    // after a solution, hence mutable.
    mutable CString m_pageValues[kMaxPages][kRows];
    mutable COLORREF m_valueColours[kMaxPages][kRows] {};
    // The latest GNSS solution, its number, its controller, and the GNSS
    // pages (bit per page) not yet formatted from it.
    CGnssSolution m_gnssSolution;
    double m_gnssPdop = 0.0;
    CGnssController* m_gnssController = nullptr;
    unsigned m_gnssSerial = 0;
    mutable unsigned m_gnssStalePages = 0;
    CString m_gnssNoPosition;
    Context m_context;

    std::atomic<int> m_observations { 0 };
    std::atomic<int> m_solutions { 0 };
    std::atomic<int> m_posts { 0 };
    std::atomic<int> m_updatesShown { 0 };
    std::atomic<bool> m_updatePending { false };
};
