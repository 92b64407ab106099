// The setup manager's share of the traverse definition: running the dialog
// and taking a control point picked on the map back into it.
#include "measure/CSetupManager.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_point.h"
#include "measure/CTraverseDefDlg.h"
#include "model/CCgPoint.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"

namespace {

// The point chooser's notify code of a pick.
constexpr int kTraversePickCode = 2382;
// The main frame's command that brings the main menu back.
constexpr UINT kTraverseMainMenuCommand = 2589;

} // namespace

void CSetupManager::DefineTraverse()
{
    const int result = GetTraverseDefinitionDlg()->DoModal();
    CMainFrame* frame = GetAppMainFrame();
    if (result == CTraverseDefDlg::kResultPickForesight || result == CTraverseDefDlg::kResultPickOccupy) {
        m_traversePointWanted = result;
        if (frame != nullptr)
            frame->ShowPointChooser(1,
                result == CTraverseDefDlg::kResultPickForesight ? LoadStr(25976, "Enter/Pick Foresight Pnt")
                                                                : LoadStr(25977, "Enter/Pick Occupy Pnt"),
                CString(), &CSetupManager::OnTraversePointPicked, 0, nullptr);
        return;
    }
    if (frame != nullptr)
        frame->PostMessage(WM_COMMAND, kTraverseMainMenuCommand, 0);
}

void CSetupManager::OnTraversePointPicked(int code, CCgPoint* point)
{
    CSetupManager* manager = GetProgramSetupManager();
    if (manager == nullptr)
        return;
    if (code == kTraversePickCode && point != nullptr) {
        cogo_point_rec record;
        cogo_point_init(&record);
        point->FillCogoPoint(&record);
        CTraverseDefDlg* definition = manager->GetTraverseDefinitionDlg();
        if (manager->m_traversePointWanted == CTraverseDefDlg::kResultPickOccupy)
            definition->SetControlPoints(&record, nullptr);
        else
            definition->SetControlPoints(nullptr, &record);
    }
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowPointChooser(0, CString(), CString(), nullptr, 0, nullptr);
    manager->DefineTraverse();
}
