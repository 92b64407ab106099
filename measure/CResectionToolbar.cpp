#include "measure/CResectionToolbar.h"

namespace {

DialogTemplate MakeResectionToolbarTemplate()
{
    return MakeNamedBarTemplate(CResectionToolbar::IDD, "Resection");
}
KW_REGISTER_DIALOG_TEMPLATE(MakeResectionToolbarTemplate);

} // namespace

IMPLEMENT_DYNCREATE(CResectionToolbar, CXGToolbar)
