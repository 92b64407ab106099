#include "shell/MainFrame.h"

#include "records/CRawFileEditorDlg.h"
#include "ui/XGDialog.h"

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() = default;

CRawFileEditorDlg* CMainFrame::GetRawFileEditor()
{
    if (!m_rawFileEditor)
        m_rawFileEditor = std::make_unique<CRawFileEditorDlg>();
    return m_rawFileEditor.get();
}

void CMainFrame::ShowCloseViewBar(int open, CXGDialog* dialog)
{
    if (open == 1)
        m_closeViewDialog = dialog;
    else
        CloseCloseViewBar();
}

void CMainFrame::CloseCloseViewBar()
{
    CXGDialog* dialog = m_closeViewDialog;
    m_closeViewDialog = nullptr;
    if (dialog != nullptr)
        dialog->ShowModeless(1);
}
