// User-interface text in the current language. Every text the user sees is
// written in the code as its English literal together with its resource
// string id:
//     dlg.SetWindowText(LoadStr(22368, "Coordinate Systems"));
// Under English the literal always wins over the resource table (and a
// resource text that differs from it is logged); under another language the
// resource text is used. An id without a resource text gives the literal,
// or "???" when the literal is empty; before the application object and its
// resource table exist every id gives "???".
#pragma once

#include "platform/base/CString.h"

class LoadStr : public CString {
public:
    LoadStr(UINT id, const CString& english);
};
