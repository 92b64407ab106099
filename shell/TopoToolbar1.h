// The coding tool bar along the bottom of the map: what the next stored
// point gets (its point ID, its description, the current line it joins)
// and the line mode (straight line, spline, arc). The store-point code
// reads these through the application; the figures database tells the bar
// which figure is current, and the bar writes the next point ID into the
// setup manager and the chosen figure into the figures database. The bar
// also holds the main menu button, the user defined button (a keyboard
// shortcut function) and the button that minimises it.
#pragma once

#include "platform/base/CString.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGToolbar.h"

struct FigureNode;
struct FigureRecord;
struct fcf_feature_rec;

class CTopoToolbar1 : public CXGToolbar {
    DECLARE_DYNCREATE(CTopoToolbar1)
public:
    enum : UINT {
        IDD = 2029,
        IdOptions = 49,
        IdLineToggle = 2878,
        IdSplineToggle = 2894,
        IdArcToggle = 2895,
        IdLineButton = 2934,
        IdDescriptionButton = 2780,
        IdMinimise = 6,
        IdUserButton = 1151,
        // The Layout page: point, line, elevation staking and cut sheets.
        IdLayout = 2936,
        IdPointId = 1282,
        IdNextIdLabel = 949
    };
    enum : int { LineModeLine = 2332, LineModeSpline = 2333, LineModeArc = 2334 };

    CTopoToolbar1();
    ~CTopoToolbar1() override;
    CTopoToolbar1(const CTopoToolbar1&) = delete;
    CTopoToolbar1& operator=(const CTopoToolbar1&) = delete;

    // Posts WM_COMMAND `command` (no control) to the application's coding
    // bar when the bar's window exists; nothing otherwise.
    static void PostCommandToBar(UINT command);

    // The first call configures the buttons and the point ID box; every
    // call takes the setup manager's point ID and shows the values.
    void Activate();
    int IsActivated() const { return m_activated; }

    // The description as the bar holds it ("<No Desc>" once shown empty).
    const CString& GetDescription() const { return m_description; }
    // The description a stored point gets: "No Desc" for none.
    CString GetPointDescription() const;
    // Sets the description (shown at once) and refreshes the point ID.
    void SetDescription(const CString& description);
    // The feature code the description names, else the code list's first;
    // none for an empty description.
    fcf_feature_rec* GetDescriptionCode() const;
    // 1 when that code joins its points into lines.
    int IsLineCode() const;

    // The label of the current line as the line button shows it.
    const CString& GetLineText() const { return m_lineText; }
    void SetLineText(const CString& text) { m_lineText = text; }
    // The next point ID as the box shows it.
    const CString& GetPointIdText() const { return m_pointIdText; }
    // From the setup manager: the new next point ID; refreshed unless
    // `noRefresh` is 1.
    void SetPointIdText(const CString& text, int noRefresh);
    // Takes the setup manager's current point ID when the point database
    // is open; 0 when nothing was done.
    int RefreshPointId();
    // Line text and toggles after a change of the line mode or figure.
    void RefreshLineDisplay();
    // After the one point an arc takes the line goes on straight: the
    // toggles show it at once and the map says so, so that a tap meant as
    // "back to straight" does not switch lines off.
    void ShowStraightAfterArc();

    // The node of the current figure the bar highlights (none clears it):
    // the figures database draws the highlight for it.
    void SetCurrentFigure(FigureNode* node);
    FigureNode* GetActiveFigureNode() const { return m_activeNode; }
    // The figure becomes the current line: the figures database's current
    // figure, its code the description, its label the line text.
    void SetCurrentLine(FigureRecord* figure);
    // For the line tool bar: the figure becomes the current line; answers
    // the active figure node.
    FigureNode* ActivateFigure(FigureRecord* figure);
    void UseFigureAsCurrentLine(FigureRecord* figure) { ActivateFigure(figure); }
    // Line mode from the description's feature code.
    void ApplyLineModeFromDescription();

    // The description button (automap library) and the line button
    // (figure list); also keyboard shortcut functions 19 and 20.
    void OnDescription();
    void OnCurrentLine();
    void OnLineToggle() { Toggle(LineModeLine); }
    void OnSplineToggle() { Toggle(LineModeSpline); }
    void OnArcToggle() { Toggle(LineModeArc); }
    // The point ID box lost the focus: its text goes to the setup manager.
    void OnPointIdKillFocus();
    // 1 while the keyboard focus is in the point ID box: keys then are no
    // shortcuts.
    int IsPointIdFocused() const;
    // The arc toggle waits while the current figure ends in an arc node.
    bool IsArcToggleEnabled() const;

    CPointIdEdit& GetPointIdBox() { return m_pointId; }
    CToolButton* GetButton(UINT id);
    // Brings the buttons' checked and enabled states in line.
    void UpdateButtons();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnPaint();
    // Command states, run while the frame is idle.
    afx_msg void OnUpdateAlwaysEnabled(CCmdUI* ui);
    afx_msg void OnUpdateLineToggle(CCmdUI* ui);
    afx_msg void OnUpdateSplineToggle(CCmdUI* ui);
    afx_msg void OnUpdateArcToggle(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

private:
    void Toggle(int mode);
    // A toggle is checked exactly while the line mode is its value.
    void UpdateToggle(CCmdUI* ui, int mode, BOOL enabled);
    void SyncWithCurrentFigure();
    // The Layout page: "Point", "Line/Arc", "Elevation" and "Cutsheet".
    void OnLayout();
    // Shows the values in the controls; 1 when they were shown.
    int ShowValues();

    CToolButton m_options;
    CToolButton m_arcToggle;
    CToolButton m_lineToggle;
    CToolButton m_splineToggle;
    CToolButton m_lineButton;
    CToolButton m_descriptionButton;
    CToolButton m_minimise;
    CToolButton m_userButton;
    CToolButton m_layoutButton;
    CPointIdEdit m_pointId;
    CString m_pointIdText;
    CString m_description;
    CString m_lineText;
    CStatic m_nextIdLabel;
    FigureNode* m_activeNode = nullptr;
    int m_activated = 0;
    int m_straightAfterArcShown = 0;
    int m_configured = 0;
};
