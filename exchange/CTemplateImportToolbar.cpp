#include "exchange/CTemplateImportToolbar.h"

namespace {

DialogTemplate MakeTemplateImportToolbarTemplate()
{
    return MakeNamedBarTemplate(CTemplateImportToolbar::IDD, "Import Template");
}
KW_REGISTER_DIALOG_TEMPLATE(MakeTemplateImportToolbarTemplate);

} // namespace

IMPLEMENT_DYNCREATE(CTemplateImportToolbar, CXGToolbar)
