#include "cogotools/COffsetIntersectToolbar.h"

namespace {

DialogTemplate MakeOffsetIntersectToolbarTemplate()
{
    return MakeNamedBarTemplate(COffsetIntersectToolbar::IDD, "Offset Intersection");
}
KW_REGISTER_DIALOG_TEMPLATE(MakeOffsetIntersectToolbarTemplate);

} // namespace

IMPLEMENT_DYNCREATE(COffsetIntersectToolbar, CXGToolbar)
