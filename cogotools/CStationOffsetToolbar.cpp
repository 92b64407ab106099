#include "cogotools/CStationOffsetToolbar.h"

namespace {

DialogTemplate MakeStationOffsetToolbarTemplate()
{
    return MakeNamedBarTemplate(CStationOffsetToolbar::IDD, "Station/Offset");
}
KW_REGISTER_DIALOG_TEMPLATE(MakeStationOffsetToolbarTemplate);

} // namespace

IMPLEMENT_DYNCREATE(CStationOffsetToolbar, CXGToolbar)
