// The New Figure dialog: chooses the feature code (line description code)
// and a comment for a new figure and shows the name the figure will get.
#pragma once

#include "platform/base/CString.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

class CNewFigureDlg : public CXGDialog {
public:
    enum : UINT { IDD = 148, IDC_COMMENT = 979, IDC_CODE = 1720, IDC_NAME = 1987 };
    static constexpr int kMaxCommentLength = 32;

    explicit CNewFigureDlg(CWnd* parent);
    ~CNewFigureDlg() override;

    const CString& GetCodeText() const { return m_codeText; }
    const CString& GetComment() const { return m_comment; }
    const CString& GetFigureName() const { return m_figureName; }
    int GetSequence() const { return m_sequence; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    // The code button: the code picker; a pick becomes the code text.
    void OnCode();
    // Reads the comment box (refusing more than 32 characters); true when
    // the comment was taken.
    bool ReadComment();
    CPointIdEdit& GetCommentBox() { return m_commentBox; }
    CToolButton& GetCodeButton() { return m_codeButton; }

protected:
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    // Fills the name, the code button and the comment box.
    void FillControls();
    static int SequenceFor(const CString& codeText);

    CPointIdEdit m_commentBox;
    CToolButton m_codeButton;
    CString m_figureName;
    CString m_codeText;
    CString m_comment;
    int m_sequence = 0;
};
