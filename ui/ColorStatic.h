// CColorStatic: a static label with its own font and text colour on the
// colour scheme's dialog background, for status values in dialogs and tool
// bars.
#pragma once

#include "platform/win/WinLayer.h"

#include <functional>

class CColorStatic : public CStatic {
    DECLARE_DYNAMIC(CColorStatic)
public:
    CColorStatic();
    ~CColorStatic() override = default;

    // Each answers 1 on success.
    int SetFontHeight(int height);
    int SetBold(BOOL bold);
    int SetFontName(CString faceName);
    void SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF GetBackgroundColor() const { return m_backgroundColor; }
    int GetFontHeight() const;
    // The size of the text (the window text when empty) in the label's font;
    // (0, 0) for an empty text.
    CSize GetTextExtent(CString text) const;

protected:
    afx_msg HBRUSH CtlColor(CDC* dc, UINT ctlColor);
    DECLARE_MESSAGE_MAP()

private:
    int ChangeFont(const std::function<void(LOGFONT&)>& change);

    CFont m_font;
    COLORREF m_textColor;
    COLORREF m_backgroundColor;
    CBrush m_brush;
};
