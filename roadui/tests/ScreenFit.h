// Whether a dialog's controls fit a small screen as a person reads them:
// a button's title whole in the button (wrapped as the program's buttons
// wrap it), a label's text on one line in its room, and every control
// inside the dialog's client area and clear of the others.
#pragma once

#include "platform/win/WinLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
// two off the right), with a pixel spare above and below.
inline void ExpectTitleFits(CWnd* button)
{
    CRect room;
    button->GetClientRect(&room);
    const CRect wrapped = MeasuredText(button, room.Width() - 3);
    SCOPED_TRACE(std::string(button->GetWindowTextString()));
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
