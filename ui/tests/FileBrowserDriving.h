// Picking a file in the program's file browser as a person does: a double
// click on its row in the list.
#pragma once

#include "platform/win/UiDriver.h"
#include "ui/FileBrowserDlg.h"

#include <gtest/gtest.h>

// Double-clicks the row of `name` in the browser's list; a file not listed
// fails the test and cancels the browser.
inline void DoubleClickFileInBrowser(CFileBrowserDlg& browser, const char* name)
{
    CListCtrl& list = browser.GetList();
    for (int i = 0; i < list.GetItemCount(); ++i)
        if (list.GetItemText(i, 0) == CString(name)) {
            CRect r;
            ASSERT_TRUE(list.GetItemRect(i, &r, LVIR_LABEL));
            UiDoubleClick(list.GetSafeHwnd(), r.left + 4, r.CenterPoint().y);
            return;
        }
    ADD_FAILURE() << name << " is not listed";
    browser.SendMessage(WM_COMMAND, IDCANCEL, 0);
}
