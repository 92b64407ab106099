#include "mapview/CPointToolbar.h"

#include "model/CCgPoint.h"

namespace {

DialogTemplate MakePointToolbarTemplate()
{
    return MakeNamedBarTemplate(CPointToolbar::IDD, "Point");
}
KW_REGISTER_DIALOG_TEMPLATE(MakePointToolbarTemplate);

} // namespace

IMPLEMENT_DYNCREATE(CPointToolbar, CXGToolbar)

void CPointToolbar::OnNotify(UINT code, void* object, WPARAM, LPARAM kind)
{
    if (code == 2382 && kind == 2 && object != nullptr)
        m_point = static_cast<CCgPoint*>(static_cast<CLandXmlElement*>(object));
}
