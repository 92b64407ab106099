#include "surfaces/CSurfaceManagerDlg.h"

#include "foundation/LoadStr.h"
#include "model/CLandXmlDocument.h"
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

void CSurfaceManagerDlg::FillSurfaceCombo(CComboBox& list)
{
    list.ResetContent();
    CKestrelwickApp* app = GetApp();
    CSurface* active = app != nullptr ? app->GetCurrentSurface() : nullptr;
    constexpr uint32_t anyMode = CSurface::kModeContours | CSurface::kModeWireframe | CSurface::kModeSolid;
    if (CSurfacesCollection* sets = theLandXmlDocument.GetSurfaceCollection()) {
        CString key;
        CLandXmlElement* element = nullptr;
        for (POSITION at = sets->GetStartPosition(); at != nullptr;) {
            sets->GetNextAssoc(at, key, element);
            auto* set = dynamic_cast<CSurfaces*>(element);
            if (set == nullptr)
                continue;
            CSurface* surface = nullptr;
            for (POSITION inner = set->GetSurfaceMap().GetStartPosition(); inner != nullptr;) {
                set->GetSurfaceMap().GetNextAssoc(inner, key, surface);
                if (surface == nullptr || surface->IsLoaded() == 0 || (surface->GetFlags() & anyMode) == 0)
                    continue;
                const int index = list.AddString(surface->GetName());
                list.SetItemData(index, reinterpret_cast<DWORD_PTR>(surface));
                if (surface == active)
                    list.SetCurSel(index);
            }
        }
    }
    if (list.GetCount() > 0 && list.GetCurSel() < 0)
        list.SetCurSel(0);
    list.EnableWindow(list.GetCount() > 0 ? TRUE : FALSE);
}
