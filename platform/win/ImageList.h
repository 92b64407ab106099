// CImageList: a row of equally sized images (icons of tree and list
// controls), built from bitmaps with a mask colour or from icons.
#pragma once

#include "platform/win/CmdTarget.h"

class CBitmap;
class CDC;

struct IMAGEINFO {
    HBITMAP hbmImage;
    HBITMAP hbmMask;
    int Unused1;
    int Unused2;
    RECT rcImage;
};

class CImageList : public CObject {
    DECLARE_DYNCREATE(CImageList)
public:
    CImageList() = default;
    ~CImageList() override;

    HIMAGELIST m_hImageList = nullptr;
    operator HIMAGELIST() const { return GetSafeHandle(); }
    HIMAGELIST GetSafeHandle() const;

    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // From a bitmap resource cut into images `cx` wide; `mask` is the
    // colour that becomes transparent.
    BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask);
    BOOL Attach(HIMAGELIST list);
    HIMAGELIST Detach();
    BOOL DeleteImageList();
    static CImageList* FromHandle(HIMAGELIST list);

    int GetImageCount() const;
    BOOL SetImageCount(UINT count);
    int Add(CBitmap* bitmap, CBitmap* mask);
    int Add(CBitmap* bitmap, COLORREF mask);
    int Add(HICON icon);
    int Replace(int index, HICON icon);
    BOOL Replace(int index, CBitmap* bitmap, CBitmap* mask);
    BOOL Remove(int index);
    HICON ExtractIcon(int index);
    BOOL Draw(CDC* dc, int index, POINT point, UINT style);
    BOOL DrawEx(CDC* dc, int index, POINT point, SIZE size, COLORREF bk, COLORREF fg, UINT style);
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    BOOL GetImageInfo(int index, IMAGEINFO* info) const;
};
