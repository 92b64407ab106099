// The tool dialogs and the project commands that the main menu reaches
// through the application.
#include "shell/KestrelwickApp.h"

#include "cogotools/CAreaCalcDlg.h"
#include "cogotools/CRotateTranslateScaleDlg.h"
#include "cogotools/CTriangleDlg.h"
#include "mapview/CLayerManagerDlg.h"
#include "measure/CSetupManager.h"
#include "shell/MainFrame.h"
#include "stakeout/CStakeController.h"
#include "surfaces/CSurfaceManagerDlg.h"
#include "surfaces/CVolumeCalcDlg.h"
#include "ui/ProjectWindows.h"

namespace {

template <class T> T* MadeOnFirstUse(std::unique_ptr<T>& dialog)
{
    if (!dialog)
        dialog = std::make_unique<T>(nullptr);
    return dialog.get();
}

} // namespace

CRotateTranslateScaleDlg* CKestrelwickApp::GetRotateTranslateScaleDlg()
{
    return MadeOnFirstUse(m_rotateTranslateScaleDlg);
}

CAreaCalcDlg* CKestrelwickApp::GetAreaCalcDlg()
{
    return MadeOnFirstUse(m_areaCalcDlg);
}

void CKestrelwickApp::ForgetProjectWindows()
{
    // Every dialog and tool bar closes or lets go of the project's objects
    // while they still exist; what follows is state kept beside the windows.
    CloseProjectWindows();
    // The figure, its area and the restore list of a run are the old
    // project's (a restore would move the next project's points of the same
    // IDs); the point list shows the old table. The next use makes them
    // anew for the open project.
    m_areaCalcDlg.reset();
    m_rotateTranslateScaleDlg.reset();
    if (CMainFrame* frame = GetMainFrame())
        frame->ForgetPointDatabaseWindow();
    ForgetProjectTools();
}

void CKestrelwickApp::ForgetProjectTools()
{
    // Tool bars and tool windows hold the project's points (a LandXML point
    // set's among them), figures, parcels and roads; none may show or use
    // them once they are freed.
    if (m_setupManager)
        m_setupManager->ForgetProjectTools();
    if (CMainFrame* frame = GetMainFrame())
        frame->ForgetProjectTools();
}

void CKestrelwickApp::ReleaseDesign(const std::function<void()>& free)
{
    if (m_stakeController)
        m_stakeController->ForgetDesign();
    ForgetDesignInProjectWindows();
    ForgetProjectTools();
    if (free)
        free();
    ListDesignLeftInProjectWindows();
}

CTriangleDlg* CKestrelwickApp::GetTriangleDlg()
{
    return MadeOnFirstUse(m_triangleDlg);
}

CSurfaceManagerDlg* CKestrelwickApp::GetSurfaceManagerDlg()
{
    return MadeOnFirstUse(m_surfaceManagerDlg);
}

CVolumeCalcDlg* CKestrelwickApp::GetVolumeCalcDlg()
{
    return MadeOnFirstUse(m_volumeCalcDlg);
}

void CKestrelwickApp::ShowProjectInformation()
{
    EditJobInformation();
}
