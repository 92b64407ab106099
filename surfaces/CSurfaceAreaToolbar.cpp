#include "surfaces/CSurfaceAreaToolbar.h"

namespace {

DialogTemplate MakeSurfaceAreaToolbarTemplate()
{
    return MakeNamedBarTemplate(CSurfaceAreaToolbar::IDD, "Surface Area");
}
KW_REGISTER_DIALOG_TEMPLATE(MakeSurfaceAreaToolbarTemplate);

} // namespace

IMPLEMENT_DYNCREATE(CSurfaceAreaToolbar, CXGToolbar)
