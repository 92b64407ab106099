// The frame window of a document with its view and control bars: dialog
// bars docked along the top, bottom, left or right edge, shown and hidden
// with ShowControlBar (optionally with the layout delayed until idle), and
// update-command-UI for their controls.
#pragma once

#include "platform/win/Dialog.h"
#include "platform/win/DocView.h"

#include <vector>

struct AFX_SIZEPARENTPARAMS {
    void* hDWP;
    RECT rect; // space still free in the parent
    SIZE sizeTotal;
    BOOL bStretch;
};

class CFrameWnd;

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar();
    ~CControlBar() override;

    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD style) { m_dwStyle = style; }
    void EnableDocking(DWORD style) { m_dwDockStyle = style; }
    BOOL IsVisible() const;
    virtual CSize CalcFixedLayout(BOOL stretch, BOOL horizontal);
    virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) = 0;
    // Shows or hides the bar at the frame's next layout.
    void DelayShow(BOOL show);
    // The bar's style as the coming layout will see it (pending show or
    // hide applied; really applied when `layout` moves windows).
    DWORD RecalcDelayShow(AFX_SIZEPARENTPARAMS* layout);
    CFrameWnd* GetDockingFrame() const;
    BOOL PreTranslateMessage(MSG* msg) override;
    // Commands and notifications the bar does not handle go on to its owner.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

    enum StateFlags : UINT { delayHide = 1, delayShow = 2 };
    UINT m_nStateFlags = 0;
    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
    CFrameWnd* m_pDockSite = nullptr;
    CSize m_sizeDefault;
    BOOL m_bAutoDelete = FALSE;

protected:
    afx_msg LRESULT OnSizeParent(WPARAM, LPARAM);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};

class CDialogBar : public CControlBar {
    DECLARE_DYNAMIC(CDialogBar)
public:
    CDialogBar();
    ~CDialogBar() override;

    // `style` combines the docking side (CBRS_TOP, CBRS_BOTTOM, CBRS_LEFT,
    // CBRS_RIGHT) and other CBRS_ flags; `id` becomes the bar's control id.
    virtual BOOL Create(CWnd* parent, UINT templateId, UINT style, UINT id);
    BOOL Create(CWnd* parent, LPCSTR templateName, UINT style, UINT id);
    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

protected:
    afx_msg LRESULT HandleInitDialog(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
};

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    static const CRect rectDefault;

    virtual BOOL LoadFrame(UINT resourceId, DWORD defaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
        CWnd* parent = nullptr, CCreateContext* context = nullptr);
    virtual BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style = WS_OVERLAPPEDWINDOW,
        const RECT& rect = rectDefault, CWnd* parent = nullptr, LPCSTR menuName = nullptr, DWORD exStyle = 0,
        CCreateContext* context = nullptr);
    virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
    CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);

    virtual CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* view, BOOL notify = TRUE);
    virtual CDocument* GetActiveDocument();
    virtual void RecalcLayout(BOOL notify = TRUE);
    void DelayRecalcLayout(BOOL notify = TRUE);
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
    void EnableDocking(DWORD style) { m_dwDockStyle = style; }
    void DockControlBar(CControlBar* bar, UINT dockBarId = 0, LPCRECT rect = nullptr);
    CControlBar* GetControlBar(UINT id);
    void AddControlBar(CControlBar* bar);
    void RemoveControlBar(CControlBar* bar);
    virtual void ActivateFrame(int cmdShow = -1);
    virtual void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
    virtual void OnUpdateFrameTitle(BOOL addToTitle);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    void PostNcDestroy() override;

    BOOL m_bAutoMenuEnable = TRUE;
    UINT m_nIDHelp = 0;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM);
    afx_msg LRESULT OnEnterIdle(WPARAM, LPARAM);
    afx_msg LRESULT OnSetMessageString(WPARAM, LPARAM);
    afx_msg void OnInitMenuPopup(CMenu* menu, UINT index, BOOL sysMenu);

    CView* m_pViewActive = nullptr;
    std::vector<CControlBar*> m_bars;
    DWORD m_dwDockStyle = 0;
    void RunPendingLayout();

    bool m_layoutPending = false;
    bool m_inRecalcLayout = false;
    CCreateContext* m_pCreateContext = nullptr;
    CString m_strTitle;

    DECLARE_MESSAGE_MAP()
};
