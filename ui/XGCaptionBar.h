// CXGCaptionBar: the coloured strip across the top of every dialog: a
// horizontal gradient, the dialog's title and a row of small icons that act
// as click zones. The strip has no notify style, so clicks reach the dialog,
// which asks the strip which zone was hit.
#pragma once

#include "platform/win/WinLayer.h"

class CXGCaptionBar : public CStatic {
    DECLARE_DYNAMIC(CXGCaptionBar)
public:
    // Zone bits: what a click on the icon asks the dialog to do.
    enum : int { ZoneHelp = 2, ZoneCalculator = 4, ZoneKeyPad = 16 };
    // Icon resources of the zones.
    enum : UINT { IconHelp = 570, IconCalculator = 2781, IconKeyPad = 2782 };
    static constexpr int kStripHeight = 20;

    CXGCaptionBar() = default;

    void SetFlags(int flags) { m_zoneFlags = flags; }
    int GetFlags() const { return m_zoneFlags; }
    void SetGradientColors(COLORREF left, COLORREF right)
    {
        m_leftColor = left;
        m_rightColor = right;
    }
    void SetTextColor(COLORREF color) { m_textColor = color; }

    // The id of the first zone whose rectangle holds (x, y), edges included;
    // 0 when none. The zones are valid after the first paint.
    int HitTest(int x, int y) const;
    int GetZoneCount() const { return m_zoneCount; }

    // The colour of the gradient strip that starts at `x` on a strip `width`
    // pixels wide (the right end shows the right colour).
    static COLORREF GradientColor(COLORREF left, COLORREF right, int x, int width);

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    struct Zone {
        int id;
        int x1, y1, x2, y2;
    };
    COLORREF m_leftColor = RGB(146, 164, 176);
    COLORREF m_rightColor = RGB(255, 255, 255);
    COLORREF m_textColor = RGB(0, 0, 0);
    Zone m_zones[10] {};
    int m_zoneFlags = 0;
    int m_zoneCount = 0;
};
