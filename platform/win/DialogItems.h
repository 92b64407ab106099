// Building dialog templates in code: one call a control.
#pragma once

#include "platform/win/DialogTemplate.h"

// Appends a visible control (WS_VISIBLE is added to `style`) to `t`.
inline DialogItemTemplate& AddDialogItem(DialogTemplate& t, const char* className, const char* text, UINT id,
    int x, int y, int cx, int cy, DWORD style)
{
    DialogItemTemplate item;
    item.className = className;
    item.text = text != nullptr ? text : "";
    item.id = id;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    item.style = style | WS_VISIBLE;
    t.items.push_back(item);
    return t.items.back();
}
