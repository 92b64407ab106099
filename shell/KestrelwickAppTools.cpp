// The tool dialogs and the project commands that the main menu reaches
// through the application.
#include "shell/KestrelwickApp.h"

#include "cogotools/CAreaCalcDlg.h"
#include "cogotools/CRotateTranslateScaleDlg.h"
#include "cogotools/CTriangleDlg.h"
#include "mapview/CLayerManagerDlg.h"
#include "surfaces/CSurfaceManagerDlg.h"
#include "surfaces/CVolumeCalcDlg.h"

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
