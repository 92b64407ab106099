#include "mapview/CCloseViewBar.h"

namespace {

DialogTemplate MakeCloseViewBarTemplate()
{
    return MakeNamedBarTemplate(CCloseViewBar::IDD, "Close View");
}
KW_REGISTER_DIALOG_TEMPLATE(MakeCloseViewBarTemplate);

} // namespace

IMPLEMENT_DYNCREATE(CCloseViewBar, CXGToolbar)
