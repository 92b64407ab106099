#include "cogotools/CBaselineToolbar.h"

namespace {

DialogTemplate MakeBaselineToolbarTemplate()
{
    return MakeNamedBarTemplate(CBaselineToolbar::IDD, "Baseline Offset");
}
KW_REGISTER_DIALOG_TEMPLATE(MakeBaselineToolbarTemplate);

} // namespace

IMPLEMENT_DYNCREATE(CBaselineToolbar, CXGToolbar)
