#include "totalstation/CT2DialogBar.h"

namespace {

DialogTemplate MakeInstrumentBarTemplate()
{
    DialogTemplate t = MakeNamedBarTemplate(CT2DialogBar::IDD, "Instrument");
    // A bar docked at the side: narrow and tall.
    t.cx = 40;
    t.cy = 100;
    t.items.front().cx = 34;
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeInstrumentBarTemplate);

} // namespace

IMPLEMENT_DYNCREATE(CT2DialogBar, CXGToolbar)
