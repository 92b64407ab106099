// CPoint, CSize and CRect: the value classes over POINT, SIZE and RECT.
// A rectangle includes its left and top edges and excludes its right and
// bottom edges, as everywhere in the window layer.
#pragma once

#include "platform/win/WinStructs.h"

class CSize;
class CRect;

// Adds no data and no virtual functions to POINT, so the two share one layout; the LPPOINT
// conversion and CRect::TopLeft depend on that.
class CPoint : public POINT {
public:
    CPoint()
        : POINT { 0, 0 }
    {
    }
    CPoint(int x_, int y_)
        : POINT { x_, y_ }
    {
    }
    CPoint(POINT p)
        : POINT(p)
    {
    }
    // Implicit, like the conversion from POINT in CSize, so points and sizes can stand in for each
    // other; cx maps to x and cy to y.
    CPoint(SIZE s)
        : POINT { s.cx, s.cy }
    {
    }
    // From the packed coordinates of a mouse message's lParam.
    explicit CPoint(LPARAM packed)
        : POINT { GET_X_LPARAM(packed), GET_Y_LPARAM(packed) }
    {
    }

    void Offset(int dx, int dy)
    {
        x += dx;
        y += dy;
    }
    void Offset(POINT p) { Offset(p.x, p.y); }
    void SetPoint(int x_, int y_)
    {
        x = x_;
        y = y_;
    }
    bool operator==(POINT p) const { return x == p.x && y == p.y; }
    bool operator!=(POINT p) const { return !(*this == p); }
    CPoint& operator+=(POINT p)
    {
        Offset(p);
        return *this;
    }
    CPoint& operator-=(POINT p)
    {
        Offset(-p.x, -p.y);
        return *this;
    }
    CPoint& operator+=(SIZE s)
    {
        Offset(s.cx, s.cy);
        return *this;
    }
    CPoint& operator-=(SIZE s)
    {
        Offset(-s.cx, -s.cy);
        return *this;
    }
    CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
    CPoint operator-(POINT p) const { return CPoint(x - p.x, y - p.y); }
    CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
    CPoint operator-() const { return CPoint(-x, -y); }
    operator LPPOINT() { return this; }
};

class CSize : public SIZE {
public:
    CSize()
        : SIZE { 0, 0 }
    {
    }
    CSize(int cx_, int cy_)
        : SIZE { cx_, cy_ }
    {
    }
    CSize(SIZE s)
        : SIZE(s)
    {
    }
    CSize(POINT p)
        : SIZE { p.x, p.y }
    {
    }
    bool operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
    bool operator!=(SIZE s) const { return !(*this == s); }
    CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
    CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
    CSize& operator+=(SIZE s)
    {
        cx += s.cx;
        cy += s.cy;
        return *this;
    }
    CSize& operator-=(SIZE s)
    {
        cx -= s.cx;
        cy -= s.cy;
        return *this;
    }
    void SetSize(int cx_, int cy_)
    {
        cx = cx_;
        cy = cy_;
    }
};

// Nothing forces left <= right or top <= bottom: the constructors and SetRect store what they get,
// so a rectangle given backwards stays inverted until NormalizeRect.
class CRect : public RECT {
public:
    CRect()
        : RECT { 0, 0, 0, 0 }
    {
    }
    CRect(int l, int t, int r, int b)
        : RECT { l, t, r, b }
    {
    }
    CRect(const RECT& r)
        : RECT(r)
    {
    }
    // A null pointer gives the zero rectangle; CopyRect and EqualRect, by contrast, need a real
    // one.
    CRect(LPCRECT r)
        : RECT(r ? *r : RECT { 0, 0, 0, 0 })
    {
    }
    // The far corner is computed: (10, 20) with a size of 30 by 40 becomes (10, 20, 40, 60).
    CRect(POINT topLeft, SIZE size)
        : RECT { topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy }
    {
    }
    CRect(POINT topLeft, POINT bottomRight)
        : RECT { topLeft.x, topLeft.y, bottomRight.x, bottomRight.y }
    {
    }

    // Since right is excluded, no 1 is added: 10 to 40 is 30 wide and covers columns 10 to 39. The
    // result is negative for an inverted rectangle.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    // Views left and top as a CPoint in place, relying on their being adjacent in RECT. Writing
    // through the reference moves that corner alone and so resizes the rectangle.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
    CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
    const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
    // Integer division drops the fraction toward zero: 0 and 5 give 2, -5 and 0 give -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    // Empty means no area, which includes inverted rectangles, while IsRectNull wants all four
    // edges at zero: (5, 5, 5, 5) is empty but not null.
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // For (0, 0, 10, 10) the point (9, 9) is inside and (10, 10) is not, so of two rectangles
    // sharing an edge just one claims a point on it. An inverted rectangle contains no point.
    bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

    void SetRect(int l, int t, int r, int b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void CopyRect(LPCRECT r) { *this = *r; }
    bool EqualRect(LPCRECT r) const
    {
        return left == r->left && top == r->top && right == r->right && bottom == r->bottom;
    }
    // Each edge moves outward, so the width grows by twice dx: (10, 10, 20, 20) by 2 and 3 becomes
    // (8, 7, 22, 23).
    void InflateRect(int dx, int dy)
    {
        left -= dx;
        top -= dy;
        right += dx;
        bottom += dy;
    }
    void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
    void InflateRect(int l, int t, int r, int b)
    {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    // There is no lower limit: shrinking (0, 0, 4, 4) by 3 gives the inverted (3, 3, 1, 1), which
    // IsRectEmpty reports as empty.
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(SIZE s) { InflateRect(-s.cx, -s.cy); }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    void OffsetRect(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
    void MoveToX(int x)
    {
        // right goes first because Width() still needs the old left. With 10 to 40 moved to 100,
        // right becomes 100 + 30 = 130; setting left first would make the width -60 and leave
        // right at 40. MoveToY keeps the same order for top and bottom.
        right = x + Width();
        left = x;
    }
    void MoveToY(int y)
    {
        bottom = y + Height();
        top = y;
    }
    void MoveToXY(int x, int y)
    {
        MoveToX(x);
        MoveToY(y);
    }
    void MoveToXY(POINT p) { MoveToXY(p.x, p.y); }
    // Swaps edges that are the wrong way round, so (30, 5, 10, 20) becomes (10, 5, 30, 20). Until
    // then PtInRect finds no point in such a rectangle.
    void NormalizeRect()
    {
        if (left > right) {
            LONG t = left;
            left = right;
            right = t;
        }
        if (top > bottom) {
            LONG t = top;
            top = bottom;
            bottom = t;
        }
    }
    // False (and an empty rectangle) when the two do not overlap.
    bool IntersectRect(LPCRECT a, LPCRECT b);
    bool UnionRect(LPCRECT a, LPCRECT b);
    bool SubtractRect(LPCRECT a, LPCRECT b);

    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
    bool operator==(const RECT& r) const { return EqualRect(&r); }
    bool operator!=(const RECT& r) const { return !EqualRect(&r); }
    CRect& operator=(const RECT& r)
    {
        RECT::operator=(r);
        return *this;
    }
    void operator+=(POINT p) { OffsetRect(p); }
    void operator-=(POINT p) { OffsetRect(-p.x, -p.y); }
    void operator+=(SIZE s) { OffsetRect(s); }
    void operator-=(SIZE s) { OffsetRect(-s.cx, -s.cy); }
    // The rectangle is both the output and the first input, so IntersectRect has to allow for its
    // result overwriting what it reads; |= asks the same of UnionRect.
    void operator&=(const RECT& r) { IntersectRect(this, &r); }
    void operator|=(const RECT& r) { UnionRect(this, &r); }
    CRect operator+(POINT p) const
    {
        CRect r(*this);
        r.OffsetRect(p);
        return r;
    }
    CRect operator-(POINT p) const
    {
        CRect r(*this);
        r.OffsetRect(-p.x, -p.y);
        return r;
    }
    CRect operator&(const RECT& r) const
    {
        CRect out;
        out.IntersectRect(this, &r);
        return out;
    }
    CRect operator|(const RECT& r) const
    {
        CRect out;
        out.UnionRect(this, &r);
        return out;
    }
};
