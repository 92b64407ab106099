// CSplashDlg: the start-up layout chooser. Without a layout on the command
// line the user picks the desktop layout or the screen of one of the
// supported data collectors; the dialog answers the pressed button's id
// (the layout), or IDOK and IDCANCEL for Enter and Escape.
#pragma once

#include "platform/win/WinLayer.h"

class CToolButton;

class CSplashDlg : public CDialog {
    DECLARE_DYNAMIC(CSplashDlg)
public:
    enum : UINT { IDD = 707, IdPicture = 1944, IdBitmap = 2638, IdIcon = 20 };

    explicit CSplashDlg(CWnd* parent = nullptr);
    ~CSplashDlg() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The desktop button: ends the dialog with the desktop layout.
    virtual void OnDesktop();

private:
    CToolButton* m_buttons[6] {};
    CFont m_font;
};
