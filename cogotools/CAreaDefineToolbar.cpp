#include "cogotools/CAreaDefineToolbar.h"

namespace {

DialogTemplate MakeAreaDefineToolbarTemplate()
{
    return MakeNamedBarTemplate(CAreaDefineToolbar::IDD, "Area");
}
KW_REGISTER_DIALOG_TEMPLATE(MakeAreaDefineToolbarTemplate);

} // namespace

IMPLEMENT_DYNCREATE(CAreaDefineToolbar, CXGToolbar)
