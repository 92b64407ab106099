#include "cogotools/CInvertTool.h"

namespace {

DialogTemplate MakeInvertToolTemplate()
{
    return MakeNamedBarTemplate(CInvertTool::IDD, "Add Invert");
}
KW_REGISTER_DIALOG_TEMPLATE(MakeInvertToolTemplate);

} // namespace

IMPLEMENT_DYNCREATE(CInvertTool, CXGToolbar)
