// The program's own message box: a caption, a message, one or two buttons
// and an optional check box. Constructed on the stack, run once, destroyed.
//
// The boxes with buttons only are shown through the platform's message box;
// a box with a check box and a text entry are small modal dialogs of the
// dialog framework.
#pragma once

#include "platform/base/CString.h"

class CWnd;

class CMessageDlg {
public:
    CMessageDlg(const CString& title, CWnd* parent = nullptr);
    virtual ~CMessageDlg();
    CMessageDlg(const CMessageDlg&) = delete;
    CMessageDlg& operator=(const CMessageDlg&) = delete;

    // The help topic the box's help button opens.
    void SetHelpTopic(const CString& topic) { m_helpTopic = topic; }

    // One OK button; an empty check-box text shows no check box. Answers 0.
    int ShowOk(const CString& text, const CString& checkText = CString());
    // One Continue button. Answers 0.
    int ShowContinue(const CString& text, const CString& checkText = CString());
    // Buttons "Yes" and "No"; with `defaultFirst` 0 the focus starts on "No".
    // Answers 1 when the user chose Yes, else 0.
    int AskYesNo(const CString& text, int defaultFirst = 1, const CString& checkText = CString());
    // A text entry under `prompt`, starting with `initial`; at most
    // `maxLength` characters (0 for no limit). Answers 1 when the user
    // confirmed with OK; GetText then gives the entered text.
    int AskText(const CString& prompt, const CString& initial, int maxLength);
    const CString& GetText() const { return m_text; }
    // The check box's state: set before the box is shown, read after.
    void SetCheckState(int checked) { m_checkState = checked; }
    int GetCheckState() const { return m_checkState; }

    // The template and controls of the check box and text entry forms.
    enum : unsigned { IDD = 555, IDC_PROMPT = 2626, IDC_TEXT = 2978, IDC_CHECK = 1402 };

    // Buttons "OK" and "Cancel" (the flag is kept for callers and not
    // used). Answers non-zero when the user confirmed with OK.
    int Show(const CString& text, int flag, const CString& checkText = CString());

private:
    // `button` names the one button of an MB_OK box ("OK", "Continue").
    int Run(const CString& text, UINT style, const CString& checkText, const CString& button = CString());

    CString m_title;
    CWnd* m_parent;
    CString m_helpTopic;
    CString m_checkText;
    CString m_text;
    int m_checkState = 0;
};
