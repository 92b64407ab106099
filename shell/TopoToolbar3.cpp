/*
 * Lays out six owner-drawn buttons in a row as a child dialog template, and Setup later turns them
 * into tool buttons.
 */
#include "shell/TopoToolbar3.h"

namespace {

DialogTemplate MakeTopoToolbar3Template()
{
    DialogTemplate t;
    t.id = CTopoToolbar3::IDD;
    t.cx = 180;
    t.cy = 16;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    int x = 0;
    for (UINT id : CTopoToolbar3::kButtonIds) {
        t.AddItem("Button", "", id, x, 0, 28, 16, BS_OWNERDRAW);
        x += 30;
    }
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeTopoToolbar3Template);

} // namespace

IMPLEMENT_DYNCREATE(CTopoToolbar3, CXGToolbar)

CTopoToolbar3::CTopoToolbar3() = default;

CTopoToolbar3::~CTopoToolbar3() = default;

void CTopoToolbar3::Setup()
{
    // A call made before the window exists leaves the flag at 0, so a later call can still do the
    // work.
    if (m_setUp != 0 || GetSafeHwnd() == nullptr)
        return;
    m_setUp = 1;
    for (int i = 0; i < 6; ++i) {
        m_buttons[i].SubclassDlgItem(kButtonIds[i], this);
        m_buttons[i].Configure(this, kButtonIds[i], 0, "", FALSE, FALSE, 0, FALSE);
    }
}
