#include "mapview/CSelectLineToolbar.h"

namespace {

DialogTemplate MakeSelectLineToolbarTemplate()
{
    return MakeNamedBarTemplate(CSelectLineToolbar::IDD, "Select Line");
}
KW_REGISTER_DIALOG_TEMPLATE(MakeSelectLineToolbarTemplate);

} // namespace

IMPLEMENT_DYNCREATE(CSelectLineToolbar, CXGToolbar)
