// CDlgPromptInput: asks for one line of text under a prompt. The prompt
// stands in a read-only box of three lines; the answer is typed into a
// one-line box below it that takes at most kMaxInput characters.
#pragma once

#include "ui/XGDialog.h"

class CDlgPromptInput : public CXGDialog {
    DECLARE_DYNAMIC(CDlgPromptInput)
public:
    enum : UINT { IDD = 60, IdPrompt = 821, IdInput = 2810 };
    static constexpr int kMaxInput = 80;

    explicit CDlgPromptInput(CWnd* parent = nullptr);
    ~CDlgPromptInput() override;

    // The question shown above the box (line feeds start new lines).
    void SetPrompt(const CString& prompt) { m_prompt = prompt; }
    const CString& GetPrompt() const { return m_prompt; }
    // The text in the box: set before the run, read after OK.
    void SetInput(const CString& input) { m_input = input; }
    const CString& GetInput() const { return m_input; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CString m_prompt;
    CString m_input;
};
