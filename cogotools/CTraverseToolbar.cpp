#include "cogotools/CTraverseToolbar.h"

namespace {

DialogTemplate MakeTraverseToolbarTemplate()
{
    return MakeNamedBarTemplate(CTraverseToolbar::IDD, "Traverse/Intersection");
}
KW_REGISTER_DIALOG_TEMPLATE(MakeTraverseToolbarTemplate);

} // namespace

IMPLEMENT_DYNCREATE(CTraverseToolbar, CXGToolbar)
