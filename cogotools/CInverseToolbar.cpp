#include "cogotools/CInverseToolbar.h"

namespace {

DialogTemplate MakeInverseToolbarTemplate()
{
    return MakeNamedBarTemplate(CInverseToolbar::IDD, "Inverse");
}
KW_REGISTER_DIALOG_TEMPLATE(MakeInverseToolbarTemplate);

} // namespace

IMPLEMENT_DYNCREATE(CInverseToolbar, CXGToolbar)
