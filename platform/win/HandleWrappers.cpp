// Handle objects for windows without a C++ object of their own: one of the
// class that matches the window class, so that code may treat the result of
// GetDlgItem as a CEdit, CComboBox, ... as it does with the class library.
#include "platform/win/Controls.h"
#include "platform/win/ListCtrl.h"
#include "platform/win/TreeCtrl.h"
#include "platform/win/impl/Core.h"

#include <strings.h>

namespace winimpl {

CWnd* MakeHandleWrapper(HWND, const std::string& className)
{
    const char* c = className.c_str();
    if (strcasecmp(c, "Edit") == 0)
        return new CEdit;
    if (strcasecmp(c, "Button") == 0)
        return new CButton;
    if (strcasecmp(c, "Static") == 0)
        return new CStatic;
    if (strcasecmp(c, "ComboBox") == 0)
        return new CComboBox;
    if (strcasecmp(c, "ListBox") == 0 || strcasecmp(c, "ComboLBox") == 0)
        return new CListBox;
    if (strcasecmp(c, "ScrollBar") == 0)
        return new CScrollBar;
    if (strcasecmp(c, PROGRESS_CLASS) == 0)
        return new CProgressCtrl;
    if (strcasecmp(c, UPDOWN_CLASS) == 0)
        return new CSpinButtonCtrl;
    if (strcasecmp(c, TOOLTIPS_CLASS) == 0)
        return new CToolTipCtrl;
    if (strcasecmp(c, WC_LISTVIEW) == 0)
        return new CListCtrl;
    if (strcasecmp(c, WC_TREEVIEW) == 0)
        return new CTreeCtrl;
    return new CWnd;
}

void DeleteHandleWrapper(CWnd* wrapper)
{
    if (wrapper == nullptr)
        return;
    wrapper->m_hWnd = nullptr;
    delete wrapper;
}

} // namespace winimpl
