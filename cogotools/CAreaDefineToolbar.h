// The area define tool bar (frame mode 23): the map-side half of the area
// calculations. Every point or figure segment picked on the map, and every
// point ID typed into its box, is added to the figure the Area Calculations
// dialog holds; closing the bar computes the area and shows the dialog.
#pragma once

#include "foundation/cogo_point.h"
#include "model/CLandXmlElement.h"
#include "platform/base/CString.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGToolbar.h"

class CAreaDefineToolbar : public CXGToolbar, public CLandXmlElement {
    DECLARE_DYNCREATE(CAreaDefineToolbar)
public:
    enum : UINT {
        IDD = 2696,
        IdDefine = 2697,
        IdSwitchDirection = 2698,
        IdPoint = 2700,
        IdLine = 2701,
        IdRadiusArc = 2702,
        IdThreePointArc = 2703,
        IdRemove = 2704,
        IdClose = 2705,
    };
    enum : int { SelectPoints = 0, SelectLines = 1 };

    CAreaDefineToolbar();
    ~CAreaDefineToolbar() override = default;
    CAreaDefineToolbar(const CAreaDefineToolbar&) = delete;
    CAreaDefineToolbar& operator=(const CAreaDefineToolbar&) = delete;

    // The frame opens the tool when it switches to mode 23.
    void Open();
    void OnNotify(UINT code, void* object, WPARAM word1, LPARAM word2) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    void OnSwitchSelection();
    void OnNextKind(int kind);
    void OnRemove();
    void OnSwitchDirection();
    void OnClose();
    int IsCommandEnabled(UINT id) const;

    int GetSelectionKind() const { return m_selectionKind; }
    int GetNextPointKind() const { return m_nextPointKind; }
    int IsArcPointPending() const { return m_pending; }
    CPointIdEdit& GetPointBox() { return m_pointBox; }
    CToolButton& GetButton(UINT id);

protected:
    afx_msg void OnPaint();
    afx_msg void OnUpdateButton(CCmdUI* ui);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void SetControls();
    // Enables the buttons and sets the close icon and the Define label.
    void UpdateButtons();
    void MarkPending(bool dropping);
    void DropPending();
    void RegisterPicks();
    // Adds the point whose ID is typed in the point box (true, or true for an
    // empty box); an unknown ID is said and kept in the box (false).
    bool TakeTypedPoint();
    void Layout();

    CPointIdEdit m_pointBox;
    CString m_pointText;
    CToolButton m_close, m_define, m_remove, m_line, m_radiusArc, m_threePointArc, m_switch;
    int m_selectionKind = SelectPoints;
    int m_nextPointKind = 0;
    int m_pending = 0;
    cogo_point_rec m_pendingPoint {};
    int m_pendingKind = 0;
    int m_initialised = 0;
    int m_layout = 0;
};
