#include "cogotools/CPatternToolbar.h"

namespace {

DialogTemplate MakePatternToolbarTemplate()
{
    return MakeNamedBarTemplate(CPatternToolbar::IDD, "Point Patterns");
}
KW_REGISTER_DIALOG_TEMPLATE(MakePatternToolbarTemplate);

} // namespace

IMPLEMENT_DYNCREATE(CPatternToolbar, CXGToolbar)
