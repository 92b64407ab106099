#include "exchange/CTemplateExportToolbar.h"

namespace {

DialogTemplate MakeTemplateExportToolbarTemplate()
{
    return MakeNamedBarTemplate(CTemplateExportToolbar::IDD, "Export Template");
}
KW_REGISTER_DIALOG_TEMPLATE(MakeTemplateExportToolbarTemplate);

} // namespace

IMPLEMENT_DYNCREATE(CTemplateExportToolbar, CXGToolbar)
