// CMessageDlg: the program's own message box, a modal dialog of the dialog
// framework: its caption strip carries the title, its bottom tool buttons
// the answers. A short message shows as a label, a long one in a scrolling
// read-only box; a check box (to stop a warning coming back) and a one-line
// text entry may be added. Every opening beeps. Constructed on the stack,
// configured, run once, read, destroyed.
//
// While a test's script answers the program's boxes
// (SetMessageBoxHandler), the forms without a text entry or check box are
// answered by the script.
#pragma once

#include "platform/base/CString.h"
#include "ui/PointIdEdit.h"
#include "ui/XGDialog.h"

class CMessageDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 555,
        IDC_PROMPT = 2626,
        IDC_LONG_TEXT = 2810,
        IDC_TEXT = 2978,
        IDC_CHECK = 1402,
    };
    // Bits of the flags word.
    enum : int { FlagCheckBox = 1, FlagTextEntry = 2 };

    CMessageDlg(const CString& title, CWnd* parent = nullptr);
    ~CMessageDlg() override;

    // The common core of the forms: the message, the default-first flag (0
    // puts the focus on bottom button 2) and the check box's text (none
    // when empty). Answers DoModal's answer.
    int RunModal(const CString& message, int defaultFirst, const CString& checkText);

    // "Yes" (answers 1) and "No" (0, also Escape).
    int AskYesNo(const CString& message, int defaultFirst = 1, const CString& checkText = CString());
    // "Yes" (1) and "No" (0) for a question whose "Yes" replaces, deletes or
    // discards stored data or ends the program: the box opens on "No", so
    // Enter (and Escape) keep things as they are. Every such question asks
    // through here.
    int AskBeforeLosing(const CString& message, const CString& checkText = CString());
    // The same with "OK" (1) and "Cancel" (0): opens on "Cancel".
    int ConfirmBeforeLosing(const CString& message);
    // One "OK" button; always answers 0.
    int ShowOk(const CString& message, const CString& checkText = CString());
    // One "Continue" button; always answers 0.
    int ShowContinue(const CString& message, const CString& checkText = CString());
    // "Continue" (answers 1) and the framework's second button (0).
    int AskContinue(const CString& message, int ignored = 0, const CString& checkText = CString());
    // Three buttons whose texts the caller set: 1, 0, or 2624 for the third.
    int ShowThreeButtons(const CString& message, int defaultFirst, const CString& checkText = CString());
    // The buttons as the caller set them: 1, 0, or 2624.
    int Show(const CString& message, int defaultFirst, const CString& checkText = CString());
    // A one-line entry under the prompt, starting with `initial`; at most
    // `maxLength` characters (0 no limit). 1 for OK (Enter in the entry
    // counts as OK), 0 for Cancel; GetEnteredText then gives the text.
    int AskText(const CString& prompt, const CString& initial, int maxLength);

    const CString& GetEnteredText() const { return m_entered; }
    const CString& GetText() const { return m_entered; }
    void SetCheckState(int checked) { m_checkState = checked; }
    int GetCheckState() const { return m_checkState; }
    int GetFlags() const { return m_flags; }

    // The framework's modal run; IDCANCEL becomes 0, every other answer
    // (IDOK, 2624) is returned unchanged.
    int DoModal() override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The message as the long-text box holds it: every "\n" as "\r\r\n".
    static CString LongTextOf(const CString& message);

protected:
    void OnOK() override;
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    // The answer a script gives for the box's buttons, in the box's terms.
    int AnswerFromScript();
    // Measured height of `text` wrapped into `width`, plus 10.
    int MeasuredHeight(const CString& text, int width);
    void LayOut();
    void ReadControls();

    CPointIdEdit m_entry;
    CButton m_checkBox;
    CEdit m_longText;
    CStatic m_label;
    CString m_message;
    int m_defaultSecond = 0;
    CString m_checkText;
    CString m_entered;
    int m_checkState = 0;
    int m_flags = 0;
    int m_maxLength = 0;
    int m_controlsFilled = 0;
};

// Makes the program's message box the box a person sees for plain code's
// message boxes as well (PlatformMessageBox), in place of the window
// layer's own.
void InstallMessageDlgPresenter();
