// CImageButton: the program's owner-drawn push button: an icon and a title
// in colours that follow the button's state, optionally a two-state (check
// box) button, a drop-down menu and a tooltip.
#pragma once

#include "platform/win/WinLayer.h"

class CImageButton : public CButton {
    DECLARE_DYNAMIC(CImageButton)
public:
    // Alignments of the icon against the title.
    enum : int { AlignIconLeft = 0, AlignIconTop = 1, AlignIconRight = 2, AlignIconOnly = 3 };
    // Colour indexes.
    enum : int {
        ColorBackHover = 0,
        ColorTextHover = 1,
        ColorBackNormal = 2,
        ColorTextNormal = 3,
        ColorBackFocus = 4,
        ColorTextFocus = 5
    };

    CImageButton();
    ~CImageButton() override;

    // Loads an icon group resource at its own size; replaces the earlier
    // icon. 1 (no icon) when the resource cannot be read.
    DWORD SetIcon(UINT iconId, int secondIconId = 0);
    void SetIconHandle(HICON icon);
    HICON GetIconHandle() const { return m_icon; }
    // The icon's size in pixels, 0 without one.
    int GetIconWidth() const { return m_icon ? m_iconWidth : 0; }
    int GetIconHeight() const { return m_icon ? m_iconHeight : 0; }
    // 0, or 4 for an alignment above 3.
    DWORD SetAlign(int alignment, BOOL repaint = TRUE);
    int GetAlign() const { return m_align; }
    // 0, or 3 for an index above 5.
    DWORD SetColor(int index, COLORREF color, BOOL repaint = TRUE);
    COLORREF GetColor(int index) const { return index >= 0 && index < 6 ? m_colors[index] : 0; }
    void SetDefaultColors(BOOL repaint = TRUE);
    void SetCheck(BOOL checked, BOOL repaint = TRUE);
    BOOL GetCheck() const { return m_checked; }
    void SetCheckBoxMode(BOOL on) { m_checkBox = on ? 1 : 0; }
    BOOL IsCheckBoxMode() const { return m_checkBox; }
    void SetFlatStyle(BOOL flat, BOOL repaint = TRUE);
    BOOL IsFlatStyle() const { return m_flat; }
    void SetBorderOnHover(BOOL on, BOOL repaint = TRUE);
    // Menu id 0 removes the menu; 1 when the resource is missing.
    DWORD SetMenu(UINT menuId, HWND receiver, BOOL repaint = TRUE);
    void SetTooltipText(const char* text, BOOL activate = TRUE);
    CToolTipCtrl* GetTooltip() { return m_tooltip.GetSafeHwnd() ? &m_tooltip : nullptr; }
    BOOL IsHovered() const { return m_mouseOver; }

    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    virtual void OnDrawBackground(CDC* dc, CRect* rect);
    virtual void OnDrawBorder(CDC* dc, CRect* rect);
    virtual void DrawTheIcon(
        CDC* dc, BOOL hasTitle, const RECT* item, CRect* title, BOOL pressed, BOOL disabled);
    virtual void DrawTheBitmap(CDC* dc, BOOL hasTitle, RECT* item, CRect* title, BOOL pressed, BOOL disabled);
    virtual void DrawTheText(CDC* dc, const char* title, RECT* rect, BOOL pressed, BOOL disabled);
    // Whether the title, wrapped to the button's width, fits under an icon
    // drawn at the top.
    bool TitleFitsUnderIcon(CDC* dc, const char* title, const RECT& item) const;
    // The same beside the icon, in the room right of it.
    bool TitleFitsBesideIcon(CDC* dc, const char* title, const RECT& item) const;

    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnKillFocus(CWnd* newWnd);
    afx_msg void OnCancelMode();
    afx_msg void OnEnable(BOOL enable);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnSysColorChange();
    afx_msg UINT OnGetDlgCode();
    afx_msg HBRUSH CtlColor(CDC* dc, UINT ctlColor);
    afx_msg BOOL OnClicked();
    DECLARE_MESSAGE_MAP()

    void FreeIcon();
    void CancelHover();

    int m_iconMarginRight = 3;
    int m_iconMarginTop = 3;
    int m_pressedOffsetX = 1;
    int m_pressedOffsetY = 1;
    int m_checkBox = 0;
    int m_flat = 1;
    int m_mouseOver = 0;
    int m_pressed = 0;
    int m_focused = 0;
    int m_disabled = 0;
    int m_defaultButton = 0;
    UINT m_titleFormat = DT_CENTER | DT_WORDBREAK;
    int m_align = AlignIconTop;
    int m_borderOnHover = 1;
    COLORREF m_colors[6] {};
    HWND m_menuReceiver = nullptr;
    int m_menuOpen = 0;
    HMENU m_menu = nullptr;
    CToolTipCtrl m_tooltip;
    int m_checked = 0;
    int m_declaredType = 31;
    HICON m_icon = nullptr;
    int m_iconWidth = 0;
    int m_iconHeight = 0;
};
