/*
 * A button becomes ready for use in one of two ways: Configure sets up a button that already has
 * its window, while Create makes the window on a given or newly allocated object. Both apply the
 * flat style, hover border, tooltip, colours and, on request, check box mode and an own font. In
 * the desktop layout Create sets a white hover background instead of the scheme colours. The own
 * font belongs to the button, and m_ownFont records that it exists until ReleaseFont deletes it.
 */
#include "ui/ToolButton.h"

#include "shell/KestrelwickApp.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CToolButton, CImageButton)

CToolButton::~CToolButton()
{
    ReleaseFont();
}

void CToolButton::ReleaseFont()
{
    if (m_ownFont) {
        m_font.DeleteObject();
        m_ownFont = 0;
    }
}

void CToolButton::SetIconId(UINT iconId, UINT, int, int, int)
{
    m_iconId = iconId;
    if (iconId != 0)
        SetIcon(iconId, 0);
    else
        SetIconHandle(nullptr);
}

void CToolButton::MakeOwnFont(int height, BOOL bold)
{
    LOGFONT lf {};
    // The height reaches GDI unchanged: a positive value means the cell height, a negative one the
    // character height.
    lf.lfHeight = height;
    lf.lfWidth = 0;
    lf.lfWeight = bold ? 700 : 400;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfPitchAndFamily = 0x20;
    // One byte less than the array is copied, so the zero from the cleared structure still ends
    // the name.
    std::strncpy(lf.lfFaceName, "Tahoma", sizeof lf.lfFaceName - 1);
    // If the font cannot be made, the flag stays 0, the button keeps its present font and a later
    // request tries again.
    if (m_font.CreateFontIndirect(&lf)) {
        SetFont(&m_font, TRUE);
        m_ownFont = 1;
    }
}

void CToolButton::ApplySchemeColors()
{
    CKestrelwickApp* app = GetApp();
    if (!app)
        return;
    const ColorScheme scheme = app->GetColorScheme();
    // A zero entry keeps the default colour.
    auto take = [&](int index, int entry) {
        if (scheme.colors[entry] != 0)
            SetColor(index, scheme.colors[entry], FALSE);
    };
    take(ColorTextHover, 2);
    take(ColorTextNormal, 3);
    take(ColorTextFocus, 4);
    take(ColorBackFocus, 7);
    take(ColorBackNormal, 6);
    take(ColorBackHover, 5);
}

void CToolButton::Configure(CWnd*, UINT, UINT iconId, const char* tooltip, BOOL checkBox, BOOL ownFont,
    int fontHeight, BOOL bold, int)
{
    m_iconId = iconId;
    // Icon id 0 is only recorded here and leaves the present picture alone, whereas SetIconId(0)
    // clears it.
    if (iconId != 0)
        SetIconId(iconId);
    SetFlatStyle(FALSE, TRUE);
    SetBorderOnHover(FALSE, TRUE);
    ApplySchemeColors();
    SetTooltipText(tooltip, TRUE);
    if (checkBox)
        SetCheckBoxMode(TRUE);
    // Asked again for an own font, the button keeps its first font selected
    // and owned, so that it is still released with the button.
    if (ownFont && !m_ownFont)
        MakeOwnFont(fontHeight, bold);
}

CToolButton* CToolButton::Create(CWnd* parent, UINT id, const RECT* rect, UINT iconId, int, int,
    const char* tooltip, BOOL checkBox, BOOL ownFont, int fontHeight, BOOL bold, int, int, BOOL tabStop,
    CToolButton* button)
{
    // Remembers who owns the button: on failure only one allocated here is deleted, and a passed
    // one stays with its caller.
    const bool allocated = button == nullptr;
    if (allocated)
        button = new CToolButton;
    DWORD style = WS_CHILD | WS_VISIBLE;
    if (checkBox || tabStop)
        style |= WS_TABSTOP;
    const RECT empty {};
    // The call names CButton because the static Create overloads of this class hide the inherited
    // one.
    if (!button->CButton::Create("", style, rect ? *rect : empty, parent, id)) {
        if (allocated)
            delete button;
        return nullptr;
    }
    if ((button->GetStyle() & 0x1F) != BS_OWNERDRAW)
        button->ModifyStyle(0x1F, BS_OWNERDRAW, SWP_FRAMECHANGED);
    if (ownFont && !button->m_ownFont)
        button->MakeOwnFont(fontHeight, bold);
    button->SetTooltipText(tooltip, TRUE);
    CKestrelwickApp* app = GetApp();
    if (app && app->IsDesktopLayout())
        button->SetColor(ColorBackHover, RGB(255, 255, 255), FALSE);
    else
        button->ApplySchemeColors();
    if (checkBox)
        button->SetCheckBoxMode(TRUE);
    if (iconId != 0)
        button->SetIconId(iconId);
    else
        button->m_iconId = 0;
    button->SetFlatStyle(FALSE, TRUE);
    button->SetBorderOnHover(FALSE, TRUE);
    return button;
}

CToolButton* CToolButton::Create(CWnd* parent, UINT id, const RECT* rect, UINT iconId, const CString& tooltip,
    BOOL checkBox, BOOL ownFont, int fontHeight, BOOL bold, BOOL tabStop)
{
    auto* button = new CToolButton;
    // The text is stored first, so that the pointer handed on refers to the button's own copy and
    // outlives the caller's string.
    button->m_tooltipText = tooltip;
    if (!Create(parent, id, rect, iconId, 0, 0, button->m_tooltipText, checkBox, ownFont, fontHeight, bold, 0,
            0, tabStop, button)) {
        // The other Create does not delete a button passed to it, so this one is freed here, once.
        delete button;
        return nullptr;
    }
    return button;
}
