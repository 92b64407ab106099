// CXGDialog: the base of every dialog of the program. It turns a plain
// dialog template into the program's standard screen: a caption strip with
// click zones across the top, up to three large buttons along the bottom,
// a fixed placement (covering the main window on the hand-held layouts, an
// emulated-screen-sized window on the desktop), Enter moving to the next
// control, Escape never closing the dialog, the key pad and the help topic.
//
// Derived dialogs lay out their controls in WM_PAINT: when the re-arrange
// flag is set they call ArrangeFrame on the client rectangle, place their
// controls in the rectangle it leaves and clear the flag.
#pragma once

#include "platform/win/WinLayer.h"

class CToolButton;
class CXGCaptionBar;

// The template of a dialog that shows only its caption and bottom buttons
// (a dialog whose own controls are not there yet).
DialogTemplate MakeEmptyDialogTemplate(UINT id);

class CXGDialog : public CDialog {
    DECLARE_DYNCREATE(CXGDialog)
public:
    // Control ids the base owns.
    enum : UINT { IdButton3 = 2624, IdCaption = 0xFFFF, IdBodyPlaceholder = 1150 };
    // Icon resources of the OK and Cancel buttons.
    enum : UINT { IconOk = 594, IconCancel = 595 };

    CXGDialog();
    CXGDialog(UINT templateId, CWnd* parent);
    ~CXGDialog() override;

    int DoModal() override;
    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // Where Enter in the control `from` moves the focus: the next control
    // in the tab order, past the push buttons among the boxes, up to the
    // bottom buttons; null when there is none.
    HWND NextControlForEnterFrom(HWND from) const;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void PreSubclassWindow() override;
    void DoDataExchange(CDataExchange* dx) override;

    // Modeless use: creates the window on first call (returns 1 always).
    int ShowModeless(int show);
    void HideModeless();
    void CloseModeless();
    // The open project's LandXML design (its roads, surfaces, parcels and
    // point sets) is about to be freed while the project stays open: a
    // dialog that holds or lists any of it lets go of it here, and once it
    // is freed lists again what is left. A dialog that holds none of it
    // keeps the defaults, which do nothing.
    virtual void ForgetDesign() { }
    virtual void ListDesignLeft() { }

    void SetCaption(const char* text);
    const CString& GetCaption() const { return m_caption; }
    // Puts the help folder in front of a topic that does not hold it yet.
    void SetHelpTopic(CString topic);
    // A command posted to the main window when the modeless dialog is
    // closed with its Cancel button (0 none): tools started from the main
    // menu post 2589 so that the menu comes back.
    void SetCloseCommand(UINT command) { m_closeCommand = command; }
    const CString& GetHelpTopic() const { return m_helpTopic; }
    const CString& GetFallbackHelpTopic() const { return m_fallbackHelpTopic; }
    // 0 no buttons, 1 OK and Cancel, 2 Cancel only, 3 and 4 with a third
    // button between them.
    void SetButtonLayout(int layout);
    int GetButtonLayout() const { return m_buttonLayout; }
    void SetButton1(CString text, int iconId = -1);
    void SetButton2(CString text, int iconId = -1);
    void SetButton3(CString text, int iconId = -1);
    // Button 2 does something (stores, saves as default, picks an answer)
    // rather than cancel: Escape then leaves the dialog as it is.
    void SetButton2Acts() { m_button2Cancels = 0; }
    int DoesEscapeCancel() const { return m_button2Cancels; }
    void SetButton1Tooltip(const char* text) { m_tooltip1 = text; }
    void SetButton2Tooltip(const char* text) { m_tooltip2 = text; }
    void SetButton3Tooltip(const char* text) { m_tooltip3 = text; }
    void RefreshButtons();
    void SetBodyWindow(CWnd* body) { m_bodyWindow = body; }
    void RequestArrange() { m_rearrange = 1; }
    int IsArrangeRequested() const { return m_rearrange; }
    void SetBoldButtons(int on) { m_boldButtons = on; }
    CToolButton* GetButton1() const { return m_button1; }
    CToolButton* GetButton2() const { return m_button2; }
    CToolButton* GetButton3() const { return m_button3; }
    CXGCaptionBar* GetCaptionBar() const { return m_captionBar; }
    // The control the key pad will edit, or null.
    CWnd* GetKeyPadTarget() const { return m_keyPadTarget ? CWnd::FromHandle(m_keyPadTarget) : nullptr; }
    const CRect& GetPlacement() const { return m_placement; }
    int IsModelessCreated() const { return m_modelessCreated; }
    int IsInitialised() const { return m_initialised; }

    static int GetCaptionHeight() { return 20; }
    static int GetButtonBarHeight() { return 32; }
    // The part of the main window's client area the program's window shows,
    // on the screen: on a hand-held layout the place of every dialog, which
    // covers the device's screen as far as it can be seen, its buttons
    // along the bottom there to use.
    static CRect MainClientInView();
    // The main window moved or what is seen of it changed: every open
    // dialog of the thread is kept no larger than that part, and on a
    // hand-held layout covers it.
    static void FitOpenDialogsToMainWindow();

    // Places the caption strip and the bottom buttons in `client` and
    // shrinks it to the free body area.
    void ArrangeFrame(CRect& client);
    // Computes and applies the dialog's window rectangle.
    void PlaceWindow();

    void ShowHelp();
    // Opens the help file `topic`, else `fallback` (the "not found" page);
    // when neither exists says "Help topics are not available." and opens
    // nothing. Files open with the desktop's viewer, never through a shell.
    static void OpenHelpFile(const CString& topic, const CString& fallback, CWnd* owner);
    // Toggles the soft input panel, or opens the key pad on the key-pad
    // target, as the application's soft-input type says.
    void ShowKeyPad();

    // The focus choice the message box reads to pick its focused button.
    int m_focusChoice = 1;

protected:
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnNcLButtonDown(UINT hitTest, CPoint point);
    afx_msg void OnPaint();
    afx_msg void OnMove(int x, int y);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnClose();
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg LRESULT OnUserTarget(WPARAM wParam, LPARAM lParam);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnKillFocus(CWnd* newWnd);
    DECLARE_MESSAGE_MAP()

    // Ready-made texts for derived dialogs; the base does not use them.
    CString m_textOk;
    CString m_textCancel;
    CString m_textClose;
    CString m_textContinue;

    int m_modelessCreated = 0;
    int m_modal = 0;
    int m_initialised = 0;
    CString m_helpTopic;
    CString m_fallbackHelpTopic;
    int m_rearrange = 1;
    CWnd* m_parentWnd = nullptr;
    UINT m_templateId = 0;
    int m_buttonLayout = 1;
    CString m_tooltip1;
    CString m_tooltip2;
    CString m_tooltip3;
    // Kept as a handle: the control's object may be a temporary one that the
    // window layer frees when it is idle.
    HWND m_keyPadTarget = nullptr;
    CString m_button1Text;
    CString m_button2Text;
    CString m_button3Text;
    CString m_caption;
    UINT m_icon1 = IconOk;
    UINT m_icon2 = IconCancel;
    UINT m_icon3 = 0;
    int m_thirdButton = 0;
    CToolButton* m_button1 = nullptr;
    CToolButton* m_button2 = nullptr;
    CToolButton* m_button3 = nullptr;
    CXGCaptionBar* m_captionBar = nullptr;
    int m_bodyTop = 2;
    CRect m_placement;
    int m_placed = 0;
    int m_boldButtons = 0;
    UINT m_closeCommand = 0;
    int m_button2Cancels = 1;
    CWnd* m_bodyWindow = nullptr;

private:
    CToolButton* MakeButton(UINT id, UINT iconId, const CString& tooltip, const CString& text);
    // The key the shortcut table gives the key pad (function 29).
    static bool IsKeyPadKey(int key);
    void DeleteButtons();
};
