#include "mapview/CMapViewBar.h"

namespace {

DialogTemplate MakeMapViewBarTemplate()
{
    return MakeNamedBarTemplate(CMapViewBar::IDD, "Map View");
}
KW_REGISTER_DIALOG_TEMPLATE(MakeMapViewBarTemplate);

} // namespace

IMPLEMENT_DYNCREATE(CMapViewBar, CXGToolbar)
