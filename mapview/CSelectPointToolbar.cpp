#include "mapview/CSelectPointToolbar.h"

namespace {

DialogTemplate MakeSelectPointToolbarTemplate()
{
    return MakeNamedBarTemplate(CSelectPointToolbar::IDD, "Select Point");
}
KW_REGISTER_DIALOG_TEMPLATE(MakeSelectPointToolbarTemplate);

} // namespace

IMPLEMENT_DYNCREATE(CSelectPointToolbar, CXGToolbar)

void CSelectPointToolbar::Open(const CString& prompt, const CString& startText, Callback callback, int flag)
{
    m_prompt = prompt;
    m_result = startText;
    m_callback = callback;
    m_flag = flag;
    m_selected = nullptr;
}

void CSelectPointToolbar::OnNotify(UINT code, void* object, WPARAM, LPARAM kind)
{
    if (code != 2382 || kind != 2 || object == nullptr)
        return;
    m_selected = static_cast<CLandXmlElement*>(object);
    m_selected->GetDescription(m_result);
}
