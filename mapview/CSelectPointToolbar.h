// The point chooser: the one tool bar through which every tool asks the
// surveyor for a point. A point can be tapped on the map, typed by its ID,
// chosen from the point list or defined and stored anew; the bar shows its
// coordinates and description, marks it on the map and hands it back on
// Accept, through the caller's callback or to the requesting point-ID box.
// A LandXML or DXF point is offered for storing in the project first, and
// the stored point is handed back instead.
#pragma once

#include "model/CLandXmlElement.h"
#include "platform/base/CString.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGToolbar.h"

#include <memory>

class CCgPoint;

class CSelectPointToolbar : public CXGToolbar, public CLandXmlElement {
    DECLARE_DYNCREATE(CSelectPointToolbar)
public:
    enum : UINT {
        IDD = 2069,
        IDC_POINT_ID = 1619,
        IDC_ACCEPT = 1,
        IDC_NEW = 2807,
        IDC_LIST = 1158,
        IDC_CLOSE = 52,
        IDC_QUICK_SELECT = 1402,
        IDC_VALUE1 = 2869,
        IDC_VALUE2 = 2870,
        IDC_VALUE3 = 2871,
        IDC_DESCRIPTION = 2872,
        IDC_LABEL_AXIS0 = 2912,
        IDC_LABEL_AXIS1 = 2913,
        IDC_LABEL_AXIS2 = 2914,
    };
    // The answers a callback gets: a point accepted, the chooser closed.
    enum : int { kCodeAccepted = 2382, kCodeClosed = 2472 };
    using Callback = void (*)(int code, CCgPoint* point);

    CSelectPointToolbar();
    ~CSelectPointToolbar() override;

    // Opens a choice: the prompt becomes the map's message, the start text
    // the point ID (and the result when nothing is chosen); a foreign point
    // must be stored first when saveFirst is 1. Without a callback the
    // result goes to the requesting box through the main frame.
    void Open(const CString& prompt, const CString& startText, Callback callback, int saveFirst);
    // Re-reads the typed ID into the selection and the values.
    void Refresh();
    // The map pick relay: code 2382 with the picked element (and, for a DXF
    // layer, the picked item's key in `word1`).
    void OnNotify(UINT code, void* object, WPARAM word1, LPARAM word2) override;
    void ForgetProject() override;

    void OnAccept();
    void OnClose();
    void OnList();
    void OnNew();
    // The point ID box's text changed or the box was left.
    void OnPointIdChanged();

    // The selected point's name, else the start text given to Open.
    CString GetResultText() const;
    CCgPoint* GetSelectedPoint() const { return m_selected; }
    const CString& GetPointIdText() const { return m_pointId; }
    const CString& GetValueText(int axis) const { return m_values[axis]; }
    const CString& GetDescriptionText() const { return m_description; }
    void SetQuickSelect(int on);
    CPointIdEdit& GetPointIdBox() { return m_pointIdBox; }
    CToolButton& GetAcceptButton() { return m_accept; }
    CToolButton& GetCloseButton() { return m_close; }

    void DoDataExchange(CDataExchange* dx) override;

protected:
    afx_msg void OnPaint();
    // The buttons' commands arrive through OnCommand: without these state
    // handlers the frame's idle update would grey them.
    afx_msg void OnUpdateAccept(CCmdUI* ui);
    afx_msg void OnUpdateAlwaysEnabled(CCmdUI* ui);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    // The point to choose for a picked element: project points as they
    // are; LandXML and DXF points stored first (when asked to), which may
    // give none.
    CCgPoint* ConfirmForeignPoint(CLandXmlElement* element, int32_t key);
    void ShowSelectionMarker(const CCgPoint* point);
    void UpdateButtons();
    void Layout();
    void SetHud(const CString& text);
    void RestoreDisplay();
    // Accept after a pick, a list choice or a new point when Quick Select
    // is on.
    void QuickAccept();

    CPointIdEdit m_pointIdBox;
    CToolButton m_accept, m_new, m_list, m_close;
    CString m_pointId;
    CString m_description;
    CString m_values[3];
    int m_quickSelect = 0;
    CString m_axisLabels[3];
    Callback m_callback = nullptr;
    CString m_prompt;
    CString m_startText;
    CCgPoint* m_selected = nullptr;
    // A DXF point chosen without storing it lives here.
    std::unique_ptr<CCgPoint> m_foreignPoint;
    int m_layoutPending = 1;
    int m_saveFirst = 1;
    // The view controls' normal-display state at open, put back at the end.
    int m_savedDisplay = 1;
};
