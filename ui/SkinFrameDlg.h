// CSkinFrameDlg: the picture of the hand-held data collector drawn around
// the program's main window when the program runs on a desktop computer in
// one of the data-collector layouts. A borderless window behind the main
// window; dragging it moves the main window and every open modeless dialog.
//
// The device bitmaps are not part of this build: without one the skin is a
// plain frame of kPlainMargin pixels around the main window.
#pragma once

#include "platform/win/WinLayer.h"

class CXGDialog;
class CSkinFrameDlg;

// Keeps the device's screen, the client area of the main window `main`, in
// view on the program's window: the whole device (the skin, or without one
// the main window's own frame) lies inside when it fits; otherwise its
// decoration is cut and the screen kept wholly inside; a program's window
// smaller even than the screen shows the screen from its top-left corner.
// The main window, the skin and the dialogs over the screen move together.
void KeepHandHeldScreenInView(CWnd* main, CSkinFrameDlg* skin);

class CSkinFrameDlg : public CDialog {
    DECLARE_DYNAMIC(CSkinFrameDlg)
public:
    enum : UINT { IdTemplate = 2612, IdScreenFrame = 2611 };
    static constexpr int kTableSize = 20;
    static constexpr int kPlainMargin = 16;

    explicit CSkinFrameDlg(CWnd* parent = nullptr);
    ~CSkinFrameDlg() override;

    void AddDialog(CXGDialog* dialog);
    void RemoveDialog(CXGDialog* dialog);
    int CountDialogs() const;
    // 1, or 0 when the bitmap cannot be read.
    int SetBitmap(UINT resourceId);
    void PlaceAroundMainWindow(int mode);
    void FollowSkin();

    int GetOffsetX() const { return m_offsetX; }
    int GetOffsetY() const { return m_offsetY; }
    HBITMAP GetSkinBitmap() const { return m_bitmap; }

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    int m_drag = 0;
    HBITMAP m_bitmap = nullptr;
    int m_bitmapWidth = 0;
    int m_bitmapHeight = 0;
    int m_mode = 4;
    int m_bitmapId = 0;
    int m_offsetX = 0;
    int m_offsetY = 0;
    CXGDialog* m_dialogs[kTableSize] {};
};
