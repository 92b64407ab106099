/*
 * Painting fills the bar with a colour gradient, sets the enabled icons from the right edge
 * inwards and fits the title into what remains. It also records the rectangle of each icon, which
 * HitTest later searches, so hits follow the latest paint.
 */
#include "ui/XGCaptionBar.h"

#include "ui/FrameworkIcons.h"

IMPLEMENT_DYNAMIC(CXGCaptionBar, CStatic)

BEGIN_MESSAGE_MAP(CXGCaptionBar, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

int CXGCaptionBar::HitTest(int x, int y) const
{
    for (int i = 0; i < m_zoneCount; ++i) {
        const Zone& z = m_zones[i];
        // Both edges count as inside. Zones still do not overlap: with a right edge of 200 they
        // span 183 to 199, then 166 to 182.
        if (x >= z.x1 && x <= z.x2 && y >= z.y1 && y <= z.y2)
            return z.id;
    }
    return 0;
}

COLORREF CXGCaptionBar::GradientColor(COLORREF left, COLORREF right, int x, int width)
{
    if (width <= 0)
        return right;
    // Weight of the left colour: at x 25 of width 100 it is 75, so channels 200 (left) and 100
    // (right) give 175.
    const int t = width - x;
    // Integer arithmetic truncating towards zero, channel by channel.
    auto channel = [&](int r, int l) { return r + (l - r) * t / width; };
    return RGB(channel(GetRValue(right), GetRValue(left)), channel(GetGValue(right), GetGValue(left)),
        channel(GetBValue(right), GetBValue(left)));
}

void CXGCaptionBar::OnPaint()
{
    // Drawing uses the window DC, but this object must exist to validate the update region, or
    // WM_PAINT would keep coming.
    CPaintDC paint(this);
    CWindowDC dc(this);
    CRect window;
    GetWindowRect(&window);
    const int width = window.Width();

    // Strips of 5 pixels from the right edge; the last may start left of 0.
    for (int x = width; x >= 0;) {
        // A width of 12 gives strips at 7, 2 and -3.
        x -= 5;
        dc.FillSolidRect(x, 0, 5, kStripHeight, GradientColor(m_leftColor, m_rightColor, x, width));
    }

    dc.SetBkMode(TRANSPARENT);
    m_zoneCount = 0;
    RegisterFrameworkIcons();
    CRect client;
    GetClientRect(&client);
    int r = client.right;
    static const struct {
        int bit;
        UINT icon;
    } kZones[] = { { ZoneHelp, IconHelp }, { ZoneCalculator, IconCalculator }, { ZoneKeyPad, IconKeyPad } };
    for (const auto& zone : kZones) {
        if (!(m_zoneFlags & zone.bit))
            continue;
        r -= 17;
        if (HICON icon = static_cast<HICON>(
                LoadImage(AfxGetResourceHandle(), MAKEINTRESOURCE(zone.icon), IMAGE_ICON, 16, 16, 0))) {
            DrawIconEx(dc.GetSafeHdc(), r, 2, icon, 16, 16, 0, nullptr, DI_NORMAL);
            DestroyIcon(icon);
        }
        if (m_zoneCount < 10)
            m_zones[m_zoneCount++] = Zone { zone.bit, r, 2, r + 16, 18 };
    }

    CString title;
    GetWindowText(title);
    if (!title.IsEmpty()) {
        dc.SetTextColor(m_textColor);
        // The clip ends 3 pixels before the leftmost icon, so a long title is cut there.
        CRect clip(3, 0, r - 3, 40);
        dc.ExtTextOut(5, 2, ETO_CLIPPED, &clip, title, title.GetLength(), nullptr);
    }
}
