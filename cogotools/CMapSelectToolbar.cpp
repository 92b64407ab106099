#include "cogotools/CMapSelectToolbar.h"

namespace {

DialogTemplate MakeMapSelectToolbarTemplate()
{
    return MakeNamedBarTemplate(CMapSelectToolbar::IDD, "Map Select");
}
KW_REGISTER_DIALOG_TEMPLATE(MakeMapSelectToolbarTemplate);

} // namespace

IMPLEMENT_DYNCREATE(CMapSelectToolbar, CXGToolbar)

void CMapSelectToolbar::Start(const cogo_point_rec& position)
{
    *m_position = position;
}
