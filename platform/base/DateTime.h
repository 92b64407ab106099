// Local date and time as the system's code reads and formats them. The
// clock can be fixed for tests.
#pragma once

#include "CString.h"

#include <cstdint>
#include <ctime>

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

void GetLocalTime(SYSTEMTIME* out);
// The local calendar time of a moment, to the second (no milliseconds); all
// zero when the moment has no local time.
SYSTEMTIME LocalSystemTime(std::time_t moment);
// Milliseconds since an arbitrary start; wraps like the 32-bit Windows count.
DWORD GetTickCount();

// Fixes "now" (seconds since the epoch, local time zone applies); 0 clears.
void SetClockOverride(std::time_t now);
std::time_t CurrentTime();

// The standard short date and time texts of the default locale (US English:
// "M/d/yyyy" and "h:mm:ss AM").
CString FormatLocaleDate(const SYSTEMTIME& t);
CString FormatLocaleTime(const SYSTEMTIME& t);
// "yyyy-MM-ddThh:mm:ss" on the 24-hour clock, as points are time-stamped.
CString FormatIsoLocal(const SYSTEMTIME& t);
