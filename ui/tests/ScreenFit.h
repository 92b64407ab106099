// The screens a dialog is drawn on, and whether a dialog's controls
// fit a screen as a person reads them: a button's title whole in the button
// (wrapped as the program's buttons wrap it), a label's text and the value
// an edit box or a list shows on one line in its room, and every control
// inside the dialog's client area and clear of the others.
#pragma once

#include "platform/win/UiDriver.h"
#include "platform/win/WinLayer.h"
#include "shell/KestrelwickApp.h"
#include "ui/ImageButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The two hand-held screens in their layouts, and the desktop's emulated
// screen.
struct Screen {
    const char* tag;
    int layout;
    bool landscape;
    int width, height;
};
inline constexpr Screen kScreens[3] = { { "320x240", 1151, true, 320, 240 }, { "240x320", 1814, false, 240, 320 },
    { "desktop", CKestrelwickApp::kLayoutDesktop, true, 320, 240 } };

// Puts the application on `screen`: dialogs made afterwards take its layout
// and size.
inline void UseScreen(CKestrelwickApp& app, const Screen& screen)
{
    app.SetLayout(screen.layout);
    app.SetLandscape(screen.landscape);
    app.SetEmulatedScreenSize(screen.width, screen.height);
}

// The text of `wnd` as its font draws it, in `width` pixels (0: on one line).
inline CRect MeasuredText(CWnd* wnd, int width)
{
    CClientDC dc(wnd);
    CFont* old = dc.SelectObject(wnd->GetFont());
    CRect measured(0, 0, width, 0);
    const CString text = wnd->GetWindowTextString();
    dc.DrawText(text, -1, &measured, width > 0 ? DT_CENTER | DT_WORDBREAK | DT_CALCRECT : DT_SINGLELINE | DT_CALCRECT);
    dc.SelectObject(old);
    return measured;
}

// The title drawn in the button's room less three pixels (one off the left,
// two off the right), with a pixel spare above and below. Beside an icon on
// its left the room starts three pixels after the icon; under an icon on its
// top it is below the icon, or, for a title that does not fit there, beside
// the icon as the button then draws it.
inline void ExpectTitleFits(CWnd* button)
{
    CRect room;
    button->GetClientRect(&room);
    auto* image = dynamic_cast<CImageButton*>(button);
    const int icon = image != nullptr ? image->GetIconWidth() : 0;
    SCOPED_TRACE(std::string(button->GetWindowTextString()));
    if (icon > 0) {
        if (image->GetAlign() == CImageButton::AlignIconOnly)
            return;
        if (image->GetAlign() == CImageButton::AlignIconTop) {
            CRect under = room;
            under.top += image->GetIconHeight();
            const CRect wrapped = MeasuredText(button, under.Width() - 3);
            if (wrapped.Height() <= under.Height() - 2 && wrapped.Width() <= under.Width() - 3)
                return;
        }
        room.left += icon + 3;
    }
    const CRect wrapped = MeasuredText(button, room.Width() - 3);
    EXPECT_LE(wrapped.Height(), room.Height() - 2);
    EXPECT_LE(wrapped.Width(), room.Width() - 3);
}

inline void ExpectLabelFits(CWnd* label)
{
    CRect room;
    label->GetClientRect(&room);
    const CRect line = MeasuredText(label, 0);
    SCOPED_TRACE(std::string(label->GetWindowTextString()));
    EXPECT_LE(line.Width(), room.Width());
    EXPECT_LE(line.Height(), room.Height() + 2);
}

// A check box or radio button: its text beside the 13-pixel box and the
// four pixels after it, wrapped in what is left.
inline void ExpectChoiceFits(CWnd* choice)
{
    CRect room;
    choice->GetClientRect(&room);
    const CRect wrapped = MeasuredText(choice, room.Width() - 17);
    SCOPED_TRACE(std::string(choice->GetWindowTextString()));
    EXPECT_LE(wrapped.Height(), room.Height());
    EXPECT_LE(wrapped.Width(), room.Width() - 17);
}

// The value an edit box shows (two pixels of margin each side), or the
// chosen item of a drop-down list (its sunken edge, the arrow button and
// the text's own margins take 24 pixels), on one line.
inline void ExpectValueFits(CWnd* box, bool list)
{
    CString text = box->GetWindowTextString();
    if (list)
        static_cast<CComboBox*>(box)->GetLBText(static_cast<CComboBox*>(box)->GetCurSel(), text);
    CClientDC dc(box);
    CFont* old = dc.SelectObject(box->GetFont());
    CRect line(0, 0, 0, 0);
    dc.DrawText(text, -1, &line, DT_SINGLELINE | DT_CALCRECT);
    dc.SelectObject(old);
    CRect room;
    box->GetClientRect(&room);
    SCOPED_TRACE(std::string(text));
    EXPECT_LE(line.Width(), room.Width() - (list ? 24 : 4));
}

// A group box's title, drawn on its frame between eight pixels of each
// side, on one line.
inline void ExpectGroupTitleFits(CWnd* group)
{
    CRect room;
    group->GetClientRect(&room);
    const CRect line = MeasuredText(group, 0);
    SCOPED_TRACE(std::string(group->GetWindowTextString()));
    EXPECT_LE(line.Width(), room.Width() - 16);
}

// An edit box shows its line whole: its text's height inside the box.
inline void ExpectBoxTallEnough(CWnd* box)
{
    CRect room;
    box->GetClientRect(&room);
    const CRect line = MeasuredText(box, 0);
    SCOPED_TRACE(std::string(box->GetWindowTextString()));
    EXPECT_LE(line.Height(), room.Height());
}

// A label that wraps: `text` in the label's font, broken into lines at its
// width, needs no more than its height (nothing cut at the bottom).
inline void ExpectWholeTextShown(CWnd* label, const CString& text)
{
    ASSERT_NE(label, nullptr);
    CRect box;
    label->GetClientRect(&box);
    CClientDC dc(label);
    CFont* old = dc.SelectObject(label->GetFont());
    CRect needed(0, 0, box.Width(), 0);
    dc.DrawText(text, -1, &needed, DT_LEFT | DT_WORDBREAK | DT_CALCRECT);
    dc.SelectObject(old);
    EXPECT_LE(needed.Height(), box.Height()) << std::string(text);
    EXPECT_LE(needed.Width(), box.Width()) << std::string(text);
}

// A label draws its text as written: an '&' in a point ID, a description
// or a file name is not taken for a keyboard mnemonic (dropped, the next
// letter underlined). Its picture equals the one it paints with mnemonics
// switched off.
inline void ExpectShownAsWritten(CWnd* label)
{
    ASSERT_NE(label, nullptr);
    CRect room;
    label->GetClientRect(&room);
    auto picture = [&] {
        label->Invalidate();
        std::vector<COLORREF> pixels;
        for (int y = 0; y < room.Height(); ++y)
            for (int x = 0; x < room.Width(); ++x)
                pixels.push_back(UiRenderedPixel(label->GetSafeHwnd(), x, y));
        return pixels;
    };
    const std::vector<COLORREF> shown = picture();
    const DWORD style = label->GetStyle();
    label->ModifyStyle(0, SS_NOPREFIX);
    const std::vector<COLORREF> asWritten = picture();
    if ((style & SS_NOPREFIX) == 0)
        label->ModifyStyle(SS_NOPREFIX, 0);
    EXPECT_TRUE(shown == asWritten) << std::string(label->GetWindowTextString());
}

// The visible ones of `controls` inside `dialog`'s client area, and no two
// over each other.
inline void ExpectOnScreenAndApart(CWnd* dialog, const std::vector<CWnd*>& controls)
{
    CRect client;
    dialog->GetClientRect(&client);
    dialog->ClientToScreen(&client);
    std::vector<std::pair<std::string, CRect>> placed;
    for (CWnd* control : controls) {
        if (control == nullptr || !control->IsWindowVisible())
            continue;
        CRect where;
        control->GetWindowRect(&where);
        std::string name(control->GetWindowTextString());
        if (name.empty())
            name = "control " + std::to_string(control->GetDlgCtrlID());
        placed.emplace_back(name, where);
    }
    for (size_t i = 0; i < placed.size(); ++i) {
        CRect inside;
        inside.IntersectRect(&placed[i].second, &client);
        EXPECT_EQ(inside, placed[i].second) << placed[i].first << " leaves the screen";
        for (size_t j = i + 1; j < placed.size(); ++j) {
            CRect both;
            EXPECT_FALSE(both.IntersectRect(&placed[i].second, &placed[j].second))
                << placed[i].first << " over " << placed[j].first;
        }
    }
}

// Every visible control of `dialog` by its kind: a button's title, a check
// box's or radio button's text and a label's text fit, and all of them are
// on the screen and clear of each other (a group box holds its choices and
// is left out of that).
inline void ExpectDialogFits(CWnd* dialog)
{
    std::vector<CWnd*> placed;
    for (CWnd* child = dialog->GetTopWindow(); child != nullptr; child = child->GetNextWindow()) {
        if (!child->IsWindowVisible())
            continue;
        char kind[32] = {};
        ::GetClassName(child->GetSafeHwnd(), kind, sizeof kind);
        const DWORD style = child->GetStyle();
        bool hasText = !child->GetWindowTextString().IsEmpty();
        if (std::string(kind) == "ComboBox")
            hasText = static_cast<CComboBox*>(child)->GetCurSel() >= 0;
        if (std::string(kind) == "Button") {
            const DWORD type = style & BS_TYPEMASK;
            if (type == BS_GROUPBOX)
                continue;
            const bool choice = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON
                || type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE;
            if (hasText && choice && (style & BS_PUSHLIKE) == 0)
                ExpectChoiceFits(child);
            else if (hasText)
                ExpectTitleFits(child);
        } else if ((std::string(kind) == "Edit" || std::string(kind) == "ComboBox") && hasText) {
            ExpectValueFits(child, std::string(kind) == "ComboBox");
        } else if (std::string(kind) == "Static" && hasText) {
            const DWORD type = style & SS_TYPEMASK;
            if (type != SS_ICON && type != SS_BITMAP)
                ExpectLabelFits(child);
        }
        placed.push_back(child);
    }
    ExpectOnScreenAndApart(dialog, placed);
}
