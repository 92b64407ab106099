#include "mapview/C3DCtrlBar.h"

namespace {

DialogTemplate Make3DCtrlBarTemplate()
{
    return MakeNamedBarTemplate(C3DCtrlBar::IDD, "3D View");
}
KW_REGISTER_DIALOG_TEMPLATE(Make3DCtrlBarTemplate);

} // namespace

IMPLEMENT_DYNCREATE(C3DCtrlBar, CXGToolbar)
