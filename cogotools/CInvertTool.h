// The add invert tool bar (frame mode 14): a point straight below a chosen
// starting point, at the starting point's elevation minus an invert depth
// (a pipe invert measured down from a manhole rim), stored through the
// store point dialog and recorded in the raw file as an offset-shot note.
#pragma once

#include "foundation/cogo_point.h"
#include "platform/base/CString.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGToolbar.h"

class CCgPoint;

class CInvertTool : public CXGToolbar {
    DECLARE_DYNCREATE(CInvertTool)
public:
    enum : UINT {
        IDD = 2113,
        IDC_STORE = 1,
        IDC_PICK = 1787,
        IDC_INVERT_LABEL = 1616,
        IDC_INVERT = 1799,
        IDC_CLOSE = 52,
    };

    CInvertTool();
    ~CInvertTool() override = default;
    CInvertTool(const CInvertTool&) = delete;
    CInvertTool& operator=(const CInvertTool&) = delete;

    // The frame opens the tool.
    void Setup();
    // The chosen starting point, or none.
    void SetStartPoint(CCgPoint* point);
    // Command 1: stores the invert point (nothing unless ready).
    virtual void StoreInvert();
    // The point chooser's answer.
    static void OnPointChosen(int code, CCgPoint* point);

    void OnPick();
    void OnClose();
    void OnInvertLeave();
    int IsCommandEnabled(UINT id) const;

    int IsReady() const { return m_ready; }
    double GetInvert() const { return m_invert; }
    const CString& GetStartName() const { return m_startName; }
    CPointIdEdit& GetInvertBox() { return m_invertBox; }
    CToolButton& GetStoreButton() { return m_store; }
    CToolButton& GetPickButton() { return m_pick; }

protected:
    afx_msg void OnPaint();
    afx_msg void OnUpdateStore(CCmdUI* ui);
    afx_msg void OnUpdateAlways(CCmdUI* ui);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void Layout();
    void UpdateButtons();
    void WriteBoxes();

    CToolButton m_store, m_pick, m_close;
    CPointIdEdit m_invertBox;
    CStatic m_invertLabel;
    CString m_invertText;
    double m_invert = 0.0;
    int m_ready = 0;
    int m_active = 0;
    int m_needLayout = 1;
    CString m_startName;
    cogo_point_rec m_invertPoint {};
    cogo_point_rec m_startPoint {};
};
