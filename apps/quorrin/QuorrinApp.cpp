#include "QuorrinApp.h"

#include "featureeditor/FeatureListDlg.h"

CQuorrinApp::CQuorrinApp()
    : CWinApp("Quorrin")
{
}

BOOL CQuorrinApp::InitInstance()
{
    CWinApp::InitInstance();
    CFeatureListDlg dialog;
    m_pMainWnd = &dialog;
    m_result = static_cast<int>(dialog.DoModal());
    m_pMainWnd = nullptr;
    // The program ends when its main window closes.
    return FALSE;
}
