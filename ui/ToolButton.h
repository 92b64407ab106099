// CToolButton: the button that every dialog and tool bar uses: an image
// button in the program's colour scheme, with an optional own Tahoma font,
// that can also create its own window.
#pragma once

#include "ui/ImageButton.h"

class CToolButton : public CImageButton {
    DECLARE_DYNAMIC(CToolButton)
public:
    CToolButton() = default;
    ~CToolButton() override;

    // Prepares a button already attached to its template control. The
    // parent, the control id and the last argument are not used.
    void Configure(CWnd* parent, UINT id, UINT iconId, const char* tooltip, BOOL checkBox, BOOL ownFont,
        int fontHeight, BOOL bold, int unused = 32);
    // Creates the button window; allocates a new button (owned by the
    // caller) when `button` is null. Null when the window cannot be made.
    static CToolButton* Create(CWnd* parent, UINT id, const RECT* rect, UINT iconId, int, int,
        const char* tooltip, BOOL checkBox, BOOL ownFont, int fontHeight, BOOL bold, int, int, BOOL tabStop,
        CToolButton* button);
    // Allocates a new button that keeps the tooltip text itself.
    static CToolButton* Create(CWnd* parent, UINT id, const RECT* rect, UINT iconId, const CString& tooltip,
        BOOL checkBox, BOOL ownFont, int fontHeight, BOOL bold, BOOL tabStop);

    // 0 removes the icon.
    void SetIconId(UINT iconId, UINT secondIconId = 0, int = 0, int = 0, int = 0);
    UINT GetIconId() const { return m_iconId; }
    void ReleaseFont();
    BOOL HasOwnFont() const { return m_ownFont; }

private:
    void MakeOwnFont(int height, BOOL bold);
    void ApplySchemeColors();

    int m_ownFont = 0;
    CFont m_font;
    CString m_tooltipText;
    UINT m_iconId = static_cast<UINT>(-1);
};
