// The program's labels carry no keyboard mnemonics: an '&' in a label is
// text (a point ID, a description, a layer, alignment or file name) and is
// shown as written, never taken for a prefix that drops it and underlines
// the next letter.
#pragma once

#include "platform/win/WinLayer.h"

#include <strings.h>

// Marks every text label among the children of `parent` to show its text as
// written; a label already marked is left alone.
inline void ShowLabelsAsWritten(CWnd* parent)
{
    for (CWnd* child = parent->GetTopWindow(); child != nullptr; child = child->GetNextWindow()) {
        char kind[16] = "";
        if (::GetClassName(child->GetSafeHwnd(), kind, sizeof kind) <= 0 || strcasecmp(kind, "Static") != 0)
            continue;
        const DWORD style = child->GetStyle();
        const DWORD type = style & SS_TYPEMASK;
        const bool text = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE
            || type == SS_LEFTNOWORDWRAP;
        if (text && (style & SS_NOPREFIX) == 0)
            child->ModifyStyle(0, SS_NOPREFIX);
    }
}

// A text written for a control that takes '&' as a prefix ("Angle &&
// Distance") as a label that shows it as written must: each "&&" one '&'.
inline CString TextAsWritten(const CString& prefixed)
{
    CString shown;
    for (int i = 0; i < prefixed.GetLength(); ++i) {
        shown += prefixed[i];
        if (prefixed[i] == '&' && i + 1 < prefixed.GetLength() && prefixed[i + 1] == '&')
            ++i;
    }
    return shown;
}
