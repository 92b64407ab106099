/*
 * Draws a static label in its own colours and lets its font be changed one property at a time. The
 * font setters share ChangeFont, which copies the current font's description, alters one part and
 * installs a new font owned by the label. The colours reach the screen through the reflected
 * colour message, answered with a brush made once in the constructor.
 */
#include "ui/ColorStatic.h"

#include "shell/KestrelwickApp.h"

#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNAMIC(CColorStatic, CStatic)

BEGIN_MESSAGE_MAP(CColorStatic, CStatic)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CColorStatic::CColorStatic()
    : m_textColor(::GetSysColor(COLOR_BTNTEXT))
    , m_backgroundColor(::GetSysColor(COLOR_BTNFACE))
{
    if (CKestrelwickApp* app = GetApp())
        m_backgroundColor = app->GetColorScheme().colors[0];
    m_brush.CreateSolidBrush(m_backgroundColor);
}

// Needs an existing window: before the label is created it answers 0 and nothing is remembered.
// Properties not touched by `change` carry over from the current font, so the setters can be
// called one after another.
int CColorStatic::ChangeFont(const std::function<void(LOGFONT&)>& change)
{
    if (!GetSafeHwnd())
        return 0;
    LOGFONT lf {};
    CFont* current = GetFont();
    // A label that was never given a font has none to copy, so the default GUI font serves as the
    // starting point.
    if (current == nullptr || !current->GetLogFont(&lf)) {
        CFont* fallback = CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
        if (!fallback || !fallback->GetLogFont(&lf))
            return 0;
    }
    change(lf);
    CFont font;
    if (!font.CreateFontIndirect(&lf))
        return 0;
    // The new font is set before the old own font is released.
    SetFont(&font, TRUE);
    m_font.DeleteObject();
    // Detach hands the font over to the member; otherwise the local object would delete it on
    // return while the label still uses it.
    m_font.Attach(font.Detach());
    return 1;
}

int CColorStatic::SetFontHeight(int height)
{
    // A negative lfHeight asks for the character height without internal leading. Both 12 and -12
    // become -12, and GetFontHeight answers 12.
    return ChangeFont([height](LOGFONT& lf) { lf.lfHeight = -std::abs(height); });
}

int CColorStatic::SetBold(BOOL bold)
{
    return ChangeFont([bold](LOGFONT& lf) { lf.lfWeight = bold ? 700 : 400; });
}

int CColorStatic::SetFontName(CString faceName)
{
    return ChangeFont([&faceName](LOGFONT& lf) {
        // The cleared last byte is not written by the copy below, so a name that is too long is
        // cut and still ends in a zero.
        std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
        std::strncpy(lf.lfFaceName, faceName, sizeof lf.lfFaceName - 1);
    });
}

void CColorStatic::SetTextColor(COLORREF color)
{
    m_textColor = color;
    if (GetSafeHwnd()) {
        Invalidate();
        UpdateWindow();
    }
}

int CColorStatic::GetFontHeight() const
{
    LOGFONT lf {};
    CFont* current = GetFont();
    if (current == nullptr || !current->GetLogFont(&lf))
        return 0;
    return std::abs(static_cast<int>(lf.lfHeight));
}

CSize CColorStatic::GetTextExtent(CString text) const
{
    if (text.IsEmpty())
        GetWindowText(text);
    if (text.IsEmpty() || !GetSafeHwnd())
        return CSize(0, 0);
    CRect client;
    GetClientRect(&client);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    CClientDC screen(nullptr);
    bitmap.CreateCompatibleBitmap(&screen, client.Width() + 40, client.Height() + 40);
    CBitmap* oldBitmap = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, client.Width() + 40, client.Height() + 40, RGB(255, 255, 255));
    CFont* oldFont = dc.SelectObject(GetFont());
    const CSize size = dc.GetTextExtent(text);
    // The old objects go back first: the local bitmap is destroyed before the device context, and
    // a bitmap still selected cannot be deleted.
    dc.SelectObject(oldFont);
    dc.SelectObject(oldBitmap);
    return size;
}

HBRUSH CColorStatic::CtlColor(CDC* dc, UINT)
{
    dc->SetTextColor(m_textColor);
    dc->SetBkColor(m_backgroundColor);
    // The brush stays owned by the label; the caller paints the background with it and must not
    // delete it.
    return static_cast<HBRUSH>(m_brush.GetSafeHandle());
}
