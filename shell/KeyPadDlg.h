// The on-screen key pad: a modal dialog with its own edit box and a picture
// of 48 keys the surveyor taps with the stylus, a SHIFT key for the second
// character set, Backspace, OK, Cancel and the calculator. It edits a copy
// of the text of the box it was opened for; the caller writes the result
// back after OK.
#pragma once

#include "platform/base/CString.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

class CKeyPadDlg : public CXGDialog {
    DECLARE_DYNAMIC(CKeyPadDlg)
public:
    enum : UINT {
        IDD = 2870,
        IdPicture = 2893,
        IdEdit = 2888,
        IdOk = 2678,
        IdShift = 2687,
        IdCancel = 1501,
        IdBackspace = 2891,
        IdCalculator = 2566
    };
    // The key pictures: landscape, portrait and full-screen portrait, each
    // normal and shifted.
    enum : UINT {
        BitmapLandscape = 2872,
        BitmapLandscapeShifted = 2873,
        BitmapPortrait = 2874,
        BitmapPortraitShifted = 2875,
        BitmapFullScreen = 2876,
        BitmapFullScreenShifted = 2877,
        IconBackspace = 2665
    };
    // The layouts of the keys.
    enum : int { LayoutLandscape = 0, LayoutPortrait = 1, LayoutFullScreen = 2 };
    enum : int { kKeyCount = 48 };

    CKeyPadDlg();
    ~CKeyPadDlg() override;

    // Runs the key pad modally on `text` (digits only, the selection to
    // start with, -1 as end meaning the end, masked entry); IDOK when the
    // user confirmed, GetText then holds the text.
    virtual int Run(const CString& text, int numeric, int selectionStart, int selectionEnd, int password);
    const CString& GetText() const { return m_text; }

    // The key under a point of the key picture as placed in a layout's
    // reference dialog (client pixels): its index, -1 for none.
    static int HitTest(int layout, int x, int y);
    // The character of a key, shifted or not.
    static char KeyCharacter(int index, int shifted);
    // A key's rectangle (left, top, width, height) in a layout.
    static void GetKeyRect(int layout, int index, int* left, int* top, int* width, int* height);
    // The layout this run uses (from the application's screen layout).
    int GetLayout() const { return m_layout; }
    int GetShiftState() const { return m_shift; }

    // A tap on the dialog at client x, y.
    void TapAt(int x, int y);
    // Where the key of character `ch` (of the set now shown) is drawn in
    // this run: the client point of its centre. False for no such key.
    bool GetKeyCentre(char ch, POINT* at) const;
    void InsertChar(char ch);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnShift();
    afx_msg void OnBackspace();
    afx_msg void OnCalculator();
    afx_msg void OnOkButton();
    afx_msg void OnCancelButton();
    DECLARE_MESSAGE_MAP()

private:
    void ShowImage();
    void FreeImages();
    void LayOut();
    // The edit box's text into m_text, and its selection within it.
    void TakeTextAndSelection(int* start, int* end);

    CStatic m_picture;
    CEdit m_edit;
    CToolButton m_ok;
    CToolButton m_shiftButton;
    CToolButton m_cancel;
    CToolButton m_backspace;
    CToolButton m_calculator;
    CString m_text;
    int m_shift = 0;
    int m_selectionStart = 0;
    int m_selectionEnd = -1;
    HBITMAP m_normalImage = nullptr;
    HBITMAP m_shiftedImage = nullptr;
    int m_numeric = 0;
    int m_password = 0;
    int m_layout = LayoutLandscape;
    int m_layoutPending = 1;
};
