#include "shell/MainFrame.h"

#include "model/CCgPoints.h"
#include "model/CPointDatabase.h"
#include "records/CRawFileEditorDlg.h"
#include "shell/KestrelwickApp.h"
#include "ui/XGDialog.h"

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() = default;

CRawFileEditorDlg* CMainFrame::GetRawFileEditor()
{
    if (!m_rawFileEditor)
        m_rawFileEditor = std::make_unique<CRawFileEditorDlg>();
    return m_rawFileEditor.get();
}

void CMainFrame::ApplyToolbarMode()
{
}

void CMainFrame::ShowInverseToolbar(int, CCgPoint*, CPointIdEdit*, int)
{
}

void CMainFrame::ShowPointChooser(int, const CString&, const CString&, PointChosenCallback, int, CPointIdEdit*)
{
}

CCgPoint* CMainFrame::PickPointFromDatabase()
{
    CKestrelwickApp* app = GetApp();
    CPointDatabase* database = app != nullptr ? app->GetPointDatabase() : nullptr;
    if (database == nullptr)
        return nullptr;
    CCgPoint* point = nullptr;
    return database->GetCollection()->SelectPoint(point, 0, CString()) == 1 ? point : nullptr;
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
