#include "surfaces/CSurfaceManagerDlg.h"

#include "foundation/LoadStr.h"
#include "model/CLandXmlDocument.h"
#include "model/LandXmlRootCollections.h"
#include "shell/KestrelwickApp.h"
#include "surfaces/CSurface.h"
#include "surfaces/CSurfaces.h"

namespace {

DialogTemplate MakeSurfaceManagerDlgTemplate()
{
    return MakeEmptyDialogTemplate(CSurfaceManagerDlg::IDD);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeSurfaceManagerDlgTemplate);

} // namespace

CSurfaceManagerDlg::CSurfaceManagerDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
    SetCaption(LoadStr(20447, "Surfaces"));
    SetButtonLayout(2);
    SetButton2(m_textClose);
    SetCloseCommand(2589);
}

CSurfaceManagerDlg::~CSurfaceManagerDlg() = default;

bool CSurfaceManagerDlg::IsSurfaceVisible(const CSurface& surface)
{
    return surface.IsModeOn(CSurface::kModeContours) || surface.IsModeOn(CSurface::kModeWireframe)
        || surface.IsModeOn(CSurface::kModeSolid);
}

void CSurfaceManagerDlg::FillSurfaceList(CComboBox& list, bool loadedOnly)
{
    if (list.GetSafeHwnd() == nullptr)
        return;
    list.ResetContent();
    CKestrelwickApp* app = GetApp();
    CSurface* current = app != nullptr ? app->GetCurrentSurface() : nullptr;
    int select = 0;
    if (CSurfacesCollection* sets = theLandXmlDocument.GetSurfaceCollection()) {
        for (const auto& entry : *sets) {
            auto* set = dynamic_cast<CSurfaces*>(entry.second);
            if (set == nullptr)
                continue;
            for (const auto& held : set->GetSurfaceMap()) {
                CSurface* surface = held.second;
                if (surface == nullptr || !IsSurfaceVisible(*surface) || (loadedOnly && surface->IsLoaded() == 0))
                    continue;
                const int index = list.AddString(surface->GetName());
                list.SetItemDataPtr(index, surface);
                if (surface == current)
                    select = index;
            }
        }
    }
    const int count = list.GetCount();
    if (count > 0)
        list.SetCurSel(select);
    list.EnableWindow(count > 0);
}

void CSurfaceManagerDlg::FillSurfaceCombo(CComboBox& list)
{
    FillSurfaceList(list, true);
}

void CSurfaceManagerDlg::OnCancel()
{
    CXGDialog::OnCancel();
    if (m_callerList != nullptr)
        FillSurfaceList(*m_callerList);
}
