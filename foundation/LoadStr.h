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

// A text used as a format: the resource text when its conversion
// specifiers ("%s", "%d", ... in order; "%%" is no conversion) are those of
// the English literal, else the literal. A translation that asks for other
// arguments than the code passes would read memory it was never given.
CString LoadFormatStr(UINT id, const char* english);
// The conversion specifiers of a format, one letter each, in order (a "*"
// width or precision counts as the "d" it takes); "?" for one that cannot
// be checked (a "%n", a "%" at the end).
CString FormatConversions(const CString& format);
