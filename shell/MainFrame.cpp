#include "shell/MainFrame.h"

#include "records/CRawFileEditorDlg.h"

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() = default;

CRawFileEditorDlg* CMainFrame::GetRawFileEditor()
{
    if (!m_rawFileEditor)
        m_rawFileEditor = std::make_unique<CRawFileEditorDlg>();
    return m_rawFileEditor.get();
}
