// What a dialog test does to a dialog as a surveyor would (read a list or a
// box, type into a box and leave it, leave a box untouched, pick a list
// item, close), and the pictures of a dialog at the two hand-held screens
// and the desktop. A test fixture takes it in as a second base.
#pragma once

#include "platform/base/tests/TestOutputPath.h"
#include "platform/win/UiDriver.h"
#include "platform/win/WinLayer.h"
#include "shell/KestrelwickApp.h"
#include "ui/XGDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class DialogDriving {
protected:
    // The texts of a list's items, in order.
    static std::vector<std::string> Items(CComboBox& list)
    {
        std::vector<std::string> items;
        for (int i = 0; i < list.GetCount(); ++i) {
            CString text;
            list.GetLBText(i, text);
            items.push_back(std::string(text));
        }
        return items;
    }
    static std::string Text(CWnd& box)
    {
        CString text;
        box.GetWindowText(text);
        return std::string(text);
    }
    // Moves the focus away from `box` without typing, as the dialog hears it.
    static void Leave(CWnd& dialog, CWnd& box, UINT killFocusId)
    {
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(killFocusId, EN_KILLFOCUS),
            reinterpret_cast<LPARAM>(box.GetSafeHwnd()));
    }
    static void Leave(CWnd& dialog, UINT id) { Leave(dialog, *dialog.GetDlgItem(static_cast<int>(id)), id); }
    // Types `text` into `box` and moves the focus away.
    static void Type(CWnd& dialog, CWnd& box, const char* text, UINT killFocusId)
    {
        box.SetWindowText(text);
        Leave(dialog, box, killFocusId);
    }
    static void Type(CWnd& dialog, UINT id, const char* text)
    {
        Type(dialog, *dialog.GetDlgItem(static_cast<int>(id)), text, id);
    }
    // The same, for a dialog held by pointer.
    static void Type(CWnd* dialog, UINT id, const char* text) { Type(*dialog, id, text); }
    // Picks the item of `value` in `list`.
    static void Pick(CWnd& dialog, CComboBox& list, int value)
    {
        for (int i = 0; i < list.GetCount(); ++i)
            if (static_cast<int>(list.GetItemData(i)) == value) {
                list.SetCurSel(i);
                break;
            }
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(list.GetDlgCtrlID(), CBN_SELCHANGE),
            reinterpret_cast<LPARAM>(list.GetSafeHwnd()));
    }
    static void Pick(CWnd& dialog, UINT id, int value)
    {
        Pick(dialog, *static_cast<CComboBox*>(dialog.GetDlgItem(static_cast<int>(id))), value);
    }
    static void Close(CXGDialog& dialog) { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }

    // Runs `open` at 320x240, 240x320 and the desktop; `open` opens the
    // dialog modally and hands it to its argument, which renders it as
    // <stem>_<size>.png beside the test program once it shows and closes
    // it. The application returns to the landscape hand-held screen.
    static void RenderAtScreenSizes(CKestrelwickApp& app, const std::string& stem,
        const std::function<void(std::function<void(CXGDialog&)>)>& open)
    {
        struct Size {
            const char* tag;
            int layout;
            bool landscape;
            int cx, cy;
        } sizes[] = { { "320x240", 1151, true, 320, 240 }, { "240x320", 1814, false, 240, 320 },
            { "desktop", 1947, true, 320, 240 } };
        for (const Size& s : sizes) {
            SCOPED_TRACE(s.tag);
            app.SetLayout(s.layout);
            app.SetLandscape(s.landscape);
            app.SetEmulatedScreenSize(s.cx, s.cy);
            bool rendered = false;
            const std::string file = stem + "_" + s.tag + ".png";
            std::function<void(CXGDialog&)> render = [&](CXGDialog& dialog) {
                // A dialog that reads its device first may run a wait dialog.
                if (dialog.GetSafeHwnd() == nullptr || !dialog.IsWindowVisible()) {
                    UiQueueIdleAction([&render, &dialog] { render(dialog); });
                    return;
                }
                dialog.UpdateWindow();
                rendered = UiRenderWindowToPng(dialog.GetSafeHwnd(), TestOutputPath(file.c_str()).c_str());
                Close(dialog);
            };
            open(render);
            EXPECT_TRUE(rendered);
        }
        app.SetLayout(1151);
        app.SetLandscape(true);
        app.SetEmulatedScreenSize(320, 240);
    }
};
