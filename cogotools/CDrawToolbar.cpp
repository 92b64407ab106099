#include "cogotools/CDrawToolbar.h"

namespace {

DialogTemplate MakeDrawToolbarTemplate()
{
    return MakeNamedBarTemplate(CDrawToolbar::IDD, "Drawing Tool");
}
KW_REGISTER_DIALOG_TEMPLATE(MakeDrawToolbarTemplate);

} // namespace

IMPLEMENT_DYNCREATE(CDrawToolbar, CXGToolbar)
