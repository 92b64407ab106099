#include "shell/MainFrame.h"

#include "model/CCgPoints.h"
#include "model/CPointDatabase.h"
#include "records/CRawFileEditorDlg.h"
#include "shell/KestrelwickApp.h"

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
