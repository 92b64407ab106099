// Numbers typed into the total-station pages, read as the C library reads a
// leading number ("12abc" is 12, a text without one is 0), but never beyond
// what the value can hold: an integer saturates at the int range, and a
// text the library would read as infinity or "not a number" counts as 0.
#pragma once

#include "platform/base/CString.h"

int T2TypedInt(const CString& text);
double T2TypedNumber(const CString& text);
