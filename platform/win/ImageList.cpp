/*
 * Wraps an HIMAGELIST and forwards to the ImageList_ functions, unpacking CBitmap and CDC pointers
 * into raw handles and passing null for null pointers. Create goes through Attach and stores a
 * handle that the object destroys when it dies; Detach gives it up. FromHandle instead returns a
 * temporary wrapper from the shared per-thread table, which borrows its list. No flag records
 * ownership, so a borrower has to be detached before its destructor runs.
 */
#include "platform/win/ImageList.h"

#include "platform/win/Dc.h"
#include "platform/win/GdiClasses.h"
#include "platform/win/Wnd.h"

IMPLEMENT_DYNCREATE(CImageList, CObject)

CImageList* AfxTempImageList(HIMAGELIST h);

CImageList::~CImageList()
{
    DeleteImageList();
}

HIMAGELIST CImageList::GetSafeHandle() const
{
    const CImageList* self = this;
    return self == nullptr ? nullptr : m_hImageList;
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow)
{
    return Attach(ImageList_Create(cx, cy, flags, initial, grow));
}

BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF mask)
{
    return Attach(ImageList_LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(bitmapId), cx, grow, mask));
}

// Null is refused and leaves the object as it was, so a failed create returns FALSE. A list
// already held is not destroyed here; call DeleteImageList first.
BOOL CImageList::Attach(HIMAGELIST list)
{
    if (list == nullptr)
        return FALSE;
    m_hImageList = list;
    return TRUE;
}

HIMAGELIST CImageList::Detach()
{
    HIMAGELIST h = m_hImageList;
    m_hImageList = nullptr;
    return h;
}

BOOL CImageList::DeleteImageList()
{
    if (m_hImageList == nullptr)
        return FALSE;
    // Detaching first leaves the member null whatever ImageList_Destroy returns, so the destructor
    // cannot destroy the list a second time.
    return ImageList_Destroy(Detach());
}

// The wrapper goes away when the temporary objects are released, so do not keep the pointer.
CImageList* CImageList::FromHandle(HIMAGELIST list)
{
    return list ? AfxTempImageList(list) : nullptr;
}
int CImageList::GetImageCount() const
{
    return ImageList_GetImageCount(m_hImageList);
}
BOOL CImageList::SetImageCount(UINT count)
{
    return ImageList_SetImageCount(m_hImageList, count);
}
int CImageList::Add(CBitmap* bitmap, CBitmap* mask)
{
    return ImageList_Add(m_hImageList, bitmap ? static_cast<HBITMAP>(bitmap->m_hObject) : nullptr,
        mask ? static_cast<HBITMAP>(mask->m_hObject) : nullptr);
}
int CImageList::Add(CBitmap* bitmap, COLORREF mask)
{
    return ImageList_AddMasked(
        m_hImageList, bitmap ? static_cast<HBITMAP>(bitmap->m_hObject) : nullptr, mask);
}
int CImageList::Add(HICON icon)
{
    return ImageList_AddIcon(m_hImageList, icon);
}
int CImageList::Replace(int index, HICON icon)
{
    return ImageList_ReplaceIcon(m_hImageList, index, icon);
}
BOOL CImageList::Replace(int index, CBitmap* bitmap, CBitmap* mask)
{
    return ImageList_Replace(m_hImageList, index, bitmap ? static_cast<HBITMAP>(bitmap->m_hObject) : nullptr,
        mask ? static_cast<HBITMAP>(mask->m_hObject) : nullptr);
}
BOOL CImageList::Remove(int index)
{
    return ImageList_Remove(m_hImageList, index);
}
HICON CImageList::ExtractIcon(int index)
{
    return ImageList_GetIcon(m_hImageList, index, ILD_NORMAL);
}
BOOL CImageList::Draw(CDC* dc, int index, POINT point, UINT style)
{
    return ImageList_Draw(m_hImageList, index, dc ? dc->m_hDC : nullptr, point.x, point.y, style);
}
BOOL CImageList::DrawEx(CDC* dc, int index, POINT point, SIZE size, COLORREF bk, COLORREF fg, UINT style)
{
    return ImageList_DrawEx(
        m_hImageList, index, dc ? dc->m_hDC : nullptr, point.x, point.y, size.cx, size.cy, bk, fg, style);
}
COLORREF CImageList::SetBkColor(COLORREF color)
{
    return ImageList_SetBkColor(m_hImageList, color);
}
COLORREF CImageList::GetBkColor() const
{
    return ImageList_GetBkColor(m_hImageList);
}
BOOL CImageList::GetImageInfo(int index, IMAGEINFO* info) const
{
    if (info == nullptr || index < 0 || index >= GetImageCount())
        return FALSE;
    int cx = 0, cy = 0;
    ImageList_GetIconSize(m_hImageList, &cx, &cy);
    *info = IMAGEINFO {};
    // Images are taken as one row from left to right: with 16 by 16 images, index 2 gives (32, 0,
    // 48, 16). The bitmap handles in the result stay null.
    info->rcImage = RECT { index * cx, 0, (index + 1) * cx, cy };
    return TRUE;
}
